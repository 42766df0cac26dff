// The other tree-policy settings through the zelk binary, every move checked by a GNU Go referee:
// descent formulas 15 and 16 and the widening of node bitmaps under the 9x9 preset, and the
// urgency formulas of the classic descent (simulation scheme 0).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace treepolicy_test {

namespace {

// The 9x9 preset moved to the classic descent: scheme 0, urgency formula N (its back-up
// updateFormula 0 without the preset's avoidAMAFPreventInTree).
std::vector<std::string> classicDescent(int N)
{
  return {ZELK_BINARY, "--9", "--useNewTrainOneGame", "0", "--avoidAMAFPreventInTree", "0",
          "--numUpdateFormulaeMoveSelector", std::to_string(N)};
}

} // namespace

TEST(TreePolicy, OtherFormulasAndWideningPlayLegalMoves)
{
  const std::vector<std::vector<std::string>> settings = {
      {"--numUpdateFormulaeMoveSelector", "15"},
      {"--numUpdateFormulaeMoveSelector", "16"},
      {"--useBitmapNeighborhood", "1", "--localFirst", "100"},
      {"--numUpdateFormulaeMoveSelector", "15", "--useBitmapNeighborhood", "1", "--nbThreads", "2"},
  };
  const TestDirectory scratch("tree_policy");
  const std::string& dir = scratch.path;
  for (const std::vector<std::string>& extra : settings) {
    std::string shown;
    for (const std::string& word : extra)
      shown += word + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> argv = {ZELK_BINARY, "--9"};
    for (const std::vector<std::string>& words : {fixedSearch(400), extra})
      argv.insert(argv.end(), words.begin(), words.end());
    GtpProcess black(argv, dir + "/black.err", dir);
    GtpProcess white(argv, dir + "/white.err", dir);
    GtpProcess judge(gnugoCommand(0));
    ASSERT_TRUE(black.started() && white.started() && judge.started());
    const GameRecord game = playRefereedGame(black, white, judge, 9, 7.5, 40);
    EXPECT_EQ(game.illegal, "");
    EXPECT_EQ(game.failure, "");
    EXPECT_GE(game.moves.size(), 10u);
    EXPECT_TRUE(gtpSuccess(black.send("quit")));
    EXPECT_TRUE(gtpSuccess(white.send("quit")));
    EXPECT_EQ(black.finish(), 0);
    EXPECT_EQ(white.finish(), 0);
  }
}

// Every urgency formula of the classic descent (numUpdateFormulaeMoveSelector 10 to 25), two of
// them with the widening of node bitmaps and local first, and the bonus formulas 18 to 21 with the
// back-ups that write statistics rows, play the first moves of a game against GNU Go, one worker,
// a small budget.
TEST(TreePolicy, EveryUrgencyFormulaOfTheClassicDescentPlaysLegalMoves)
{
  struct Case {
    int N;
    std::vector<std::string> extra;
  };
  std::vector<Case> cases;
  for (int N = 10; N <= 25; N++)
    cases.push_back({N, {}});
  for (int N : {16, 21})
    cases.push_back({N, {"--useBitmapNeighborhood", "1", "--localFirst", "100"}});
  // The bonus formulas on the rows their back-ups write, the bonus weighted in.
  for (const auto& [N, updateFormula] : {std::pair{22, "9"}, {23, "9"}, {24, "10"}, {25, "8"}})
    cases.push_back({N, {"--updateFormula", updateFormula, "--coefBonusAMAF", "1"}});
  // Beside the territory and eye back-ups, whose rows are fewer than these formulas read: no bonus.
  cases.push_back({22, {"--useFastBoard", "0", "--useEyes", "1", "--coefBonusAMAF", "1"}});
  cases.push_back({25, {"--useFastBoard", "0", "--useEndTerritories", "1", "--interestingMoveMode", "1000",
                        "--coefInterestingMoves", "1", "--coefBonusAMAF", "1"}});
  const TestDirectory scratch("classic_descent");
  const std::string& dir = scratch.path;
  for (const Case& c : cases) {
    std::vector<std::string> argv = classicDescent(c.N);
    for (const std::vector<std::string>& words : {fixedSearch(300), c.extra})
      argv.insert(argv.end(), words.begin(), words.end());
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
  }
}

// Whole games against GNU Go on the classic descent: formula 12 (the RAVE reference), formula 17
// (the free-move list) and formula 20 (a bonus map, on the rows of updateFormula 10), with two
// workers choosing outside the tree lock for the last.
TEST(TreePolicy, ClassicDescentPlaysWholeGamesAgainstGnuGo)
{
  struct Case {
    int N;
    std::vector<std::string> workers;
  };
  const Case cases[] = {
      {16, {"--nbThreads", "1"}},
      {21, {"--nbThreads", "1"}},
      {24, {"--nbThreads", "2", "--unlockChooseMove", "1", "--updateFormula", "10", "--coefBonusAMAF", "1"}},
  };
  const TestDirectory scratch("classic_descent_games");
  const std::string& dir = scratch.path;
  for (const Case& c : cases) {
    std::vector<std::string> argv = classicDescent(c.N);
    for (const std::vector<std::string>& words : {fixedSearch(400), c.workers})
      argv.insert(argv.end(), words.begin(), words.end());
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

// Formula 9 with the pair table of updateFormula 3: a node's statistics display at its 1000th
// visit goes to the log, and never reads the GTP channel: the commands queued behind each genmove
// are answered next, in order.
TEST(TreePolicy, FormulaNineShowsItsPairTableWithoutReadingTheGtpChannel)
{
  const TestDirectory scratch("formula_nine");
  std::vector<std::string> args = classicDescent(13);
  args.erase(args.begin()); // the program
  args.insert(args.end(), {"--updateFormula", "3"});
  for (const std::string& word : fixedSearch(1500))
    args.push_back(word);
  const ZelkRun run =
      runZelk(args, "1 genmove b\n2 protocol_version\n3 genmove w\n4 protocol_version\n5 quit\n", scratch.path, 120);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> replies;
  for (size_t start = 0, end; (end = run.out.find("\n\n", start)) != std::string::npos; start = end + 2)
    replies.push_back(run.out.substr(start, end - start));
  ASSERT_EQ(replies.size(), 5u) << run.out;
  const char* expected[] = {"=1 ", "=2 2", "=3 ", "=4 2", "=5 "};
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(replies[i].rfind(expected[i], 0), 0u) << replies[i];
  // A move's line names real pairs: the extreme ratios with their counts (10 or more).
  bool pairsShown = false;
  for (size_t at = run.err.find("for move "); at != std::string::npos; at = run.err.find("for move ", at + 1)) {
    const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    pairsShown = pairsShown || line.find("(/0.00)") == std::string::npos;
  }
  EXPECT_TRUE(pairsShown) << run.err.substr(0, 2000);
}

} // namespace treepolicy_test
