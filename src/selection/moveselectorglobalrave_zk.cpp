// MoveSelectorGlobal: the RAVE urgency formulas of the classic descent (12, the reference; 6, 11,
// 13 and 16 by their differences) and the inverse-variance weights of formula 13.
#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/urgencyscan_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

using namespace UrgencyScan;

namespace {

// Formula 11 writes its best plain value and that value's location into these border cells and
// reads them back on its next call.
constexpr int previousBestValueCell = 3;    // urgency border cell: formula 11's best plain value
constexpr int previousBestLocationCell = 4; // urgency border cell: its location

} // namespace

// The reference formula; it asks for the pass value with false, while the formulas built on it ask
// with true.
void MoveSelectorGlobal::updateUrgencyFormula12(GobanNode* node, const Goban& goban)
{
  if (double* values = precomputedValuesFor(node))
    raveUrgencies(node, goban, values, bias, urgencyPassValue(goban, false), true, nullptr, 0);
}

// The first argument is unused, raveBias replaces bias, and values are taken as given with no
// precomputedValuesFor check.
void MoveSelectorGlobal::updateUrgencyFormulaLike12(double, double raveBias, double* values, GobanNode* node,
                                                    const Goban& goban)
{
  raveUrgencies(node, goban, values, raveBias, urgencyPassValue(goban, true), false, nullptr, 0);
}

void MoveSelectorGlobal::updateUrgencyFormula16(GobanNode* node, const Goban& goban)
{
  node->upToDate.store(false, std::memory_order_relaxed);
  updateUrgencyFormula12(node, goban);
  node->upToDate.store(false, std::memory_order_relaxed);
  double* values = currentValuesOf(node);
  // values[1] holds the best location, so bv is that location's value.
  const double bv = values[int(values[1])];
  updateUrgencyFormulaLike12(bv, std::max(0.0, 1 - bv) * bias, values, node, goban);
}

void MoveSelectorGlobal::updateUrgencyFormula6(GobanNode* node, const Goban& goban)
{
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  // The prior weighs less as the location's AMAF count grows.
  auto prior = [&](Location loc, double na) {
    // The prior decays with the AMAF count: coef 10 at na = 20 weights the interesting value by
    // 0.5, plus minInterestingMoves.
    const double k6 = coefInterestingMoves / na;
    if (coefInterestingMoves <= 0 || k6 <= 0 || loc == PASSMOVE)
      return 0.0;
    return k6 * interestingMoveValue(node, goban, loc) + minInterestingMoves;
  };
  BestRule best;
  auto offer = [&](double v, Location loc) { best.offer(v, loc); };
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = treeRate(child, nc);
        if (loc == PASSMOVE)
          return t;
        const double na = countOrOne(amafCount(node, loc));
        const double beta = raveWeight(na, nc, bias);
        return prior(loc, na) + (1 - beta) * t + beta * amafWins(node, loc) / na;
      },
      offer);
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) { return na < 0.5 ? 1000.0 : aw / na + prior(loc, na); }, offer);
  values[1] = best.choice(values[0]);
  node->upToDate.store(true, std::memory_order_relaxed);
}

void MoveSelectorGlobal::updateUrgencyFormula11(GobanNode* node, const Goban& goban)
{
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  const int n = node->numberOfSimulation();
  // Delta totals apply except at a root when avoidDeltaForRoot is set.
  const bool useDelta = avoidDeltaForRoot == 0 || node->nbFathers() > 0;
  GobanUrgency& urgency = node->nodeUrgency();
  double pb = 0.5; // the previous best value
  // The previous best value is trusted only when a location was stored and n >= 2; otherwise it
  // stays at 0.5.
  if (int(urgency.load(previousBestLocationCell)) >= 1 && n >= 2)
    pb = std::clamp(double(urgency.load(previousBestValueCell)), 0.0, 1.0);
  // Totals of the order of n: the common part (n - 1) * pb plus the move's value, with a pull
  // toward n for moves of few visits.
  auto total = [&](double value, double g) { return g * n + (1 - g) * ((n - 1) * pb + value); };

  values[0] = useDelta ? total(0.3, delta) : 0.3;
  // With no last move, pass is nearly never chosen.
  if (goban.lastPlayedMove == 0)
    values[0] = 0.001;
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const double k = priorWeightAt(n);
  BestRule best, bestPlain;
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = treeRate(child, nc);
        double value = t;
        if (loc != PASSMOVE) {
          const double na = countOrOne(amafCount(node, loc));
          const double beta = raveWeight(na, nc, bias);
          // The AMAF blend can only raise a child's value above its tree rate, never lower it.
          value = std::max(t, (1 - beta) * t + beta * amafWins(node, loc) / na);
        }
        const double prior = goPriorTerm(node, goban, loc, k);
        // bestPlain ranks moves without delta; its result is kept in the border cells for the next
        // call.
        bestPlain.offer(value + prior, loc);
        return useDelta ? prior + total(value, deltaWeight(nc)) : value + prior;
      },
      [&](double v, Location loc) { best.offer(v, loc); });
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) {
        if (na < 0.5) {
          bestPlain.offer(1000.0, loc);
          return 1000.0;
        }
        const double r = aw / na;
        const double prior = goPriorTerm(node, goban, loc, k);
        bestPlain.offer(r + prior, loc);
        return useDelta ? prior + total(r, delta) : r + prior;
      },
      [&](double v, Location loc) { best.offer(v, loc); });
  values[1] = best.choice(values[0]);
  urgency.store(previousBestValueCell, float(bestPlain.value));
  urgency.store(previousBestLocationCell, float(bestPlain.location));
  node->upToDate.store(true, std::memory_order_relaxed);
}

// Each variance is 0.25 / (count + 0.01), and the weights are normalised to sum to 1. With both
// biases 0 they reduce to the counts themselves: tree 100, AMAF 300 and prior 0 give about 0.25,
// 0.75 and 0.
void MoveSelectorGlobal::inverseVarianceWeights(double treeCount, double amafCount, double priorCount,
                                                double& wTree, double& wAmaf, double& wPrior) const
{
  const double vT = 0.25 / (treeCount + 0.01), vA = 0.25 / (amafCount + 0.01), vP = 0.25 / (priorCount + 0.01);
  const double b2 = bias2 * bias2, b = bias * bias;
  const double d = b * vP + (b2 + vP) * vA;
  wTree = 1 / vT;
  wAmaf = (vP + b2 - bias * bias2) / d;
  wPrior = (vA + b - bias * bias2) / d;
  const double sum = wTree + wAmaf + wPrior;
  wTree /= sum;
  wAmaf /= sum;
  wPrior /= sum;
}

void MoveSelectorGlobal::updateUrgencyFormula13(GobanNode* node, const Goban& goban)
{
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const double k = priorWeightAt(node->numberOfSimulation());
  auto priorScore = [&](Location loc) {
    return nbEqEstimator2 > 0 && loc != PASSMOVE ? interestingMoveValue(node, goban, loc) : 0.0;
  };
  // Its own best rule: strictly above the value stored at the current best, so the first of equal
  // values met stays.
  Location best = PASSMOVE;
  auto offer = [&](double v, Location loc) {
    if (v > values[best])
      best = loc;
  };
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = treeRate(child, nc);
        if (loc == PASSMOVE)
          return t;
        const double na = countOrOne(amafCount(node, loc));
        double wT, wA, wP;
        // The prior weight comes from the fixed count nbEqEstimator2, while tree and AMAF counts
        // come from the node.
        inverseVarianceWeights(nc, na, nbEqEstimator2, wT, wA, wP);
        return wT * t + wA * amafWins(node, loc) / na + wP * priorScore(loc) + goPriorTerm(node, goban, loc, k);
      },
      offer);
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) {
        if (na < 0.5)
          return 1000.0;
        double wT, wA, wP;
        // Unvisited points have a tree count of 0, so the tree weight is near 0 and AMAF plus
        // prior carry the value.
        inverseVarianceWeights(0, na, nbEqEstimator2, wT, wA, wP);
        return wA * aw / na + wP * priorScore(loc) + goPriorTerm(node, goban, loc, k);
      },
      offer);
  // best starts at PASSMOVE, so pass stays chosen unless some move beats the value stored at pass.
  values[1] = best;
  node->upToDate.store(true, std::memory_order_relaxed);
}

} // namespace Zelk
