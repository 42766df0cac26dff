// MoveSelectorGlobal: services on a node's own storage: the free-move list in its first
// statistics row, the progressive widening of its bitmap, and the display of its pair table.
// All run in the thread that holds the node.
#include <atomic>
#include <cmath>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// --- free-move list ----------------------------------------------------------------------------

void MoveSelectorGlobal::computeAndStoreFreePossibleMoves(GobanNode* node)
{
  // Builds the free-move list in statistics row 0: cell 0 holds the count, and cells 1 to count
  // hold every board point whose urgency is at least 1e-10. The node must not have a statistics
  // row yet.
  NodeStats& stats = node->getStats();
  ZK_ASSERT(node->getStats().getNbStats()==0);
  stats.addStat(0);
  const int width = GobanNode::width;
  int count = 0;
  for (int row = 0; row < GobanNode::height; row++)
    for (int column = 0; column < width; column++) {
      const Location loc = (row + 1) * (width + 2) + column + 1;
      if (node->nodeUrgency().load(loc) >= 1e-10)
        stats.at(0, ++count) = float(loc);
    }
  // The count is written last, after the loop has filled cells 1 to count.
  stats.at(0, 0) = float(count);
}

// Removes entry i by moving the last entry into its place, so the list order is not kept. For
// example, [3: a, b, c] minus entry 1 becomes [2: c, b].
void MoveSelectorGlobal::removeFreePossibleMove(GobanNode* node, int i)
{
  NodeStats& stats = node->getStats();
  ZK_ASSERT(node->getStats().getNbStats()==1);
  const int count = int(stats.at(0, 0));
  ZK_ASSERT(i >= 1 && i <= count);
  stats.at(0, i) = stats.at(0, count);
  stats.at(0, 0) = float(count - 1);
}

// A linear search that removes only the first matching entry; a location not in the list leaves it
// unchanged.
void MoveSelectorGlobal::removeFreePossibleLocation(GobanNode* node, Location loc)
{
  NodeStats& stats = node->getStats();
  ZK_ASSERT(node->getStats().getNbStats()==1);
  const int count = int(stats.at(0, 0));
  for (int i = 1; i <= count; i++)
    if (int(stats.at(0, i)) == loc) {
      removeFreePossibleMove(node, i);
      return;
    }
}

// The index hint is used only if that cell still holds loc, since earlier swaps may have moved it;
// otherwise the location is searched for.
void MoveSelectorGlobal::removeFreePossibleComplete(GobanNode* node, int i, Location loc)
{
  NodeStats& stats = node->getStats();
  ZK_ASSERT(node->getStats().getNbStats()==1);
  if (i >= 1 && i <= int(stats.at(0, 0)) && int(stats.at(0, i)) == loc)
    removeFreePossibleMove(node, i);
  else
    removeFreePossibleLocation(node, loc);
}

// --- widening ----------------------------------------------------------------------------------

void MoveSelectorGlobal::extendBitmap(const Goban& goban, GobanNode* node)
{
  // Widens around the board's last two moves, using its current ko point.
  extendBitmapAround(goban, node, goban.lastPlayedMove, goban.lastLastPlayedMove, goban.getKoLocation());
}

void MoveSelectorGlobal::extendBitmapAround(const Goban& goban, GobanNode* node, Location lastMove,
                                            Location moveBeforeLast, Location koPoint)
{
  // After a pass, in a ko, or at a root that tenukiMode keeps whole, every point stays open.
  const bool noWidening = lastMove == PASSMOVE || koPoint != 0 || (tenukiMode > 0 && node->nbFathers() == 0);
  // The first call builds the bitmap. It is the whole board when no widening applies; otherwise it
  // is the last move's neighbourhood, grown until it holds more than 4 points or can grow no more.
  // In both cases the move before last adds its own neighbourhood.
  if (node->bitmap().empty()) {
    node->prepareBitmapNeighborhood();
    if (noWidening) {
      GobanBitmap::fill(node->bitmap());
    } else {
      node->addNeighborhoodToBitmap(goban, lastMove);
      while (node->bitmapNeighborhoodSize() <= 4)
        if (!node->extendBitmapNeighborhood(goban))
          break;
    }
    if (moveBeforeLast != PASSMOVE)
      node->addNeighborhoodToBitmap(goban, moveBeforeLast);
    node->setNodeBitmapCreated(true);
  }
  // A node built without widening never grows step by step.
  if (noWidening)
    return;
  // One orthogonal step more whenever the node's visits ask for more points than it holds.
  const double target = std::pow(double(node->numberOfSimulation()), coefPow) * coefParam;
  // Example: 100 visits with a coefPow of 0.5 and a coefParam of 2 give a target of 20, so a
  // 12-point neighbourhood grows one step. The 1e9 bound keeps the int conversion in range.
  if (target < 1e9 && int(target) > node->bitmapNeighborhoodSize())
    node->extendBitmapNeighborhood(goban);
}

// --- statistics display ------------------------------------------------------------------------

void MoveSelectorGlobal::displayStatsOnNode(GobanNode* node, const Goban& goban)
{
  // Output appears only when the node has exactly 1000 simulations.
  if (node->numberOfSimulation() != 1000)
    return;
  NodeStats& stats = node->getStats();
  const int sizeMoves = (GobanNode::height + 2) * (GobanNode::width + 2);
  // Rows 2a (sums) and 2a + 1 (counts) of move a against every location: without them, nothing.
  if (stats.getStride() == 0 || stats.values.size() / stats.getStride() < sizeMoves * 2)
    return;
  // Table cells are read through relaxed atomic loads.
  auto cell = [&](int row, int x) -> double {
    return std::atomic_ref<float>(stats.at(row, x)).load(std::memory_order_relaxed);
  };
  goban.textModeShowGoban(0, false, nullptr, false);
  const int width = GobanNode::width;
  for (int row = 0; row < GobanNode::height; row++)
    for (int column = 0; column < width; column++) {
      const Location a = (row + 1) * (width + 2) + column + 1;
      const double aw = node->nodeUrgency().load(a);
      if (aw < 1e-10)
        continue;
      // Only pairs with at least 10 counts are ranked. When none qualify, both positions stay
      // PASSMOVE, the minimum stays 100 and the maximum stays -1.
      double minimum = 100, minimumCount = 0, maximum = -1, maximumCount = 0;
      Location minimumAt = PASSMOVE, maximumAt = PASSMOVE;
      for (int b = 0; b < sizeMoves; b++) {
        const double count = cell(2 * a + 1, b);
        if (count < 10)
          continue;
        const double ratio = cell(2 * a, b) / count;
        if (ratio < minimum) {
          minimum = ratio;
          minimumCount = count;
          minimumAt = b;
        }
        if (ratio > maximum) {
          maximum = ratio;
          maximumCount = count;
          maximumAt = b;
        }
      }
      GoTools::print("for move ");
      goban.textModeShowPosition(a);
      // v is the point's urgency divided by node value cell 3 + a.
      GoTools::print(" v=%f, min=%4.2f(/%4.2f), max=%4.2f(/%4.2f)\n", aw / node->valueAt(3 + a), minimum,
                     minimumCount, maximum, maximumCount);
      goban.textModeShowPosition(minimumAt);
      goban.textModeShowPosition(maximumAt);
      GoTools::print("\n");
    }
}

} // namespace Zelk
