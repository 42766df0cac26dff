// UCTUpdatorAlpha and UCTUpdatorBeta: weighted and discounted means.
#include "tree/uctupdatoralpha_zk.h"

#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

// --- UCTUpdatorAlpha ---------------------------------------------------------------------------

UCTUpdatorAlpha::UCTUpdatorAlpha(double alpha, int mode, int meanIndex, int varianceIndex, int alphaMeanIndex,
                                 int alphaVarianceIndex)
    : alpha(alpha), meanIndex(meanIndex), varianceIndex(varianceIndex), alphaMeanIndex(alphaMeanIndex),
      alphaVarianceIndex(alphaVarianceIndex), mode(mode)
{
  ZK_ASSERT(mode==0 || mode==1);
}

void UCTUpdatorAlpha::update(GoGameTree&, const NodeSequence& currentSequence, const Goban& goban, double score,
                             double komi)
{
  // mode 0 gives a linear result and mode 1 a win or loss against komi, both scaled to 0 to 1 for
  // the scoreMax of 1.0 below.
  const double r = UCTUpdator::researchResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  // Only the last node is sized to five cells here; the other path nodes were sized when they were
  // themselves last.
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void UCTUpdatorAlpha::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 5); }

void UCTUpdatorAlpha::meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax)
{
  UCTUpdator::checkResultRange(score, scoreMax);
  for (int i = 0; i < currentSequence.size(); i++) {
    GobanNode* node = currentSequence[i];
    // Checks the two weighted cells of the node before they are read and written.
    UCTUpdator::checkCells(node, alphaMeanIndex, alphaVarianceIndex);
    // w comes from the count before this result. At n = 0, w = 1, so the first result replaces the
    // weighted mean entirely; at n = 3, w = 0.5.
    const double w = 1.0 / std::sqrt(node->numberOfSimulation() + 1.0);
    node->addNumberOfSimulation(1);
    const double c = UCTUpdator::sideToPlayValue(node, score, scoreMax);
    UCTUpdator::addResult(node, meanIndex, varianceIndex, c);
    // The mean before the step is kept because the variance update measures c against it. For
    // example, with old 0.5, c 1 and w 0.5, the mean becomes 0.75 and the variance becomes 0.5v +
    // 0.5 * 0.25.
    const double old = node->valueAt(alphaMeanIndex);
    node->setValueAt(alphaMeanIndex, float((1 - w) * old + w * c));
    node->setValueAt(alphaVarianceIndex,
                     float((1 - w) * node->valueAt(alphaVarianceIndex) + w * (c - old) * (c - old)));
  }
}

// --- UCTUpdatorBeta ----------------------------------------------------------------------------

UCTUpdatorBeta::UCTUpdatorBeta(double beta, int mode, int betaMeanIndex, int betaVarianceIndex, int betaSumExpIndex)
    : beta(beta), betaMeanIndex(betaMeanIndex), betaVarianceIndex(betaVarianceIndex),
      betaSumExpIndex(betaSumExpIndex), mode(mode)
{
  ZK_ASSERT(mode==0 || mode==1);
}

void UCTUpdatorBeta::update(GoGameTree&, const NodeSequence& currentSequence, const Goban& goban, double score,
                            double komi)
{
  const double r = UCTUpdator::researchResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  // The non-empty path is asserted before size() - 1 is used to index the last node.
  ZK_ASSERT(currentSequence.size() > 0);
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  // Each node is discounted and credited independently of the others, root first.
  for (int i = 0; i < currentSequence.size(); i++)
    meanAndVarianceUpdate(currentSequence[i], r, 1.0);
}

void UCTUpdatorBeta::nodeValueInitiation(GobanNode* node)
{
  ZK_ASSERT(node);
  sizeValueArray(node, 4);
}

void UCTUpdatorBeta::meanAndVarianceUpdate(GobanNode* node, double score, double scoreMax)
{
  UCTUpdator::checkResultRange(score, scoreMax);
  ZK_ASSERT(node);
  // The size is read once, and both loops below run over that many cells.
  const int size = node->nodeValue().size();
  ZK_ASSERT(node->nodeValue().size()>=4);
  ZK_ASSERT(betaMeanIndex >=0);
  ZK_ASSERT(betaMeanIndex < node->nodeValue().size());
  ZK_ASSERT(betaVarianceIndex >=0);
  ZK_ASSERT(betaVarianceIndex < node->nodeValue().size());
  ZK_ASSERT(betaSumExpIndex >=0);
  ZK_ASSERT(betaSumExpIndex < node->nodeValue().size());
  // Readers outside the tree lock read the mean cell before the weight cell: the mean is
  // discounted first, the weight (which only grows) set in one store, the result added last.
  node->addNumberOfSimulation(1);
  // Cell 0 is left undiscounted. The count cell is skipped here because it is discounted and
  // raised in a single store on the next line.
  for (int i = 1; i < size; i++)
    if (i != betaSumExpIndex)
      node->setValueAt(i, float(node->valueAt(i) * beta));
  // In steady state the count cell tends to 1 / (1 - beta). For example, with beta 0.9 a cell at
  // 2.0 becomes 2.8, approaching 10. The newest result weighs 1, the one before weighs beta, and
  // so on.
  node->setValueAt(betaSumExpIndex, float(node->valueAt(betaSumExpIndex) * beta) + 1.0f); // rounded as the mean
  const double c = UCTUpdator::sideToPlayValue(node, score, scoreMax);
  // Added after the discount, so this result enters at full weight.
  UCTUpdator::addResult(node, betaMeanIndex, betaVarianceIndex, c);
}

} // namespace Zelk
