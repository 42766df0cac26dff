// UCTUpdatorGlobal: the research formulas over the checked walk: the chain of best-move values
// (7), the ownership blocks of the first node (9), the position statistics of the first node's
// moves (10) and the skill-adjusted credit with its not-played statistics (11). They run under
// the classic scheme's tree lock; their displays go through GoTools::print and never wait.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/amafcells_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace AmafCells;

namespace {

// The AMAF value of every point of node, and those of the points with a count, in board order.
void amafValues(const GobanNode* node, std::vector<double>& board, std::vector<double>* counted)
{
  // Every entry starts at zero, so a point whose count cell valueAt(3 + l) is 0 keeps the value 0
  // and never enters counted. The entries that do enter counted follow forEachPoint order, which
  // lets a caller pair them with other per-point lists built in the same order.
  board.assign(nbLocations(), 0.0);
  GobanNode::forEachPoint([&](int l) {
    const double count = node->valueAt(3 + l);
    if (count == 0)
      return;
    // The division is only reached once count is known to be non-zero. The value is the urgency
    // sum over the count: for example, 30 over 120 gives 0.25.
    board[l] = node->nodeUrgency().load(l) / count;
    if (counted)
      counted->push_back(board[l]);
  });
}

} // namespace

// --- formula 7 ---------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAF6(MoveSelectorGlobal*, GoGameTree& tree, const NodeSequence& currentSequence,
                                   const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                                   std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                                   const std::vector<int>& treeMoves)
{
  const int size = currentSequence.size();
  ZK_ASSERT_MSG(size == currentSequence.getHighestValuesSize(),
                "currentSequence.size()==currentSequence.getHighestValuesSize()");
  // Each path node j has the tree move treeMoves[j] that led to it. The chain loop below compares
  // treeMoves[j + 1] with the best move noted at j + 1, so both arrays must match the path length.
  ZK_ASSERT_MSG((int)treeMoves.size() == size, "one tree move per path node");
  // Black's chain value of each node; NaN where the chain does not reach.
  thread_local std::vector<double> chain;
  chain.assign(size, std::numeric_limits<double>::quiet_NaN());
  // The guard stops an empty path from writing into a zero-length vector. The last node takes the
  // playout result as it stands.
  if (size > 0)
    chain[size - 1] = result;
  // The loop reads index j + 1, so it may start no deeper than size - 2. For example, with 5 nodes
  // and the deepest walked node at 4, the loop starts at 3 and reads node 4.
  const int top = std::min(deepestWalked(currentSequence), size - 2);
  // The walk goes from the deep end towards the root and covers at most treeDepthAllAtFirstLimit
  // nodes. Nodes it does not reach keep NaN.
  for (int j = top, done = 0; j >= 0 && done < treeDepthAllAtFirstLimit; j--, done++) {
    const int noted = currentSequence.highestValueMoves[j + 1];
    const double notedValue = currentSequence.highestValues[j + 1];
    // When the move actually taken from node j is the noted best move, node j inherits the chain
    // value of j + 1 unchanged. Otherwise the chain restarts at j from the noted value.
    if (treeMoves[j + 1] == noted) {
      chain[j] = chain[j + 1];
      continue;
    }
    GobanNode* node = currentSequence[j];
    GobanNode* next = currentSequence[j + 1];
    // These lines only print, and only when the chain restarts: the board, the noted move, the
    // move played, and both nodes' counts.
    node->showGoban(0);
    GobanNode::showLocation(noted);
    GobanNode::showLocation(treeMoves[j + 1]);
    GoTools::print("\n");
    const int nextCount = next->numberOfSimulation();
    // If the next node has no simulations, 0.5 is printed in place of its rate, so the division by
    // nextCount is never reached.
    GoTools::print("values %f %f, %i %i\n", notedValue, nextCount > 0 ? 1 - next->valueAt(1) / nextCount : 0.5,
                   node->numberOfSimulation(), nextCount);
    // The noted value is mapped to black's view by the side to play at j. Where white is to play,
    // a noted 0.7 becomes 0.3.
    chain[j] = node->isBlackToPlay ? notedValue : 1 - notedValue;
  }

  updateAMAF2(tree, currentSequence, goban, result, playoutMoves, moveStamps, descentRecord, treeMoves);
  sizeLastNode(currentSequence);
  numberOfSimulationUpdator.update(tree, currentSequence, goban, result, 0.0);
  meanAndVarianceUpdate(currentSequence, result, 1.0);
  for (int j = 0; j < size; j++) {
    GobanNode* node = currentSequence[j];
    // Nodes without simulations are skipped, and so are nodes the chain did not reach (NaN).
    if (node->numberOfSimulation() < 1 || std::isnan(chain[j]))
      continue;
    GoTools::print("update\n");
    node->showGoban(0);
    GoTools::print("scoreTmp %f\n", chain[j]);
    // This is a second addition into the mean cell. The black-view chain value is turned back into
    // the node's own side by sideView before it is added.
    node->addToValue(meanIndex, float(sideView(node, chain[j])));
  }
}

// --- formula 9 ---------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAFBlock(MoveSelectorGlobal*, GoGameTree& tree, const NodeSequence& currentSequence,
                                       const Goban& goban, double result,
                                       const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                       std::vector<int>& descentRecord, const std::vector<int>& treeMoves)
{
  // The worker board holds the final position of the playout. Its ownership is what feeds the
  // blocks below.
  const FastBoard* board = workerBoard();
  updateAMAF2(tree, currentSequence, goban, result, playoutMoves, moveStamps, descentRecord, treeMoves);
  GobanNode* first = currentSequence[0];
  // The first node needs at least five stat rows: rows 0–3 for the moments and row 4 for the mean
  // correlations.
  checkFullArrays(first);
  growRows(first, 5);
  NodeStats& rows = first->getStats();
  const int n = nbLocations();
  const int east = goban.direction(2), south = goban.direction(3);
  // b(x): black owns x at the end of the playout (0 off the board).
  thread_local std::vector<double> black, corE, corT, mean;
  black.assign(n, 0.0);
  // Points outside forEachPoint stay 0. So a product with an east or south neighbour that lies off
  // the board adds nothing.
  GobanNode::forEachPoint([&](int l) { black[l] = board->getOwner(l) == 1 ? 1.0 : 0.0; });
  // Cell 0 of rows 0–3 acts as the decayed sample counter that divides every moment. Row 4 is
  // stored directly instead.
  for (int row = 0; row < 4; row++)
    rows.decayedAdd(row, 0, 1);
  GobanNode::forEachPoint([&](int l) {
    // Ownership is 0 or 1, so b*b equals b. Row 1, the square moment, therefore grows exactly like
    // row 0.
    rows.decayedAdd(0, l, black[l]);
    rows.decayedAdd(1, l, black[l]);
    rows.decayedAdd(2, l, black[l] * black[l + east]);
    rows.decayedAdd(3, l, black[l] * black[l + south]);
  });

  // Correlation of each point with its east and south neighbours.
  auto m = [&](int x) { return rows.load(0, x) / (rows.load(0, 0) + 1e-10); };
  auto q = [&](int x) { return rows.load(1, x) / (rows.load(1, 0) + 1e-10); };
  auto correlation = [&](int row, int l, int other) {
    // The variance product is clamped at 0 before the square root. The 1e-5 keeps the result
    // finite: a point that is always black has m = q = 1 and spread 0, and with a zero numerator
    // its correlation comes out as 0.
    const double spread = std::max(0.0, (q(other) - m(other) * m(other)) * (q(l) - m(l) * m(l)));
    return (rows.load(row, l) / (rows.load(row, 0) + 1e-10) - m(l) * m(other)) / (std::sqrt(spread) + 1e-5);
  };
  corE.assign(n, 0.0);
  corT.assign(n, 0.0);
  mean.assign(n, 0.0);
  GobanNode::forEachPoint([&](int l) {
    corE[l] = correlation(2, l, l + east);
    corT[l] = correlation(3, l, l + south);
  });
  // corE[l - east] and corT[l - south] are the correlations of l with the points one step back in
  // each direction. Where x is 0 only the east pair is used, where y is 0 only the south pair, and
  // the corner gets 0.
  GobanNode::forEachPoint([&](int l) {
    const bool firstRow = GobanNode::xLocation(l) == 0, firstColumn = GobanNode::yLocation(l) == 0;
    if (firstRow && firstColumn)
      mean[l] = 0;
    else if (firstRow)
      mean[l] = corE[l - east];
    else if (firstColumn)
      mean[l] = corT[l - south];
    else
      mean[l] = (corE[l - east] + corT[l - south]) / 2;
    rows.store(4, l, float(mean[l]));
  });

  // The statistics above grow on every call; the printout below appears only on every hundredth
  // simulation count.
  const int count = first->numberOfSimulation();
  if (count % 100 != 0)
    return;
  // Blocks: points joined through a neighbour correlation above 0.2 share a label.
  std::vector<double> labels(n, 0.0);
  // Labels start at 1.0 and step by 0.1. An entry below 1 in absolute value means "not yet
  // labelled".
  double label = 1.0;
  // This is one pass in board order. A point hands its label east or south when that link's
  // correlation exceeds 0.2 in absolute value, and it may overwrite a label the neighbour already
  // had.
  GobanNode::forEachPoint([&](int l) {
    if (std::fabs(labels[l]) < 1) {
      labels[l] = label;
      label += 0.1;
    }
    if (std::fabs(corE[l]) > 0.2)
      labels[l + east] = labels[l];
    if (std::fabs(corT[l]) > 0.2)
      labels[l + south] = labels[l];
  });
  first->showGoban(0);
  GoTools::print("Cor1 (%i)\n", count);
  goban.textModeShowGobanValue(corE, 0);
  GoTools::print("Cor2 (%i)\n", count);
  goban.textModeShowGobanValue(corT, 0);
  GoTools::print("Groups (%i)\n", count);
  goban.textModeShowGobanValue(labels, 0);
  GoTools::print("Mean Cor (%i)\n", count);
  goban.textModeShowGobanValue(mean, 0);
  GoTools::print("values (%i)\n", count);
  std::vector<double> values, counted, distances;
  amafValues(first, values, &counted);
  goban.textModeShowGobanValue(values, 0);
  // Points without an AMAF count have no value: they stay out of the correlation.
  GobanNode::forEachPoint([&](int l) {
    if (first->valueAt(3 + l) != 0)
      distances.push_back(std::fabs(mean[l] - 0.5));
  });
  // A correlation needs at least two pairs; with fewer, 0.0 is printed.
  GoTools::print("correlation %f\n", counted.size() > 1 ? GoTools::correlation(distances, counted) : 0.0);
}

// --- formula 10 --------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAF2WithStats(MoveSelectorGlobal*, GoGameTree& tree,
                                            const NodeSequence& currentSequence, const Goban& goban, double result,
                                            const FastSmallVector<int, true>& playoutMoves,
                                            std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                                            const std::vector<int>& treeMoves)
{
  updateAMAF2(tree, currentSequence, goban, result, playoutMoves, moveStamps, descentRecord, treeMoves);
  GobanNode* first = currentSequence[0];
  checkFullArrays(first);
  growRows(first, 5);
  NodeStats& rows = first->getStats();
  // Rows 0–3 share a decayed sample count in cell 0. Row 4 counts, per point, how many times that
  // move was recorded.
  for (int row = 0; row < 4; row++)
    rows.decayedAdd(row, 0, 1);
  const bool black = first->isBlackToPlay;
  // u is the playout result from the first node's side to play.
  const double u = sideView(first, result);
  auto record = [&](int l, double t) {
    // Only moves with a positive urgency sum at the first node are recorded.
    if (first->nodeUrgency().load(l) <= 0)
      return;
    // Sums of u, t, t², u·t and the count are enough to recover each move's mean timing and its
    // covariance with the result.
    rows.decayedAdd(0, l, u);
    rows.decayedAdd(1, l, t);
    rows.decayedAdd(2, l, t * t);
    rows.decayedAdd(3, l, u * t);
    rows.decayedAdd(4, l, 1);
  };
  // Playout moves are signed, with positive meaning black. Only the first node's side is kept, and
  // t is the move's index in the playout.
  for (int t = 0; t < playoutMoves.size(); t++)
    if ((playoutMoves[t] > 0) == black)
      record(std::abs(playoutMoves[t]), t);
  // treeMoves[t] was played from node t - 1, so that node's side decides whose move it is. Entries
  // of 0 are skipped.
  for (int t = 1; t < (int)treeMoves.size(); t++)
    if (treeMoves[t] != 0 && currentSequence[t - 1]->isBlackToPlay == black)
      record(treeMoves[t], t);
}

// --- formula 11 --------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAFNotPlayed(MoveSelectorGlobal*, GoGameTree&, const NodeSequence& currentSequence,
                                           const Goban&, double result,
                                           const FastSmallVector<int, true>& playoutMoves,
                                           std::vector<int>& moveStamps, std::vector<int>&,
                                           const std::vector<int>& treeMoves)
{
  workerBoard();
  GobanNode* first = currentSequence[0];
  checkFullArrays(first);
  // Two rows are enough: row 0 sums the credit and row 1 counts it.
  growRows(first, 2);
  NodeStats& rows = first->getStats();
  const bool black = first->isBlackToPlay;
  // A result of exactly 0.5 counts as no win for either side.
  const bool ownWin = (result > 0.5 && black) || (result < 0.5 && !black);

  // Skill of a move: the square root of its AMAF rate at the first node; none where the first
  // node excludes it.
  auto skill = [&](int l) {
    const double wins = first->nodeUrgency().load(l);
    // The 1e-5 keeps the division defined when the count cell is 0. For example, 30 wins over 120
    // gives a skill of sqrt(0.25) = 0.5.
    return wins > 0 ? std::sqrt(wins / (first->valueAt(3 + l) + 1e-5)) : 0.0;
  };
  double own = 0, opponent = 0;
  // Each tree move is credited to the side to play at the node it was played from.
  for (int k = 1; k < (int)treeMoves.size(); k++) {
    const int l = treeMoves[k];
    if (l == 0)
      continue;
    (currentSequence[k - 1]->isBlackToPlay == black ? own : opponent) += skill(l);
  }
  for (int e : playoutMoves) {
    const int l = std::abs(e);
    if ((e > 0) == black) {
      if (first->nodeUrgency().load(l) > 0)
        own += skill(l);
    } else {
      opponent += skill(l);
    }
  }
  // The result part maps 1 to 0.9 and 0 to 0.1. For example, with black to play, d = 0.2,
  // coefTwice = 0.5 and result 1, v = 0.1 + 0.1 + 0.5 = 0.7. v is not clamped.
  const double d = own - opponent;
  const double v = coefTwice * (black ? d : -d) + 0.8 * (result - 0.5) + 0.5;

  // This uses the same bounded walk from the deepest node as formula 7. Each node receives v
  // turned to its own side.
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    const double credit = sideView(currentSequence[f], v);
    amafStep(f, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{credit, 1, credit, 1, true}, false);
  }
  // Points the last walked node did not count.
  if (first->numberOfSimulation() < 100)
    GobanNode::forEachPoint([&](int l) {
      // This runs only while the first node has fewer than 100 simulations. It adds v in the first
      // node's view, plus a count, for every point whose stamp is not above the stamp of point 0.
      if (moveStamps[l] <= moveStamps[0]) {
        rows.decayedAdd(0, l, sideView(first, v));
        rows.decayedAdd(1, l, 1);
      }
    });

  // The history restarts whenever the first node changes. This keeps the skill/win correlation
  // limited to one node's simulations.
  if (historyNode != first) {
    historySkill.clear();
    historyOwnWin.clear();
    historyNode = first;
  }
  historySkill.push_back(d);
  historyOwnWin.push_back(ownWin ? 1 : 0);
  const int count = first->numberOfSimulation();
  // The printout appears when count + 1 is a multiple of 50000.
  if ((count + 1) % 50000 != 0)
    return;
  first->showGoban(0);
  // Each pair is the skill gap d and the 0/1 own-win flag. At least two pairs are needed for a
  // correlation.
  const double cor = historySkill.size() > 1 ? GoTools::correlation(historySkill, historyOwnWin) : 0.0;
  GoTools::print("AMAF (%i) ownSkill=%f, opponentSkill=%f (ownWin %i, cor %f)\n", count, d, opponent, ownWin ? 1 : 0,
                 cor);
  std::vector<double> values;
  amafValues(first, values, nullptr);
  // A board is rebuilt from the first node's key so the AMAF values can be shown.
  Goban shown(first->gobanKey());
  shown.textModeShowGobanValue(values, 0);
}

} // namespace Zelk
