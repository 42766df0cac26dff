// The learning-data modes through the zelk binary: examples of recorded games (one with handicap
// stones) in an ARFF file and as a names/data pair, pattern statistics of recorded games, and the
// settings and files that stop a mode before it writes anything.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace learningmodes_test {

namespace {

std::vector<std::string> learning(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--test", "generateLearningPlayer", "--proGames", "1",
                                   "--gobanSize", "9", "--fileList", "list"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

int wordCount(const std::string& line, char separator)
{
  int count = 1;
  for (char c : line)
    count += c == separator;
  return count;
}

// Two 9x9 records, the second with two handicap stones (white moves first), and their list with a
// blank line and a long line naming a missing record.
void writeGames(const std::string& dir)
{
  std::ofstream(dir + "/even.sgf") << "(;GM[1]FF[4]SZ[9]KM[7.5];B[ee];W[fd];B[fe];W[ed];B[dc];W[gf];B[tt])";
  std::ofstream(dir + "/handicap.sgf") << "(;GM[1]FF[4]SZ[9]HA[2]AB[cc][gg];W[ee];B[ed];W[fe];B[de])";
  std::ofstream(dir + "/list") << "even.sgf\n\n" << std::string(3000, 'x') << ".sgf\nhandicap.sgf\n";
}

} // namespace

TEST(LearningModes, RecordedGamesGiveArffExamples)
{
  const TestDirectory scratch("learning_arff");
  writeGames(scratch.path);
  const ZelkRun run = runZelk(learning({"--onlyNear", "0", "--nameOfLearningOuputFile", "res.arff"}), "",
                              scratch.path, 60);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("cannot be opened"), std::string::npos) << "the missing record is reported: " << run.err;
  const std::vector<std::string> lines = linesOf(readWholeFile(scratch.path + "/res.arff"));
  ASSERT_GT(lines.size(), 25u);
  EXPECT_EQ(lines[0], "@RELATION rel");
  EXPECT_EQ(lines[2], "@ATTRIBUTE a0 {0,1,2,3}");
  EXPECT_EQ(lines[17], "@ATTRIBUTE b7 {0,1,2,3}");
  EXPECT_EQ(lines[18], "@ATTRIBUTE distance {0,1,2,3,4}");
  EXPECT_EQ(lines[22], "@data");
  int positives = 0, negatives = 0;
  for (size_t i = 23; i < lines.size(); i++) {
    ASSERT_EQ(wordCount(lines[i], ' '), 18) << lines[i];
    (lines[i].back() == '1' ? positives : negatives)++;
  }
  // Every move but the final pass of the first game, and the four of the handicap game: the
  // handicap record replayed from its stones (else its moves would not all be white's and black's
  // in turn on the same points).
  EXPECT_EQ(positives, 6 + 4);
  EXPECT_GT(negatives, 0);
}

TEST(LearningModes, PatternStatisticsOfRecordedGames)
{
  const TestDirectory scratch("learning_patterns");
  writeGames(scratch.path);
  const ZelkRun run = runZelk(learning({"--method", "1", "--onlyNear", "0", "--nameOfLearningOuputFile", "stats"}),
                              "", scratch.path, 60);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("count 0, successCount 7"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("count 2, successCount 11"), std::string::npos) << run.out;
  const std::vector<std::string> lines = linesOf(readWholeFile(scratch.path + "/stats"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "131072");
}

TEST(LearningModes, RefusedSettingsAndFilesWriteNothing)
{
  const TestDirectory scratch("learning_refusals");
  writeGames(scratch.path);
  struct Case
  {
    std::vector<std::string> words;
    const char* text; // in the message
  };
  const Case cases[] = {
      {{"--patternSize", "4"}, "patternSize"},
      {{"--typeOfRepresentation", "3"}, "typeOfRepresentation"},
      {{"--typeOfRepresentation", "2"}, "board size 9"},
      {{"--typeOfRepresentation", "1", "--nameOfLearningOuputFile", "res.arff"}, "ARFF"},
      {{"--method", "2"}, "method"},
      {{"--fileList", "nolist"}, "nolist"},
      {{"--nameOfLearningOuputFile", "no/such/dir/res"}, "no/such/dir/res"},
      {{"--gobanSize", "7"}, "of size 9, not 7x7"}, // both records are reported and skipped
  };
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(learning(c.words), "", scratch.path, 60);
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.text << ": " << run.err;
    if (std::string(c.text) != "of size 9, not 7x7") {
      EXPECT_EQ(run.status, 1) << c.text;
    }
  }
  // The playouts of a stored position need the positions.
  const ZelkRun run = runZelk({"--mode", "test", "--test", "generateLearningSimulationPlayer"}, "", scratch.path, 60);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("resPositions"), std::string::npos) << run.err;
  EXPECT_FALSE(std::ifstream(scratch.path + "/resLearning.names").good());
}

// A list saved with a UTF-8 mark before its first line still gives its first record; a line of a
// megabyte is named in a message cut short, not echoed whole.
TEST(LearningModes, AListWithAByteOrderMarkGivesItsFirstRecordAndALongLineIsCutInMessages)
{
  const TestDirectory scratch("learning_list_text");
  writeGames(scratch.path);
  const std::string longName(1 << 20, 'y');
  std::ofstream(scratch.path + "/list") << "\xEF\xBB\xBF" "even.sgf\n" << longName << ".sgf\n";
  const ZelkRun run = runZelk(learning({"--onlyNear", "0", "--nameOfLearningOuputFile", "res.arff"}), "",
                              scratch.path, 60);
  ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.err.find("even.sgf"), std::string::npos) << run.err.substr(0, 2000);
  EXPECT_NE(run.out.find("game records: 1 read whole, 1 skipped"), std::string::npos) << run.out;
  EXPECT_LT(run.err.size(), 2000u);
  EXPECT_NE(run.err.find("yyy... (1048580 bytes) cannot be opened; skipped"), std::string::npos)
      << run.err.substr(0, 2000);
}

} // namespace learningmodes_test
