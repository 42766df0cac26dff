// The zelk binary under a GTP clock and GTP move order: eight workers pinned to one processor
// still answer within a byo-yomi period, and a colour that moves twice gets a move, not a pass.
#include <sched.h>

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
  const double period = 5.0, margin = 2.5; // the margin covers a busy machine, not the engine
  for (const char* color : {"b", "w"}) {
    ASSERT_TRUE(gtpSuccess(zelk.send(std::string("time_left ") + color + " 5 1")));
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = zelk.send(std::string("genmove ") + color, 120);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(isStone(reply)) << color << ": " << reply << " " << zelk.ending();
    EXPECT_LT(seconds, period + margin) << "genmove " << color << " took " << seconds << " s";
  }
  EXPECT_TRUE(gtpSuccess(zelk.send("quit", 60)));
  EXPECT_EQ(zelk.finish(), 0);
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
