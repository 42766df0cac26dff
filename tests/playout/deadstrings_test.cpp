// Dead-string estimation by playouts of policy 2015441, and the scores that go with it.
#include <gtest/gtest.h>

#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;

// Black owns the left, white the right; a lone white stone sits inside black's area, and a
// white group with two eyes (top right corner) lives inside white's.
Goban sealedTerritory()
{
  return fromDiagram({". . . X O . O . O",
                      ". . . X O . O O O",
                      ". O . X O O O . .",
                      ". . . X O . . . .",
                      ". . . X O . . . .",
                      ". . . X O . . . .",
                      ". . . X O . . . .",
                      ". . . X O . . . .",
                      ". . . X O . . . ."},
                     BLACK);
}

bool isListed(const std::vector<std::vector<int>>& dead, Location p)
{
  for (const auto& string : dead)
    for (int s : string)
      if (s == p)
        return true;
  return false;
}

TEST(DeadStrings, LoneStoneInSealedTerritoryIsDeadAndLiveGroupsAreNot)
{
  const Goban position = sealedTerritory();
  const Location lone = at(position, 2, 1);
  for (int seed : {1, 2, 3}) {
    GoTools::srand(seed);
    std::vector<std::vector<int>> dead;
    position.retrieveDeadStringsWrapper(200, 0.1, dead, 7.5);
    ASSERT_EQ(dead.size(), 1u) << "seed " << seed;
    EXPECT_EQ(dead[0], std::vector<int>{lone});
    for (int r = 0; r < 9; r++) {
      EXPECT_FALSE(isListed(dead, at(position, r, 3)));
      EXPECT_FALSE(isListed(dead, at(position, r, 4)));
    }
    EXPECT_FALSE(isListed(dead, at(position, 0, 6)));
    EXPECT_FALSE(isListed(dead, at(position, 1, 7)));
    // Without the dead stone black owns the whole left side: 9 x 4 points.
    const double s = position.scoreWithDeadStrings(dead);
    EXPECT_EQ(s, 36.0 - 45.0);
  }
}

// The estimate works with either string engine; a board whose only engine is the graph (cfgMode 1)
// once lost it in its playout copies and stopped on an assertion.
TEST(DeadStrings, SameAnswerWhateverTheStringEngine)
{
  const int savedMode = cfgMode;
  for (int mode : {1, 2}) {
    cfgMode = mode;
    const Goban position = sealedTerritory();
    ASSERT_EQ(position.isStringInformationOn, mode == 2);
    GoTools::srand(1);
    std::vector<std::vector<int>> dead;
    position.retrieveDeadStringsWrapper(200, 0.1, dead, 7.5);
    ASSERT_EQ(dead.size(), 1u) << "cfgMode " << mode;
    EXPECT_EQ(dead[0], std::vector<int>{at(position, 2, 1)}) << "cfgMode " << mode;
  }
  cfgMode = savedMode;
}

TEST(DeadStrings, DeathTableHoldsTheLoneStonesDeathProbability)
{
  const Goban position = sealedTerritory();
  GoTools::srand(4);
  std::vector<double> death;
  std::vector<std::vector<int>> dead;
  position.retrieveDeadStrings(2015441, 100, 0.1, death, dead, 7.5);
  const int lone = position.stringInformation.stringNumber[at(position, 2, 1)];
  ASSERT_LT(lone, (int)death.size());
  EXPECT_GT(death[lone], 0.5);
  const int wall = position.stringInformation.stringNumber[at(position, 0, 3)];
  EXPECT_LT(death[wall], 0.5);
}

TEST(DeadStrings, EmptyBoardAndNoSimulations)
{
  Goban empty = PlayoutFixture::emptyBoard(5);
  std::vector<std::vector<int>> dead;
  GoTools::srand(1);
  // No stone: nothing is dead, the largest doubt stays -1, so any threshold above -1 holds.
  EXPECT_TRUE(empty.retrieveDeadStringsWrapper(5, 0.0, dead, 0.5));
  EXPECT_TRUE(dead.empty());
  EXPECT_FALSE(empty.retrieveDeadStringsWrapper(0, 0.5, dead, 0.5));
}

// The eye rule: an empty point counts for the only colour among its stone neighbours.
TEST(DeadStrings, EyeRuleScores)
{
  const Goban g = fromDiagram({". X . O .", "X X . O O", ". . . . .", ". . . . .", ". . . . ."}, BLACK);
  std::vector<int> owner(g.gobanState.size(), 7);
  // (0,0) counts for black, (0,4) for white; (0,2) and (1,2) touch both colours: neutral.
  const double s = g.scoreWithOwnership(owner.data());
  EXPECT_EQ(owner[at(g, 0, 0)], 1);
  EXPECT_EQ(owner[at(g, 0, 4)], -1);
  EXPECT_EQ(owner[at(g, 0, 2)], 0); // neutral points are cleared: a reused vector holds no stale owner
  EXPECT_EQ(owner[at(g, 1, 2)], 0);
  EXPECT_EQ(owner[0], 7);           // the pass and border cells are left alone
  std::vector<int> sum(g.gobanState.size(), 0);
  EXPECT_EQ(g.accumulateOwnership(sum.data()), s);
  std::vector<int> blackEyes(g.gobanState.size(), 5), whiteEyes(g.gobanState.size(), 5);
  EXPECT_EQ(g.scoreWithOwnershipStatistics(blackEyes.data(), whiteEyes.data()), s);
  EXPECT_EQ(blackEyes[at(g, 0, 1)], 1); // (0,0)
  EXPECT_EQ(blackEyes[at(g, 1, 0)], 2); // (0,0) and (2,0)
  EXPECT_EQ(whiteEyes[at(g, 0, 3)], 1); // (0,4)
  EXPECT_EQ(blackEyes[at(g, 4, 4)], 0);
}

TEST(DeadStrings, ScoreWithoutDeadStringsCountsSharedRegionsForBoth)
{
  const Goban g = fromDiagram({". . . . .", ". X . . .", ". . . . .", ". . . O .", ". . . . ."}, BLACK);
  // Both colours reach every empty point: they cancel, leaving the stones.
  EXPECT_EQ(g.scoreWithDeadStrings({}), 0.0);
  // With the white stone dead black's flood covers the board.
  EXPECT_EQ(g.scoreWithDeadStrings({{at(g, 3, 3)}}), 25.0);
}

} // namespace
} // namespace Zelk
