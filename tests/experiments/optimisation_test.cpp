// The pattern learning and optimisation modes through the zelk binary, on a two-position
// "resPositions" book the tests build, and the estimation of pattern values by playouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../e2e/runzelk.h"
#include "../search/search_helpers.h"
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "players/openingdatabase_zk.h"
#include "scratchfolder.h"

using namespace Zelk;

namespace {

struct OptimisationModes : testing::Test
{
  void SetUp() override { ZelkTest::startUp(9); }

  // Writes "resPositions": a position black wins (a move number other than 60) and one black loses (60).
  void writePositions()
  {
    Goban won(9, 9), lost(9, 9);
    won.playMoveOnGoban(4, 4);
    won.playMoveOnGoban(0);
    lost.playMoveOnGoban(0);
    lost.playMoveOnGoban(4, 4);
    Database3 book(9, false);
    ASSERT_TRUE(book.addValues(won, 40, 2, 0, false, false));
    ASSERT_TRUE(book.addValues(lost, 60, 2, 0, false, false));
    ASSERT_TRUE(book.saveToFile((scratch.path + "/resPositions").c_str(), true));
  }

  ZelkRun mode(const std::vector<std::string>& words)
  {
    std::vector<std::string> args = {"--mode", "test", "--test"};
    args.insert(args.end(), words.begin(), words.end());
    return runZelk(args, "", scratch.path, 300);
  }

  // The number of tables of a statistics file (its first word), -1 without the file.
  int tablesOf(const std::string& name)
  {
    std::ifstream file(scratch.path + "/" + name);
    int count = -1;
    file >> count;
    return count;
  }

  TestDirectory scratch{"optimisation_modes"};
};

} // namespace

TEST_F(OptimisationModes, CompareRandomModesWithOneRunPlaysNoGame)
{
  const ZelkRun run = mode({"compareRandomModes", "--nbRuns", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("score = 0.500000\n"), std::string::npos) << run.out;
}

TEST_F(OptimisationModes, EvolutionsPrintTheirReferencesAndEachGeneration)
{
  // popSize 7: stages of 7 and 4; nbMoyHuman 3 reports 2 runs.
  const ZelkRun gp = mode({"gpOptimization", "--popSize", "7", "--nbGenerations", "1", "--nbMoyHuman", "3"});
  EXPECT_EQ(gp.status, 0) << gp.err;
  EXPECT_NE(gp.out.find("44: "), std::string::npos) << gp.out;
  EXPECT_NE(gp.out.find("finderRandom "), std::string::npos) << gp.out;
  EXPECT_NE(gp.out.find(", over 2 runs against 44\n"), std::string::npos) << gp.out;
  EXPECT_NE(gp.out.find("with 3 termSizes on 3 terms (gen 0)\n"), std::string::npos) << gp.out;

  const ZelkRun probas = mode({"probasOptimization", "--popSize", "3", "--nbGenerations", "2", "--nbMoyHuman", "2"});
  EXPECT_EQ(probas.status, 0) << probas.err;
  EXPECT_NE(probas.out.find("(gen 0)\n"), std::string::npos) << probas.out;
  EXPECT_NE(probas.out.find("(gen 1)\n"), std::string::npos) << probas.out;
}

TEST_F(OptimisationModes, CountsBelowOneAndMissingPositionsAreRefused)
{
  struct Case
  {
    std::vector<std::string> words;
    const char* named;
  };
  const std::vector<Case> cases = {
      {{"gpOptimization", "--popSize", "0"}, "popSize"},
      {{"gpOptimization", "--nbMoyHuman", "0"}, "nbMoyHuman"},
      {{"gpOptimization", "--nbTerms", "0"}, "nbTerms"},
      {{"gpOptimization", "--termSizes", "0"}, "termSizes"},
      {{"gpOptimization", "--usePositions", "1", "--popSize", "2"}, "resPositions"},
      {{"probasOptimization", "--usePositions", "1", "--popSize", "2"}, "resPositions"},
      {{"rlTest", "--doRL", "0"}, "resPositions"},
      {{"learnPatterns", "--nbMoy", "0"}, "nbMoy"},
      {{"learnPatterns", "--nbPositions", "0"}, "nbPositions"},
      {{"learnPatterns", "--learningType", "9"}, "learningType"},
      {{"learnPatterns"}, "resPositions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.named);
    const ZelkRun run = mode(c.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
  }
}

TEST_F(OptimisationModes, LearnPatternsLearnsFromTheStoredPositionsAndSavesTheStatistics)
{
  writePositions();
  const ZelkRun run = mode({"learnPatterns", "--nbMoy", "4", "--learningTime", "30", "--nbPositions", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("estimatedError in the last 4.00 = "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("study this position, with result 1.000000 for black\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("study this position, with result 0.000000 for black\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("results old: "), std::string::npos) << run.out;
  EXPECT_EQ(tablesOf("patterns"), 121);
}

TEST_F(OptimisationModes, RlTestConvertsOrScoresTheStoredPositions)
{
  writePositions();
  const ZelkRun convert = mode({"rlTest", "--simplySavePosition", "1"});
  EXPECT_EQ(convert.status, 0) << convert.err;
  EXPECT_TRUE(std::filesystem::exists(scratch.path + "/evaluation-positions0.sgf")) << convert.err;
  EXPECT_TRUE(std::filesystem::exists(scratch.path + "/evaluation-positions1.sgf")) << convert.err;
  EXPECT_FALSE(std::filesystem::exists(scratch.path + "/evaluation-positions2.sgf"));

  const ZelkRun score = mode({"rlTest", "--doRL", "0", "--nbMoyHuman", "2", "--randomMode", "1"});
  EXPECT_EQ(score.status, 0) << score.err;
  EXPECT_NE(score.out.find("black is winning ("), std::string::npos) << score.out; // the move number as stored
  EXPECT_NE(score.out.find("black is loosing (60) and "), std::string::npos) << score.out;
  EXPECT_NE(score.out.find(", rRL 0\n"), std::string::npos) << score.out;
}

TEST_F(OptimisationModes, ValueEstimatesPlayTheirWindowAndCountOnlyWhenLearning)
{
  // Learning saves "patterns" into the working folder.
  const Testing::WorkingFolder inScratch(scratch.path);
  GeneticProgramming::resetPatternTables(9, 9);
  // One black string with nine one-point eyes, white to play: every playout ends at once (white
  // has no legal move, black fills no eye) and black wins it.
  //   X X X X X X X X X
  //   X . X X . X X . X
  //   X X X X X X X X X   (three times)
  Goban won(9, 9);
  for (int row = 0; row < 9; row++)
    for (int column = 0; column < 9; column++)
      if (row % 3 != 1 || column % 3 != 1) {
        won.playMoveOnGoban(row, column);
        won.playMoveOnGoban(0);
      }
  won.playMoveOnGoban(0);
  ASSERT_FALSE(won.isBlacksTurn());
  std::string printed;
  {
    GoTools::TextCapture capture(printed);
    // Not learning: the error of the known result against the window's mean, here 1.
    EXPECT_EQ(GeneticProgramming::estimatePatternValues(won, 1.0, false, 0, 1000, 4, 2), 0.0);
    EXPECT_EQ(GeneticProgramming::estimatePatternValues(won, 0.5, false, 0, 1000, 4, 2), 0.25);
    EXPECT_EQ(GeneticProgramming::estimatePatternValues(won, 0.0, false, 0, 1000, 4, 2), 1.0);
    // Learning two playouts with a window of four: the unplayed slots count as 0 (mean 1/2).
    EXPECT_EQ(GeneticProgramming::estimatePatternValues(won, 1.0, true, 0, 2, 4, 1000), 0.25);
  }
  // As many playouts as the window when not learning, one line per period: 2 lines a call.
  EXPECT_EQ(linesOf(printed).size(), 7u) << printed;

  // On an empty board the playouts have moves: counted only when learning.
  const Goban empty(9, 9);
  auto seenCount = [] {
    long long seen = 0;
    for (const std::vector<int>& table : Goban::nbSeenPattern)
      for (int count : table)
        seen += count;
    return seen;
  };
  {
    GoTools::TextCapture capture(printed);
    GeneticProgramming::estimatePatternValues(empty, 0.5, false, 0, 1000, 4, 2);
  }
  EXPECT_EQ(seenCount(), 0);
  {
    GoTools::TextCapture capture(printed);
    GeneticProgramming::estimatePatternValues(empty, 1.0, true, 0, 2, 4, 1000);
  }
  EXPECT_GT(seenCount(), 0);
}
