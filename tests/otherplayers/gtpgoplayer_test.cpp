// GTPGoPlayer against a fake "gnugo": what is sent, how the child's board follows the positions
// asked about, what answers count as moves and scores, and how a failing child is stopped.
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "otherplayers_helpers.h"

namespace ZelkTest {

using GTPGoPlayerTest = OtherPlayersTest;

TEST(GTPGoPlayerVertices, TextAndBackOnTheBoardOnly)
{
  struct Case
  {
    const char* word;
    int size;
    int row, column; // -1, -1: not a point; -2, -2: the pass
  };
  for (const Case& c : {Case{"J19", 19, 0, 8}, Case{"j19", 19, 0, 8}, Case{"A1", 19, 18, 0}, Case{"T1", 19, 18, 18},
                        Case{"C3", 9, 6, 2}, Case{"pass", 9, -2, -2}, Case{"PASS", 19, -2, -2},
                        Case{"I5", 9, -1, -1}, Case{"K5", 9, -1, -1}, Case{"Z99", 9, -1, -1}, Case{"A0", 9, -1, -1},
                        Case{"A10", 9, -1, -1}, Case{"T20", 19, -1, -1}, Case{"C", 9, -1, -1},
                        Case{"C3x", 9, -1, -1}, Case{"", 9, -1, -1}, Case{"resign", 9, -1, -1}}) {
    const Location expected = c.row == -2 ? 0 : c.row < 0 ? -1 : (c.row + 1) * (c.size + 2) + c.column + 1;
    const Location read = GTPGoPlayer::vertexToLocation(c.word, c.size, c.size);
    EXPECT_EQ(read, expected) << c.word;
    if (expected > 0) {
      std::string upper = c.word;
      for (char& ch : upper)
        ch = char(toupper(ch));
      EXPECT_EQ(GTPGoPlayer::locationToVertex(read, c.size, c.size), upper);
    }
  }
  EXPECT_EQ(GTPGoPlayer::locationToVertex(0, 9, 9), "PASS");
}

TEST(GTPGoPlayerScores, FinalScoreWords)
{
  struct Case
  {
    const char* word;
    bool read;
    double score;
  };
  for (const Case& c : {Case{"B+12.5", true, 12.5}, Case{"W+0.5", true, -0.5}, Case{"W+R", true, -1000},
                        Case{"B+R", true, 1000}, Case{"B+Resign", true, 1000}, Case{"0", true, 0},
                        Case{"B+", false, 0}, Case{"X+3", false, 0}, Case{"B3.5", false, 0},
                        Case{"W+3.5x", false, 0}, Case{"B+nan", false, 0}, Case{"?", false, 0}}) {
    double score = 99;
    EXPECT_EQ(GTPGoPlayer::readScore(c.word, score), c.read) << c.word;
    if (c.read) {
      EXPECT_EQ(score, c.score) << c.word;
    }
  }
}

TEST_F(GTPGoPlayerTest, NothingIsSentBeforeTheFirstUseThenBoardSizeAndTimeSettings)
{
  const TestDirectory scratch("gtp_first");
  FakeGnugo fake(scratch.path);
  {
    GTPGoPlayer player("gnugo", "");
    player.setTimeMode(true);
    EXPECT_FALSE(player.wasLaunched());
    EXPECT_TRUE(fake.commands().empty());
    player.setKomi(7.5);
    player.setKomi(6);
    EXPECT_GT(player.childProcessId(), 0);
  }
  const std::vector<std::string> expected = {"boardsize 9", "level 0",  "time_settings 0 0 0",
                                             "komi 7.5",    "komi 6.0", "quit"};
  EXPECT_EQ(fake.commands(), expected);
  ASSERT_EQ(fake.arguments().size(), 1u);
  EXPECT_EQ(fake.arguments()[0], "--mode gtp --quiet --chinese-rules");
  EXPECT_TRUE(fake.livingProcesses().empty());
}

TEST_F(GTPGoPlayerTest, TheChildFollowsThePositionsAskedAbout)
{
  const TestDirectory scratch("gtp_follow");
  FakeGnugo fake(scratch.path);
  GTPGoPlayer player("gnugo", "");
  Goban board(9, 9);
  playAll(board, {"C3", "D4"});
  player.setGoban(board, -1);
  EXPECT_EQ(commandsFrom(fake, 1),
            (std::vector<std::string>{"boardsize 9", "clear_board", "play white D4", "play black C3"}));

  // gg_genmove leaves the child's board as it was: the answer played and the opponent's move
  // both reach it at the next request.
  size_t sent = fake.commands().size();
  EXPECT_EQ(player.generateOneMove(board, 1.0), PASSMOVE);
  EXPECT_EQ(commandsFrom(fake, sent), (std::vector<std::string>{"gg_genmove black"}));
  playAll(board, {"E5", "F6"});
  sent = fake.commands().size();
  player.generateOneMove(board, 1.0);
  EXPECT_EQ(commandsFrom(fake, sent),
            (std::vector<std::string>{"play black E5", "play white F6", "gg_genmove black"}));

  // One move behind: only that move.
  playAll(board, {"G7"});
  sent = fake.commands().size();
  player.generateOneMove(board, 1.0);
  EXPECT_EQ(commandsFrom(fake, sent), (std::vector<std::string>{"play black G7", "gg_genmove white"}));

  // Another game: the whole position.
  Goban other(9, 9);
  playAll(other, {"A1"});
  sent = fake.commands().size();
  player.generateOneMove(other, 1.0);
  EXPECT_EQ(commandsFrom(fake, sent), (std::vector<std::string>{"boardsize 9", "clear_board", "play black A1",
                                                                "gg_genmove white"}));
}

TEST_F(GTPGoPlayerTest, GenmoveIsPlayedOnTheChildsBoardAndTheMirrorUndoes)
{
  const TestDirectory scratch("gtp_genmove");
  FakeGnugo fake(scratch.path);
  GTPGoPlayer player("gnugo", "");
  Goban board(9, 9);
  player.setGoban(board, -1);
  // The fake's genmove passes: the child played that pass itself.
  EXPECT_EQ(player.playOneMove(-1, board, 1.0), PASSMOVE);
  playAll(board, {"E5"});
  size_t sent = fake.commands().size();
  player.playOneMove(-1, board, 1.0);
  EXPECT_EQ(commandsFrom(fake, sent), (std::vector<std::string>{"play white E5", "genmove black"}));

  // The mirror protocol: a stone, its undo, and nothing new to send for the same position.
  player.playMove(true, at(board, "C3"));
  player.undo();
  sent = fake.commands().size();
  player.generateOneMove(board, 1.0);
  EXPECT_EQ(commandsFrom(fake, sent), (std::vector<std::string>{"gg_genmove white"}));
}

TEST_F(GTPGoPlayerTest, AnswersThatNameNoPointAreNoMove)
{
  for (const char* mode : {"offboard", "refuse"}) {
    const TestDirectory scratch(std::string("gtp_nomove_") + mode);
    FakeGnugo fake(scratch.path, mode);
    GTPGoPlayer player("gnugo", "");
    Goban board(9, 9);
    EXPECT_EQ(player.generateOneMove(board, 1.0), PASSMOVE) << mode;
    // playOneMove replaces it by a playout-policy move, played.
    const Location move = player.playOneMove(-1, board, 1.0);
    EXPECT_GT(move, 0) << mode;
    EXPECT_EQ(board.getStateAt(move), BLACK) << mode;
    EXPECT_FALSE(player.hasFailed()) << mode;
  }
}

TEST_F(GTPGoPlayerTest, AFailingChildIsStoppedReapedAndNeverAskedAgain)
{
  struct Case
  {
    const char* mode;
    const char* cause;    // part of the failure cause
    bool endsByTimeout;   // fails only once the time-out of its move request has passed
  };
  int index = 0;
  for (const Case& c : {Case{"die:2", "closed its output", false}, Case{"longline", "longer than", false},
                        Case{"noblank", "closing empty line", true}, Case{"silent", "no answer", true}}) {
    // A directory named without ':' (it goes on PATH).
    const TestDirectory scratch("gtp_fail_" + std::to_string(index++));
    FakeGnugo fake(scratch.path, c.mode);
    GTPGoPlayer player("gnugo", "");
    Goban board(9, 9);
    playAll(board, {"C3"});
    // Every answer the child gives comes in time however busy the machine; a short time-out
    // only for the move request that is never answered whole.
    GTPGoPlayer::childEngineTimeout = 60.0;
    if (c.endsByTimeout) {
      player.setGoban(board, -1);
      ASSERT_FALSE(player.hasFailed()) << c.mode << ": " << player.failureCause();
      GTPGoPlayer::childEngineTimeout = 1.0;
    }
    EXPECT_EQ(player.generateOneMove(board, 1.0), -1) << c.mode;
    EXPECT_TRUE(player.hasFailed()) << c.mode;
    EXPECT_NE(player.failureCause().find(c.cause), std::string::npos) << c.mode << ": " << player.failureCause();
    EXPECT_EQ(player.childProcessId(), -1) << c.mode;
    EXPECT_TRUE(fake.livingProcesses().empty()) << c.mode;
    // Later requests answer at once and send nothing.
    const size_t sent = fake.commands().size();
    EXPECT_EQ(player.playOneMove(-1, board, 1.0), -1);
    EXPECT_EQ(board.moveNumber(), 1);
    EXPECT_TRUE(std::isnan(player.getFinalScore()));
    EXPECT_TRUE(player.topMoves(true, nullptr).empty());
    player.setKomi(7.5);
    EXPECT_EQ(fake.commands().size(), sent) << c.mode;
  }
}

// A request the child has not answered by the answer deadline is given up: no move or no score,
// the child not failed. Its late answer is read and dropped before the next command, and the
// child gets the whole position again, so the next request has its own answer. The child answers
// a second after each request, the deadline is a tenth of a second away.
TEST_F(GTPGoPlayerTest, ARequestUnansweredAtTheAnswerDeadlineIsGivenUpAndTheChildKeptInStep)
{
  const TestDirectory scratch("gtp_deadline");
  FakeGnugo fake(scratch.path, "slow");
  setenv("FAKE_GNUGO_MOVE", "E5", 1);
  setenv("FAKE_GNUGO_DELAY", "1", 1);
  setenv("FAKE_GNUGO_SCORE_DELAY", "1", 1);
  setenv("FAKE_GNUGO_SCORE", "W+2.5", 1);
  GTPGoPlayer::childEngineTimeout = 60.0;
  using Clock = std::chrono::steady_clock;
  const auto soon = [] { return Clock::now() + std::chrono::milliseconds(100); };
  Goban board(9, 9);
  playAll(board, {"C3"});
  {
    GTPGoPlayer player("gnugo", "");
    player.setGoban(board, -1);

    player.setAnswerDeadline(soon());
    Goban moved(board);
    EXPECT_EQ(player.playOneMove(-1, moved, 1.0), -1);
    EXPECT_TRUE(player.wasAbandoned());
    EXPECT_FALSE(player.hasFailed());
    EXPECT_EQ(moved.moveNumber(), board.moveNumber());
    // Past the deadline nothing more is sent.
    size_t sent = fake.commands().size();
    EXPECT_TRUE(std::isnan(player.getFinalScore()));
    EXPECT_EQ(fake.commands().size(), sent);

    player.setAnswerDeadline(Clock::time_point::max());
    sent = fake.commands().size();
    EXPECT_EQ(player.playOneMove(-1, moved, 1.0), at(board, "E5"));
    EXPECT_FALSE(player.wasAbandoned());
    EXPECT_EQ(commandsFrom(fake, sent),
              (std::vector<std::string>{"boardsize 9", "clear_board", "play black C3", "genmove white"}));

    // The same for a score.
    player.setAnswerDeadline(soon());
    EXPECT_TRUE(std::isnan(player.getFinalScore()));
    EXPECT_TRUE(player.wasAbandoned());
    player.setAnswerDeadline(Clock::time_point::max());
    EXPECT_EQ(player.getFinalScore(), -2.5);
    EXPECT_FALSE(player.hasFailed());

    // A deadline the child's answers come before changes nothing.
    player.setAnswerDeadline(Clock::now() + std::chrono::seconds(600));
    EXPECT_EQ(player.getFinalScore(), -2.5);
    EXPECT_FALSE(player.wasAbandoned());

    // Given up again: the player is destroyed while the child still owes the answer.
    player.setAnswerDeadline(soon());
    EXPECT_TRUE(std::isnan(player.getFinalScore()));
  }
  EXPECT_TRUE(fake.livingProcesses().empty());
  EXPECT_FALSE(contains(fake.commands(), "quit"));
}

// An answer whose first line came before the deadline and the rest after it: the rest is read
// with the first line as one answer before the next command, whose own answer then follows.
// Each step waits for the child's state, never for a time.
TEST_F(GTPGoPlayerTest, AnAnswerCutByTheDeadlineIsFinishedBeforeTheNextCommand)
{
  const TestDirectory scratch("gtp_deadline_split");
  FakeGnugo fake(scratch.path);
  const std::string gate = scratch.path + "/gate";
  setenv("FAKE_GNUGO_TOP_GATE", gate.c_str(), 1);
  GTPGoPlayer::childEngineTimeout = 60.0;
  using Clock = std::chrono::steady_clock;
  auto open = [&](const char* step) { std::ofstream(gate + step).put('\n'); };
  GTPGoPlayer player("gnugo", "");
  Goban board(9, 9);
  player.setGoban(board, -1);

  // The child has not begun its answer at the deadline: it is owed.
  player.setAnswerDeadline(Clock::now() + std::chrono::milliseconds(100));
  EXPECT_TRUE(player.topMoves(true, nullptr).empty());
  EXPECT_TRUE(player.wasAbandoned());

  // Its first line comes; the rest is still missing at the next deadline.
  open(".1");
  ASSERT_TRUE(waitUntil([&] { return std::ifstream(gate + ".printed").good(); }, 60));
  player.setAnswerDeadline(Clock::now() + std::chrono::seconds(1));
  EXPECT_TRUE(std::isnan(player.getFinalScore()));
  EXPECT_TRUE(player.wasAbandoned());
  EXPECT_FALSE(player.hasFailed());

  // The rest comes: the next request has its own answer.
  open(".2");
  player.setAnswerDeadline(Clock::time_point::max());
  EXPECT_EQ(player.getFinalScore(), 3.5);
  EXPECT_FALSE(player.wasAbandoned());
  EXPECT_FALSE(player.hasFailed());
  EXPECT_EQ(player.topMoves(true, nullptr), (std::vector<Location>{at(board, "C3"), at(board, "D4")}));
}

// A child started when the answer deadline has passed still gets its set-up (its level and time
// settings); only the request is not sent.
TEST_F(GTPGoPlayerTest, AChildStartedPastTheAnswerDeadlineGetsItsSettings)
{
  const TestDirectory scratch("gtp_deadline_start");
  FakeGnugo fake(scratch.path);
  GTPGoPlayer player("gnugo", "");
  player.setTimeMode(true);
  player.setAnswerDeadline(std::chrono::steady_clock::now());
  Goban board(9, 9);
  EXPECT_EQ(player.generateOneMove(board, 1.0), -1);
  EXPECT_TRUE(player.wasAbandoned());
  EXPECT_EQ(fake.commands(), (std::vector<std::string>{"boardsize 9", "level 0", "time_settings 0 0 0"}));
  player.setAnswerDeadline(std::chrono::steady_clock::time_point::max());
  EXPECT_EQ(player.generateOneMove(board, 1.0), PASSMOVE);
  EXPECT_FALSE(player.hasFailed());
}

TEST_F(GTPGoPlayerTest, AProgramMissingFromPathFailsAtOnceSayingWhere)
{
  const TestDirectory scratch("gtp_nogo");
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", scratch.path.c_str(), 1);
  GTPGoPlayer player("gnugo", "");
  player.launch();
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_TRUE(player.hasFailed());
  EXPECT_NE(player.failureCause().find("cannot execute gnugo"), std::string::npos) << player.failureCause();
  EXPECT_NE(player.failureCause().find("PATH"), std::string::npos) << player.failureCause();
  EXPECT_EQ(player.childProcessId(), -1);

  GTPGoPlayer unknown("gnugo-2", "");
  unknown.launch();
  EXPECT_TRUE(unknown.hasFailed());
  EXPECT_NE(unknown.failureCause().find("not found"), std::string::npos);
}

TEST_F(GTPGoPlayerTest, ResignationTopMovesAndTheFinalScore)
{
  const TestDirectory scratch("gtp_answers");
  {
    FakeGnugo fake(scratch.path, "resign");
    GTPGoPlayer player("gnugo", "");
    Goban board(9, 9);
    EXPECT_EQ(player.generateOneMove(board, 1.0), PASSMOVE);
    EXPECT_TRUE(player.hasResigned());
  }
  FakeGnugo fake(scratch.path);
  // Entries that name no point are skipped with their value; a last vertex without value ends.
  setenv("FAKE_GNUGO_TOP", "C3 10.5 Z9 3 D4 9.25 E5", 1);
  setenv("FAKE_GNUGO_SCORE", "W+7.5", 1);
  GTPGoPlayer player("gnugo", "");
  Goban board(9, 9);
  std::vector<double> values;
  EXPECT_EQ(player.topMoves(true, &values), (std::vector<Location>{at(board, "C3"), at(board, "D4")}));
  EXPECT_EQ(values, (std::vector<double>{10.5, 9.25}));
  EXPECT_FALSE(player.hasResigned());
  EXPECT_EQ(player.getFinalScore(), -7.5);
  setenv("FAKE_GNUGO_SCORE", "junk", 1);
  GTPGoPlayer second("gnugo", "");
  second.setKomi(7.5);
  EXPECT_TRUE(std::isnan(second.getFinalScore()));
  EXPECT_FALSE(second.hasFailed());
}

TEST_F(GTPGoPlayerTest, ARandomTopMoveIsLegalOrPass)
{
  const TestDirectory scratch("gtp_top");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "C3 10 D4 9", 1);
  GTPGoPlayer player("gnugo", "");
  player.setMoveChoice(2);
  Goban board(9, 9);
  playAll(board, {"C3", "D4"});
  EXPECT_EQ(player.generateOneMove(board, 1.0), PASSMOVE);
  Goban fresh(9, 9);
  const Location move = player.generateOneMove(fresh, 1.0);
  EXPECT_TRUE(move == at(fresh, "C3") || move == at(fresh, "D4")) << move;
}

TEST_F(GTPGoPlayerTest, NamesAndClones)
{
  EXPECT_EQ(GTPGoPlayer("gnugo-3.7", "").getName(), "gnugo");
  EXPECT_EQ(GTPGoPlayer("gnugo", "").getName(), "gnugo");
  EXPECT_EQ(GTPGoPlayer("zelk", "--9").getName(), "zelk");

  GTPGoPlayer idle("gnugo", "");
  idle.setMoveChoice(2);
  idle.setJapaneseRules(true);
  std::unique_ptr<GoPlayer> copy(idle.clone());
  EXPECT_FALSE(static_cast<GTPGoPlayer&>(*copy).wasLaunched());

  const TestDirectory scratch("gtp_clone");
  FakeGnugo fake(scratch.path);
  // The copy starts its own child, with the settings of the original.
  static_cast<GTPGoPlayer&>(*copy).launch();
  EXPECT_EQ(fake.arguments().back(), "--mode gtp --quiet --japanese-rules");
  EXPECT_DEATH(static_cast<GTPGoPlayer&>(*copy).clone(), "!isLaunched");
}

} // namespace ZelkTest
