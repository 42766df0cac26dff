// The hand-drawn small patterns: the diagram file, the eight orientations, matching, and the
// compiled tree, which must answer as the patterns tried one by one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"
#include "knowledge/spdecisiontree_zk.h"

using namespace Zelk;

namespace {

class SmallPatternsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/smallpatterns_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  // Writes text to a file of the test directory and returns its path.
  std::string file(const std::string& name, const std::string& text) const
  {
    const std::string path = directory + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Loads text into db with minPatternSize; the loader's result.
  bool load(SmallPatternsDatabase& db, const std::string& text, int minPatternSize = 0, std::string* why = nullptr)
  {
    return db.loadFromFile(file("p.db", text).c_str(), minPatternSize, why);
  }
  std::string directory;
};

// A board from rows of '.', 'X' (black) and 'O' (white); side to move toMove.
Goban diagram(const std::vector<std::string>& rows, StoneColor toMove)
{
  const int size = int(rows.size());
  Goban goban(size, size);
  GobanLocation::resize(goban);
  for (int r = 0; r < size; r++)
    for (int c = 0; c < size; c++)
      if (rows[r][c] != '.') {
        goban.playerColor = rows[r][c] == 'X' ? BLACK : WHITE;
        EXPECT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(r, c))) << r << "," << c;
      }
  goban.playerColor = toMove;
  return goban;
}

// The points of goban the store accepts, as a diagram of '+' (accepted) and '-'.
std::string accepted(const SmallPatternsDatabase& db, const Goban& goban)
{
  std::string text;
  for (int r = 0; r < goban.heightOfGoban; r++) {
    for (int c = 0; c < goban.widthOfGoban; c++)
      text += db.classify(goban, goban.indexOnArray(r, c)) ? '+' : '-';
    text += '\n';
  }
  return text;
}

std::string printed(const SmallPatternsDatabase& db)
{
  std::string text;
  GoTools::TextCapture capture(text);
  const int mode = GoTools::getPrintMode();
  GoTools::setPrintMode(-1);
  db.print();
  GoTools::setPrintMode(mode);
  return text;
}

TEST(SmallPatternsStore, TheProgramWideStoreStartsEmpty)
{
  EXPECT_TRUE(smallPatternsDatabase.patterns.empty());
  EXPECT_EQ(smallPatternsDatabase.tree, nullptr);
}

TEST_F(SmallPatternsTest, OtherMoveOwnMakesEightOrientationsThatMatchAlongALine)
{
  SmallPatternsDatabase db;
  ASSERT_TRUE(load(db, "Pattern cut\n\nX*O\n\n"));
  ASSERT_EQ(db.patterns.size(), 8u);
  EXPECT_EQ(db.patterns[0].toMatch, (std::vector<int>{1, 2}));
  EXPECT_EQ(db.patterns[0].positionsDiffX, (std::vector<int>{0, 0}));
  EXPECT_EQ(db.patterns[0].positionsDiffY, (std::vector<int>{-1, 1}));
  EXPECT_EQ(db.patterns[7].name, "cut");
  // White to move: X is an other stone, O an own one.
  const Goban goban = diagram({".......",
                               ".X.O...",
                               ".......",
                               "...X...",
                               "...O.O.",
                               "...X...",
                               "......."},
                              WHITE);
  const std::string expected = "-------\n"
                               "--+----\n"
                               "---+---\n"
                               "-------\n"
                               "-------\n"
                               "-------\n"
                               "-------\n";
  // (1,2) between other and own, (2,3) between own and other; (4,4) has own on both sides.
  EXPECT_EQ(accepted(db, goban), expected);
  db.buildTreeFromPatterns();
  EXPECT_EQ(accepted(db, goban), expected);
  // Seen from black, the same stones give the reversed line: still a match.
  const Goban black = diagram({"X.O", "...", "..."}, BLACK);
  EXPECT_TRUE(db.classify(black, black.indexOnArray(0, 1)));
}

TEST_F(SmallPatternsTest, TheFileFormatDecidesWhichDiagramsAreKept)
{
  struct Case {
    const char* what;
    const char* text;
    int minPatternSize;
    size_t patterns;         // orientations kept
    std::vector<int> first;  // element codes of the first orientation
  };
  const Case cases[] = {
      {"name word must be exactly Pattern", "Patterns a\n\nX*\n\nfoo Pattern b\n\n*O\n", 0, 0, {}},
      {"comments, then one dropped line", "Pattern a\n# c\n#d\nignored\n.*o\n", 0, 8, {0, 4}},
      {"a row right after the name is dropped", "Pattern a\nX*\nO*\n", 0, 8, {2}},
      {"the top-left star is the move point", "Pattern a\n\n.X\n*.*\n", 0, 8, {0, 1, 0}},
      {"only star and question marks", "Pattern a\n\n?*?\n", 0, 8, {}},
      {"kept at minPatternSize -1 too", "Pattern a\n\n?*?\n", -1, 8, {}},
      {"two elements under minPatternSize 3", "Pattern a\n\nX*O\n", 3, 0, {}},
      {"a diagram without star adds nothing", "Pattern a\n\nX.O\n", 0, 0, {}},
      {"the last diagram ends with the file", "Pattern a\n\n|*", 0, 8, {5}},
      {"a blank-led line ends the diagram", "Pattern a\n\n*O junk\n X\n", 0, 8, {2}},
  };
  for (const Case& c : cases) {
    SmallPatternsDatabase db;
    EXPECT_TRUE(load(db, c.text, c.minPatternSize)) << c.what;
    EXPECT_EQ(db.patterns.size(), c.patterns) << c.what;
    if (!db.patterns.empty()) {
      EXPECT_EQ(db.patterns[0].toMatch, c.first) << c.what;
    }
  }
  // "|*" ends with the file: pattern b is read after it.
  SmallPatternsDatabase two;
  ASSERT_TRUE(load(two, "Pattern a\n\n|*\n\nPattern b\n\nx*"));
  EXPECT_EQ(two.patterns.size(), 16u);
  // A second file replaces the first.
  ASSERT_TRUE(load(two, "Pattern c\n\n*\n"));
  EXPECT_EQ(two.patterns.size(), 8u);
  EXPECT_EQ(two.patterns[0].name, "c");
}

std::string repeated(const std::string& text, int times)
{
  std::string result;
  for (int i = 0; i < times; i++)
    result += text;
  return result;
}

TEST_F(SmallPatternsTest, ABadFileLeavesAnEmptyStoreAndSaysWhere)
{
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a character outside the table", "Pattern a\n\n.*\nQ.\n", "p.db: line 8: diagram character 'Q' of pattern a"},
      {"a carriage return", "Pattern a\n\n.*\r\n", "p.db: line 7: diagram character code 13"},
      {"a line too long", "Pattern a\n\n" + std::string(100001, '.') + "\n", "p.db: line 7: longer than 100000"},
      {"a row wider than a board with its edges", "Pattern wide\n\n" + std::string(21, '.') + "*\n",
       "p.db: line 7: the diagram of pattern wide is larger than 21x21"},
      {"a diagram taller than a board with its edges", "Pattern tall\n\n*\n" + repeated(".\n", 21),
       "p.db: line 28: the diagram of pattern tall is larger than 21x21"},
  };
  for (const Case& c : cases) {
    SmallPatternsDatabase db;
    ASSERT_TRUE(load(db, "Pattern z\n\n*O\n"));
    std::string why;
    EXPECT_FALSE(load(db, "Pattern ok\n\nX*\n\n" + c.text, 0, &why)) << c.what;
    EXPECT_TRUE(db.patterns.empty()) << c.what;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
  }
  SmallPatternsDatabase db;
  std::string why;
  EXPECT_FALSE(db.loadFromFile((directory + "/missing.db").c_str(), 0, &why));
  EXPECT_NE(why.find("missing.db"), std::string::npos);
  const Goban empty = diagram(std::vector<std::string>(5, "....."), BLACK);
  EXPECT_FALSE(db.classify(empty, empty.indexOnArray(0, 0)));
}

TEST_F(SmallPatternsTest, DiagramsAsLargeAsABoardAreReadAndTreesAreBounded)
{
  // The largest diagram: 21 columns and rows, the move point in a corner of a board's edges.
  SmallPatternsDatabase db;
  std::string why;
  ASSERT_TRUE(load(db, "Pattern corner\n\n*" + std::string(20, '-') + "\n" + repeated("|\n", 20), 0, &why)) << why;
  ASSERT_EQ(db.patterns.size(), 8u);
  EXPECT_EQ(db.patterns[0].toMatch.size(), 40u);

  // A row of empty points: every split sets the three other arms aside into all four children, so
  // that the tree grows quickly with each point. The build stops where its budget ends.
  ASSERT_TRUE(load(db, "Pattern row\n\n" + std::string(4, '.') + "*\n", 0, &why)) << why;
  long nodesLeft = SmallPatternsDatabase::maxTreeNodes;
  std::unique_ptr<SPDecisionTreeNode> root(SmallPatternsDatabase::buildTree(db.patterns, nodesLeft));
  ASSERT_NE(root, nullptr);
  const long needed = root->nodeCount();
  EXPECT_EQ(nodesLeft, SmallPatternsDatabase::maxTreeNodes - needed);
  nodesLeft = needed;
  EXPECT_NE(std::unique_ptr<SPDecisionTreeNode>(SmallPatternsDatabase::buildTree(db.patterns, nodesLeft)), nullptr);
  nodesLeft = needed - 1;
  EXPECT_EQ(std::unique_ptr<SPDecisionTreeNode>(SmallPatternsDatabase::buildTree(db.patterns, nodesLeft)), nullptr);
  EXPECT_TRUE(db.buildTreeFromPatterns(&why)) << why;
  EXPECT_EQ(db.tree->root->nodeCount(), needed);
}

TEST_F(SmallPatternsTest, EdgeCellsMatchOnlyOffTheBoardAndAColumnPastTheEdgeIsOff)
{
  // Off the board four points away, in any of the eight turns: everywhere but the centre of 9x9.
  SmallPatternsDatabase edge;
  ASSERT_TRUE(load(edge, "Pattern edge\n\n*???|\n"));
  const Goban goban = diagram(std::vector<std::string>(9, "........."), BLACK);
  std::string expected;
  for (int r = 0; r < 9; r++)
    expected += r == 4 ? "++++-++++\n" : "+++++++++\n";
  EXPECT_EQ(accepted(edge, goban), expected);
  edge.buildTreeFromPatterns();
  EXPECT_EQ(accepted(edge, goban), expected);
  // Three columns right of the last column is off the board, not the next row's first point.
  SmallPatternsDatabase stone;
  ASSERT_TRUE(load(stone, "Pattern s\n\n*??X\n"));
  const Goban wrapped = diagram({"......", "X.....", "......", "......", "......", "......"}, WHITE);
  EXPECT_FALSE(stone.classify(wrapped, wrapped.indexOnArray(0, 5)));
  stone.buildTreeFromPatterns();
  EXPECT_FALSE(stone.classify(wrapped, wrapped.indexOnArray(0, 5)));
  EXPECT_TRUE(stone.classify(wrapped, wrapped.indexOnArray(1, 3)));
}

TEST_F(SmallPatternsTest, TreesOfTheSmallestStores)
{
  SmallPatternsDatabase none;
  none.buildTreeFromPatterns();
  EXPECT_EQ(printed(none), "dx 0, dy 0, s -1\n");
  const Goban empty = diagram(std::vector<std::string>(5, "....."), BLACK);
  EXPECT_FALSE(none.classify(empty, empty.indexOnArray(1, 1)));

  SmallPatternsDatabase anything;
  ASSERT_TRUE(load(anything, "Pattern any\n\n?*\n"));
  anything.buildTreeFromPatterns();
  EXPECT_EQ(anything.tree->root->status, -2);
  const Goban full = diagram({"X....", ".....", ".....", ".....", "....."}, BLACK);
  EXPECT_EQ(accepted(anything, full), "+++++\n+++++\n+++++\n+++++\n+++++\n");

  // '.' left of '*': true exactly where some orthogonal neighbour is empty.
  SmallPatternsDatabase liberty;
  ASSERT_TRUE(load(liberty, "Pattern lib\n\n.*\n"));
  liberty.buildTreeFromPatterns();
  const Goban goban = diagram({".XO..",
                               "X.X..",
                               "OXO..",
                               ".....",
                               "....."},
                              BLACK);
  EXPECT_EQ(accepted(liberty, goban), "-++++\n"
                                       "+-+++\n"
                                       "+++++\n"
                                       "+++++\n"
                                       "+++++\n");
  const std::string text = printed(liberty);
  EXPECT_NE(text.find("Pattern lib\nmatch 0 i=0, j=-1\n"), std::string::npos);
  EXPECT_NE(text.find("|   dx "), std::string::npos);
}

// A random diagram of three columns and one to three rows, '*' in the middle of its last row but
// one: every element is a neighbour of the move point, which keeps the tree small (a tree tests
// every offset that some pattern still needs, whatever the others hold).
std::string randomDiagram(std::mt19937& random)
{
  const char cells[] = ".XOxo|??";
  const int height = 1 + random() % 3, starRow = height == 1 ? 0 : 1;
  std::string text;
  for (int r = 0; r < height; r++) {
    for (int c = 0; c < 3; c++)
      text += r == starRow && c == 1 ? '*' : cells[random() % 8];
    text += '\n';
  }
  // A diagram without elements would match everywhere and leave nothing to compare.
  if (text.find_first_of(".XOxo|") == std::string::npos)
    text[0] = 'X';
  return text;
}

TEST_F(SmallPatternsTest, TheTreeAnswersAsThePatternsTriedOneByOne)
{
  std::mt19937 random(12345);
  for (int nbDiagrams : {1, 2, 5, 20, 60}) {
    std::string text;
    for (int d = 0; d < nbDiagrams; d++)
      text += "Pattern p" + std::to_string(d) + "\n\n" + randomDiagram(random) +
              "\n";
    SmallPatternsDatabase db;
    ASSERT_TRUE(load(db, text));
    std::vector<Goban> boards;
    for (int b = 0; b < 6; b++) {
      const int size = b < 3 ? 5 : 9;
      Goban goban(size, size);
      GobanLocation::resize(goban);
      for (int m = 0; m < size * size / 2; m++) {
        goban.playerColor = random() % 2 ? BLACK : WHITE;
        const int r = random() % size, c = random() % size;
        if (goban.isLegal(goban.indexOnArray(r, c)))
          goban.playMoveOnGoban(goban.indexOnArray(r, c));
      }
      goban.playerColor = b % 2 ? BLACK : WHITE;
      boards.push_back(goban);
    }
    std::vector<std::string> byPatterns;
    for (const Goban& g : boards) {
      GobanLocation::resize(g);
      byPatterns.push_back(accepted(db, g));
    }
    db.buildTreeFromPatterns();
    ASSERT_EQ(db.tree->root->status, 0);
    for (size_t b = 0; b < boards.size(); b++) {
      GobanLocation::resize(boards[b]);
      EXPECT_EQ(accepted(db, boards[b]), byPatterns[b]) << nbDiagrams << " diagrams, board " << b << "\n" << text;
    }
  }
}

} // namespace
