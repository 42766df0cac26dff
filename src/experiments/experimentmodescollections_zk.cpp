// Rows of the learning from game collections and the tests of the pattern stores.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

bool testYADT(int& argc, char**& argv) { return UnitTests::testYaDTTree(argc, argv); }
bool testLocalDatabase(int& argc, char**& argv) { return UnitTests::testLocalDatabase(argc, argv); }
bool testSmallDatabase(int& argc, char**& argv) { return UnitTests::testSmallDatabase(argc, argv); }
bool generateLocalDatabase(int& argc, char**& argv) { return GoExperiments::generateLocalDatabase(argc, argv); }

bool statisticsOnGames(int& argc, char**& argv) { return GoExperiments::statisticsOnGames(argc, argv); }

const ExperimentMode rows[] = {
    {54, "testYADT", testYADT, nullptr},
    {55, "testLocalDatabase", testLocalDatabase, nullptr},
    {56, "testSmallDatabase", testSmallDatabase, nullptr},
    {57, "generateLocalDatabase", generateLocalDatabase, nullptr},
    {58, "statisticsOnGames", statisticsOnGames, nullptr},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::collectionModes() { return rows; }

} // namespace Zelk
