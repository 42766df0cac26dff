// Rows of the learning files of the learning simulation player.
#include "experiments/experimentmode_zk.h"
#include "otherplayers/learningsimulationplayer_zk.h"

namespace Zelk {

namespace {

// Forwards the command line to the learning simulation player's value generation; its result is
// the dispatcher's.
bool generateLearningSimulationPlayer(int& argc, char**& argv)
{
  return LearningSimulationPlayer::generateLearningValues(argc, argv);
}

// Same as the row above, but runs the learning player's value generation.
bool generateLearningPlayer(int& argc, char**& argv)
{
  return LearningSimulationPlayer::generateLearningPlayerValues(argc, argv);
}

// Numbers 50 and 51 have to stay unique over every topic's rows.
const ExperimentMode learningplayerRows[] = {
    {50, "generateLearningSimulationPlayer", generateLearningSimulationPlayer},
    {51, "generateLearningPlayer", generateLearningPlayer},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::learningPlayerModes() { return learningplayerRows; }

} // namespace Zelk
