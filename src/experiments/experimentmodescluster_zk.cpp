// Row of the distributed search worker.
#include "experiments/experimentmode_zk.h"

namespace Zelk {

namespace {

const ExperimentMode rows[] = {
    {33, "client", nullptr, "the cluster is not built"},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::clusterModes() { return rows; }

} // namespace Zelk
