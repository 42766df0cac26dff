// Rows of the match, tournament and position-value modes.
#include "experiments/experimentmode_zk.h"

namespace Zelk {

namespace {

const char* const tournaments = "the tournaments and matches against GNU Go are not built";
const char* const positionValues = "the position-value generation is not built";

const ExperimentMode rows[] = {
    {1, "playAgainstGnugo", nullptr, tournaments},
    {3, "playAgainstGnugoOld", nullptr, tournaments},
    {4, "generateLearningValues", nullptr, positionValues},
    {14, "playTournament", nullptr, tournaments},
    {15, "playMultipleTournaments", nullptr, tournaments},
    {20, "generatePositionValues", nullptr, positionValues},
    {29, "mc", nullptr, tournaments},
    {32, "13", nullptr, tournaments},
    {42, "handicap", nullptr, tournaments},
    {52, "generateAllPositionValues", nullptr, positionValues},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::tournamentModes() { return rows; }

} // namespace Zelk
