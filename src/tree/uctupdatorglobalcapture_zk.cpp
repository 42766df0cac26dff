// UCTUpdatorGlobal: formula 8, the all-moves-as-first back-up whose credit mixes the result with
// whether the credited stone survived the playout, and its ownership table (11 statistics rows per
// node). It reads the worker's fast board after the playout and runs on the classic scheme under
// the player's tree lock.
#include <cstdlib>

#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "tree/amafcells_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace AmafCells;

namespace {

// Rows of the capture table.
constexpr int tableRows = 11;
// Row indices of the 11-row table; rows 0 and 7 are not written in this file.
constexpr int backUpsA = 1, blackSide = 2, blackCount = 3, fresh = 4, rootCapture = 5, rootCredits = 6;
constexpr int backUpsB = 8, otherSide = 9, otherCount = 10;
constexpr float freshMark = 2.0f; // row 4 cells of a table just made

} // namespace

// Every path node is walked, with no depth limit. Each node's table is grown to 11 rows, and the
// count rows add 1 in cell 0. Each board point adds the node's value and 1 to the black rows or
// the other rows, chosen by the fast board's owner.
void UCTUpdatorGlobal::updateCaptureStats(double result, const NodeSequence& currentSequence)
{
  const FastBoard* board = workerBoard();
  for (int f = currentSequence.size() - 1 - (useMemoryEco() ? 1 : 0); f >= 0; f--) {
    GobanNode* node = currentSequence[f];
    NodeStats& rows = node->getStats();
    ZK_ASSERT_MSG(rows.getStride() > 0, "size>0");
    // This is read before growRows, so the fresh marks are written only when the table was just
    // extended.
    const bool made = rows.getNbStats() < tableRows;
    growRows(node, tableRows, 1.0);
    for (int row : {backUpsA, blackCount, backUpsB, otherCount})
      rows.decayedAdd(row, 0, 1);
    if (made)
      for (int i = 3; i <= GobanNode::height * (GobanNode::height + 2) + 1; i++)
        rows.store(fresh, i, freshMark);
    const double v = sideView(node, result);
    GobanNode::forEachPoint([&](int l) {
      const bool black = board->getOwner(l) == 1;
      rows.decayedAdd(black ? blackSide : otherSide, l, v);
      rows.decayedAdd(black ? blackCount : otherCount, l, 1);
    });
  }
}

// The capture statistics are updated first, then a stamped walk like amafStep runs. It credits a
// mix of the result and the capture estimate.
void UCTUpdatorGlobal::updateAMAFCapture(MoveSelectorGlobal*, GoGameTree&, const NodeSequence& currentSequence,
                                         const Goban& goban, double result,
                                         const FastSmallVector<int, true>& playoutMoves,
                                         std::vector<int>& moveStamps, std::vector<int>&,
                                         const std::vector<int>& treeMoves)
{
  const FastBoard* board = workerBoard();
  updateCaptureStats(result, currentSequence);
  const int n = nbLocations();
  ZK_ASSERT_MSG((int)moveStamps.size() >= n, "stamp array smaller than the board");
  ZK_ASSERT_MSG((int)treeMoves.size() == currentSequence.size(), "one tree move per path node");
  const int m0 = currentSequence.size() - (useMemoryEco() ? 1 : 0);
  if (m0 <= 0 || treeDepthAllAtFirstLimit <= 0)
    return;
  for (int f = m0 - 1, done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    GobanNode* node = currentSequence[f];
    checkFullArrays(node);
    setPassCells(node);
    const int c = (moveStamps[0] += 3);
    const bool black = node->isBlackToPlay;
    // Nodes with at most int(coefForTerritoryScore) simulations mix in the capture estimate. For
    // example, with a = 0.3, v = 1 and q = 0, the credit is 0.7. Older nodes get v alone.
    const double a = node->numberOfSimulation() <= int(coefForTerritoryScore) ? coefTwice : 0.0;
    const double v = sideView(node, result);
    GobanUrgency& urgency = node->nodeUrgency();
    auto credit = [&](int l) {
      const double q = captureEstimate(l, goban, board, node);
      // Only the root accumulates estimates and their count, in rows 5 and 6.
      if (f == 0) {
        NodeStats& rows = node->getStats();
        rows.store(rootCapture, l, float(rows.load(rootCapture, l) + q));
        rows.store(rootCredits, l, rows.load(rootCredits, l) + 1);
      }
      add(node, l, v * (1 - a) + q * a, 1);
      checkWins(node, l);
    };

    // Every later tree move is stamped at its first occurrence, whoever played it.
    for (int k = f + 1; k < (int)treeMoves.size(); k++) {
      const int l = treeMoves[k];
      if (l == 0)
        continue;
      ZK_ASSERT_MSG(l > 0 && l < n, "tree move outside the board");
      if (moveStamps[l] > c)
        continue;
      moveStamps[l] = c + 1;
      if (currentSequence[k - 1]->isBlackToPlay == black && urgency.load(l) > 0)
        credit(l);
    }
    for (int e : playoutMoves) {
      // Negating white's entries makes the node's own moves positive; zero and the other side's
      // entries are skipped.
      const int l = black ? e : -e;
      if (l <= 0)
        continue;
      ZK_ASSERT_MSG(l < n, "playout record entry outside the board");
      if (urgency.load(l) <= 0 || moveStamps[l] > c)
        continue;
      checkWins(node, l);
      credit(l);
    }
    checkSquareSum(node);
  }
}

} // namespace Zelk
