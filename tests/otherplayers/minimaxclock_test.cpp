// The minimax player under a clock: a search of several plies deepens one ply at a time and
// answers the move of the deepest ply it completed; with time enough that is the move of the
// whole depth, as the fixed-depth search gives it. Plies whose games the time cannot pay for are
// not searched, and games still running at the deadline are given up. Where the outcome hangs on
// time, the player reads a clock the test moves (StandInClock) and games cost what the test says,
// so no machine's speed or load decides it.
#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundations/searchclock_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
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

// KeyedEvaluator's values on a stand-in clock: an evaluation takes no time, but the cutAt-th
// evaluation of a position plies moves below the root moves the clock past every deadline.
class CuttingEvaluator : public KeyedEvaluator
{
public:
  CuttingEvaluator(StandInClock& clock, int rootMoves) : clock(clock), rootMoves(rootMoves) {}
  double evaluate(const Goban& goban, double* extra, double time) override
  {
    if (goban.moveNumber() == rootMoves + plies && ++seen == cutAt)
      clock.pass(1e6, 1e6);
    return KeyedEvaluator::evaluate(goban, extra, time);
  }
  StandInClock& clock;
  int rootMoves;
  int plies = 2;
  int cutAt = 0; // 0: never
  int seen = 0;  // evaluations of positions plies deep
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

// A pass is whole only when its last evaluation had its games: the clock running out inside the
// last evaluation of the two-ply pass leaves the one-ply move, as it does inside any other.
TEST_F(MinimaxClockTest, AClockThatRunsOutInThePassesLastEvaluationAnswersTheShallowerMove)
{
  const Goban board = blackToPlay();
  StandInClock clock;
  CuttingEvaluator cutting(clock, board.moveNumber());
  QScoreEvaluatorFromScore moves(&cutting, 0);
  const Location onePly = searchedMove(moves, board, 1), twoPlies = searchedMove(moves, board, 2);
  ASSERT_NE(onePly, twoPlies);
  cutting.seen = 0;
  {
    MinimaxPlayer whole(&moves, 2, 6, false, false);
    whole.setClock(clock);
    EXPECT_EQ(whole.generateOneMove(board, 10.0), twoPlies);
  }
  const int evaluations = cutting.seen;
  ASSERT_GT(evaluations, 2);
  for (const int cut : {evaluations, evaluations - 1, 1}) {
    SCOPED_TRACE(cut);
    MinimaxPlayer player(&moves, 2, 6, false, false);
    player.setClock(clock);
    cutting.seen = 0;
    cutting.cutAt = cut;
    EXPECT_EQ(player.generateOneMove(board, 10.0), onePly);
    EXPECT_EQ(cutting.seen, cut);
    EXPECT_EQ(player.leafCount, 1);
  }
}

// A minimax player of depth plies with a GNU Go mirror (the "gnugo" first on PATH) and
// KeyedEvaluator's values; the mirror gets the empty board, then black's E5 is played.
struct MirroredSearch
{
  explicit MirroredSearch(int depth) : moves(&keyed, 0), player(&moves, depth, 81, false, true)
  {
    player.setGoban(board, -1);
    playAll(board, {"E5"});
  }
  KeyedEvaluator keyed;
  QScoreEvaluatorFromScore moves;
  MinimaxPlayer player;
  Goban board{9, 9};
};

// An evaluation of the one-ply pass that the clock cut had too few games to count: the answer
// is the best candidate valued before it, even when the cut one looked best.
TEST_F(MinimaxClockTest, AnEvaluationTheClockCutGivesTheOnePlyPassNoValue)
{
  const Goban board = blackToPlay();
  StandInClock clock;
  CuttingEvaluator cutting(clock, board.moveNumber());
  cutting.plies = 1;
  QScoreEvaluatorFromScore moves(&cutting, 0);
  MinimaxPlayer probe(&moves, 1, 6, false, false);
  const std::vector<Location> candidates = probe.candidateMoves(board);
  std::vector<double> values;
  for (const Location candidate : candidates)
    values.push_back(moves.evaluate(board, candidate, 1.0));
  const size_t best = std::max_element(values.begin(), values.end()) - values.begin();
  ASSERT_GT(best, 0u) << "the first candidate is valued whatever the clock";
  const size_t bestBefore = std::max_element(values.begin(), values.begin() + best) - values.begin();
  for (const int depth : {1, 2}) {
    SCOPED_TRACE(depth);
    MinimaxPlayer player(&moves, depth, 6, false, false);
    player.setClock(clock);
    cutting.seen = 0;
    cutting.cutAt = int(best) + 1;
    EXPECT_EQ(player.generateOneMove(board, 10.0), candidates[bestBefore]);
    EXPECT_EQ(cutting.seen, cutting.cutAt);
  }
}

// The mirror's candidate lists below the root are bounded by the search's deadline: a GNU Go that
// takes far longer than the time (and than the wait for a child's answer) to give them leaves
// the one-ply move, and the mirror in the game.
TEST_F(MinimaxClockTest, TheMirrorsCandidatesBelowTheRootAreGivenUpAtTheDeadline)
{
  const TestDirectory scratch("minimax_clock_mirror_late");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "C3 10.5 D4 9.25", 1);
  setenv("FAKE_GNUGO_TOP_DELAY", "30", 1);
  setenv("FAKE_GNUGO_TOP_PROMPT", "1", 1); // the root's list comes at once
  MirroredSearch search(2);
  ASSERT_NE(search.player.getGnugo(), nullptr);
  ASSERT_LT(GTPGoPlayer::childEngineTimeout, 30.0);
  const Location move = search.player.generateOneMove(search.board, 1.0);
  EXPECT_TRUE(move == at(search.board, "C3") || move == at(search.board, "D4")) << move;
  EXPECT_FALSE(search.player.getGnugo()->hasFailed());
  EXPECT_EQ(search.player.leafCount, 1);
}

TEST_F(MinimaxClockTest, TheMirrorGetsBackEveryMoveOfACutPly)
{
  const TestDirectory scratch("minimax_clock_mirror");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "C3 10.5 D4 9.25 F6 8 G7 7", 1);
  MirroredSearch search(3);
  MinimaxPlayer& player = search.player;
  KeyedEvaluator& keyed = search.keyed;
  const Goban& board = search.board;
  ASSERT_NE(player.getGnugo(), nullptr);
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

// Black to play in a capturing race: whoever plays first takes the other's eight stones. J8 wins
// the race; any other move lets white take row 9 with J9.
//     A B C D E F G H J
//   9 X X X X X X X X .
//   8 O O O O O O O O .
//   7 X X X X X X X X .
Goban captureRace()
{
  Goban board(9, 9);
  playAll(board, {"A7", "A8", "B7", "B8", "C7", "C8", "D7", "D8", "E7", "E8", "F7", "F8", "G7", "G8", "H7", "H8",
                  "A9", "pass", "B9", "pass", "C9", "pass", "D9", "pass", "E9", "pass", "F9", "pass", "G9", "pass",
                  "H9", "pass"});
  return board;
}

// The referee of the random-player kinds (one random player plays both sides, wins counted) with
// games until the evaluation's CPU time, or a fixed number of them, noting how deep each evaluated
// position is and how many games valued it. With a stand-in clock, each game also passes cost
// seconds on it.
class CountingReferee : public MCScoreEvaluator
{
public:
  CountingReferee(GoPlayer* player, int games) : MCScoreEvaluator(player, player, 0.0, 0.0, false, false)
  {
    setGameParameters(games, true);
  }
  double evaluate(const Goban& position, double* extra, double time) override
  {
    const long long before = gamesPlayed;
    const double value = MCScoreEvaluator::evaluate(position, extra, time);
    const long long games = gamesPlayed - before;
    if (clock)
      clock->pass(double(games) * cost, double(games) * cost);
    evaluations.push_back({position.moveNumber(), games});
    return value;
  }
  std::vector<std::pair<int, long long>> evaluations; // moves of the position, games
  StandInClock* clock = nullptr; // null: the games take the time they take
  double cost = 0;               // seconds of a game on clock
};

// The games of each evaluation (moves of the position, games) of a position plies moves after root.
std::vector<long long> gamesOfEvaluations(const std::vector<std::pair<int, long long>>& evaluations, const Goban& root,
                                          int plies)
{
  std::vector<long long> games;
  for (const auto& [moves, count] : evaluations)
    if (moves == root.moveNumber() + plies)
      games.push_back(count);
  return games;
}

struct RandomGames
{
  // games < 0: until the evaluation's CPU time.
  explicit RandomGames(int games = -1) : player(1, 7.5), referee(&player, games), moves(&referee, 0) {}
  // The games of each evaluated position plies moves after root.
  std::vector<long long> gamesAt(const Goban& root, int plies) const
  {
    return gamesOfEvaluations(referee.evaluations, root, plies);
  }
  RandomGoPlayer player;
  CountingReferee referee;
  QScoreEvaluatorFromScore moves;
};

// The referee of the random kinds (games until the evaluation's CPU time, or a fixed number of
// them) with games of a fixed cost on a stand-in clock: each takes cost wall and CPU seconds and
// none begins at or past the wall deadline. Its values are KeyedEvaluator's (NaN when no game was
// played); it notes how deep each evaluated position is and how many games valued it.
class FixedCostReferee : public MCScoreEvaluator
{
public:
  FixedCostReferee(StandInClock& clock, double cost, int games)
      : MCScoreEvaluator(nullptr, nullptr, 0.0, 0.0, true, true), clock(clock), cost(cost)
  {
    setGameParameters(games, true);
  }
  double evaluate(const Goban& position, double* extra, double time) override
  {
    long long games = 0;
    while (clock.now() < wallDeadline) {
      clock.pass(cost, cost);
      games++;
      if (nbGames > 0 ? games >= nbGames : games * cost >= time)
        break;
    }
    gamesPlayed += games;
    evaluations.push_back({position.moveNumber(), games});
    return games > 0 ? keyed.evaluate(position, extra, time) : std::numeric_limits<double>::quiet_NaN();
  }
  std::vector<std::pair<int, long long>> evaluations; // moves of the position, games
  StandInClock& clock;
  double cost; // seconds of one game
  KeyedEvaluator keyed;
};

// A minimax player of depth plies over fixed-cost games, on the stand-in clock.
struct FixedCostSearch
{
  FixedCostSearch(int depth, int cap, double cost, int games = -1)
      : referee(clock, cost, games), moves(&referee, 0), player(&moves, depth, cap, false, false)
  {
    player.setClock(clock);
  }
  // The games of each evaluated position plies moves after root.
  std::vector<long long> gamesAt(const Goban& root, int plies) const
  {
    return gamesOfEvaluations(referee.evaluations, root, plies);
  }
  StandInClock clock;
  FixedCostReferee referee;
  QScoreEvaluatorFromScore moves;
  MinimaxPlayer player;
};

// A deeper search than its time once valued the leaves of its shallower passes with one game each,
// so every candidate tied and the first in board order won. Two plies here are 57 x 56
// evaluations of ten games of half a millisecond each, some 16 s against a quarter of a second:
// they are not searched. The time left after the first one-ply pass goes to a second one, whose
// candidates each get more games.
TEST_F(MinimaxClockTest, PliesWhoseGamesDoNotFitTheTimeAreNotSearched)
{
  const Goban board = captureRace();
  ASSERT_EQ(board.getNotUselessMoves().size(), 57u);
  for (const int depth : {2, 3}) {
    SCOPED_TRACE(depth);
    FixedCostSearch search(depth, 81, 0.0005);
    EXPECT_TRUE(board.isLegal(search.player.generateOneMove(board, 0.25)));
    EXPECT_EQ(search.player.leafCount, 1);
    EXPECT_TRUE(search.gamesAt(board, 2).empty());
    const std::vector<long long> onePly = search.gamesAt(board, 1);
    ASSERT_EQ(onePly.size(), 2 * 57u);
    for (size_t i = 0; i < 57; i++)
      EXPECT_GT(onePly[57 + i], onePly[i]) << i;
  }
}

// With sixty games a candidate (as the GNU Go kind has its fixed count), a search of three plies
// under a short clock plays the capture, as the one-ply search does; its deeper plies would be
// some 190,000 games. The games are real, and each takes a tenth of a millisecond on the player's
// clock, which runs a day ahead of the steady clock: the referee's own look at the deadline,
// which reads the steady clock, never cuts a game.
TEST_F(MinimaxClockTest, UnderAShortClockADeepSearchPlaysWhatTheOnePlySearchPlays)
{
  const Goban board = captureRace();
  for (const int depth : {1, 3}) {
    RandomGames games(60);
    StandInClock clock;
    clock.wall += std::chrono::hours(24);
    games.referee.clock = &clock;
    games.referee.cost = 0.0001;
    MinimaxPlayer player(&games.moves, depth, 81, false, false);
    player.setClock(clock);
    EXPECT_EQ(player.generateOneMove(board, 2.0), at(board, "J8")) << depth << " plies";
    if (depth > 1) {
      EXPECT_TRUE(games.gamesAt(board, 2).empty()) << depth << " plies";
    }
  }
}

// With six candidates a position two plies fit the time and are searched whole, each evaluation
// with a share of the time; games whose cost is unknown do not stop a search going to its depth.
TEST_F(MinimaxClockTest, PliesWhoseGamesFitTheTimeAreSearched)
{
  const Goban board = captureRace();
  FixedCostSearch narrow(2, 6, 0.0005);
  const Location move = narrow.player.generateOneMove(board, 0.5);
  const std::vector<long long> twoPlies = narrow.gamesAt(board, 2);
  ASSERT_FALSE(twoPlies.empty());
  EXPECT_LE(twoPlies.size(), 36u);
  for (const long long games : twoPlies)
    EXPECT_GE(games, MinimaxPlayer::minimumGames);
  EXPECT_EQ(move, searchedMove(narrow.moves, board, 2));

  StandInClock clock;
  KeyedEvaluator keyed;
  QScoreEvaluatorFromScore keyedMoves(&keyed, 0);
  MinimaxPlayer deep(&keyedMoves, 3, 6, false, false);
  deep.setClock(clock);
  EXPECT_EQ(deep.generateOneMove(blackToPlay(), 0.25), searchedMove(keyedMoves, blackToPlay(), 3));
}

// A machine busy with other work: each evaluation spends the CPU seconds it is given, and as many
// wall seconds again waiting. The values are those of KeyedEvaluator.
class BusyMachineEvaluator : public KeyedEvaluator
{
public:
  explicit BusyMachineEvaluator(StandInClock& clock) : clock(clock) {}
  double evaluate(const Goban& goban, double* extra, double time) override
  {
    clock.pass(2 * time, time);
    return KeyedEvaluator::evaluate(goban, extra, time);
  }
  StandInClock& clock;
};

// A one-ply search on a busy machine once ran out of time half-way through its candidates, which
// come in board order, and played the best of the first half. It now keeps pace with the clock.
TEST_F(MinimaxClockTest, OnABusyMachineTheOnePlySearchStillValuesEveryCandidate)
{
  const Goban board = blackToPlay();
  StandInClock clock;
  BusyMachineEvaluator busy(clock);
  QScoreEvaluatorFromScore moves(&busy, 0);
  const Location best = searchedMove(moves, board, 1);
  MinimaxPlayer firstHalf(&moves, 1, 3, false, false);
  Location bestOfFirstHalf = -1;
  firstHalf.negamax(board, 1, -1e50, 1e50, bestOfFirstHalf);
  ASSERT_NE(best, bestOfFirstHalf) << "the best of six candidates is among the last three";
  MinimaxPlayer player(&moves, 1, 6, false, false);
  player.setClock(clock);
  EXPECT_EQ(player.generateOneMove(board, 0.6), best);
}

// A clocked move leaves no deadline behind in the referee or the mirror: a later move without a
// clock (after "time_settings 0 0 0") plays every game of its candidates. Here the first move's
// clock is spent before it starts.
TEST_F(MinimaxClockTest, AMoveWithoutAClockAfterAClockedOnePlaysItsGames)
{
  const TestDirectory scratch("minimax_clock_lifted");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "C3 10.5 F6 9.25", 1);
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror);
    RandomGames games(3);
    MinimaxPlayer player(&games.moves, 1, 6, false, mirror);
    Goban board = blackToPlay();
    if (mirror)
      player.setGoban(board, -1);
    player.setWallDeadline(std::chrono::steady_clock::now());
    EXPECT_TRUE(board.isLegal(player.generateOneMove(board, 0.0)));
    EXPECT_EQ(games.referee.wallDeadline, std::chrono::steady_clock::time_point::max());

    player.setWallDeadline(std::chrono::steady_clock::time_point::max());
    const size_t before = games.referee.evaluations.size();
    const Location move = player.generateOneMove(board, 0.0);
    EXPECT_NE(move, PASSMOVE);
    EXPECT_TRUE(board.isLegal(move));
    const size_t candidates = mirror ? 2 : 6;
    ASSERT_EQ(games.referee.evaluations.size(), before + candidates);
    for (size_t i = before; i < games.referee.evaluations.size(); i++)
      EXPECT_EQ(games.referee.evaluations[i].second, 3) << i;
  }
  unsetenv("FAKE_GNUGO_TOP");
}

// A player for the referee's games whose moves, asked for before a given time, come only once
// that time has passed: a game begun before it is still running then. It notes each move asked.
class LatePlayer : public RandomGoPlayer
{
public:
  LatePlayer() : RandomGoPlayer(1, 7.5) {}
  Location playOneMove(Location lastMove, Goban& goban, double time) override
  {
    asked++;
    std::this_thread::sleep_until(until);
    return RandomGoPlayer::playOneMove(lastMove, goban, time);
  }
  std::chrono::steady_clock::time_point until;
  int asked = 0;
};

// Under a wall deadline a referee's game still running is given up before its next move, and no
// game begins after it. With a mirror and no candidate valued in time, GNU Go's first candidate
// answers.
TEST_F(MinimaxClockTest, GamesStillRunningAtTheDeadlineAreGivenUp)
{
  const TestDirectory scratch("minimax_clock_games");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "D4 10.5 C3 9.25 F6 8 G7 7", 1);
  LatePlayer late;
  MCScoreEvaluator referee(&late, &late, 0.0, 0.0, false, false);
  referee.setGameParameters(3, true); // as the GNU Go kind: three whole games a candidate
  QScoreEvaluatorFromScore moves(&referee, 0);
  for (const int depth : {1, 2}) {
    SCOPED_TRACE(depth);
    MinimaxPlayer player(&moves, depth, 81, false, true);
    Goban board(9, 9);
    player.setGoban(board, -1);
    late.asked = 0;
    late.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    player.setWallDeadline(late.until);
    // A time far beyond the deadline: the wall deadline decides.
    EXPECT_EQ(player.generateOneMove(board, 100.0), at(board, "D4"));
    // The first game's first move (when begun before the deadline) and nothing after it; a game
    // played to its end is a hundred moves and more.
    EXPECT_LE(late.asked, 1);
    EXPECT_EQ(player.leafCount, 1);
  }
  unsetenv("FAKE_GNUGO_TOP");
}

} // namespace minimaxclock_test

} // namespace ZelkTest
