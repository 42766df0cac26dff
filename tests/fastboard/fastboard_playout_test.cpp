// The fast playout: every move legal on a shadow Goban, the stop rules, the first-played
// record, the random move's filters and the scores.

#include <gtest/gtest.h>

#include <set>

#include "board/goban_zk.h"
#include "fastboardfixture.h"
#include "foundations/gotools_zk.h"

namespace Zelk::FastBoardTest {
namespace {

class Playout : public FastBoardFixture
{
protected:
  static void SetUpTestSuite()
  {
    FastBoardFixture::SetUpTestSuite();
    FastBoard::initiateByFile = 1;
    FastBoard::precomputeSimplePatternDatabase();
  }
  void SetUp() override
  {
    FastBoardFixture::SetUp();
    FastBoard::playNearMode = 0;
    FastBoard::finishBoard = 0;
    FastBoard::ignoreEndKo = 1;
    FastBoard::scoreMode = 0;
  }
};

// Plays policy 3 on the fast board and every move on a Goban beside it, under the game's stop
// rules; each stone must be legal on the Goban and the positions must stay equal.
void playShadowGames(int size, int games, int threshold, int divider, int nearMode)
{
  FBS_handler::mercyThresholdDivider = divider;
  FastBoard::playNearMode = nearMode;
  Goban empty(size, size);
  GobanLocation::resize(empty);
  Goban goban(size, size);
  FastBoard board;
  for (int game = 0; game < games; game++) {
    goban = empty;
    FastBoard::initiateFromGoban(board, goban);
    const int limit = std::abs(board.nbStones[1] - board.nbStones[0] - 7) + FBS_handler::mercyThreshold;
    int passes = 0;
    for (int moves = 1;; moves++) {
      const Location p = board.playOne(3, threshold, 0);
      if (p != 0) {
        ASSERT_TRUE(goban.isLegal(p)) << "size " << size << " game " << game << " move " << moves;
      }
      ASSERT_TRUE(goban.playMoveOnGoban(p));
      ASSERT_EQ(board.getGobanKey(), goban.getGobanKey());
      passes = p == 0 ? passes + 1 : 0;
      if (passes == 2 || std::abs(board.nbStones[1] - board.nbStones[0] - 7) > limit ||
          moves >= FBS_handler::maxNumberOfMoves)
        break;
    }
    ASSERT_TRUE(board.verify());
  }
}

TEST_F(Playout, EveryMoveIsLegalOnAShadowGoban)
{
  GoTools::srand(5);
  playShadowGames(9, 400, 4, 4, 0);
  playShadowGames(13, 80, 4, 5, 0);
  playShadowGames(19, 40, 4, 10, 1);
  playShadowGames(9, 100, 100, 4, 0); // no self-atari test
}

TEST_F(Playout, FirstPlayedRecord)
{
  GoTools::srand(9);
  Goban empty(9, 9);
  FastBoard board;
  std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
  FastSmallVector<int, true> record;
  for (int game = 0; game < 50; game++) {
    FastBoard::initiateFromGoban(board, empty);
    firstPlayed[0] += 3;
    const int h = firstPlayed[0];
    record.clear();
    const int result = board.playGame(3, 4, firstPlayed, record, 7.5, 0);
    EXPECT_TRUE(result == 0 || result == 1);
    EXPECT_EQ(firstPlayed[0], h);
    std::set<int> seen;
    for (int i = 0; i < record.size(); i++) {
      const int p = record[i] > 0 ? record[i] : -record[i];
      ASSERT_TRUE(seen.insert(p).second) << "point recorded twice";
      ASSERT_EQ(firstPlayed[p], record[i] > 0 ? h + 2 : h + 1);
    }
    for (int p = 1; p < FBS_handler::numberOfCells; p++)
      if (firstPlayed[p] > h) {
        ASSERT_TRUE(seen.count(p)) << "marked but not recorded";
      }
  }
}

TEST_F(Playout, MercyComparesStoneCountsOnly)
{
  // White leads by three stones but gets 10.5 points of reverse komi: black is ahead on the
  // komi-adjusted count, yet the mercy result only compares stones.
  FastBoard board;
  setUp(board, {".........", ".O.......", ".........", "....O....", ".........", ".........", ".......O.",
                ".........", "........."},
        true);
  FBS_handler::mercyThreshold = 0;
  std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
  FastSmallVector<int, true> record;
  EXPECT_EQ(board.playGame(3, 4, firstPlayed, record, -10.5, 0), 0);
  EXPECT_EQ(board.nbStones[1], 1) << "the first move already passed the margin";

  // On an empty board with komi 0.5 and no margin, black's first stone wins by mercy.
  board.clear();
  FBS_handler::mercyThreshold = 0;
  EXPECT_EQ(board.playGame(3, 4, firstPlayed, record, 0.5, 0), 1);
}

TEST_F(Playout, MoveCapIsALossForBlack)
{
  FastBoard board;
  board.clear();
  FBS_handler::maxNumberOfMoves = 1;
  FBS_handler::mercyThreshold = 1000;
  std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
  FastSmallVector<int, true> record;
  EXPECT_EQ(board.playGame(3, 4, firstPlayed, record, -50.5, 0), 0);
  EXPECT_EQ(board.nbStones[1], 1);
}

TEST_F(Playout, TwoPassesRightAfterAKoCapture)
{
  // Black answers white's atari at (0,4) by taking the ko at (1,1); with threshold 0 every
  // random move is refused, so white and then black pass at once.
  const std::vector<std::string> rows = {".OXXO", "O.OXO", ".OX.O", ".....", "....."};
  std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
  FastSmallVector<int, true> record;
  for (int ignore : {1, 0}) {
    FastBoard::ignoreEndKo = ignore;
    FastBoard board;
    setUp(board, rows, true);
    board.lastPlayedMove = at(0, 4);
    FBS_handler::mercyThreshold = 1000;
    // Scored after the two passes (black ahead of komi -20.5), or played on to the move cap.
    EXPECT_EQ(board.playGame(3, 0, firstPlayed, record, -20.5, 0), ignore) << "ignoreEndKo " << ignore;
    EXPECT_EQ(board.color[at(1, 1)], FB_BLACK);
    EXPECT_EQ(board.color[at(1, 2)], FB_EMPTY);
  }
}

TEST_F(Playout, PlayNearModeOnAnEmptyBoardStillPlays)
{
  FastBoard::playNearMode = 1;
  FastBoard board;
  board.clear();
  const Location p = board.playRandomMove(4, 0);
  EXPECT_GT(p, 0);
  // Afterwards the filter applies: the next stone is next to the first one.
  const Location q = board.playRandomMove(4, 0);
  bool adjacent = false;
  for (int k = 0; k < 4; k++)
    adjacent = adjacent || q + FBS_handler::directions[k] == p;
  EXPECT_TRUE(adjacent);
  // A whole game on 19x19 is not scored as two opening passes.
  FBS_handler::changeSize(19);
  board.clear();
  std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
  FastSmallVector<int, true> record;
  board.playGame(3, 4, firstPlayed, record, 7.5, 0);
  EXPECT_GT(record.size(), 10);
}

TEST_F(Playout, OwnEyesAreNeverFilled)
{
  // Only black's own eyes are left: black passes even without the self-atari test, and white
  // cannot play into them.
  FastBoard board;
  setUp(board, {"XXXXX", "X.X.X", "XXXXX", "XXXXX", "XXXX."}, true);
  EXPECT_EQ(board.playRandomMove(100, 0), 0);
  EXPECT_EQ(board.isBlackTurn, 0);
  EXPECT_EQ(board.playRandomMove(4, 0), 0);
  EXPECT_EQ(board.score(), 25);
}

TEST_F(Playout, AfterAPassTheRandomMoveIsPlayed)
{
  FastBoard board;
  setUp(board, padded9({"..X", ".XO", "..."}), false);
  board.lastPlayedMove = 0;
  const Location p = board.playOneMode3(4, 0);
  EXPECT_GT(p, 0);
  EXPECT_EQ(board.color[p], FB_WHITE);
}

TEST_F(Playout, PatternMoveNeedsAnOpponentNeighbour)
{
  // The only pattern candidates around the last move have no opponent neighbour: the pattern
  // move finds nothing.
  FastBoard board;
  setUp(board, padded9({".....", ".....", "..X..", ".....", "....."}), false);
  board.isBlackTurn = 1;
  board.lastPlayedMove = at(2, 2);
  EXPECT_EQ(board.playOneInterestingMove(0), -1);
}

TEST_F(Playout, WeightedScore)
{
  FastBoard board;
  setUp(board, padded9({"XX.O", "X..O", "...O"}), true);
  EXPECT_DOUBLE_EQ(board.weightedScore(1.0), board.score());
  // Edge points weigh x; a weight of 0 on the edge leaves only inner points.
  EXPECT_LT(board.weightedScore(0.0), board.score());
  // 4x4: the weights are undefined, the plain score stands.
  FastBoard small;
  setUp(small, {"XX..", "X...", "....", "...O"}, true);
  EXPECT_DOUBLE_EQ(small.weightedScore(2.0), small.score());
}

} // namespace
} // namespace Zelk::FastBoardTest
