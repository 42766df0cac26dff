// StupidCenterOpeningScorerUpdator: sums of evaluator values.
#include "tree/stupidcenteropeningscorerupdator_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

StupidCenterOpeningScorerUpdator::StupidCenterOpeningScorerUpdator(int mode, int meanIndex, int varianceIndex)
    : meanIndex(meanIndex), varianceIndex(varianceIndex), mode(mode)
{
  ZK_ASSERT(mode==0 || mode==1);
}

void StupidCenterOpeningScorerUpdator::update(GoGameTree&, const NodeSequence& currentSequence, const Goban&,
                                              double score, double)
{
  // Only the last node is sized to three cells here; the earlier path nodes must already hold
  // cells meanIndex and varianceIndex, which addResult asserts node by node.
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  meanAndVarianceUpdate(currentSequence, score, 1.0);
}

void StupidCenterOpeningScorerUpdator::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 3); }

void StupidCenterOpeningScorerUpdator::meanAndVarianceUpdate(const NodeSequence& currentSequence, double score,
                                                             double scoreMax)
{
  // The score is printed before checkResultRange asserts, so the value that ends the process is on
  // the output.
  if (score < 0 || score > scoreMax)
    GoTools::print("%f\n", score);
  UCTUpdator::checkResultRange(score, scoreMax);
  for (int i = 0; i < currentSequence.size(); i++) {
    GobanNode* node = currentSequence[i];
    // The count is raised here rather than by a NumberOfSimulationUpdator. With scoreMax 1, a
    // score of 0.7 adds 0.7 at a black-to-play node and 0.3 at a white-to-play node.
    node->addNumberOfSimulation(1);
    UCTUpdator::addResult(node, meanIndex, varianceIndex, UCTUpdator::sideToPlayValue(node, score, scoreMax));
  }
}

} // namespace Zelk
