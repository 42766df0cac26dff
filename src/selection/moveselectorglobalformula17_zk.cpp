// MoveSelectorGlobal: tree policy formulas 17 and 16 (tree rate, all-moves-as-first rate and
// prior, a cached choice; 17 with an n-best list and a countdown between full evaluations).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/urgencyscan_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// The list lives in border cells of the top row, so its capacity stays below the board height. A
// negative nBestSize gives 0.
int MoveSelectorGlobal::nBestCapacity() const
{
  // The list lives in border cells of the top row: its capacity stays below the board height.
  const int capacity = std::min(nBestSize, GobanNode::height - 1);
  return capacity > 0 ? capacity : 0;
}

// Prior weight: coefInterestingMoves / n^powInterestingMoves. A weight under
// limitInterestingMoveCoef is dropped to 0. With coefficient 2, power 1 and n = 50 the weight is
// 0.04, and a limit of 0.05 turns it off.
double MoveSelectorGlobal::priorWeightAt(int n) const
{
  if (coefInterestingMoves <= 0)
    return 0;
  // An unvisited node weighs its prior as a node of one visit.
  const double visits = n > 0 ? double(n) : 1.0;
  const double k = powInterestingMoves == 1.0 ? coefInterestingMoves / visits
                                              : coefInterestingMoves * std::pow(visits, -powInterestingMoves);
  return limitInterestingMoveCoef <= k ? k : 0;
}

// The tests apply in order, and the first that matches decides. Pass always passes. Below
// localFirst simulations only bitmap points pass. Below hardLocalFirst, points must lie within a
// Manhattan radius of lastMove that grows with n. Otherwise the bitmap applies only when
// bitmapTest and useBitmapNeighborhood are both set.
bool MoveSelectorGlobal::passesLocality(GobanNode* node, Location lastMove, Location loc, int row, int column, int n,
                                        bool bitmapTest) const
{
  if (loc == PASSMOVE)
    return true;
  const int height = GobanNode::height, width = GobanNode::width;
  if (localFirst > 0 && n < localFirst)
    return GobanBitmap::getBitValue(node->bitmap(), row, column) != 0;
  if (hardLocalFirst > 0 && n < hardLocalFirst && lastMove != 0) {
    // The bitmap excludes points only when it has a full row per board row.
    if ((int)node->bitmap().size() == height && !GobanBitmap::getBitValue(node->bitmap(), row, column))
      return false;
    // Radius sqrt(n)·height / sqrt(hardLocalFirst) + 1. With height 9, hardLocalFirst 100 and n =
    // 25 this is 5.5, truncated to 5.
    const int limit = int(std::sqrt(double(n)) * height / std::sqrt(double(hardLocalFirst)) + 1);
    const int distance =
        std::abs(lastMove / (width + 2) - 1 - row) + std::abs(lastMove % (width + 2) - 1 - column);
    return distance <= limit;
  }
  if (bitmapTest && useBitmapNeighborhood != 0)
    return GobanBitmap::getBitValue(node->bitmap(), row, column) != 0;
  return true;
}

// Pass and a zero weight get no prior. Otherwise minInterestingMoves is added on top of the
// weighted move value.
double MoveSelectorGlobal::priorTerm(GobanNode* node, const Goban& goban, Location loc, double priorWeight,
                                     FastBoard* board, int numThread, Location* savingMove)
{
  if (priorWeight <= 0 || loc == PASSMOVE)
    return 0;
  return priorWeight * fastInterestingMoveValue(node, goban, board, loc, numThread, savingMove) + minInterestingMoves;
}

double MoveSelectorGlobal::childValue(GobanNode* node, const Goban& goban, GobanNode* child, Location loc, int nc,
                                      double fourBiasSquare, double priorWeight, FastBoard* board, int numThread,
                                      Location* savingMove)
{
  // Child's tree win rate, clamped because a back-up may be halfway through.
  double t = 1 - child->valueAt(1) / nc;
  t = std::clamp(t, 0.0, 1.0);
  if (loc == PASSMOVE)
    return t;
  // Cell 3 + loc of nodeValue holds the point's AMAF count, and nodeUrgency at loc holds its AMAF
  // wins. A count under 0.5 is read as 1 to avoid dividing by zero.
  double na = node->valueAt(3 + loc);
  if (na < 0.5)
    na = 1;
  const double aw = node->nodeUrgency().load(loc);
  // The AMAF weight falls as visits grow. With na 20, nc 10 and bias 0.1: 20 / (20 + 10 +
  // 0.04·200) ≈ 0.526.
  const double beta = na / (na + nc + fourBiasSquare * nc * na);
  return beta * aw / na + (1 - beta) * t + priorTerm(node, goban, loc, priorWeight, board, numThread, savingMove);
}

double MoveSelectorGlobal::locationValue(GobanNode* node, const Goban& goban, Location loc, double priorWeight,
                                         FastBoard* board, int numThread, Location* savingMove)
{
  // A point with no AMAF games gets the fixed 1000.
  const double na = node->valueAt(3 + loc);
  if (na < 0.5)
    return 1000;
  return node->nodeUrgency().load(loc) / na + priorTerm(node, goban, loc, priorWeight, board, numThread, savingMove);
}

double MoveSelectorGlobal::greedyValueForMoveWithChild(GobanNode* node, const Goban& goban, int childIndex,
                                                       double fourBiasSquare, double priorWeight, FastBoard* board,
                                                       int numThread, Location savingMove)
{
  // A list entry whose child index is out of range or whose child is gone scores -1. An unvisited
  // child scores 0.
  if (childIndex < 0 || childIndex >= node->childNode().size())
    return -1;
  GobanNode* child = node->childNode()[childIndex];
  if (!child)
    return -1;
  const int nc = child->numberOfSimulation();
  if (nc <= 0)
    return 0;
  return childValue(node, goban, child, node->childMove()[childIndex], nc, fourBiasSquare, priorWeight, board,
                    numThread, &savingMove);
}

double MoveSelectorGlobal::greedyValueForMoveWithoutChild(GobanNode* node, const Goban& goban, Location loc, int row,
                                                          int column, double, double priorWeight, FastBoard* board,
                                                          int numThread, Location savingMove)
{
  // A point now outside the locality scores -1.
  if (!passesLocality(node, localityCentre(goban), loc, row, column, node->numberOfSimulation(), true))
    return -1;
  return locationValue(node, goban, loc, priorWeight, board, numThread, &savingMove);
}

Location MoveSelectorGlobal::reusedChoice(GobanNode* node, int& childIndex)
{
  // Returns the cached move if the node is marked up to date. Past optimizeSelectMove simulations,
  // a stale cache is also reused unless a random draw below min(sqrt(n),
  // maxRandomOptimizeSelectMove) comes out 0.
  const int n = node->numberOfSimulation();
  const int info = node->nextInfo.load(std::memory_order_relaxed);
  const Location cached = GobanNode::nextMoveOfInfo(info);
  // childIndex is set from the cache even when nothing is reused.
  childIndex = GobanNode::nextIndexOfInfo(info);
  bool reuse = node->upToDate.load(std::memory_order_relaxed);
  if (optimizeSelectMove > 0 && optimizeSelectMove < n && !reuse) {
    const int range = std::min(int(std::sqrt(double(n))), maxRandomOptimizeSelectMove);
    reuse = range > 0 && GoTools::zelkRand(range) != 0;
  }
  // A cached location must be positive to be returned.
  return reuse && cached > 0 ? cached : PASSMOVE; // pass is never reused
}

Location MoveSelectorGlobal::selectOneMove17New(GobanNode* node, const Goban& goban, int& childIndex, int)
{
  if (const Location reused = reusedChoice(node, childIndex))
    return reused;
  const int n = node->numberOfSimulation();
  childIndex = -1;
  const int numThread = ThreadsManagement::getNumThread();
  double* scratch = perThread[numThread].valuesForHistoryOfUpdatedNodes[0].data();
  scratch[0] = passValue;
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  const double fourBiasSquare = 4 * bias * bias;
  const double k = priorWeightAt(n);
  FastBoard* board = nullptr;
  if (k > 0) {
    board = FastBoard::getBoardForThread();
    ZK_ASSERT_MSG(board, "the prior term needs the thread's fast board");
  }
  const int capacity = nBestCapacity();
  // While the countdown is positive, the choice is made only among the stored n-best entries, and
  // the countdown drops by one.
  if (capacity > 0) {
    node->nBestSetSize(capacity);
    const int countDown = node->countDown.load(std::memory_order_relaxed);
    if (countDown > 0) {
      node->countDown.store(countDown - 1, std::memory_order_relaxed);
      return chooseBest17FromNBest(node, goban, childIndex, fourBiasSquare, k, board, numThread, -1);
    }
  }
  // A countdown of zero or less, or no list at all, leads to a full evaluation.
  return fullEvaluation17(node, goban, childIndex, fourBiasSquare, k, board, numThread, capacity);
}

Location MoveSelectorGlobal::selectOneMove16New(GobanNode* node, const Goban& goban, int& childIndex, int)
{
  if (const Location reused = reusedChoice(node, childIndex))
    return reused;
  const int n = node->numberOfSimulation();
  childIndex = -1;
  const int numThread = ThreadsManagement::getNumThread();
  // Sets the pass value that fullEvaluation17 reads from scratch cell 0.
  perThread[numThread].valuesForHistoryOfUpdatedNodes[0][0] = passValue;
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  const double k = priorWeightAt(n);
  FastBoard* board = nullptr;
  if (k > 0) {
    board = FastBoard::getBoardForThread();
    ZK_ASSERT_MSG(board, "the prior term needs the thread's fast board");
  }
  // Formula 17's full evaluation with no n-best list.
  return fullEvaluation17(node, goban, childIndex, 4 * bias * bias, k, board, numThread, 0);
}

Location MoveSelectorGlobal::fullEvaluation17(GobanNode* node, const Goban& goban, int& childIndex,
                                              double fourBiasSquare, double priorWeight, FastBoard* board,
                                              int numThread, int capacity)
{
  const int height = GobanNode::height, width = GobanNode::width;
  const int n = node->numberOfSimulation();
  const Location centre = localityCentre(goban);
  double* scratch = perThread[numThread].valuesForHistoryOfUpdatedNodes[0].data();
  if (capacity > 0) {
    node->nBestClear();
    // The countdown to the next full evaluation grows with n: startCountDown·n^powStarCountDown,
    // capped at 1e9 (a NaN also becomes the cap), then plus one. With 0.5, power 0.5 and n = 100
    // the stored value is 6.
    double countDown = startCountDown * std::pow(double(n), powStarCountDown);
    if (!(countDown < 1e9))
      countDown = 1e9;
    node->countDown.store(int(countDown) + 1, std::memory_order_relaxed);
  }
  const int cells = (height + 2) * (width + 2);
  for (int i = 1; i < cells; i++)
    scratch[i] = 0;
  Location savingMove = -1;
  // best starts at 0, and ties go to the lower location.
  double best = 0;
  Location bestLoc = PASSMOVE;
  childIndex = -1;

  UrgencyScan::scanChildren(
      node, scratch,
      [&](int, Location loc, GobanNode* child, int nc) {
        return childValue(node, goban, child, loc, nc, fourBiasSquare, priorWeight, board, numThread, &savingMove);
      },
      [&](double v, Location loc, int i) {
        if (capacity > 0)
          node->nBestAddValue(v, loc, i);
        if (v > best || (v == best && loc < bestLoc)) {
          best = v;
          bestLoc = loc;
          childIndex = i;
        }
      });

  for (int row = 0; row < height; row++)
    for (int column = 0; column < width; column++) {
      const Location loc = (row + 1) * (width + 2) + column + 1;
      if (node->nodeUrgency().load(loc) < 1e-10) {
        scratch[loc] = 0; // illegal or pruned
        continue;
      }
      // A positive value here came from the child scan, so the point is not scored a second time.
      if (scratch[loc] > 1e-10)
        continue; // valued as a child
      if (!passesLocality(node, centre, loc, row, column, n, true))
        continue;
      const double v = locationValue(node, goban, loc, priorWeight, board, numThread, &savingMove);
      scratch[loc] = v;
      if (capacity > 0)
        node->nBestAddValue(v, loc, -1);
      if (v > best || (v == best && loc < bestLoc)) {
        best = v;
        bestLoc = loc;
        childIndex = -1;
      }
    }

  // Pass is chosen when no value reaches the pass value or the best is NaN. It is then added to
  // the list.
  if (!(best >= scratch[0])) {
    childIndex = -1;
    bestLoc = PASSMOVE;
    if (capacity > 0)
      node->nBestAddValue(scratch[0], PASSMOVE, -1);
  }
  if (perThread[numThread].writesNothing)
    return bestLoc;
  node->nextInfo.store(GobanNode::getNextInfo(bestLoc, childIndex), std::memory_order_relaxed);
  node->upToDate.store(true, std::memory_order_relaxed);
  return bestLoc;
}

Location MoveSelectorGlobal::chooseBest17FromNBest(GobanNode* node, const Goban& goban, int& childIndex,
                                                   double fourBiasSquare, double priorWeight, FastBoard* board,
                                                   int numThread, Location savingMove)
{
  const int count = node->nBestCount();
  // An empty list chooses pass.
  if (count <= 0) {
    childIndex = -1;
    return PASSMOVE;
  }
  const int width = GobanNode::width;
  double best = -1.0;
  int bestEntry = -1;
  Location bestLoc = PASSMOVE;
  int bestIndex = -1;
  // Each stored entry is rescored with the current statistics rather than its stored value.
  for (int e = 0; e < count; e++) {
    const Location loc = node->nBestMove(e);
    const int i = node->nBestIndex(e);
    double v;
    if (i < 0)
      v = greedyValueForMoveWithoutChild(node, goban, loc, loc / (width + 2) - 1, loc % (width + 2) - 1,
                                         fourBiasSquare, priorWeight, board, numThread, savingMove);
    else
      v = greedyValueForMoveWithChild(node, goban, i, fourBiasSquare, priorWeight, board, numThread, savingMove);
    if (v > best) {
      best = v;
      bestLoc = loc;
      bestIndex = i;
      bestEntry = e;
    }
  }
  // No entry scored above -1, so the list is rebuilt by a full evaluation, which also restarts the
  // countdown.
  if (bestEntry < 0) // every entry excluded or gone: look at every move again
    return fullEvaluation17(node, goban, childIndex, fourBiasSquare, priorWeight, board, numThread, nBestCapacity());
  childIndex = bestIndex;
  node->nextInfo.store(GobanNode::getNextInfo(bestLoc, childIndex), std::memory_order_relaxed);
  node->upToDate.store(true, std::memory_order_relaxed);
  return bestLoc;
}

} // namespace Zelk
