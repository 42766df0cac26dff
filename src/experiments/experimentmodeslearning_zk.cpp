// Rows of pattern learning and of the filter and policy optimisation.
#include "experiments/experimentmode_zk.h"

namespace Zelk {

namespace {

const char* const optimisation = "the filter and policy optimisation is not built";

const ExperimentMode rows[] = {
    {43, "gpOptimization", nullptr, optimisation},
    {44, "probasOptimization", nullptr, optimisation},
    {48, "compareRandomModes", nullptr, optimisation},
    {49, "rlTest", nullptr, optimisation},
    {59, "learnPatterns", nullptr, "the pattern learning is not built"},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::learningModes() { return rows; }

} // namespace Zelk
