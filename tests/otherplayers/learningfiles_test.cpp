// The learning player's files: the ARFF and names/data headers and records, passes, appending
// after a fresh start, and the whole-board classes.
#include <string>
#include <vector>

#include "otherplayers/learningsimulationplayer_zk.h"
#include "otherplayers_helpers.h"

using namespace Zelk;
using namespace ZelkTest;

namespace {

std::vector<std::string> split(const std::string& line, char separator)
{
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == separator) {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  words.push_back(word);
  return words;
}

// Black E5, white E6; black to play: the examples of black's moves C3, pass and D5.
struct LearningFilesTest : OtherPlayersTest
{
  void SetUp() override
  {
    OtherPlayersTest::SetUp();
    playAll(goban, {"E5", "E6"});
    positions = {goban, goban, goban};
    moves = {at(goban, "C3"), 0, at(goban, "D5")};
  }
  Goban goban{9, 9};
  std::vector<Goban> positions;
  std::vector<int> moves;
  TestDirectory scratch{"learning_files"};
};

} // namespace

TEST_F(LearningFilesTest, ArffHeaderThenOneBlankSeparatedLinePerMoveOtherThanAPass)
{
  const LearningSimulationPlayer player(3, 0);
  const std::string name = scratch.path + "/res.arff";
  ASSERT_TRUE(player.saveAllResults(name.c_str(), positions, moves, 1.0, false, true));
  const std::vector<std::string> lines = linesOf(readWholeFile(name));
  std::vector<std::string> expected = {"@RELATION rel", ""};
  for (const char* letter : {"a", "b"})
    for (int i = 0; i < 8; i++)
      expected.push_back("@ATTRIBUTE " + std::string(letter) + std::to_string(i) + " {0,1,2,3}");
  for (const char* line : {"@ATTRIBUTE distance {0,1,2,3,4}", "", "@ATTRIBUTE class {0,1}", "", "@data"})
    expected.push_back(line);
  ASSERT_EQ(lines.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  for (size_t i = expected.size(); i < lines.size(); i++) {
    const std::vector<std::string> values = split(lines[i], ' ');
    ASSERT_EQ(values.size(), 18u) << lines[i];
    EXPECT_EQ(values.back(), "1");
  }
  // D5 touches black's E5 (code 1) and lies one diagonal step from white's E6: distance class 2.
  EXPECT_EQ(split(lines.back(), ' ')[16], "2");
}

TEST_F(LearningFilesTest, NamesAndDataAppendAfterOneFreshStart)
{
  const LearningSimulationPlayer player(3, 0);
  const std::string name = scratch.path + "/res";
  ASSERT_TRUE(player.saveAllResults(name.c_str(), positions, moves, 1.0, false, false));
  ASSERT_TRUE(player.saveAllResults(name.c_str(), positions, moves, 0.0, true, false));
  std::string names;
  for (int i = 0; i < 8; i++)
    names += "a" + std::to_string(i) + ",integer,discrete\n";
  for (int i = 0; i < 8; i++)
    names += "b" + std::to_string(i) + ",integer,continuous\n";
  names += "distance,integer,continuous\nclass,integer,class\n";
  EXPECT_EQ(readWholeFile(name + ".names"), names);
  std::vector<std::string> data = linesOf(readWholeFile(name + ".data"));
  ASSERT_EQ(data.size(), 4u);
  for (size_t i = 0; i < data.size(); i++) {
    const std::vector<std::string> values = split(data[i], ',');
    ASSERT_EQ(values.size(), 18u) << data[i];
    EXPECT_EQ(values.back(), i < 2 ? "1" : "0");
  }
  // A call without append starts the pair anew.
  ASSERT_TRUE(player.saveAllResults(name.c_str(), positions, moves, 0.0, false, false));
  EXPECT_EQ(linesOf(readWholeFile(name + ".data")).size(), 2u);
}

TEST_F(LearningFilesTest, TheOtherRepresentationsAndTheirNames)
{
  const std::string name = scratch.path + "/res";
  // Type 1: 8 + 8 codes, x, y and three pairs of differences; named as such.
  const LearningSimulationPlayer near(3, 1);
  ASSERT_TRUE(near.saveAllResults(name.c_str(), positions, moves, 1.0, false, false));
  const std::vector<std::string> names = linesOf(readWholeFile(name + ".names"));
  ASSERT_EQ(names.size(), 8u + 8u + 8u + 1u);
  EXPECT_EQ(names[16], "x,integer,continuous");
  EXPECT_EQ(names[23], "dylll,integer,continuous");
  for (const std::string& line : linesOf(readWholeFile(name + ".data")))
    EXPECT_EQ(split(line, ',').size(), 25u) << line;

  // Type 2: the whole board, 81 + 81 values, the class the move's index in the chosen frame.
  const LearningSimulationPlayer board(9, 2);
  ASSERT_TRUE(board.saveAllResults(name.c_str(), positions, moves, 1.0, false, false));
  EXPECT_EQ(linesOf(readWholeFile(name + ".names")).size(), 81u + 81u + 1u);
  const std::vector<std::string> data = linesOf(readWholeFile(name + ".data"));
  ASSERT_EQ(data.size(), 2u);
  for (const std::string& line : data) {
    const std::vector<std::string> values = split(line, ',');
    ASSERT_EQ(values.size(), 163u);
    const int theClass = std::stoi(values.back());
    EXPECT_GE(theClass, 0);
    EXPECT_LE(theClass, 80);
  }
}

TEST_F(LearningFilesTest, SettingsThatDescribeNoExampleAndAFileThatCannotBeWritten)
{
  struct Case
  {
    int patternSize, type;
    bool arff;
    const char* why; // "" accepted
  };
  const Case cases[] = {
      {3, 0, true, ""},   {5, 1, false, ""},         {9, 2, false, ""},
      {4, 0, false, "patternSize"}, {3, 3, false, "typeOfRepresentation"}, {-1, 0, false, "patternSize"},
      {5, 2, false, "board size 9"}, {3, 1, true, "ARFF"}, {9, 2, true, "ARFF"},
  };
  for (const Case& c : cases) {
    const std::string why = LearningSimulationPlayer(c.patternSize, c.type).settingsError(9, c.arff);
    if (*c.why == '\0')
      EXPECT_EQ(why, "") << c.patternSize << " " << c.type;
    else
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  const std::string missing = scratch.path + "/no/such/dir/res";
  EXPECT_FALSE(LearningSimulationPlayer(3, 0).saveAllResults(missing.c_str(), positions, moves, 1.0, false, false));
  EXPECT_FALSE(LearningSimulationPlayer(3, 0).saveAllResults(missing.c_str(), positions, moves, 1.0, true, true));
}

// The whole-board class names the move's place in the frame the board vector is written in, as
// row + column * width, rows from the top.
TEST_F(LearningFilesTest, TheWholeBoardClassIsTheMovesPlaceInTheFeaturesFrame)
{
  const LearningSimulationPlayer board(9, 2);
  struct Case
  {
    const char* what;
    std::vector<const char*> played; // before the example's move
    const char* move;
    int symmetryIsZero;              // 1: the board's own frame
    int theClass;
  };
  const Case cases[] = {
      // Every frame of the empty board is the same: the first, the board's own. B9 is row 0, column 1.
      {"black B9 on the empty board", {}, "B9", 1, 9},
      {"black J1 on the empty board", {}, "J1", 1, 8 + 8 * 9},
      // A lone black stone on A9, white to play: the smallest vector shows it last, at row 8 and
      // column 8; B8, on the diagonal through A9, then stands at row 7 and column 7.
      //   A B C            frame:  . . .
      // 9 X . .                    . O .
      // 8 . O .                    . . X
      {"white B8 next to black A9", {"A9"}, "B8", 0, 7 + 7 * 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Goban position(9, 9);
    playAll(position, c.played);
    const std::vector<Goban> positions = {position};
    const std::vector<int> moves = {at(position, c.move)};
    EXPECT_EQ(board.getRepresentation(position, moves, 0).back() == 0, c.symmetryIsZero == 1);
    const std::string name = scratch.path + "/whole";
    ASSERT_TRUE(board.saveAllResults(name.c_str(), positions, moves, 1.0, false, false));
    const std::vector<std::string> data = linesOf(readWholeFile(name + ".data"));
    ASSERT_EQ(data.size(), 1u);
    const std::vector<std::string> values = split(data[0], ',');
    ASSERT_EQ(values.size(), 163u);
    EXPECT_EQ(std::stoi(values.back()), c.theClass);
    // In the features the move's place is empty and, after a stone, the stone shows at (8, 8).
    const int row = c.theClass % 9, column = c.theClass / 9;
    EXPECT_EQ(values[row * 9 + column], "0");
    if (!c.played.empty()) {
      EXPECT_EQ(values[8 * 9 + 8], "2") << "black's stone, seen from white";
    }
  }
}
