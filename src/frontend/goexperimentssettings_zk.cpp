// The settings step of start-up: program-wide settings copied from the options into the subsystem
// that owns each one, random seeding, board geometry, fast board and pattern weights.
#include <cstdio>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "board/locationinformation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "frontend/gtpengine_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/playersettings_zk.h"
#include "playout/playoutsettings_zk.h"
#include "search/searchsettings_zk.h"
#include "tree/treesettings_zk.h"

namespace Zelk::GoExperiments {

namespace {

bool flagOption(int argc, char** argv, const char* name, int value)
{
  return intOption(argc, argv, name, value) != 0;
}

} // namespace

bool initiateEnviroment(int argc, char** argv)
{
  GoTools::setPrintMode(0);
  PlayoutSettings::probabilitiesOfinterestingMovesStatic = {0.2, 0.2, 0.8, 0.8, 0.8, 0.2};

  // Threads, output and random numbers.
  GoTools::setUseColor(flagOption(argc, argv, "useColor", 1));
  const bool fastRand = flagOption(argc, argv, "fastRand", 0);
  GoTools::srand(33);
  GoTools::setFastRand(fastRand);

  // The search player's settings: threads, tree limits (limitTreeSize above 4,000,000 refused
  // with a message, before dontDisplay can silence it), scheme, first move, the classic schemes'
  // switches, resignation threshold (0.8 by default against humans).
  SearchSettings::readOptions(argc, argv);

  // Board engine: blockMode and zoneMode need the common-fate graph.
  int graphMode = intOption(argc, argv, "cfgMode", 0);
  const int blockMode = intOption(argc, argv, "blockMode", 0);
  const int zoneMode = intOption(argc, argv, "zoneMode", 0);
  if ((blockMode != 0 || zoneMode != 0) && graphMode == 0) {
    GoTools::print("Warning: blockMode or zoneMode founded! cfgMode is set to 2!\n");
    graphMode = 2;
  }
  cfgMode = graphMode;

  GoTools::setDontDisplay(flagOption(argc, argv, "dontDisplay", 0));
  std::string seeding = "off";
  findStringOption(argc, argv, "srandByTime", seeding);
  if (seeding == "on")
    GoTools::srandByTime();

  // Geometry of the configured size; the board only lives for this step.
  const int size = intOption(argc, argv, "gobanSize", 9);
  Goban sizing(size, size);
  GobanLocation::resize(sizing);
  GobanBitmap::initiate(sizing);

  const int useless = intOption(argc, argv, "uselessMode", 0);
  Goban::setUselessMode(useless);
  if (useless == 2)
    GoTools::print("Warning: uselessMode 2 is only for some rare cases and with some problems for the moment.\n");

  recheckEyeMode = intOption(argc, argv, "recheckEyeMode", 0);
  updateEatingLocations = intOption(argc, argv, "updateEatingLocations", 1);
  LocationInformation::setIsSelfAtariMode(intOption(argc, argv, "isSelfAtariMode", 0));
  showBigGobanStringNumber = flagOption(argc, argv, "showBigGobanStringNumber", 0);
  debugMode = flagOption(argc, argv, "debugMode", 0);
  GTPEngine::undoMode = intOption(argc, argv, "undoMode", 1);
  shishoCheckMode = intOption(argc, argv, "shishoCheckMode", 0);
  shishoCheckModeNew = intOption(argc, argv, "shishoCheckModeNew", 0);

  slowScore = intOption(argc, argv, "slowScore", 0);

  // Playout policies (moveChangedMode, powProbabilityOfStringSurvival, epsilonGreedy, koUseMode,
  // avoidSelfAtariMode, shishoLikeMoveForced, successThresholdForNonInterestingMoves, ...).
  PlayoutSettings::readOptions(argc, argv);
  PlayoutSettings::use25BlocksForGP = intOption(argc, argv, "use25BlocksForGP", 1);
  PlayoutSettings::useLibertiesForGP = flagOption(argc, argv, "useLibertiesForGP", 1);
  PlayoutSettings::useLastLastMove = flagOption(argc, argv, "useLastLastMove", 0);
  PlayoutSettings::useDistanceInGPPatterns = flagOption(argc, argv, "useDistanceInGPPatterns", 0);
  PlayoutSettings::successThresholdForInterestingMoves =
      doubleOption(argc, argv, "successThresholdForInterestingMoves", 0.7);
  PlayoutSettings::retryForNonInterestingMoves = intOption(argc, argv, "retryForNonInterestingMoves", 0);
  PlayoutSettings::useGlobalPatterns = intOption(argc, argv, "useGlobalPatterns", 0);
  if (std::string why; !loadKnowledge(argc, argv, size, why)) {
    std::fprintf(stderr, "zelk: %s\n", why.c_str());
    return false;
  }
  PlayerSettings::zoneModeStopNumber = intOption(argc, argv, "zoneModeStopNumber", 500);
  updateCloseLiberties = intOption(argc, argv, "updateCloseLiberties", 0);

  // The calibration match of the static-analysis modes 4 to 6, on 9x9: the geometry of the
  // configured size is restored afterwards.
  const int staticAnalysis = intOption(argc, argv, "initiateStaticAnalysisOfBoardMode", 0);
  if (staticAnalysis >= 4 && staticAnalysis <= 6) {
    playCalibrationMatch(10000);
    GobanLocation::resize(sizing);
    GobanBitmap::initiate(sizing);
  }
  GTPGoPlayer::childEngineTimeout = doubleOption(argc, argv, "childEngineTimeout", 300.0);

  // Fast board and the weights of its policies.
  allowAttackInLadderWhenAdjacent = intOption(argc, argv, "allowAttackInLadderWhenAdjacent", 0);
  FastBoard::initiate(argc, argv);
  initiateWeights(argc, argv);

  SearchSettings::clampSettings();
  GoTools::initMemoryUsed();

  // The mercy margin follows the divider at once, for the size already set up.
  FBS_handler::mercyThresholdDivider = intOption(argc, argv, "mercyThresholdDivider", 4);
  FBS_handler::changeSize(FBS_handler::size);
  FastBoard::scoreMode = intOption(argc, argv, "scoreMode", 0);
  FastBoard::factorForSide = doubleOption(argc, argv, "factorForSide", 0.0);
  return true;
}

void playCalibrationMatch(int nbGames)
{
  Goban board(9, 9);
  GobanLocation::resize(board);
  GobanBitmap::initiate(board);
  RandomGoPlayer player(2015441, 7.5);
  MCScoreEvaluator::blackWinRate(&player, &player, board, nbGames);
}

void initiateWeights(int argc, char** argv)
{
  PlayoutSettings::allPatternWeights = {6000, 1000, 5000, 10000, 10, 20, 100, 100, 20, 150,
                                        100,  50,   20,   30,    10, 50, 10,  -100, -200, 70};
  const std::vector<int> given = findIntOptionArray("weight", argc, argv, 20);
  for (int i = 0; i < 20; i++)
    if (given[i] >= -999999)
      PlayoutSettings::allPatternWeights[i] = given[i];
}

} // namespace Zelk::GoExperiments
