// The minimax player under a clock: a search of several plies deepens one ply at a time and
// answers the move of the deepest ply it completed; with time enough that is the move of the
// whole depth, as the fixed-depth search gives it.
#include <chrono>
#include <string>
#include <vector>

#include "otherplayers/minimaxplayer_zk.h"
#include "otherplayers_helpers.h"
#include "players/qscoreevaluator_zk.h"
#include "players/scoreevaluator_zk.h"

namespace ZelkTest {

namespace minimaxclock_test {

// A value for every position, the same each time (a mix of its key), read at once. It can stand
// for the clock running out: at its first position cutMoves moves deep, it moves the player's
// deadline to now.
class KeyedEvaluator : public ScoreEvaluator
{
public:
  double evaluate(const Goban& goban, double*, double) override
  {
    if (player && goban.moveNumber() >= cutMoves && !cut) {
      player->deadline = std::chrono::steady_clock::now();
      cut = true;
    }
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t word : goban.getGobanKey())
      h = (h ^ word) * 1099511628211ull;
    return double(h % 2001) / 1000.0 - 1.0;
  }
  void loadRootGoban(const Goban&, const std::vector<int>&) override {}
  MinimaxPlayer* player = nullptr;
  int cutMoves = 0;
  bool cut = false;
};

// Black to play after E5 and D4; six candidates a position keep three plies cheap.
Goban blackToPlay()
{
  Goban board(9, 9);
  playAll(board, {"E5", "D4"});
  return board;
}

// The move of the fixed-depth search.
Location searchedMove(QScoreEvaluatorFromScore& moves, const Goban& board, int depth)
{
  MinimaxPlayer fixed(&moves, depth, 6, false, false);
  Location best = -1;
  fixed.negamax(board, depth, -1e50, 1e50, best);
  return best;
}

class MinimaxClockTest : public OtherPlayersTest
{
};

TEST_F(MinimaxClockTest, WithTimeEnoughEachDepthAnswersTheMoveOfItsWholeSearch)
{
  const Goban board = blackToPlay();
  KeyedEvaluator keyed;
  QScoreEvaluatorFromScore moves(&keyed, 0);
  std::vector<Location> answers;
  for (int depth = 1; depth <= 3; depth++) {
    MinimaxPlayer player(&moves, depth, 6, false, false);
    const Location move = player.generateOneMove(board, 1000.0);
    EXPECT_EQ(move, searchedMove(moves, board, depth)) << depth << " plies";
    EXPECT_EQ(player.leafCount, 1);
    answers.push_back(move);
  }
  // Each ply changes the answer: a search that stopped a ply short would show.
  EXPECT_NE(answers[0], answers[1]);
  EXPECT_NE(answers[1], answers[2]);
}

// The clock runs out in the third ply: the answer is the move of two plies, the mirror has every
// tried move taken back, and the next search runs whole again.
TEST_F(MinimaxClockTest, AClockThatRunsOutAnswersTheDeepestCompletedPly)
{
  const Goban board = blackToPlay();
  KeyedEvaluator keyed;
  QScoreEvaluatorFromScore moves(&keyed, 0);
  ASSERT_NE(searchedMove(moves, board, 2), searchedMove(moves, board, 3));

  MinimaxPlayer player(&moves, 3, 6, false, false);
  keyed.player = &player;
  keyed.cutMoves = board.moveNumber() + 3;
  EXPECT_EQ(player.generateOneMove(board, 1000.0), searchedMove(moves, board, 2));
  EXPECT_TRUE(keyed.cut);
  EXPECT_EQ(player.leafCount, 1);
  keyed.player = nullptr;
  EXPECT_EQ(player.generateOneMove(board, 1000.0), searchedMove(moves, board, 3));

  // Cut in the second ply of four: the one-ply move.
  MinimaxPlayer deep(&moves, 4, 6, false, false);
  keyed.player = &deep;
  keyed.cut = false;
  keyed.cutMoves = board.moveNumber() + 2;
  EXPECT_EQ(deep.generateOneMove(board, 1000.0), searchedMove(moves, board, 1));
  EXPECT_TRUE(keyed.cut);
}

// Cut in the one-ply pass, or with the clock spent before the search starts, the answer is the
// best candidate valued so far: here the first, the only one valued.
TEST_F(MinimaxClockTest, AClockThatRunsOutInTheFirstPlyAnswersACandidateItValued)
{
  const Goban board = blackToPlay();
  KeyedEvaluator keyed;
  QScoreEvaluatorFromScore moves(&keyed, 0);
  MinimaxPlayer firstOnly(&moves, 1, 1, false, false);
  Location first = -1;
  firstOnly.negamax(board, 1, -1e50, 1e50, first);
  ASSERT_NE(first, searchedMove(moves, board, 1));

  for (const int depth : {1, 3}) {
    SCOPED_TRACE(depth);
    MinimaxPlayer player(&moves, depth, 6, false, false);
    keyed.player = &player;
    keyed.cut = false;
    keyed.cutMoves = board.moveNumber() + 1;
    EXPECT_EQ(player.generateOneMove(board, 1000.0), first);
    EXPECT_TRUE(keyed.cut);
    keyed.player = nullptr;
    EXPECT_EQ(player.generateOneMove(board, 1e-9), first);
    EXPECT_EQ(player.generateOneMove(board, 1000.0), searchedMove(moves, board, depth));
  }
}

TEST_F(MinimaxClockTest, TheMirrorGetsBackEveryMoveOfACutPly)
{
  const TestDirectory scratch("minimax_clock_mirror");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "C3 10.5 D4 9.25 F6 8 G7 7", 1);
  KeyedEvaluator keyed;
  QScoreEvaluatorFromScore moves(&keyed, 0);
  MinimaxPlayer player(&moves, 3, 81, false, true);
  Goban board(9, 9);
  player.setGoban(board, -1);
  ASSERT_NE(player.getGnugo(), nullptr);
  playAll(board, {"E5"});
  keyed.player = &player;
  keyed.cutMoves = board.moveNumber() + 3;
  const size_t sent = fake.commands().size();
  const Location move = player.generateOneMove(board, 1000.0);
  EXPECT_TRUE(keyed.cut);
  EXPECT_NE(move, PASSMOVE);
  int plays = 0, undos = 0;
  for (const std::string& command : commandsFrom(fake, sent)) {
    plays += command.rfind("play", 0) == 0;
    undos += command == "undo";
  }
  EXPECT_GT(undos, 0);
  EXPECT_EQ(plays, undos + 1); // the opponent's E5 stays
  EXPECT_EQ(player.leafCount, 1);
  unsetenv("FAKE_GNUGO_TOP");
}

} // namespace minimaxclock_test

} // namespace ZelkTest
