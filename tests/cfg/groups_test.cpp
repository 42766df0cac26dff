// Groups of nearby strings and territories.
#include "cfgfixture.h"

namespace Zelk {
namespace {

// Each case is a small position and whether its two named black stones must share a group number
// under distances 2 and 1.
struct GroupCase {
  const char* name;
  std::vector<std::string> rows;
  std::string a, b;  // two black stones
  bool sameGroup;
};

TEST(CfgGroups, StringsWithinTwoStepsJoin)
{
  CfgModeScope mode(1);
  // The distances are static, so they are set here rather than trusted from an earlier test.
  CFGGroup::setDistance(2, 1);
  // Joining needs a path of at most two steps that white does not block: B3 links A3 and C3, white
  // on B3 cuts it, B4 rejoins them by two diagonals, a diagonal holds while one side is open, and
  // A3 to D3 is three steps.
  const GroupCase cases[] = {
      {"one-point jump", {".....", ".....", "X.X..", ".....", "....."}, "A3", "C3", true},
      {"jump cut by white", {".....", ".....", "XOX..", ".....", "....."}, "A3", "C3", false},
      {"jump cut, joined around", {".....", ".X...", "XOX..", ".....", "....."}, "A3", "C3", true},
      {"diagonal", {".....", ".....", ".X...", "..X..", "....."}, "B3", "C2", true},
      {"diagonal, one side white", {".....", ".....", ".XO..", "..X..", "....."}, "B3", "C2", true},
      {"diagonal, both sides white", {".....", ".....", ".XO..", ".OX..", "....."}, "B3", "C2", false},
      {"three steps", {".....", ".....", "X..X.", ".....", "....."}, "A3", "D3", false},
  };
  for (const GroupCase& c : cases) {
    Goban goban = fromDiagram(c.rows);
    goban.cfg->calculateGroups();
    const CFGGroup& groups = goban.cfg->groupCFG;
    // calculateGroups must set upToDate, since the group numbers are only read as valid
    // afterwards.
    EXPECT_TRUE(groups.upToDate);
    // Group 0 means no group, so a stone must get a nonzero number before comparing.
    EXPECT_NE(goban.cfg->getGroupNumber(at(c.a)), 0) << c.name;
    EXPECT_EQ(goban.cfg->getGroupNumber(at(c.a)) == goban.cfg->getGroupNumber(at(c.b)), c.sameGroup) << c.name;
  }
}

TEST(CfgGroups, JoinDistanceComesFromTheSetting)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".....", "X..X.", ".....", "....."});
  CFGGroup::setDistance(3, 1);
  goban.cfg->calculateGroups();
  EXPECT_EQ(goban.cfg->getGroupNumber(at("A3")), goban.cfg->getGroupNumber(at("D3")));
  // With distance 3, A3 and D3 are within reach and the board's only two stones form a single
  // group.
  EXPECT_EQ(goban.cfg->groupCFG.maxGroupNumber, 1);
  // Zero or less: every string is a group of its own, and no opponent is listed with distance2 0.
  Goban near = fromDiagram({".....", ".....", "X.XO.", ".....", "....."});
  // With both distances 0 the strings A3, C3 and white D3 each become a group, three in all.
  CFGGroup::setDistance(0, 0);
  near.cfg->calculateGroups();
  EXPECT_EQ(near.cfg->groupCFG.maxGroupNumber, 3);
  EXPECT_EQ(near.cfg->groupCFG.adjacentEnemyStrNbs[1].size(), 0);
  // The static distances go back to 2 and 1 for the tests that follow.
  CFGGroup::setDistance(2, 1);
}

TEST(CfgGroups, GroupsListTheirStringsLibertiesAndTouchingOpponentsOnce)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....",
                             ".XO..",
                             ".XO..",
                             "..X..",
                             "....."});
  goban.cfg->calculateGroups();
  const CFGGroup& groups = goban.cfg->groupCFG;
  const CFGString& t = strings(goban);
  const GroupNumber black = goban.cfg->getGroupNumber(at("B4"));
  EXPECT_EQ(groups.maxGroupNumber, 2);
  // B3 and C2 touch diagonally with B2 empty, so the white string does not cut them.
  EXPECT_EQ(goban.cfg->getGroupNumber(at("C2")), black); // diagonal link below the white string
  EXPECT_EQ(asSet(groups.strNbs[black]), (std::set<int>{t.getStringNumber(at("B4")), t.getStringNumber(at("C2"))}));
  // The white string touches the black group at three points: listed once.
  EXPECT_EQ(asSet(groups.adjacentEnemyStrNbs[black]), (std::set<int>{t.getStringNumber(at("C4"))}));
  // White touches the black group at B4, B3 and C2, yet its string number is stored once.
  EXPECT_EQ(groups.adjacentEnemyStrNbs[black].size(), 1);
  // B4-B3 gives B5, A4, A3 and B2, and C2 gives B2, D2 and C1; B2 is shared and counted once.
  EXPECT_EQ(asSet(groups.liberties[black]),
            (std::set<int>{at("B5"), at("A4"), at("A3"), at("B2"), at("D2"), at("C1")}));
  // A move marks the groups out of date.
  goban.playMoveOnGoban(at("E5"));
  EXPECT_FALSE(goban.cfg->groupCFG.upToDate);
}

TEST(CfgGroups, EmptyBoardHasNoGroupAndClearEmpties)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".....", ".....", ".....", "....."});
  goban.cfg->calculateGroups();
  EXPECT_EQ(goban.cfg->groupCFG.maxGroupNumber, 0);
  // Entry 0 stays in strNbs even when no group exists.
  EXPECT_EQ(goban.cfg->groupCFG.strNbs.size(), 1u);
}

TEST(CfgGroups, SetDistanceWarnsBelowTwoAndStoresAnyway)
{
  // Capture starts before the print mode is set, so the warning from the next call is caught on
  // standard error.
  testing::internal::CaptureStderr();
  GoTools::setPrintMode(0);
  CFGGroup::setDistance(1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "group distance warning! distance1 = 1\n");
  // The warning does not stop the value from being stored.
  EXPECT_EQ(CFGGroup::distance1, 1);
  CFGGroup::setDistance(2, 1);
}

TEST(CfgTerritories, RegionsOwnersAndBorderingStrings)
{
  CfgModeScope mode(1);
  Goban empty = fromDiagram({".....", ".....", ".....", ".....", "....."});
  empty.cfg->calculateTerritories(&empty);
  const CFGString& e = strings(empty);
  EXPECT_EQ(e.maxTerritoryNumber, 1);
  // On an empty board all 25 points are one territory bordering no string, and owner 0 means
  // neither colour.
  EXPECT_EQ(e.territoryLocations[1].size(), 25);
  EXPECT_EQ(e.territoryAdjacentStrNbs[1].size(), 0);
  EXPECT_EQ(e.territoryOwnerColor[1], 0);

  Goban one = fromDiagram({".....", ".....", "..X..", ".....", "....."});
  one.cfg->calculateTerritories(&one);
  EXPECT_EQ(strings(one).maxTerritoryNumber, 1);
  // One black stone makes the 24 surrounding points a black territory, owner 1.
  EXPECT_EQ(strings(one).territoryOwnerColor[1], 1);
  EXPECT_EQ(strings(one).territoryLocations[1].size(), 24);

  // A5 is enclosed by white and the edge (owner white); the rest touches both colours (mixed).
  Goban goban = fromDiagram({".O...",
                             "O..X.",
                             "...XX",
                             ".....",
                             "..XXX"});
  goban.cfg->calculateTerritories(&goban);
  const CFGString& t = strings(goban);
  ASSERT_EQ(t.maxTerritoryNumber, 2);
  EXPECT_EQ(t.territoryNumber[at("A5")], 1);
  EXPECT_EQ(t.territoryOwnerColor[1], 2);
  EXPECT_EQ(t.territoryOwnerColor[2], 0);
  EXPECT_EQ(t.territoryNumber[at("B5")], 0); // a stone
  EXPECT_EQ(t.territoryNumber[0], 0);        // the border
  // Region 2 borders white B5, white A4, black D4-D3-E3 and black C1-D1-E1, four strings.
  EXPECT_EQ(t.territoryAdjacentStrNbs[2].size(), 4);

  Goban twoStrings = fromDiagram({".....", ".....", ".....", "XX.XX", "..X.."});
  twoStrings.cfg->calculateTerritories(&twoStrings);
  const CFGString& u = strings(twoStrings);
  const int corner = u.territoryNumber[at("A1")];
  EXPECT_EQ(u.territoryOwnerColor[corner], 1);
  // A1 and B1 are closed in by the A2-B2 string and C1, so the corner borders exactly those two
  // black strings.
  EXPECT_EQ(u.territoryAdjacentStrNbs[corner].size(), 2);

  // A move leaves the territories as they were until the next computation.
  twoStrings.playMoveOnGoban(at("A1"));
  // u refers to the live table, so this checks that the move alone did not renumber A1's
  // territory.
  EXPECT_EQ(u.territoryNumber[at("A1")], corner);
}

} // namespace
} // namespace Zelk
