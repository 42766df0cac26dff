// Rows of the match, tournament and position-value modes.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

// Each wrapper forwards the command line and returns the callee's result as the dispatcher's.
bool playAgainstGnugo(int& argc, char**& argv) { return GoExperiments::playAgainstGnugo(argc, argv); }
// playTournament is called with true and an empty string as its two fixed extra arguments; nothing
// on the command line changes them.
bool playTournament(int& argc, char**& argv) { return GoExperiments::playTournament(argc, argv, true, ""); }
bool playMultipleTournaments(int& argc, char**& argv) { return GoExperiments::playMultipleTournaments(argc, argv); }
bool handicap(int& argc, char**& argv) { return UnitTests::testHandicap(argc, argv); }
bool playAgainstGnugoOld(int& argc, char**& argv) { return GoExperiments::playAgainstGnugoOld(argc, argv); }
// mc and the "13" row run unit tests against the GNU Go engine, not GoExperiments.
bool mc(int& argc, char**& argv) { return UnitTests::testMCGoPlayerAgainstGnugo(argc, argv); }
bool match13(int& argc, char**& argv) { return UnitTests::test13x13AgainstGnugo(argc, argv); }
bool generateLearningValues(int& argc, char**& argv) { return GoExperiments::generateLearningValues(argc, argv); }
bool generatePositionValues(int& argc, char**& argv) { return GoExperiments::generatePositionValues(argc, argv); }
// Forwards to the all-positions variant of the position-value generation.
bool generateAllPositionValues(int& argc, char**& argv)
{
  return GoExperiments::generateAllPositionValues(argc, argv);
}

// The word "13" is all digits, but it is still compared whole, so it matches only "13" and not,
// for example, "130".
const ExperimentMode tournamentsRows[] = {
    {1, "playAgainstGnugo", playAgainstGnugo},
    {3, "playAgainstGnugoOld", playAgainstGnugoOld},
    {4, "generateLearningValues", generateLearningValues},
    {14, "playTournament", playTournament},
    {15, "playMultipleTournaments", playMultipleTournaments},
    {20, "generatePositionValues", generatePositionValues},
    {29, "mc", mc},
    {32, "13", match13},
    {42, "handicap", handicap},
    {52, "generateAllPositionValues", generateAllPositionValues},
};

} // namespace

// A span over the static table, valid for the whole program.
std::span<const ExperimentMode> ExperimentModes::tournamentModes() { return tournamentsRows; }

} // namespace Zelk
