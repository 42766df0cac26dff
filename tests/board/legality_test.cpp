// The tactical tests of the board: uselessness rule sets, eye re-checks, self-ataris, capture and
// atari queries, and how the per-point tests and the moves keep the location lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::at;
using Zelk::playtest::capturePrint;
using Zelk::playtest::fromDiagram;
using Zelk::playtest::play;
using Zelk::playtest::useSize;

namespace {

int uselessness(Goban& goban, const char* vertex)
{
  EXPECT_EQ(goban.locationInformation.basicTest(at(vertex)), 0) << vertex;
  return goban.locationInformation.uselessnessTest(at(vertex));
}

} // namespace

TEST(Uselessness, RuleSets)
{
  struct Case {
    const char* name;
    std::vector<std::string> diagram; // black to play
    const char* point;
    int rule0, rule1, rule2, rule4, rule5;
  };
  const std::vector<Case> cases = {
      {"own-surrounded, empty diagonals",
       {".........", ".........", ".........", "....X....", "...X.X...", "....X....", ".........", ".........", "........."},
       "E5", -6, -6, -6, -6, -6},
      {"own-surrounded, one opponent diagonal",
       {".........", ".........", ".........", "...OX....", "...X.X...", "....X....", ".........", ".........", "........."},
       "E5", -6, -6, -6, -6, -6},
      {"own-surrounded, two opponent diagonals",
       {".........", ".........", ".........", "...OX....", "...X.X...", "....XO...", ".........", ".........", "........."},
       "E5", 0, 0, 0, 0, 0},
      {"one empty neighbour, no opponent neighbour",
       {".........", ".........", ".........", ".........", "...X.X...", "....X....", ".........", ".........", "........."},
       "E5", -4, 0, 0, 0, -6},
      {"first line, one opponent diagonal",
       {".........", ".........", ".........", ".........", ".........", ".........", ".........", "...OXX...", "...X.X..."},
       "E1", 0, 0, 0, 0, 0},
      {"first line, own diagonal",
       {".........", ".........", ".........", ".........", ".........", ".........", ".........", "...XX....", "...X.X..."},
       "E1", -6, -6, 0, -6, -6},
      {"two empty neighbours", {".........", ".........", ".........", ".........", "...X.....", "....X....", ".........", ".........", "........."},
       "E5", 0, 0, 0, 0, 0},
      {"an opponent neighbour with two liberties",
       {".........", ".........", ".........", "...XOX...", "...X.X...", "....X....", ".........", ".........", "........."},
       "E5", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int expected[6] = {c.rule0, c.rule1, c.rule2, c.rule1, c.rule4, c.rule5};
    for (int mode = 0; mode <= 5; mode++) {
      uselessMode = mode;
      Goban goban = fromDiagram(c.diagram);
      EXPECT_EQ(uselessness(goban, c.point), expected[mode]) << "rule set " << mode;
    }
  }
}

TEST(Uselessness, AnEyeLeavesTheCandidatesThroughTheBoardTest)
{
  uselessMode = 0;
  Goban goban = fromDiagram(
      {".........", ".........", ".........", "....X....", "...X.X...", "....X....", ".........", ".........", "........."});
  EXPECT_FALSE(goban.isNotUseless(at("E5")));
  EXPECT_TRUE(goban.isLegal(at("E5")));
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("E5"))); // read-only tests move nothing
  LocationList* list = goban.getLocationListIncludingThisLocation(at("E5"));
  ASSERT_EQ(goban.basicTest(at("E5"), list), 0);
  EXPECT_EQ(goban.uselessnessTest(at("E5"), list), -6);
  EXPECT_EQ(list, &goban.gobanLists.eyeLocation);
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("E5")));
  // Asked again, the point comes back from the eye list as a candidate.
  EXPECT_EQ(goban.getLocationListIncludingThisLocation(at("E5")), &goban.gobanLists.freeLocation);
  EXPECT_FALSE(goban.gobanLists.eyeLocation.isLocationIn(at("E5")));
}

TEST(Eyes, StillEyeRule)
{
  struct Case {
    const char* name;
    std::vector<std::string> diagram; // black to play
    const char* point;                // put in the eye list
    bool stillEye;
  };
  const std::vector<Case> cases = {
      {"an own stone first among the neighbours",
       {".........", ".........", ".........", "...XOX...", "...X.O...", "....O....", ".........", ".........", "........."},
       "E5", true},
      {"opponent first, two own diagonals",
       {".........", ".........", ".........", "...XOX...", "...O.O...", "....O....", ".........", ".........", "........."},
       "E5", false},
      {"opponent first, one own diagonal",
       {".........", ".........", ".........", "...XO....", "...O.O...", "....O....", ".........", ".........", "........."},
       "E5", true},
      {"corner, one own diagonal and the edge",
       {".........", ".........", ".........", ".........", ".........", ".........", ".........", "OX.......", "........."},
       "A1", false},
      {"corner, empty diagonal",
       {".........", ".........", ".........", ".........", ".........", ".........", ".........", "O........", "........."},
       "A1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Goban goban = fromDiagram(c.diagram);
    goban.gobanLists.freeLocation.deleteLocation(at(c.point));
    goban.gobanLists.eyeLocation.addLocation(at(c.point));
    EXPECT_EQ(goban.locationInformation.isStillEye(at(c.point)), c.stillEye);
  }
}

TEST(Eyes, SuicideWithoutOwnNeighbourIsAnEyeUnlessTheRecheckRefusesIt)
{
  // E5 is surrounded by white; black holds the diagonals D6 and F4.
  const std::vector<std::string> diagram = {".........", ".........", ".........", "...XO....", "...O.O...",
                                            "....OX...", ".........", ".........", "........."};
  for (int recheck : {0, 1}) {
    Goban goban = fromDiagram(diagram);
    goban.setRecheckEyeMode(recheck);
    LocationList* list = goban.getLocationListIncludingThisLocation(at("E5"));
    EXPECT_EQ(goban.basicTest(at("E5"), list), -3);
    if (recheck == 0)
      EXPECT_EQ(list, &goban.gobanLists.eyeLocation);
    else
      EXPECT_EQ(list, &goban.gobanLists.blackSelfKillLocation);
    EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("E5")));
  }
}

TEST(Eyes, EyeRecheckAfterAMove)
{
  // A white eye at E5 in the eye list; black's stone on a second diagonal spoils it.
  Goban goban = fromDiagram({".........", ".........", ".........", "...XO....", "...O.O...", "....O....",
                             ".........", ".........", "........."});
  goban.setRecheckEyeMode(1);
  LocationList* list = goban.getLocationListIncludingThisLocation(at("E5"));
  ASSERT_EQ(goban.basicTest(at("E5"), list), -3);
  ASSERT_EQ(list, &goban.gobanLists.eyeLocation);
  goban.playMoveOnGoban(at("F4"));
  EXPECT_FALSE(goban.gobanLists.eyeLocation.isLocationIn(at("E5")));
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("E5")));
}

TEST(SelfAtari, Counts)
{
  struct Case {
    const char* name;
    std::vector<std::string> diagram; // black to play
    const char* point;
    int mode;  // isSelfAtariMode
    int stones;
  };
  const std::vector<std::string> sharedLiberties = {".........", ".........", ".........", ".........", ".........",
                                                    ".........", "OO.......", "X.O......", ".XO......"};
  const std::vector<std::string> sharedOneEmpty = {".........", ".........", ".........", ".........", ".........",
                                                   ".........", "O........", "X.O......", ".XO......"};
  const std::vector<Case> cases = {
      {"two empty neighbours", {".........", ".........", ".........", ".........", "...O.....", "....O....",
                                ".........", ".........", "........."}, "E5", 0, 0},
      {"one empty neighbour, nothing around", {".........", ".........", ".........", "....O....", "...O.O...",
                                               ".........", ".........", ".........", "........."}, "E5", 0, 1},
      {"joining an own string of three liberties", {".........", ".........", ".........", "....O....", "...O.X...",
                                                    ".........", ".........", ".........", "........."}, "E5", 0, 0},
      {"filling the two shared liberties", sharedLiberties, "B2", 0, 3},
      {"one empty neighbour that is no liberty of the strings", sharedOneEmpty, "B2", 0, 0},
      {"a capture is no self-atari", {".........", ".........", ".........", ".........", ".........",
                                      ".........", ".........", "OX.......", ".OX......"}, "A1", 0, 0},
      {"a capture counts one stone in mode 2", {".........", ".........", ".........", ".........", ".........",
                                                ".........", ".........", "OX.......", ".OX......"}, "A1", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    isSelfAtariMode = c.mode;
    Goban goban = fromDiagram(c.diagram);
    EXPECT_EQ(goban.isSelfAtari(at(c.point)), c.stones);
    if (c.stones != 0) {
      EXPECT_FALSE(goban.isGoodConnection(at(c.point)));
    }
  }
  Goban empty = fromDiagram({".........", ".........", ".........", ".........", ".........", ".........",
                             ".........", ".........", "........."});
  EXPECT_EQ(empty.isSelfAtari(PASSMOVE), 0);
  EXPECT_FALSE(empty.isEatingMove(PASSMOVE));
}

TEST(Captures, SavingAStringByCapturing)
{
  // The black string C5 D5 E5 is in atari (F5); the white stone B5 next to it is in atari (A5).
  Goban goban = fromDiagram({".........", ".........", ".........", ".XOOO....", ".OXXX....", ".XOOO....",
                             ".........", ".........", "........."});
  Location move = 0;
  EXPECT_TRUE(goban.getEatingMoveToSaveString(at("D5"), move));
  EXPECT_EQ(move, at("A5"));
  EXPECT_EQ(goban.locationInformation.getEatingMoveToSaveStringSize(at("D5"), move), 1);
  // With black's eating list empty the long-string search answers nothing...
  move = 0;
  EXPECT_FALSE(goban.getEatingMoveToSaveLongString(at("D5"), move));
  // ... with a stale entry and a valid one it trims the stale one and answers by the plain search.
  LocationList& eating = goban.gobanLists.blackEatingLocation;
  eating.addLocation(at("J9"));
  eating.addLocation(at("A5"));
  EXPECT_TRUE(goban.getEatingMoveToSaveLongString(at("D5"), move));
  EXPECT_EQ(move, at("A5"));
  EXPECT_FALSE(eating.isLocationIn(at("J9")));
  EXPECT_TRUE(eating.isLocationIn(at("A5")));
  // Extending to F5 gives the string three liberties: a saving move. A5 touches no string in atari.
  EXPECT_TRUE(goban.isSavingStoneMove(at("F5")));
  EXPECT_FALSE(goban.isSavingStoneMove(at("A5")));
  EXPECT_TRUE(goban.isEatingMove(at("A5")));
  EXPECT_EQ(goban.captureSize(at("A5")), 1);
  EXPECT_EQ(goban.getAtariMoveTarget(at("F5")), 0);
}

TEST(Captures, AnswersToTheLastMove)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"A6", "A5"}); // white A5 has the liberties B5 and A4
  Location move = 0, other = 0;
  ASSERT_TRUE(goban.locationInformation.getAtariMoveOnLastMoveString(move, other));
  EXPECT_EQ(move, at("B5"));
  EXPECT_EQ(other, at("A4"));
  // White C5 put in atari (C4) by black's D5: the liberty is a reasonable saving move.
  Goban atari(9, 9);
  play(atari, {"C6", "C5", "B5", "J9", "D5"});
  FastSmallVector<int, true> strings;
  ASSERT_TRUE(atari.locationInformation.isLastMoveAtari(strings));
  ASSERT_EQ(strings.size(), 1);
  EXPECT_EQ(strings[0], at("C5"));
  EXPECT_EQ(atari.getSavingMoveAfterLastMoveAtari(), at("C4"));
  FastSmallVector<int, true> saving = atari.getSavingMovesOfLastMoveAtari();
  ASSERT_EQ(saving.size(), 1);
  EXPECT_EQ(saving[0], at("C4"));
  EXPECT_TRUE(atari.isSavingStoneMove(at("C4")));
  // On the first line the escape is no reasonable move unless it connects.
  play(goban, {"B5"}); // white A5 is in atari at A4
  EXPECT_EQ(goban.getSavingMoveAfterLastMoveAtari(), at("A4"));
  EXPECT_EQ(goban.getSavingMovesOfLastMoveAtari().size(), 0);
  // After a pass nothing is in atari next to the last move.
  atari.playMoveOnGoban(PASSMOVE);
  FastSmallVector<int, true> none;
  EXPECT_FALSE(atari.locationInformation.isLastMoveAtari(none));
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(atari.getSavingMoves().size(), 0);
}

TEST(Lists, CaptureReturnsSelfKillPointsOfTheCapturer)
{
  // Black B1 has the single liberty A1, where black may not play; white C1 is in atari at D1.
  Goban goban = fromDiagram({".........", ".........", ".........", ".........", ".........", ".........",
                             ".........", "OOX......", ".XO......"});
  LocationList* list = goban.getLocationListIncludingThisLocation(at("A1"));
  ASSERT_EQ(goban.basicTest(at("A1"), list), -3);
  ASSERT_EQ(list, &goban.gobanLists.blackSelfKillLocation);
  goban.playMoveOnGoban(at("D1"));
  EXPECT_EQ(goban.getStateAt(at("C1")), EMPTY);
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("C1")));
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("A1")));
  EXPECT_EQ(goban.gobanLists.blackSelfKillLocation.size(), 0);
}

TEST(Lists, AtariMakesTheLibertyAnEatingPoint)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"D5", "E5", "E6", "A1", "F5"});
  // White's E5 has the liberty E4 alone: a point where black captures.
  EXPECT_TRUE(goban.gobanLists.blackEatingLocation.isLocationIn(at("E4")));
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("E4")));
  EXPECT_TRUE(goban.isEatingLocation(at("E4"))); // white to play: black could capture there
  EXPECT_FALSE(goban.isEatingMoveWithString(at("E4")));
  goban.playMoveOnGoban(at("J9"));
  EXPECT_TRUE(goban.isEatingMoveWithString(at("E4")));
  EXPECT_FALSE(goban.noEatingLocation());
  // A point black had marked as self-kill comes back as a free point when it becomes a capture.
  useSize(9, 9);
  Goban other(9, 9);
  play(other, {"D5", "E5", "E6", "A1"});
  other.gobanLists.freeLocation.deleteLocation(at("E4"));
  other.gobanLists.blackSelfKillLocation.addLocation(at("E4"));
  other.playMoveOnGoban(at("F5"));
  EXPECT_TRUE(other.gobanLists.freeLocation.contains(at("E4")));
  EXPECT_FALSE(other.gobanLists.blackSelfKillLocation.isLocationIn(at("E4")));
  EXPECT_TRUE(other.gobanLists.blackEatingLocation.isLocationIn(at("E4")));
}

TEST(Lists, RebuildClassifiesEveryEmptyPointOnce)
{
  uselessMode = 0;
  // White eyes at A1 and E5 (black to play), black's own eye at J1, and a black stone in atari
  // at H9 whose liberty J9 is surrounded by white.
  Goban goban = fromDiagram({"......OX.", ".......OO", ".........", "....O....", "...O.O...", "....O....",
                             ".........", "O......XX", ".O.....X."});
  goban.rebuildLocationLists();
  GobanLocationLists& lists = goban.gobanLists;
  EXPECT_TRUE(lists.eyeLocation.isLocationIn(at("A1")));
  EXPECT_TRUE(lists.eyeLocation.isLocationIn(at("E5")));
  EXPECT_TRUE(lists.eyeLocation.isLocationIn(at("J1")));
  EXPECT_TRUE(lists.blackSelfKillLocation.isLocationIn(at("J9")));
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      Location p = goban.indexOnArray(r, c);
      int holders = lists.freeLocation.contains(p) + lists.eyeLocation.isLocationIn(p) +
                    lists.blackSelfKillLocation.isLocationIn(p) + lists.whiteSelfKillLocation.isLocationIn(p);
      EXPECT_EQ(holders, goban.gobanState[p] == EMPTY ? 1 : 0) << p;
    }
  EXPECT_EQ(goban.freeLocationCount(), goban.nbCandidateMoves());
}

TEST(Preview, IsNotReusedForTheOtherSide)
{
  // A1 is suicide for black (white A2 and B1 around it) and a plain move for white.
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"E5", "A2", "E6", "B1"});
  EXPECT_EQ(goban.locationInformation.basicTest(at("A1")), -3);
  goban.playerColor = WHITE; // the side to play changed without a move
  EXPECT_EQ(goban.locationInformation.basicTest(at("A1")), 0);
  EXPECT_FALSE(goban.isNotUseless(at("A1"))); // white's own eye
  goban.playerColor = BLACK;
  EXPECT_FALSE(goban.isLegal(at("A1")));
}

TEST(Eyes, AStoneOnAnEyePointIsReportedAndRepaired)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"E5"});
  goban.gobanLists.eyeLocation.addLocation(at("E5")); // an inconsistent list entry
  bool still = false;
  const std::string report = capturePrint([&] { still = goban.locationInformation.isStillEye(at("E5")); });
  EXPECT_TRUE(still);
  EXPECT_NE(report.find("is Still Eye BUG!!!\n"), std::string::npos);
  EXPECT_FALSE(goban.gobanLists.eyeLocation.isLocationIn(at("E5")));
}
