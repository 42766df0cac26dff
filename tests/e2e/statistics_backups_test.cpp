// The statistics back-ups through the zelk binary on the research defaults (no preset word, the
// classic scheme 0 on Goban playouts) with the main tree policy and back-up: the territory
// estimate and its report, the eye statistics feeding policy 202, policy 201, the capture formula
// on the fast board, the territory penalty of the tree policy; and what the start-up refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace statistics_backups_test {

namespace {

// The research defaults with the main player's triple (memory economy: nodes are given their
// full arrays when initiated, after their priors).
std::vector<std::string> research(const std::vector<std::string>& extra)
{
  std::vector<std::string> args = {"--mode", "gtp", "--playerName", "global", "--numUpdateFormulaeMoveSelector", "17",
                                   "--globalPlayerUseMemoryEconomy", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The two moves of a "play b E5, genmove w, genmove b" session, each legal where it was played
// (GNU Go replays the game).
void expectTwoLegalMoves(const ZelkRun& run)
{
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.out.find("?"), std::string::npos) << run.out;
  ASSERT_EQ(run.out.rfind("= \n\n= ", 0), 0u) << run.out;
  std::vector<std::string> moves;
  for (size_t at = run.out.find("= "); at != std::string::npos; at = run.out.find("= ", at + 2))
    moves.push_back(run.out.substr(at + 2, run.out.find('\n', at) - at - 2));
  ASSERT_EQ(moves.size(), 4u) << run.out; // play, two moves, quit
  EXPECT_EQ(firstRefusedMove(9, {"B E5", "W " + moves[1], "B " + moves[2]}), "") << run.out;
}

} // namespace

TEST(StatisticsBackUps, TerritoryEstimateIsReportedOnceOnStandardError)
{
  const TestDirectory scratch("statistics_territory");
  const std::vector<std::string> args =
      research({"--useEndTerritories", "1", "--coefForTerritoryScore", "0.5", "--interestingMoveMode", "1000",
                "--equivalentSimulationsForInitialization", "10", "--useRLInitializor", "10", "--nbThreads", "1",
                "--nbTotalSimulations", "1300"});
  SCOPED_TRACE(joinedWords(args));
  const ZelkRun run = runZelk(args, "genmove b\nquit\n", scratch.path, 240);
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.out.find("?"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Estimate"), std::string::npos) << run.out;
  EXPECT_EQ(occurrencesOf(run.err, "Estimate the position as: "), 1) << run.err.substr(0, 4000);
}

TEST(StatisticsBackUps, EachStatisticsSettingAnswersGenmoveWithLegalMoves)
{
  const std::vector<std::vector<std::string>> cases = {
      {"--useEyes", "1", "--randomMode", "202"},
      {"--useEyes", "3", "--randomMode", "202", "--unlockChooseMove", "1", "--nbThreads", "2"},
      {"--randomMode", "201"},
      {"--mixRandomModeRatio", "2", "--mixRandomMode1", "201", "--mixRandomMode2", "202"},
      {"--updateFormula", "8", "--useFastBoard", "3", "--coefTwice", "0.3", "--coefForTerritoryScore", "50"},
      {"--useEndTerritories", "5", "--interestingMoveMode", "1000", "--territoriesLimit", "0.3"},
  };
  const TestDirectory scratch("statistics_genmove");
  for (const std::vector<std::string>& extra : cases) {
    std::vector<std::string> args = research(fixedSearch(300));
    args.insert(args.end(), extra.begin(), extra.end());
    SCOPED_TRACE(joinedWords(args));
    expectTwoLegalMoves(runZelk(args, "play b E5\ngenmove w\ngenmove b\nquit\n", scratch.path, 120));
  }
}

TEST(StatisticsBackUps, StartUpRefusesWhatTheStatisticsCannotRead)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string named; // in the message
  };
  const Case cases[] = {
      {research({"--useEndTerritories", "1", "--useFastBoard", "3"}), "useEndTerritories"},
      {research({"--useEyes", "1", "--useFastBoard", "3"}), "useEyes"},
      {research({"--updateFormula", "8"}), "useFastBoard"},
      {research({"--updateFormula", "8", "--useFastBoard", "3", "--useEyes", "1"}), "useEyes"},
      {research({"--useEyes", "1", "--updateFormula", "3"}), "useEyes"},
      {research({"--useEndTerritories", "1", "--zoneMode", "1", "--cfgMode", "2"}), "useEndTerritories"},
      {research({"--interestingMoveMode", "1000"}), "useEndTerritories"},
      {research({"--randomMode", "202", "--useNewTrainOneGame", "1", "--globalPlayerUseMemoryEconomy", "1",
                 "--avoidAMAFPreventInTree", "1", "--numUpdateFormulaeMoveSelector", "17"}),
       "randomMode"},
      {{"--mode", "gtp", "--player", "RandomGoPlayer", "--randomMode", "201"}, "randomMode"},
  };
  const TestDirectory scratch("statistics_refusals");
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(c.args, "quit\n", scratch.path, 30);
    EXPECT_EQ(run.status, 1) << joinedWords(c.args);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << joinedWords(c.args) << "-> " << run.err;
    EXPECT_EQ(run.out, "") << joinedWords(c.args);
  }
}

} // namespace statistics_backups_test
