#include "knowledge/interestingmovefinderdecision_zk.h"

#include "foundations/assert_zk.h"
#include "knowledge/decisiontree_zk.h"

namespace Zelk {

InterestingMoveFinderDecision::InterestingMoveFinderDecision(const DecisionTree* tree) : tree(tree)
{
  ZK_ASSERT(tree);
}

bool InterestingMoveFinderDecision::isInteresting(const std::vector<int>& features) const
{
  return tree->classify(features) == 1;
}

int InterestingMoveFinderDecision::classify(const std::vector<int>& features)
{
  return tree->classify(features);
}

int InterestingMoveFinderDecision::featureVectorLength(int use25BlocksForGP)
{
  switch (use25BlocksForGP) {
  case 0: return 8;             // 3x3 square without its centre
  case 10: return 49;           // location representation of radius 5
  case 11: case 13: return 56;  // second location representation of radius 5
  default: return 24;           // 5x5 square without its centre (12: second representation of radius 3)
  }
}

} // namespace Zelk
