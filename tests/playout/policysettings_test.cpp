// Settings that change what the atari answers and policy 2015441 play: shishoLikeMoveForced, the
// string death table of policy 2015442, and the ko step.
#include <gtest/gtest.h>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;
using PlayoutFixture::loneStoneInAtari;

TEST(PolicySettings, EscapeNextToThePointsOutsideTheRangeIsNotPlayedWhenLadderLikeMovesAreForced)
{
  Goban g = loneStoneInAtari();
  g.removeLocationFromRange(at(g, 4, 6));
  for (bool forced : {false, true}) {
    PlayoutSettings::shishoLikeMoveForced = forced;
    Goban copy(g);
    Location move = 0;
    copy.underAtariStringsFirstPosition.clear();
    ASSERT_TRUE(copy.locationInformation.isLastMoveAtari(copy.underAtariStringsFirstPosition));
    EXPECT_EQ(copy.saveLastMoveAtari(move), !forced);
    EXPECT_EQ(move, at(g, 4, 5));
    // saveStringOnAtari has no range rule.
    EXPECT_EQ(copy.saveStringOnAtari(), at(g, 4, 5));
  }
  PlayoutSettings::shishoLikeMoveForced = false;
}

// White to play after black's stone (4,4) was left with two liberties, each of which would
// leave black two liberties only: with ladder-like moves forced, policy 50 plays the atari.
TEST(PolicySettings, PolicyFiftyAtarisTheLastMoveWhenForced)
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . O . . . .",
                         ". . . O . . . . .",
                         ". . . . . O . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."},
                        BLACK);
  PlayoutFixture::playAs(g, BLACK, at(g, 4, 4));
  PlayoutSettings::shishoLikeMoveForced = true;
  for (int seed = 1; seed <= 5; seed++) {
    Goban copy(g);
    GoTools::srand(seed);
    const Location m = copy.randomOutOneMove(50);
    EXPECT_TRUE(m == at(g, 4, 5) || m == at(g, 5, 4)) << "seed " << seed;
  }
  PlayoutSettings::shishoLikeMoveForced = false;
}

// The white pair in atari is saved by capturing the black stone (3,4); policy 2015442 replaces
// that capture by a uniform move with probability death^(2 * powProbabilityOfStringSurvival).
TEST(PolicySettings, DeathTableReplacesCapturesOfDoomedStrings)
{
  Goban g = PlayoutFixture::pairSavedByCapture();
  const Location capture = at(g, 3, 5);
  const int doomed = g.stringInformation.stringNumber[at(g, 3, 4)];
  for (double death : {0.0, 1.0}) {
    PlayoutSettings::stringDeathTable.assign(doomed + 1, 0.0);
    PlayoutSettings::stringDeathTable[doomed] = death;
    for (int seed = 1; seed <= 5; seed++) {
      Goban copy(g);
      GoTools::srand(seed);
      const Location m = copy.randomOutOneMove(2015442);
      if (death == 0.0) {
        EXPECT_EQ(m, capture);
      } else {
        // The capture is replaced by policy 0's draw that follows the uniform draw.
        Goban other(g);
        GoTools::srand(seed);
        GoTools::zelkRandUniform();
        LocationList* list = nullptr;
        EXPECT_EQ(m, other.randomOutOneNotUselessMove(list));
      }
    }
  }
  PlayoutSettings::stringDeathTable.clear();
}

// After black's ko capture at (2,3), white's ko step answers with an atari on a black string of
// two liberties and remembers the ko point.
TEST(PolicySettings, KoStepAtarisAfterAKoCapture)
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . X O . . . . .",
                         ". X O . O . . . .",
                         ". . X O . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . O . .",
                         ". . . . . O X . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."});
  PlayoutFixture::playAs(g, BLACK, at(g, 2, 3));
  ASSERT_EQ(g.getKoLocation(), at(g, 2, 2));
  PlayoutSettings::koUseMode = 1;
  for (int seed = 1; seed <= 5; seed++) {
    Goban copy(g);
    GoTools::srand(seed);
    const Location m = copy.randomOutOneMove(2015441);
    bool atari = false;
    for (int d = 0; d < 4; d++) {
      const Location q = m + copy.direction(d);
      if (copy.gobanState[q] == BLACK &&
          copy.stringInformation.stringLiberty[copy.stringInformation.stringNumber[q]] == 2)
        atari = true;
    }
    EXPECT_TRUE(atari) << "seed " << seed;
    EXPECT_EQ(copy.koUseState, 1);
    EXPECT_EQ(copy.koUseLocation, at(g, 2, 2));
  }
  PlayoutSettings::koUseMode = 0;
}

} // namespace
} // namespace Zelk
