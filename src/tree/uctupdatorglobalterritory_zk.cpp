// UCTUpdatorGlobal: the territory-correlated node score and the local back-up that credits tree
// moves with it (formula 12), the zone test, the gain over an ancestor and the sigmoid helpers.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/amafcells_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace AmafCells;

namespace {

bool onBoard(int location)
{
  // A location is on the board when both its row and its column fall inside GobanNode's height and
  // width.
  const int row = GobanNode::xLocation(location), column = GobanNode::yLocation(location);
  return row >= 0 && row < GobanNode::height && column >= 0 && column < GobanNode::width;
}

// An absent bitmap and one with no set bit both mean "no zone".
bool zoneIsEmpty(const std::vector<int>& bitmap) { return bitmap.empty() || GobanBitmap::isEmpty(bitmap); }

// Row 0 of the node's score statistics: sums of X, Y, X*X, Y*Y, X*Y and the sample count.
constexpr int sumX = 3, sumY = 4, sumXX = 5, sumYY = 6, sumXY = 7, samples = 8;

} // namespace

// This is a logistic curve with slope lambdaForAMAF, and sigmoid(0) = 0.5.
double UCTUpdatorGlobal::sigmoid(double x) const { return 1 / (1 + std::exp(-lambdaForAMAF * x)); }

double UCTUpdatorGlobal::sigmoidDerivative(double x) const
{
  const double e = std::exp(-lambdaForAMAF * x);
  // This equals lambda·s·(1 − s) for s = sigmoid(x), so at x = 0 it is lambdaForAMAF / 4.
  return lambdaForAMAF * e / ((1 + e) * (1 + e));
}

bool UCTUpdatorGlobal::isNextToNodeBitmap(const Goban& goban, GobanNode* node, int location) const
{
  const std::vector<int>& zone = node->bitmap();
  if (zoneIsEmpty(zone))
    return true;
  // Only the four neighbours are tested. A point inside the zone counts only if one of its
  // neighbours is also in the zone.
  for (int d = 0; d < 4; d++) {
    const int neighbour = location + goban.direction(d);
    if (onBoard(neighbour) && GobanBitmap::getBitValue(zone, neighbour))
      return true;
  }
  return false;
}

double UCTUpdatorGlobal::addGainOverAncestor(GobanNode* node, const NodeSequence& currentSequence, int i,
                                             double x) const
{
  // An index past the end is clamped to the last node. An empty path then gives -1 and returns x
  // unchanged.
  if (i >= currentSequence.size())
    i = currentSequence.size() - 1;
  if (i < 0)
    return x;
  const int threshold = int(coefForTerritoryScore);
  GobanNode* anchor = nullptr;
  // The walk goes up from i to the first node with at least coefForTerritoryScore simulations
  // (truncated). If node itself is met below that threshold, no gain is added.
  for (int j = i; j >= 0 && !anchor; j--) {
    GobanNode* step = currentSequence[j];
    if (step->numberOfSimulation() >= threshold)
      anchor = step;
    else if (step == node)
      return x;
  }
  if (!anchor || anchor == node || node->numberOfSimulation() == 0 || anchor->numberOfSimulation() == 0)
    return x;
  auto blackRate = [](const GobanNode* n) {
    const double v = n->valueAt(1) / n->numberOfSimulation();
    return n->isBlackToPlay ? v : 1 - v;
  };
  // Black-view rates are compared. For example, with alphaUpdate 0.5, node 0.6 and anchor 0.5, x
  // rises by 0.05.
  return x + alphaUpdate * (blackRate(node) - blackRate(anchor));
}

double UCTUpdatorGlobal::scoreForThisNode(const Goban& goban, GobanNode* node, double result, double komi) const
{
  const FastBoard* board = workerBoard();
  ScopedNodeGuard held(nodeGuard, node);
  NodeStats& rows = node->getStats();
  ZK_ASSERT_MSG(rows.getStride() > 0, "size>0");
  rows.growRows(2, 1.0);
  const int width = goban.widthOfGoban;
  const int n = rows.getStride();

  // The means are read before this playout's sums are added, so the zone test below uses earlier
  // samples only.
  const double count = rows.load(0, samples) + 1e-10;
  const double meanX = rows.load(0, sumX) / count, meanY = rows.load(0, sumY) / count;
  const double meanXX = rows.load(0, sumXX) / count, meanYY = rows.load(0, sumYY) / count;
  const double meanXY = rows.load(0, sumXY) / count;

  // X: ownership next to the zone (everything without a zone), Y: the rest over m points.
  int x = 0, y = 0, m = 0;
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < width; column++) {
      // The index assumes a one-point border around the board. On a 9-wide board, row 0, column 0
      // maps to 1·11 + 1 = 12.
      const int p = (row + 1) * (width + 2) + column + 1;
      const int owner = board->getOwner(p);
      if (isNextToNodeBitmap(goban, node, p)) {
        x += owner;
      } else {
        y += owner;
        m++;
      }
    }

  // Only playouts where the winner by x + y against komi agrees with int(result) feed the
  // statistics. int truncates, so a result of 0.7 counts as 0.
  if (int(x + y > komi) == int(result)) {
    rows.decayedAdd(0, 0, 1);
    rows.decayedAdd(1, 0, 1);
    // Negative y goes to row 0 and non-negative y to row 1, both at offset width + 2 + |y|. This
    // builds two histograms of the magnitude.
    if (y < 0)
      rows.decayedAdd(0, width + 2 - y, 1);
    else
      rows.decayedAdd(1, width + 2 + y, 1);
    const double sums[] = {double(x), double(y), double(x) * x, double(y) * y, double(x) * y, 1.0};
    for (int i = 0; i < 6; i++)
      rows.store(0, sumX + i, float(rows.load(0, sumX + i) + sums[i]));
  } else {
    // The disagreement count is shared across threads through a relaxed atomic; only the printing
    // cadence depends on it.
    const int disagreed = disagreements.value.fetch_add(1, std::memory_order_relaxed) + 1;
    if (disagreed % 1000 == 0)
      GoTools::print("count = %i\n", disagreed);
  }

  // Probability of winning over the learnt distribution of Y.
  const double n0 = 1 / (rows.load(0, 0) + 1e-10), n1 = 1 / (rows.load(1, 0) + 1e-10);
  double wins = 0, total = 0;
  // Bin k of row 0 stands for y = −k and of row 1 for y = +k. Each row is normalised by its own
  // count, and a bin counts as a win when x + y > komi.
  for (int k = 0; width + 2 + k < n; k++) {
    const double below = n0 * rows.load(0, width + 2 + k), above = n1 * rows.load(1, width + 2 + k);
    total += below + above;
    if (x - k > komi)
      wins += below;
    if (x + k > komi)
      wins += above;
  }
  // The estimate is used only when more than 19 points lie outside the zone, and only for nodes
  // whose simulation count falls between the two thresholds.
  const double estimate = m > 19 ? wins / (total + 1e-5) : result;
  const int simulations = node->numberOfSimulation();
  const double value =
      int(betaForTerritoryScore) <= simulations && simulations <= int(coefForTerritoryScore) ? estimate : result;

  // A zone whose ownership follows the rest's grows by one ring; its statistics start again.
  const double spread = std::max(0.0, (meanYY - meanY * meanY) * (meanXX - meanX * meanX));
  const double c = (meanXY - meanX * meanY) / (std::sqrt(spread) + 1e-5);
  std::vector<int>& zone = node->bitmap();
  if (std::fabs(c) > alphaUpdate && rows.load(0, samples) > 100 && m > 19 && !zoneIsEmpty(zone)) {
    rows.clearRows();
    // The ring is collected before any bit is set, because isNextToNodeBitmap reads the zone.
    // Setting bits during the scan would grow the zone by more than one ring.
    std::vector<int> ring;
    for (int row = 0; row < goban.heightOfGoban; row++)
      for (int column = 0; column < width; column++) {
        const int p = (row + 1) * (width + 2) + column + 1;
        if (!GobanBitmap::getBitValue(zone, p) && isNextToNodeBitmap(goban, node, p))
          ring.push_back(p);
      }
    for (int p : ring)
      GobanBitmap::setBitValue(zone, p, true);
  }
  return value;
}

// --- formula 12 --------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAFLocal(MoveSelectorGlobal*, GoGameTree& tree, const NodeSequence& currentSequence,
                                       const Goban& goban, double result,
                                       const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                       std::vector<int>&, const std::vector<int>& treeMoves, double komi)
{
  // The last node is sized before scoreForThisNode reads or grows its rows.
  sizeLastNode(currentSequence);
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    GobanNode* node = currentSequence[f];
    // Each walked node gets its own territory score, which may also grow that node's zone. Both
    // the local score and the plain result are turned to the node's side.
    const double local = sideView(node, scoreForThisNode(goban, node, result, komi));
    const double v = sideView(node, result);
    amafStep(f, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{local, 1, v, 1, false}, true);
  }
  numberOfSimulationUpdator.update(tree, currentSequence, goban, result, 0.0);
  meanAndVarianceUpdate(currentSequence, result, 1.0);
}

} // namespace Zelk
