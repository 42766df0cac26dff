// Rows of the self-play and console games.
#include "experiments/experimentmode_zk.h"

namespace Zelk {

namespace {

const ExperimentMode rows[] = {
    {2, "playAgainstHumanInTextMode", nullptr, "the tree policy MoveSelector1 is not built"},
    {13, "inner", nullptr, "the tree policy MoveSelector1 and the simulation scheme 0 are not built"},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::gameModes() { return rows; }

} // namespace Zelk
