// Random games played on a Goban and a FastBoard side by side: the fast board's block stays
// consistent, its key equals the Goban's (ko and side to move included), its legality agrees,
// copyToGoban and a reload keep the key, and the final area scores agree.

#include <gtest/gtest.h>

#include "board/goban_zk.h"
#include "fastboardfixture.h"
#include "foundations/gotools_zk.h"

namespace Zelk::FastBoardTest {
namespace {

using LockStep = FastBoardFixture;

// A stone at p would fill an eye of the side to move: every orthogonal neighbour is its own
// stone or border. Random games skip such points so that they end by two passes.
bool isOwnEye(const Goban& goban, Location p)
{
  for (int k = 0; k < 4; k++) {
    const StoneColor c = goban.gobanState[p + goban.direction(k)];
    if (c != goban.playerColor && c != BORDER)
      return false;
  }
  return true;
}

// A random legal move that fills no own eye, 0 (pass) when there is none.
Location randomMove(const Goban& goban)
{
  const int size = goban.heightOfGoban;
  const int points = size * size;
  const int start = GoTools::zelkRand(points);
  for (int j = 0; j < points; j++) {
    const int i = (start + j) % points;
    const Location p = goban.indexOnArray(i / size, i % size);
    if (goban.gobanState[p] == EMPTY && !isOwnEye(goban, p) && goban.isLegal(p))
      return p;
  }
  return 0;
}

// Fast-board legality of every empty point equals the Goban's.
void expectSameLegality(const Goban& goban, const FastBoard& board)
{
  const int size = goban.heightOfGoban;
  for (int r = 0; r < size; r++)
    for (int c = 0; c < size; c++) {
      const Location p = goban.indexOnArray(r, c);
      if (goban.gobanState[p] != EMPTY)
        continue;
      FastBoard trial = board;
      ASSERT_EQ(trial.play(p) == 0, goban.isLegal(p)) << "point " << p;
    }
}

void playLockStepGames(int size, int games, int reloadEvery, int legalityEvery)
{
  FBS_handler::changeSize(size);
  Goban goban(size, size);
  GobanLocation::resize(goban);
  Goban copy(size, size);
  FastBoard board, reloaded;
  for (int game = 0; game < games; game++) {
    goban.clearGoban();
    FastBoard::initiateFromGoban(board, goban);
    int passes = 0;
    for (int move = 0; passes < 2 && move < 4 * size * size; move++) {
      const Location p = randomMove(goban);
      if (p == 0) {
        board.playPass();
        passes++;
      } else {
        ASSERT_EQ(board.play(p), 0) << "size " << size << " game " << game << " move " << move;
        passes = 0;
      }
      ASSERT_TRUE(goban.playMoveOnGoban(p));
      ASSERT_TRUE(board.verify()) << "size " << size << " game " << game << " move " << move;
      ASSERT_EQ(board.getGobanKey(), goban.getGobanKey()) << "size " << size << " game " << game << " move " << move;
      if (move % reloadEvery == 0) {
        board.copyToGoban(copy);
        ASSERT_EQ(copy.getGobanKey(), goban.getGobanKey());
        FastBoard::initiateFromGoban(reloaded, copy);
        ASSERT_EQ(reloaded.getGobanKey(), board.getGobanKey());
        ASSERT_TRUE(reloaded.verify());
      }
      if (legalityEvery > 0 && move % legalityEvery == 0)
        expectSameLegality(goban, board);
    }
    if (passes == 2) {
      ASSERT_EQ((int)goban.score(), board.score()) << "size " << size << " game " << game;
    }
  }
}

TEST_F(LockStep, RandomGames9x9) { playLockStepGames(9, 1500, 1, 7); }
TEST_F(LockStep, RandomGames13x13) { playLockStepGames(13, 500, 5, 0); }
TEST_F(LockStep, RandomGames19x19) { playLockStepGames(19, 250, 10, 0); }

TEST_F(LockStep, EmptyBoardKeys)
{
  FastBoard board;
  for (int size : {9, 13, 19}) {
    FBS_handler::changeSize(size);
    board.clear();
    std::vector<unsigned> key = board.getGobanKey();
    const size_t words = size == 9 ? 5 : size == 13 ? 10 : 19;
    ASSERT_EQ(key.size(), words);
    EXPECT_EQ(key[0], (unsigned)(size + 32 * size));
    board.playPass();
    EXPECT_EQ(board.getGobanKey()[0], (unsigned)(size + 32 * size + 524288));
  }
}

TEST_F(LockStep, LoadingKeepsSideToMoveKoAndLastMove)
{
  // Black takes a ko at (1,2) by playing (1,1); white to move.
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  ASSERT_NO_FATAL_FAILURE(playKoCapture(goban));
  ASSERT_EQ(goban.getKoLocation(), goban.indexOnArray(1, 2));
  ASSERT_FALSE(goban.isBlacksTurn());
  FastBoard board;
  FastBoard::initiateFromGoban(board, goban);
  EXPECT_EQ(board.koLocation, goban.indexOnArray(1, 2));
  EXPECT_EQ(board.isBlackTurn, 0);
  EXPECT_EQ(board.lastPlayedMove, goban.indexOnArray(1, 1));
  EXPECT_EQ(board.getGobanKey(), goban.getGobanKey());
  EXPECT_TRUE(board.verify());
  // The copy back keeps the ko, the side and the last move.
  Goban copy(9, 9);
  board.copyToGoban(copy);
  EXPECT_EQ(copy.getKoLocation(), goban.indexOnArray(1, 2));
  EXPECT_FALSE(copy.isBlacksTurn());
  EXPECT_EQ(copy.lastPlayedMove, goban.indexOnArray(1, 1));
  EXPECT_EQ(copy.getGobanKey(), goban.getGobanKey());
}

} // namespace
} // namespace Zelk::FastBoardTest
