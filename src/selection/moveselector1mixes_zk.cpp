// MoveSelector1: formulas mixing a child's value with other information (neighbouring moves 12,
// the grandfather's statistics 13, proximity to the last move 14) and the meta-bandit 17.
#include <algorithm>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "selection/childmap_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/moveselector1formulas_zk.h"

namespace Zelk {

void MoveSelector1::updateUrgencyFormula12(GobanNode* node, const Goban& goban)
{
  const ChildMap children(node);
  forTunedChildren(node, p1, [&](const ChildStatistics& c, double value, double S, double confidence) {
    const int r = goban.row(c.move), col = goban.column(c.move);
    double k = 0;
    for (int dr = -1; dr <= 1; dr++)
      for (int dc = -1; dc <= 1; dc++) {
        if (dr == 0 && dc == 0)
          continue;
        // Each of the up to eight neighbouring moves that has simulations adds its own value 1 -
        // s1/n to k.
        const GobanNode* neighbour = children[goban.indexOnArrayChecked(r + dr, col + dc)];
        const int nn = neighbour ? neighbour->numberOfSimulation() : 0;
        if (nn > 0) // a neighbour not backed up yet counts as absent
          k += 1 - neighbour->valueAt(1) / nn;
      }
    // The weight v falls as the child's simulations grow: n = 1 gives 1, and n = e^10 ≈ 22026
    // gives 0.5.
    const double v = 10 / (std::log(double(c.n)) + 10);
    // Each neighbour value is at most 1, so k / 9 keeps the neighbour part below 8/9 of v; with n
    // = 1 (v = 1) the child's own value drops out.
    return (1 - v) * value + (v / 9) * k + p2 * std::sqrt(S * confidence);
  });
  node->upToDate.store(true, std::memory_order_relaxed);
}

void MoveSelector1::updateUrgencyFormula13(GobanNode* node, const Goban&)
{
  const GobanNode* father = node->firstFather();
  const GobanNode* grandFather = father ? father->firstFather() : nullptr;
  // Without a grandfather the node's own children serve as the reference, so h is the child's own
  // value.
  const ChildMap referenceChildren(grandFather ? grandFather : node);
  forTunedChildren(node, p1, [&](const ChildStatistics& c, double value, double S, double confidence) {
    const GobanNode* g = referenceChildren[c.move];
    const int ng = g ? g->numberOfSimulation() : 0;
    double l = 0, h = 0;
    if (ng > 0) {
      // l grows with the reference's simulations relative to the child's: ng = n gives 1, and ng =
      // 3n gives e^2 ≈ 7.39, capped at 10.
      l = std::min(10.0, std::exp(double(ng) / c.n - 1));
      h = 1 - g->valueAt(1) / ng;
    }
    // Example: l = 1, auxiliaryParameter = 0, n = 1 give 1 / (1 + 10) ≈ 0.09 as the share of the
    // urgency taken from the reference value h.
    const double coefRoot = (l + auxiliaryParameter) / (std::pow(double(c.n), alphaSqrt) + auxiliaryParameter + 10);
    ZK_ASSERT(coefRoot>=0.);
    ZK_ASSERT(coefRoot<=1.);
    return (1 - coefRoot) * value + coefRoot * h + p2 * std::sqrt(S * confidence);
  });
  node->upToDate.store(true, std::memory_order_relaxed);
}

void MoveSelector1::updateUrgencyFormula14(GobanNode* node, const Goban& goban)
{
  const bool isRoot = node->nbFathers() == 0;
  if (isRoot)
    setRootIsBlackToPlay(goban.isBlacksTurn());
  const Location lastMove = goban.lastPlayedMove;
  const int R = goban.row(lastMove), C = goban.column(lastMove);
  bool applies;
  // nearMode2 chooses when the distance term applies: mode 0 at the root only, mode 1 when the
  // side to play is the root's, and the other modes always.
  if (nearMode2 == 0)
    applies = lastMove != 0 && isRoot;
  else if (nearMode2 == 1)
    applies = lastMove != 0 && goban.isBlacksTurn() == rootIsBlackToPlay();
  else
    applies = true;
  forTunedChildren(node, p1, [&](const ChildStatistics& c, double value, double S, double confidence) {
    const int dr = R - goban.row(c.move), dc = C - goban.column(c.move);
    // A squared distance of 1 gives 1, 2 gives exp(-1/8) ≈ 0.88, and 9 gives exp(-1) ≈ 0.37.
    const double distanceValue = std::exp((1.0 - (dr * dr + dc * dc)) / 8);
    ZK_ASSERT(distanceValue>=0.);
    if (lastMove != 0 && distanceValue > 1.)
      assertionFailed("goban.getLastPlayedMove()==0 || distanceValue<=1.", nullptr, __FILE__, __LINE__,
                      __PRETTY_FUNCTION__);
    double coefDistance = 0;
    if (applies) {
      // n^alphaSqrt is never negative for n >= 1, so the coefficient stays at most 1/11.
      coefDistance = 1 / (std::pow(double(c.n), alphaSqrt) + 11);
      ZK_ASSERT(coefDistance>=0.);
      ZK_ASSERT(coefDistance<=1.);
    }
    return (1 - coefDistance) * value + coefDistance * distanceValue + p2 * std::sqrt(S * confidence);
  });
}

namespace {

// Scratch arrays of the meta-bandit, kept per thread so that a choice allocates nothing.
struct MetaBanditScratch
{
  // wins and counts are kept per location; at rank k, tailWins and tailCounts sum the empty
  // locations ranked below k.
  std::vector<double> wins, counts, tailWins, tailCounts, rankKey;
  std::vector<int> order;

  void reset(int locations)
  {
    for (std::vector<double>* v : {&wins, &counts, &tailWins, &tailCounts, &rankKey})
      v->assign(locations, 0.0);
    order.resize(locations);
  }
};

// One scratch per thread, so parallel choices never share the arrays.
thread_local MetaBanditScratch scratch;

// Legal, not useless board moves of the side to play.
int countUsefulMoves(const Goban& goban)
{
  int count = 0;
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++)
      if (goban.isNotUseless(goban.indexOnArray(r, c)))
        count++;
  return count;
}

} // namespace

void MoveSelector1::updateUrgencyFormula17(GobanNode* node, const Goban& goban)
{
  ThreadState& state = perThread[ThreadsManagement::getNumThread()];
  state.metaBanditNode = node;
  // Example: 60 useful moves and N = 25 give 60 < 75, so formula 15 takes over and no meta-bandit
  // choice is kept.
  if (countUsefulMoves(goban) < 3 * node->numberOfSimulation()) {
    state.chosenMoveByMetaBandit = -1;
    updateUrgencyFormula15(node, goban);
    return;
  }
  node->upToDate.store(true, std::memory_order_relaxed);
  const int T = (GobanNode::height + 2) * (GobanNode::width + 2);
  MetaBanditScratch& m = scratch;
  m.reset(T);

  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const ChildStatistics c(node, i);
    if (c.n <= 0) {
      writeUrgency(node, c.move, 0.0);
      continue;
    }
    const double value = c.value();
    checkValueRange(value);
    writeUrgency(node, c.move, value);
    m.counts[c.move] = c.n;
    // wins = n - s1 is n times the move's value, so wins / counts gives back the child's value.
    m.wins[c.move] = c.n - c.s[1];
  }

  // Rank by decreasing urgency, equal urgencies by increasing location. Border cells other than
  // the pass are never written by this selector: they rank as 0.
  const std::vector<int>& state_ = goban.getGobanState();
  const GobanUrgency& urgency = node->nodeUrgency();
  for (int loc = 0; loc < T; loc++) {
    m.order[loc] = loc;
    m.rankKey[loc] = loc == PASSMOVE || state_[loc] != BORDER ? urgency.load(loc) : 0.0f;
  }
  std::sort(m.order.begin(), m.order.end(), [&](int a, int b) {
    return m.rankKey[a] != m.rankKey[b] ? m.rankKey[a] > m.rankKey[b] : a < b;
  });

  // Running sums from the bottom; a stone or border cell restarts them.
  int cut = -1;
  // The loop stops at k = 1 because rank k writes the sums for rank k - 1.
  for (int k = T - 1; k >= 1; k--) {
    const int loc = m.order[k];
    if (state_[loc] != EMPTY)
      continue;
    m.tailCounts[k - 1] = m.tailCounts[k] + m.counts[loc];
    m.tailWins[k - 1] = m.tailWins[k] + m.wins[loc];
    // cut becomes the lowest-ranked empty location that has a positive key.
    if (cut < 0 && m.rankKey[loc] > 1e-10)
      cut = loc;
  }

  int chosen = -1;
  for (int j = 0; j < T && chosen < 0; j++) {
    const int loc = m.order[j];
    if (state_[loc] != EMPTY)
      continue;
    if (loc == cut) {
      chosen = loc;
      break;
    }
    // a counts the move's simulations, and b counts those of the empty moves ranked below it.
    const double a = m.counts[loc], b = m.tailCounts[j];
    // An unvisited move is taken at once.
    if (a < 1e-10) {
      chosen = loc;
      break;
    }
    // With no simulations below there is nothing to compare with, so the scan moves on.
    if (b < 1e-10)
      continue;
    const double move = m.wins[loc] / a + p2 * std::sqrt(2 * (a + b) / a);
    const double tail = m.tailWins[j] / b + p2 * std::sqrt(2 * (a + b) / b);
    // Example with p2 = 0.1: a = 10 with 6 wins gives 0.6 + 0.1 sqrt(8) ≈ 0.883, and b = 30 with
    // 12 wins gives 0.4 + 0.1 sqrt(2.67) ≈ 0.563, so the move is chosen.
    if (tail <= move)
      chosen = loc;
  }
  state.chosenMoveByMetaBandit = chosen;
  if (chosen < 0)
    assertionFailed("chosenMoveByMetaBandit>=0", nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

} // namespace Zelk
