// The policy dispatcher: unlisted modes, the switched modes, the query and the playout loop.
#include <gtest/gtest.h>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;

// Black to play can capture the white stone in atari at C5 (row 4, column 2); many other points.
Goban captureAvailable()
{
  return fromDiagram({". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . X . . . . . .",
                      ". X O X . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . ."},
                     BLACK);
}

Location moveUnderSeed(const Goban& position, int mode, int seed)
{
  Goban copy(position);
  GoTools::srand(seed);
  return copy.randomOutOneMove(mode);
}

TEST(Dispatcher, UnlistedModesPlayPolicyOne)
{
  const Goban position = captureAvailable();
  const Goban quiet = fromDiagram({". . . . .", ". . . . .", ". . X . .", ". . . . .", ". . . . ."}, WHITE);
  for (const Goban* p : {&position, &quiet})
    for (int seed : {1, 7, 33})
      for (int mode : {3, 19, 45, 99})
        EXPECT_EQ(moveUnderSeed(*p, mode, seed), moveUnderSeed(*p, 1, seed)) << "mode " << mode;
}

TEST(Dispatcher, PolicyOneCapturesFirst)
{
  const Goban position = captureAvailable();
  for (int seed = 1; seed < 20; seed++)
    EXPECT_EQ(moveUnderSeed(position, 1, seed), at(position, 5, 2));
}

// Modes 9 and 12 choose between policies 1 and 0 by the candidate count n against
// thresholdRandomSwitch: 9 takes policy 1 when n > T, 12 when n < T; both policy 0 at n = T.
TEST(Dispatcher, SwitchedModesFollowTheCandidateCount)
{
  const Goban position = captureAvailable();
  const int n = position.freeLocationCount();
  int seed = 1;
  while (moveUnderSeed(position, 0, seed) == moveUnderSeed(position, 1, seed))
    seed++;
  const Location policy0 = moveUnderSeed(position, 0, seed);
  const Location policy1 = moveUnderSeed(position, 1, seed);
  struct Case {
    int threshold;
    Location mode9;
    Location mode12;
  };
  const int saved = thresholdRandomSwitch;
  for (const Case& c : {Case{n, policy0, policy0}, Case{n - 1, policy1, policy0}, Case{n + 1, policy0, policy1}}) {
    Goban::setThresholdRandomSwitch(c.threshold);
    EXPECT_EQ(moveUnderSeed(position, 9, seed), c.mode9) << "T = " << c.threshold << ", n = " << n;
    EXPECT_EQ(moveUnderSeed(position, 12, seed), c.mode12) << "T = " << c.threshold << ", n = " << n;
  }
  Goban::setThresholdRandomSwitch(saved);
}

TEST(Dispatcher, QueryLeavesThePositionUnchanged)
{
  const Goban position = captureAvailable();
  Goban copy(position);
  const Location m = copy.randomOutOneMove(2015445);
  EXPECT_NE(m, 0);
  EXPECT_EQ(copy.getGobanKey(), position.getGobanKey());
  EXPECT_EQ(copy.lastPlayedMove, position.lastPlayedMove);
}

// Whole playouts: every move legal, games end by two passes, the count never exceeds the cap,
// and the position after a playout is final (the score is the board's area score).
TEST(Dispatcher, PlayoutsEndAndScore)
{
  for (int mode : {0, 1, 2, 9, 12, 50, 201544, 2015440, 2015441, 2015442, 2015445, 2015446, 2015447, 10201544,
                   4428, 10044, 10144, 10244, 10344, 10444, 10544, 1044, 4044, 3}) {
    for (int seed = 1; seed <= 3; seed++) {
      GoTools::srand(seed);
      Goban board = PlayoutFixture::emptyBoard(9);
      int nbMoves = 0;
      const double s = board.playOutAndScore(mode, &nbMoves, nullptr);
      EXPECT_GT(nbMoves, 2) << "mode " << mode;
      EXPECT_LE(nbMoves, 2 * 9 * 9) << "mode " << mode;
      if (nbMoves < 2 * 9 * 9) {
        EXPECT_EQ(s, board.score()) << "mode " << mode;
      }
    }
  }
}

TEST(Dispatcher, PlayOneRandomMoveWithListMatchesPlainPlay)
{
  GoTools::srand(5);
  Goban board = PlayoutFixture::emptyBoard(9);
  for (int i = 0; i < 60; i++) {
    Goban before(board);
    GoTools::srand(100 + i);
    const Location m = board.playOneRandomMove(2015445, thresholdSelfAtari);
    if (m == 0)
      before.playPassMoveOnGoban();
    else
      before.playMoveOnGoban(m);
    ASSERT_EQ(board.getGobanKey(), before.getGobanKey()) << "move " << i;
    ASSERT_EQ(board.moveNumber(), before.moveNumber());
  }
}

TEST(Dispatcher, ZoneScoreOfAnEmptyZoneIsZero)
{
  GoTools::srand(9);
  Goban board = PlayoutFixture::emptyBoard(9);
  const Bitmap zone(9, 0);
  EXPECT_EQ(board.playOutAndScore(1, nullptr, &zone), 0.0);
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

// Black's two eyes are the only empty points: white cannot play and black will not fill them, so
// the playout ends after two passes with the position's score.
TEST(Dispatcher, PlayoutOfAFinishedPositionIsTwoPasses)
{
  const Goban eyes = PlayoutFixture::fromDiagram({". X .", "X X X", "X X X"}, WHITE);
  for (int mode : {0, 1, 2015445, 201544}) {
    Goban g(eyes);
    int nbMoves = 0;
    EXPECT_EQ(g.playOutAndScore(mode, &nbMoves, nullptr), eyes.score()) << "mode " << mode;
    EXPECT_EQ(nbMoves, 2) << "mode " << mode;
  }
}

} // namespace
} // namespace Zelk
