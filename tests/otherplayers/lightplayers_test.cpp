// The players without search (random, random near the last move, the reinforcement-learning
// stub), the minimax player with its GNU Go mirror and answer file, and the light factories.
#include <cstdio>
#include <map>
#include <set>

#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "otherplayers/rlgoplayer_zk.h"
#include "players/qscoreevaluator_zk.h"
#include "otherplayers_helpers.h"

namespace ZelkTest {

using LightPlayersTest = OtherPlayersTest;

TEST_F(LightPlayersTest, RandomPlayerWithoutPolicyPassesAndAsksTheCopyOtherwise)
{
  Goban board(9, 9);
  RandomGoPlayer passer(-1, 7.5);
  EXPECT_EQ(passer.generateOneMove(board, 1.0), PASSMOVE);
  EXPECT_EQ(passer.playOneMove(-1, board, 1.0), PASSMOVE);
  EXPECT_FALSE(board.isBlacksTurn());

  RandomGoPlayer player(1, 7.5);
  const Location move = player.generateOneMove(board, 1.0);
  EXPECT_TRUE(board.isLegal(move));
  EXPECT_FALSE(board.isBlacksTurn());
  EXPECT_EQ(board.getStateAt(move), EMPTY);
  player.setRandomMode(-1, board);
  EXPECT_EQ(player.randomMode, -1);
}

TEST_F(LightPlayersTest, NearPlayerDrawsEveryUsablePointOfTheWindowOnly)
{
  // Around A1 a 5x5 window keeps 8 points on the board; B2 and C1 are taken.
  Goban board(9, 9);
  playAll(board, {"B2", "C1"});
  RandomGoPlayerNear player(0, 5, true, true, false, nullptr, 7.5);
  const Location corner = at(board, "A1");
  std::set<Location> drawn;
  for (int i = 0; i < 400; i++)
    drawn.insert(player.generateOneMove(corner, board, 1.0));
  std::set<Location> window;
  for (const char* v : {"A2", "A3", "B1", "B3", "C2", "C3"})
    window.insert(at(board, v));
  EXPECT_EQ(drawn, window);
  EXPECT_EQ(player.lastMove, -1); // stableRegion: the window stays on the given centre
}

TEST_F(LightPlayersTest, NearPlayerFallsBackToPolicyOneAndRecentres)
{
  struct Case
  {
    const char* name;
    int thresholdRandom;
    int size;
    std::vector<const char*> stones;
    const char* centre; // nullptr: none
  };
  for (const Case& c : {// 81 candidates, at most 100: pure random play.
                        Case{"threshold 100", 100, 9, {}, "E5"},
                        // An empty 19x19 board has 361 candidates, more than 200.
                        Case{"threshold -200", -200, 19, {}, "K10"},
                        // No centre at all.
                        Case{"no centre", 20, 9, {}, nullptr},
                        // A window of taken points only.
                        Case{"full window", 0, 9, {"A2", "B1", "B2"}, "A1"}}) {
    useSize(c.size);
    Goban board(c.size, c.size);
    playAll(board, c.stones);
    RandomGoPlayerNear player(c.thresholdRandom, 3, false, true, false, nullptr, 7.5);
    player.setGoban(board, c.centre ? at(board, c.centre) : -1);
    const Location move = player.generateOneMove(-1, board, 1.0);
    EXPECT_TRUE(board.isLegal(move)) << c.name;
    EXPECT_EQ(player.lastMove, move) << c.name;
  }
  useSize(9);
}

TEST_F(LightPlayersTest, NearPlayerNearestFromCentreAndTheGtpForm)
{
  Goban board(9, 9);
  playAll(board, {"C3"});
  RandomGoPlayerNear nearest(0, 3, false, false, true, nullptr, 7.5);
  const Location first = nearest.generateOneMove(at(board, "C3"), board, 1.0);
  EXPECT_EQ(first, at(board, "D4"));
  EXPECT_EQ(nearest.generateOneMove(at(board, "C3"), board, 1.0), first);
  EXPECT_EQ(nearest.lastMove, -1);

  // Asked like the GTP front end, the window is centred on the board's last move.
  RandomGoPlayerNear player(0, 3, false, false, false, nullptr, 7.5);
  for (int i = 0; i < 20; i++) {
    const Location move = player.generateOneMove(board, 1.0);
    EXPECT_LE(std::abs(board.row(move) - board.row(at(board, "C3"))), 1);
    EXPECT_LE(std::abs(board.column(move) - board.column(at(board, "C3"))), 1);
  }
}

TEST_F(LightPlayersTest, ReinforcementLearningStubAlwaysPasses)
{
  char handle = 0;
  RLGoPlayer player(&handle);
  Goban board(9, 9);
  EXPECT_EQ(player.playOneMove(-1, board, 1.0), PASSMOVE);
  EXPECT_FALSE(board.isBlacksTurn());
  std::unique_ptr<GoPlayer> copy(player.clone());
  EXPECT_EQ(static_cast<RLGoPlayer&>(*copy).rlZelkWrapper, &handle);
  EXPECT_EQ(copy->getName(), "RLGoPlayer");
}

TEST_F(LightPlayersTest, MinimaxWithoutEvaluatorPlaysACandidate)
{
  Goban board(9, 9);
  playAll(board, {"E5"});
  MinimaxPlayer player(nullptr, 2, 81, false, false);
  const std::vector<Location> candidates = player.candidateMoves(board);
  EXPECT_EQ(candidates, board.getNotUselessMoves());
  for (int i = 0; i < 5; i++) {
    const Location move = player.generateOneMove(board, 1.0);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), move), candidates.end());
    EXPECT_EQ(player.leafCount, 1);
  }
  MinimaxPlayer capped(nullptr, 1, 3, false, false);
  EXPECT_EQ(capped.candidateMoves(board), std::vector<Location>(candidates.begin(), candidates.begin() + 3));
  MinimaxPlayer none(nullptr, 1, 0, false, false);
  EXPECT_EQ(none.generateOneMove(board, 1.0), PASSMOVE);
  EXPECT_EQ(none.playOneMove(-1, board, 1.0), PASSMOVE);
}

namespace {

// Values a position by its last move (0 for the others) and records the time of every request.
class TableEvaluator : public ScoreEvaluator
{
public:
  double evaluate(const Goban& goban, double*, double time) override
  {
    times.push_back(time);
    const auto found = values.find(goban.lastPlayedMove);
    return found == values.end() ? 0.0 : found->second;
  }
  void loadRootGoban(const Goban&, const std::vector<int>&) override {}
  std::map<Location, double> values;
  std::vector<double> times;
};

} // namespace

TEST_F(LightPlayersTest, MinimaxValuesTheLastPlyWithItsEvaluator)
{
  Goban board(9, 9);
  playAll(board, {"E5"});
  const std::vector<Location> candidates = board.getNotUselessMoves();
  TableEvaluator table;
  // A move is worth minus the value of the position after it: c1 and c3 are the best, c1 first.
  table.values = {{candidates[1], -3.0}, {candidates[3], -3.0}, {candidates[2], 5.0}};
  QScoreEvaluatorFromScore moves(&table, 0);
  // The evaluations take no time on this clock: every share is what the rules give.
  const StandInClock clock;
  MinimaxPlayer player(&moves, 1, 4, false, false);
  player.setClock(clock);
  EXPECT_EQ(player.generateOneMove(board, 8.0), candidates[1]);
  // The budget shared by the 4 candidates; the first keeps a tenth of it back for games that
  // overrun, the later ones find the time still there.
  EXPECT_EQ(table.times, (std::vector<double>{0.9 * 8.0 / 4, 2.0, 2.0, 2.0}));

  // Two plies: the one-ply pass shares an eighth of the time; the two-ply pass, whose games cost
  // nothing known here, shares three quarters of the time left among its four last-ply positions.
  table.times.clear();
  MinimaxPlayer deeper(&moves, 2, 2, false, false);
  deeper.setClock(clock);
  deeper.generateOneMove(board, 8.0);
  ASSERT_EQ(table.times.size(), 6u);
  EXPECT_EQ(table.times[0], 8.0 / 8 / 2);
  EXPECT_EQ(table.times[1], 8.0 / 8 / 2);
  for (int i = 2; i < 6; i++)
    EXPECT_DOUBLE_EQ(table.times[i], 0.75 * 8.0 / 4);
  EXPECT_EQ(deeper.leafCount, 1);
  // The search of a given depth, without a clock, shares the whole time.
  table.times.clear();
  Location best = -1;
  deeper.negamax(board, 2, -1e50, 1e50, best);
  EXPECT_EQ(table.times, std::vector<double>(4, 2.0));

  // A first child above beta ends the level at once; the tie rule keeps the earlier candidate.
  table.times.clear();
  const double value = deeper.negamax(board, 2, -1e50, -1e40, best);
  EXPECT_EQ(best, candidates[0]);
  EXPECT_GT(value, -1e40);
  EXPECT_EQ(table.times.size(), 2u);
  EXPECT_EQ(deeper.leafCount, 1);
}

TEST_F(LightPlayersTest, TheMinimaxMirrorGetsAndTakesBackEveryTriedMove)
{
  const TestDirectory scratch("minimax_mirror");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_TOP", "C3 10.5 D4 9.25", 1);
  MinimaxPlayer player(nullptr, 2, 81, false, true);
  Goban board(9, 9);
  player.setGoban(board, -1);
  ASSERT_NE(player.getGnugo(), nullptr);
  // The opponent's move reaches the mirror before the search, asked as the GTP front end does.
  playAll(board, {"E5"});
  size_t sent = fake.commands().size();
  player.generateOneMove(board, 1.0);
  std::vector<std::string> stones;
  for (const std::string& command : commandsFrom(fake, sent))
    if (command.rfind("play", 0) == 0 || command == "undo")
      stones.push_back(command);
  EXPECT_EQ(stones, (std::vector<std::string>{"play black E5", "play white C3", "undo", "play white D4", "undo"}));
  EXPECT_EQ(player.leafCount, 1);

  // The move played goes to the mirror too.
  sent = fake.commands().size();
  const Location move = player.playOneMove(-1, board, 1.0);
  EXPECT_TRUE(contains(commandsFrom(fake, sent), "play white " + GTPGoPlayer::locationToVertex(move, 9, 9)));
}

TEST_F(LightPlayersTest, GnuGoAnswerFile)
{
  const TestDirectory scratch("answer_file");
  EXPECT_FALSE(MinimaxPlayer::generateGnugoAnswers(9, scratch.path + "/no/such/dir/file", 1, false));
  FakeGnugo fake(scratch.path);
  const std::string file = scratch.path + "/opening3";
  ASSERT_TRUE(MinimaxPlayer::generateGnugoAnswers(9, file, 1, false));
  // Depth 1: the size line and GNU Go's move on the empty board (the fake passes).
  std::vector<std::string> lines;
  {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "9");
  std::string key;
  const Goban empty(9, 9);
  for (std::uint32_t word : empty.getGobanKey())
    key += std::to_string((int)word) + " ";
  EXPECT_EQ(lines[1], key + "0");
  EXPECT_TRUE(fake.livingProcesses().empty());
}

TEST_F(LightPlayersTest, LightFactories)
{
  const TestDirectory scratch("factories");
  FakeGnugo fake(scratch.path);
  struct Case
  {
    const char* name;
    std::unique_ptr<GoPlayerFactory> factory;
    const char* playerName;
  };
  Case cases[] = {{"random", std::make_unique<RandomPlayerFactory>(7), "RandomGoPlayer"},
                  {"near", std::make_unique<RandomNearPlayerFactory>(20, 5u, true, false, true, nullptr), "RandomGoPlayerNear"},
                  {"rl", std::make_unique<RLGoPlayerFactory>(&fake), "RLGoPlayer"},
                  {"zelk", std::make_unique<GTPZelkPlayerFactory>("--9"), "zelk"},
                  {"gnugo", std::make_unique<GnuGoPlayerFactory>(false, 2, 16, true), "gnugo"}};
  for (Case& c : cases) {
    std::unique_ptr<GoPlayerFactory> copy(c.factory->clone());
    std::unique_ptr<GoPlayer> player(copy->createPlayer());
    EXPECT_EQ(player->getName(), c.playerName) << c.name;
  }
  EXPECT_EQ(static_cast<RandomPlayerFactory&>(*cases[0].factory).randomMode, 7);
  // GNU Go's level is its first command after the board size; the rules come with its start.
  EXPECT_EQ(fake.commands(), (std::vector<std::string>{"boardsize 9", "level 16", "quit"}));
  EXPECT_EQ(fake.arguments(), (std::vector<std::string>{"--mode gtp --quiet --japanese-rules"}));
}

} // namespace ZelkTest
