// Learning from game collections through the zelk binary: "statisticsOnGames" over 19x19 records
// the test writes (a handicap game among them, a 13x13 record and a missing one skipped), the 5x5
// pattern ratings it saves, and the node priors that read them at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace collections_test {

namespace {

// SGF point of (row, column) counted from the top left.
std::string point(int row, int column)
{
  return std::string(1, char('a' + column)) + char('a' + row);
}

// A 19x19 record of n moves on distinct points with row + column even, off rows 3 and 15 (where the
// handicap stones stand): stones never touch orthogonally, so every move is legal and nothing is
// captured.
std::string recordOf(int n, const std::string& rootExtras, bool whiteFirst)
{
  std::vector<std::string> points;
  for (int row = 0; row < 19; row++)
    for (int column = 0; column < 19; column++)
      if ((row + column) % 2 == 0 && row != 3 && row != 15)
        points.push_back(point(row, column));
  std::string text = "(;GM[1]FF[4]SZ[19]KM[6.5]" + rootExtras;
  for (int k = 0; k < n; k++) {
    const bool black = (k % 2 == 0) != whiteFirst;
    text += std::string(";") + (black ? "B[" : "W[") + points[(k * 37) % points.size()] + "]";
  }
  return text + ")";
}

// The list: a 40-move game, a blank line, a missing record, a 13x13 record, a handicap game of 20
// moves (white first, its stones on rows 3 and 15 that the moves avoid).
void writeCollection(const std::string& dir)
{
  std::ofstream(dir + "/even.sgf") << recordOf(40, "", false);
  std::ofstream(dir + "/handicap.sgf") << recordOf(20, "HA[2]AB[dp][pd]", true);
  std::ofstream(dir + "/small.sgf") << "(;SZ[13];B[dd];W[jj])";
  std::ofstream(dir + "/allFiles") << "even.sgf some text after the path\n\nmissing.sgf\nsmall.sgf\nhandicap.sgf\n";
}

std::vector<std::string> statistics(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--test", "statisticsOnGames"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

} // namespace

TEST(Collections, StatisticsOnGamesCountsTheReplayedMoves)
{
  const TestDirectory scratch("collections_stats");
  writeCollection(scratch.path);
  struct Case
  {
    std::vector<std::string> words;
    const char* expected; // in standard output
  };
  const std::vector<Case> cases = {
      {{}, "Stats over 60: "},
      {{"--maxMoves", "10"}, "Stats over 11: "},  // the 11th move ends everything
      {{"--moveNumber", "0"}, "Stats over 4: "},  // two moves of each game
      {{"--analyseDistancesByGroup", "1"}, "sumProbnbFLLM"},
  };
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(statistics(c.words), "", scratch.path, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.expected << "\n" << run.out;
    EXPECT_NE(run.out.find("If near last move: "), std::string::npos) << run.out;
    if (c.words.empty()) {
      EXPECT_NE(run.err.find("missing.sgf cannot be opened; skipped"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("small.sgf is of size 13"), std::string::npos) << run.err;
    }
    // Without learnPatterns no rating file is written.
    EXPECT_FALSE(std::filesystem::exists(scratch.path + "/patterns5x5"));
  }

  const ZelkRun missing = runZelk(statistics({"--fileList", "nothing"}), "", scratch.path, 60);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nothing cannot be read"), std::string::npos) << missing.err;
}

// Set-up properties are applied where they stand (AE clears a point of the root's set-up, a set-up
// node after the root changes the board before the next move); a record stopping at a move the
// board refuses is skipped, not counted as read whole; a list whose lines end with CR alone is read.
TEST(Collections, SetUpNodesAreAppliedAndARecordStoppingEarlyIsSkipped)
{
  const TestDirectory scratch("collections_setup");
  const std::string& dir = scratch.path;
  std::ofstream(dir + "/cleared.sgf") << "(;GM[1]FF[4]SZ[19]AB[qc][ba]AE[qc];B[pd];W[qc];B[dd])";
  std::ofstream(dir + "/later.sgf") << "(;GM[1]FF[4]SZ[19];B[pd];W[dd];B[pp];W[dp];B[qc]\n;AE[qc];W[qc];B[cc])";
  std::ofstream(dir + "/illegal.sgf") << "(;GM[1]FF[4]SZ[19];B[pd]\n;W[pd];B[dd])";
  std::ofstream(dir + "/list") << "cleared.sgf\rlater.sgf\rillegal.sgf\r";
  const ZelkRun run = runZelk(statistics({"--fileList", "list"}), "", dir, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("game records: 2 read whole, 1 skipped\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Stats over 10: "), std::string::npos) << "3 moves and 7 moves replayed\n" << run.out;
  EXPECT_EQ(linesOf(run.err),
            std::vector<std::string>{"zelk: experiment mode statisticsOnGames: the game record illegal.sgf is not "
                                     "whole (line 2: stops at an illegal move W[pd]); skipped"});
}

TEST(Collections, LearnedRatingsFeedTheFiveByFivePriors)
{
  const TestDirectory scratch("collections_5x5");
  const std::string& dir = scratch.path;
  writeCollection(dir);
  const std::string gtp = "play b D4\nplay w Q16\nplay b Q4\ngenmove w\nquit\n";
  const std::vector<std::string> withPatterns = {"--19", "--useDistancesByBlock", "2", "--nbTotalSimulations",
                                                 "400", "--nbThreads", "2", "--useOpeningDatabase", "0"};

  // Without the file, or with an unsound one, the engine does not start.
  struct Refusal
  {
    const char* what;
    std::string bytes; // "" for no file
    const char* message;
  };
  const std::vector<Refusal> refusals = {
      {"no file", "", "patterns5x5 cannot be opened"},
      {"no pattern", std::string(4, '\0'), "patterns5x5 holds no pattern"},
      {"a cut file", std::string("\1\0\0\0", 4) + std::string(40, '\0'), "holds 44 bytes, not the 76"},
  };
  for (const Refusal& r : refusals) {
    std::filesystem::remove(dir + "/patterns5x5");
    if (!r.bytes.empty())
      std::ofstream(dir + "/patterns5x5", std::ios::binary) << r.bytes;
    const ZelkRun refused = runZelk(withPatterns, gtp, dir, 60);
    EXPECT_EQ(refused.status, 1) << r.what;
    EXPECT_NE(refused.err.find("zelk: option useDistancesByBlock: 2 reads"), std::string::npos) << r.what << ": " << refused.err;
    EXPECT_NE(refused.err.find(r.message), std::string::npos) << r.what << ": " << refused.err;
    EXPECT_EQ(refused.out, "") << r.what;
  }
  std::filesystem::remove(dir + "/patterns5x5");

  const ZelkRun learn = runZelk(statistics({"--learnPatterns", "30"}), "", dir, 120);
  ASSERT_EQ(learn.status, 0) << learn.err;
  EXPECT_NE(learn.out.find("Stats over 60: "), std::string::npos) << learn.out;
  // 30 moves teach, the other 30 test.
  EXPECT_NE(learn.out.find("(/30.000000)"), std::string::npos) << learn.out;
  std::smatch saved;
  ASSERT_TRUE(std::regex_search(learn.out, saved, std::regex("saving a ([0-9]+) elements database")))
      << learn.out;
  const long long patterns = std::stoll(saved[1]);
  EXPECT_GT(patterns, 30);
  EXPECT_EQ((long long)std::filesystem::file_size(dir + "/patterns5x5"), 4 + 72 * patterns);

  const ZelkRun game = runZelk(withPatterns, gtp, dir, 120);
  ASSERT_EQ(game.status, 0) << game.err;
  EXPECT_TRUE(std::regex_search(game.out, std::regex("= [A-HJ-T][0-9]+\n\n= \n\n$"))) << game.out;
  EXPECT_NE(game.err.find("loading a " + std::to_string(patterns) + " elements database"), std::string::npos)
      << game.err;
}

// A record cut short is not used in part: each collection mode skips it, names it on standard
// error (one line each, the first ten only), counts it in its summary, and fails with status 1 when
// no record of the list reads whole (leaving the file it would write as it was).
TEST(Collections, ARecordCutShortIsSkippedByNameAndAListWithoutAWholeRecordFails)
{
  const TestDirectory scratch("collections_cut");
  const std::string& dir = scratch.path;
  const std::string whole = recordOf(12, "", false);
  std::ofstream(dir + "/whole.sgf") << whole;
  std::ofstream(dir + "/cut.sgf") << whole.substr(0, whole.size() - 3);                // inside a value
  std::ofstream(dir + "/open.sgf") << whole.substr(0, whole.size() - 1);               // no closing ')'
  std::ofstream(dir + "/variation.sgf") << whole.substr(0, whole.size() - 1) + "(;B[ab])(;B[ba]"; // a cut variation
  std::ofstream(dir + "/mixed") << "cut.sgf\nwhole.sgf\nopen.sgf\nvariation.sgf\n";
  std::ofstream(dir + "/onlyCut") << "cut.sgf\nopen.sgf\n";
  {
    std::ofstream many(dir + "/manyCut");
    for (int i = 0; i < 12; i++)
      many << "cut.sgf\n";
  }
  std::ofstream(dir + "/t2") << "a store left as it was\n";
  struct Mode
  {
    const char* word;
    std::vector<std::string> words;
  };
  const Mode modes[] = {
      {"statisticsOnGames", {"--test", "statisticsOnGames"}},
      {"generateLocalDatabase", {"--test", "generateLocalDatabase"}},
      {"generateLearningPlayer", {"--test", "generateLearningPlayer", "--proGames", "1", "--gobanSize", "19",
                                  "--onlyNear", "0", "--nameOfLearningOuputFile", "examples.arff"}},
      {"generateLearningPlayer", {"--test", "generateLearningPlayer", "--proGames", "1", "--method", "1",
                                  "--gobanSize", "19", "--nameOfLearningOuputFile", "statistics"}},
  };
  const auto run = [&](const Mode& mode, const std::string& list) {
    std::vector<std::string> args = {"--mode", "test"};
    args.insert(args.end(), mode.words.begin(), mode.words.end());
    args.insert(args.end(), {"--fileList", list});
    return runZelk(args, "", dir, 120);
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.words.back());
    const std::string prefix = std::string("zelk: experiment mode ") + mode.word + ": ";
    ZelkRun mixed = run(mode, "mixed");
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_EQ(linesOf(mixed.err),
              (std::vector<std::string>{
                  prefix + "the game record cut.sgf is not whole (line 1: cut short inside a node); skipped",
                  prefix + "the game record open.sgf is not whole (line 1: cut short before the game's closing "
                           "parenthesis); skipped",
                  prefix + "the game record variation.sgf is not whole (line 1: cut short before the game's "
                           "closing parenthesis); skipped"}));
    EXPECT_NE(mixed.out.find("game records: 1 read whole, 3 skipped\n"), std::string::npos) << mixed.out;

    std::ofstream(dir + "/t2") << "a store left as it was\n";
    ZelkRun none = run(mode, "onlyCut");
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_NE(none.err.find(prefix + "no game record of the list onlyCut reads whole (2 skipped)"), std::string::npos)
        << none.err;
    EXPECT_EQ(readWholeFile(dir + "/t2"), "a store left as it was\n");

    ZelkRun many = run(mode, "manyCut");
    EXPECT_EQ(many.status, 1) << many.err;
    EXPECT_EQ(occurrencesOf(many.err, "cut.sgf is not whole"), 10) << many.err;
    EXPECT_EQ(occurrencesOf(many.err, "more game records are skipped"), 1) << many.err;
    EXPECT_NE(many.out.find("game records: 0 read whole, 12 skipped\n"), std::string::npos) << many.out;
  }
}

} // namespace collections_test
