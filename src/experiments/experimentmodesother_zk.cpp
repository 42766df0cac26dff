// Rows of the large-board images, the fast board's playout test and the two words that run nothing.
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk {

namespace {

bool bigBoards(int& argc, char**& argv) { return GoExperiments::bigBoards(argc, argv); }
bool nothing(int&, char**&) { return true; }

bool testFastBoard(int& argc, char**& argv)
{
  int playoutMode = 3;
  if (!GoExperiments::findIntOption(argc, argv, "useFastBoard", playoutMode))
    FastBoard::precomputeSimplePatternDatabase(); // the start-up builds the pattern tables only for it
  else if (playoutMode != 3)
    return ExperimentModes::refuse("testFastBoard", "option useFastBoard: the fast board plays policy 3 only");
  ExperimentModes::useBoardSize(9);
  FastBoard::testFastBoard(argc, argv);
  return true;
}

const ExperimentMode otherRows[] = {
    {53, "bigBoards", bigBoards},
    {60, "testLibEgo", nothing},
    {61, "testLibEgo2", nothing},
    {62, "testFastBoard", testFastBoard},
};

} // namespace

std::span<const ExperimentMode> ExperimentModes::otherModes() { return otherRows; }

} // namespace Zelk
