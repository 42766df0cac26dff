// Rows of the board unit tests.
#include <string>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk {

namespace {

using ExperimentModes::refuse;

using ExperimentModes::graphRefused;

// getZoneBitmap builds zones by modes 1 to 3 only.
bool zoneModeRefused(const char* word, int argc, char** argv)
{
  // mode stays 0 when the option is absent, so a missing zoneScoreBlockMode is refused with "given
  // or default: 0", just like an explicit value of 0 or 4.
  int mode = 0;
  GoExperiments::findIntOption(argc, argv, "zoneScoreBlockMode", mode);
  if (mode >= 1 && mode <= 3)
    return false;
  refuse(word, "option zoneScoreBlockMode: must be 1, 2 or 3 (given or default: " + std::to_string(mode) + ")");
  return true;
}

// These rows ignore argc and argv (except locationLists4 and rotationsAndSymetries) and return the
// test's own result as the dispatcher's.
bool locationLists(int&, char**&) { return UnitTests::testLocationLists(); }
bool locationLists2(int&, char**&) { return UnitTests::testLocationLists2(); }
bool locationLists3(int&, char**&) { return UnitTests::testLocationLists3(); }
bool locationLists4(int& argc, char**& argv) { return UnitTests::testLocationLists4(argc, argv); }
bool interest(int&, char**&) { return UnitTests::testInterest(); }
bool cut(int&, char**&) { return UnitTests::testCut(); }
bool cfg2(int&, char**&) { return UnitTests::testCfg2(); }
bool gobanKey(int&, char**&) { return UnitTests::testGobanKey(); }
bool rotationsAndSymetries(int& argc, char**& argv) { return UnitTests::testRotationsAndSymetries(argc, argv); }

bool cfg3(int& argc, char**& argv)
{
  // graphRefused runs first, so with cfgMode 0 only its message is printed and the zone option is
  // never read.
  if (graphRefused("cfg3") || zoneModeRefused("cfg3", argc, argv))
    return false;
  return UnitTests::testCfg3(argc, argv);
}

bool zone(int& argc, char**& argv)
{
  if (graphRefused("zone") || zoneModeRefused("zone", argc, argv))
    return false;
  return UnitTests::testZone(argc, argv);
}

bool bitmap(int&, char**&)
{
  if (graphRefused("bitmap"))
    return false;
  // The test draws points of rows 10 to 12, so the board needs at least 13 rows. Like graphRefused
  // above, this check happens before any test work starts.
  if (GobanLocation::height < 13)
    return refuse("bitmap", "option gobanSize: must be 13 or more (the mode draws points of rows 10 to 12)");
  return UnitTests::testBitmap();
}

// Rows are listed by number, but their order here does not matter. Numbers and words must not
// repeat any row of the other topic files, because allModes merges them all into a single
// sequence.
const ExperimentMode boardtestsRows[] = {
    {9, "locationLists", locationLists},
    {10, "locationLists2", locationLists2},
    {11, "locationLists3", locationLists3},
    {12, "locationLists4", locationLists4},
    {25, "interest", interest},
    {27, "cut", cut},
    {36, "cfg2", cfg2},
    {37, "cfg3", cfg3},
    {38, "bitmap", bitmap},
    {39, "gobanKey", gobanKey},
    {40, "testRotationsAndSymetries", rotationsAndSymetries},
    {41, "zone", zone},
};

} // namespace

// The span views the static array directly; it holds no copy and stays valid for the whole
// program.
std::span<const ExperimentMode> ExperimentModes::boardTestModes() { return boardtestsRows; }

} // namespace Zelk
