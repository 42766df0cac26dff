// Rows of the learning files of the learning simulation player.
#include "experiments/experimentmode_zk.h"

namespace Zelk {

namespace {

const char* const learningPlayer = "the learning simulation player is not built";

const ExperimentMode rows[] = {
    {50, "generateLearningSimulationPlayer", nullptr, learningPlayer},
    {51, "generateLearningPlayer", nullptr, learningPlayer},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::learningPlayerModes() { return rows; }

} // namespace Zelk
