// Whole games of the zelk binary over GTP, every move checked by a GNU Go referee: against GNU Go
// on the three preset sizes, against itself, the first moves of the presets, the record of a
// resigned game read back by GNU Go, the same game on two runs, and an opponent dying mid-game.
#include <dirent.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace games_test {

namespace {

// A preset with a fixed budget per move (one worker, a fixed seed): every run plays the same game.
std::vector<std::string> zelk(const std::string& preset, int simulations, std::vector<std::string> extra = {})
{
  std::vector<std::string> argv = {ZELK_BINARY, preset};
  for (const std::vector<std::string>& words : {fixedSearch(simulations), extra})
    argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// The game ended by two passes or by a resignation, with every move accepted by the referee.
void expectCompleteGame(const GameRecord& game)
{
  EXPECT_EQ(game.illegal, "") << describeGame(game);
  EXPECT_EQ(game.failure, "") << describeGame(game);
  EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty()) << describeGame(game);
}

struct SizeCase
{
  const char* name;
  const char* preset;
  int size;
  int maxMoves;
  int simulations;                // per move, about a tenth of a CPU second
  std::vector<std::string> extra; // further option pairs
};

// Test names and ctest lines show the case by its name.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class GameAgainstGnuGo : public ::testing::TestWithParam<SizeCase>
{
};

} // namespace

TEST_P(GameAgainstGnuGo, EveryMoveIsLegalUntilTheGameEnds)
{
  const SizeCase c = GetParam();
  const TestDirectory scratch(std::string("game_") + c.name);
  const std::string& dir = scratch.path;
  GtpProcess engine(zelk(c.preset, c.simulations, c.extra), dir + "/zelk.err", dir);
  GtpProcess opponent(gnugoCommand(1));
  GtpProcess referee(gnugoCommand(0));
  ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
  // zelk takes black on the odd sizes' test and white otherwise, so both colours are played.
  const bool zelkBlack = c.size != 13;
  GameRecord game = zelkBlack ? playRefereedGame(engine, opponent, referee, c.size, 7.5, c.maxMoves)
                              : playRefereedGame(opponent, engine, referee, c.size, 7.5, c.maxMoves);
  expectCompleteGame(game);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Presets, GameAgainstGnuGo,
                         ::testing::Values(SizeCase{"Size9", "--9", 9, 300, 3000, {}},
                                           SizeCase{"Size13", "--13", 13, 600, 1300, {}},
                                           SizeCase{"Size19", "--19", 19, 1000, 600, {}},
                                           // Every board also keeps its common-fate graph.
                                           SizeCase{"Size9Graph", "--9", 9, 300, 3000, {"--cfgMode", "2"}}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(Games, AgainstItself)
{
  const TestDirectory scratch("self");
  const std::string& dir = scratch.path;
  GtpProcess black(zelk("--9", 3000), dir + "/black.err", dir);
  GtpProcess white(zelk("--9", 3000), dir + "/white.err", dir);
  GtpProcess referee(gnugoCommand(0));
  ASSERT_TRUE(black.started() && white.started() && referee.started());
  GameRecord game = playRefereedGame(black, white, referee, 9, 7.5, 300);
  expectCompleteGame(game);
  EXPECT_EQ(black.finish(), 0);
  EXPECT_EQ(white.finish(), 0);
}

TEST(Games, FirstMoveOnAnEmptyBoard)
{
  struct Case
  {
    const char* preset;
    const char* move;
  };
  const TestDirectory scratch("first_moves");
  const std::string& dir = scratch.path;
  for (const Case c : {Case{"--9", "E5"}, Case{"--13", "K10"}, Case{"--19", "Q16"}}) {
    GtpProcess engine(zelk(c.preset, 1000), dir + "/zelk.err", dir);
    ASSERT_TRUE(engine.started());
    EXPECT_EQ(engine.send("genmove b"), std::string("= ") + c.move) << c.preset;
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  }
}

TEST(Games, ResignedGameRecordIsReadBackByGnuGo)
{
  const TestDirectory scratch("record");
  const std::string& dir = scratch.path;
  {
    // With a komi of 60 points on 9x9 black cannot win: the engine resigns as black.
    GtpProcess engine(zelk("--9", 10000, {"--saveMode", "on", "--minNumberOfSimulationsOfResign", "100"}),
                      dir + "/zelk.err", dir);
    ASSERT_TRUE(engine.started());
    ASSERT_TRUE(gtpSuccess(engine.send("komi 60")));
    ASSERT_TRUE(gtpSuccess(engine.send("play b C3")));
    ASSERT_TRUE(gtpSuccess(engine.send("play w G7")));
    std::string answer;
    for (int i = 0; i < 20 && answer != "= resign"; i++) {
      answer = engine.send("genmove b");
      ASSERT_TRUE(gtpSuccess(answer)) << answer;
      if (answer != "= resign") {
        ASSERT_TRUE(gtpSuccess(engine.send("play w pass")));
      }
    }
    ASSERT_EQ(answer, "= resign");
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
    EXPECT_EQ(engine.finish(), 0);
  }
  std::string record;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string name = e->d_name; name.rfind("GTPGame_", 0) == 0 && name.ends_with(".sgf"))
        record = dir + "/" + name;
    closedir(d);
  }
  ASSERT_NE(record, "") << "no game record in " << dir;
  GtpProcess reader(gnugoCommand(0));
  EXPECT_TRUE(gtpSuccess(reader.send("loadsgf " + record))) << readWholeFile(record);
  // The record holds the two stones played before the resignation.
  EXPECT_EQ(reader.send("color C3"), "= black");
  EXPECT_EQ(reader.send("color G7"), "= white");
}

// Two runs of the same game give the same moves: the engine's search is fixed by its budget and
// seed, GNU Go at a fixed level is deterministic.
TEST(Games, TheSameGameOnEveryRun)
{
  const TestDirectory scratch("same_game");
  const std::string& dir = scratch.path;
  std::vector<std::string> runs[2];
  for (std::vector<std::string>& moves : runs) {
    GtpProcess engine(zelk("--9", 1000), dir + "/zelk.err", dir);
    GtpProcess opponent(gnugoCommand(1));
    GtpProcess referee(gnugoCommand(0));
    ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
    const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 300);
    expectCompleteGame(game);
    moves = game.moves;
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GE(runs[0].size(), 20u);
}

// An opponent that dies mid-game is named with how and after how many moves: the fake dies at its
// first genmove (its fifth command) or when told the engine's first move (its fourth).
TEST(Games, AnOpponentThatDiesMidGameIsReportedWithHowAndWhen)
{
  struct Case
  {
    const char* mode;
    const char* failure;
  };
  const Case cases[] = {
      {"crash:4", "gnugo stopped: signal 11 after 1 move"},
      {"die:3", "gnugo stopped: exit status 3 after 1 move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const TestDirectory scratch("dying_opponent");
    const std::string& dir = scratch.path;
    GtpProcess referee(gnugoCommand(0));
    const FakeGnugo fake(dir, c.mode);
    GtpProcess engine(zelk("--9", 300), dir + "/zelk.err", dir);
    GtpProcess opponent({dir + "/gnugo"});
    ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
    const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 300);
    EXPECT_EQ(game.failure, c.failure) << describeGame(game);
    EXPECT_EQ(game.illegal, "");
    EXPECT_EQ(game.moves, std::vector<std::string>{"B E5"}) << describeGame(game);
  }
}

} // namespace games_test
