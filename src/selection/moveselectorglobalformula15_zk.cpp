// MoveSelectorGlobal: tree policy formula 15, formula 16's values with an exploration bonus that
// favours little-visited children (delta), the best plain value kept in the node.
#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/urgencyscan_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// fullEvaluation15 writes the highest value without the delta bonus into this cell of the node's
// urgency array.
constexpr int bestPlainCell = 3;       // urgency border cell of the best plain value

} // namespace

Location MoveSelectorGlobal::selectOneMove15New(GobanNode* node, const Goban& goban, int& childIndex, int)
{
  const int info = node->nextInfo.load(std::memory_order_relaxed);
  const int cachedIndex = GobanNode::nextIndexOfInfo(info);
  // A cached child index can be at most height·width. Any larger value is printed and fails the
  // assertion.
  if (cachedIndex > GobanNode::height * GobanNode::width) { // index height*width: a child for every move
    GoTools::print("nextIndex=%i, nextMove %i\n", cachedIndex, GobanNode::nextMoveOfInfo(info));
    ZK_ASSERT(0);
  }
  // A result that tests true is the cached move reused without evaluating anything.
  if (const Location reused = reusedChoice(node, childIndex))
    return reused;
  return fullEvaluation15(node, goban, childIndex);
}

Location MoveSelectorGlobal::fullEvaluation15(GobanNode* node, const Goban& goban, int& childIndex)
{
  const int height = GobanNode::height, width = GobanNode::width;
  const int n = node->numberOfSimulation();
  // avoidDeltaForRoot turns the delta bonus off at the root only, the node with no fathers.
  const bool useDelta = !(avoidDeltaForRoot != 0 && node->nbFathers() == 0);
  childIndex = -1;
  const int numThread = ThreadsManagement::getNumThread();
  // The per-thread scratch array receives the values. Cell 0 holds the pass value and is the bar
  // every choice must reach.
  double* scratch = perThread[numThread].valuesForHistoryOfUpdatedNodes[0].data();
  scratch[0] = passValue;
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  const double k = priorWeightAt(n);
  FastBoard* board = nullptr;
  // The thread's fast board is fetched only when the prior has weight.
  if (k > 0) {
    board = FastBoard::getBoardForThread();
    ZK_ASSERT_MSG(board, "the prior term needs the thread's fast board");
  }
  const int cells = (height + 2) * (width + 2);
  // Clears every cell but the pass value in cell 0.
  for (int i = 1; i < cells; i++)
    scratch[i] = 0;
  Location savingMove = -1;
  UrgencyScan::BestRule best, bestPlain;
  const double half = n / 2.0;

  UrgencyScan::scanChildren(
      node, scratch,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = UrgencyScan::treeRate(child, nc);
        double value = t;
        if (loc != PASSMOVE) {
          const double na = UrgencyScan::countOrOne(UrgencyScan::amafCount(node, loc));
          const double beta = UrgencyScan::raveWeight(na, nc, bias);
          // The AMAF blend can only raise a child above its tree rate, never lower it.
          value = std::max(t, (1 - beta) * t + beta * UrgencyScan::amafWins(node, loc) / na);
        }
        const double prior = priorTerm(node, goban, loc, k, board, numThread, &savingMove);
        const double plain = value + prior;
        bestPlain.offer(plain, loc);
        if (!useDelta)
          return plain;
        const double e = deltaWeight(nc);
        // Fewer visits give a larger deltaWeight and pull the value toward n + 1. With delta 0.5,
        // deltaPow 1, n = 100 and value 0.6, an unvisited child scores 0.5·50.6 + 0.5·101 = 75.8,
        // while one with 9 visits scores 0.95·50.6 + 0.05·101 ≈ 53.1.
        return prior + (1 - e) * (value + half) + e * (n + 1);
      },
      [&](double total, Location loc, int i) {
        if (best.offer(total, loc))
          childIndex = i;
      });

  const Location centre = localityCentre(goban);
  UrgencyScan::scanPoints(
      node, scratch,
      [&](Location loc, int row, int column) { return passesLocality(node, centre, loc, row, column, n, true); },
      [&](Location loc, double na, double aw) {
        double plain = 1000, total = 1000;
        if (na >= 0.5) {
          const double r = aw / na;
          const double prior = priorTerm(node, goban, loc, k, board, numThread, &savingMove);
          plain = prior + r;
          // An AMAF-only point gets delta itself, the weight deltaWeight gives an unvisited child.
          total = useDelta ? prior + (1 - delta) * (r + half) + delta * (n + 1) : plain;
        }
        bestPlain.offer(plain, loc);
        return total;
      },
      [&](double total, Location loc) {
        if (best.offer(total, loc))
          childIndex = -1;
      });

  Location chosen = best.location;
  // The negated test also picks pass when the best value is NaN.
  if (!(best.value >= scratch[0])) {
    chosen = PASSMOVE;
    childIndex = -1;
  }
  // With writesNothing set, the choice is returned without caching anything in the node.
  if (perThread[numThread].writesNothing)
    return chosen;
  node->nodeUrgency().store(bestPlainCell, float(bestPlain.value));
  node->nextInfo.store(GobanNode::getNextInfo(chosen, childIndex), std::memory_order_relaxed);
  node->upToDate.store(true, std::memory_order_relaxed);
  return chosen;
}

} // namespace Zelk
