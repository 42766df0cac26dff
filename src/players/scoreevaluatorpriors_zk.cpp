// SimpleHeuristicScoreEvaluator: values on the fast board and the priors of new tree nodes.

#include <cmath>

#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/scoreevaluator_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/gobanurgency_zk.h"

namespace Zelk {

// Empty until start-up fills it. The 5x5 variant asserts that it is non-empty.
std::unordered_map<long long, float> SimpleHeuristicScoreEvaluator::patternElos;

namespace {

// The value of a plain point whose 5x5 pattern is rated, about 0.04: such a pattern is one the
// engine's other tests found plain, so it gets fewer virtual wins.
const double ratedPatternValue = std::sqrt(0.5 * (1.0 / (std::pow(10.0, 2.49875) + 1.0)));

} // namespace

// Each of the 25 points adds one base-4 digit, and (-2, -2) is the most significant. The code
// needs 50 bits, which fits in a long long. Digits are relative to the side to move, so the same
// shape gives the same code for either colour. Example: all empty gives 0. If only the (-2, -2)
// point holds a stone of the side to move, the code is 4^24.
long long SimpleHeuristicScoreEvaluator::pattern5x5Code(const FastBoard& board, Location location)
{
  const int stride = FBS_handler::rowStride, cells = FBS_handler::numberOfCells;
  const int own = board.isBlackTurn ? FB_BLACK : FB_WHITE;
  long long code = 0;
  for (int dr = -2; dr <= 2; dr++)
    for (int dc = -2; dc <= 2; dc++) {
      const int q = location + dr * stride + dc;
      int digit = 3;
      // Cells outside the array count as off the board (3), the same as border cells.
      if (q >= 0 && q < cells) {
        const int c = board.color[q];
        digit = c == FB_EMPTY ? 0 : c == FB_BORDER ? 3 : c == own ? 1 : 2;
      }
      code = code * 4 + digit;
    }
  return code;
}

// The tests run in this order: unplayable pattern, self-atari, the saving move, good patterns. The
// saving move therefore gets valueForSaveMove even when it also matches a good pattern. Odd
// pattern values count as good. Even values above 1 count as good only next to an opponent string
// with two liberties.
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

// Example: distance 2, decDistanceSH 1, coefDistanceSH 0.5 and powDistanceSH 2 give 0.5 x 3^2 =
// 4.5. A power of exactly 1 skips std::pow.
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
  initialiseNodeUrgency(board, node, n, nullptr, false);
}

void SimpleHeuristicScoreEvaluator::initialiseNodeUrgencyByFastBoardAndDistances(const FastBoard& board,
                                                                                 GobanNode* node, double n,
                                                                                 const double* distances) const
{
  ZK_ASSERT(distances);
  initialiseNodeUrgency(board, node, n, distances, false);
}

void SimpleHeuristicScoreEvaluator::initialiseNodeUrgencyByFastBoardAndDistancesAnd5x5(const FastBoard& board,
                                                                                       GobanNode* node, double n,
                                                                                       const double* distances) const
{
  ZK_ASSERT(distances);
  ZK_ASSERT_MSG(!patternElos.empty(), "patternElos.size()>0");
  initialiseNodeUrgency(board, node, n, distances, true);
}

void SimpleHeuristicScoreEvaluator::initialiseNodeUrgency(const FastBoard& board, GobanNode* node, double n,
                                                          const double* distances, bool with5x5) const
{
  ZK_ASSERT_MSG(mode == nodeInitialisationMode, "the fast-board node priors need heuristic mode 10");
  ZK_ASSERT(node);
  const int height = GobanNode::height, width = GobanNode::width;
  const int cells = (height + 2) * (width + 2);
  ZK_ASSERT(node->nodeUrgency().size() == cells);
  ZK_ASSERT(node->nodeValue().size() >= 3 + cells);
  // This thread's number is passed to the fast-board calls that take one, both here and in
  // evaluateMoveByFastBoard.
  const int numThread = ThreadsManagement::getNumThread();
  const Location saveMove = board.getAtariSavingMoveNearLastMove(numThread);
  const double e = equivalentSimulationsForInitializationForSaveMove;
  // The plain variant adds 0.1 to the wins, the distance variant 0.001.
  const double bonus = distances ? 0.001 : 0.1;
  GobanUrgency& urgency = node->nodeUrgency();
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      // The index comes from the bordered array, which has width + 2 columns. On 9x9, point (0, 0)
      // is 1 x 11 + 1 = 12, and this same index is used for distances and the node's value slots.
      const Location location = (r + 1) * (width + 2) + c + 1;
      double g = evaluateMoveByFastBoard(board, location, saveMove, numThread);
      // Only plain 0.5 points can be replaced by the rated value, which is about 0.04.
      if (with5x5 && g == 0.5 && patternElos.count(pattern5x5Code(board, location)))
        g = ratedPatternValue;
      double count;
      // An unplayable point gets 0 wins over n games, so it starts with value 0 at full weight.
      if (g < 0) {
        urgency.store(location, 0.0f);
        count = n;
      } else {
        const double f = distances ? distanceFactor(distances[location]) : 1.0;
        // Values at or above valueForSaveMove use e virtual games instead of n. The distance
        // factor multiplies only the game count, not the wins. Example: n 10 and g 0.5 give wins
        // 5.1 over 10 games. In the distance variant with factor 2 they give wins 5.001 over 20
        // games.
        const double games = g < valueForSaveMove ? n : e;
        urgency.store(location, float(games * g + bonus));
        count = games * f;
      }
      node->setValueAt(3 + location, float(count));
    }
}

} // namespace Zelk
