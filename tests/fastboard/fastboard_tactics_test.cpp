// Tactical queries of the fast board: self-atari, saving strings in atari, pattern values at
// the ko point, ko-like captures, ownership and distances by group.

#include <gtest/gtest.h>

#include "fastboardfixture.h"

namespace Zelk::FastBoardTest {
namespace {

using Tactics = FastBoardFixture;

TEST_F(Tactics, SelfAtariCounts)
{
  struct Case
  {
    const char* what;
    std::vector<std::string> rows;
    int row, column, expected;
  };
  const Case cases[] = {
      {"two empty neighbours", {"OOO", "O..", "O.."}, 1, 1, 0},
      {"fills the second-to-last liberty of a three-stone string", {".XXX.O", ".OOOOO"}, 0, 4, 4},
      {"a one-liberty string touching twice counts twice", {"XXO", "X.O", "OOO"}, 1, 1, 7},
      {"a capture is never a self-atari", {".OX", "OX.", "X.."}, 0, 0, 0},
      {"joined string's other liberty elsewhere", {".XX....", ".OOO..."}, 0, 3, 0},
      {"joined string's other liberty is the empty neighbour", {"..O....", "..OXXO.", "...OO.."}, 0, 3, 3},
  };
  for (const Case& c : cases) {
    FastBoard board;
    setUp(board, padded9(c.rows), true);
    EXPECT_EQ(board.isSelfAtari(at(c.row, c.column), 0), c.expected) << c.what;
  }
}

TEST_F(Tactics, TwoStringsSharingTheirTwoLiberties)
{
  // (0,1) and (1,0) both have exactly the liberties (0,0) and (1,1).
  FastBoard board;
  setUp(board, padded9({".XO", "X..", "O.."}), true);
  EXPECT_TRUE(board.areTwoStringsSharingTheSameTwoLiberties(at(0, 1), at(1, 0)));
  // Two corner stones with two liberties each, none in common.
  FastBoard corners;
  setUp(corners, padded9({"X", "", "", "", "", "", "", "", "........X"}), true);
  EXPECT_FALSE(corners.areTwoStringsSharingTheSameTwoLiberties(at(0, 0), at(8, 8)));
}

TEST_F(Tactics, SavingMoveNearTheLastMove)
{
  FastBoard board;
  // Black (1,2) in atari after white (1,3); white (2,2) is in atari at (2,3).
  setUp(board, padded9({".....", ".OXO.", ".XO..", "..X.."}), true);
  board.lastPlayedMove = at(1, 3);
  EXPECT_EQ(board.getAtariSavingMoveNearLastMove(0), at(2, 3));
  // When that capture is the ko point, nothing is proposed (the extension is on the edge).
  board.koLocation = at(2, 3);
  EXPECT_EQ(board.getAtariSavingMoveNearLastMove(0), 0);
  // Right after a pass there is no last move.
  board.koLocation = 0;
  board.lastPlayedMove = 0;
  EXPECT_EQ(board.getAtariSavingMoveNearLastMove(0), 0);
}

TEST_F(Tactics, EdgeExtensionNeedsAFriendlyStringBeside)
{
  FastBoard alone;
  // Black (0,3) in atari after white (0,4); its liberty (0,2) lies on the edge.
  setUp(alone, padded9({"...XO", "...O."}), true);
  alone.lastPlayedMove = at(0, 4);
  EXPECT_EQ(alone.getAtariSavingMoveNearLastMove(0), 0);
  FastBoard supported;
  setUp(supported, padded9({"...XO", "..XO."}), true);
  supported.lastPlayedMove = at(0, 4);
  EXPECT_EQ(supported.getAtariSavingMoveNearLastMove(0), at(0, 2));
}

TEST_F(Tactics, PatternValueIsMinusOneAtTheKoPoint)
{
  FastBoard board;
  setUp(board, padded9({".........", "....X....", "...X.X...", "....X...."}), true);
  const Location p = at(0, 0);
  const int index = board.getNumPattern(p);
  const int saved = FastBoard::simplePatternDatabase[index];
  FastBoard::simplePatternDatabase[index] = 3;
  EXPECT_EQ(board.getPatternValue(p), 3);
  board.koLocation = p;
  EXPECT_EQ(board.getPatternValue(p), -1);
  EXPECT_EQ(board.getPatternValue(at(1, 4)), -1) << "occupied";
  // White into black's eye at (2,4) captures nothing: no liberty.
  board.koLocation = 0;
  board.isBlackTurn = 0;
  EXPECT_EQ(board.getPatternValue(at(2, 4)), -1);
  FastBoard::simplePatternDatabase[index] = saved;
}

TEST_F(Tactics, KoLikeCaptureTakesExactlyOneStone)
{
  struct Case
  {
    const char* what;
    std::vector<std::string> rows;
    bool expected;
  };
  // White to play at (2,2), inside four black stones.
  const Case cases[] = {
      {"one single stone in atari", {"..O..", ".OXO.", ".X.X.", ".OX.."}, true},
      {"two single stones in atari", {"..O..", ".OXO.", "OX.X.", ".OX.."}, false},
      {"nothing in atari", {".....", "..X..", ".X.X.", "..X.."}, false},
      {"an empty neighbour", {"..O..", ".OXO.", ".X...", "..X.."}, false},
  };
  for (const Case& c : cases) {
    FastBoard board;
    setUp(board, padded9(c.rows), false);
    EXPECT_EQ(board.isKoLikeCapture(at(2, 2)), c.expected) << c.what;
  }
}

TEST_F(Tactics, OwnerAndDistancesByGroup)
{
  FastBoard board;
  setUp(board, padded9({".X.O.", "XXXO.", "....."}), true);
  EXPECT_EQ(board.getOwner(at(0, 0)), 1);
  EXPECT_EQ(board.getOwner(at(0, 1)), 1);
  EXPECT_EQ(board.getOwner(at(0, 3)), -1);
  EXPECT_EQ(board.getOwner(at(0, 2)), 0);
  EXPECT_EQ(board.getOwner(at(8, 8)), 0);

  std::vector<double> distances(FBS_handler::numberOfCells);
  board.computeDistancesByGroup(at(1, 1), distances.data());
  for (Location s : {at(0, 1), at(1, 0), at(1, 1), at(1, 2)})
    EXPECT_EQ(distances[s], 0.0);
  for (Location l : {at(0, 0), at(0, 2), at(2, 0), at(2, 1), at(2, 2)})
    EXPECT_EQ(distances[l], 1.0);
  EXPECT_EQ(distances[at(0, 3)], 1.0) << "the white string is entered at once";
  EXPECT_EQ(distances[at(1, 3)], 1.0);
  EXPECT_EQ(distances[0], -1.0);
  EXPECT_EQ(distances[at(8, 8)], 13.0);
}

TEST_F(Tactics, CaptureBorderAndFriendQueries)
{
  // White to move at (1,2): it captures the black pair (0,1)-(0,2) and the single stone (1,3).
  //   O X X O
  //   O O . X O
  //   . . O O
  FastBoard board;
  setUp(board, padded9({"OXXO", "OO.XO", "..OO."}), false);
  const Location p = at(1, 2);
  EXPECT_TRUE(board.isCaptureMove(p));
  EXPECT_EQ(board.nbCapturedStones(p), 3);
  EXPECT_EQ(board.biggestCapturedString(p), 2);
  EXPECT_EQ(board.biggestCapturedString(at(0, 1)), 0) << "occupied";
  EXPECT_EQ(board.biggestCapturedString(at(2, 4)), 0) << "captures nothing";
  EXPECT_FALSE(board.isSuicide(p)) << "a capture gives the stone liberties";
  EXPECT_TRUE(board.isAdjacentToString(p, board.stringId[at(0, 1)]));
  EXPECT_FALSE(board.isAdjacentToString(at(2, 4), board.stringId[at(0, 1)]));
  EXPECT_TRUE(board.isNextToFriendNotInAtari(p)) << "white (1,1) has liberties";
  EXPECT_FALSE(board.isNextToFriendNotInAtari(at(5, 5)));

  struct Case
  {
    int row, column, borders;
  };
  for (const Case c : {Case{0, 0, 2}, Case{0, 4, 1}, Case{4, 4, 0}, Case{8, 8, 2}, Case{8, 3, 1}}) {
    EXPECT_EQ(board.nbBorderNeighbours(at(c.row, c.column)), c.borders) << c.row << "," << c.column;
    EXPECT_EQ(board.isNextToBorder(at(c.row, c.column)), c.borders > 0) << c.row << "," << c.column;
  }

  // After the capture the taken points read as captured; stones standing do not.
  board.raiseStamps();
  ASSERT_EQ(board.playMove(p), 0);
  EXPECT_EQ(board.hasBeenCaptured(at(0, 1)), 1);
  EXPECT_EQ(board.hasBeenCaptured(at(1, 3)), 1);
  EXPECT_EQ(board.hasBeenCaptured(p), 0);
  EXPECT_EQ(board.hasBeenCaptured(at(0, 3)), 0);
}

TEST(FastBoardDeath, PoliciesOneAndTwoDoNotExist)
{
  FastBoard board;
  FBS_handler::changeSize(9);
  board.clear();
  EXPECT_DEATH(board.playOne1(), "policy 1 does not exist");
  EXPECT_DEATH(board.playOne2(3), "policy 2 does not exist");
}

TEST(FastBoardDeath, DistancesNeedAStartingPoint)
{
  FastBoard board;
  FBS_handler::changeSize(9);
  board.clear();
  std::vector<double> distances(FBS_handler::numberOfCells);
  EXPECT_DEATH(board.computeDistancesByGroup(0, distances.data()), "startingPoint>0");
}

} // namespace
} // namespace Zelk::FastBoardTest
