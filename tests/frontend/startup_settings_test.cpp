// The settings step of start-up: each option reaches the subsystem that owns it, with the
// reader's default when it is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/gotools_zk.h"
#include "commandline_fixture.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "frontend/gtpengine_zk.h"
#include "players/playersettings_zk.h"
#include "playout/playoutsettings_zk.h"
#include "search/searchsettings_zk.h"

using namespace Zelk;

namespace {

// Runs the settings step over "zelk" followed by the words.
void settle(std::vector<std::string> words)
{
  const testing_startup::CommandLine line = testing_startup::commandLine(std::move(words), false);
  // The step reads each setting it owns from argv and writes it, so a call with fewer words puts
  // the others back to their defaults.
  GoExperiments::initiateEnviroment(line.argc, line.argv);
  // Every test sees print mode 3 after settling, whatever the words were.
  GoTools::setPrintMode(3);
}

// Eight draws below 1000000 from GoTools::zelkRand; two such sequences are compared to tell
// whether the generator got the same seed.
std::vector<int> draws()
{
  std::vector<int> v;
  for (int i = 0; i < 8; i++)
    v.push_back(GoTools::zelkRand(1000000));
  return v;
}

} // namespace

TEST(StartupSettings, WithoutOptionsEachSettingHasItsReadersDefault)
{
  // A run with other values first: the step writes every setting, whatever it held before.
  settle({"--nbThreads", "4", "--limitTreeSize", "1000000", "--limitMemoryUsed", "-1", "--useFastBoard", "3",
          "--earlyStop", "1", "--stopDifference", "5", "--usesSuperKoInTree", "0", "--stopAMAFOnBigCaptures", "7",
          "--use25BlocksForGP", "2", "--useLibertiesForGP", "0", "--useGlobalPatterns", "2",
          "--successThresholdForInterestingMoves", "0.9", "--zoneModeStopNumber", "80", "--securityThreads", "30"});
  // For example nbThreads returns to 1 after 4, limitMemoryUsed to 500.0 after -1, and
  // zoneModeStopNumber to 500 after 80.
  settle({});
  EXPECT_EQ(SearchSettings::nbThreads, 1);
  EXPECT_EQ(SearchSettings::limitTreeSize, 400000);
  EXPECT_DOUBLE_EQ(SearchSettings::limitMemoryUsed, 500.0);
  EXPECT_DOUBLE_EQ(PlayerSettings::resignThreshold, 0.99);
  EXPECT_EQ(SearchSettings::useFastBoard, 0);
  // cfgMode, updateEatingLocations and dontDisplay are unqualified globals rather than class
  // statics, yet the same step sets them.
  EXPECT_EQ(cfgMode, 0);
  // Without a size option the board is 9 by 9 in both GobanLocation and GobanBitmap.
  EXPECT_EQ(GobanLocation::height, 9);
  EXPECT_EQ(GobanBitmap::size, 9);
  EXPECT_EQ(GTPEngine::undoMode, 1);
  EXPECT_EQ(updateEatingLocations, 1);
  EXPECT_FALSE(dontDisplay);
  EXPECT_EQ(PlayoutSettings::probabilitiesOfinterestingMovesStatic,
            (std::vector<double>{0.2, 0.2, 0.8, 0.8, 0.8, 0.2}));
  EXPECT_EQ(PlayoutSettings::allPatternWeights,
            (std::vector<int>{6000, 1000, 5000, 10000, 10, 20, 100, 100, 20, 150, 100, 50, 20, 30, 10, 50, 10,
                              -100, -200, 70}));
  EXPECT_EQ(PlayerSettings::securityThreads, 0);
  EXPECT_EQ(PlayerSettings::zoneModeStopNumber, 500);

  // Settings stored for the classic schemes and the learned filters, which read them.
  EXPECT_FALSE(SearchSettings::earlyStop);
  EXPECT_EQ(SearchSettings::stopDifference, 30);
  EXPECT_EQ(SearchSettings::allowDoublePassInTree, 0);
  EXPECT_FALSE(SearchSettings::fillRangeFirstMode);
  EXPECT_FALSE(SearchSettings::allAllMovesAtFirst);
  EXPECT_EQ(SearchSettings::stopAMAFOnBigCaptures, -1);
  EXPECT_EQ(SearchSettings::unlockChooseMove, 0);
  EXPECT_EQ(SearchSettings::usesSuperKoInTree, 1);
  EXPECT_FALSE(SearchSettings::useLockSafer);
  EXPECT_EQ(PlayoutSettings::use25BlocksForGP, 1);
  EXPECT_TRUE(PlayoutSettings::useLibertiesForGP);
  EXPECT_FALSE(PlayoutSettings::useLastLastMove);
  EXPECT_FALSE(PlayoutSettings::useDistanceInGPPatterns);
  EXPECT_DOUBLE_EQ(PlayoutSettings::successThresholdForInterestingMoves, 0.7);
  EXPECT_EQ(PlayoutSettings::retryForNonInterestingMoves, 0);
  EXPECT_EQ(PlayoutSettings::useGlobalPatterns, 0);
}

TEST(StartupSettings, OptionsReachTheirReceivers)
{
  // One step reaches several owners: the board size goes to GobanLocation and GobanBitmap,
  // undoMode to GTPEngine, and epsilonGreedy and nbThreads to the playout and search settings.
  settle({"--gobanSize", "13", "--undoMode", "0", "--updateEatingLocations", "0", "--recheckEyeMode", "1",
          "--slowScore", "2", "--playsAgainstHuman", "1", "--epsilonGreedy", "0.25", "--nbThreads", "3"});
  EXPECT_EQ(GobanLocation::height, 13);
  EXPECT_EQ(GobanBitmap::size, 13);
  EXPECT_EQ(GTPEngine::undoMode, 0);
  EXPECT_EQ(updateEatingLocations, 0);
  EXPECT_EQ(recheckEyeMode, 1);
  EXPECT_EQ(slowScore, 2);
  EXPECT_DOUBLE_EQ(PlayerSettings::resignThreshold, 0.8); // the default against humans
  EXPECT_DOUBLE_EQ(PlayoutSettings::epsilonGreedy, 0.25);
  EXPECT_EQ(SearchSettings::nbThreads, 3);

  // Every classic-scheme and filter setting checked in the defaults test gets a non-default value
  // here, and each must reach its static.
  settle({"--earlyStop", "2", "--stopDifference", "12", "--allowDoublePassInTree", "1", "--fillRangeFirstMode", "1",
          "--allAllMovesAtFirst", "1", "--stopAMAFOnBigCaptures", "4", "--unlockChooseMove", "1",
          "--usesSuperKoInTree", "0", "--useLockSafer", "1", "--use25BlocksForGP", "3", "--useLibertiesForGP", "0",
          "--useLastLastMove", "1", "--useDistanceInGPPatterns", "1", "--successThresholdForInterestingMoves", "0.6",
          "--retryForNonInterestingMoves", "2", "--useGlobalPatterns", "1", "--zoneModeStopNumber", "120"});
  EXPECT_TRUE(SearchSettings::earlyStop); // a flag: any value other than 0
  EXPECT_EQ(SearchSettings::stopDifference, 12);
  EXPECT_EQ(SearchSettings::allowDoublePassInTree, 1);
  EXPECT_TRUE(SearchSettings::fillRangeFirstMode);
  EXPECT_TRUE(SearchSettings::allAllMovesAtFirst);
  EXPECT_EQ(SearchSettings::stopAMAFOnBigCaptures, 4);
  EXPECT_EQ(SearchSettings::unlockChooseMove, 1);
  EXPECT_EQ(SearchSettings::usesSuperKoInTree, 0);
  EXPECT_TRUE(SearchSettings::useLockSafer);
  EXPECT_EQ(PlayoutSettings::use25BlocksForGP, 3);
  EXPECT_FALSE(PlayoutSettings::useLibertiesForGP);
  EXPECT_TRUE(PlayoutSettings::useLastLastMove);
  EXPECT_TRUE(PlayoutSettings::useDistanceInGPPatterns);
  EXPECT_DOUBLE_EQ(PlayoutSettings::successThresholdForInterestingMoves, 0.6);
  EXPECT_EQ(PlayoutSettings::retryForNonInterestingMoves, 2);
  EXPECT_EQ(PlayoutSettings::useGlobalPatterns, 1);
  EXPECT_EQ(PlayerSettings::zoneModeStopNumber, 120);

  // An explicit resignThreshold wins over the 0.8 that playsAgainstHuman would give.
  settle({"--playsAgainstHuman", "1", "--resignThreshold", "0.5", "--dontDisplay", "1"});
  EXPECT_DOUBLE_EQ(PlayerSettings::resignThreshold, 0.5);
  EXPECT_TRUE(dontDisplay);
  // dontDisplay is switched off again so later tests are not silenced.
  GoTools::setDontDisplay(false);
}

TEST(StartupSettings, WeightsTakeOnlyValuesFromMinus999999Up)
{
  // -1000000 lies below the accepted range, so weight 5 keeps its default 20; -999999 is taken, as
  // is 7 for the last weight at index 19, and weights not named keep their defaults, such as 6000
  // at index 0.
  settle({"--weight5", "-1000000", "--weight6", "-999999", "--weight19", "7"});
  EXPECT_EQ(PlayoutSettings::allPatternWeights[5], 20);
  EXPECT_EQ(PlayoutSettings::allPatternWeights[6], -999999);
  EXPECT_EQ(PlayoutSettings::allPatternWeights[19], 7);
  EXPECT_EQ(PlayoutSettings::allPatternWeights[0], 6000);
}

TEST(StartupSettings, MercyDividerAppliesToTheConfiguredSizeAtOnce)
{
  // The threshold is the square of the configured size divided by the divider, in integer
  // division: 19 * 19 = 361, and 361 / 10 = 36.
  settle({"--gobanSize", "19", "--mercyThresholdDivider", "10"});
  EXPECT_EQ(FBS_handler::size, 19);
  EXPECT_EQ(FBS_handler::mercyThreshold, 36); // 361 / 10
  // Without a divider the default applies to the new size at once, and 81 / 4 = 20.25 is kept as
  // 20.
  settle({"--gobanSize", "9"});
  EXPECT_EQ(FBS_handler::mercyThreshold, 20); // 81 / 4
}

TEST(StartupSettings, OnlyExactlyOnSeedsFromTheClock)
{
  // Without --srandByTime the step seeds the generator the same way every time, so the draws after
  // it are a fixed reference.
  settle({});
  const std::vector<int> seeded33 = draws();
  // "On" with a capital is not the exact word, so the generator gets the same fixed seed and the
  // draws repeat.
  settle({"--srandByTime", "On"});
  EXPECT_EQ(draws(), seeded33);
  // Only "on" seeds from the clock, and the sequence then differs from the reference.
  settle({"--srandByTime", "on"});
  EXPECT_NE(draws(), seeded33);
}

TEST(StartupSettings, BlockOrZoneModeSwitchesTheGraphOn)
{
  struct Case
  {
    std::vector<std::string> words;
    int cfgMode;
  };
  // Each row gives the words and the cfgMode expected after the step: no words leave cfgMode at 0,
  // and an explicit cfgMode is kept whether or not blockMode or zoneMode is present.
  const Case cases[] = {
      {{"--blockMode", "3"}, 2},
      {{"--zoneMode", "1"}, 2},
      {{"--blockMode", "3", "--cfgMode", "1"}, 1}, // a graph mode given with them stays
      {{"--cfgMode", "1"}, 1},
      {{}, 0},
  };
  for (const Case& c : cases) {
    settle(c.words);
    EXPECT_EQ(cfgMode, c.cfgMode) << c.words.size();
  }
}

TEST(StartupSettings, TooLargeTreeLimitKeepsTheLimitInForce)
{
  // A limit within range is accepted as given.
  settle({"--limitTreeSize", "300000"});
  EXPECT_EQ(SearchSettings::limitTreeSize, 300000);
  ::testing::internal::CaptureStderr();
  // 4000001 is refused with a message on standard error, and the limit keeps the 300000 of the
  // previous step instead of going back to the 400000 default.
  settle({"--limitTreeSize", "4000001"});
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(SearchSettings::limitTreeSize, 300000);
  EXPECT_NE(printed.find("Tree Size too big. Failed.\n"), std::string::npos);

  // The refusal comes before dontDisplay is read, so it is shown all the same.
  ::testing::internal::CaptureStderr();
  settle({"--limitTreeSize", "4000001", "--dontDisplay", "1"});
  const std::string silenced = ::testing::internal::GetCapturedStderr();
  // The display is switched on again before the check so later tests print normally.
  GoTools::setDontDisplay(false);
  EXPECT_NE(silenced.find("Tree Size too big. Failed.\n"), std::string::npos);
}
