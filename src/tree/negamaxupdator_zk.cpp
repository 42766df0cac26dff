// NegaMaxUpdator: signed results and negamax values.
#include "tree/negamaxupdator_zk.h"

#include <algorithm>

#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

NegaMaxUpdator::NegaMaxUpdator()
    : numberOfSimulationUpdator(0), meanAndVarianceUpdator(1, 2), lastNodeUpdator(0), nodeValueSize(3)
{
}

void NegaMaxUpdator::update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                            double komi)
{
  // A score of exactly 0 counts as -1; x is passed to every sub-updator in place of the score.
  const double x = score > 0 ? 1.0 : -1.0;
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  numberOfSimulationUpdator.update(tree, currentSequence, goban, x, komi);
  meanAndVarianceUpdator.update(tree, currentSequence, goban, x, komi);
  lastNodeUpdator.update(tree, currentSequence, goban, x, komi);
  // From the second-to-last node up, so each node reads children already set; the last node's cell
  // 0 was written by lastNodeUpdator.
  for (int k = currentSequence.size() - 2; k >= 0; k--)
    updateNegaMaxValue(currentSequence[k]);
}

void NegaMaxUpdator::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, nodeValueSize); }

void NegaMaxUpdator::updateNegaMaxValue(GobanNode* node)
{
  const int n = node->numberOfSimulation();
  // On a 9x9 board this is 810 simulations; below it cell 0 is the plain mean, and the path
  // counting has made n positive.
  if (n < 10 * GobanNode::height * GobanNode::width) {
    ZK_ASSERT(n > 0);
    node->setValueAt(0, node->valueAt(1) / float(n));
    return;
  }
  const int nbChildren = node->childNode().size();
  if (nbChildren == 0) {
    node->setValueAt(0, -10000000.0f);
    return;
  }
  // Each child's cell 0 is from the child's side, so the father takes the smallest and negates it.
  float m = 10000000.0f;
  for (int i = 0; i < nbChildren; i++)
    m = std::min(m, node->childNode()[i]->valueAt(0));
  node->setValueAt(0, -m);
}

} // namespace Zelk
