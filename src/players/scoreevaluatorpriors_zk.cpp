// SimpleHeuristicScoreEvaluator: values on the fast board and the priors of new tree nodes.

#include <cmath>

#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/scoreevaluator_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/gobanurgency_zk.h"

namespace Zelk {

double SimpleHeuristicScoreEvaluator::evaluateMoveByFastBoard(const FastBoard& board, Location location,
                                                              Location saveMove, int numThread) const
{
  const int p = board.getPatternValue(location);
  if (p < 0)
    return -1;
  const int s = board.isSelfAtari(location, numThread);
  if (s > 0)
    return s > 1 && board.isNextToOpponentStringWithTwoLiberties(location) ? 0.9 : 0;
  if (location == saveMove)
    return valueForSaveMove;
  if (p % 2 == 1 || (p > 1 && board.isNextToOpponentStringWithTwoLiberties(location)) ||
      board.isKoLikeCapture(location))
    return 1.0;
  return 0.5;
}

double SimpleHeuristicScoreEvaluator::distanceFactor(double distance) const
{
  const double base = distance + decDistanceSH;
  if (powDistanceSH == 1)
    return coefDistanceSH * base;
  return coefDistanceSH * std::pow(base, powDistanceSH);
}

void SimpleHeuristicScoreEvaluator::initialiseNodeUrgencyByFastBoard(const FastBoard& board, GobanNode* node,
                                                                     double n) const
{
  initialiseNodeUrgency(board, node, n, nullptr);
}

void SimpleHeuristicScoreEvaluator::initialiseNodeUrgencyByFastBoardAndDistances(const FastBoard& board,
                                                                                 GobanNode* node, double n,
                                                                                 const double* distances) const
{
  ZK_ASSERT(distances);
  initialiseNodeUrgency(board, node, n, distances);
}

void SimpleHeuristicScoreEvaluator::initialiseNodeUrgency(const FastBoard& board, GobanNode* node, double n,
                                                          const double* distances) const
{
  ZK_ASSERT_MSG(mode == nodeInitialisationMode, "the fast-board node priors need heuristic mode 10");
  ZK_ASSERT(node);
  const int height = GobanNode::height, width = GobanNode::width;
  const int cells = (height + 2) * (width + 2);
  ZK_ASSERT(node->nodeUrgency().size() == cells);
  ZK_ASSERT(node->nodeValue().size() >= 3 + cells);
  const int numThread = ThreadsManagement::getNumThread();
  const Location saveMove = board.getAtariSavingMoveNearLastMove(numThread);
  const double e = equivalentSimulationsForInitializationForSaveMove;
  // The plain variant adds 0.1 to the wins, the distance variant 0.001.
  const double bonus = distances ? 0.001 : 0.1;
  GobanUrgency& urgency = node->nodeUrgency();
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      const Location location = (r + 1) * (width + 2) + c + 1;
      const double g = evaluateMoveByFastBoard(board, location, saveMove, numThread);
      double count;
      if (g < 0) {
        urgency.store(location, 0.0f);
        count = n;
      } else {
        const double f = distances ? distanceFactor(distances[location]) : 1.0;
        const double games = g < valueForSaveMove ? n : e;
        urgency.store(location, float(games * g + bonus));
        count = games * f;
      }
      node->setValueAt(3 + location, float(count));
    }
}

} // namespace Zelk
