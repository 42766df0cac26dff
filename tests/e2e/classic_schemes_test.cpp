// The classic simulation schemes through the zelk binary: refereed 9x9 games against GNU Go of the
// research defaults (scheme 0) and of the job scheme with four workers, short sessions of schemes 1
// and 2, and the start-up refusals of their settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace classic_schemes_test {

namespace {

// words, then the words of each further list in order (a later pair overrides an earlier one).
std::vector<std::string> joined(std::vector<std::string> words, const std::vector<std::vector<std::string>>& more)
{
  for (const std::vector<std::string>& m : more)
    words.insert(words.end(), m.begin(), m.end());
  return words;
}

} // namespace

// The research defaults (no preset word: scheme 0 with MoveSelector1 on Goban playouts) and the
// job scheme with four workers each play a whole 9x9 game against GNU Go, every move refereed.
TEST(ClassicSchemes, RefereedGamesOfTheResearchDefaultsAndTheJobScheme)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"research_defaults", joined({ZELK_BINARY, "--mode", "gtp"}, {fixedSearch(1000)})},
      // Four workers: the moves differ from run to run, only legality and the end are asserted.
      {"job_scheme", joined({ZELK_BINARY, "--9", "--useNewTrainOneGame", "3"}, {fixedSearch(3000, 4)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch(std::string("classic_") + c.name);
    const std::string& dir = scratch.path;
    GtpProcess engine(c.args, dir + "/zelk.err", dir);
    GtpProcess opponent(gnugoCommand(1));
    GtpProcess referee(gnugoCommand(0));
    ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
    const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 300);
    EXPECT_EQ(game.illegal, "") << describeGame(game);
    EXPECT_EQ(game.failure, "") << describeGame(game);
    EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty()) << describeGame(game);
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
    EXPECT_EQ(engine.finish(), 0);
  }
}

TEST(ClassicSchemes, FastDescentSchemesAnswerGenmove)
{
  const TestDirectory scratch("classic_fast_descent");
  const std::string& dir = scratch.path;
  // Scheme 1 also with Goban playouts; scheme 2 with the fast board it needs, on two workers.
  for (const std::vector<std::string>& scheme :
       {std::vector<std::string>{"--useNewTrainOneGame", "1", "--useFastBoard", "0"},
        std::vector<std::string>{"--useNewTrainOneGame", "2", "--nbThreads", "2"}}) {
    const std::vector<std::string> args = joined({"--9"}, {fixedSearch(300), scheme});
    SCOPED_TRACE(joinedWords(args));
    const ZelkRun run = runZelk(args, "play b E5\ngenmove w\ngenmove b\nquit\n", dir, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("?"), std::string::npos) << run.out;
    std::vector<std::string> replies;
    for (size_t start = 0, end; (end = run.out.find("\n\n", start)) != std::string::npos; start = end + 2)
      replies.push_back(run.out.substr(start, end - start));
    ASSERT_EQ(replies.size(), 4u) << run.out; // play, two moves, quit
    EXPECT_EQ(firstRefusedMove(9, {"B E5", "W " + gtpValue(replies[1]), "B " + gtpValue(replies[2])}), "") << run.out;
  }
}

TEST(ClassicSchemes, StartUpRefusesWhatTheSchemesCannotRun)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string named; // in the message
  };
  const Case cases[] = {
      {{"--13", "--useNewTrainOneGame", "1"}, "updateFormula 0"},
      {{"--19", "--useNewTrainOneGame", "2"}, "updateFormula 0"},
      {{"--9", "--useNewTrainOneGame", "0", "--updateFormula", "12", "--useFastBoard", "0"}, "useFastBoard"},
      {{"--9", "--useNewTrainOneGame", "5"}, "useNewTrainOneGame"},
      {{"--9", "--useNewTrainOneGame", "2", "--useFastBoard", "0"}, "useFastBoard"},
      {{"--9", "--useNewTrainOneGame", "3", "--useFastBoard", "0"}, "useFastBoard"},
      {{"--9", "--useNewTrainOneGame", "3", "--useEyes", "1"}, "useEyes"},
      {{"--9", "--useNewTrainOneGame", "1", "--globalPlayerUseMemoryEconomy", "0"}, "globalPlayerUseMemoryEconomy"},
      {{"--9", "--useNewTrainOneGame", "3", "--coefInterestingMoves", "2"}, "coefInterestingMoves"},
      {{"--9", "--useLibEgoTest", "1"}, "useLibEgoTest"},
      {{"--9", "--nbSimulationsForEachNode", "3"}, "nbSimulationsForEachNode"},
      {{"--9", "--correlatedMode", "on", "--fastRand", "0", "--nbThreads", "2"}, "correlatedMode"},
      {{"--9", "--mixRandomModeRatio", "2", "--mixRandomMode2", "202"}, "mixRandomMode2"},
  };
  const TestDirectory scratch("classic_refusals");
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(c.args, "quit\n", scratch.path, 30);
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << "-> " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
}

} // namespace classic_schemes_test
