// The player kinds through the zelk binary with several threads: the tree-search kind whose
// playouts a simulation player plays searches with it on every worker, and the time budget of a
// move is multiplied by the thread count only for the kinds that search on several threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace player_threads_test {

namespace {

const char* const emptyBoardGenmove = "boardsize 9\nclear_board\ngenmove b\nquit\n";

// The move of the genmove reply in a transcript of emptyBoardGenmove ("" when there is none): the
// only reply with a word.
std::string genmoveAnswer(const std::string& out)
{
  std::string last;
  for (const std::string& line : linesOf(out))
    if (line.rfind("= ", 0) == 0 && line.size() > 2)
      last = line.substr(2);
  return last;
}

// The seconds of the "time given for this move" line on standard error, as printed ("" when absent).
std::string budgetShown(const std::string& err)
{
  const std::string marker = "time given for this move:";
  const size_t at = err.find(marker);
  if (at == std::string::npos)
    return "";
  const size_t start = err.find_first_not_of(' ', at + marker.size());
  const size_t end = err.find(' ', start);
  return err.substr(start, end - start);
}

// The two counts of the "<played> of <all> playouts by the simulation players" line on standard
// error; {-1, -1} when absent.
std::pair<long long, long long> simulationPlayerPlayouts(const std::string& err)
{
  for (const std::string& line : linesOf(err)) {
    long long played = 0, all = 0;
    char rest[64] = "";
    if (std::sscanf(line.c_str(), "%lld of %lld playouts by the %63[a-z ]", &played, &all, rest) == 3 &&
        std::string(rest) == "simulation players")
      return {played, all};
  }
  return {-1, -1};
}

} // namespace

// Each worker plays its playouts with a simulation player of its own: a worker left without one
// would play them with the plain playout policy, which the engine's count shows.
TEST(PlayerThreads, TheSimulationPlayerKindSearchesOnSeveralThreads)
{
  const TestDirectory scratch("threads_simulation_player");
  for (const char* threads : {"2", "8"}) {
    const std::vector<std::string> args = {"--mode",      "gtp",  "--player", "InnerMCGoPlayer3",
                                           "--nbThreads", threads, "--nbTotalSimulations", "3000"};
    const ZelkRun run = runZelk(args, emptyBoardGenmove, scratch.path, 120);
    EXPECT_EQ(run.status, 0) << joinedWords(args) << "-> " << run.err;
    const std::string move = genmoveAnswer(run.out);
    EXPECT_NE(move, "") << joinedWords(args);
    EXPECT_NE(move, "PASS") << joinedWords(args);
    EXPECT_NE(move, "resign") << joinedWords(args);
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
    const auto [played, all] = simulationPlayerPlayouts(run.err);
    EXPECT_GT(all, 0) << run.err;
    EXPECT_EQ(played, all) << joinedWords(args);
  }
}

TEST(PlayerThreads, OnlyKindsSearchingOnSeveralThreadsGetTheThreadCountsBudget)
{
  struct Case
  {
    std::vector<std::string> args;
    const char* budget; // seconds, as printed
  };
  const Case cases[] = {
      // One-thread kinds: the budget is the time of the move.
      {{"--player", "MinimaxPlayerRandom", "--nbThreads", "8"}, "0.5"},
      {{"--player", "MinimaxPlayerNearRandom", "--nbThreads", "8"}, "0.5"},
      {{"--player", "RandomGoPlayer", "--nbThreads", "8"}, "0.5"},
      // A factor given outright still holds.
      {{"--player", "MinimaxPlayerRandom", "--nbThreads", "8", "--timeMultiplier", "3"}, "1.5"},
      // The tree-search kinds spend the CPU time of their workers.
      {{"--nbThreads", "8", "--nbTotalSimulations", "300"}, "4.0"},
      {{"--player", "InnerMCGoPlayer2", "--nbThreads", "4", "--nbTotalSimulations", "300"}, "2.0"},
  };
  const TestDirectory scratch("threads_budget");
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--mode", "gtp", "--time", "0.5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ZelkRun run = runZelk(args, emptyBoardGenmove, scratch.path, 120);
    EXPECT_EQ(run.status, 0) << joinedWords(args) << "-> " << run.err;
    EXPECT_EQ(budgetShown(run.err), c.budget) << joinedWords(args);
  }
}

TEST(PlayerThreads, TheSmallestSelfAtariThresholdStillPlays)
{
  // Threshold 1 refuses every self-atari but leaves the other moves: a move on the empty board.
  const TestDirectory scratch("threads_self_atari");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--9", "--player", "RandomGoPlayer", "--thresholdSelfAtari", "1"},
        std::vector<std::string>{"--9", "--nbThreads", "2", "--nbTotalSimulations", "2000", "--thresholdSelfAtari",
                                 "1"}}) {
    const ZelkRun run = runZelk(args, emptyBoardGenmove, scratch.path, 120);
    EXPECT_EQ(run.status, 0) << joinedWords(args) << "-> " << run.err;
    const std::string move = genmoveAnswer(run.out);
    EXPECT_NE(move, "") << joinedWords(args);
    EXPECT_NE(move, "PASS") << joinedWords(args);
  }
  const ZelkRun refused =
      runZelk({"--9", "--player", "RandomGoPlayer", "--thresholdSelfAtari", "0"}, emptyBoardGenmove, scratch.path, 60);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.rfind("zelk: option thresholdSelfAtari: ", 0), 0u) << refused.err;
}

} // namespace player_threads_test
