// Rows of the learning from game collections and the tests of the pattern stores.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

// Each wrapper forwards argc and argv unchanged and returns the callee's result as the
// dispatcher's.
bool testYADT(int& argc, char**& argv) { return UnitTests::testYaDTTree(argc, argv); }
bool testLocalDatabase(int& argc, char**& argv) { return UnitTests::testLocalDatabase(argc, argv); }
bool testSmallDatabase(int& argc, char**& argv) { return UnitTests::testSmallDatabase(argc, argv); }
bool generateLocalDatabase(int& argc, char**& argv) { return GoExperiments::generateLocalDatabase(argc, argv); }

bool statisticsOnGames(int& argc, char**& argv) { return GoExperiments::statisticsOnGames(argc, argv); }

// Numbers 54 to 58 have to stay unique across every topic's table, since allModes sorts all rows
// together by number.
const ExperimentMode collectionsRows[] = {
    {54, "testYADT", testYADT},
    {55, "testLocalDatabase", testLocalDatabase},
    {56, "testSmallDatabase", testSmallDatabase},
    {57, "generateLocalDatabase", generateLocalDatabase},
    {58, "statisticsOnGames", statisticsOnGames},
};

} // namespace

// A span over the static table, valid for the program's lifetime.
std::span<const ExperimentMode> ExperimentModes::collectionModes() { return collectionsRows; }

} // namespace Zelk
