// The player kinds other than the tree-search kind: what the builder makes of their options, the
// child's command line after "ZelkGTPSplit", the start-up checks that apply to them, and the
// calibration match of the settings step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "commandline_fixture.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "players/qscoreevaluator_zk.h"
#include "selection/moveselector1_zk.h"

using namespace Zelk;

namespace {

// Hands the fixture's command line and the kind name to createPlayerFactory and takes ownership of
// the returned factory, which is null for a name the builder does not know; label is passed by
// reference so the builder can write the kind's label into it.
std::unique_ptr<GoPlayerFactory> build(std::vector<std::string> words, const std::string& kind, std::string& label)
{
  const testing_startup::CommandLine line = testing_startup::commandLine(std::move(words));
  return std::unique_ptr<GoPlayerFactory>(GoExperiments::createPlayerFactory(line.argc, line.argv, kind, label));
}

using testing_startup::check;

} // namespace

TEST(PlayerKinds, TheLightKindsCarryTheirOptions)
{
  // A sentinel value: the check at the end of the ZelkGTP block shows that building the random,
  // near-random, GnuGo, RL and ZelkGTP factories all leave the label untouched.
  std::string label = "unchanged";
  auto random = build({"--9", "--randomMode", "7"}, "RandomGoPlayer", label);
  ASSERT_TRUE(dynamic_cast<RandomPlayerFactory*>(random.get()));
  // The dynamic_cast above proves the factory type, so this static_cast cannot reach the wrong
  // class.
  EXPECT_EQ(static_cast<RandomPlayerFactory&>(*random).randomMode, 7);

  auto near = build({"--9", "--thresholdRandom", "-50", "--patternSize", "7", "--stableRegion", "1",
                     "--chooseNearestFromCenter", "2"},
                    "RandomGoPlayerNear", label);
  auto* nearFactory = dynamic_cast<RandomNearPlayerFactory*>(near.get());
  ASSERT_TRUE(nearFactory);
  EXPECT_EQ(nearFactory->thresholdRandom, -50);
  // Option values arrive as given: -50 stays negative, patternSize is compared as unsigned, and
  // chooseNearestFromCenter 2 reads as true; useFirstMove, not on the line, stays false.
  EXPECT_EQ(nearFactory->patternSize, 7u);
  EXPECT_TRUE(nearFactory->stableRegion);
  EXPECT_FALSE(nearFactory->useFirstMove);
  EXPECT_TRUE(nearFactory->chooseNearestFromCenter);

  struct GnuGoCase
  {
    const char* kind;
    bool timeMode;
    int level;
    bool japaneseRules;
  };
  // The four GnuGo kinds differ only in timeMode, level and japaneseRules; --isStochastic 2
  // reaches each of them as moveChoice 2.
  for (const GnuGoCase& c : {GnuGoCase{"gnugoFast", true, 0, false}, GnuGoCase{"gnugoDefault", false, 8, false},
                             GnuGoCase{"gnugoStrong", false, 16, false},
                             GnuGoCase{"gnugoDefaultJap", false, 8, true}}) {
    auto made = build({"--9", "--isStochastic", "2"}, c.kind, label);
    auto* gnugo = dynamic_cast<GnuGoPlayerFactory*>(made.get());
    ASSERT_TRUE(gnugo) << c.kind;
    EXPECT_EQ(gnugo->timeMode, c.timeMode) << c.kind;
    EXPECT_EQ(gnugo->level, c.level) << c.kind;
    EXPECT_EQ(gnugo->japaneseRules, c.japaneseRules) << c.kind;
    EXPECT_EQ(gnugo->moveChoice, 2) << c.kind;
  }

  // An RL variable and its value are given as a numbered pair, rlgoVariable0 with rlgoValue0; the
  // only check is that the factory holds a wrapper.
  auto rl = build({"--9", "--rlgoVariable0", "alpha", "--rlgoValue0", "0.5"}, "RLGoPlayer", label);
  ASSERT_TRUE(dynamic_cast<RLGoPlayerFactory*>(rl.get()));
  EXPECT_NE(static_cast<RLGoPlayerFactory&>(*rl).rlZelkWrapper, nullptr);

  // Only the words after the marker form the child's options: the parent's own "--9 --player
  // ZelkGTP" is dropped, "--nbThreads@1" becomes "--nbThreads 1", and "--srandByTime on " is
  // appended.
  auto zelk = build({"--9", "--player", "ZelkGTP", "ZelkGTPSplit", "--9", "--nbThreads@1"}, "ZelkGTP", label);
  ASSERT_TRUE(dynamic_cast<GTPZelkPlayerFactory*>(zelk.get()));
  EXPECT_EQ(static_cast<GTPZelkPlayerFactory&>(*zelk).options, "--9 --nbThreads 1 --srandByTime on ");
  EXPECT_EQ(label, "unchanged");

  struct MinimaxCase
  {
    const char* kind;
    std::vector<std::string> words;
    const char* label;
    bool gnugoCandidates;
  };
  // Each row is prefixed with --9 and checks the label built from the kind and its options: depth
  // 2 gives "Gnugo_2", depth 3 gives "Random_3", and the near-random row, with no --depth, gives a
  // label starting "NearRandom_1" followed by its threshold, pattern size, stable and useFirstMove
  // values.
  for (const MinimaxCase& c :
       {MinimaxCase{"MinimaxPlayerGnugo", {"--depth", "2"}, "Gnugo_2", true},
        MinimaxCase{"MinimaxPlayerRandom", {"--depth", "3", "--randomMode", "2", "--komi", "6.5"}, "Random_3", false},
        MinimaxCase{"MinimaxPlayerNearRandom",
                    {"--thresholdRandom", "15", "--patternSize", "7", "--stableRegion", "1"},
                    "NearRandom_1_thresholdRandom_15_patternSize_7_stable_1_useFirstMove_0",
                    false}}) {
    std::vector<std::string> words = {"--9"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    auto made = build(words, c.kind, label);
    auto* minimax = dynamic_cast<MinimaxPlayerFactory*>(made.get());
    ASSERT_TRUE(minimax) << c.kind;
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(minimax->useGnugoCandidates, c.gnugoCandidates) << c.kind;
    // Each minimax factory owns its evaluator, and only the Gnugo row uses GnuGo candidates.
    EXPECT_TRUE(minimax->ownsEvaluator) << c.kind;
    ASSERT_NE(minimax->evaluator, nullptr);
    // A copy shares the evaluator, which outlives the original.
    std::unique_ptr<GoPlayerFactory> copy(made->clone());
    // Destroying the original first means the check below reaches the evaluator through the copy
    // alone, with the original already gone.
    made.reset();
    EXPECT_EQ(static_cast<MinimaxPlayerFactory&>(*copy).evaluator->scoreEvaluator != nullptr, true);
  }
}

TEST(PlayerKinds, SimplifiedTreeSearchKindsHaveTheirFixedTriple)
{
  struct Case
  {
    const char* kind;
    std::vector<std::string> words;
    const char* label;
    bool book;
    int randomMode; // both random modes of the factory
  };
  // Each kind gets --mode gtp in front of its words. InnerMCGoPlayer2 keeps --randomMode 3 in both
  // random modes, while kinds 3 and 4 hold both at 1 despite the same option, and only kind 4 uses
  // the opening database.
  for (const Case& c :
       {Case{"InnerMCGoPlayer2", {"--p1", "0.5", "--randomMode", "3", "--nbTotalSimulations", "77"},
             "p1_0.50_p2_1.00", false, 3},
        Case{"InnerMCGoPlayer3", {"--randomMode", "3", "--useEvaluator", "0", "--patternSize", "7"},
             "nbTotalSimulations_-1_p1_1.00_p2_1.00_thresholdRandom_20_patternSize_7_alphaSame_1.000000_alphaOther_"
             "1.000000_useEval_0_stable_0_useFirstMove_0_nearestCenter_0",
             false, 1},
        Case{"InnerMCGoPlayer4", {"--noiseLevel", "0.25", "--randomMode", "3"},
             "p1_1.00_p2_1.00_noiseLevel_0.250000", true, 1}}) {
    std::vector<std::string> words = {"--mode", "gtp"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string label;
    auto made = build(words, c.kind, label);
    auto* factory = dynamic_cast<InnerMCGoPlayerFactory*>(made.get());
    ASSERT_TRUE(factory) << c.kind;
    // Labels differ by kind: InnerMCGoPlayer2 writes only p1 and p2 with two decimals, so
    // --nbTotalSimulations 77 does not show; InnerMCGoPlayer3 writes nbTotalSimulations -1 and
    // every near-random setting, with patternSize 7 from its words; InnerMCGoPlayer4 adds
    // noiseLevel with six decimals.
    EXPECT_EQ(label, c.label);
    auto* tree = dynamic_cast<MoveSelector1*>(factory->treeSelector);
    ASSERT_TRUE(tree) << c.kind;
    // All three simplified kinds put update formula 4 into their tree selector.
    EXPECT_EQ(tree->updateFormula, 4);
    EXPECT_EQ(factory->useOpeningDatabase, c.book) << c.kind;
    EXPECT_EQ(factory->randomMode, c.randomMode) << c.kind;
    EXPECT_EQ(factory->randomMode2, c.randomMode) << c.kind;
    // An empty configurationError means the factory reports no inconsistency in its settings.
    EXPECT_EQ(factory->configurationError(), "") << c.kind;
  }
  std::string label;
  // randPatternSize and randAlphas make the sub-factory draw its own settings: its pattern size
  // comes out 3 or 5 and the label names whichever was drawn, while the evaluator it holds has
  // pattern size 3 and alphaSame below 2.0.
  auto third = build({"--mode", "gtp", "--randPatternSize", "1", "--randAlphas", "1"}, "InnerMCGoPlayer3", label);
  auto* near = dynamic_cast<RandomNearPlayerFactory*>(static_cast<InnerMCGoPlayerFactory&>(*third).subFactory);
  ASSERT_TRUE(near);
  EXPECT_TRUE(near->patternSize == 3 || near->patternSize == 5);
  EXPECT_NE(label.find("_patternSize_" + std::to_string(near->patternSize) + "_"), std::string::npos) << label;
  ASSERT_NE(near->evaluator, nullptr);
  EXPECT_EQ(near->evaluator->patternSize, 3);
  EXPECT_LT(near->evaluator->alphaSame, 2.0);
  // nbTotalSimulations stays -1 when the option is not given.
  EXPECT_EQ(static_cast<InnerMCGoPlayerFactory&>(*third).nbTotalSimulations, -1);
}

TEST(PlayerKinds, AnUnknownKindGivesNoFactoryAndIsNamed)
{
  std::string label;
  // "gnugo" alone is not a kind the builder knows, so build returns an empty pointer; check gives
  // the same verdict for --player and names the option in its message.
  EXPECT_FALSE(build({"--9"}, "gnugo", label));
  const std::string why = check({"--9", "--player", "gnugo"});
  EXPECT_NE(why.find("option player"), std::string::npos) << why;
  EXPECT_NE(why.find("is not a player kind"), std::string::npos) << why;
  // InnerMCGoPlayer, InnerMCGoPlayer3 and Zone count as tree-search kinds, but of the two
  // InnerMCGoPlayer names only the plain one uses the triple options.
  EXPECT_TRUE(GoExperiments::isTreeSearchKind("InnerMCGoPlayer"));
  EXPECT_TRUE(GoExperiments::isTreeSearchKind("InnerMCGoPlayer3"));
  EXPECT_FALSE(GoExperiments::usesTripleOptions("InnerMCGoPlayer3"));
  EXPECT_TRUE(GoExperiments::usesTripleOptions("InnerMCGoPlayer"));
  EXPECT_TRUE(GoExperiments::isTreeSearchKind("Zone"));
  EXPECT_FALSE(GoExperiments::isTreeSearchKind("gnugoFast"));
  EXPECT_FALSE(GoExperiments::isTreeSearchKind("NoSuchKind"));
}

TEST(PlayerKinds, StartupChecksOfTheZoneKind)
{
  struct Case
  {
    std::vector<std::string> words;
    const char* option; // "" accepted
  };
  // Only the --mode gtp row with cfgMode 2 is accepted: the --9 preset makes useFastBoard
  // unacceptable for Zone, as does --useFastBoard 3, Zone needs cfgMode 2, and -1 and 2 for
  // chooseZoneMode, 7 for zoneMCMode and 0 for zoneScoreBlockMode are refused.
  const Case cases[] = {
      {{"--mode", "gtp", "--player", "Zone", "--cfgMode", "2"}, ""},
      {{"--9", "--player", "Zone", "--cfgMode", "2"}, "useFastBoard"},
      {{"--mode", "gtp", "--player", "Zone", "--cfgMode", "2", "--useFastBoard", "3"}, "useFastBoard"},
      {{"--9", "--player", "Zone"}, "cfgMode 2"},
      {{"--9", "--player", "Zone", "--cfgMode", "1"}, "cfgMode 2"},
      {{"--9", "--player", "Zone", "--cfgMode", "2", "--chooseZoneMode", "-1"}, "chooseZoneMode"},
      {{"--9", "--player", "Zone", "--cfgMode", "2", "--chooseZoneMode", "2"}, "chooseZoneMode"},
      {{"--9", "--player", "Zone", "--cfgMode", "2", "--zoneMCMode", "7"}, "zoneMCMode"},
      {{"--9", "--player", "Zone", "--cfgMode", "2", "--zoneScoreBlockMode", "0"}, "zoneScoreBlockMode"},
  };
  for (const Case& c : cases) {
    // The message only has to contain the expected option name, not equal it.
    const std::string why = check(c.words);
    if (*c.option == '\0')
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.option), std::string::npos) << c.option << ": " << why;
  }
}

TEST(PlayerKinds, TheChildsCommandLineFollowsTheLastMarker)
{
  struct Case
  {
    std::vector<std::string> words;
    const char* options;
  };
  for (const Case& c : {Case{{"--9"}, "--srandByTime on "}, Case{{"--9", "ZelkGTPSplit"}, "--srandByTime on "},
                        Case{{"ZelkGTPSplit", "--19", "ZelkGTPSplit", "--9", "--time@0.1"},
                             "--9 --time 0.1 --srandByTime on "},
                        Case{{"ZelkGTPSplit", "a@@b@", "@c"}, "a b c --srandByTime on "}}) {
    const testing_startup::CommandLine line = testing_startup::commandLine(c.words, false);
    EXPECT_EQ(GoExperiments::childEngineOptions(line.argc, line.argv), c.options);
  }
  // The parent does not expand the child's preset words.
  const testing_startup::CommandLine line = testing_startup::commandLine({"--9", "ZelkGTPSplit", "--19"});
  // The last word is still "--19" exactly as written, so the preset after the marker is left for
  // the child.
  EXPECT_EQ(std::string(line.argv[line.argc - 1]), "--19");
  int size = 0;
  // findIntOption reports whether the option was found and writes its value through the reference;
  // the 9 here comes from the "--9" before the marker, and no gobanSize is found.
  ASSERT_TRUE(GoExperiments::findIntOption(line.argc, line.argv, "defaultParameterSize", size));
  EXPECT_EQ(size, 9);
  EXPECT_FALSE(GoExperiments::findIntOption(line.argc, line.argv, "gobanSize", size));
}

TEST(PlayerKinds, StartupChecksOfTheOtherKinds)
{
  // The tree-search checks do not apply: no preset is needed.
  EXPECT_EQ(check({"--mode", "gtp", "--player", "gnugoFast"}), "");
  // A child-engine timeout of 0.5 is accepted with a light kind, while 0 and -2 below are refused.
  EXPECT_EQ(check({"--mode", "gtp", "--player", "RandomGoPlayer", "--childEngineTimeout", "0.5"}), "");
  EXPECT_EQ(check({"--9", "--movesEndWithGnugo", "30"}), "");
  struct Case
  {
    std::vector<std::string> words;
    const char* option;
  };
  // Each refusal is reported as "option " followed by the option's name: pattern sizes 4, -1 and 2
  // are refused, depth 0 is refused, InnerMCGoPlayer2 on the --9 preset fails on
  // useNewTrainOneGame, and a negative p1 fails for InnerMCGoPlayer4.
  for (const Case& c : {Case{{"--9", "--childEngineTimeout", "0"}, "childEngineTimeout"},
                        Case{{"--9", "--childEngineTimeout", "-2"}, "childEngineTimeout"},
                        Case{{"--9", "--player", "RandomGoPlayerNear", "--patternSize", "4"}, "patternSize"},
                        Case{{"--9", "--player", "RandomGoPlayerNear", "--patternSize", "-1"}, "patternSize"},
                        Case{{"--9", "--player", "MinimaxPlayerNearRandom", "--patternSize", "2"}, "patternSize"},
                        Case{{"--9", "--player", "MinimaxPlayerRandom", "--depth", "0"}, "depth"},
                        Case{{"--9", "--player", "InnerMCGoPlayer2"}, "useNewTrainOneGame"},
                        Case{{"--mode", "gtp", "--player", "InnerMCGoPlayer4", "--p1", "-1"}, "p1"}}) {
    const std::string why = check(c.words);
    EXPECT_NE(why.find(std::string("option ") + c.option), std::string::npos) << why;
  }
}

TEST(PlayerKinds, TheSettingsStepReadsTheChildTimeOut)
{
  const testing_startup::CommandLine line = testing_startup::commandLine({"--9", "--childEngineTimeout", "2.5"});
  GoExperiments::initiateEnviroment(line.argc, line.argv);
  // The settings step copies --childEngineTimeout into the static on GTPGoPlayer.
  EXPECT_EQ(GTPGoPlayer::childEngineTimeout, 2.5);
  const testing_startup::CommandLine plain = testing_startup::commandLine({"--9"});
  // A second step without the option puts back the default of 300, so the value does not carry
  // over from the first run.
  GoExperiments::initiateEnviroment(plain.argc, plain.argv);
  EXPECT_EQ(GTPGoPlayer::childEngineTimeout, 300.0);
}

TEST(PlayerKinds, CalibrationMatchPlaysOnNineByNine)
{
  const testing_startup::CommandLine plain = testing_startup::commandLine({"--9"});
  GoExperiments::initiateEnviroment(plain.argc, plain.argv);
  // Playing the calibration match after the --9 step leaves the board height at 9.
  GoExperiments::playCalibrationMatch(5);
  EXPECT_EQ(GobanLocation::height, 9);
}
