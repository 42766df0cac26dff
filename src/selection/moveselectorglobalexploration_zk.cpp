// MoveSelectorGlobal: the urgency formulas with an explicit exploration bonus (7, 8, 9, 10, 14)
// and the auxiliaries that belong with them. These formulas choose no best: the pick scans their
// values. Rates are clamped to [0, 1], since a choice may read a node while a back-up is halfway
// through it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/goban_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/urgencyscan_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace UrgencyScan;

namespace {

// Used on the AMAF win rate in formula 7 and on formula 8's pooled rate, so a ratio read
// mid-update stays in range: for example, 1.05 becomes 1.
inline double rate(double x) { return std::clamp(x, 0.0, 1.0); }

} // namespace

// --- factors -----------------------------------------------------------------------------------

double MoveSelectorGlobal::depthFactor(GobanNode* node, int freeMoves) const
{
  // Near the end of the game, when fewer free points remain than stopUsingGlobal, the full
  // maxDepth is returned whatever the node's depth.
  if (freeMoves < stopUsingGlobal)
    return maxDepth;
  int depth = 0;
  // Counts ancestors along firstFather, stopping at the root or once maxDepth is reached. With
  // maxDepth 5, a node two moves below the root gives 5 - 2 = 3; any node five or more deep gives
  // max(1, 0) = 1.
  for (GobanNode* up = node; depth < maxDepth && up->firstFather(); up = up->firstFather())
    depth++;
  return std::max(1, maxDepth - depth);
}

// Scales the exploration bonus by simulation count. Mode 0 disables the scaling. Otherwise the
// factor is 0 up to movingConstantMode simulations, then rises toward 1 as 2/pi·atan. With mode 10
// and speed 1, n = 20 gives 2/pi·atan(2) ≈ 0.705.
double MoveSelectorGlobal::movingConstant(int n) const
{
  if (movingConstantMode == 0)
    return 1;
  if (n <= movingConstantMode)
    return 0;
  return std::max(0.0, 2 / std::numbers::pi * std::atan(n / (movingConstantMode * movingConstantSpeed)));
}

// Total AMAF count over the board, used inside the logarithm or power of the AMAF exploration
// bonus. A point with AMAF wins below 1e-10 adds nothing, even if its count is nonzero.
double MoveSelectorGlobal::amafCountSum(GobanNode* node)
{
  const int width = GobanNode::width;
  double sum = 0;
  for (int row = 0; row < GobanNode::height; row++)
    for (int column = 0; column < width; column++) {
      // The board is stored with a one-cell border, so rows are width + 2 cells long. On a 9-wide
      // board, row 0, column 0 is cell 12.
      const Location loc = (row + 1) * (width + 2) + column + 1;
      if (amafWins(node, loc) >= 1e-10)
        sum += amafCount(node, loc);
    }
  return sum;
}

// --- formulas ----------------------------------------------------------------------------------

void MoveSelectorGlobal::updateUrgencyFormula7(GobanNode* node, const Goban& goban)
{
  // Formula 7 uses powers in place of logarithms: n^powForLogReplacement for the tree bonus and
  // (AMAF total)^powForLogReplacement for the AMAF bonus.
  const int freeMoves = goban.freeLocationCount();
  const double e = p2 * depthFactor(node, freeMoves);
  double* values = precomputedValuesFor(node);
  // Without a precomputed array, the function returns with upToDate left unchanged.
  if (!values)
    return;
  // Cell 0 holds the pass value, and the scans fill the board cells. clearBoard runs first so that
  // no stale value from an earlier update survives.
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const int n = node->numberOfSimulation();
  const double k = priorWeightAt(n);
  // Near the end of the game, every child takes its tree part only, and every AMAF-only point gets
  // the fixed 1000.
  const bool noAmaf = freeMoves < stopUsingGlobal;
  // With no simulations, the tree bonus is zero.
  const double powN = n >= 1 ? std::pow(double(n), powForLogReplacement) : 0.0;
  const double powS = std::pow(amafCountSum(node), powForLogReplacement);
  // The weight of the tree part grows with n: 1 - (c / (n + c))^p. With coefParam 50 and coefPow
  // 1, n = 0 gives 0 (AMAF only) and n = 50 gives 0.5.
  const double treeWeight = std::max(0.0, 1 - std::pow(coefParam / (n + coefParam), coefPow));
  auto none = [](double, Location) {};
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double v = treeRate(child, nc);
        const double na = countOrOne(amafCount(node, loc));
        // Pass has no AMAF statistics, so it keeps its full tree rate and tree bonus.
        double wT = loc == PASSMOVE ? 1.0 : treeWeight;
        if (noAmaf)
          wT = 1;
        const double wA = 1 - wT;
        // Each part carries its own bonus: the tree part over the child's visits nc, the AMAF part
        // over the point's AMAF count na.
        return wT * (v + e * std::sqrt(0.2 * powN / nc)) +
               wA * (rate(amafWins(node, loc) / na) + e * std::sqrt(0.2 * powS / na)) +
               goPriorTerm(node, goban, loc, k);
      },
      none);
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) {
        if (na < 0.5 || noAmaf)
          return 1000.0;
        // An AMAF-only point gets the unclamped AMAF rate plus two weighted bonuses.
        // explorationParam scales the AMAF bonus and explorationParam2 a bonus from n that has no
        // visit count to divide by.
        return goPriorTerm(node, goban, loc, k) + aw / na + explorationParam * e * std::sqrt(0.2 * powS / na) +
               explorationParam2 * e * std::sqrt(0.2 * powN);
      },
      none);
  node->upToDate.store(true, std::memory_order_relaxed);
}

void MoveSelectorGlobal::updateUrgencyFormula8(GobanNode* node, const Goban& goban)
{
  const double e = p2 * depthFactor(node, goban.freeLocationCount());
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const int n = node->numberOfSimulation();
  // The logarithm counts AMAF games together with tree simulations. It is zero when the node has
  // none, which removes every bonus.
  const double l = n <= 0 ? 0.0 : lnCount(amafCountSum(node) + n);
  auto none = [](double, Location) {};
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        // The child's own wins pooled with the AMAF wins of its point.
        double v = treeRate(child, nc), pooled = nc;
        // For a move other than pass, the tree and AMAF games are pooled into one rate and one
        // count.
        if (loc != PASSMOVE) {
          const double na = amafCount(node, loc);
          pooled = nc + na;
          // nc - valueAt(1) turns the child's stored value into wins for the mover, as
          // childValue's 1 - valueAt(1)/nc does. Example: nc 10, valueAt(1) 3, 12 AMAF wins out of
          // 20 gives (12 + 7) / 30 ≈ 0.633.
          v = rate((amafWins(node, loc) + nc - child->valueAt(1)) / pooled);
        }
        return v + e * std::sqrt(0.2 * l / pooled);
      },
      none);
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location, double na, double aw) {
        return na < 0.5 ? 1000.0 : aw / na + e * std::sqrt(0.2 * l / na);
      },
      none);
  node->upToDate.store(true, std::memory_order_relaxed);
}

void MoveSelectorGlobal::updateUrgencyFormula9(GobanNode* node, const Goban& goban)
{
  // When the updator runs update formula 3, the node's statistics are displayed before the values
  // are rebuilt.
  if (const UCTUpdatorGlobal* global = updator(); global && global->getUpdateFormula() == 3)
    displayStatsOnNode(node, goban);
  const int freeMoves = goban.freeLocationCount();
  // The bonus is also scaled by movingConstant, so it is zero for the first simulations when a
  // moving-constant mode is set.
  const double e = p2 * depthFactor(node, freeMoves) * movingConstant(node->numberOfSimulation());
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  exploration9(node, goban, values, e, freeMoves, false);
}

void MoveSelectorGlobal::updateUrgencyFormula14(GobanNode* node, const Goban& goban)
{
  // Formula 12 runs first to fill the array. Its values[1] holds the cell index of its best value,
  // which is read next, so this order is required.
  updateUrgencyFormula12(node, goban);
  double* values = currentValuesOf(node);
  const double bv = values[int(values[1])];
  const int freeMoves = goban.freeLocationCount();
  // The bonus grows as the best value falls. For example, best 0.7, bias2 0.1 and
  // powTerritoriesBonus 2 give 0.2² = 0.04 times the other factors. A best value above 1 - bias2
  // turns the bonus off.
  const double e = p2 * depthFactor(node, freeMoves) * territoriesLimit *
                   std::pow(std::max(0.0, 1 - bv - bias2), powTerritoriesBonus) *
                   movingConstant(node->numberOfSimulation());
  // Overwrites formula 12's values, keeping each child at least at its tree-only value.
  exploration9(node, goban, values, e, freeMoves, true);
}

void MoveSelectorGlobal::exploration9(GobanNode* node, const Goban& goban, double* values, double e, int freeMoves,
                                      bool atLeastTree)
{
  // Shared by formulas 9 and 14. The caller supplies a non-null array and the bonus scale e.
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const int n = node->numberOfSimulation();
  const double k = priorWeightAt(n);
  const bool noAmaf = freeMoves < stopUsingGlobal;
  const double ln = lnCount(n), ls = lnCount(amafCountSum(node));
  const double cb = coefBonusAMAF * n; // virtual AMAF games added to every point
  // 1 / (AMAF count with the bonus), or 1 / AMAF wins when the rate would pass 1.1.
  auto inverseCount = [](double aw, double count) { return aw / count >= 1.1 ? 1 / aw : 1 / count; };
  auto none = [](double, Location) {};
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double v = treeRate(child, nc);
        const double aw = amafWins(node, loc);
        double count = amafCount(node, loc) + cb;
        // Guards the divisions below when a point has no AMAF games and cb is below 0.5.
        if (count < 0.5)
          count = 1;
        const double inverse = inverseCount(aw, count);
        // The virtual games count as wins. With 5 AMAF games, cb 5 and 3 wins: (3 + 5) / 10 = 0.8,
        // plus the bias term.
        const double amafRate = biasInAMAFCoef * bias + (aw + cb) * inverse;
        const double beta = computeBeta(amafRate, count, v, nc);
        // Pass takes the tree part only. Elsewhere, computeBeta's weight moves toward the AMAF
        // part.
        double wT = loc == PASSMOVE ? 1.0 : 1 - beta, amafPart = 0;
        if (noAmaf)
          wT = 1;
        else
          amafPart = (1 - wT) * (amafRate + e * std::sqrt(0.2 * ls * inverse));
        const double tree = v + e * std::sqrt(0.2 * ln / nc);
        const double mixed = wT * tree + amafPart;
        // With atLeastTree set, mixing in AMAF can only raise a child's value above its tree rate
        // and bonus.
        return (atLeastTree ? std::max(tree, mixed) : mixed) + goPriorTerm(node, goban, loc, k);
      },
      none);
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) {
        const double count = na + cb;
        // Points with no AMAF games, even after the virtual ones, and every point near the end of
        // the game get the fixed 1000.
        if (count < 0.5 || noAmaf)
          return 1000.0;
        const double inverse = inverseCount(aw, count);
        return goPriorTerm(node, goban, loc, k) + explorationParam2 * e * std::sqrt(0.2 * ln) +
               explorationParam * e * std::sqrt(0.2 * ls * inverse) + biasInAMAFCoef * bias + (aw + cb) * inverse;
      },
      none);
  node->upToDate.store(true, std::memory_order_relaxed);
}

void MoveSelectorGlobal::updateUrgencyFormula10(GobanNode* node, const Goban& goban)
{
  const int freeMoves = goban.freeLocationCount();
  const double e = p2 * depthFactor(node, freeMoves);
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));
  clearBoard(values);
  const int n = node->numberOfSimulation();
  const double k = priorWeightAt(n);
  const bool noAmaf = freeMoves < stopUsingGlobal;
  const double s = amafCountSum(node);
  // lt pools tree and AMAF games for the children's bonus. ln and ls feed the separate bonuses of
  // AMAF-only points.
  const double lt = lnCount(n + s), ln = lnCount(n), ls = lnCount(s);
  auto none = [](double, Location) {};
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double v = treeRate(child, nc);
        const double na = countOrOne(amafCount(node, loc));
        const double r = amafWins(node, loc) / na;
        double wT = 1, amafPart = 0;
        // Pass, and every move near the end of the game, is valued by its tree rate alone.
        if (loc != PASSMOVE && !noAmaf) {
          const double beta = computeBeta(r, na, v, nc);
          wT = 1 - beta;
          amafPart = beta * r;
        }
        // The bonus divides by the child's visits and the point's AMAF count together, so AMAF
        // games also shrink it.
        return goPriorTerm(node, goban, loc, k) + wT * v + amafPart + e * std::sqrt(0.2 * lt / (na + nc));
      },
      none);
  scanPoints(
      node, values,
      [&](Location loc, int row, int column) { return urgencyLocality(node, goban, loc, row, column, false); },
      [&](Location loc, double na, double aw) {
        if (na < 0.5 || noAmaf)
          return 1000.0;
        return goPriorTerm(node, goban, loc, k) + explorationParam2 * e * std::sqrt(0.2 * ln) +
               explorationParam * e * std::sqrt(0.2 * ls / na) + aw / na;
      },
      none);
  node->upToDate.store(true, std::memory_order_relaxed);
}

// --- auxiliaries -------------------------------------------------------------------------------

double MoveSelectorGlobal::deltaWeight(double x) const
{
  // delta / (1 + x)^deltaPow, with a direct division when the power is 1. With delta 0.5 and x = 4
  // the result is 0.1.
  return deltaPow == 1.0 ? delta / (1 + x) : delta * std::pow(1 + x, -deltaPow);
}

double MoveSelectorGlobal::deltaShrink(double a, double b, double c, double d, bool use) const
{
  // When disabled, c is returned unchanged.
  if (!use)
    return c;
  const double g = deltaWeight(d);
  // Blends b with c shifted by (b - 1)·a, weighted by deltaWeight(d). With g = 0.1, b = 1 and c =
  // 0.6 the result is 0.1 + 0.9·0.6 = 0.64.
  return g * b + (1 - g) * (c + (b - 1) * a);
}

double MoveSelectorGlobal::applyMovingConstant(double value, int count) const
{
  return value * movingConstant(count);
}

// AMAF rate of a point pooled with its eight neighbours. Cells in state 3 (the border) are
// skipped.
double MoveSelectorGlobal::pooledAmafRate3x3(const Location& loc, const Goban& goban, GobanNode* node) const
{
  double wins = amafWins(node, loc), count = amafCount(node, loc);
  for (int d = 0; d < 8; d++) {
    const Location near = loc + goban.direction(d);
    if (goban.getStateAt(near) == 3) // border
      continue;
    wins += amafWins(node, near);
    count += amafCount(node, near);
  }
  // With no games at all, the summed wins are returned instead of a ratio.
  return count > 0 ? wins / count : wins;
}

void MoveSelectorGlobal::collectCandidateMove(double& bestValue, double& bestCount, double value, double count,
                                              Location loc, std::vector<int>& candidates, double alpha,
                                              double beta) const
{
  // The test below compares against the best ratio as it was before this call, even when this move
  // just replaced it.
  const double old = bestValue / bestCount;
  if (value / count > old) {
    bestValue = value;
    bestCount = count;
  }
  // A location already listed is not added twice.
  if (std::find(candidates.begin(), candidates.end(), loc) != candidates.end())
    return;
  // A move is listed if its ratio beats the best ratio shrunk by 10 extra games, or if its ratio
  // shrunk toward alpha·beta beats the previous best.
  if (bestValue / (bestCount + 10) < value / count || alpha * beta + (1 - alpha) * (value + 10) / (count + 10) > old)
    candidates.push_back(loc);
}

} // namespace Zelk
