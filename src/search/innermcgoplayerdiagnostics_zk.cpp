// InnerMCGoPlayer: diagnostics of simulation paths (zones, unstable nodes). Main thread, no
// search running.
#include <cmath>
#include <cstdio>

#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "selection/moveselectorglobal_zk.h"

namespace Zelk {

namespace {

// One recorded root snapshot of the unstable-node report.
struct RootSnapshot
{
  // The root's visit count when the snapshot was taken, its mean as value cell 1 over that count,
  // and the length of the path that was shown.
  int simulations;
  double mean;
  int pathLength;
  double childValues[3]; // 1 - mean of the first three preferred children, -1 when none
};

// Snapshots of the root in previousReportRoot; they are written to the file only once a path
// starts from another root. statsFileStarted makes the first open truncate the file and later
// opens append.
std::vector<RootSnapshot> rootSnapshots;
const GobanNode* previousReportRoot = nullptr;
bool statsFileStarted = false;

} // namespace

// The result is the OR of the bitmaps of every node on the path. A last node without a bitmap
// fills the whole board. With 13-wide bitmaps, the zone bitmap of each move played from a node is
// also added; move 0 and out-of-range entries add nothing. The return value is always 0.
int InnerMCGoPlayer::unionOfSequenceZones(std::vector<int>& out, const NodeSequence& path,
                                          const std::vector<int>& pathMoves) const
{
  GobanBitmap::clear(out);
  for (int i = 0; i < path.size(); i++) {
    GobanNode* node = path[i];
    if (node->isNodeBitmapCreated())
      GobanBitmap::logicalOR(out, node->bitmap());
    else if (i == path.size() - 1)
      GobanBitmap::fill(out);
    if (GobanBitmap::size == 13 && i < (int)pathMoves.size()) {
      const int move = pathMoves[i];
      if (move > 0 && move < (int)GobanBitmap::zoneOfLocation.size()) {
        const int zone = GobanBitmap::zoneOfLocation[move];
        if (zone >= 0 && zone < (int)GobanBitmap::zoneBitmaps.size())
          GobanBitmap::logicalOR(out, GobanBitmap::zoneBitmaps[zone]);
      }
    }
  }
  return 0;
}

void InnerMCGoPlayer::showSequenceZones(const NodeSequence& path, const std::vector<int>& pathMoves) const
{
  // Paths of one or two nodes show nothing at all.
  if (path.size() <= 2)
    return;
  // Only nodes that have a bitmap contribute to the display; the others are named by their index
  // on the path.
  std::vector<std::vector<int>> kept;
  for (int i = 0; i < path.size(); i++) {
    if (i < (int)pathMoves.size())
      GobanLocation::textModeShowPosition(pathMoves[i]);
    GobanNode* node = path[i];
    if (!node->isNodeBitmapCreated())
      GoTools::print("node %d in currentSequence has no bitmap.\n", i);
    else
      kept.push_back(node->bitmap());
  }
  GoTools::print("\n");
  if (!kept.empty())
    GobanBitmap::showBitmaps(kept);
  // The display does not wait for a key: standard input belongs to the GTP front end.
}

void InnerMCGoPlayer::showPreviousSequence(const NodeSequence& path, const Goban& board)
{
  if (path.size() == 0)
    return;
  GobanNode* first = path[0];
  std::vector<GobanNode*> children;
  playSelector->preferedMoves(first, board, 5, &children);
  // The stats file is written only for a path that starts at a node without fathers that has
  // simulations.
  if (first->nbFathers() == 0 && first->numberOfSimulation() > 0) {
    FILE* file = std::fopen("stats", statsFileStarted ? "a" : "w");
    statsFileStarted = true;
    if (file) {
      // When the root changes, the old root's snapshots go out as one line of six fields each.
      // Before move 2, a second line repeats their counts next to random values. The list then
      // restarts for the new root.
      if (first != previousReportRoot) {
        for (const RootSnapshot& s : rootSnapshots)
          std::fprintf(file, "%i %4.2f %i %4.2f %4.2f %4.2f ", s.simulations, s.mean, s.pathLength, s.childValues[0],
                       s.childValues[1], s.childValues[2]);
        std::fprintf(file, "\n");
        if (board.moveNumber() < 2) {
          for (const RootSnapshot& s : rootSnapshots)
            std::fprintf(file, "%i %4.2f 0 0 0 0 ", s.simulations, GoTools::zelkRandUniform());
          std::fprintf(file, "\n");
        }
        rootSnapshots.clear();
        previousReportRoot = first;
      }
      const double nbSnapshots = double(rootSnapshots.size());
      // The k-th snapshot needs more than k*k simulations: with 10 kept it takes over 100, so
      // their number grows like the square root of the root's visits.
      if (nbSnapshots * nbSnapshots < first->numberOfSimulation()) {
        RootSnapshot s;
        s.simulations = first->numberOfSimulation();
        s.mean = first->valueAt(1) / s.simulations;
        s.pathLength = path.size();
        for (int k = 0; k < 3; k++) {
          GobanNode* child = k < (int)children.size() ? children[k] : nullptr;
          s.childValues[k] = (child && child->numberOfSimulation() > 0)
                                 ? 1 - child->valueAt(1) / child->numberOfSimulation()
                                 : -1;
        }
        rootSnapshots.push_back(s);
      }
      std::fclose(file);
    }
  }

  // The last node of the path is skipped. Below 100 visits, cell 0 follows the node's mean. From
  // 100 on it stays frozen, and a node whose mean has moved more than 0.1 away from it is reported
  // on visit counts that are multiples of 100.
  for (int i = 0; i + 1 < path.size(); i++) {
    GobanNode* node = path[i];
    const int n = node->numberOfSimulation();
    if (n <= 0 || node->nodeValue().size() < 1)
      continue;
    const double mean = node->valueAt(1) / n;
    if (n < 100) {
      node->setValueAt(0, float(mean));
      continue;
    }
    const double stored = node->valueAt(0);
    if (std::fabs(mean - stored) <= 0.1 || n % 100 != 0 || !treeSelectorGlobal)
      continue;
    Goban nodeBoard(node->gobanKey());
    nodeBoard.textModeShowGoban(0, false, nullptr, false);
    GoTools::print("in the previous position (sims %i) sequence is:\n", n);
    GobanNode* current = node;
    // The walk follows the tree selector's choices while nodes are initiated and have more than 50
    // visits. It stops early when the selector names no child.
    while (current->numberOfSimulation() > 50 && current->isInitiated()) {
      Goban currentBoard(current->gobanKey());
      FastBoard::initiateBoardForThread(currentBoard);
      int childIndex = -1;
      const Location move = treeSelectorGlobal->selectOneMoveNew(current, currentBoard, childIndex, 0);
      currentBoard.textModeShowPosition(move);
      currentBoard.textModeShowGoban(0, false, nullptr, false);
      if (childIndex < 0)
        break;
      current = current->childNode()[childIndex];
    }
    const int m = current->numberOfSimulation();
    double last = m > 0 ? current->valueAt(1) / m : 0.0;
    // A mean seen from the other side to move is flipped so that it compares with the node's own
    // mean.
    if (current->isBlackToPlay != node->isBlackToPlay)
      last = 1 - last;
    GoTools::print("Values are %f (was %f) (new %f/%i)\n", mean, stored, last, m);
  }
}

} // namespace Zelk
