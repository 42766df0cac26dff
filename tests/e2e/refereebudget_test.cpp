// The tournament's simulation budgets through the zelk binary: every budget mode of the referee
// (timeManagementMode 0 to 3) shares a game budget among a tree-search player's moves and plays
// both games of a one-run tournament to their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runzelk.h"

TEST(RefereeBudget, EveryBudgetModePlaysTheTournamentToItsEnd)
{
  const TestDirectory scratch("referee_budget");
  for (const char* mode : {"0", "1", "2", "3"}) {
    const std::vector<std::string> args = {"--mode", "test", "--9", "--test", "playTournament", "--player0",
                                           "InnerMCGoPlayer", "--player1", "RandomGoPlayer", "--nbRuns", "1",
                                           "--time", "100", "--nbThreads", "1", "--simulationsForTheAllGame", "2000",
                                           "--maxNbSimulationsPerMove", "100", "--timeManagementMode", mode,
                                           "--displayGames", "0", "--srandByTime", "off"};
    SCOPED_TRACE(joinedWords(args));
    const ZelkRun run = runZelk(args, "", scratch.path, 300.0);
    EXPECT_EQ(run.status, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    EXPECT_EQ(occurrencesOf(run.err, "game 1 of 2: Black (0)"), 1);
    EXPECT_EQ(occurrencesOf(run.err, "game 2 of 2: Black (1)"), 1);
  }
}
