// MCScoreEvaluator (the match referee) and MCGoEvaluator: games, scores, counts, ownership, and
// games with a failing child engine.
#include <cmath>
#include <cstdlib>

#include "otherplayers/mcgoevaluator_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "otherplayers_helpers.h"
#include "players/gogame_zk.h"

namespace ZelkTest {

namespace {

// A player that records what the referee tells it. It plays the first legal point of the board
// (never passing while one is left), or, when told to, resigns or passes as the losing or
// winning side of each game in turn.
class ScriptedPlayer : public GoPlayer
{
public:
  explicit ScriptedPlayer(std::vector<char> winners = {}) : winnerOfGame(std::move(winners)) {}
  ~ScriptedPlayer() override { destroyed++; }

  Location generateOneMove(const Goban& goban, double) override
  {
    const std::vector<Location> legal = goban.getLegalMoves();
    return legal.empty() ? PASSMOVE : legal[0];
  }
  Location playOneMove(Location lastMove, Goban& goban, double time) override
  {
    lastMovesGiven.push_back(lastMove);
    movesAsked++;
    resigned = false;
    Location move = generateOneMove(goban, time);
    if (!winnerOfGame.empty()) {
      const char winner = winnerOfGame[(games - 1) % winnerOfGame.size()];
      const char mover = goban.isBlacksTurn() ? 'B' : 'W';
      resigned = mover != winner;
      move = PASSMOVE;
    }
    goban.playMoveOnGoban(move);
    return move;
  }
  void setGoban(const Goban& goban, Location lastMove) override
  {
    GoPlayer::setGoban(goban, lastMove);
    games++;
  }
  void gameFinished(double score) override { scores.push_back(score); }
  bool hasResigned() const override { return resigned; }
  GoPlayer* clone() const override { return new ScriptedPlayer(*this); }
  std::string getName() const override { return "Scripted"; }

  std::vector<char> winnerOfGame; // 'B' or 'W' per game in turn; empty: play the board out
  std::vector<Location> lastMovesGiven;
  std::vector<double> scores;
  int games = 0;
  int movesAsked = 0;
  bool resigned = false;
  static inline int destroyed = 0;
};

} // namespace

using RefereeTest = OtherPlayersTest;

TEST_F(RefereeTest, WithoutPlayersTwoOwnedRandomPlayersAndNoHistory)
{
  MCScoreEvaluator referee(nullptr, nullptr, 0, 0, false, false);
  ASSERT_NE(referee.black, nullptr);
  EXPECT_NE(referee.black, referee.white);
  EXPECT_EQ(referee.black->getName(), "RandomGoPlayer");
  EXPECT_TRUE(referee.ownsBlack && referee.ownsWhite);
  EXPECT_FALSE(referee.useHistory);
  EXPECT_EQ(referee.komi, 7.5);
  EXPECT_EQ(referee.nbGames, 10);
}

TEST_F(RefereeTest, OnePlayerOfBothColoursIsToldOnceAndDeletedOnce)
{
  ScriptedPlayer::destroyed = 0;
  auto* player = new ScriptedPlayer();
  {
    MCScoreEvaluator referee(player, player, 0, 0, true, true);
    EXPECT_TRUE(referee.useHistory);
    referee.setUseHistory(false);
    const Goban empty(9, 9);
    const double score = referee.playOneGame(empty, 0, nullptr);
    EXPECT_EQ(player->games, 1);
    ASSERT_EQ(player->scores.size(), 1u);
    EXPECT_EQ(player->scores[0], score);
    for (Location last : player->lastMovesGiven)
      EXPECT_EQ(last, -1);
    // Without history a 9x9 game ends after more than 2 x 81 moves at the latest.
    EXPECT_LE(player->movesAsked, 163);
  }
  EXPECT_EQ(ScriptedPlayer::destroyed, 1);
}

TEST_F(RefereeTest, TwoPlayersHandEachOtherTheirMoves)
{
  ScriptedPlayer black, white;
  MCScoreEvaluator referee(&black, &white, 0, 0, false, false);
  referee.setUseHistory(false);
  Goban empty(9, 9);
  GoGame record(empty);
  const int setUp = record.size(); // the moves that rebuild the start position
  referee.playOneGame(empty, 0, &record);
  ASSERT_GE(white.lastMovesGiven.size(), 1u);
  EXPECT_EQ(black.lastMovesGiven[0], -1);
  EXPECT_EQ(white.lastMovesGiven[0], record.move(setUp));
  EXPECT_EQ(black.lastMovesGiven[1], record.move(setUp + 1));
  EXPECT_EQ(record.size() - setUp, black.movesAsked + white.movesAsked);
}

TEST_F(RefereeTest, ResignationsCountAsLossesAndEvaluationsAreSeenFromTheMover)
{
  // Black resigns: -10000 plus komi, a loss in win-rate mode.
  ScriptedPlayer loser({'W'});
  MCScoreEvaluator blackResigns(&loser, &loser, 0, 0, false, false);
  const Goban empty(9, 9);
  EXPECT_EQ(blackResigns.playOneGame(empty, 0, nullptr), -10000 + 7.5);
  EXPECT_EQ(blackResigns.evaluateByGames(empty, 1, 0, true, nullptr), 0.0);

  // Black wins two games of three from a position with white to play.
  ScriptedPlayer scripted({'B', 'B', 'W'});
  MCScoreEvaluator referee(&scripted, &scripted, 0, 0, false, false);
  referee.setGameParameters(3, true);
  Goban whiteToPlay(9, 9);
  playAll(whiteToPlay, {"E5"});
  EXPECT_NEAR(referee.evaluate(whiteToPlay, nullptr, 0.0), -(2.0 / 3 - 0.5) * 2, 1e-12);
  EXPECT_EQ(scripted.games, 3);

  // A negative count with no time plays exactly one game.
  referee.setGameParameters(-1, false);
  double extra = 5;
  referee.evaluate(whiteToPlay, &extra, 0.0);
  EXPECT_EQ(scripted.games, 4);
  EXPECT_EQ(extra, 0.0);
}

TEST_F(RefereeTest, GnuGoEndsTheGameByPassingAndScoresItWithTheRefereesKomi)
{
  const TestDirectory scratch("referee_gnugo");
  FakeGnugo fake(scratch.path);
  setenv("FAKE_GNUGO_SCORE", "W+4.5", 1);
  auto* gnugo = new GTPGoPlayer("gnugo", "");
  ScriptedPlayer white;
  MCScoreEvaluator referee(gnugo, &white, 0, 0, true, false);
  referee.setKomi(6.5, false);
  const Goban empty(9, 9);
  std::vector<GoGame*> games;
  EXPECT_EQ(referee.evaluateByGames(empty, 1, 0, false, &games), -4.5 + 6.5);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0]->size(), 1); // GNU Go's pass ends the game at once; the record holds only it
  EXPECT_EQ(white.movesAsked, 0);
  delete games[0];
  const std::vector<std::string> commands = fake.commands();
  const auto komi = std::find(commands.begin(), commands.end(), "komi 6.5");
  const auto score = std::find(commands.begin(), commands.end(), "final_score");
  ASSERT_NE(komi, commands.end());
  EXPECT_LT(komi, score);
}

TEST_F(RefereeTest, AGameWithAFailedChildIsLeftOut)
{
  const TestDirectory scratch("referee_failed");
  FakeGnugo fake(scratch.path, "die:4");
  auto* gnugo = new GTPGoPlayer("gnugo", "");
  ScriptedPlayer white;
  MCScoreEvaluator referee(gnugo, &white, 0, 0, true, false);
  const Goban empty(9, 9);
  std::vector<GoGame*> games;
  // No game counted: no value, in either kind of count, rather than a score of 0.
  EXPECT_TRUE(std::isnan(referee.evaluateByGames(empty, 5, 0, true, &games)));
  EXPECT_TRUE(games.empty());
  EXPECT_TRUE(std::isnan(referee.playOneGame(empty, 0, nullptr)));
  for (const bool winRate : {true, false}) {
    referee.setGameParameters(3, winRate);
    EXPECT_TRUE(std::isnan(referee.evaluate(empty, nullptr, 0.0))) << "win-rate mode " << winRate;
  }
  EXPECT_TRUE(white.scores.empty());
  EXPECT_TRUE(fake.livingProcesses().empty());
}

TEST_F(RefereeTest, SimulationBudgetOfATreeSearchPlayer)
{
  PresetStrategies strategies(9);
  const Goban empty(9, 9);
  std::unique_ptr<InnerMCGoPlayer> searcher = strategies.player(empty);
  MCScoreEvaluator referee(nullptr, nullptr, 0, 0, false, false);
  ScriptedPlayer other;
  EXPECT_EQ(referee.calculateNbSimulationsAndSetOnPlayer(empty, &other, 1000), 0);
  EXPECT_EQ(referee.calculateNbSimulationsAndSetOnPlayer(empty, searcher.get(), 0), 0);

  struct Case
  {
    int mode;
    double remaining, maxSimulations, start;
    int budgetMoves;
    double budget;
  };
  // Mode 1 on the empty board: no last move, weight 0, a = 0.01 x remaining / 14.
  // Mode 2 on the empty board: q = (81 - 40.5 + 1) / 81, a = remaining x min(0.04, 1 / (q^2 x 14)).
  const double q = 41.5 / 81;
  for (const Case& c : {Case{0, 1400, 1e9, 0, 0, 100}, Case{0, 1400, 60, 0, 0, 60}, Case{1, 14000, 1e9, 0, 0, 10},
                        Case{2, 10000, 1e9, 0, 0, 10000 * std::min(0.04, 1 / (q * q * 14))},
                        Case{3, 14000, 500, 100, 10, 100}, Case{3, 14000, 5000, 100, 0, 1000}}) {
    referee.budgetMode = c.mode;
    referee.maxNbSimulations = c.maxSimulations;
    referee.startNbSimulations = c.start;
    referee.budgetMoves = c.budgetMoves;
    EXPECT_NEAR(referee.calculateNbSimulationsAndSetOnPlayer(empty, searcher.get(), c.remaining), c.budget, 1e-9)
        << "mode " << c.mode;
    EXPECT_EQ(searcher->nbTotalSimulations, (int)c.budget);
  }

  // Mode 1 after black's E5, the only stone: the weight is that stone's 25/32 (an opponent stone
  // at distance 0) over the sum of 25/(d+4)^2, d the Manhattan distance from E5.
  Goban oneStone(9, 9);
  oneStone.playMoveOnGoban(oneStone.indexOnArray(4, 4));
  double denominator = 0;
  for (int row = 0; row < 9; row++)
    for (int column = 0; column < 9; column++) {
      const double d = std::abs(row - 4) + std::abs(column - 4);
      denominator += 25 / ((d + 4) * (d + 4));
    }
  const double w = (25.0 / 32) / (denominator + 0.00001);
  referee.budgetMode = 1;
  referee.maxNbSimulations = 1e9;
  EXPECT_NEAR(referee.calculateNbSimulationsAndSetOnPlayer(oneStone, searcher.get(), 14000),
              (0.99 * w + 0.01) * 1000, 1e-9);
  referee.maxNbSimulations = 5;
  EXPECT_EQ(referee.calculateNbSimulationsAndSetOnPlayer(oneStone, searcher.get(), 14000), 5);
}

TEST_F(RefereeTest, MCGoEvaluatorGamesOfOnePlayerAndTheirBound)
{
  ScriptedPlayer player;
  MCGoEvaluator evaluator(&player, &player);
  const Goban empty(9, 9);
  EXPECT_EQ(evaluator.scoreEstimation(empty, 0), 0.0);
  EXPECT_EQ(player.games, 0);
  evaluator.scoreEstimation(empty, 2);
  EXPECT_EQ(player.games, 2);
  EXPECT_EQ(player.scores.size(), 2u);
  for (Location last : player.lastMovesGiven)
    EXPECT_EQ(last, -1);
  // The player never passes while a point is legal: the bound of 2 x 81 moves per game ends it.
  EXPECT_LE(player.movesAsked, 2 * 162);

  RandomGoPlayer random(1, 7.5);
  MCGoEvaluator randomGames(&random, &random);
  const double score = randomGames.oneSimulation(empty);
  EXPECT_GE(score, -81);
  EXPECT_LE(score, 81);
}

} // namespace ZelkTest
