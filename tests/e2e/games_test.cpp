// Whole games of the zelk binary over GTP, every move checked by a GNU Go referee: against GNU Go
// on the three preset sizes, against itself, the first moves of the presets, and the record of a
// resigned game read back by GNU Go.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

namespace {

std::string gnugoProgram()
{
  // The project's scripts put /usr/games on PATH; a plain ctest run may not have it.
  if (access("/usr/games/gnugo", X_OK) == 0)
    return "/usr/games/gnugo";
  return "gnugo";
}

std::vector<std::string> gnugo(int level)
{
  return {gnugoProgram(), "--mode", "gtp", "--quiet", "--chinese-rules", "--level", std::to_string(level)};
}

// A preset with a small budget per move: one thread, a tenth of a CPU second.
std::vector<std::string> zelk(const std::string& preset, std::vector<std::string> extra = {})
{
  std::vector<std::string> argv = {ZELK_BINARY, preset, "--nbThreads", "1", "--time", "0.1"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

std::string describe(const GameRecord& game)
{
  std::string text = std::to_string(game.moves.size()) + " moves:";
  for (const std::string& m : game.moves)
    text += " " + m;
  if (!game.illegal.empty())
    text += "\nillegal: " + game.illegal;
  if (!game.failure.empty())
    text += "\nfailure: " + game.failure;
  return text;
}

// The game ended by two passes or by a resignation, with every move accepted by the referee.
void expectCompleteGame(const GameRecord& game)
{
  EXPECT_EQ(game.illegal, "") << describe(game);
  EXPECT_EQ(game.failure, "") << describe(game);
  EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty()) << describe(game);
}

struct SizeCase
{
  const char* name;
  const char* preset;
  int size;
  int maxMoves;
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
  GtpProcess engine(zelk(c.preset, c.extra), dir + "/zelk.err", dir);
  GtpProcess opponent(gnugo(1));
  GtpProcess referee(gnugo(0));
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
                         ::testing::Values(SizeCase{"Size9", "--9", 9, 300, {}},
                                           SizeCase{"Size13", "--13", 13, 600, {}},
                                           SizeCase{"Size19", "--19", 19, 1000, {}},
                                           // Every board also keeps its common-fate graph.
                                           SizeCase{"Size9Graph", "--9", 9, 300, {"--cfgMode", "2"}}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(Games, AgainstItself)
{
  const TestDirectory scratch("self");
  const std::string& dir = scratch.path;
  GtpProcess black(zelk("--9"), dir + "/black.err", dir);
  GtpProcess white(zelk("--9"), dir + "/white.err", dir);
  GtpProcess referee(gnugo(0));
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
    GtpProcess engine(zelk(c.preset), dir + "/zelk.err", dir);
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
    GtpProcess engine(zelk("--9", {"--saveMode", "on", "--time", "1", "--minNumberOfSimulationsOfResign", "100"}),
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
  GtpProcess reader(gnugo(0));
  EXPECT_TRUE(gtpSuccess(reader.send("loadsgf " + record))) << readWholeFile(record);
  // The record holds the two stones played before the resignation.
  EXPECT_EQ(reader.send("color C3"), "= black");
  EXPECT_EQ(reader.send("color G7"), "= white");
}
