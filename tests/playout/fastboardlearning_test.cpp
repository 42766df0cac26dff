// The learning run of the fast board's pattern table: Goban and fast board side by side, the
// learnt values, and the "precomputedValuesTmp" file format.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fastboard/fastboard_zk.h"
#include "fastboard/fastboardlearning_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "scratchfolder.h"

namespace Zelk {
namespace {

struct TableRun {
  int first, end, value;
};

// The runs of one table in the file, in order.
std::vector<TableRun> readSection(const std::vector<std::string>& lines, const std::string& name)
{
  const std::regex line("for \\(int i=(\\d+);i<(\\d+);i\\+\\+\\) " + name + "\\[i\\]=(-?\\d+);");
  std::vector<TableRun> runs;
  std::smatch m;
  for (const std::string& l : lines)
    if (std::regex_match(l, m, line))
      runs.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
  return runs;
}

// The runs tile 0..size, neighbours differ, and they give back the table.
void expectRunsOf(const std::vector<TableRun>& runs, const int* table, int size)
{
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front().first, 0);
  EXPECT_EQ(runs.back().end, size);
  for (size_t i = 0; i < runs.size(); i++) {
    ASSERT_LT(runs[i].first, runs[i].end);
    if (i > 0) {
      EXPECT_EQ(runs[i].first, runs[i - 1].end);
      EXPECT_NE(runs[i].value, runs[i - 1].value);
    }
    for (int k = runs[i].first; k < runs[i].end; k++)
      ASSERT_EQ(table[k], runs[i].value) << "entry " << k;
  }
}

class FastBoardLearningTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved.assign(FastBoard::simplePatternDatabase, FastBoard::simplePatternDatabase + FastBoard::patternTableSize);
    savedSize = FBS_handler::size;
  }
  void TearDown() override
  {
    std::copy(saved.begin(), saved.end(), FastBoard::simplePatternDatabase);
    FBS_handler::changeSize(savedSize);
  }
  std::vector<int> saved;
  int savedSize = 9;
  const Testing::ScratchFolder scratch{"learning"};
  const std::string file = scratch.file("precomputedValuesTmp");
  const char* fileName = file.c_str();
};

TEST_F(FastBoardLearningTest, LearntValuesAgreeWithTheBuiltInTableAndTheFileHoldsThem)
{
  std::vector<int> builtInValues(FastBoard::patternTableSize), builtInPattern(FastBoard::patternTableSize),
      builtIn4(512);
  FastBoard::initiateSimplePatternDatabaseFromFile(builtInValues.data(), builtIn4.data(), builtInPattern.data());

  for (int size : {9, 13}) {
    FBS_handler::changeSize(size);
    for (int i = 0; i < FastBoard::patternTableSize; i++)
      FastBoard::simplePatternDatabase[i] = -1;
    FastBoard::computePrecomputedValues4(FastBoard::precomputedValues4);
    FastBoardLearning::learn(size == 9 ? 300 : 60, fileName);

    // The built-in table assumes that the string on the cut shape's diagonal is not in atari;
    // a game that met the shape with that string in atari learns the value without its shape
    // bit. Any other difference is a fault of one of the two boards.
    int learnt = 0;
    for (int i = 0; i < FastBoard::patternTableSize; i++) {
      const int v = FastBoard::simplePatternDatabase[i];
      if (v == -1)
        continue;
      learnt++;
      if (v != builtInPattern[i]) {
        EXPECT_TRUE((builtInPattern[i] & 1) == 1 && v == builtInPattern[i] - 1)
            << "size " << size << ", index " << i << ": learnt " << v << ", built in " << builtInPattern[i];
      }
    }
    EXPECT_GT(learnt, 1000) << "size " << size;

    std::ifstream in(fileName);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
      lines.push_back(l);
    const std::vector<TableRun> pattern = readSection(lines, "simplePatternDatabase");
    const std::vector<TableRun> values = readSection(lines, "precomputedValues");
    const std::vector<TableRun> values4 = readSection(lines, "precomputedValues4");
    EXPECT_EQ(pattern.size() + values.size() + values4.size(), lines.size());
    expectRunsOf(pattern, FastBoard::simplePatternDatabase, FastBoard::patternTableSize);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(lines[pattern.size()], "for (int i=0;i<131072;i++) precomputedValues[i]=0;");
    expectRunsOf(values4, FastBoard::precomputedValues4, 512);
  }
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

TEST(FastBoardLearningGames, FullRunLengthByBoardSize)
{
  const int saved = FBS_handler::size;
  for (auto [size, games] : {std::pair{9, 20000}, std::pair{13, 9585}, std::pair{19, 4487}}) {
    FBS_handler::changeSize(size);
    EXPECT_EQ(FastBoardLearning::defaultNumberOfGames(), games) << "size " << size;
  }
  FBS_handler::changeSize(saved);
}

} // namespace
} // namespace Zelk
