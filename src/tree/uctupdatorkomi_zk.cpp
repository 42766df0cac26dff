// UCTUpdatorKomi: results against a komi shifted against the root's side.
#include "tree/uctupdatorkomi_zk.h"

#include <algorithm>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

UCTUpdatorKomi::UCTUpdatorKomi(int mode, double komiDelta, int meanIndex, int varianceIndex)
    : numberOfSimulationUpdator(0), meanIndex(meanIndex), varianceIndex(varianceIndex), mode(mode),
      komiDelta(komiDelta)
{
  ZK_ASSERT(mode==0 || mode==1);
}

void UCTUpdatorKomi::update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                            double komi)
{
  // On 9x9, N = 162. With score 10, komi 7 and komiDelta 2: mode 0 gives b ≈ 0.506 and w ≈ 0.469;
  // mode 1 gives b = 1 (10 > 9) and w = 0 (10 > 5).
  const double n = 2.0 * goban.heightOfGoban * goban.widthOfGoban;
  const double x = score / n + 0.5;
  double b, w;
  if (mode == 1) {
    b = x > (komi + komiDelta) / n + 0.5 ? 1.0 : 0.0;
    w = x <= (komi - komiDelta) / n + 0.5 ? 1.0 : 0.0;
  } else {
    // A margin beyond the board's points would leave [0, 1].
    b = std::clamp((score - komi - komiDelta) / n + 0.5, 0.0, 1.0);
    w = std::clamp(0.5 - (score - komi + komiDelta) / n, 0.0, 1.0);
  }
  // Both mode branches map white's root view through 1 - w. meanAndVarianceUpdate then gives h to
  // black-to-play nodes and 1 - h to the others.
  const double h = currentSequence[0]->isBlackToPlay ? b : 1 - w;
  // Only the newly reached last node is sized before the counts and values are updated.
  nodeValueInitiation(currentSequence[currentSequence.size() - 1]);
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, h, 1 - h);
}

void UCTUpdatorKomi::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 3); }

void UCTUpdatorKomi::meanAndVarianceUpdate(const NodeSequence& currentSequence, double scoreBlack, double scoreWhite)
{
  ZK_ASSERT(scoreBlack >= 0.);
  ZK_ASSERT(scoreWhite >= 0.);
  ZK_ASSERT(scoreBlack <= 1.);
  ZK_ASSERT(scoreWhite <= 1.);
  for (int i = 0; i < currentSequence.size(); i++) {
    GobanNode* node = currentSequence[i];
    UCTUpdator::addResult(node, meanIndex, varianceIndex, node->isBlackToPlay ? scoreBlack : scoreWhite);
  }
}

} // namespace Zelk
