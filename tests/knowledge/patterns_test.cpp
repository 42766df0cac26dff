// The learned 3x3 pattern statistics: the success rule of each learning type and the reader of the
// statistics file, which keeps the tables it had when a file is not sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "playout/playoutsettings_zk.h"
#include "scratchfolder.h"

using namespace Zelk;

namespace {

const int N = GeneticProgramming::patternTableSize;

// The text of a file: its table count, then for each table the entry count and the given lines.
std::string patternFile(const std::vector<std::string>& tables, int entries = N)
{
  std::string text = std::to_string(tables.size()) + "\n";
  for (const std::string& lines : tables)
    text += std::to_string(entries) + "\n" + lines;
  return text;
}

std::string writeFile(const std::string& name, const std::string& text)
{
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

// The 4-entry example at the head of a table, the rest one run.
const std::string example = "5 2\n0 2\n3 3\n0 " + std::to_string(N - 4) + "\n";
const std::string empty = "0 " + std::to_string(N) + "\n";

} // namespace

// Two groups of learning types are checked with the same fixed first and fifth arguments (40 and
// 0). For types 0, 2, 4, 5, 6, 7 and 11, success follows whether black's win matches the last
// argument. For types 1, 3, 8 and 10, a black win on a disagreeing result is never a success,
// while a loss with agreement is one.
TEST(PatternSuccessRule, EachLearningTypeJudgesByTheMoverOrByTheKnownResult)
{
  // Black won a playout from a position black is known to lose: it disagrees with the result.
  const bool blackWon = true, agrees = false;
  for (int type : {0, 2, 4, 5, 6, 7, 11}) {
    EXPECT_TRUE(GeneticProgramming::successForThisMove(40, blackWon, agrees, type, 0, true)) << type;
    EXPECT_FALSE(GeneticProgramming::successForThisMove(40, blackWon, agrees, type, 0, false)) << type;
    EXPECT_TRUE(GeneticProgramming::successForThisMove(40, false, agrees, type, 0, false)) << type;
  }
  for (int type : {1, 3, 8, 10}) {
    EXPECT_FALSE(GeneticProgramming::successForThisMove(40, blackWon, agrees, type, 0, true)) << type;
    EXPECT_TRUE(GeneticProgramming::successForThisMove(40, false, true, type, 0, false)) << type;
  }
  for (int type : {-1, 9, 12})
    EXPECT_FALSE(GeneticProgramming::hasSuccessRule(type)) << type;
  // Type 9 has no success rule, so asking it for a verdict ends the process instead of returning a
  // value.
  EXPECT_DEATH(GeneticProgramming::successForThisMove(40, true, true, 9, 0, true), "0");
}

TEST(PatternFile, SoundFilesAreRead)
{
  // Both tables start empty; the reader sizes them from the file.
  GeneticProgramming::PatternTables seen, success;
  std::string why;
  const Testing::ScratchFolder scratch("patterns");
  const std::string file = writeFile(scratch.file("patterns_sound"), patternFile({example, empty}));
  // With true, the file must hold exactly 2 tables; the later call with false and 1 only needs at
  // least that many.
  ASSERT_TRUE(GeneticProgramming::readPatternTables(file.c_str(), 2, true, seen, success, why)) << why;
  ASSERT_EQ(seen.size(), 2u);
  // The example's lines trace as follows: entry 5/2, then a run "0 2" of two unseen entries, then
  // entry 3/3. That gives sightings 5,0,0,3 and successes 2,0,0,3, and the fifth entry begins the
  // closing run.
  EXPECT_EQ(std::vector<int>(seen[0].begin(), seen[0].begin() + 5), (std::vector<int>{5, 0, 0, 3, 0}));
  EXPECT_EQ(std::vector<int>(success[0].begin(), success[0].begin() + 5), (std::vector<int>{2, 0, 0, 3, 0}));
  // The second table is a single run of N unseen entries, so every entry is zero.
  EXPECT_EQ(seen[1], std::vector<int>(N, 0));
  // Not exact: at least the tables asked for.
  EXPECT_TRUE(GeneticProgramming::readPatternTables(file.c_str(), 1, false, seen, success, why)) << why;
  std::remove(file.c_str());
}

TEST(PatternFile, UnsoundFilesLeaveTheTablesAsTheyWere)
{
  // Each broken file is built from this sound two-table text. "cut after a count" stops just after
  // the first sighting count 5, so that entry has no success count.
  const std::string cut = patternFile({example, empty});
  // A run of N - 1 fills the table after one explicit entry, so the bad counts below sit in
  // otherwise sound tables.
  const std::string rest = std::to_string(N - 1);
  const std::vector<std::pair<const char*, std::string>> files = {
      {"cut inside a table", cut.substr(0, cut.size() - 12)},
      {"cut after a count", cut.substr(0, cut.find(example) + 2)},
      {"no table count", ""},
      {"another table count", patternFile({example})},
      {"short table", patternFile({example, empty}, 121)},
      {"negative sightings", patternFile({"-5 2\n0 " + std::to_string(N - 1) + "\n", empty})},
      {"negative successes", patternFile({"5 -2\n0 " + std::to_string(N - 1) + "\n", empty})},
      {"more successes than sightings", patternFile({"2 5\n0 " + std::to_string(N - 1) + "\n", empty})},
      {"run of zero", patternFile({"0 0\n" + empty, empty})},
      {"run beyond its table", patternFile({"5 2\n0 " + std::to_string(N) + "\n", empty})},
      {"a word", patternFile({"5 two\n", empty})},
      {"a count that would overflow once counted", patternFile({"2147483647 2147483647\n0 " + rest + "\n", empty})},
      {"a count one above the largest", patternFile({"1073741825 0\n0 " + rest + "\n", empty})},
  };
  const Testing::ScratchFolder scratch("patterns");
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    // The tables are prefilled with 7 and 1 so that any partial write by a refused read shows up
    // as a changed value.
    GeneticProgramming::PatternTables seen(2, std::vector<int>(N, 7)), success(2, std::vector<int>(N, 1));
    std::string why;
    const std::string file = writeFile(scratch.file("patterns_unsound"), text);
    // The read demands exactly 2 tables, which is why the one-table file is refused.
    EXPECT_FALSE(GeneticProgramming::readPatternTables(file.c_str(), 2, true, seen, success, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(seen, GeneticProgramming::PatternTables(2, std::vector<int>(N, 7)));
    EXPECT_EQ(success, GeneticProgramming::PatternTables(2, std::vector<int>(N, 1)));
    std::remove(file.c_str());
  }
}

TEST(Fitness, MedianAndRootMeanSquareOfThePositionErrors)
{
  struct Case
  {
    std::vector<double> errors;
    bool useMedian;
    double fitness;
  };
  // Fitness is 1 minus the chosen error: either the median at index size/2, or the root mean
  // square. An empty list gives 0, not 1.
  const Case cases[] = {
      {{0.1, 0.4, 0.2}, true, 0.8},          // sorted 0.1 0.2 0.4, index 1
      {{0.1, 0.4, 0.2}, false, 0.735425},    // 1 - sqrt(0.07)
      {{0.1, 0.2, 0.3, 0.4}, true, 0.7},     // index 2, the upper middle
      {{0.0}, false, 1.0},                   // won every game of a won position
      {{1.0}, true, 0.0},                    // won every game of a lost position
      {{}, false, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GeneticProgramming::fitnessOfErrors(c.errors, c.useMedian), c.fitness, 1e-6);
}

TEST(PatternFile, WrittenTablesCodeUnseenRunsAndReadBack)
{
  // Sightings 5, 0, 0, 3 (successes 2, 2, 0, 3) at the head of a table: the unseen entry's
  // success count does not survive, and the rest of the table is one run line.
  GeneticProgramming::PatternTables seen(2, std::vector<int>(N, 0)), success(2, std::vector<int>(N, 0));
  // The written file must equal the example. Entry 1 has successes 2 but sightings 0, so it falls
  // inside the run "0 2" and its successes are not written.
  seen[0][0] = 5, seen[0][3] = 3;
  success[0][0] = 2, success[0][1] = 2, success[0][3] = 3;
  const Testing::ScratchFolder scratch("patterns");
  const std::string name = scratch.file("patterns_written");
  ASSERT_TRUE(GeneticProgramming::writePatternTables(name.c_str(), seen, success));
  std::ifstream in(name);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Entries 1 and 2 become one run line, and everything after entry 3 becomes the single run "0
  // N-4".
  EXPECT_EQ(text, patternFile({example, empty}));

  GeneticProgramming::PatternTables readSeen, readSuccess;
  std::string why;
  ASSERT_TRUE(GeneticProgramming::readPatternTables(name.c_str(), 2, true, readSeen, readSuccess, why)) << why;
  // Entries read from a run get 0 successes, so the expected table drops the value the writer
  // could not keep.
  success[0][1] = 0;
  EXPECT_EQ(readSeen, seen);
  EXPECT_EQ(readSuccess, success);
  std::remove(name.c_str());
  // A path in a missing folder makes the writer return false.
  EXPECT_FALSE(GeneticProgramming::writePatternTables("/no/such/dir/patterns", seen, success));
}

TEST(PatternFile, TheLoaderTakesOnlyFilesSizedForTheBoard)
{
  // A file of 121 tables fits 9x9 (and one table class of useGlobalPatterns 1), not 13x13.
  std::vector<std::string> tables(121, empty);
  tables[40] = example;
  const Testing::ScratchFolder scratch("patterns");
  const std::string file = writeFile(scratch.file("patterns_board"), patternFile(tables));
  struct Case
  {
    int size, globalPatterns;
    bool loaded;
  };
  // Each case names a board size, a global-pattern setting, and whether the 121-table file is
  // expected to load.
  for (const Case& c : std::vector<Case>{{9, 0, true}, {13, 0, false}, {13, 1, true}, {13, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.globalPatterns));
    // useGlobalPatterns is static; it changes the table count expected for a size, and it is put
    // back to 0 after the loop.
    PlayoutSettings::useGlobalPatterns = c.globalPatterns;
    // The reset sizes Goban's static tables to nbPatternTables for the board, so a refused load
    // leaves that size visible.
    GeneticProgramming::resetPatternTables(c.size, c.size);
    const size_t nbTables = GeneticProgramming::nbPatternTables(c.size, c.size);
    ASSERT_EQ(Goban::nbSeenPattern.size(), nbTables);
    ASSERT_EQ(Goban::nbSuccessPattern[nbTables - 1].size(), (size_t)N);
    std::string printed;
    {
      // The capture collects printed text only while its scope lasts, so the warning check below
      // sees exactly what the load printed.
      GoTools::TextCapture capture(printed);
      GeneticProgramming::loadPatternSuccesses(file.c_str(), c.size, c.size);
    }
    // A load replaces the tables with the file's 121; a refusal keeps the reset tables, whose
    // entry 40 is 0.
    EXPECT_EQ(Goban::nbSeenPattern.size(), c.loaded ? 121 : nbTables);
    EXPECT_EQ(Goban::nbSeenPattern[40][0], c.loaded ? 5 : 0);
    EXPECT_EQ(Goban::nbSuccessPattern[40][3], c.loaded ? 3 : 0);
    EXPECT_EQ(printed.find("Warning: pattern statistics file " + file + " not loaded") != std::string::npos,
              !c.loaded)
        << printed;
  }
  PlayoutSettings::useGlobalPatterns = 0;
  // A missing file keeps the tables, silently.
  GeneticProgramming::resetPatternTables(5, 5);
  std::string printed;
  {
    GoTools::TextCapture capture(printed);
    GeneticProgramming::loadPatternSuccesses(scratch.file("patterns_missing").c_str(), 9, 9);
  }
  EXPECT_EQ(printed, "");
  EXPECT_EQ(Goban::nbSeenPattern.size(), 49u);
  std::remove(file.c_str());
}

TEST(PatternFile, CountsAreBoundedWhereTheyAreReadAndWhereTheyGrow)
{
  const std::string rest = std::to_string(N - 1);
  GeneticProgramming::PatternTables seen, success;
  std::string why;
  const Testing::ScratchFolder scratch("patterns");
  // A count of exactly 1073741824, the largest allowed, is accepted and read as
  // Goban::maxPatternCount.
  const std::string file = writeFile(scratch.file("patterns_counts"), patternFile({"1073741824 7\n0 " + rest + "\n", empty}));
  ASSERT_TRUE(GeneticProgramming::readPatternTables(file.c_str(), 2, true, seen, success, why)) << why;
  EXPECT_EQ(seen[0][0], Goban::maxPatternCount);
  writeFile(file, patternFile({"0 1\n2147483647 2147483647\n0 " + std::to_string(N - 2) + "\n", empty}));
  EXPECT_FALSE(GeneticProgramming::readPatternTables(file.c_str(), 2, true, seen, success, why));
  EXPECT_EQ(why, "line 4: table 0: count 2147483647 at entry 1 is above the largest count 1073741824");
  std::remove(file.c_str());

  // An entry at the largest count is counted no further, so success never passes seen.
  Goban board(9, 9);
  const Location point = board.indexOnArray(4, 4);
  // The table row comes from the point's location class and the column from its 3x3 code; both are
  // needed to index the static tables.
  const int row = board.patternLocationClass(point);
  const int code = board.patternRepresentation(point);
  // 121 tables match the 9x9 board, as in the loader test.
  Goban::nbSeenPattern.assign(121, std::vector<int>(N, 0));
  Goban::nbSuccessPattern.assign(121, std::vector<int>(N, 0));
  Goban::nbSeenPattern[row][code] = Goban::maxPatternCount;
  Goban::nbSuccessPattern[row][code] = Goban::maxPatternCount;
  // Counting a success at the largest count must raise neither table, which keeps success from
  // passing seen.
  board.countPatternOccurrence(point, code, true);
  EXPECT_EQ(Goban::nbSeenPattern[row][code], Goban::maxPatternCount);
  EXPECT_EQ(Goban::nbSuccessPattern[row][code], Goban::maxPatternCount);
  // At max/max the success ratio is exactly 1.
  EXPECT_DOUBLE_EQ(board.successForLocation(point), 1.0);
  // The static tables are cleared so later tests do not inherit the saturated entries.
  Goban::nbSeenPattern.clear();
  Goban::nbSuccessPattern.clear();
}
