// MoveSelectorGlobal: the classic descent's value history, the dispatch of the urgency formulas,
// the pick from their values (urgencySelectorMethod0), the frame they share and urgency formula 15.
#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/urgencyscan_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

using namespace UrgencyScan;

namespace {

// Formula numbers whose values array carries the formula's choice in cell 1.
bool storesItsChoice(int f) { return f == 10 || f == 15 || f == 16 || f == 17 || f == 19 || f == 20 || f == 21; }

} // namespace

// --- value history -----------------------------------------------------------------------------

double* MoveSelectorGlobal::precomputedValuesFor(GobanNode* node)
{
  ThreadState& state = threadState();
  state.updatedUrgencyNode = node;
  const int size = int(state.historyOfUpdatedNodes.size());
  int k = -1;
  // Scans the ring from its last slot down to slot 0 and stops at the first match, so k is the
  // highest slot that names this node, or -1 when none does.
  for (int i = size - 1; i >= 0 && k < 0; i--)
    if (state.historyOfUpdatedNodes[i] == node)
      k = i;
  // Cached values count as reusable when the node is flagged up to date. Otherwise, once the node
  // has more than optimizeSelectMove simulations, they still count as reusable unless
  // zelkRand(range) returns 0; a range of 0 never allows reuse.
  bool reuse = node->upToDate.load(std::memory_order_relaxed);
  const int n = node->numberOfSimulation();
  if (optimizeSelectMove > 0 && optimizeSelectMove < n && !reuse) {
    // Example: at 400 simulations sqrt gives 20, so range is 20 unless maxRandomOptimizeSelectMove
    // is smaller.
    const int range = std::min(int(std::sqrt(double(n))), maxRandomOptimizeSelectMove);
    reuse = range > 0 && GoTools::zelkRand(range) != 0;
  }
  // Reuse also needs the node to be in the history; an up-to-date node whose slot was overwritten
  // gets a fresh slot and is recomputed.
  if (reuse && k >= 0) {
    state.lastKForHistoryOfUpdatedNodes = k;
    return nullptr;
  }
  // The old slot is emptied so that a later search never finds the node at two indices.
  if (k >= 0)
    state.historyOfUpdatedNodes[k] = nullptr;
  const int j = state.nextKForHistoryOfUpdatedNodes;
  ZK_ASSERT_MSG(j < size, "historySizeForPrecomputed below 1 is refused at start-up");
  state.historyOfUpdatedNodes[j] = node;
  state.lastKForHistoryOfUpdatedNodes = j;
  // The write cursor wraps, so the oldest slot is overwritten next; with a size of 4 and j = 3,
  // the next write goes to slot 0.
  state.nextKForHistoryOfUpdatedNodes = j + 1 == size ? 0 : j + 1;
  return state.valuesForHistoryOfUpdatedNodes[j].data();
}

// Returns the slot picked by the last precomputedValuesFor call in this thread, which must have
// been made for the same node.
double* MoveSelectorGlobal::currentValuesOf(GobanNode* node)
{
  ThreadState& state = threadState();
  ZK_ASSERT_MSG(node == state.updatedUrgencyNode, "node==updatedUrgencyNode[mTI]");
  ZK_ASSERT_MSG(state.lastKForHistoryOfUpdatedNodes >= 0, "lastKForHistoryOfUpdatedNodes[mTI]>=0");
  double* values = state.valuesForHistoryOfUpdatedNodes[state.lastKForHistoryOfUpdatedNodes].data();
  ZK_ASSERT_MSG(values, "_urgency");
  return values;
}

// --- dispatch ----------------------------------------------------------------------------------

void MoveSelectorGlobal::updateUrgency(GobanNode* node, const Goban& goban)
{
  using UrgencyFormula = void (MoveSelectorGlobal::*)(GobanNode*, const Goban&);
  // numUpdateFormulaeMoveSelector 10 + i runs urgency formula 6 + i.
  static constexpr UrgencyFormula formulas[] = {
      &MoveSelectorGlobal::updateUrgencyFormula6,  &MoveSelectorGlobal::updateUrgencyFormula7,
      &MoveSelectorGlobal::updateUrgencyFormula8,  &MoveSelectorGlobal::updateUrgencyFormula9,
      &MoveSelectorGlobal::updateUrgencyFormula10, &MoveSelectorGlobal::updateUrgencyFormula11,
      &MoveSelectorGlobal::updateUrgencyFormula12, &MoveSelectorGlobal::updateUrgencyFormula13,
      &MoveSelectorGlobal::updateUrgencyFormula14, &MoveSelectorGlobal::updateUrgencyFormula15,
      &MoveSelectorGlobal::updateUrgencyFormula16, &MoveSelectorGlobal::updateUrgencyFormula17,
      &MoveSelectorGlobal::updateUrgencyFormula18, &MoveSelectorGlobal::updateUrgencyFormula19,
      &MoveSelectorGlobal::updateUrgencyFormula20, &MoveSelectorGlobal::updateUrgencyFormula21};
  // Values outside 10 to 25 select no formula and leave the values untouched.
  const int i = numUpdateFormulaeMoveSelector - 10;
  if (i >= 0 && i < int(std::size(formulas)))
    (this->*formulas[i])(node, goban);
}

// --- the pick ----------------------------------------------------------------------------------

Location MoveSelectorGlobal::urgencySelectorMethod0(GobanNode* node, const Goban& goban)
{
  // The pick reads the values array filled by the formula: cell 1 holds a stored choice, and the
  // board cells hold point values.
  const int f = numUpdateFormulaeMoveSelector;
  ZK_ASSERT(f>8);
  double* values = currentValuesOf(node);

  // Young nodes are answered by the playout policy. Mode 1 falls through to the value-based pick
  // when its call returns a zero location.
  if (node->numberOfSimulation() < nbSimulationsRandomInTree) {
    if (randomModeInTree == 0)
      return goban.randomOutOneMove(2015441);
    ZK_ASSERT_MSG(randomModeInTree == 1, "randomModeInTree other than 0 and 1 is refused at start-up");
    if (const Location move = goban.randomOutNonRandomPartOf2015441(false))
      return move;
  }

  const int width = GobanNode::width;
  Location b = PASSMOVE;
  // A point replaces the current best only with a strictly higher value, or when the best is still
  // PASSMOVE. Among equal values the earliest point considered is kept, and forbidden points are
  // never taken.
  auto consider = [&](Location loc) {
    if (!isForbiddenMove(loc) && (values[loc] > values[b] || (values[loc] == values[b] && b == PASSMOVE)))
      b = loc;
  };
  // The board is stored with a one-point border, so on a 19-wide board row 0, column 0 is location
  // 22.
  auto considerEveryPoint = [&]() {
    for (int row = 0; row < GobanNode::height; row++)
      for (int column = 0; column < width; column++)
        consider((row + 1) * (width + 2) + column + 1);
  };
  if (!forbiddenMoves().empty()) {
    // Formula 21 looks only at the free-move list in statistics row 0 (count in cell 0, locations
    // in cells 1 to count) and at the node's child moves.
    if (f == 21) {
      NodeStats& stats = node->getStats();
      if (stats.getStride() > 0 && stats.getNbStats() >= 1) {
        const int m = int(stats.at(0, 0));
        for (int i = 1; i <= m; i++)
          consider(Location(stats.at(0, i)));
      }
      const int nbChildren = node->childMove().size();
      for (int i = 0; i < nbChildren; i++)
        consider(node->childMove()[i]);
    } else {
      considerEveryPoint();
    }
    // For formula 15, cell 1 is overwritten after the pick with the node's urgency entry 4; this
    // also happens in the stored-choice branch.
    if (f == 15)
      values[1] = node->nodeUrgency().load(4);
  } else {
    if (storesItsChoice(f)) {
      // A formula that stores its choice is trusted as it stands: no forbidden-move test applies
      // here.
      b = Location(values[1]);
      if (f == 15)
        values[1] = node->nodeUrgency().load(4);
    } else {
      considerEveryPoint();
    }
    // When nothing was chosen, the highest-valued empty point that is not a self-atari is taken
    // instead. The bar starts at 0, so the first such point of value 0 qualifies.
    if (b == PASSMOVE && passOnlyIfNoChoice != 0) {
      double best = 0.0;
      for (int row = 0; row < GobanNode::height; row++)
        for (int column = 0; column < width; column++) {
          const Location loc = (row + 1) * (width + 2) + column + 1;
          // An occupied point has no value, so it could only ever be a choice worth nothing.
          if (!(values[loc] > best || (values[loc] == best && b == PASSMOVE)) || goban.gobanState[loc] != 0 ||
              goban.isSelfAtari(loc) != 0)
            continue;
          b = loc;
          best = values[loc];
        }
    }
  }
  // Any choice whose value is under 1e-10 turns into a pass, including a point taken by the
  // fallback scan at value 0.
  return values[b] < 1e-10 ? PASSMOVE : b;
}

// --- frame -------------------------------------------------------------------------------------

double MoveSelectorGlobal::urgencyPassValue(const Goban& goban, bool afterPass)
{
  // The pass gets 0.001 only when afterPass is set and the last played move is location 0;
  // otherwise it gets 0.3.
  return afterPass && goban.lastPlayedMove == 0 ? 0.001 : 0.3;
}

double MoveSelectorGlobal::goPriorTerm(GobanNode* node, const Goban& goban, Location loc, double k)
{
  // With a non-positive weight, or for the pass, the prior term is 0; otherwise
  // minInterestingMoves is added on top of the weighted value.
  if (k <= 0 || loc == PASSMOVE)
    return 0;
  return k * interestingMoveValue(node, goban, loc) + minInterestingMoves;
}

bool MoveSelectorGlobal::urgencyLocality(GobanNode* node, const Goban& goban, Location loc, int row, int column,
                                         bool bitmapTest) const
{
  // Applies passesLocality, measured from the last played move and scaled by the node's visit
  // count.
  return passesLocality(node, goban.lastPlayedMove, loc, row, column, node->numberOfSimulation(), bitmapTest);
}

// Fills the values array in three steps: the pass value goes in cell 0, each child and each
// unexplored local point gets a score, and the best of them is stored in cell 1. The node is then
// flagged up to date.
void MoveSelectorGlobal::raveUrgencies(GobanNode* node, const Goban& goban, double* values, double raveBias,
                                       double passValue, bool bitmapTest, const double* bonus, double weight)
{
  values[0] = passValue;
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const double k = priorWeightAt(node->numberOfSimulation());
  // With a null bonus array the bonus term is 0 and weight is ignored.
  auto bonusAt = [&](Location loc) { return bonus ? weight * bonus[loc] : 0.0; };
  BestRule best;
  auto offer = [&](double v, Location loc) { best.offer(v, loc); };
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = treeRate(child, nc);
        if (loc == PASSMOVE)
          return t + bonusAt(loc);
        const double na = countOrOne(amafCount(node, loc));
        const double beta = raveWeight(na, nc, raveBias);
        // The RAVE blend: with beta 0.25, a tree rate of 0.6 and an AMAF mean of 0.8, the core is
        // 0.75·0.6 + 0.25·0.8 = 0.65, and the prior and bonus are added to it.
        return goPriorTerm(node, goban, loc, k) + (1 - beta) * t + beta * amafWins(node, loc) / na + bonusAt(loc);
      },
      offer);
  scanPoints(
      node, values, [&](Location loc, int row, int column) {
        return urgencyLocality(node, goban, loc, row, column, bitmapTest);
      },
      [&](Location loc, double na, double aw) {
        // A point with no AMAF count (below 0.5) scores 1000, so it is tried before any scored
        // move.
        if (na < 0.5)
          return 1000.0;
        return bonusAt(loc) + aw / na + goPriorTerm(node, goban, loc, k);
      },
      offer);
  values[1] = best.choice(values[0]);
  node->upToDate.store(true, std::memory_order_relaxed);
}

// --- urgency formula 15 ------------------------------------------------------------------------

void MoveSelectorGlobal::updateUrgencyFormula15(GobanNode* node, const Goban& goban)
{
  double* arr = precomputedValuesFor(node);
  // A null array means the cached values are reused; cell 1 keeps its earlier choice.
  if (!arr)
    return;
  arr[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(arr);
  const double k = priorWeightAt(node->numberOfSimulation());
  std::vector<int>& candidates = threadState().candidates;
  candidates.clear();
  BestRule best;
  // Every scored move becomes a candidate for the random replacement below.
  auto offer = [&](double v, Location loc) {
    candidates.push_back(loc);
    best.offer(v, loc);
  };
  scanChildren(
      node, arr,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = treeRate(child, nc);
        if (loc == PASSMOVE)
          return t;
        const double na = countOrOne(amafCount(node, loc));
        const double beta = raveWeight(na, nc, bias);
        // Taking the larger of the tree rate and the blend means AMAF can raise a child's score
        // but never lower it. With t = 0.5, beta = 0.5 and an AMAF mean of 0.3 the blend is 0.4,
        // so 0.5 is kept.
        return std::max(t, beta * amafWins(node, loc) / na + (1 - beta) * t) + goPriorTerm(node, goban, loc, k);
      },
      offer);
  scanPoints(
      node, arr,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) {
        // A point without an AMAF count gets 1000, as in raveUrgencies.
        return na >= 0.5 ? aw / na + goPriorTerm(node, goban, loc, k) : 1000.0;
      },
      offer);

  Location chosen = best.choice(arr[0]);
  noteLastBest(chosen, best.value);
  if (!candidates.empty()) {
    // A weak choice is replaced by a random candidate: a move of value v with probability about
    // (1 - v - bias2)^powTerritoriesBonus * p2.
    const int r = GoTools::zelkRand(258945);
    // x is clamped at 0, so a strong choice gives the replacement term a base of 0.
    const double x = std::max(0.0, 1 - arr[chosen] - bias2);
    if (r * 3.8618239394466e-06 < std::pow(x, powTerritoriesBonus) * p2)
      chosen = candidates[GoTools::zelkRand(int(candidates.size()))];
  }
  // The choice is stored in cell 1, which urgencySelectorMethod0 reads for formula 15.
  arr[1] = chosen;
  node->upToDate.store(true, std::memory_order_relaxed);
}

} // namespace Zelk
