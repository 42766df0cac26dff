// Rows of the match, tournament and position-value modes.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

const char* const needsScheme0 = "its player searches with MoveSelector1, which needs the classic simulation "
                                 "scheme 0 (useNewTrainOneGame 0)";
const char* const needsScheme0AndOpening = "its players search with MoveSelector1, which needs the classic "
                                           "simulation scheme 0, and its opening player backs up with "
                                           "StupidCenterOpeningScorerUpdator";

bool playAgainstGnugo(int& argc, char**& argv) { return GoExperiments::playAgainstGnugo(argc, argv); }
bool playTournament(int& argc, char**& argv) { return GoExperiments::playTournament(argc, argv, true, ""); }
bool playMultipleTournaments(int& argc, char**& argv) { return GoExperiments::playMultipleTournaments(argc, argv); }
bool handicap(int& argc, char**& argv) { return UnitTests::testHandicap(argc, argv); }
bool generateLearningValues(int& argc, char**& argv) { return GoExperiments::generateLearningValues(argc, argv); }
bool generatePositionValues(int& argc, char**& argv) { return GoExperiments::generatePositionValues(argc, argv); }
bool generateAllPositionValues(int& argc, char**& argv)
{
  return GoExperiments::generateAllPositionValues(argc, argv);
}

const ExperimentMode rows[] = {
    {1, "playAgainstGnugo", playAgainstGnugo, nullptr},
    {3, "playAgainstGnugoOld", nullptr, needsScheme0},
    {4, "generateLearningValues", generateLearningValues, nullptr},
    {14, "playTournament", playTournament, nullptr},
    {15, "playMultipleTournaments", playMultipleTournaments, nullptr},
    {20, "generatePositionValues", generatePositionValues, nullptr},
    {29, "mc", nullptr, needsScheme0AndOpening},
    {32, "13", nullptr, needsScheme0},
    {42, "handicap", handicap, nullptr},
    {52, "generateAllPositionValues", generateAllPositionValues, nullptr},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::tournamentModes() { return rows; }

} // namespace Zelk
