// UCTUpdatorGlobal: the formulas that read the playout record alone, without stamps or tree
// moves: the two-colour back-up with its brother credit (formula 2) and the sequence back-up
// with its pair table (formula 3). Both run under the classic scheme's tree lock.
#include <cstdlib>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "tree/amafcells_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace AmafCells;

// --- formula 2 ---------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateTwiceAllMovesAsFirst(GoGameTree&, const NodeSequence& currentSequence, const Goban&,
                                                  double result, double,
                                                  const FastSmallVector<int, true>& playoutMoves)
{
  const int n = nbLocations();
  // Colour that played each location in the simulation: +1 black, -1 white, 0 none.
  thread_local std::vector<int> colourOf;
  // The last entry at a location sets its colour, so a retaken point shows the later player.
  colourOf.assign(n, 0);
  for (int e : playoutMoves) {
    if (e == 0)
      continue;
    ZK_ASSERT_MSG(std::abs(e) < n, "playout record entry outside the board");
    colourOf[std::abs(e)] = e > 0 ? 1 : -1;
  }
  const int size = currentSequence.size();
  for (int k = deepestWalked(currentSequence), done = 0; k >= 0 && done < treeDepthAllAtFirstLimit; k--, done++) {
    GobanNode* next = k + 1 < size ? currentSequence[k + 1] : nullptr;
    GobanNode* node = currentSequence[k];
    checkFullArrays(node);
    setPassCells(node);
    const bool black = node->isBlackToPlay;
    const double o = sideView(node, result);
    for (int e : playoutMoves) {
      const int location = std::abs(e);
      // Each entry of the node's side is credited, repeats included.
      if (e != 0 && (e > 0) == black && node->nodeUrgency().load(location) > 0)
        checkedAdd(node, location, o, 1.0);
    }
    if (playoutMoves.size() > 0) {
      // A brother whose move the node's side also played gets the opponent's moves, weighted.
      const int nbChildren = node->childNode().size();
      for (int i = 0; i < nbChildren; i++) {
        GobanNode* child = node->childNode()[i];
        // Skips missing children, the path's own next node, and children without full arrays or
        // with at most one simulation. It also skips children whose move was not last played in
        // the playout by the node's side.
        if (!child || child == next || child->nodeValue().size() <= 3 || !hasFullArrays(child) ||
            child->numberOfSimulation() <= 1 || colourOf[node->childMove()[i]] != (black ? 1 : -1))
          continue;
        for (int e : playoutMoves) {
          const int location = std::abs(e);
          if (e == 0 || (e > 0) == black || child->nodeUrgency().load(location) <= 0)
            continue;
          checkBrotherWins(child, location);
          // The brother is credited with the opponent's playout moves at value 1 - o and weight
          // coefTwice, with the win check run before and after.
          add(child, location, 1 - o, coefTwice);
          checkBrotherWins(child, location);
        }
      }
    }
    checkSquareSum(node);
  }
}

// --- formula 3 ---------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateSequences(GoGameTree&, const NodeSequence& currentSequence, const Goban& goban,
                                       double result, double, const FastSmallVector<int, true>& playoutMoves)
{
  // Two rows per location: row 2m sums the value and row 2m + 1 counts. A 9x9 board gives 2 * 11 *
  // 11 = 242 rows.
  const int rows = 2 * (goban.heightOfGoban + 2) * (goban.widthOfGoban + 2);
  const int nbMoves = playoutMoves.size();
  double w = 1.0;
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    GobanNode* node = currentSequence[f];
    checkFullArrays(node);
    setPassCells(node);
    NodeStats& table = node->getStats();
    if (table.getNbStats() == 0)
      growRows(node, rows);
    ZK_ASSERT_MSG(table.getNbStats() >= rows, "the pair table needs two statistics rows per location; the node's "
                                              "rows were started by another writer");
    const bool black = node->isBlackToPlay;
    const double v = sideView(node, result);
    for (int k = 0; k < nbMoves; k++) {
      // Only the node's own moves are positive after the sign flip.
      const int m = black ? playoutMoves[k] : -playoutMoves[k];
      if (m <= 0 || node->nodeUrgency().load(m) <= 0)
        continue;
      checkedAdd(node, m, v, w);
      // Pairs follow record order: m is credited with each later own move l, and a repeated
      // location forms pairs at every occurrence.
      for (int k2 = k + 1; k2 < nbMoves; k2++) {
        const int l = black ? playoutMoves[k2] : -playoutMoves[k2];
        if (l <= 0 || node->nodeUrgency().load(l) <= 0)
          continue;
        table.decayedAdd(2 * m, l, v);
        table.decayedAdd(2 * m + 1, l, 1);
      }
    }
    checkSquareSum(node);
    // Later, shallower nodes get a playout weight smaller by lambdaForAMAF2 per step.
    w *= lambdaForAMAF2;
  }
}

} // namespace Zelk
