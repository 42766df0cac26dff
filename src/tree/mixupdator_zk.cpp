// MixUpdator and MixUpdatorSmooth: from mean results to minimax values.
#include "tree/mixupdator_zk.h"

#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

namespace {

// The smallest of scoreMax and the mean results (cell meanIndex over the count, from the child's
// side to play) of node's children that have simulations.
double smallestChildMean(const GobanNode* node, int meanIndex, double scoreMax)
{
  // Starting at scoreMax caps m: with no simulated child m is scoreMax, so the caller's scoreMax -
  // m is 0.
  double m = scoreMax;
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const GobanNode* child = node->childNode()[i];
    if (!child)
      continue;
    // Children without simulations are skipped, which also keeps the division from being by zero.
    const int n = child->numberOfSimulation();
    if (n <= 0)
      continue;
    ZK_ASSERT_MSG(meanIndex < child->nodeValue().size(), "value cell outside the child's array");
    m = std::min(m, double(child->valueAt(meanIndex)) / n);
  }
  return m;
}

} // namespace

// --- MixUpdator --------------------------------------------------------------------------------

MixUpdator::MixUpdator(int mixThreshold, int mode, int meanIndex, int varianceIndex)
    : numberOfSimulationUpdator(0), meanIndex(meanIndex), varianceIndex(varianceIndex), mode(mode),
      mixThreshold(mixThreshold)
{
  ZK_ASSERT(mode==0 || mode==1);
}

void MixUpdator::update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                        double komi)
{
  // The normalised result must lie in [0, 1], which meanAndVarianceUpdate checks with scoreMax 1.
  const double r = UCTUpdator::researchResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  // The last node gets its cells before any counting or back-up touches them.
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  // Counting comes first, so the n read in meanAndVarianceUpdate already includes this simulation.
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void MixUpdator::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 3); }

void MixUpdator::meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax)
{
  UCTUpdator::checkResultRange(score, scoreMax);
  // From the last node up, so every child's mean is already refreshed when its father reads it.
  for (int i = currentSequence.size() - 1; i >= 0; i--) {
    GobanNode* node = currentSequence[i];
    const int n = node->numberOfSimulation();
    if (n <= mixThreshold) {
      UCTUpdator::addResult(node, meanIndex, varianceIndex, UCTUpdator::sideToPlayValue(node, score, scoreMax));
      continue;
    }
    // Example: children means 0.7 and 0.4 give m 0.4 and best 0.6.
    const double best = scoreMax - smallestChildMean(node, meanIndex, scoreMax);
    // Writing best*n and best*best*n keeps sum/count equal to best and makes the variance from the
    // two sums zero; for best 0.6 and n 50 the cells become 30 and 18.
    node->setResultAndSquare(meanIndex, varianceIndex, float(best * n), float(best * best * n));
  }
}

// --- MixUpdatorSmooth --------------------------------------------------------------------------

MixUpdatorSmooth::MixUpdatorSmooth(int mixThreshold, int mode, int meanIndex, int varianceIndex, int smoothIndex)
    : meanIndex(meanIndex), varianceIndex(varianceIndex), smoothIndex(smoothIndex), mode(mode),
      mixThreshold(mixThreshold)
{
  ZK_ASSERT(mode==0 || mode==1);
  ZK_ASSERT_MSG(mixThreshold > 0, "the blend of MixUpdatorSmooth needs a positive mixThreshold");
}

// Lets a caller check the setting before the constructor's assert: 0 would divide by zero, and a
// negative threshold gives a negative weight.
const char* MixUpdatorSmooth::configurationError(int mixThreshold)
{
  if (mixThreshold <= 0)
    return "must be positive for playerName mixSmooth (the blend weight tanh(n/mixThreshold) would leave [0, 1])";
  return nullptr;
}

void MixUpdatorSmooth::update(GoGameTree&, const NodeSequence& currentSequence, const Goban& goban, double score,
                              double komi)
{
  const double r = UCTUpdator::researchResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  // No NumberOfSimulationUpdator here: meanAndVarianceUpdate counts each node itself.
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void MixUpdatorSmooth::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 4); }

void MixUpdatorSmooth::meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax)
{
  UCTUpdator::checkResultRange(score, scoreMax);
  for (int i = currentSequence.size() - 1; i >= 0; i--) {
    GobanNode* node = currentSequence[i];
    ZK_ASSERT_MSG(smoothIndex >= 0 && smoothIndex < node->nodeValue().size(), "value cell outside the node's array");
    // Counted before n is read, so n includes this simulation and is at least 1 for the divisions
    // below.
    node->addNumberOfSimulation(1);
    const int n = node->numberOfSimulation();
    UCTUpdator::addResult(node, meanIndex, varianceIndex, UCTUpdator::sideToPlayValue(node, score, scoreMax));
    // At n = mixThreshold the weight is tanh(1), about 0.76; few simulations leave it near 0 (the
    // mean rules), many bring it near 1.
    const double t = std::tanh(double(n) / mixThreshold);
    // The mean already includes the result added just above.
    const double mean = node->valueAt(meanIndex) / double(n);
    // The mean and sum cells stay plain sums; only the smooth cell holds the blend.
    node->setValueAt(smoothIndex, float((1 - t) * mean + t * (scoreMax - smallestChildMean(node, meanIndex, scoreMax))));
  }
}

} // namespace Zelk
