// Rows of the match, tournament and position-value modes.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

bool playAgainstGnugo(int& argc, char**& argv) { return GoExperiments::playAgainstGnugo(argc, argv); }
bool playTournament(int& argc, char**& argv) { return GoExperiments::playTournament(argc, argv, true, ""); }
bool playMultipleTournaments(int& argc, char**& argv) { return GoExperiments::playMultipleTournaments(argc, argv); }
bool handicap(int& argc, char**& argv) { return UnitTests::testHandicap(argc, argv); }
bool playAgainstGnugoOld(int& argc, char**& argv) { return GoExperiments::playAgainstGnugoOld(argc, argv); }
bool mc(int& argc, char**& argv) { return UnitTests::testMCGoPlayerAgainstGnugo(argc, argv); }
bool match13(int& argc, char**& argv) { return UnitTests::test13x13AgainstGnugo(argc, argv); }
bool generateLearningValues(int& argc, char**& argv) { return GoExperiments::generateLearningValues(argc, argv); }
bool generatePositionValues(int& argc, char**& argv) { return GoExperiments::generatePositionValues(argc, argv); }
bool generateAllPositionValues(int& argc, char**& argv)
{
  return GoExperiments::generateAllPositionValues(argc, argv);
}

const ExperimentMode rows[] = {
    {1, "playAgainstGnugo", playAgainstGnugo, nullptr},
    {3, "playAgainstGnugoOld", playAgainstGnugoOld, nullptr},
    {4, "generateLearningValues", generateLearningValues, nullptr},
    {14, "playTournament", playTournament, nullptr},
    {15, "playMultipleTournaments", playMultipleTournaments, nullptr},
    {20, "generatePositionValues", generatePositionValues, nullptr},
    {29, "mc", mc, nullptr},
    {32, "13", match13, nullptr},
    {42, "handicap", handicap, nullptr},
    {52, "generateAllPositionValues", generateAllPositionValues, nullptr},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::tournamentModes() { return rows; }

} // namespace Zelk
