// Answers to an atari made by the last move: the saving move, the order of the strings, the
// 2015445 family and the common fallback.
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

// Points are (row, column) of the diagram, row 0 at the top.
// A three-stone white string whose last liberty but one was just filled by black.
Goban threeStonesInAtari()
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . X X X . . .",
                         ". . X O O O . . .",
                         ". . . X X . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."});
  PlayoutFixture::playAs(g, BLACK, at(g, 4, 5));
  return g;
}

TEST(AtariAnswers, SingleSavingMoveIsPlayedByEveryAnsweringPolicy)
{
  struct Case {
    const char* name;
    Goban (*position)();
    int row, column;
  };
  for (const Case& c : {Case{"lone stone", loneStoneInAtari, 4, 5}, Case{"three stones", threeStonesInAtari, 3, 6}}) {
    const Goban position = c.position();
    ASSERT_FALSE(position.isBlacksTurn());
    for (int mode : {201544, 2015445, 2015446, 2015447, 2015440, 2015441, 10201544, 4428, 10544, 1044, 4044, 50}) {
      for (int seed : {1, 2, 3}) {
        Goban copy(position);
        GoTools::srand(seed);
        EXPECT_EQ(copy.randomOutOneMove(mode), at(position, c.row, c.column)) << c.name << ", mode " << mode;
      }
    }
    EXPECT_EQ(position.saveStringOnAtari(), at(position, c.row, c.column)) << c.name;
  }
}

// The last black move at (4,4) ataris a one-stone string (liberty (5,3)) and a two-stone string
// (liberty (6,5)); the larger string is saved first.
TEST(AtariAnswers, LargerStringIsSavedFirst)
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . X . X . . .",
                         ". . X O . O X . .",
                         ". . . . X O X . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."});
  PlayoutFixture::playAs(g, BLACK, at(g, 4, 4));
  EXPECT_EQ(g.saveStringOnAtari(), at(g, 6, 5));
  for (int mode : {201544, 2015445, 2015441, 1044}) {
    Goban copy(g);
    GoTools::srand(1);
    EXPECT_EQ(copy.randomOutOneMove(mode), at(g, 6, 5)) << "mode " << mode;
  }
}

// The white pair at (4,4),(5,4) is in atari after black's last move (4,5); the black stone at
// (3,4) is itself in atari, and capturing it at (3,5) saves the pair.
TEST(AtariAnswers, CaptureThatSavesIsPreferred)
{
  Goban g = PlayoutFixture::pairSavedByCapture();
  EXPECT_EQ(g.saveStringOnAtari(), at(g, 3, 5));
  Goban copy(g);
  EXPECT_EQ(copy.randomOutOneMove(2015445), at(g, 3, 5));
}

TEST(AtariAnswers, WithoutLastMoveThePoliciesPlayTheFallback)
{
  const Goban position = fromDiagram({". . . . .", ". X . . .", ". . O . .", ". . . . .", ". . . . ."}, BLACK);
  ASSERT_EQ(position.lastPlayedMove, 0);
  for (int seed : {3, 4, 5}) {
    Goban a(position), b(position);
    LocationList* la = nullptr;
    LocationList* lb = nullptr;
    GoTools::srand(seed);
    const Location fallback = a.randomOutOneNotUselessAvoidingSelfAtari(la, thresholdSelfAtari);
    GoTools::srand(seed);
    EXPECT_EQ(b.randomOutOneMove(2015445, lb, thresholdSelfAtari, false), fallback);
    Goban c(position);
    LocationList* lc = nullptr;
    GoTools::srand(seed);
    const Location common = c.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(lc, thresholdSelfAtari);
    Goban d(position);
    LocationList* ld = nullptr;
    GoTools::srand(seed);
    EXPECT_EQ(d.randomOutOneMove(201544, ld, thresholdSelfAtari, false), common);
  }
}

// Threshold 0 refuses every move: the fallbacks pass and give every point back.
TEST(AtariAnswers, FallbacksRestoreTheListsWhenEverythingIsRefused)
{
  const Goban position = fromDiagram({". . . . .", ". X . . .", ". . O . .", ". . . . .", ". . . . ."}, BLACK);
  for (int which = 0; which < 2; which++) {
    Goban g(position);
    const int before = g.freeLocationCount();
    LocationList* list = nullptr;
    const Location m = which == 0 ? g.randomOutOneNotUselessAvoidingSelfAtari(list, 0)
                                  : g.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(g.freeLocationCount(), before);
    for (int r = 0; r < 5; r++)
      for (int c = 0; c < 5; c++)
        if (g.gobanState[at(g, r, c)] == 0) {
          EXPECT_TRUE(g.gobanLists.freeLocation.contains(at(g, r, c)));
        }
  }
}

TEST(AtariAnswers, PolicyTwoThousandFortyTwoKeepsMovesWithoutDeathEstimates)
{
  PlayoutSettings::stringDeathTable.clear();
  const Goban position = threeStonesInAtari();
  for (int seed : {1, 2}) {
    Goban a(position), b(position);
    GoTools::srand(seed);
    const Location m1 = a.randomOutOneMove(2015441);
    GoTools::srand(seed);
    EXPECT_EQ(b.randomOutOneMove(2015442), m1);
  }
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

// On a board restricted to a zone a capture point may sit in the eye list only. When the
// self-atari rule refuses it, the capture-first fallbacks put it aside and go on.
TEST(AtariAnswers, RefusedCapturePointHeldOnlyAsAnEyeOnARestrictedBoard)
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . X . . . . .",
                         ". . X O X . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."},
                        BLACK);
  const Location capture = at(g, 4, 3);
  ASSERT_TRUE(g.gobanLists.blackEatingLocation.isLocationIn(capture));
  g.isOutsideStrange = true;
  g.gobanLists.freeLocation.deleteLocation(capture);
  g.gobanLists.eyeLocation.addLocation(capture);
  for (int which = 0; which < 2; which++) {
    Goban copy(g);
    LocationList* list = nullptr;
    GoTools::srand(2);
    const Location m = which == 0 ? copy.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, 0)
                                  : copy.randomOutOneNotUselessAvoidingSelfAtariBigEatsPrefered(list, 0);
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(copy.gobanLists.blackEatingLocation.isLocationIn(capture));
    EXPECT_EQ(copy.gobanLists.freeLocation.size(), g.gobanLists.freeLocation.size());
  }
}

} // namespace
} // namespace Zelk
