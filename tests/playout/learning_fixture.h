// The learning settings of the playout policies put back to their start-up values, for the tests
// of the policies of learned knowledge.
#pragma once

#include <vector>

#include "board/goban_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk::LearningFixture {

// Start-up values of the learning settings; no filter installed, no pattern statistics.
inline void resetLearningSettings()
{
  PlayoutSettings::probabilitiesOfinterestingMovesStatic = {0.2, 0.2, 0.8, 0.8, 0.8, 0.2};
  PlayoutSettings::use25BlocksForGP = 1;
  PlayoutSettings::useLibertiesForGP = true;
  PlayoutSettings::useLastLastMove = false;
  PlayoutSettings::useDistanceInGPPatterns = false;
  PlayoutSettings::retryForNonInterestingMoves = 0;
  PlayoutSettings::successThresholdForInterestingMoves = 0.7;
  PlayoutSettings::useGlobalPatterns = 0;
  Zelk::updateCloseLiberties = 0;
  activeInterestingMoveFinder = nullptr;
  secondInterestingMoveFinder = nullptr;
  Goban::nbSeenPattern.clear();
  Goban::nbSuccessPattern.clear();
}

// Start-up values for the length of a test.
struct LearningSettingsScope {
  LearningSettingsScope() { resetLearningSettings(); }
  ~LearningSettingsScope() { resetLearningSettings(); }
};

} // namespace Zelk::LearningFixture
