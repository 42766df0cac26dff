// Rows of the speed and playout tests.
#include "experiments/experimentmode_zk.h"
#include "experiments/speedtests_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk {

namespace {


// The search test needs the zones of the common-fate graph and a scheme MoveSelector1 searches in.
bool searchRefused(const char* word)
{
  // The || short-circuits: when the graph check refuses, the search-settings check never runs, so
  // only one refusal is printed.
  return ExperimentModes::graphRefused(word) || ExperimentModes::selector1SearchRefused(word);
}

bool speed(int& argc, char**& argv)
{
  // The time allowed defaults to 10 seconds and stays 10 when the timeAllowed option is absent.
  int seconds = 10;
  GoExperiments::findIntOption(argc, argv, "timeAllowed", seconds);
  // The option is read before the refusal checks, but a refused run never uses it.
  if (searchRefused("speed"))
    return false;
  // The test's own result is dropped: once the checks pass, speed always reports true.
  UnitTests::testSpeed(seconds);
  return true;
}

// Unlike speed, speed2 always runs 10 seconds, ignores the command line, and returns the test's
// result only when nothing was refused.
bool speed2(int&, char**&) { return !searchRefused("speed2") && UnitTests::testSpeed(10.0); }
bool ko(int&, char**&) { return SpeedTests::testKo(); }
bool speed1(int& argc, char**& argv) { return UnitTests::testSpeed1(argc, argv); }
bool seed(int&, char**&) { return SpeedTests::testSeed(); }
bool knowledge(int&, char**&) { return SpeedTests::testKnowledge(); }
bool forced(int&, char**&) { return SpeedTests::testForced(); }
bool cfg(int&, char**&) { return SpeedTests::testCfg(); }
bool local(int&, char**&) { return UnitTests::testLocal(); }
bool mm(int&, char**&) { return SpeedTests::testMm(); }

// The order follows the numbers; these words and numbers must not appear in any other topic's
// table.
const ExperimentMode playouttestsRows[] = {
    {5, "ko", ko},
    {6, "speed", speed},
    {7, "speed1", speed1},
    {8, "speed2", speed2},
    {24, "local", local},
    {26, "seed", seed},
    {28, "knowledge", knowledge},
    {30, "mm", mm},
    {31, "forced", forced},
    {35, "cfg", cfg},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::playoutTestModes() { return playouttestsRows; }

} // namespace Zelk
