// SearchSettings: option reading, corrections and the configuration check of the search.
#include "search/searchsettings_zk.h"

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "players/playersettings_zk.h"

namespace Zelk {

void SearchSettings::readOptions(int argc, char** argv)
{
  using GoExperiments::findDoubleOption;
  using GoExperiments::findIntOption;
  findIntOption(argc, argv, "nbThreads", nbThreads);
  findIntOption(argc, argv, "useNewTrainOneGame", useNewTrainOneGame);
  findIntOption(argc, argv, "useFastBoard", useFastBoard);
  findIntOption(argc, argv, "useLibEgoTest", useLibEgoTest);
  findIntOption(argc, argv, "innerMCGoPlayerStaticV1", innerMCGoPlayerStaticV1);
  findIntOption(argc, argv, "innerMCGoPlayerStaticV2", innerMCGoPlayerStaticV2);
  findIntOption(argc, argv, "moveSelectionByUpdate", moveSelectionByUpdate);
  findIntOption(argc, argv, "exitTreeNbSimulations", exitTreeNbSimulations);
  findIntOption(argc, argv, "useSequencesInTree", useSequencesInTree);
  findIntOption(argc, argv, "stackSizePerThread", stackSizePerThread);
  findIntOption(argc, argv, "commonStack", commonStack);
  findIntOption(argc, argv, "imitateOnlyAsWhite", imitateOnlyAsWhite);
  findIntOption(argc, argv, "firstMoveFixed", firstMoveFixed);
  findIntOption(argc, argv, "nbMovesRandomAtOpening", nbMovesRandomAtOpening);
  findIntOption(argc, argv, "movesEndWithGnugo", movesEndWithGnugo);
  findIntOption(argc, argv, "minNumberOfSimulationsOfResign", minNumberOfSimulationsOfResign);
  findIntOption(argc, argv, "reAllowMovesOutsideBitmapAtRoot", reAllowMovesOutsideBitmapAtRoot);
  findIntOption(argc, argv, "openingTestMode", openingTestMode);
  findDoubleOption(argc, argv, "openingTestThreshold", openingTestThreshold);
  findIntOption(argc, argv, "accelerateMode", accelerateMode);
  findDoubleOption(argc, argv, "earlyCutRatioFirstMove", earlyCutRatioFirstMove);
  findDoubleOption(argc, argv, "earlyCutRatioVSSecondMove", earlyCutRatioVSSecondMove);
  int treeSize = limitTreeSize;
  if (findIntOption(argc, argv, "limitTreeSize", treeSize)) {
    if (treeSize > 4000000)
      GoTools::print("Tree Size too big. Failed.\n");
    else
      limitTreeSize = treeSize;
  }
  findIntOption(argc, argv, "collectorLimitTreeSize", collectorLimitTreeSize);
  findDoubleOption(argc, argv, "limitMemoryUsed", limitMemoryUsed);

  int playsAgainstHuman = 0;
  findIntOption(argc, argv, "playsAgainstHuman", playsAgainstHuman);
  double resign = playsAgainstHuman == 1 ? 0.8 : 0.99;
  findDoubleOption(argc, argv, "resignThreshold", resign);
  PlayerSettings::resignThreshold = resign;
  findIntOption(argc, argv, "securityThreads", PlayerSettings::securityThreads);
  findIntOption(argc, argv, "earlyCut", PlayerSettings::earlyCut);
}

void SearchSettings::clampSettings()
{
  const int savedMode = GoTools::getPrintMode();
  GoTools::setPrintMode(0);
  if (nbThreads < 1 || nbThreads > 8) {
    const int corrected = nbThreads < 1 ? 1 : 8;
    GoTools::print("Warning: nbThreads %i is out of 1..8, %i is used\n", nbThreads, corrected);
    nbThreads = corrected;
  }
  if (collectorLimitTreeSize > 0 && collectorLimitTreeSize < minCollectorLimitTreeSize) {
    GoTools::print("Warning: collectorLimitTreeSize %i is too small to prune anything, %i is used\n",
                   collectorLimitTreeSize, minCollectorLimitTreeSize);
    collectorLimitTreeSize = minCollectorLimitTreeSize;
  }
  if (moveSelectionByUpdate && innerMCGoPlayerStaticV1 < 0) {
    GoTools::print("Warning: innerMCGoPlayerStaticV1 %i below 0 with moveSelectionByUpdate, 0 is used\n",
                   innerMCGoPlayerStaticV1);
    innerMCGoPlayerStaticV1 = 0;
  }
  GoTools::setPrintMode(savedMode);
}

std::string SearchSettings::configurationError()
{
  std::string text;
  if (useNewTrainOneGame != 4)
    return GoTools::toString(text, "useNewTrainOneGame %i: only the asynchronous scheme 4 is built",
                             useNewTrainOneGame);
  if (useFastBoard == 0)
    return "useFastBoard 0: the asynchronous scheme plays on the fast board (useFastBoard must not be 0)";
  if (useLibEgoTest != 0)
    return "useLibEgoTest: only 0 is supported";
  if (useSequencesInTree != 0)
    return "useSequencesInTree: the replay of tree sequences is not built";
  if (nbMovesRandomAtOpening > 0)
    return "nbMovesRandomAtOpening: the random opening policy 10000 is not built";
  if (movesEndWithGnugo < 1000)
    return "movesEndWithGnugo below 1000 needs the GNU Go child player, which is not built";
  return "";
}

} // namespace Zelk
