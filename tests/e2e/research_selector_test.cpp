// The research tree policy of "--mode gtp" (MoveSelector1) never chooses a point that cannot be
// played: the meta-bandit (urgency formula 17) and a first-play urgency that a float cannot hold,
// with the near scheme opening every empty point around the last move. The engine plays black
// against GNU Go, which also referees every move ("play" refuses an illegal one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace research_selector_test {

namespace {

std::vector<std::string> gnugoOpponent()
{
  const std::string program = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  return {program, "--mode", "gtp", "--quiet", "--chinese-rules", "--level", "1"};
}

std::vector<std::string> researchEngine(const std::vector<std::string>& settings)
{
  std::vector<std::string> argv = {ZELK_BINARY,          "--mode",       "gtp", "--nbThreads", "1",
                                   "--nbTotalSimulations", "300", "--srandByTime", "off"};
  argv.insert(argv.end(), settings.begin(), settings.end());
  return argv;
}

struct Fixture
{
  const char* name;
  std::vector<std::string> moves; // "b B9", ... played on both sides before black's turn
};

// Ko: white C9 has just taken the black stone on B9; black may not take back at once.
//     A B C D E
//  9  O . O X .
//  8  . O X . .
const Fixture ko = {"ko at B9", {"b B9", "w A9", "b D9", "w B8", "b C8", "w C9"}};
// Suicide: white A8 is the last move; A9 has no liberty for black.
//     A B C
//  9  . O .
//  8  O . .
const Fixture suicide = {"suicide at A9", {"b E5", "w B9", "b E6", "w A8"}};

// From the fixture, black (the engine) and white (GNU Go) alternate for up to rounds moves of
// black; "" when every move was accepted, else what went wrong.
std::string playFromFixture(GtpProcess& engine, GtpProcess& gnugo, const Fixture& fixture, int rounds)
{
  for (GtpProcess* p : {&engine, &gnugo})
    for (const std::string& command : {std::string("boardsize 9"), std::string("clear_board"), std::string("komi 7.5")})
      if (!gtpSuccess(p->send(command)))
        return command + " refused";
  for (const std::string& move : fixture.moves)
    if (!gtpSuccess(engine.send("play " + move)) || !gtpSuccess(gnugo.send("play " + move)))
      return "play " + move + " refused";
  int passes = 0;
  for (int round = 0; round < rounds && passes < 2; round++) {
    const std::string reply = engine.send("genmove b", 120.0);
    if (!gtpSuccess(reply))
      return "genmove b answered '" + reply + "' in round " + std::to_string(round);
    const std::string move = gtpValue(reply);
    if (move == "resign")
      return "";
    const std::string check = gnugo.send("play b " + move);
    if (!gtpSuccess(check))
      return "B " + move + " refused: " + check;
    passes = move == "PASS" || move == "pass" ? passes + 1 : 0;
    const std::string answer = gnugo.send("genmove w", 120.0);
    if (!gtpSuccess(answer))
      return "GNU Go answered '" + answer + "'";
    const std::string reply2 = gtpValue(answer);
    if (reply2 == "resign")
      return "";
    if (!gtpSuccess(engine.send("play w " + reply2)))
      return "the engine refused W " + reply2;
    passes = reply2 == "PASS" ? passes + 1 : 0;
  }
  return "";
}

} // namespace

// Each fixture with each setting: the engine's moves are legal and it ends normally.
TEST(ResearchSelector, NeitherTheMetaBanditNorAnInexactFirstPlayUrgencyChoosesAnUnplayablePoint)
{
  const std::vector<std::vector<std::string>> settings = {
      {"--numUpdateFormulaeMoveSelector", "17", "--nearMode", "2", "--sizeNear", "1"},
      {"--numUpdateFormulaeMoveSelector", "4", "--firstPlayUrgency", "1.1", "--nearMode", "2", "--sizeNear", "1"},
  };
  const TestDirectory scratch("research_selector");
  for (const Fixture& fixture : {ko, suicide})
    for (const std::vector<std::string>& extra : settings) {
      const std::vector<std::string> argv = researchEngine(extra);
      SCOPED_TRACE(std::string(fixture.name) + ": " + joinedWords(argv));
      GtpProcess engine(argv, scratch.path + "/engine.err", scratch.path);
      GtpProcess gnugo(gnugoOpponent());
      ASSERT_TRUE(engine.started() && gnugo.started());
      EXPECT_EQ(playFromFixture(engine, gnugo, fixture, 8), "");
      EXPECT_TRUE(gtpSuccess(engine.send("quit")));
      EXPECT_EQ(engine.finish(), 0);
    }
}

// The meta-bandit with the near scheme at the root only, a whole opening against GNU Go.
TEST(ResearchSelector, TheMetaBanditPlaysAnOpeningAgainstGnuGo)
{
  const TestDirectory scratch("research_selector_game");
  const std::vector<std::string> argv =
      researchEngine({"--numUpdateFormulaeMoveSelector", "17", "--nearMode", "0", "--sizeNear", "2"});
  GtpProcess black(argv, scratch.path + "/black.err", scratch.path);
  GtpProcess white(gnugoOpponent());
  GtpProcess judge(gnugoOpponent());
  ASSERT_TRUE(black.started() && white.started() && judge.started());
  const GameRecord game = playRefereedGame(black, white, judge, 9, 7.5, 60);
  EXPECT_EQ(game.illegal, "");
  EXPECT_EQ(game.failure, "");
  EXPECT_GE(game.moves.size(), 20u) << game.winnerByResign << " " << game.finalScore;
  EXPECT_TRUE(gtpSuccess(black.send("quit")));
  EXPECT_EQ(black.finish(), 0);
}

} // namespace research_selector_test
