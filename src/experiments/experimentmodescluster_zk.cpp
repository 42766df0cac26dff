// Row of the distributed search worker.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"

namespace Zelk {

namespace {

bool client(int& argc, char**& argv) { return GoExperiments::client(argc, argv); }

const ExperimentMode clusterRows[] = {
    {33, "client", client},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::clusterModes() { return clusterRows; }

} // namespace Zelk
