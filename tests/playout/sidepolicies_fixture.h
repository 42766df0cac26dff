// Helpers of the side-policy tests: the built-in pattern weights for the length of a test, and
// move-value tables for the preference policies.
#pragma once

#include <vector>

#include "board/goban_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk::SidePolicies {

// The built-in weights of the weighted-pattern policy, indexes 0 to 19.
inline std::vector<int> defaultPatternWeights()
{
  return {6000, 1000, 5000, 10000, 10, 20, 100, 100, 20, 150, 100, 50, 20, 30, 10, 50, 10, -100, -200, 70};
}

// Installs the built-in weights and restores the previous table on exit.
struct WeightsScope
{
  std::vector<int> saved = PlayoutSettings::allPatternWeights;
  WeightsScope() { PlayoutSettings::allPatternWeights = defaultPatternWeights(); }
  ~WeightsScope() { PlayoutSettings::allPatternWeights = saved; }
};

// Value tables covering every Location, as the tree-search player fills them: a fixed pattern
// of values, higher towards the centre for black and towards the edges for white.
inline void fillMoveValues(Goban& board)
{
  const int n = (int)board.gobanState.size();
  board.moveValuesBlack.assign(n, 0.0);
  board.moveValuesWhite.assign(n, 0.0);
  for (int p = 1; p < n; p++) {
    const int r = board.row(p), c = board.column(p);
    if (r < 0 || c < 0 || r >= board.heightOfGoban || c >= board.widthOfGoban)
      continue;
    const double centre = board.distanceToCenter(r, c);
    board.moveValuesBlack[p] = 1.0 / (1.0 + centre);
    board.moveValuesWhite[p] = centre / 10.0;
  }
}

} // namespace Zelk::SidePolicies
