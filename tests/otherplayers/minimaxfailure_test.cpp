// A failure is never a move: when the child engine that plays the games valuing a minimax
// player's candidates fails, those candidates have no value and are dropped; with none left the
// player falls back to its own move (GNU Go's first candidate, or a pass) and says why.
#include <cmath>
#include <memory>

#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "otherplayers_helpers.h"
#include "players/qscoreevaluator_zk.h"

namespace ZelkTest {

namespace {

// One fake GNU Go playing both colours values each candidate with one game (the minimax
// player's last ply): the fake passes at once and scores "B+3.5", so every counted game is a
// black win and every candidate of white is worth -1.
struct FakeValuedMinimax
{
  explicit FakeValuedMinimax(int maxCandidates, bool useGnugo = false)
      : gnugo(new GTPGoPlayer("gnugo", "")), referee(gnugo, gnugo, 0, 0, true, true), moves(&referee, 0),
        player(&moves, 1, maxCandidates, false, useGnugo)
  {
    gnugo->setVerbose(false);
    referee.setGameParameters(1, true);
  }
  GTPGoPlayer* gnugo;
  MCScoreEvaluator referee;
  QScoreEvaluatorFromScore moves;
  MinimaxPlayer player;
};

// White to play after black E5.
Goban whiteToPlay()
{
  Goban board(9, 9);
  playAll(board, {"E5"});
  return board;
}

} // namespace

class MinimaxFailureTest : public OtherPlayersTest
{
};

// The child lives through the games of the first candidate only: the second and third have no
// value. Taken as values (the win-rate -1 of no games, seen from black), they would be white's
// best moves; dropped, the first candidate is the only one left.
TEST_F(MinimaxFailureTest, CandidatesWhoseGamesFailedAreDropped)
{
  const Goban board = whiteToPlay();
  const std::vector<Location> candidates = board.getNotUselessMoves();
  size_t commandsOfOneCandidate = 0;
  {
    const TestDirectory scratch("minimax_measure");
    FakeGnugo fake(scratch.path);
    FakeValuedMinimax measured(1);
    EXPECT_EQ(measured.player.generateOneMove(board, 0.0), candidates[0]);
    commandsOfOneCandidate = fake.commands().size();
  }
  ASSERT_GT(commandsOfOneCandidate, 0u);

  const TestDirectory scratch("minimax_drop");
  FakeGnugo fake(scratch.path, "die:" + std::to_string(commandsOfOneCandidate));
  FakeValuedMinimax valued(3);
  Location best = -1;
  const double value = valued.player.negamax(board, 1, -1e50, 1e50, best);
  EXPECT_EQ(best, candidates[0]);
  EXPECT_EQ(value, -1.0);
  EXPECT_TRUE(valued.gnugo->hasFailed());
}

// Every game fails (the fake that plays them ends at its first command): no candidate is left.
// Without a GNU Go mirror the player passes; with one (started before the failing fake) it plays
// the mirror's first candidate. Either way it says why on standard error, and the search itself
// reports no value.
TEST_F(MinimaxFailureTest, WithNoCandidateLeftThePlayerFallsBackAndSaysWhy)
{
  const Goban board = whiteToPlay();
  const TestDirectory scratch("minimax_fallback");
  FakeGnugo fake(scratch.path);
  {
    FakeValuedMinimax mirrored(3, true);
    mirrored.player.setGoban(board, -1); // the mirror starts here, a healthy fake
    ASSERT_NE(mirrored.player.getGnugo(), nullptr);
    setenv("FAKE_GNUGO_MODE", "die:0", 1); // the referee's child starts at its first game
    testing::internal::CaptureStderr();
    const Location move = mirrored.player.generateOneMove(board, 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(mirrored.gnugo->hasFailed());
    EXPECT_FALSE(mirrored.player.getGnugo()->hasFailed());
    EXPECT_EQ(move, at(board, "C3")); // the fake's top_moves: C3 10.5 D4 9.25
    EXPECT_NE(err.find("no candidate has a value"), std::string::npos) << err;
    EXPECT_NE(err.find("C3"), std::string::npos) << err;
  }
  {
    FakeValuedMinimax alone(3);
    Location best = -1;
    EXPECT_TRUE(std::isnan(alone.player.negamax(board, 1, -1e50, 1e50, best)));
    EXPECT_EQ(best, PASSMOVE);
    testing::internal::CaptureStderr();
    const Location move = alone.player.generateOneMove(board, 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(move, PASSMOVE);
    EXPECT_NE(err.find("no candidate has a value"), std::string::npos) << err;
    EXPECT_NE(err.find("passing"), std::string::npos) << err;
  }
  {
    // Two plies: the level below has no value either, so neither has the root.
    FakeValuedMinimax deeper(2);
    Location best = -1;
    EXPECT_TRUE(std::isnan(deeper.player.negamax(board, 2, -1e50, 1e50, best)));
    EXPECT_EQ(best, PASSMOVE);
    EXPECT_EQ(deeper.player.leafCount, 1);
  }
}

// The same through GTP: "MinimaxPlayerGnugo" starts its mirror, then the GNU Go that plays the
// valuing games. A fake that lives just long enough for the mirror's first candidates fails in
// the first game: the engine answers with GNU Go's first candidate and says that no candidate
// had a value.
TEST_F(MinimaxFailureTest, TheGnuGoMinimaxPlayerSaysWhyItPlaysWithoutValues)
{
  const std::vector<std::string> args = {"--mode", "gtp", "--player", "MinimaxPlayerGnugo", "--time", "1"};
  const std::string session = "boardsize 9\nclear_board\ngenmove b\nquit\n";
  // A healthy fake first: the mirror's commands end with its first top_moves, then the first
  // game's child starts; it must need more commands than the mirror to reach its genmove.
  size_t mirrorCommands = 0, childCommandsToGenmove = 0;
  {
    const TestDirectory scratch("minimax_gtp_measure");
    FakeGnugo fake(scratch.path);
    const ZelkRun run = runZelk(args, session, scratch.path);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> commands = fake.commands();
    for (size_t i = 0; i < commands.size() && !childCommandsToGenmove; i++) {
      if (!mirrorCommands && commands[i].rfind("top_moves", 0) == 0)
        mirrorCommands = i + 1;
      else if (mirrorCommands && commands[i].rfind("genmove", 0) == 0)
        childCommandsToGenmove = i + 1 - mirrorCommands;
    }
  }
  ASSERT_GT(mirrorCommands, 0u);
  ASSERT_GT(childCommandsToGenmove, mirrorCommands);

  const TestDirectory scratch("minimax_gtp");
  FakeGnugo fake(scratch.path, "die:" + std::to_string(mirrorCommands));
  const ZelkRun run = runZelk(args, session, scratch.path);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("= C3"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("no candidate has a value"), std::string::npos) << run.err;
}

} // namespace ZelkTest
