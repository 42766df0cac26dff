// The Goban's 3x3 pattern value, its shared memo table and the liberty comparisons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "playout/goban3x3_zk.h"

namespace Zelk {
namespace {

// Registers a main thread when none is registered. Before every test it resets the shared memo
// table, so values memoised by one test cannot change the answers of another.
class Goban3x3 : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (ThreadsManagement::nbThreads.load() == 0)
      ThreadsManagement::reset();
  }
  void SetUp() override { Goban::initiateMode2015441Tables(); }
};

// A 9x9 Goban from a diagram ('X' black, 'O' white, rows from the top), each stone played by
// its colour with passes between, then the side to move set.
Goban fromDiagram(const std::vector<std::string>& rows, bool blackToMove)
{
  // Stones are played row by row. A pass is inserted whenever the next stone's colour is not the
  // side to move, and a final pass sets blackToMove. For {"....OX"} with Black to move: pass,
  // White (0,4), Black (0,5), and no final pass.
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  for (int r = 0; r < (int)rows.size(); r++)
    for (int c = 0; c < (int)rows[r].size(); c++) {
      const char ch = rows[r][c];
      if (ch != 'X' && ch != 'O')
        continue;
      if (goban.isBlacksTurn() != (ch == 'X'))
        goban.playMoveOnGoban(0);
      // EXPECT is used because this helper returns a Goban, and ASSERT can only be used in void
      // functions.
      EXPECT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(r, c)));
    }
  if (goban.isBlacksTurn() != blackToMove)
    goban.playMoveOnGoban(0);
  return goban;
}

// The memo entry of the 3x3 window around p.
int memoOf(const Goban& board, Location p) { return Goban::getPatternMemo(board.patternRepresentation(p)); }

TEST_F(Goban3x3, PassAndOccupiedPointsAreNotInteresting)
{
  const Goban goban = fromDiagram({"", "", "", "", "....X"}, true);
  const Location stone = goban.indexOnArray(4, 4);
  // A pass is never interesting, and an occupied point has value -1 with its memo entry also -1.
  EXPECT_FALSE(goban.isInterestingMoveBy3x3Pattern(0, false));
  EXPECT_FALSE(goban.isInterestingMoveBy3x3Pattern(stone, true));
  EXPECT_EQ(goban.simplePatternValue(stone), -1);
  EXPECT_EQ(memoOf(goban, stone), -1);
  EXPECT_EQ(goban.patternRepresentation(0), 0);
}

TEST_F(Goban3x3, AdjacentOpponentCountsOnlyAgainstTwoLiberties)
{
  // Black to play at (0,3) beside a white first-line stone: value 2, nothing else.
  const Goban free = fromDiagram({"....O"}, true);
  const Location p = free.indexOnArray(0, 3);
  ASSERT_EQ(free.simplePatternValue(p), 2);
  EXPECT_FALSE(free.isInterestingMoveBy3x3Pattern(p, false)) << "the white stone has three liberties";
  // The memo stores the plain value 2. Whether the adjacent white stone is down to two liberties
  // is decided afresh for each position.
  const int index = free.patternRepresentation(p);
  EXPECT_EQ(Goban::getPatternMemo(index), 2);
  // The same 3x3 colours with the white stone down to two liberties.
  const Goban pressed = fromDiagram({"....OX"}, true);
  // Both diagrams share this 3x3 index but give different answers, so the memo entry stays 2 in
  // both cases.
  ASSERT_EQ(pressed.patternRepresentation(p), index);
  EXPECT_TRUE(pressed.isInterestingMoveBy3x3Pattern(p, false));
  EXPECT_EQ(Goban::getPatternMemo(index), 2);
}

TEST_F(Goban3x3, CheckingLibertiesNeedsAnAdjacentOpponent)
{
  // No white stone touches (4,4). With the liberty check on, the point is not interesting and its
  // memo entry stays -1.
  const Goban goban = fromDiagram({"", "", "", "", "...X"}, true);
  const Location p = goban.indexOnArray(4, 4);
  EXPECT_FALSE(goban.isInterestingMoveBy3x3Pattern(p, true));
  EXPECT_EQ(memoOf(goban, p), -1) << "left unknown";
  // The comparison fails while hasLessLibertiesThanAdjacentEnemy is false, because there is no
  // enemy stone to compare against.
  EXPECT_TRUE(goban.failsLibertyComparison(p));
  EXPECT_FALSE(goban.hasLessLibertiesThanAdjacentEnemy(p));
  EXPECT_TRUE(goban.isLibertyOfFriend(p));
  EXPECT_FALSE(goban.isLibertyOfFriend(goban.indexOnArray(0, 0)));
}

TEST_F(Goban3x3, LibertyComparisons)
{
  // Black to play at (4,4): a lone white stone at (4,5) has 4 liberties, the move would have 3.
  const Goban goban = fromDiagram({"", "", "", "", ".....O"}, true);
  const Location p = goban.indexOnArray(4, 4);
  EXPECT_TRUE(goban.failsLibertyComparison(p));
  EXPECT_TRUE(goban.hasLessLibertiesThanAdjacentEnemy(p));
  // With a black stone of 4 liberties beside the point the move has (4 - 1) + 2 = 5.
  const Goban supported = fromDiagram({"", "", "", "", "...X.O"}, true);
  EXPECT_FALSE(supported.failsLibertyComparison(p));
  EXPECT_FALSE(supported.hasLessLibertiesThanAdjacentEnemy(p));
  EXPECT_TRUE(supported.failsLibertyComparison(goban.indexOnArray(4, 5))) << "occupied";
}

TEST_F(Goban3x3, PatternIndexes)
{
  const Goban black = fromDiagram({}, true);
  const Goban white = fromDiagram({}, false);
  // At (0,4) the N, NE and NW neighbours are off the board and read 3. That gives 3*4^6 + 3*4^3 +
  // 3*4^2 = 12528, doubled to 25056. The low bit is the side to move, so White gets 25057.
  const Location top = black.indexOnArray(0, 4);
  // W 0, N 3, E 0, S 0, NE 3, NW 3, SW 0, SE 0 in base 4, W most significant.
  EXPECT_EQ(black.patternRepresentation(top), 2 * (3 * 4096 + 3 * 64 + 3 * 16));
  EXPECT_EQ(white.patternRepresentation(top), black.patternRepresentation(top) + 1);
  // Manhattan distance from (0,0) to (3,4) is 3 + 4 = 7.
  EXPECT_EQ(black.manhattanDistance(black.indexOnArray(0, 0), black.indexOnArray(3, 4)), 7);
}

TEST_F(Goban3x3, MemoizedAnswersEqualFreshOnes)
{
  // A fixed seed makes the 60-move random game the same on every run.
  GoTools::srand(3);
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  for (int move = 0; move < 60; move++) {
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++) {
        const Location p = goban.indexOnArray(r, c);
        for (bool check : {false, true}) {
          // Clearing the table makes the answer stored in fresh independent of any memo. Asking
          // again after the entry is filled must give the same answer.
          Goban::initiateMode2015441Tables();
          const bool fresh = goban.isInterestingMoveBy3x3Pattern(p, check);
          // Fill the entry without the liberty filter, then ask again.
          goban.isInterestingMoveBy3x3Pattern(p, false);
          ASSERT_EQ(goban.isInterestingMoveBy3x3Pattern(p, check), fresh) << "point " << p;
          // Once filled, an empty point's memo entry equals its simplePatternValue.
          if (goban.gobanState[p] == EMPTY) {
            ASSERT_EQ(memoOf(goban, p), goban.simplePatternValue(p));
          }
        }
      }
    std::vector<Location> legal;
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++)
        if (goban.gobanState[goban.indexOnArray(r, c)] == EMPTY && goban.isLegal(goban.indexOnArray(r, c)))
          legal.push_back(goban.indexOnArray(r, c));
    ASSERT_FALSE(legal.empty());
    // Plays a random legal move so the next round checks another position.
    ASSERT_TRUE(goban.playMoveOnGoban(legal[GoTools::zelkRand((int)legal.size())]));
  }
}

TEST_F(Goban3x3, ResetForgetsEveryValue)
{
  const Goban goban = fromDiagram({"", "", "", "", "...XO"}, true);
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      goban.isInterestingMoveBy3x3Pattern(goban.indexOnArray(r, c), false);
  // The reset sets every one of the patternMemoSize entries back to -1, including those the loop
  // above filled.
  Goban::initiateMode2015441Tables();
  for (int i = 0; i < Goban::patternMemoSize; i++)
    ASSERT_EQ(Goban::getPatternMemo(i), -1);
}

TEST_F(Goban3x3, EdgePointUnderWall)
{
  // The stones at (1,3), (1,4) and (1,5) stand over the edge point (0,4). In the second diagram
  // (1,4) is empty.
  const Goban wall = fromDiagram({"", "...XXX"}, true);
  EXPECT_TRUE(wall.isEdgePointUnderWall(wall.indexOnArray(0, 4)));
  const Goban gap = fromDiagram({"", "...X.X"}, true);
  EXPECT_FALSE(gap.isEdgePointUnderWall(gap.indexOnArray(0, 4)));
  EXPECT_FALSE(wall.isEdgePointUnderWall(wall.indexOnArray(2, 4))) << "not on the edge";
}

TEST_F(Goban3x3, SumOfStringLiberties)
{
  // Corner stone 2 liberties, edge stone 3, a pair in the middle 6.
  const Goban goban = fromDiagram({"X...O", "", "", "", "....XX"}, true);
  int nbStrings = -1;
  EXPECT_EQ(goban.sumOfStringLiberties(nbStrings), 11);
  EXPECT_EQ(nbStrings, 3);
  const Goban empty = fromDiagram({}, true);
  // nbStrings is overwritten rather than added to, so it goes from 3 to 0.
  EXPECT_EQ(empty.sumOfStringLiberties(nbStrings), 0);
  EXPECT_EQ(nbStrings, 0);
}

TEST(Goban3x3SortKeys, LargerValuesSortFirstAndBothPartsComeBack)
{
  struct Case
  {
    int index;
    double value;
  };
  // The round trips cover index 0 and 1023, a negative value and fractional values.
  const Case cases[] = {{0, 0.0}, {1023, 0.0}, {5, 3.5}, {17, -2.25}, {512, 39.0}};
  for (const Case& c : cases) {
    const double key = (double)packValueAndIndex(c.index, c.value);
    EXPECT_EQ(unpackIndex(key), c.index) << c.index << " " << c.value;
    EXPECT_DOUBLE_EQ((double)unpackValue(key), c.value) << c.index << " " << c.value;
  }
  EXPECT_LT(packValueAndIndex(900, 2.0), packValueAndIndex(0, 1.0)) << "the larger value first";
  EXPECT_LT(packValueAndIndex(3, 1.0), packValueAndIndex(4, 1.0)) << "ties by the smaller index";
}

TEST(Goban3x3Death, CallerErrorsEndTheProcess)
{
  // This test has no fixture, so it registers the main thread itself.
  if (ThreadsManagement::nbThreads.load() == 0)
    ThreadsManagement::reset();
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  ASSERT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(4, 4)));
  // The cell just before (0,0) in the array is not a board point, so patternRepresentation stops
  // on its assertion. isLibertyOfFriend stops the same way when given an occupied point.
  EXPECT_DEATH(goban.patternRepresentation(goban.indexOnArray(0, 0) - 1), "gobanState\\[location\\]!=3");
  EXPECT_DEATH(goban.isLibertyOfFriend(goban.indexOnArray(4, 4)), "gobanState\\[location\\]==0");
}

} // namespace
} // namespace Zelk
