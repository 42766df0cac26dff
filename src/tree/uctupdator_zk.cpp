// UCTUpdator: result normalisation and the win-rate sums.
#include "tree/uctupdator_zk.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

UCTUpdator::UCTUpdator(double discountBeta, int mode, int meanIndex, int varianceIndex, int reorder)
    : numberOfSimulationUpdator(reorder), meanIndex(meanIndex), varianceIndex(varianceIndex), mode(mode),
      discountBeta(discountBeta)
{
  ZK_ASSERT(mode==0 || mode==1 || mode==2 || mode==-1);
  ZK_ASSERT_MSG(discountBeta >= 0. && discountBeta <= 1., "discountBeta must lie between 0 and 1");
}

const char* UCTUpdator::configurationError(double discountBeta, int mode)
{
  // These are the same ranges the constructor asserts, returned as text so a builder can refuse
  // the settings instead of ending the process.
  if (mode < -1 || mode > 2)
    return "updatorMode: must be -1, 0, 1 or 2";
  // The test is written negated so that a NaN discountBeta is refused too.
  if (!(discountBeta >= 0. && discountBeta <= 1.))
    return "discountBeta: must lie between 0 and 1 (nbSimulationsForEachNode 2 or more gives 2.0)";
  return nullptr;
}

double UCTUpdator::normalisedResult(int mode, double score, double komi, int height, int width)
{
  const double n = 2.0 * height * width;
  if (mode == -1) {
    // On a 9x9 board N is 162. Score 20.5 against komi 7.5 gives e ≈ 0.080 and r ≈ 0.954, while
    // score 0 gives e ≈ -0.046 and r ≈ 0.048. Wins land in (0.95, 1] and all other results in [0,
    // 0.05].
    const double e = (score - komi) / n;
    const double r = e > 0 ? 0.05 * e + 0.95 : 0.05 * e + 0.05;
    return std::min(1.0, std::max(0.0, r));
  }
  // Mode -1 has already returned, so only modes 0..2 use this rule. For example, a score of
  // -9999.4 gives 0.6.
  if (score <= -1000)
    return score + 10000;
  if (mode <= 1)
    return researchResult(mode <= 0 ? 0 : 1, score, komi, height, width);
  // A score outside [0, 1] counts as 0.5 here instead of failing the range assertion in
  // meanAndVarianceUpdate.
  return (score >= 0 && score <= 1) ? score : 0.5;
}

double UCTUpdator::researchResult(int mode, double score, double komi, int height, int width)
{
  const double n = 2.0 * height * width;
  if (mode == 0) // a territory count with captures may pass the board's size
    return std::clamp(score / n + 0.5, 0.0, 1.0);
  // Both sides share the divisor and the +0.5, so this tests score > komi, and a score equal to
  // komi gives 0.
  return score / n + 0.5 > komi / n + 0.5 ? 1.0 : 0.0;
}

void UCTUpdator::checkResultRange(double score, double scoreMax)
{
  ZK_ASSERT(score >= 0.);
  ZK_ASSERT(score <= scoreMax);
}

void UCTUpdator::addResult(GobanNode* node, int meanIndex, int varianceIndex, double c)
{
  checkCells(node, meanIndex, varianceIndex);
  node->addResultAndSquare(meanIndex, varianceIndex, float(c), float(c * c));
}

void UCTUpdator::update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                        double komi)
{
  ZK_ASSERT(currentSequence.size()>0);
  // The result is normalised once for the whole path and passed with scoreMax 1, while the count
  // updator still receives the raw score.
  const double r = normalisedResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void UCTUpdator::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 3); }

void UCTUpdator::meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax)
{
  ZK_ASSERT(score >= 0.);
  if (score > scoreMax) {
    GoTools::print("score %g, scoreMax %g\n", score, scoreMax);
    ZK_ASSERT(score <= scoreMax);
  }
  // A discountBeta other than 1 must lie below 1 so that 1 - b in weights is never zero.
  if (discountBeta != 1.)
    ZK_ASSERT(discountBeta<1.);
  const int size = currentSequence.size();
  for (int i = 0; i < size; i++) {
    GobanNode* node = currentSequence[i];
    checkCells(node, meanIndex, varianceIndex);
    const double c = sideToPlayValue(node, score, scoreMax);
    if (discountBeta == 1.) {
      node->addResultAndSquare(meanIndex, varianceIndex, float(c), float(c * c));
      continue;
    }
    // Discounted mean, stored times the count: the result k back-ups ago weighs discountBeta^k.
    const double b = discountBeta;
    // max(1, …) keeps n at 1 or more on a node whose count is still 0.
    const int n = std::max(1, node->numberOfSimulation());
    // weights(k) is 1 + b + ... + b^(k-1), the total weight of k results, and weights(0) is 0.
    auto weights = [b](int k) { return (1 - std::pow(b, k)) / (1 - b); };
    std::atomic_ref<float> cell(node->valueData()[meanIndex]);
    float old = cell.load(std::memory_order_relaxed);
    float updated;
    do {
      // The cell holds n-1 times the previous mean, so dividing by n-1 recovers the mean. For n 1,
      // weights(0) is 0 and the cell becomes c. With b 0.5, n 3, old 1.0 and c 1: 3*(1 +
      // 0.5*1.5*0.5)/1.75 ≈ 2.357.
      const double m = n <= 1 ? old : old / double(n - 1);
      // When another thread wrote the cell between the load and the exchange, old receives the new
      // value and the update is recomputed from it. n is not read again.
      updated = float(n * (c + b * weights(n - 1) * m) / weights(n));
    } while (!cell.compare_exchange_weak(old, updated, std::memory_order_relaxed));
  }
}

} // namespace Zelk
