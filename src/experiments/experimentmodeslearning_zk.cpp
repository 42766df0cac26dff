// Rows of pattern learning and of the filter and policy optimisation.
#include "experiments/experimentmode_zk.h"
#include "experiments/geneticprogrammingmatches_zk.h"
#include "experiments/goexperiments_zk.h"

namespace Zelk {

namespace {

// Each wrapper passes argc and argv through and returns the callee's result, so a false from the
// optimisation becomes the dispatcher's result.
bool gpOptimization(int& argc, char**& argv) { return GoExperiments::gpOptimization(argc, argv); }
bool probasOptimization(int& argc, char**& argv) { return GoExperiments::probasOptimization(argc, argv); }
bool compareRandomModes(int& argc, char**& argv) { return GoExperiments::compareRandomModes(argc, argv); }
bool rlTest(int& argc, char**& argv) { return GoExperiments::rlTest(argc, argv); }
// Unlike the other rows here, learnPatterns is run by GeneticProgrammingMatches rather than
// GoExperiments.
bool learnPatterns(int& argc, char**& argv) { return GeneticProgrammingMatches::learnPatterns(argc, argv); }

// The numbers are not contiguous (43, 44, 48, 49, 59); the gaps belong to rows of other topics.
const ExperimentMode learningRows[] = {
    {43, "gpOptimization", gpOptimization},
    {44, "probasOptimization", probasOptimization},
    {48, "compareRandomModes", compareRandomModes},
    {49, "rlTest", rlTest},
    {59, "learnPatterns", learnPatterns},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::learningModes() { return learningRows; }

} // namespace Zelk
