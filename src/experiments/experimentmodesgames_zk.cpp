// Rows of the self-play and console games.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"

namespace Zelk {

namespace {

// The text-mode game takes no command-line options; argc and argv are ignored.
bool playAgainstHuman(int&, char**&) { return GoExperiments::playAgainstHumanInTextMode(); }
bool inner(int& argc, char**& argv) { return GoExperiments::inner(argc, argv); }

// Numbers 2 and 13 place these rows among the other topics' rows in the order of comparison.
const ExperimentMode gamesRows[] = {
    {2, "playAgainstHumanInTextMode", playAgainstHuman},
    {13, "inner", inner},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::gameModes() { return gamesRows; }

} // namespace Zelk
