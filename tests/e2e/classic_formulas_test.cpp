// The classic all-moves-as-first back-up formulas (updateFormula) through the zelk binary: each
// under simulation scheme 0 on the 9x9 preset's classic descent answers genmove with legal moves,
// a display formula answers a command queued behind genmove in order, and one formula plays a
// whole refereed game against GNU Go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace classic_formulas_test {

namespace {

// The 9x9 preset on scheme 0 with formula F and what it needs beside, a fixed search of the
// given simulations (one worker unless extra says otherwise).
std::vector<std::string> withFormula(int formula, int simulations, const std::vector<std::string>& extra)
{
  std::vector<std::string> args = {"--9", "--useNewTrainOneGame", "0", "--updateFormula", std::to_string(formula)};
  for (const std::vector<std::string>& words : {fixedSearch(simulations), extra})
    args.insert(args.end(), words.begin(), words.end());
  return args;
}

// The moves of the "= move" replies of a session, in order.
std::vector<std::string> movesOf(const std::string& out)
{
  std::vector<std::string> moves;
  size_t at = 0;
  while ((at = out.find("= ", at)) != std::string::npos) {
    const size_t end = out.find('\n', at);
    moves.push_back(out.substr(at + 2, end - at - 2));
    at = end;
  }
  return moves;
}

} // namespace

TEST(ClassicFormulas, EachFormulaAnswersGenmoveWithLegalMoves)
{
  struct Case
  {
    int formula;
    std::vector<std::string> extra;
  };
  const std::vector<std::string> stampsOff = {"--avoidAMAFPreventInTree", "0"};
  const Case cases[] = {
      {0, {}},        {0, stampsOff}, {1, {}},  {2, {"--coefTwice", "0.5"}},
      {3, {"--lambdaForAMAF2", "0.5"}}, {4, {"--coefForTerritoryScore", "0.5"}}, {5, {"--lambdaForAMAF", "0.5"}},
      {6, {}},        {7, {"--numUpdateFormulaeMoveSelector", "19"}}, {9, {}}, {10, {}}, {11, {"--coefTwice", "0.1"}},
      {12, {"--betaForTerritoryScore", "5", "--coefForTerritoryScore", "200"}},
  };
  const TestDirectory scratch("classic_formulas");
  for (const Case& c : cases) {
    const std::vector<std::string> args = withFormula(c.formula, 300, c.extra);
    SCOPED_TRACE(joinedWords(args));
    const ZelkRun session = runZelk(args, "play b E5\ngenmove w\ngenmove b\nquit\n", scratch.path, 120);
    EXPECT_EQ(session.status, 0) << session.err.substr(0, 2000);
    EXPECT_EQ(session.out.find("?"), std::string::npos) << session.out;
    const std::vector<std::string> moves = movesOf(session.out);
    ASSERT_EQ(moves.size(), 4u) << session.out; // play, two moves, quit
    EXPECT_EQ(moves[0], "");
    // GNU Go replays the game: each move legal where it was played.
    EXPECT_EQ(firstRefusedMove(9, {"B E5", "W " + moves[1], "B " + moves[2]}), "") << session.out;
  }
}

// Formula 9 shows its statistics on the root's first back-up and every 100th; the reply to a
// command sent right behind genmove still follows the move, nothing waits for a key.
TEST(ClassicFormulas, ADisplayingFormulaAnswersQueuedCommandsInOrder)
{
  const TestDirectory scratch("classic_formula_display");
  std::vector<std::string> args = withFormula(9, 250, {});
  // The preset's first move is fixed: the search starts with the second.
  const ZelkRun session = runZelk(args, "play b E5\ngenmove w\nname\nprotocol_version\nquit\n", scratch.path, 120);
  EXPECT_EQ(session.status, 0);
  const std::vector<std::string> replies = movesOf(session.out);
  ASSERT_EQ(replies.size(), 5u) << session.out;
  EXPECT_NE(replies[1], "");
  EXPECT_EQ(replies[2], "Zelk");
  EXPECT_EQ(replies[3], "2");
  EXPECT_NE(session.err.find("Mean Cor"), std::string::npos); // the display went to the log
}

// Formula 12, which credits tree moves with each node's territory score, plays a whole game
// against GNU Go with two workers choosing outside the tree lock, every move refereed.
TEST(ClassicFormulas, TheLocalFormulaPlaysARefereedGame)
{
  const TestDirectory scratch("classic_formula_game");
  const std::string& dir = scratch.path;
  std::vector<std::string> argv = {ZELK_BINARY};
  const std::vector<std::string> args = withFormula(
      12, 400, {"--betaForTerritoryScore", "5", "--coefForTerritoryScore", "200", "--nbThreads", "2", "--unlockChooseMove", "1"});
  argv.insert(argv.end(), args.begin(), args.end());
  GtpProcess engine(argv, dir + "/zelk.err", dir);
  GtpProcess opponent(gnugoCommand(1));
  GtpProcess referee(gnugoCommand(0));
  ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
  const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 300);
  EXPECT_EQ(game.illegal, "");
  EXPECT_EQ(game.failure, "");
  EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty());
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
}

} // namespace classic_formulas_test
