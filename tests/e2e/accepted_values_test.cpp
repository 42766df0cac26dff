// Option values the search cannot use are refused at start-up naming the option; the values next
// to them are searched and give moves GNU Go accepts. The 13x13 preset of the Goban descent plays;
// a GTP argument that is not a number is a syntax error and changes nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace accepted_values_test {

namespace {

const std::vector<std::string> budget = {"--nbTotalSimulations", "1000", "--srandByTime", "off", "--nbThreads", "1",
                                         "--dontDisplay", "1"};

std::vector<std::string> withBudget(std::vector<std::string> args)
{
  args.insert(args.end(), budget.begin(), budget.end());
  return args;
}

std::vector<std::string> gnugo()
{
  const std::string program = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  return {program, "--mode", "gtp", "--quiet", "--chinese-rules"};
}

// The engine answers `genmoves` genmove commands after the moves of `opening` on a board of `size`;
// every move it gives is played on GNU Go. "" when all are accepted, else what went wrong.
std::string refereedSession(const std::vector<std::string>& args, int size, const std::vector<std::string>& opening,
                            int genmoves)
{
  const TestDirectory scratch("refereed_session"); // the engine's logs
  GtpProcess zelk(
      [&] {
        std::vector<std::string> words = {ZELK_BINARY};
        words.insert(words.end(), args.begin(), args.end());
        return words;
      }(),
      scratch.path + "/zelk.err", scratch.path);
  GtpProcess referee(gnugo());
  if (!zelk.started() || !referee.started())
    return "an engine did not start";
  for (GtpProcess* p : {&zelk, &referee})
    if (!gtpSuccess(p->send("boardsize " + std::to_string(size))) || !gtpSuccess(p->send("clear_board")))
      return "set-up refused";
  std::vector<std::string> moves = opening;
  for (const std::string& move : opening)
    for (GtpProcess* p : {&zelk, &referee})
      if (!gtpSuccess(p->send("play " + move)))
        return "opening move " + move + " refused";
  bool black = opening.size() % 2 == 0;
  for (int n = 0; n < genmoves; n++, black = !black) {
    const std::string colour = black ? "b" : "w";
    const std::string reply = zelk.send("genmove " + colour, 300);
    if (!gtpSuccess(reply))
      return "genmove " + colour + " answered '" + reply + "' after " + joinedWords(moves);
    std::string move = gtpValue(reply);
    if (move == "resign")
      return "";
    const std::string check = referee.send("play " + colour + " " + move);
    if (!gtpSuccess(check))
      return colour + " " + move + " refused by GNU Go (" + check + ") after " + joinedWords(moves);
    moves.push_back(colour + " " + move);
  }
  if (!gtpSuccess(zelk.send("quit")))
    return "quit not answered";
  const int status = zelk.finish();
  return status == 0 ? "" : "exit status " + std::to_string(status);
}

} // namespace

TEST(AcceptedValues, WeightsOutsideTheirFormulasRangeAreRefusedByName)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string option;
  };
  const std::vector<std::string> classic = {"--9", "--useNewTrainOneGame", "0"};
  auto on = [](std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const Case cases[] = {
      {on(classic, {"--updateFormula", "8", "--coefTwice", "5", "--coefForTerritoryScore", "1000"}), "coefTwice"},
      {on(classic, {"--updateFormula", "8", "--coefTwice", "1.5", "--coefForTerritoryScore", "1000"}), "coefTwice"},
      {on(classic, {"--updateFormula", "2", "--coefTwice", "-1"}), "coefTwice"},
      {on(classic, {"--updateFormula", "5", "--lambdaForAMAF", "-1"}), "lambdaForAMAF"},
      {on(classic, {"--updateFormula", "3", "--lambdaForAMAF2", "-1"}), "lambdaForAMAF2"},
      {on(classic, {"--updateFormula", "4", "--lambdaForAMAF2", "-1"}), "lambdaForAMAF2"},
      {{"--mode", "gtp", "--playerName", "global", "--numUpdateFormulaeMoveSelector", "16", "--lambdaForAMAF2", "-1"},
       "lambdaForAMAF2"},
      {{"--mode", "gtp", "--playerName", "testBeta", "--beta", "-1"}, "beta"},
      {{"--mode", "gtp", "--player", "RandomGoPlayerNear", "--patternSize", "46341"}, "patternSize"},
      {{"--mode", "gtp", "--player", "MinimaxPlayerNearRandom", "--patternSize", "21"}, "patternSize"},
      {{"--mode", "gtp", "--player", "InnerMCGoPlayer3", "--patternSize", "46341"}, "patternSize"},
  };
  const TestDirectory scratch("refused_weights");
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(withBudget(c.args), "genmove b\ngenmove w\nquit\n", scratch.path, 120);
    EXPECT_EQ(run.status, 1) << joinedWords(c.args) << "-> " << run.err;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << joinedWords(c.args) << "-> " << run.err;
    EXPECT_NE(run.err.find("option " + c.option + ":"), std::string::npos) << joinedWords(c.args) << "-> " << run.err;
    EXPECT_EQ(run.out, "") << joinedWords(c.args);
  }
}

TEST(AcceptedValues, WeightsWithinTheirRangeAreSearched)
{
  const std::vector<std::string> classic = {"--9", "--useNewTrainOneGame", "0"};
  auto on = [](std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const std::vector<std::vector<std::string>> accepted = {
      on(classic, {"--updateFormula", "8", "--coefTwice", "1", "--coefForTerritoryScore", "1000"}),
      on(classic, {"--updateFormula", "2", "--coefTwice", "0.5"}),
      on(classic, {"--updateFormula", "5", "--lambdaForAMAF", "0"}),
      on(classic, {"--updateFormula", "3", "--lambdaForAMAF2", "0.5"}),
      on(classic, {"--updateFormula", "4", "--lambdaForAMAF2", "0"}),
      {"--mode", "gtp", "--playerName", "testBeta", "--beta", "0.5"},
      {"--mode", "gtp", "--player", "RandomGoPlayerNear", "--patternSize", "19"},
  };
  for (const std::vector<std::string>& args : accepted)
    EXPECT_EQ(refereedSession(withBudget(args), 9, {"b E5", "w D4"}, 6), "") << joinedWords(args);
}

// Accepted values that once ended the engine: a back-up pass meant to end before the path's end
// asked past it (innerMCGoPlayerStaticV2 below -2), and a territory count with captures
// (slowScore 2) gave a result above 1 to the win-rate sums of a simplified tree search.
TEST(AcceptedValues, BackUpPassesAndTerritoryCountsPlay)
{
  const std::vector<std::vector<std::string>> accepted = {
      {"--9", "--moveSelectionByUpdate", "1", "--innerMCGoPlayerStaticV2", "-3"},
      {"--9", "--moveSelectionByUpdate", "1", "--innerMCGoPlayerStaticV2", "-2147483647"},
      {"--9", "--moveSelectionByUpdate", "1", "--innerMCGoPlayerStaticV2", "2147483647"},
      {"--mode", "gtp", "--player", "InnerMCGoPlayer3", "--slowScore", "2"},
  };
  for (const std::vector<std::string>& args : accepted)
    EXPECT_EQ(refereedSession(withBudget(args), 9, {"b E5", "w D4"}, 4), "") << joinedWords(args);
}

// The 13x13 preset on the Goban descent gives its node priors with heuristic mode 6.
TEST(AcceptedValues, TheThirteenPresetOfTheGobanDescentPlays)
{
  const std::vector<std::string> args =
      withBudget({"--mode", "gtp", "--default13", "--nbTotalSimulations", "300"});
  EXPECT_EQ(refereedSession(args, 13, {}, 2), "");
  EXPECT_EQ(refereedSession(args, 13, {"b K10", "w D4", "b C3", "w D3"}, 2), "");
}

// A mode word that is not a number: "? syntax error", and the playouts go on with the same policy,
// so the seeded search gives the moves of a session without that line.
TEST(AcceptedValues, SetRandomModeWithAWordKeepsTheMode)
{
  const std::vector<std::string> args = withBudget({"--mode", "gtp", "--nbTotalSimulations", "300"});
  const std::string opening = "boardsize 9\nclear_board\nplay b E5\nplay w D4\n";
  const std::string moves = "genmove b\ngenmove w\ngenmove b\nquit\n";
  const TestDirectory scratch("set_random_mode");
  auto transcript = [&](const std::string& extra) {
    const ZelkRun run = runZelk(args, opening + extra + moves, scratch.path, 120);
    EXPECT_EQ(run.status, 0) << extra << run.err;
    return linesOf(run.out);
  };
  const std::vector<std::string> plain = transcript("");
  const std::vector<std::string> zero = transcript("set_random_mode 0\n");
  ASSERT_NE(zero, plain) << "policy 0 plays other moves than the default policy 1";
  for (const char* word : {"abc", "2x", "1.5"}) {
    std::vector<std::string> lines = transcript(std::string("set_random_mode ") + word + "\n");
    ASSERT_GE(lines.size(), 10u) << word;
    EXPECT_EQ(lines[8], "? syntax error") << word;
    lines.erase(lines.begin() + 8, lines.begin() + 10);
    EXPECT_EQ(lines, plain) << word;
  }
}

} // namespace accepted_values_test
