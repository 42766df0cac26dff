// The classic simulation schemes through the zelk binary: refereed 9x9 games against GNU Go of the
// research defaults (scheme 0) and of the job scheme with four workers, short sessions of schemes 1
// and 2, and the start-up refusals of their settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

namespace {

std::vector<std::string> gnugo(int level)
{
  const std::string program = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  return {program, "--mode", "gtp", "--quiet", "--chinese-rules", "--level", std::to_string(level)};
}

std::string describe(const GameRecord& game)
{
  std::string text = std::to_string(game.moves.size()) + " moves:";
  for (const std::string& m : game.moves)
    text += " " + m;
  return text + "\nillegal: " + game.illegal + "\nfailure: " + game.failure;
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
      {"research_defaults", {ZELK_BINARY, "--mode", "gtp", "--time", "0.1"}},
      {"job_scheme", {ZELK_BINARY, "--9", "--useNewTrainOneGame", "3", "--nbThreads", "4", "--time", "0.05"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch(std::string("classic_") + c.name);
    const std::string& dir = scratch.path;
    GtpProcess engine(c.args, dir + "/zelk.err", dir);
    GtpProcess opponent(gnugo(1));
    GtpProcess referee(gnugo(0));
    ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
    const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 300);
    EXPECT_EQ(game.illegal, "") << describe(game);
    EXPECT_EQ(game.failure, "") << describe(game);
    EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty()) << describe(game);
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
    EXPECT_EQ(engine.finish(), 0);
  }
}

TEST(ClassicSchemes, FastDescentSchemesAnswerGenmove)
{
  const TestDirectory scratch("classic_fast_descent");
  const std::string& dir = scratch.path;
  // Scheme 1 also with Goban playouts; scheme 2 with the fast board it needs.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--useNewTrainOneGame", "1", "--useFastBoard", "0"},
        std::vector<std::string>{"--useNewTrainOneGame", "2", "--nbThreads", "2"}}) {
    std::vector<std::string> args = {"--9", "--time", "0.1", "--nbTotalSimulations", "300"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ZelkRun run = runZelk(args, "play b E5\ngenmove w\ngenmove b\nquit\n", dir, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("?"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind("= \n\n= ", 0), 0u) << run.out; // play accepted, then a move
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
