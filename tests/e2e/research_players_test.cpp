// The research player names through the zelk binary (the research defaults: the classic scheme,
// MoveSelector1 on Goban playouts): each back-up of option playerName plays refereed moves against
// GNU Go; two of them play whole games, one with two workers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace research_players_test {

namespace {

std::vector<std::string> research(const std::vector<std::string>& extra)
{
  std::vector<std::string> argv = {ZELK_BINARY, "--mode", "gtp"};
  for (const std::vector<std::string>& words : {fixedSearch(300), extra})
    argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

} // namespace

TEST(ResearchPlayers, EveryResearchBackUpPlaysLegalMoves)
{
  const std::vector<std::vector<std::string>> cases = {
      {"--playerName", "komi", "--komi2", "3"},
      {"--playerName", "advanced"},
      {"--playerName", "testAlpha"},
      {"--playerName", "testBeta", "--beta", "0.9"},
      {"--playerName", "mix", "--mixThreshold", "20"},
      {"--playerName", "mix"}, // the default threshold -1: minimax values from the first simulation
      {"--playerName", "mixSmooth", "--mixThreshold", "50"},
      {"--playerName", "opening1"},
  };
  const TestDirectory scratch("research_players");
  const std::string& dir = scratch.path;
  for (const std::vector<std::string>& extra : cases) {
    const std::vector<std::string> argv = research(extra);
    SCOPED_TRACE(joinedWords(argv));
    GtpProcess engine(argv, dir + "/zelk.err", dir);
    GtpProcess opponent(gnugoCommand(0));
    GtpProcess judge(gnugoCommand(0));
    ASSERT_TRUE(engine.started() && opponent.started() && judge.started());
    const GameRecord game = playRefereedGame(engine, opponent, judge, 9, 7.5, 16);
    EXPECT_EQ(game.illegal, "");
    EXPECT_EQ(game.failure, "") << readWholeFile(dir + "/zelk.err");
    EXPECT_EQ(game.moves.size(), 16u);
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(readWholeFile(dir + "/zelk.err").find("Assertion"), std::string::npos);
  }
}

TEST(ResearchPlayers, WholeGamesAgainstGnuGo)
{
  const std::vector<std::vector<std::string>> cases = {
      {"--playerName", "testAlpha"},
      {"--playerName", "mixSmooth", "--mixThreshold", "100", "--nbThreads", "2"},
  };
  const TestDirectory scratch("research_games");
  const std::string& dir = scratch.path;
  for (const std::vector<std::string>& extra : cases) {
    const std::vector<std::string> argv = research(extra);
    SCOPED_TRACE(joinedWords(argv));
    GtpProcess engine(argv, dir + "/zelk.err", dir);
    GtpProcess opponent(gnugoCommand(1));
    GtpProcess judge(gnugoCommand(0));
    ASSERT_TRUE(engine.started() && opponent.started() && judge.started());
    const GameRecord game = playRefereedGame(engine, opponent, judge, 9, 7.5, 300);
    EXPECT_EQ(game.illegal, "");
    EXPECT_EQ(game.failure, "") << readWholeFile(dir + "/zelk.err");
    EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty());
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
    EXPECT_EQ(engine.finish(), 0);
  }
}

} // namespace research_players_test
