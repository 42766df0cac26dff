// The other tree-policy settings of the 9x9 preset through the zelk binary: descent formulas 15
// and 16 and the widening of node bitmaps play legal moves, every move checked by a GNU Go referee.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

namespace {

std::vector<std::string> referee()
{
  const std::string gnugo = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  return {gnugo, "--mode", "gtp", "--quiet", "--chinese-rules", "--level", "0"};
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
    std::vector<std::string> argv = {ZELK_BINARY, "--9", "--nbThreads", "1", "--nbTotalSimulations", "400"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    GtpProcess black(argv, dir + "/black.err", dir);
    GtpProcess white(argv, dir + "/white.err", dir);
    GtpProcess judge(referee());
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
