// The experiment dispatcher's table and the start-up check of an experiment run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../frontend/commandline_fixture.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "frontend/goexperimentsstartup_zk.h"

using namespace Zelk;

// Each row's number must equal its 1-based position, its word must match the word at the same
// index here, and its run pointer must be set. Any reordering, insertion or removal in the table
// fails this test until the list above changes with it.
TEST(ExperimentTable, HoldsTheSixtyTwoWordsInTheirOrderOfComparison)
{
  const std::vector<std::string> words = {
      "playAgainstGnugo", "playAgainstHumanInTextMode", "playAgainstGnugoOld", "generateLearningValues", "ko",
      "speed", "speed1", "speed2", "locationLists", "locationLists2", "locationLists3", "locationLists4", "inner",
      "playTournament", "playMultipleTournaments", "generateOpening", "generateOpening2", "generateOpening3",
      "generateOpening4", "generatePositionValues", "mergeDatabases", "rotateDatabase", "testOpening", "local",
      "interest", "seed", "cut", "knowledge", "mc", "mm", "forced", "13", "client", "testServer", "cfg", "cfg2",
      "cfg3", "bitmap", "gobanKey", "testRotationsAndSymetries", "zone", "handicap", "gpOptimization",
      "probasOptimization", "openingZ", "genOpen", "genOpen2", "compareRandomModes", "rlTest",
      "generateLearningSimulationPlayer", "generateLearningPlayer", "generateAllPositionValues", "bigBoards",
      "testYADT", "testLocalDatabase", "testSmallDatabase", "generateLocalDatabase", "statisticsOnGames",
      "learnPatterns", "testLibEgo", "testLibEgo2", "testFastBoard"};
  const std::vector<ExperimentMode> modes = ExperimentModes::allModes();
  // Checking allModes against nbModes and then against the word list catches a row added to the
  // table without the count constant changing, or the reverse.
  ASSERT_EQ(int(modes.size()), ExperimentModes::nbModes);
  ASSERT_EQ(words.size(), modes.size());
  for (size_t i = 0; i < modes.size(); i++) {
    // Row index 0 carries number 1, so numbers run 1 to 62 with no gap. The word is streamed in so
    // a failure names the row.
    EXPECT_EQ(modes[i].number, int(i) + 1) << modes[i].word;
    EXPECT_EQ(modes[i].word, words[i]) << "row " << i + 1;
    EXPECT_NE(modes[i].run, nullptr) << modes[i].word;
  }
}

// experimentModeName reads the word after --test from argv and falls back to the first row's word.
TEST(ExperimentTable, TheModeWordDefaultsAndTheLastOptionWins)
{
  struct Case
  {
    std::vector<std::string> words;
    std::string mode;
  };
  // Without --test, or with --test as the last word, the name is the first row's word. With
  // repeated --test, "ko" then "seed" gives "seed". The value is kept verbatim, so "speed1 " keeps
  // its trailing space.
  const Case cases[] = {
      {{"--mode", "test"}, "playAgainstGnugo"},
      {{"--mode", "test", "--test"}, "playAgainstGnugo"}, // no value after the option
      {{"--mode", "test", "--test", "ko", "--test", "seed"}, "seed"},
      {{"--mode", "test", "--test", "speed1 "}, "speed1 "},
  };
  for (const Case& c : cases) {
    const testing_startup::CommandLine line = testing_startup::commandLine(c.words);
    EXPECT_EQ(GoExperiments::experimentModeName(line.argc, line.argv), c.mode);
  }
}

TEST(ExperimentStartup, AnExperimentRunGetsTheSettingsChecksOnly)
{
  auto check = [](std::vector<std::string> words) {
    const testing_startup::CommandLine line = testing_startup::commandLine(std::move(words));
    // configurationError returns an empty string when the line is accepted, and otherwise a
    // message; the checks below only look for the option's name inside it.
    return GoExperiments::configurationError(line.argc, line.argv);
  };
  // Options a mode reads itself, and the research defaults, pass.
  EXPECT_EQ(check({"--mode", "test", "--test", "inner", "--playerName", "Zelk", "--correlatedMode", "on"}), "");
  EXPECT_EQ(check({"--mode", "test", "--9", "--test", "speed1"}), "");
  EXPECT_EQ(check({"--mode", "gtpx", "--test", "speed1"}), ""); // the mode word is compared whole
  // What the settings step reads is checked.
  EXPECT_NE(check({"--mode", "test", "--gobanSize", "25"}).find("gobanSize"), std::string::npos);
  EXPECT_NE(check({"--mode", "test", "--cfgMode", "3"}).find("cfgMode"), std::string::npos);
  EXPECT_NE(check({"--mode", "test", "--uselessMode", "6"}).find("uselessMode"), std::string::npos);
  EXPECT_NE(check({"--mode"}).find("mode"), std::string::npos);
  // The playout policies are checked once the settings are in force, for a mode as for GTP.
  const testing_startup::CommandLine policy =
      testing_startup::commandLine({"--mode", "test", "--randomMode", "987654322"});
  // randomMode is not checked by configurationError; playoutModesError is the separate check, run
  // on the same argv.
  EXPECT_NE(GoExperiments::playoutModesError(policy.argc, policy.argv).find("randomMode"), std::string::npos);
  // The GTP front end checks its player at start-up; a mode does when it builds one.
  EXPECT_NE(check({"--mode", "gtp", "--player", "NoSuchKind"}).find("player"), std::string::npos);
  // Under --mode test an unknown player passes configurationError; only playerConfigurationError,
  // called when the mode builds its player, reports it.
  EXPECT_EQ(check({"--mode", "test", "--player", "NoSuchKind"}), "");
  const testing_startup::CommandLine line =
      testing_startup::commandLine({"--mode", "test", "--test", "inner", "--player", "NoSuchKind"});
  EXPECT_NE(GoExperiments::playerConfigurationError(line.argc, line.argv).find("player"), std::string::npos);
}
