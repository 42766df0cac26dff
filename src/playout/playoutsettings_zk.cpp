// Option reading of the playout settings.
#include "playout/playoutsettings_zk.h"

#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk {

// Each call leaves its variable unchanged when the option is absent, so the defaults in the header
// stand for any option not given.
void PlayoutSettings::readOptions(int argc, char** argv)
{
  GoExperiments::findIntOption(argc, argv, "avoidSelfAtariMode", avoidSelfAtariMode);
  GoExperiments::findIntOption(argc, argv, "moveChangedMode", moveChangedMode);
  GoExperiments::findDoubleOption(argc, argv, "epsilonGreedy", epsilonGreedy);
  GoExperiments::findIntOption(argc, argv, "koUseMode", koUseMode);
  // The option is read as an integer through a temporary and any non-zero value switches the flag
  // on. For example, "shishoLikeMoveForced 2" gives true and 0 gives false; when absent, the
  // current value is kept.
  int forced = shishoLikeMoveForced ? 1 : 0;
  GoExperiments::findIntOption(argc, argv, "shishoLikeMoveForced", forced);
  shishoLikeMoveForced = forced != 0;
  GoExperiments::findDoubleOption(argc, argv, "powProbabilityOfStringSurvival", powProbabilityOfStringSurvival);
  GoExperiments::findIntOption(argc, argv, "thresholdEatingMove", thresholdEatingMove);
  GoExperiments::findDoubleOption(argc, argv, "successThresholdForNonInterestingMoves",
                                  successThresholdForNonInterestingMoves);
  GoExperiments::findIntOption(argc, argv, "raceForLibertiesThreshold", raceForLibertiesThreshold);
  GoExperiments::findIntOption(argc, argv, "raceForLibertiesLengthThreshold", raceForLibertiesLengthThreshold);
  GoExperiments::findIntOption(argc, argv, "eatingSizePrefered", eatingSizePrefered);
  GoExperiments::findIntOption(argc, argv, "random200Iterations", random200Iterations);
}

} // namespace Zelk
