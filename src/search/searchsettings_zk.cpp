// SearchSettings: option reading, corrections and the configuration check of the search.
#include "search/searchsettings_zk.h"

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "players/playersettings_zk.h"

namespace Zelk {

void SearchSettings::readOptions(int argc, char** argv)
{
  // Each setting gets its default first, so that the step writes it on every run.
  const auto readInt = [&](const char* name, int& setting, int value) {
    // The default is passed in as value and comes back unchanged when the option is absent.
    GoExperiments::findIntOption(argc, argv, name, value);
    setting = value;
  };
  const auto readFlag = [&](const char* name, bool& setting, int value) {
    GoExperiments::findIntOption(argc, argv, name, value);
    // Any nonzero integer sets a flag, so earlyStop 2 reads as true.
    setting = value != 0;
  };
  const auto readDouble = [&](const char* name, double& setting, double value) {
    GoExperiments::findDoubleOption(argc, argv, name, value);
    setting = value;
  };
  readInt("nbThreads", nbThreads, 1);
  readInt("useNewTrainOneGame", useNewTrainOneGame, 0);
  readInt("useFastBoard", useFastBoard, 0);
  readInt("useLibEgoTest", useLibEgoTest, 0);
  readInt("innerMCGoPlayerStaticV1", innerMCGoPlayerStaticV1, 0);
  readInt("innerMCGoPlayerStaticV2", innerMCGoPlayerStaticV2, 0);
  readInt("moveSelectionByUpdate", moveSelectionByUpdate, 0);
  readInt("exitTreeNbSimulations", exitTreeNbSimulations, 0);
  readInt("useSequencesInTree", useSequencesInTree, 0);
  readInt("stackSizePerThread", stackSizePerThread, 50);
  readInt("commonStack", commonStack, 0);
  readInt("imitateOnlyAsWhite", imitateOnlyAsWhite, 0);
  readInt("firstMoveFixed", firstMoveFixed, 0);
  readInt("nbMovesRandomAtOpening", nbMovesRandomAtOpening, 0);
  readInt("movesEndWithGnugo", movesEndWithGnugo, 10000);
  readInt("minNumberOfSimulationsOfResign", minNumberOfSimulationsOfResign, 10000);
  readInt("reAllowMovesOutsideBitmapAtRoot", reAllowMovesOutsideBitmapAtRoot, 0);
  readInt("openingTestMode", openingTestMode, 0);
  readDouble("openingTestThreshold", openingTestThreshold, 0.1);
  readInt("accelerateMode", accelerateMode, 0);
  readFlag("earlyStop", earlyStop, 0);
  readInt("stopDifference", stopDifference, 30);
  readInt("allowDoublePassInTree", allowDoublePassInTree, 0);
  readFlag("fillRangeFirstMode", fillRangeFirstMode, 0);
  readFlag("allAllMovesAtFirst", allAllMovesAtFirst, 0);
  readInt("stopAMAFOnBigCaptures", stopAMAFOnBigCaptures, -1);
  readInt("unlockChooseMove", unlockChooseMove, 0);
  readInt("usesSuperKoInTree", usesSuperKoInTree, 1);
  readFlag("useLockSafer", useLockSafer, 0);
  readDouble("earlyCutRatioFirstMove", earlyCutRatioFirstMove, 0.3);
  readDouble("earlyCutRatioVSSecondMove", earlyCutRatioVSSecondMove, 2.0);
  // Unlike the other settings, limitTreeSize is written only for values up to 4000000: with no
  // option it becomes 400000, while 5000000 keeps its earlier value.
  int treeSize = 400000;
  GoExperiments::findIntOption(argc, argv, "limitTreeSize", treeSize);
  if (treeSize > 4000000)
    GoTools::print("Tree Size too big. Failed.\n"); // the limit in force stays
  else
    limitTreeSize = treeSize;
  readInt("collectorLimitTreeSize", collectorLimitTreeSize, -1);
  readDouble("limitMemoryUsed", limitMemoryUsed, 500.0);

  // playsAgainstHuman only chooses resignThreshold's default, 0.8 for 1 and 0.99 otherwise; an
  // explicit resignThreshold overrides both.
  int playsAgainstHuman = 0;
  GoExperiments::findIntOption(argc, argv, "playsAgainstHuman", playsAgainstHuman);
  readDouble("resignThreshold", PlayerSettings::resignThreshold, playsAgainstHuman == 1 ? 0.8 : 0.99);
  readInt("securityThreads", PlayerSettings::securityThreads, 0);
  readInt("earlyCut", PlayerSettings::earlyCut, 0);
}

void SearchSettings::clampSettings()
{
  const int savedMode = GoTools::getPrintMode();
  // The warnings are printed in print mode 0, and the caller's mode is restored at the end.
  GoTools::setPrintMode(0);
  if (nbThreads < 1 || nbThreads > 8) {
    // nbThreads 12 becomes 8, while 0 or -3 become 1.
    const int corrected = nbThreads < 1 ? 1 : 8;
    GoTools::print("Warning: nbThreads %i is out of 1..8, %i is used\n", nbThreads, corrected);
    nbThreads = corrected;
  }
  // Zero or a negative value, such as the default -1, is left alone; only a positive value below
  // minCollectorLimitTreeSize is raised.
  if (collectorLimitTreeSize > 0 && collectorLimitTreeSize < minCollectorLimitTreeSize) {
    GoTools::print("Warning: collectorLimitTreeSize %i is too small to prune anything, %i is used\n",
                   collectorLimitTreeSize, minCollectorLimitTreeSize);
    collectorLimitTreeSize = minCollectorLimitTreeSize;
  }
  // The correction applies only while moveSelectionByUpdate is nonzero; otherwise a negative
  // innerMCGoPlayerStaticV1 stays as read.
  if (moveSelectionByUpdate && innerMCGoPlayerStaticV1 < 0) {
    GoTools::print("Warning: innerMCGoPlayerStaticV1 %i below 0 with moveSelectionByUpdate, 0 is used\n",
                   innerMCGoPlayerStaticV1);
    innerMCGoPlayerStaticV1 = 0;
  }
  GoTools::setPrintMode(savedMode);
}

std::string SearchSettings::configurationError()
{
  using GoExperiments::refusal;
  // The checks run in order and only the first failure is returned, so a later problem shows once
  // this one is corrected.
  if (useNewTrainOneGame < 0 || useNewTrainOneGame > 4)
    return refusal("useNewTrainOneGame", "the simulation schemes are 0 to 4, not " + std::to_string(useNewTrainOneGame));
  // Schemes 2 to 4 need a nonzero useFastBoard: useNewTrainOneGame 3 with useFastBoard 0 is
  // refused, while schemes 0 and 1 pass this check.
  if (useFastBoard == 0 && useNewTrainOneGame >= 2)
    return refusal("useFastBoard", "0 cannot run useNewTrainOneGame " + std::to_string(useNewTrainOneGame) +
                                       ", which plays out on the fast board (useFastBoard 3)");
  if (useLibEgoTest != 0)
    return refusal("useLibEgoTest", "only 0 is supported");
  // An empty string means the configuration is accepted.
  return "";
}

} // namespace Zelk
