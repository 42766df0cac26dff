// Move queries of the board (capture shapes, strings around a point, distances) and its candidate
// lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::at;
using Zelk::playtest::fromDiagram;
using Zelk::playtest::play;
using Zelk::playtest::useSize;

TEST(Queries, CaptureShapes)
{
  struct Case {
    const char* name;
    std::vector<std::string> diagram; // black to play
    const char* point;
    int captureSize;
    bool koLike, loneStone;
  };
  const std::vector<Case> cases = {
      // The white L of three stones touches E5 from the west and the north: counted twice.
      {"a string touching the point twice", {".........", ".........", "...XX....", "..XOOX...", "..XO.....",
                                             "...X.....", ".........", ".........", "........."}, "E5", 6, false, false},
      {"corner, a lone stone in atari and a string of two liberties",
       {".........", ".........", ".........", ".........", ".........", ".........", ".........", "OX.......",
        ".OX......"}, "A1", 1, true, false},
      {"corner, two lone stones in atari", {".........", ".........", ".........", ".........", ".........",
                                            ".........", "X........", "OX.......", ".OX......"}, "A1", 2, false, false},
      {"lone stone in atari on the first line", {".........", ".........", ".........", "X........", "O........",
                                                 "X........", ".........", ".........", "........."}, "B5", 1, false, false},
      {"lone stone in atari one line in", {".........", ".........", ".........", ".X.......", "XO.......", ".X.......",
                                           ".........", ".........", "........."}, "C5", 1, false, true},
      {"corner with an empty neighbour", {".........", ".........", ".........", ".........", ".........",
                                          ".........", ".........", ".X.......", ".OX......"}, "A1", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Goban goban = fromDiagram(c.diagram);
    EXPECT_EQ(goban.captureSize(at(c.point)), c.captureSize);
    EXPECT_EQ(goban.isCaptureMove(at(c.point)), c.captureSize > 0);
    EXPECT_EQ(goban.isKoLikeCapture(at(c.point)), c.koLike);
    EXPECT_EQ(goban.capturesLoneStone(at(c.point)), c.loneStone);
    EXPECT_EQ(goban.isEatingMove(at(c.point)), c.captureSize > 0);
  }
}

TEST(Queries, KoPointIsNoCaptureForTheStringTest)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"D6", "E6", "C5", "F5", "D4", "E4", "E5", "D5"});
  EXPECT_TRUE(goban.isEatingMove(at("E5")));
  EXPECT_FALSE(goban.isEatingMoveWithString(at("E5")));
  EXPECT_FALSE(goban.isEatingMoveWithString(at("D5"))); // occupied
}

TEST(Queries, StringsAroundAPoint)
{
  // White strings W (D5, 1 stone) and N (E6 E7, 2 stones); black E4 and F5.
  Goban goban = fromDiagram({".........", ".........", "....O....", "....O....", "...O.X...", "....X....",
                             ".........", ".........", "........."});
  EXPECT_EQ(goban.getLongestAdjacentString(at("E5"), BLACK), at("E6"));
  EXPECT_EQ(goban.getLongestAdjacentString(at("E5"), WHITE), at("F5")); // equal lengths: F5 comes before E4
  EXPECT_EQ(goban.getLongestAdjacentString(at("A1"), BLACK), 0);
  // From a stone: the strings of the other colour touching its string; none here.
  EXPECT_EQ(goban.getLongestAdjacentString(at("F5"), BLACK), 0);
  EXPECT_EQ(goban.getLongestAdjacentString(at("D5"), WHITE), 0);
  EXPECT_EQ(goban.getUniqueNeighbourColour(at("E5")), 0);
  EXPECT_EQ(goban.getUniqueNeighbourColour(at("D6")), WHITE);
  EXPECT_EQ(goban.getUniqueNeighbourColour(at("F4")), BLACK);
  EXPECT_EQ(goban.getUniqueNeighbourColour(at("A1")), 0);
  // Black to play: E4 and F5 are different black strings next to F4.
  EXPECT_EQ(goban.sizeOfConnectedStrings(at("F4")), 2);
  EXPECT_EQ(goban.sizeOfConnectedStrings(at("G5")), 0);
  EXPECT_FALSE(goban.isNeighbourStringOnBorder(at("E5"), WHITE));
  std::vector<Location> strings = goban.getOneLocationPerString();
  EXPECT_EQ(strings, std::vector<Location>({-at("E7"), -at("D5"), at("F5"), at("E4")}));
}

TEST(Queries, DistanceToTheNearestString)
{
  useSize(9, 9);
  Goban goban(9, 9);
  EXPECT_EQ(goban.distanceToNearestString(goban.indexOnArray(4, 4)), 4);
  EXPECT_EQ(goban.distanceToNearestString(goban.indexOnArray(0, 4)), 0);
  EXPECT_EQ(goban.distanceToNearestString(goban.indexOnArray(8, 4)), 1);
  play(goban, {"E5"});
  EXPECT_DOUBLE_EQ(goban.distanceToNearestString(goban.indexOnArray(4, 7)), 1); // three columns away, minus 2
  EXPECT_DOUBLE_EQ(goban.distanceToNearestString(goban.indexOnArray(3, 5)), std::sqrt(2.0) - 2);
}

TEST(Queries, CandidateLists)
{
  useSize(9, 9);
  Goban goban(9, 9);
  std::vector<Location> moves = goban.getNotUselessMoves();
  ASSERT_EQ(moves.size(), 81u);
  EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end()));
  EXPECT_EQ(goban.getLegalMoves(), moves);
  EXPECT_FALSE(goban.noMoreUsefulMove());
  EXPECT_EQ(goban.nbCandidateMoves(), 81);
  EXPECT_EQ(goban.getSavingMoves().size(), 0); // no last move

  play(goban, {"A1"});
  EXPECT_EQ(goban.nbCandidateMoves(), 80);
  EXPECT_EQ(goban.nbCandidateMoves(), goban.freeLocationCount());
  FastSmallVector<int, true> around = goban.getSavingMoves();
  ASSERT_EQ(around.size(), 3);
  EXPECT_EQ(around[0], at("A2"));
  EXPECT_EQ(around[1], at("B1"));
  EXPECT_EQ(around[2], at("B2"));
  std::vector<Location> free = goban.getFreeLocations();
  EXPECT_EQ(free.size(), 80u);
  EXPECT_EQ(std::count(free.begin(), free.end(), at("A1")), 0);
  for (Location p : goban.getYoseOnSideMoves())
    EXPECT_FALSE(p == at("A9") || p == at("J9") || p == at("A1") || p == at("J1")) << p;
}

TEST(Queries, NoUsefulMoveLeftWhenOnlyOwnEyesRemain)
{
  // Black to play; the only empty points are black's eyes A1 and C1... and white has none.
  Goban goban = fromDiagram({"XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX",
                             "XXXXXXXXX", "XXXXXXXXX", ".X.XXXXXX"});
  EXPECT_TRUE(goban.noMoreUsefulMove());
  EXPECT_EQ(goban.getNotUselessMoves().size(), 0u);
  EXPECT_EQ(goban.getLegalMoves(), std::vector<Location>({at("A1"), at("C1")}));
  goban.playerColor = WHITE; // white may not play inside: both points are suicide
  EXPECT_TRUE(goban.getLegalMoves().empty());
}

TEST(Queries, SetStoneThenRecalculate)
{
  useSize(9, 9);
  Goban goban(9, 9);
  goban.setStone(at("E5"), BLACK, false);
  EXPECT_FALSE(goban.gobanKeyUpdated);
  goban.setStone(at("E5"), WHITE, false); // not forced: the stone stays
  EXPECT_EQ(goban.getStateAt(at("E5")), BLACK);
  goban.setStone(1, BLACK, true); // border is never written
  EXPECT_EQ(goban.getStateAt(1), BORDER);
  goban.recalculateGobanAfterForcedChangement();
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("E5")));
  EXPECT_EQ(goban.freeLocationCount(), 80);
  goban.playMoveOnGoban(at("D5"));
  const StringInformation& s = goban.stringInformation;
  EXPECT_EQ(s.stringNumber[at("D5")], s.stringNumber[at("E5")]);
  EXPECT_EQ(s.stringLiberty[s.stringNumber[at("D5")]], 6);
  Goban copy(goban);
  copy.calculateGobanKey();
  EXPECT_EQ(goban.getGobanKey(), copy.gobanKey);
}

TEST(Queries, SmallQueriesWithoutCallers)
{
  // Black to play; the white string D6 E6 D5 has the two liberties E5 and F6.
  Goban goban = fromDiagram({".........", //
                             ".........", //
                             "...XX....", // D7 E7
                             "..XOO....", // C6 black, D6 E6 white
                             "..XO.....", // C5 black, D5 white
                             "...X.....", // D4 black
                             ".........", //
                             ".........", //
                             "X........"}); // A1 black
  // E5 touches the white string first through D5 (west).
  EXPECT_EQ(goban.sizeOfStringPutInAtari(at("E5")), 3);
  EXPECT_EQ(goban.sizeOfStringPutInAtari(at("G5")), 0);
  // F6 has three empty neighbours (F7, G6, F5) but captures nothing; B1 has two.
  EXPECT_FALSE(goban.isEatingMoveWithFreeNeighbours(at("F6")));
  EXPECT_FALSE(goban.isEatingMoveWithFreeNeighbours(at("B1")));
  EXPECT_FALSE(goban.isEatingMoveWithFreeNeighbours(PASSMOVE));
  goban.playMoveOnGoban(at("F6"));
  goban.playPassMoveOnGoban();
  // Now the white string is in atari at E5, which has only two empty neighbours (E4 and F5).
  EXPECT_FALSE(goban.isEatingMoveWithFreeNeighbours(at("E5")));

  for (Location p : goban.getHanePatternMoves())
    EXPECT_FALSE(goban.isOnBorder(p)) << p;
  for (Location p : goban.getEdgePatternMoves())
    EXPECT_FALSE(goban.isOnBorder(p)) << p;

  Bitmap stones;
  goban.getStoneBitmap(stones);
  EXPECT_EQ(GobanBitmap::getSize(stones), goban.nbStones());
  EXPECT_TRUE(GobanBitmap::isEqual(goban.locationsToBitmap({at("A1")}), [&] {
    Bitmap b;
    GobanBitmap::clear(b);
    GobanBitmap::setBitValue(b, 8, 0, true);
    return b;
  }()));
  EXPECT_FALSE(goban.noCandidateLocation());
  EXPECT_FALSE(goban.isEyeLocation(at("B1")));
}
