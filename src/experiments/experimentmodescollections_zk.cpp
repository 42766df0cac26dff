// Rows of the learning from game collections and the tests of the pattern stores.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"

namespace Zelk {

namespace {

const char* const collections = "the pattern stores and the learning from game collections are not built";

bool statisticsOnGames(int& argc, char**& argv) { return GoExperiments::statisticsOnGames(argc, argv); }

const ExperimentMode rows[] = {
    {54, "testYADT", nullptr, collections},
    {55, "testLocalDatabase", nullptr, collections},
    {56, "testSmallDatabase", nullptr, collections},
    {57, "generateLocalDatabase", nullptr, collections},
    {58, "statisticsOnGames", statisticsOnGames, nullptr},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::collectionModes() { return rows; }

} // namespace Zelk
