// Goban lifecycle: a new board, copies and assignment, clearing, resizing, small members.
#include <gtest/gtest.h>

#include <vector>

#include "board/goban_zk.h"
#include "boardfixture.h"

using namespace Zelk;
using Zelk::testing_board::diagramBoard;
using Zelk::testing_board::useSize;

TEST(Goban, NewBoard)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // 121 = 11 x 11 cells: the 81 points plus a 40-cell border frame.
  ASSERT_EQ(goban.gobanState.size(), 121u);
  int border = 0;
  for (int state : goban.gobanState)
    border += state == BORDER;
  EXPECT_EQ(border, 40);
  EXPECT_EQ(goban.gobanState[0], BORDER);
  // The first and last points are (0,0) = 11 + 1 = 12 and (8,8) = 12 + 8 x 11 + 8 = 108.
  EXPECT_EQ(goban.getFirstLocation(), 12);
  EXPECT_EQ(goban.getLastLocation(), 108);
  EXPECT_EQ(goban.gobanLists.freeLocation.size(), 81);
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 81);
  EXPECT_EQ(goban.freeLocationCount(), 81);
  // Every special-point list starts empty; only the free and range lists are filled.
  for (const LocationList* list : {(const LocationList*)&goban.gobanLists.eyeLocation, (const LocationList*)&goban.gobanLists.blackEatingLocation,
                                   (const LocationList*)&goban.gobanLists.whiteEatingLocation,
                                   (const LocationList*)&goban.gobanLists.blackSelfKillLocation,
                                   (const LocationList*)&goban.gobanLists.whiteSelfKillLocation,
                                   (const LocationList*)&goban.gobanLists.openingRangeLocation})
    EXPECT_EQ(list->size(), 0);
  EXPECT_TRUE(goban.isBlacksTurn());
  EXPECT_FALSE(goban.hasKo());
  EXPECT_EQ(goban.moveNumber(), 0);
  EXPECT_TRUE(goban.isStringInformationOn);
  EXPECT_FALSE(goban.isCFGOn);
  EXPECT_EQ(goban.cfg, nullptr);
  EXPECT_TRUE(goban.isGobanKeyMaintained);
  // The string and location tables hold pointers back to their own board.
  EXPECT_EQ(goban.stringInformation.goban, &goban);
  EXPECT_EQ(goban.locationInformation.stringInformation, &goban.stringInformation);
  EXPECT_EQ(Goban::powersOfThree.size(), 22u);
  // 3^20 = 3486784401 still fits in 32 bits, while 3^21 wraps modulo 2^32, which is what the last
  // check expects.
  EXPECT_EQ(Goban::powersOfThree[20], 3486784401u);
  EXPECT_EQ(Goban::powersOfThree[21], (std::uint32_t)(3486784401ull * 3));
}

TEST(Goban, CopiesAreIndependent)
{
  Goban source = diagramBoard({".........", ".........", "..XO.....", ".........", ".........", ".........",
                              ".........", ".........", "........."});
  // A copy points its string and location tables at itself rather than at the source.
  Goban copy(source);
  EXPECT_EQ(copy.stringInformation.goban, &copy);
  EXPECT_EQ(copy.stringInformation.locationInformation, &copy.locationInformation);
  EXPECT_EQ(copy.locationInformation.goban, &copy);
  EXPECT_EQ(copy.locationInformation.stringInformation, &copy.stringInformation);
  copy.playMoveOnGoban(2, 4);
  EXPECT_EQ(source.gobanState[source.indexOnArray(2, 4)], EMPTY);
  EXPECT_EQ(copy.gobanState[copy.indexOnArray(2, 4)], BLACK);
  EXPECT_TRUE(source.isBlacksTurn());
  EXPECT_NE(source.getGobanKey(), copy.getGobanKey());
  // In the source, White's stone at (2,3) has liberties at (1,3), (3,3) and (2,4). The copy's move
  // at (2,4) takes one away only in the copy.
  EXPECT_EQ(source.stringInformation.stringLiberty[source.stringInformation.stringNumber[source.indexOnArray(2, 3)]], 3);

  Goban assigned(9, 9);
  assigned = copy;
  // Assignment gives an equal position and again points the back pointers at the assigned board.
  EXPECT_TRUE(assigned.compare(copy));
  EXPECT_EQ(assigned.stringInformation.goban, &assigned);
  EXPECT_EQ(assigned.locationInformation.goban, &assigned);
  assigned.playMoveOnGoban(3, 3);
  EXPECT_EQ(copy.gobanState[copy.indexOnArray(3, 3)], EMPTY);
}

TEST(Goban, WorkListsAndCloseLiberties)
{
  useSize(9, 9);
  Goban source(9, 9);
  source.interestingMoves.push_back(30);
  source.eatingMoves.push_back(31);
  source.underAtariStringsFirstPosition.push_back(32);
  source.neighbourhoodCodes.push_back(33);
  source.rememberedInterestingMoves.push_back(34);
  source.closeLiberties.push_back(35);
  source.moveValuesBlack.assign(121, 0.5);
  source.moveValuesWhite.assign(121, 0.25);
  source.koUseState = 1;
  source.koUseLocation = 40;

  int saved = updateCloseLiberties;
  updateCloseLiberties = 0;
  // With updateCloseLiberties at 0, the copy starts with empty work lists and no close liberties.
  // It keeps the remembered moves, the move values and the ko-use fields.
  Goban copy(source);
  EXPECT_EQ(copy.interestingMoves.size(), 0);
  EXPECT_EQ(copy.eatingMoves.size(), 0);
  EXPECT_EQ(copy.underAtariStringsFirstPosition.size(), 0);
  EXPECT_TRUE(copy.neighbourhoodCodes.empty());
  EXPECT_EQ(copy.closeLiberties.size(), 0);
  EXPECT_EQ(copy.rememberedInterestingMoves.size(), 1);
  EXPECT_EQ(copy.moveValuesWhite.size(), 121u);
  EXPECT_EQ(copy.koUseState, 1);
  EXPECT_EQ(copy.koUseLocation, 40);

  Goban target(9, 9);
  target.interestingMoves.push_back(50);
  target.neighbourhoodCodes.push_back(51);
  target.closeLiberties.push_back(52);
  // Assignment keeps the target's own interesting moves and neighbourhood codes, 50 and 51, rather
  // than the source's. With the switch at 0, the target's close liberties end up empty.
  target = source;
  ASSERT_EQ(target.interestingMoves.size(), 1);
  EXPECT_EQ(target.interestingMoves[0], 50);
  ASSERT_EQ(target.neighbourhoodCodes.size(), 1u);
  EXPECT_EQ(target.neighbourhoodCodes[0], 51);
  EXPECT_EQ(target.closeLiberties.size(), 0);

  updateCloseLiberties = 1;
  // With updateCloseLiberties at 1, the copy carries the source's close liberties.
  Goban kept(source);
  ASSERT_EQ(kept.closeLiberties.size(), 1);
  EXPECT_EQ(kept.closeLiberties[0], 35);
  // The global is restored so later tests see its earlier value.
  updateCloseLiberties = saved;
}

TEST(Goban, ClearKeepsTheRange)
{
  useSize(9, 9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(4, 4);
  goban.playMoveOnGoban(4, 5);
  goban.rememberedInterestingMoves.push_back(12);
  Location outside = goban.indexOnArray(0, 0);
  // (0,0) leaves only the range list, so the later checks can tell the range list and the free
  // list apart.
  goban.gobanLists.rangeLocation.deleteLocation(outside);
  goban.clearGoban();
  EXPECT_EQ(goban.nbStones(), 0);
  EXPECT_EQ(goban.moveNumber(), 0);
  EXPECT_TRUE(goban.isBlacksTurn());
  EXPECT_EQ(goban.lastPlayedMove, 0);
  EXPECT_FALSE(goban.gobanKeyUpdated);
  EXPECT_EQ(goban.rememberedInterestingMoves.size(), 0);
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 80); // the range stays as it was
  EXPECT_FALSE(goban.isInRangeLocation(outside));
  EXPECT_EQ(goban.gobanLists.freeLocation.size(), 81); // points outside the range come back too
  EXPECT_EQ(goban.getGobanKey(), Goban(9, 9).getGobanKey());
}

TEST(Goban, ResizeMovesTheGeometry)
{
  useSize(9, 9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(4, 4);
  // Resizing also changes the shared geometry, which is why the test switches back to 9x9 at the
  // end.
  goban.resize(13, 13);
  EXPECT_EQ(goban.heightOfGoban, 13);
  EXPECT_EQ(goban.nbStones(), 0);
  // A 13x13 board with its border takes 15 x 15 = 225 cells.
  EXPECT_EQ(goban.gobanState.size(), 225u);
  EXPECT_EQ(goban.stringInformation.goban, &goban);
  EXPECT_EQ(GobanLocation::height, 13);
  EXPECT_EQ(GobanBitmap::size, 13);
  EXPECT_EQ(GobanBitmap::zoneBitmaps.size(), 9u);
  goban.playMoveOnGoban(6, 6);
  // The first string on a fresh board gets number 1, and (6,6) is an open point with four
  // liberties.
  EXPECT_EQ(goban.stringInformation.stringLiberty[1], 4);
  useSize(9, 9);
}

TEST(Goban, KoConsistency)
{
  // Black has just taken a white stone on D5 with E5: D5 is surrounded by black stones and E5 is
  // alone in atari.
  Goban ko = diagramBoard({".........", ".........", ".........", "...XO....", "..X.XO...", "...XO....",
                          ".........", ".........", "........."},
                         WHITE);
  // (4,3) is empty, with black stones at (3,3), (4,2), (4,4) and (5,3) and White to move, so a ko
  // there fits the position.
  ko.koLocation = ko.indexOnArray(4, 3);
  EXPECT_TRUE(ko.isKoCorrect());
  Goban nextToEmpty = ko;
  // (6,3) has empty neighbours, such as (7,3), so it cannot be a ko point.
  nextToEmpty.koLocation = nextToEmpty.indexOnArray(6, 3);
  EXPECT_FALSE(nextToEmpty.isKoCorrect());
  Goban wrongSide = ko;
  wrongSide.playerColor = BLACK; // then the stones around the ko point belong to the side to play
  EXPECT_FALSE(wrongSide.isKoCorrect());
  Goban none = ko;
  // A board without a ko passes the check.
  none.koLocation = 0;
  EXPECT_TRUE(none.isKoCorrect());
}

TEST(Goban, SmallMembers)
{
  Goban goban = diagramBoard({".....", ".X...", ".XO..", ".....", "....."});
  // The black string on (1,1) and (2,1) touches no edge. The string on (0,1) and (1,1) in the
  // second diagram does.
  EXPECT_FALSE(goban.isStringOnBorder(goban.indexOnArray(1, 1)));
  EXPECT_TRUE(goban.hasStoneNeighbour(goban.indexOnArray(0, 1)));
  EXPECT_FALSE(goban.hasStoneNeighbour(goban.indexOnArray(4, 4)));
  int saved = allowAttackInLadderWhenAdjacent;
  // With allowAttackInLadderWhenAdjacent at 0, the answer is false even though (0,1) touches
  // Black's (1,1) with Black to move.
  allowAttackInLadderWhenAdjacent = 0;
  EXPECT_FALSE(goban.hasOwnStoneNeighbour(goban.indexOnArray(0, 1)));
  allowAttackInLadderWhenAdjacent = 1;
  EXPECT_TRUE(goban.hasOwnStoneNeighbour(goban.indexOnArray(0, 1)));
  EXPECT_FALSE(goban.hasOwnStoneNeighbour(goban.indexOnArray(2, 3))); // only white touches it
  EXPECT_FALSE(goban.hasOwnStoneNeighbour(0));
  allowAttackInLadderWhenAdjacent = saved;
  Goban edge = diagramBoard({".X...", ".X...", ".....", ".....", "....."});
  EXPECT_TRUE(edge.isStringOnBorder(edge.indexOnArray(1, 1)));
  goban.changePlayer();
  EXPECT_EQ(goban.playerColor, WHITE);
  // After the switch to White, the count is the free list plus the black self-kill list.
  EXPECT_EQ(goban.freeLocationCount(),
            goban.gobanLists.freeLocation.size() + goban.gobanLists.blackSelfKillLocation.size());
}

TEST(GobanDeathTest, RefusedOperations)
{
  useSize(9, 9);
  Goban goban(9, 9);
  goban.setCFG(false); // switching the graph off never fails
  // Death patterns are regular expressions, so "0" matches any message that contains a zero.
  EXPECT_DEATH(goban.setCFG(true), "0");
  EXPECT_DEATH(goban.getCFG(), "cfg");
  EXPECT_DEATH(goban.scoreFast(), "0");
  Goban broken(9, 9);
  broken.playerColor = 0;
  EXPECT_DEATH(broken.changePlayer(), "0");
  // cfgMode is set inside the death statement, so only the child process sees the change.
  EXPECT_DEATH(
      {
        cfgMode = 3;
        Goban withGraph(9, 9);
      },
      "0");
}

TEST(Goban, RestrictToZoneWithFreeBorder)
{
  // Zone: the 3x3 square around E5. Its ring is emptied (E7 loses its stone), the first line is
  // never part of the ring, and everything else becomes border.
  Goban goban = diagramBoard({".........", "....X....", "....O....", "...X.....", ".........", ".........",
                             ".........", ".........", "........."});
  Bitmap zone;
  GobanBitmap::clear(zone);
  // Bitmap rows 3 to 5 and columns 3 to 5 form the zone, and the returned 9 is its point count.
  GobanBitmap::setRectangle(zone, 3, 5, 3, 5);
  EXPECT_EQ(goban.restrictToZoneWithFreeBorder(zone, 1.0), 9);
  EXPECT_TRUE(goban.isOutsideStrange);
  EXPECT_EQ(goban.gobanState[goban.indexOnArray(2, 4)], EMPTY);  // ring point emptied
  EXPECT_EQ(goban.gobanState[goban.indexOnArray(3, 3)], BLACK);  // zone point kept
  EXPECT_EQ(goban.gobanState[goban.indexOnArray(1, 4)], BORDER); // outside zone and ring
  EXPECT_EQ(goban.gobanState[goban.indexOnArray(6, 4)], EMPTY);  // ring below the zone
  EXPECT_EQ(goban.gobanState[goban.indexOnArray(0, 0)], BORDER);

  // Near the edge: ring points on the first line are left out of the ring.
  Goban edge = diagramBoard({".X.......", ".........", ".........", ".........", ".........", ".........",
                            ".........", ".........", "........."});
  GobanBitmap::clear(zone);
  // A 2x2 zone at rows and columns 1 to 2 returns 4. Its ring cells on row 0 and column 0 become
  // border, while (3,1) and (1,3) become empty ring points.
  GobanBitmap::setRectangle(zone, 1, 2, 1, 2);
  EXPECT_EQ(edge.restrictToZoneWithFreeBorder(zone, 1.0), 4);
  EXPECT_EQ(edge.gobanState[edge.indexOnArray(0, 1)], BORDER);
  EXPECT_EQ(edge.gobanState[edge.indexOnArray(1, 0)], BORDER);
  EXPECT_EQ(edge.gobanState[edge.indexOnArray(3, 1)], EMPTY);
  EXPECT_EQ(edge.gobanState[edge.indexOnArray(1, 3)], EMPTY);
}
