// The graph's strings: rebuild numbering, merges, captures, the move tests and the atari upkeep.
#include "cfgfixture.h"

namespace Zelk {
namespace {

TEST(CfgStrings, RebuildNumbersStringsInRowScanOrder)
{
  CfgModeScope mode(1);
  Goban empty = fromDiagram({".....", ".....", ".....", ".....", "....."});
  EXPECT_EQ(strings(empty).maxNumberOfString, 0);
  EXPECT_EQ(strings(empty).getNumberOfStrings(), 1);

  // The two diagonal black stones are two strings; the one met first in the scan is 1. The white
  // string and the black B2 stone list each other once although they touch twice.
  Goban goban = fromDiagram({".X...",
                             "X.O..",
                             ".OO..",
                             ".X...",
                             "....."});
  const CFGString& t = strings(goban);
  EXPECT_EQ(graphFault(goban), "");
  EXPECT_EQ(t.maxNumberOfString, 4);
  EXPECT_EQ(t.getStringNumber(at("B5")), 1);
  EXPECT_EQ(t.getStringNumber(at("A4")), 2);
  EXPECT_EQ(t.getStringNumber(at("C4")), 3);
  EXPECT_EQ(t.getStringNumber(at("B2")), 4);
  EXPECT_EQ(asSet(t.adjacentStrNbs[3]), (std::set<int>{4}));
  EXPECT_EQ(asSet(t.adjacentStrNbs[4]), (std::set<int>{3}));
  EXPECT_EQ(t.getNumberOfStones(3), 3);
  EXPECT_EQ(t.getNumberOfLiberties(3), 6);
}

TEST(CfgStrings, MergeKeepsTheLargerStringAndNewStonesTakeTheNextNumber)
{
  CfgModeScope mode(1);
  // D3 joins a 3-stone string (west) and a 5-stone string (east).
  Goban goban = fromDiagram({".........",
                             ".........",
                             ".........",
                             ".........",
                             ".........",
                             "XXX.XXXXX",
                             ".........",
                             ".........",
                             "........."});
  const CFGString& t = strings(goban);
  const int west = t.getStringNumber(at("A4")), east = t.getStringNumber(at("E4"));
  goban.playMoveOnGoban(at("D4"));
  EXPECT_EQ(graphFault(goban), "");
  EXPECT_EQ(t.getStringNumber(at("D4")), east);
  EXPECT_EQ(t.getStringNumber(at("A4")), east);
  EXPECT_EQ(t.getNumberOfStones(west), 0);
  EXPECT_EQ(t.getNumberOfLiberties(west), 0);
  EXPECT_EQ(t.getNumberOfStones(east), 9);
  // A lone stone takes maxNumberOfString + 1 although a lower number is dead.
  const int before = t.maxNumberOfString;
  goban.playMoveOnGoban(at("E8"));
  EXPECT_EQ(t.getStringNumber(at("E8")), before + 1);
  EXPECT_EQ(t.getNumberOfStrings(), before + 2);

  // With 4 and 4 stones the string found first around the point (west before east) keeps its number.
  Goban even = fromDiagram({".........", ".........", ".........", ".........", ".........",
                            "XXXX.XXXX", ".........", ".........", "........."});
  const int first = strings(even).getStringNumber(at("A4"));
  even.playMoveOnGoban(at("E4"));
  EXPECT_EQ(strings(even).getStringNumber(at("J4")), first);
  EXPECT_EQ(graphFault(even), "");
}

TEST(CfgStrings, KoCaptureLeavesTheCapturedPointAsKo)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".XO..",
                             "XO.O.",
                             ".XO..",
                             ".....",
                             "....."});
  // Black C4 captures B4 and is left alone with that one liberty.
  goban.playMoveOnGoban(at("C4"));
  const CFGString& t = strings(goban);
  EXPECT_EQ(t.erasedLocations.size(), 1);
  EXPECT_EQ(t.erasedLocations[0], at("B4"));
  EXPECT_EQ(goban.koLocation, at("B4"));
  EXPECT_EQ(t.getNumberOfStones(t.getStringNumber(at("C4"))), 1);
  EXPECT_EQ(asSet(t.liberties[t.getStringNumber(at("C4"))]), (std::set<int>{at("B4")}));
  EXPECT_EQ(goban.whiteEatenStones, 1);
  EXPECT_EQ(goban.cfgBasicTest(at("B4")), -2);
  EXPECT_FALSE(goban.isLegal(at("B4")));
  goban.playMoveOnGoban(at("E1")); // white elsewhere; black answers
  goban.playMoveOnGoban(at("E2"));
  EXPECT_EQ(goban.koLocation, 0);
  EXPECT_EQ(goban.cfgBasicTest(at("B4")), 0);
  EXPECT_EQ(strings(goban).singleCapturePoint, at("C4"));
}

TEST(CfgStrings, SingleCapturePointOnlyForOneLoneStone)
{
  CfgModeScope mode(1);
  struct Case {
    std::vector<std::string> rows;
    std::string point;
    std::string expected; // the vertex of singleCapturePoint, or "" for 0
  };
  const Case cases[] = {
      // one lone stone in atari captured: ko shape
      {{".XO..", "XO.O.", ".XO..", ".....", "....."}, "C4", "B4"},
      // the point also touches a black stone
      {{".XO..", "XO.O.", ".XXX.", ".....", "....."}, "C4", ""},
      // the captured string has two stones
      {{"XOX..", "XO.O.", ".XO..", ".....", "....."}, "C4", ""},
      // two lone stones captured at once
      {{".XOX.", "XO.OX", ".XOX.", ".....", "....."}, "C4", ""},
  };
  for (const Case& c : cases) {
    Goban goban = fromDiagram(c.rows);
    EXPECT_EQ(goban.cfgBasicTest(at(c.point)), 0);
    EXPECT_EQ(strings(goban).singleCapturePoint, c.expected.empty() ? 0 : at(c.expected)) << c.point;
  }
}

TEST(CfgStrings, BasicTestCodes)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".O.X.",
                             "O.O.X",
                             ".O.XX",
                             ".....",
                             "....."});
  EXPECT_EQ(goban.cfgBasicTest(at("B5")), -1);  // occupied
  EXPECT_EQ(goban.cfgBasicTest(at("B4")), -3);  // white strings with two liberties all round
  EXPECT_EQ(goban.cfgBasicTest(at("A1")), 0);
  EXPECT_EQ(goban.cfgBasicTest(at("A1") - 1), -8); // the border next to A1
  goban.koLocation = at("A1");
  EXPECT_EQ(goban.cfgBasicTest(at("A1")), -2);
  EXPECT_EQ(goban.cfgBasicTest(at("B5")), -1); // occupied before ko
  // Filling the last liberty of both own strings.
  Goban lastEye = fromDiagram({".....", ".....", "O....", "XO...", ".XO.."});
  EXPECT_EQ(lastEye.cfgBasicTest(at("A1")), -3);
}

TEST(CfgStrings, UselessnessMarksOwnEyes)
{
  CfgModeScope mode(1);
  struct Case {
    std::vector<std::string> rows;
    std::string point;
    int expected;
  };
  const Case cases[] = {
      {{".....", ".XXX.", ".X.X.", ".XXX.", "....."}, "C3", -6}, // centre, no opponent diagonal
      {{".....", ".XXO.", ".X.X.", ".XXX.", "....."}, "C3", -6}, // centre, one opponent diagonal
      {{".....", ".XXO.", ".X.X.", ".OXX.", "....."}, "C3", 0},  // two opponent diagonals
      {{".....", ".....", ".....", "OXX..", "X.X.."}, "B1", 0},  // first line, one opponent diagonal
      {{".....", ".....", ".....", ".XX..", "X.X.."}, "B1", -6}, // first line, none
      {{".....", ".XXX.", ".X.X.", ".X.X.", "....."}, "C3", 0},  // an empty neighbour
  };
  for (const Case& c : cases) {
    Goban goban = fromDiagram(c.rows);
    ASSERT_EQ(goban.cfgBasicTest(at(c.point)), 0);
    EXPECT_EQ(goban.cfgUselessnessTest(at(c.point)), c.expected) << c.point;
    EXPECT_EQ(goban.isNotUseless(at(c.point)), c.expected == 0);
  }
  // A capture gives life: never useless.
  Goban capture = fromDiagram({".....", ".XXX.", ".XOX.", "XO.OX", ".XXX."});
  EXPECT_EQ(capture.cfgBasicTest(at("C2")), 0);
  EXPECT_EQ(capture.cfgUselessnessTest(at("C2")), 0);
}

TEST(CfgStrings, PreviewIsMemoisedUntilReset)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".X.O.", ".....", ".....", "....."});
  CFG& graph = *goban.cfg;
  EXPECT_TRUE(graph.stringPreview(at("C4"), goban.gobanState, goban.directionTable, BLACK));
  EXPECT_EQ(asSet(graph.stringCFG.tmpAdjacentFriendStrNbs), (std::set<int>{1}));
  EXPECT_EQ(asSet(graph.stringCFG.tmpAdjacentEnemyStrNbs), (std::set<int>{2}));
  EXPECT_EQ(graph.stringCFG.tmpAdjacentFreeLocations.size(), 2);
  // A changed board is not seen until the memo is reset.
  goban.gobanState[at("C3")] = WHITE;
  goban.gobanState[at("C5")] = WHITE;
  EXPECT_TRUE(graph.stringPreview(at("C4"), goban.gobanState, goban.directionTable, BLACK));
  EXPECT_EQ(graph.stringCFG.tmpAdjacentFreeLocations.size(), 2);
  graph.resetCache();
  graph.stringPreview(at("C4"), goban.gobanState, goban.directionTable, BLACK);
  EXPECT_EQ(graph.stringCFG.tmpAdjacentFreeLocations.size(), 0);
}

TEST(CfgStrings, AtariLibertiesGoToTheEatingListsInsideTheRange)
{
  CfgModeScope mode(1);
  // Black C4 leaves the white C5 stone with D5 only.
  Goban goban = fromDiagram({".XO..",
                             "O....",
                             ".....",
                             ".....",
                             "....."});
  goban.playMoveOnGoban(at("C4"));
  EXPECT_TRUE(goban.gobanLists.blackEatingLocation.isLocationIn(at("D5")));
  // The same with D5 outside the range.
  Goban outside = fromDiagram({".XO..", "O....", ".....", ".....", "....."});
  outside.removeLocationFromRange(at("D5"));
  outside.playMoveOnGoban(at("C4"));
  EXPECT_FALSE(outside.gobanLists.blackEatingLocation.isLocationIn(at("D5")));
  // A move that puts its own string in atari files the liberty for the opponent.
  Goban self = fromDiagram({".XO..", "O.O..", ".O...", ".....", "....."});
  self.playMoveOnGoban(at("B4"));
  EXPECT_TRUE(self.gobanLists.whiteEatingLocation.isLocationIn(at("A5")));
}

TEST(CfgStrings, ACaptureFreesTheCapturersSelfKillPoints)
{
  CfgModeScope mode(1);
  // A5 is suicide for black (B5's last liberty); black D5 captures C5 and B5 gets a second liberty.
  Goban goban = fromDiagram({".XO..",
                             "OOX..",
                             ".....",
                             ".....",
                             "....."});
  LocationList* list = goban.getLocationListIncludingThisLocation(at("A5"));
  ASSERT_EQ(goban.basicTest(at("A5"), list), -3);
  EXPECT_EQ(list, &goban.gobanLists.blackSelfKillLocation);
  goban.playMoveOnGoban(at("D5"));
  EXPECT_EQ(goban.whiteEatenStones, 1);
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("A5")));
  EXPECT_FALSE(goban.gobanLists.blackSelfKillLocation.isLocationIn(at("A5")));
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("C5"))); // the captured point
}

TEST(CfgStrings, ConstructingAGraphKeepsTheConfiguredGroupDistances)
{
  CFGGroup::setDistance(3, 2);
  {
    CfgModeScope mode(1);
    useSize(9, 9);
    Goban goban(9, 9);
    Goban copy(goban);
    CFG standalone;
  }
  EXPECT_EQ(CFGGroup::distance1, 3);
  EXPECT_EQ(CFGGroup::distance2, 2);
  CFGGroup::setDistance(2, 1);
}

TEST(CfgStrings, ClearKeepsGroupsAndInitiateClearsBoth)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".X...", ".....", "...O.", ".....", "....."});
  goban.cfg->calculateGroups();
  EXPECT_EQ(goban.cfg->groupCFG.maxGroupNumber, 2);
  goban.cfg->clear();
  EXPECT_EQ(strings(goban).maxNumberOfString, 0);
  EXPECT_EQ(goban.cfg->groupCFG.maxGroupNumber, 2);
  goban.cfg->initiate();
  EXPECT_EQ(goban.cfg->groupCFG.maxGroupNumber, 0);
  EXPECT_EQ(goban.cfg->getGroupNumber(at("B5")), 0);
}

TEST(CfgStrings, BoardRebuildsKeepTheGraph)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".XO..", "XO.O.", ".XO..", ".....", "....."});
  // From the key, and by reloading a key in place.
  Goban rebuilt(goban.getGobanKey());
  EXPECT_EQ(graphFault(rebuilt), "");
  EXPECT_EQ(strings(rebuilt).maxNumberOfString, strings(goban).maxNumberOfString);
  Goban other = fromDiagram({".....", ".....", ".....", ".....", "....."});
  ASSERT_TRUE(other.reloadByGobanKey(goban.getGobanKey(), false));
  EXPECT_EQ(graphFault(other), "");
  // Restricted to a zone: the stones outside became border.
  Bitmap zone = bitmapFromRows({"###..", "###..", "###..", ".....", "....."});
  goban.restrictToZone(zone, zone, true);
  EXPECT_EQ(graphFault(goban), "");
  EXPECT_EQ(goban.cfgStringNumberAt(at("D4")), 0);
}

TEST(CfgStrings, ACopyKeepsTheGraphOfABoardThatRunsIt)
{
  Goban original = [] {
    CfgModeScope mode(1);
    return fromDiagram({".....", ".X...", ".....", ".....", "....."});
  }();
  // cfgMode is back to 0 here: the copy still needs the graph, its only engine.
  Goban copy(original);
  ASSERT_NE(copy.cfg, nullptr);
  copy.playMoveOnGoban(at("C3"));
  EXPECT_EQ(graphFault(copy), "");
  Goban assigned(5, 5);
  assigned = copy;
  ASSERT_NE(assigned.cfg, nullptr);
  EXPECT_EQ(assigned.getCFG().goban, &assigned);
}

} // namespace
} // namespace Zelk
