// Rows of the opening-book modes and the distributed server test.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

// Each wrapper forwards argc and argv by reference, so a callee that consumes arguments changes
// what the dispatcher sees.
bool mergeDatabases(int& argc, char**& argv) { return GoExperiments::mergeDatabases(argc, argv); }
bool rotateDatabase(int& argc, char**& argv) { return GoExperiments::rotateDatabase(argc, argv); }
// testOpening takes no options; the arguments are ignored.
bool testOpening(int&, char**&) { return UnitTests::testOpening(); }
bool openingZ(int& argc, char**& argv) { return UnitTests::testOpeningZ(argc, argv); }
bool genOpen(int& argc, char**& argv) { return GoExperiments::genOpen(argc, argv); }
bool genOpen2(int& argc, char**& argv) { return GoExperiments::genOpen2(argc, argv); }
bool generateOpening(int& argc, char**& argv) { return GoExperiments::generateOpening(argc, argv); }
bool generateOpening2(int& argc, char**& argv) { return GoExperiments::generateOpening2(argc, argv); }
bool generateOpening3(int& argc, char**& argv) { return GoExperiments::generateOpening3(argc, argv); }
bool generateOpening4(int& argc, char**& argv) { return GoExperiments::generateOpening4(argc, argv); }
// The server test sits with the opening rows but is run by UnitTests.
bool testServer(int& argc, char**& argv) { return UnitTests::testServer(argc, argv); }

// Rows go by number; words differ only by a suffix digit (generateOpening to generateOpening4,
// genOpen and genOpen2), and since words are compared whole, "generateOpening" never matches
// "generateOpening2".
const ExperimentMode openingsRows[] = {
    {16, "generateOpening", generateOpening},
    {17, "generateOpening2", generateOpening2},
    {18, "generateOpening3", generateOpening3},
    {19, "generateOpening4", generateOpening4},
    {21, "mergeDatabases", mergeDatabases},
    {22, "rotateDatabase", rotateDatabase},
    {23, "testOpening", testOpening},
    {34, "testServer", testServer},
    {45, "openingZ", openingZ},
    {46, "genOpen", genOpen},
    {47, "genOpen2", genOpen2},
};

} // namespace

// A span over the static table, with no copy made.
std::span<const ExperimentMode> ExperimentModes::openingModes() { return openingsRows; }

} // namespace Zelk
