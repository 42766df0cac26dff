// MoveSelector1: the bandit formulas on a child's own statistics (0 to 11, 15 and 16).
#include "selection/moveselector1formulas_zk.h"

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselector1_zk.h"

namespace Zelk {

// --- shared pieces -----------------------------------------------------------------------------

ChildStatistics::ChildStatistics(const GobanNode* node, int i)
    : move(node->childMove()[i]), child(node->childNode()[i]), n(0), nbValues(0), s{0, 0, 0, 0, 0}
{
  // A null child keeps n, nbValues and every cell at 0, so each loop below treats it as a child
  // without simulations.
  if (!child)
    return;
  // Back-ups size the values, count the simulation, then add its values: a count seen first
  // means the values are sized, values read before the second count never outrun it (choices
  // can run outside the tree lock while back-ups go on).
  const int counted = child->numberOfSimulationAcquire();
  nbValues = child->nodeValue().size();
  // At most five cells are copied; cells past the child's array keep the 0 from the initializer,
  // and that 0 is what the formulas read for a shorter array.
  for (int k = 0; k < 5 && k < nbValues; k++)
    s[k] = child->valueAtAcquire(k);
  // A first count of 0 forces n to 0 even if a back-up completes between the two reads, so such a
  // child counts as unvisited.
  n = counted > 0 ? child->numberOfSimulation() : 0;
}

double ChildStatistics::variance() const
{
  // Without a third cell there is no s[2] sum, so the spread is taken as 0; callers here reach
  // this only with n > 0, since n divides below.
  if (nbValues <= 2)
    return 0.0;
  // Example: n = 4, s1 = 2, s2 = 1.5 give mean 0.5 and variance 0.375 - 0.25 = 0.125.
  const double mean = s[1] / n;
  return s[2] / n - mean * mean;
}

void checkValueRange(double value)
{
  ZK_ASSERT(value>=0.);
  ZK_ASSERT(value<=1.);
}

void checkConfidence(const GobanNode* node, double value, double confidence, int n, int ni, const char* condition)
{
  // A non-negative sum passes silently; the report and the position are printed only on failure.
  if (value + confidence >= 0)
    return;
  GoTools::print("value:%f, confidence:%f n:%d n_i:%d\n", value, confidence, n, ni);
  failConfidence(node, condition);
}

void failConfidence(const GobanNode* node, const char* condition)
{
  node->showGoban(0);
  assertionFailed(condition, nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

namespace {

// Children of node one by one; a child not backed up yet (a worker created it) is skipped and
// keeps its urgency.
template <typename Urgency>
void forVisitedChildren(GobanNode* node, Urgency urgency)
{
  // The size is read once, and each child's statistics are read once into c before its urgency is
  // computed.
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const ChildStatistics c(node, i);
    // The n > 0 test also keeps every formula's division by c.n away from zero.
    if (c.n > 0)
      writeUrgency(node, c.move, urgency(c));
  }
}

// The same, a child without simulations getting urgency 0.
template <typename Urgency>
void forChildrenZeroUnvisited(GobanNode* node, Urgency urgency)
{
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const ChildStatistics c(node, i);
    // The lambda runs only for n > 0, so formulas passed here may divide by c.n.
    writeUrgency(node, c.move, c.n > 0 ? urgency(c) : 0.0);
  }
}

// A value cell the paired back-up must keep (formulas 6, 7 and 9 with the research back-ups).
void requireCells(const ChildStatistics& c, int cells)
{
  // Fewer cells would leave the missing ones at 0 without notice, so the formula asserts instead.
  ZK_ASSERT_MSG(c.nbValues >= cells, "the paired back-up keeps fewer value cells than this formula reads");
}

void setUpToDate(GobanNode* node) { node->upToDate.store(true, std::memory_order_relaxed); }

} // namespace

// --- formulas ----------------------------------------------------------------------------------

void MoveSelector1::updateUrgencyFormula0(GobanNode* node)
{
  // exp(-s0) + 1/n: s0 = 0 and n = 4 give 1 + 0.25 = 1.25, and more simulations shrink the second
  // term.
  forVisitedChildren(node, [](const ChildStatistics& c) { return std::exp(-c.s[0]) + 1.0 / c.n; });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula1(GobanNode* node)
{
  forVisitedChildren(node, [&](const ChildStatistics& c) { return formulaConstant + 1.0 / c.n - c.s[0]; });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula2(GobanNode* node)
{
  // Example: N = 100, n = 25, p1 = 1 add sqrt(4.605 / 25) ≈ 0.43 to formulaConstant - s0.
  const double lnN = std::log(double(node->numberOfSimulation()));
  forVisitedChildren(node, [&](const ChildStatistics& c) {
    return formulaConstant + p1 * std::sqrt(lnN / c.n) - c.s[0];
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula3(GobanNode* node)
{
  const double lnN = std::log(double(node->numberOfSimulation()));
  forVisitedChildren(node, [&](const ChildStatistics& c) {
    // The spread term uses the raw second cell over n, with no mean subtracted, scaled by lnN / n
    // under the root.
    return 1 - c.s[1] / c.n + std::sqrt(lnN * (c.s[2] / c.n) / c.n);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula4(GobanNode* node)
{
  const int N = node->numberOfSimulation();
  // logOrZero keeps lnN at 0 for N = 0 instead of minus infinity.
  const double lnN = logOrZero(N);
  forChildrenZeroUnvisited(node, [&](const ChildStatistics& c) {
    const double value = c.value();
    checkValueRange(value);
    const double S = lnN / c.n;
    const double confidence = tunedConfidence(c.variance(), S, p1);
    if (value + confidence < 0) {
      GoTools::print("value:%f, confidence:%f n:%d n_i:%d, node values: %f, %f, invNumberOfSimulation_i:%f,"
                     "child->nodeValue().size() %i\n",
                     value, confidence, N, c.n, c.s[1], c.s[2], 1.0 / c.n, c.nbValues);
      failConfidence(node, "value+confidence>=0.");
    }
    return value + p2 * std::sqrt(S * confidence);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula5(GobanNode* node)
{
  const double lnN = std::log(double(node->numberOfSimulation()));
  forVisitedChildren(node, [&](const ChildStatistics& c) { return c.value() + std::sqrt(2 * lnN / c.n); });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula6(GobanNode* node)
{
  const int N = node->numberOfSimulation();
  const double lnN = std::log(double(N));
  forVisitedChildren(node, [&](const ChildStatistics& c) {
    // Cell 3 carries the value and cell 4 the variance here, so five cells are needed.
    requireCells(c, 5);
    const double value = 1 - c.s[3];
    checkValueRange(value);
    const double S = lnN / c.n;
    // The stored cell 4 replaces the variance computed from s1 and s2.
    const double confidence = tunedConfidence(c.s[4], S, p1);
    checkConfidence(node, value, confidence, N, c.n);
    return value + p2 * std::sqrt(S * confidence);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula7(GobanNode* node)
{
  setUpToDate(node);
  ZK_ASSERT_MSG(node->nodeValue().size() >= 4, "the paired back-up keeps fewer value cells than this formula reads");
  // W, the node's cell 3, replaces the simulation count in the logarithm; a W of 0 or below gives
  // lnW = 0.
  const double W = node->valueAt(3);
  const double lnW = W > 0 ? std::log(W) : 0.0;
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const ChildStatistics c(node, i);
    if (c.child && c.n > 0)
      requireCells(c, 4);
    const double w = c.s[3];
    // The weight w from cell 3 plays the role of n; w <= 0, a null child included, gives urgency 0
    // and avoids dividing by zero.
    if (w <= 0) {
      writeUrgency(node, c.move, 0.0);
      continue;
    }
    const double value = 1 - c.s[1] / w;
    checkValueRange(value);
    // Example: W = 100, w = 10 give sqrt(0.2 * 4.605 / 10) ≈ 0.30, times p2.
    writeUrgency(node, c.move, value + p2 * std::sqrt(0.2 * lnW / w));
  }
}

void MoveSelector1::updateUrgencyFormula8(GobanNode* node, int depth)
{
  const int N = node->numberOfSimulation();
  const double lnN = std::log(double(N));
  // Example with relativeDepthMax = 3: depth 0 gives 1/4, depth 1 gives 1/3, and depth 2 or deeper
  // gives 1/2.
  const double exponent = depth < relativeDepthMax ? 1.0 / (relativeDepthMax - depth + 1) : 0.5;
  forVisitedChildren(node, [&](const ChildStatistics& c) {
    const double mean = c.s[1] / c.n;
    checkValueRange(mean);
    const double S = lnN / c.n;
    // The same exponent replaces the square root in the confidence, which is still capped at 1/4.
    const double confidence = std::min(0.25, c.variance() + p1 * std::pow(2 * S, exponent));
    checkConfidence(node, 1 - mean, confidence, N, c.n, "1-value+confidence>=0.");
    return 1 - mean + p2 * std::pow(S * confidence, exponent);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula9(GobanNode* node)
{
  const int N = node->numberOfSimulation();
  const double lnN = std::log(double(N));
  forVisitedChildren(node, [&](const ChildStatistics& c) {
    requireCells(c, 4);
    // The value comes from cell 3 but the variance from s1 and s2, so four cells suffice.
    const double value = 1 - c.s[3];
    checkValueRange(value);
    const double S = lnN / c.n;
    const double confidence = tunedConfidence(c.variance(), S, p1);
    checkConfidence(node, value, confidence, N, c.n);
    return value + p2 * std::sqrt(S * confidence);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula10(GobanNode* node)
{
  const int N = node->numberOfSimulation();
  // A power of N replaces ln N: auxiliaryParameter = 0.5, N = 100 and n = 4 give S = 10 / 4 = 2.5.
  const double powerN = std::pow(double(N), auxiliaryParameter);
  forVisitedChildren(node, [&](const ChildStatistics& c) {
    const double value = c.value();
    checkValueRange(value);
    const double S = powerN / c.n;
    const double confidence = tunedConfidence(c.variance(), S, p1);
    checkConfidence(node, value, confidence, N, c.n);
    return value + p2 * std::sqrt(S * confidence);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula11(GobanNode* node)
{
  forTunedChildren(node, p1, [&](const ChildStatistics&, double value, double S, double confidence) {
    ZK_ASSERT(alphaSqrt>=0.);
    // forTunedChildren has already checked the value and the confidence; alphaSqrt = 0.5 gives the
    // square root that the other tuned formulas use.
    return value + p2 * std::pow(S * confidence, alphaSqrt);
  });
  setUpToDate(node);
}

void MoveSelector1::updateUrgencyFormula15(GobanNode* node, const Goban&)
{
  setUpToDate(node);
  const int N = node->numberOfSimulation();
  // N < 1 gives L = 0; otherwise logShift is added to N inside the logarithm, and invShift is
  // added to n in the divisor.
  const double L = N < 1 ? 0.0 : std::log(logShift + N);
  forChildrenZeroUnvisited(node, [&](const ChildStatistics& c) {
    const double value = c.value();
    checkValueRange(value);
    return value + p2 * std::sqrt(0.2 * L / (c.n + invShift));
  });
}

void MoveSelector1::updateUrgencyFormula16(GobanNode* node)
{
  const int N = node->numberOfSimulation();
  const double lnN = N < 1 ? 0.0 : std::log(double(N));
  forChildrenZeroUnvisited(node, [&](const ChildStatistics& c) {
    const double value = c.value();
    checkValueRange(value);
    // A rounding error of the float sums can make the variance a hair below 0.
    const double variance = std::max(0.0, c.variance());
    // Example: variance 0.1, lnN = 4.6, n = 20 give sqrt(0.023) ≈ 0.152 times p2, plus p1 * 0.23.
    return value + p2 * std::sqrt(variance * lnN / c.n) + p1 * lnN / c.n;
  });
  setUpToDate(node);
}

} // namespace Zelk
