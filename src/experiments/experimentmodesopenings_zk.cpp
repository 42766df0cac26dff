// Rows of the opening-book modes and the distributed server test.
#include "experiments/experimentmode_zk.h"

namespace Zelk {

namespace {

const char* const openings = "the opening-book generation and maintenance are not built";

const ExperimentMode rows[] = {
    {16, "generateOpening", nullptr, openings},
    {17, "generateOpening2", nullptr, openings},
    {18, "generateOpening3", nullptr, openings},
    {19, "generateOpening4", nullptr, openings},
    {21, "mergeDatabases", nullptr, openings},
    {22, "rotateDatabase", nullptr, openings},
    {23, "testOpening", nullptr, openings},
    {34, "testServer", nullptr, "the cluster server test is not built"},
    {45, "openingZ", nullptr, openings},
    {46, "genOpen", nullptr, openings},
    {47, "genOpen2", nullptr, openings},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::openingModes() { return rows; }

} // namespace Zelk
