// The zelk binary under a GTP clock and GTP move order: eight workers pinned to one processor
// stop at their wall share, a share too short to search still gives a chosen move, and a colour
// that moves twice gets a move, not a pass.
#include <sched.h>

#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace gtpclock_test {

namespace {

// The last processor this test may run on, as a word for taskset.
std::string oneProcessor()
{
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int last = 0;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
      if (CPU_ISSET(cpu, &allowed))
        last = cpu;
  return std::to_string(last);
}

// A GTP reply that plays a stone: "= " and a vertex, neither a pass nor a resignation.
bool isStone(const std::string& reply)
{
  return gtpSuccess(reply) && reply.size() > 2 && gtpValue(reply) != "PASS" && gtpValue(reply) != "resign";
}

} // namespace

TEST(GtpClock, EightWorkersOnOneProcessorAnswerWithinTheirPeriod)
{
  // Byo-yomi of 5 seconds a move: the share is 4.5 wall seconds, the CPU budget 8 times that.
  // Without a stop at the share the move took the whole CPU budget, 36 seconds on one processor;
  // earlyCut 0 keeps the search from stopping earlier on its own.
  const TestDirectory scratch("gtpclock_pinned");
  std::vector<std::string> argv = {"taskset", "-c", oneProcessor(), ZELK_BINARY, "--9",           "--nbThreads",
                                   "8",       "--earlyCut",          "0",        "--srandByTime", "off"};
  GtpProcess zelk(argv, scratch.path + "/zelk.err", scratch.path);
  ASSERT_TRUE(zelk.started());
  for (const char* command : {"boardsize 9", "clear_board", "play b C3", "play w G7", "play b G3", "play w C7",
                              "time_settings 0 5 1"})
    ASSERT_TRUE(gtpSuccess(zelk.send(command))) << command;
  // The CPU budget alone ends no sooner than 36 s on one processor; a machine whose processor this
  // test shares with others still ends a move stopped at its wall share well before that.
  const double bound = 20.0;
  for (const char* color : {"b", "w"}) {
    ASSERT_TRUE(gtpSuccess(zelk.send(std::string("time_left ") + color + " 5 1")));
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = zelk.send(std::string("genmove ") + color, 120);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(isStone(reply)) << color << ": " << reply << " " << zelk.ending();
    EXPECT_LT(seconds, bound) << "genmove " << color << " took " << seconds << " s";
  }
  EXPECT_TRUE(gtpSuccess(zelk.send("quit", 60)));
  EXPECT_EQ(zelk.finish(), 0);
}

// The first empty point in board order (from A9 along the top row) of a 9x9 board holding stones.
std::string firstFreePoint(const std::set<std::string>& stones)
{
  for (int row = 9; row >= 1; row--)
    for (char column : std::string("ABCDEFGHJ")) {
      const std::string vertex = column + std::to_string(row);
      if (!stones.count(vertex))
        return vertex;
    }
  return "";
}

// How each genmove of a session's standard error chose its move: the searched simulations of its
// final line, or -1 for a move of the playout policy; one entry per "time given" line.
std::vector<long> howMovesWereChosen(const std::string& err)
{
  std::vector<long> chosen;
  const std::string marker = "time given for this move:";
  for (size_t at = err.find(marker); at != std::string::npos;) {
    const size_t next = err.find(marker, at + 1);
    const std::string move = err.substr(at, next == std::string::npos ? std::string::npos : next - at);
    long simulations = 0;
    const size_t done = move.find(" simulations(");
    if (move.find("gives one move:") != std::string::npos)
      simulations = -1;
    else if (done != std::string::npos)
      simulations = std::atol(move.c_str() + move.rfind('\n', done) + 1);
    chosen.push_back(simulations);
    at = next;
  }
  return chosen;
}

TEST(GtpClock, AShareTooShortToSearchStillChoosesItsMove)
{
  // The time shift can take the whole share of a period, and a spent period leaves none: while the
  // clock holds a tenth of a second the move gets that share, from the command to the reply, and
  // its search stops half of it before its end; else the playout policy answers.
  // A search of one simulation played the first free points, A9, B9 and C9.
  struct Case {
    std::string timeShift, clock;
    bool held; // the clock holds the share of a tenth of a second
  };
  const std::vector<Case> cases = {
      {"10", "time_settings 0 5 1", true}, {"1", "time_settings 0 1 1", true}, {"0", "time_left b 0 1", false}};
  const std::vector<std::string> played = {"C3", "G7", "G3", "C7", "E5", "E3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock + " with --timeShift " + c.timeShift);
    const TestDirectory scratch("gtpclock_short_share");
    std::string input = "boardsize 9\nclear_board\n";
    for (size_t i = 0; i < played.size(); i++)
      input += std::string("play ") + (i % 2 ? "w " : "b ") + played[i] + "\n";
    input += c.clock + "\ngenmove b\nplay w D4\ngenmove b\nplay w F4\ngenmove b\nquit\n";
    const ZelkRun run = runZelk({"--9", "--timeShift", c.timeShift, "--srandByTime", "off"}, input, scratch.path);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> replies = gtpReplies(run.out);
    ASSERT_EQ(replies.size(), played.size() + 9) << run.out;
    std::set<std::string> stones(played.begin(), played.end());
    for (size_t at : {played.size() + 3, played.size() + 5, played.size() + 7}) {
      ASSERT_TRUE(isStone(replies[at])) << replies[at];
      const std::string move = gtpValue(replies[at]);
      EXPECT_NE(move, firstFreePoint(stones)) << "reply " << at << " of " << run.out;
      stones.insert(move);
      stones.insert(at == played.size() + 3 ? "D4" : "F4");
    }
    const std::vector<long> chosen = howMovesWereChosen(run.err);
    ASSERT_EQ(chosen.size(), 3u) << run.err;
    for (long simulations : chosen)
      EXPECT_TRUE(simulations == -1 || simulations >= 20) << simulations << " simulations chose a move";
    const int searched = c.held ? 3 : 0;
    EXPECT_EQ(occurrencesOf(run.err, "wall time for this move at most:  0.1 sec"), searched) << run.err;
    EXPECT_EQ(occurrencesOf(run.err, "search stops 0.05 sec before the end of the share"), searched) << run.err;
    EXPECT_EQ(occurrencesOf(run.err, "no time to search gives one move"), 3 - searched) << run.err;
  }
}

TEST(GtpClock, AShareOfAFewSecondsIsSearched)
{
  // Beside the short shares: a period of 2 s is a share of 1.8 s, searched (earlyCut 0: to its
  // deadline), of which at most half is kept back for the reply; a slow machine only ends later.
  const TestDirectory scratch("gtpclock_normal_share");
  GtpProcess zelk({ZELK_BINARY, "--9", "--earlyCut", "0", "--srandByTime", "off"}, scratch.path + "/zelk.err",
                  scratch.path);
  ASSERT_TRUE(zelk.started());
  for (const char* command : {"boardsize 9", "clear_board", "play b C3", "play w G7", "time_settings 0 2 1"})
    ASSERT_TRUE(gtpSuccess(zelk.send(command))) << command;
  const auto start = std::chrono::steady_clock::now();
  const std::string reply = zelk.send("genmove b", 120);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(isStone(reply)) << reply;
  EXPECT_GE(seconds, 0.9);
  EXPECT_TRUE(gtpSuccess(zelk.send("quit", 60)));
  EXPECT_EQ(zelk.finish(), 0);
  const std::string err = readWholeFile(scratch.path + "/zelk.err");
  EXPECT_NE(err.find("wall time for this move at most:  1.8 sec"), std::string::npos) << err;
  const std::vector<long> chosen = howMovesWereChosen(err);
  ASSERT_EQ(chosen.size(), 1u) << err;
  EXPECT_GE(chosen[0], 20) << err;
}

TEST(GtpClock, AColourThatMovesTwiceGetsAMove)
{
  // The engine inserts the other colour's pass, which is no pass of the opponent: no game ends.
  const TestDirectory scratch("gtpclock_inserted_pass");
  std::vector<std::string> argv = {ZELK_BINARY, "--9"};
  for (const std::string& word : fixedSearch(500))
    argv.push_back(word);
  GtpProcess zelk(argv, scratch.path + "/zelk.err", scratch.path);
  ASSERT_TRUE(zelk.started());
  for (const char* command : {"boardsize 9", "clear_board", "play b E5"})
    ASSERT_TRUE(gtpSuccess(zelk.send(command))) << command;
  const std::string again = zelk.send("genmove b");
  EXPECT_TRUE(isStone(again)) << "genmove b after play b E5: " << again;
  ASSERT_TRUE(gtpSuccess(zelk.send("clear_board")));
  const std::string whiteFirst = zelk.send("genmove w");
  EXPECT_TRUE(isStone(whiteFirst)) << "genmove w on an empty board: " << whiteFirst;
  EXPECT_TRUE(gtpSuccess(zelk.send("quit", 60)));
  EXPECT_EQ(zelk.finish(), 0);
}

} // namespace gtpclock_test
