// InterestingMoveFinderDecision: the move filter of a decision tree: a move is interesting when
// the tree puts its features in class 1. The filter does not own the tree. Read-only once built.
#pragma once

#include "playout/interestingmovefinder_zk.h"

namespace Zelk {

class DecisionTree;

class InterestingMoveFinderDecision : public InterestingMoveFinder
{
public:
  // tree is not null and outlives the filter.
  explicit InterestingMoveFinderDecision(const DecisionTree* tree);
  bool isInteresting(const std::vector<int>& features) const override;
  int classify(const std::vector<int>& features) override;

  // Length of the feature vectors the playout policies give the filters under the setting
  // use25BlocksForGP (0: 8; 10: 49; 11, 13: 56; 12 and other values: 24).
  static int featureVectorLength(int use25BlocksForGP);

  const DecisionTree* tree; // not owned
};

} // namespace Zelk
