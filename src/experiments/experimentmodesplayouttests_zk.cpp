// Rows of the speed and playout tests.
#include "experiments/experimentmode_zk.h"
#include "experiments/speedtests_zk.h"
#include "experiments/unittests_zk.h"

namespace Zelk {

namespace {

const char* const treeSelector = "the tree policy MoveSelector1 is not built";

bool ko(int&, char**&) { return SpeedTests::testKo(); }
bool speed1(int& argc, char**& argv) { return UnitTests::testSpeed1(argc, argv); }
bool seed(int&, char**&) { return SpeedTests::testSeed(); }
bool knowledge(int&, char**&) { return SpeedTests::testKnowledge(); }
bool forced(int&, char**&) { return SpeedTests::testForced(); }
bool cfg(int&, char**&) { return SpeedTests::testCfg(); }
bool local(int&, char**&) { return UnitTests::testLocal(); }
bool mm(int&, char**&) { return SpeedTests::testMm(); }

const ExperimentMode rows[] = {
    {5, "ko", ko, nullptr},
    {6, "speed", nullptr, treeSelector},
    {7, "speed1", speed1, nullptr},
    {8, "speed2", nullptr, treeSelector},
    {24, "local", local, nullptr},
    {26, "seed", seed, nullptr},
    {28, "knowledge", knowledge, nullptr},
    {30, "mm", mm, nullptr},
    {31, "forced", forced, nullptr},
    {35, "cfg", cfg, nullptr},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::playoutTestModes() { return rows; }

} // namespace Zelk
