// The fast board's block: emptying, stones, merges, captures, ko, passes, the size handler and
// the neighbourhood table.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "fastboardfixture.h"
#include "foundations/gotools_zk.h"

namespace Zelk::FastBoardTest {
namespace {

using Block = FastBoardFixture;

// A cleared board lists its 81 points as free in increasing cell order from (0,0) to (8,8), with
// black to move, komi 7, no ko and no last move.
TEST_F(Block, ClearedBoardHoldsEveryPointInOrder)
{
  FastBoard board;
  board.clear();
  ASSERT_EQ(board.freeListSize, 81);
  for (int i = 1; i < 81; i++)
    EXPECT_LT(board.freeLocations[i - 1], board.freeLocations[i]);
  EXPECT_EQ(board.freeLocations[0], at(0, 0));
  EXPECT_EQ(board.freeLocations[80], at(8, 8));
  EXPECT_EQ(board.isBlackTurn, 1);
  EXPECT_EQ(board.komi, 7);
  EXPECT_EQ(board.koLocation, 0);
  EXPECT_EQ(board.lastPlayedMove, 0);
  // Cell 0 and the cell just before (0,0), which lies off the board, both read 100 liberties after
  // clearing.
  EXPECT_EQ(board.liberties[0], 100);
  EXPECT_EQ(board.liberties[at(0, 0) - 1], 100);
  EXPECT_TRUE(board.verify());
}

// A board in fresh memory: the codes of its border cells once started from whatever was there, and a
// long run of moves beside them overflowed.
TEST_F(Block, ClearStartsTheBorderCodesAtZero)
{
  FastBoard board;
  // Every code starts near the int minimum, so a cell that clear skipped would keep a value that
  // later decrements carry past the lowest int.
  std::fill(std::begin(board.neighborhood), std::end(board.neighborhood), -2147480000);
  board.clear();
  const int corner = at(0, 0);
  // These are the cells one step, one row stride, and one row stride plus one step before the
  // corner, all off the board.
  for (int x : {corner - 1, corner - FBS_handler::rowStride, corner - FBS_handler::rowStride - 1})
    EXPECT_EQ(board.neighborhood[x], 0) << "cell " << x;
  board.playMove(corner);
  // The corner stone changes the two orthogonal border codes, and staying above -65536 shows they
  // counted from 0 and not from the fill.
  for (int x : {corner - 1, corner - FBS_handler::rowStride})
    EXPECT_GT(board.neighborhood[x], -65536) << "cell " << x;
}

// These are fixed entries of the 512-entry table that computePrecomputedValues4 fills;
// NeighbourTableAndZeroTable checks eight of the same rows in the loaded table.
TEST(FastBoardTables, NeighbourhoodTableRows)
{
  int table[512];
  FastBoard::computePrecomputedValues4(table);
  const int rows[][2] = {{170, 4}, {85, 72}, {0, 64}, {255, 72}, {168, 19}, {426, 4}, {341, 0},
                         {256, 8}, {511, 8}, {424, 3}};
  for (auto& row : rows)
    EXPECT_EQ(table[row[0]], row[1]) << "entry " << row[0];
}

TEST_F(Block, CornerStoneThenNeighbourMakesOneString)
{
  FastBoard board;
  board.clear();
  const Location corner = at(0, 0), next = at(0, 1);
  // A lone corner stone has two liberties, (0,1) and (1,0).
  ASSERT_EQ(board.play(corner), 0);
  EXPECT_EQ(board.liberty(corner), 2);
  EXPECT_EQ(board.stringSize[board.stringId[corner]], 1);
  // White passes so that black plays the neighbour and the two stones join.
  board.playPass();
  ASSERT_EQ(board.play(next), 0);
  EXPECT_EQ(board.stringId[corner], board.stringId[next]);
  EXPECT_EQ(board.stringId[next], next) << "equal sizes keep the new stone's id";
  EXPECT_EQ(board.stringSize[next], 2);
  EXPECT_EQ(board.liberty(corner), 3);
  EXPECT_TRUE(board.verify());
}

TEST_F(Block, KoCaptureAndImmediateRetake)
{
  FastBoard board;
  // The last argument of setUp picks the side to move: false leaves white to play and true black,
  // as the moves in these tests show.
  setUp(board, padded9({".XO......",
                        "X.XO.....",
                        ".XO......"}), false);
  const Location eye = at(1, 1), stone = at(1, 2);
  // White at the eye captures the black stone at (1,2): a ko.
  ASSERT_EQ(board.play(eye), 0);
  EXPECT_EQ(board.color[stone], FB_EMPTY);
  EXPECT_EQ(board.koLocation, stone);
  // Black had four stones, (0,1), (1,0), (1,2) and (2,1); the capture leaves three, so nbStones[1]
  // counts black.
  EXPECT_EQ(board.nbStones[1], 3);
  EXPECT_TRUE(board.verify());
  // Black may not retake at once.
  FastBoard afterCapture = board;
  // Code 3 is the ko refusal, and the refused move leaves every field unchanged.
  EXPECT_EQ(board.play(stone), 3);
  EXPECT_TRUE(samePosition(board, afterCapture));
  // After a pass by each side the ko is gone and black retakes.
  board.playPass();
  board.playPass();
  EXPECT_EQ(board.koLocation, 0);
  EXPECT_EQ(board.play(stone), 0);
  EXPECT_EQ(board.color[eye], FB_EMPTY);
  // Black's retake captures the single white stone at (1,1), so the ko moves there.
  EXPECT_EQ(board.koLocation, eye);
  EXPECT_TRUE(board.verify());
}

TEST_F(Block, EyeFillWithoutCaptureIsRefusedUnchanged)
{
  FastBoard board;
  setUp(board, padded9({".X.......",
                        "X........"}), false);
  FastBoard before = board;
  // (0,0) has only the black stones (0,1) and (1,0) around it and captures nothing, so white's
  // move there is refused with code 2.
  EXPECT_EQ(board.play(at(0, 0)), 2);
  EXPECT_TRUE(samePosition(board, before));
  // (0,1) holds a black stone, and an occupied point gives code 4.
  EXPECT_EQ(board.play(at(0, 1)), 4);
  EXPECT_TRUE(samePosition(board, before));
}

TEST_F(Block, SuicideOutsideAnEyeIsRefused)
{
  FastBoard board;
  // White at (0,1) would join the white stone (0,0) in atari and have no liberty.
  setUp(board, padded9({"O.X......",
                        "XX......."}), false);
  // The stone would merge with (0,0), whose only liberty was (0,1), leaving a string with none:
  // code 2, as for the eye.
  EXPECT_EQ(board.play(at(0, 1)), 2);
  // Black there captures.
  board.isBlackTurn = 1;
  EXPECT_EQ(board.play(at(0, 1)), 0);
  EXPECT_EQ(board.color[at(0, 0)], FB_EMPTY);
  // Black's capturing stone joins (1,1) at once, so it is not a lone stone and no ko is set.
  EXPECT_EQ(board.koLocation, 0);
  EXPECT_TRUE(board.verify());
}

TEST_F(Block, CapturingTwoStonesSetsNoKo)
{
  FastBoard board;
  setUp(board, padded9({".OOX.....",
                        "XXX......"}), true);
  // (0,0) is the last liberty of the white pair (0,1)-(0,2); black fills it and takes both.
  ASSERT_EQ(board.play(at(0, 0)), 0);
  EXPECT_EQ(board.color[at(0, 1)], FB_EMPTY);
  EXPECT_EQ(board.color[at(0, 2)], FB_EMPTY);
  EXPECT_EQ(board.koLocation, 0);
  EXPECT_EQ(board.nbStones[0], 0);
  EXPECT_TRUE(board.verify());
}

TEST_F(Block, StringTouchingTwiceLosesOneLibertyAndMergesOnce)
{
  FastBoard board;
  // The black string wraps around (1,1): it touches it on the W and N sides.
  setUp(board, padded9({".XX......",
                        "X........",
                        "X........"}), true);
  // Two strings first: (0,1)-(0,2) and (1,0)-(2,0); (1,1) joins both.
  ASSERT_EQ(board.play(at(1, 1)), 0);
  const int id = board.stringId[at(1, 1)];
  for (Location p : {at(0, 1), at(0, 2), at(1, 0), at(2, 0)})
    EXPECT_EQ(board.stringId[p], id);
  // Two stones from each side string plus the new one make five.
  EXPECT_EQ(board.stringSize[id], 5);
  EXPECT_TRUE(board.verify());
  // One string touching the new stone on three sides loses the point once and gains (2,1).
  FastBoard ring;
  setUp(ring, padded9({"XXX......",
                       "X.X......"}), true);
  // The five-stone ring's liberties are (0,3), (1,3), (1,1), (2,0) and (2,2).
  ASSERT_EQ(ring.liberty(at(0, 0)), 5);
  ASSERT_EQ(ring.play(at(1, 1)), 0);
  EXPECT_EQ(ring.liberty(at(0, 0)), 5);
  EXPECT_EQ(ring.stringSize[ring.stringId[at(0, 0)]], 6);
  EXPECT_TRUE(ring.verify());
}

TEST_F(Block, CaptureGivesOneLibertyPerRemovedStone)
{
  FastBoard board;
  // White (1,1)-(1,2) in atari at (1,3); black (0,1)-(0,2) touches both removed stones.
  setUp(board, padded9({"XXX......",
                        "XOOX.....",
                        "XOO.X....",
                        "XXXX....."}), true);
  // The four white stones (1,1), (1,2), (2,1) and (2,2) have (2,3) as their only liberty, and
  // black plays there.
  ASSERT_EQ(board.liberty(at(1, 1)), 1);
  ASSERT_EQ(board.play(at(2, 3)), 0);
  EXPECT_EQ(board.color[at(1, 1)], FB_EMPTY);
  EXPECT_EQ(board.nbStones[0], 0);
  EXPECT_TRUE(board.verify()); // exact liberty counts of every string
  // All black stones join into one string: the four emptied points plus the eight outer points
  // (0,3), (1,4), (2,5), (3,4), (4,0), (4,1), (4,2) and (4,3) make 12.
  EXPECT_EQ(board.liberty(at(2, 3)), 12);
}

TEST_F(Block, PassChangesOnlyTurnKoAndLastMove)
{
  FastBoard board;
  board.clear();
  ASSERT_EQ(board.play(at(4, 4)), 0);
  // A ko point set by hand shows that a pass clears it.
  board.koLocation = at(0, 0);
  FastBoard before = board;
  board.playPass();
  EXPECT_EQ(board.freeListSize, before.freeListSize);
  EXPECT_EQ(board.nbStones[1], before.nbStones[1]);
  EXPECT_EQ(board.koLocation, 0);
  EXPECT_EQ(board.lastPlayedMove, 0);
  EXPECT_EQ(board.isBlackTurn, 1 - before.isBlackTurn);
  for (int x = 0; x < FBS_handler::numberOfCells; x++)
    ASSERT_EQ(board.neighborhood[x], before.neighborhood[x]);
}

// Random legal play on every size: after each move the whole block checks out.
TEST_F(Block, RandomGamesKeepTheBlockConsistent)
{
  // A fixed seed makes the games repeat from run to run.
  GoTools::srand(7);
  for (int size : {2, 5, 9, 13, 19}) {
    FBS_handler::changeSize(size);
    for (int game = 0; game < 6; game++) {
      FastBoard board;
      board.clear();
      int passes = 0;
      // A game ends after two passes in a row or at 3 moves per point, e.g. 243 moves on 9x9.
      for (int move = 0; move < 3 * size * size && passes < 2; move++) {
        bool played = false;
        // zelkRand is only called with a positive bound; a full board starts the scan at 0 and the
        // loop below does not run.
        const int start = board.freeListSize > 0 ? GoTools::zelkRand(board.freeListSize) : 0;
        for (int j = 0; j < board.freeListSize && !played; j++) {
          // The scan starts at a random free point and wraps round the free list, so each free
          // point is tried at most once before passing.
          const Location p = board.freeLocations[(start + j) % board.freeListSize];
          // skip own eyes so that games end
          if (FastBoard::isOpponentEye4(board.getNeighborhood4(p), 1 - board.isBlackTurn))
            continue;
          played = board.play(p) == 0;
        }
        if (!played) {
          board.playPass();
          passes++;
        } else
          passes = 0;
        // verify runs after passes too, so a pass that disturbed the block would show here.
        ASSERT_TRUE(board.verify()) << "size " << size << " game " << game << " move " << move;
      }
    }
  }
}

TEST_F(Block, SizeHandlerDerivesEveryMember)
{
  struct Case
  {
    int size, divider, stride, cells, cap, mercy;
  };
  // In each row, stride is size + 2, cells is the stride squared, the cap is twice the number of
  // points, and mercy is the number of points divided by the divider with the remainder dropped,
  // e.g. 169 / 5 = 33 for 13x13; divider 0 gives all 81 points on 9x9.
  const Case cases[] = {{19, 4, 21, 441, 722, 90}, {1, 4, 3, 9, 2, 0},     {9, 4, 11, 121, 162, 20},
                        {13, 5, 15, 225, 338, 33}, {19, 10, 21, 441, 722, 36}, {9, 0, 11, 121, 162, 81}};
  for (const Case& c : cases) {
    FBS_handler::mercyThresholdDivider = c.divider;
    FBS_handler::changeSize(c.size);
    EXPECT_EQ(FBS_handler::size, c.size);
    EXPECT_EQ(FBS_handler::sizeSquare, c.size * c.size);
    EXPECT_EQ(FBS_handler::rowStride, c.stride);
    EXPECT_EQ(FBS_handler::numberOfCells, c.cells);
    EXPECT_EQ(FBS_handler::maxNumberOfMoves, c.cap);
    EXPECT_EQ(FBS_handler::mercyThreshold, c.mercy);
    // The first four directions are the orthogonal steps and the last four the diagonal ones, each
    // made from ±1 and ±stride.
    const int expected[8] = {-1, -c.stride, 1, c.stride, -c.stride + 1, -c.stride - 1, c.stride - 1, c.stride + 1};
    for (int k = 0; k < 8; k++)
      EXPECT_EQ(FBS_handler::directions[k], expected[k]);
  }
}

TEST(FastBoardDeath, SizeOutsideOneToNineteenEndsTheProcess)
{
  // The death messages match the failing assertion texts, so each bound is checked by its own
  // condition.
  EXPECT_DEATH(FBS_handler::changeSize(20), "newSize<=\\(19\\)");
  EXPECT_DEATH(FBS_handler::changeSize(0), "newSize>0");
}

TEST_F(Block, CodeMismatchIsReportedAndEndsTheProcess)
{
  FastBoard board;
  board.clear();
  // One bit flipped in an inner code makes the stored neighbourhood disagree; verifyNeighborhood
  // reports it with output containing "v " and ends the process.
  board.neighborhood[at(3, 3)] ^= 1;
  EXPECT_DEATH(board.verifyNeighborhood(), "v ");
}

} // namespace
} // namespace Zelk::FastBoardTest
