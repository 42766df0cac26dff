// The position evaluators of the research players (zones, morphology, the 9x9 centre, the
// reinforcement-learning stub) and the move evaluators.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/gotools_zk.h"
#include "players/mmscoreevaluator_zk.h"
#include "players/qscoreevaluator_zk.h"
#include "players/rlscoreevaluator_zk.h"
#include "players/zonesscoreevaluator_zk.h"
#include "players_fixture.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

using namespace Zelk;

namespace {

using PlayersFixture::at;
using PlayersFixture::useSize;

Goban fromDiagram(const std::vector<std::string>& rows, bool whiteToPlay = false)
{
  useSize(int(rows.size()));
  return Goban(PlayersFixture::keyOfDiagram(rows, whiteToPlay));
}

const std::vector<std::string> emptyNine(9, ".........");

// The common-fate graph kept by every board made in the scope (cfgMode 2).
struct GraphBoards
{
  GraphBoards() : saved(cfgMode) { cfgMode = 2; }
  ~GraphBoards() { cfgMode = saved; }
  int saved;
};

class EvaluatorsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { PlayersFixture::registerMainThreadAndScratchLists(); }
  void SetUp() override { useSize(9); }
};

} // namespace

// ===== Values of the evaluators =====

TEST_F(EvaluatorsTest, ValuesOfThePositionAndMoveEvaluators)
{
  const Goban empty = fromDiagram(emptyNine);
  // A black string of four on the row below the ring's top: two key points and one ring point.
  const Goban centre = fromDiagram({".........", ".........", ".........", "...XXXX..", ".........", ".........",
                                    ".........", ".........", "........."});
  // Black to play at D5 next to a lone white stone in atari (E5), the black strings around it free
  // (four liberties or more); and at J8 next to a white pair with two liberties (H9, J9).
  const Goban atari = fromDiagram({".........", ".........", ".........", "..XXX....", "....OXX..",
                                   "..XXX....", ".........", ".........", "........."});
  const Goban pair = fromDiagram({"......XOO", "......X..", "......X..", ".........", ".........", ".........",
                                  ".........", ".........", "........."});
  StupidCenterOpeningEvaluator opening(0, 9, 9);
  MMScoreEvaluator morphology(2, 1, 9, 9);
  QScoreEvaluatorFromSimpleHeuristic danger(3, 1.0, 1.0);
  struct Case
  {
    const char* what;
    double value, expected;
  };
  const Case cases[] = {
      {"opening centre, empty board", opening.evaluate(empty, nullptr, 0), 0.5},
      {"opening centre, a strong black string", opening.evaluate(centre, nullptr, 0), 0.9375},
      {"morphology, empty board", morphology.evaluate(empty, nullptr, 0), 0.5},
      {"morphology, no dilation", MMScoreEvaluator(0, 0, 9, 9).evaluate(empty, nullptr, 0), 0.5},
      {"move on an empty board", danger.evaluate(empty, at(4, 4, 9), 0), 1.0},
      {"move next to a lone stone in atari", danger.evaluate(atari, at(4, 3, 9), 0), 4.0},
      {"move next to a pair with two liberties", danger.evaluate(pair, at(1, 8, 9), 0), 5.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.value, c.expected, 1e-9) << c.what;
  EXPECT_TRUE(danger.evaluateMoves(empty, {}, 1.0).empty());
  EXPECT_EQ(danger.evaluateMoves(pair, {at(6, 2, 9), at(1, 8, 9)}, 1.0), (std::vector<double>{1.0, 5.0}));
}

TEST_F(EvaluatorsTest, ABoardOfAnotherSizeIsAnsweredEvenWithAMessage)
{
  const Goban nine = fromDiagram(emptyNine);
  MMScoreEvaluator thirteen(2, 1, 13, 13);
  StupidCenterOpeningEvaluator centre(0, 13, 13);
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(thirteen.evaluate(nine, nullptr, 0), 0.5);
  EXPECT_EQ(centre.evaluate(nine, nullptr, 0), 0.5);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("MMScoreEvaluator does not have the same size."), std::string::npos);
  EXPECT_NE(printed.find("StupidCenterOpeningScorer does not have the same size."), std::string::npos);
}

TEST_F(EvaluatorsTest, TheCentreRingCountsRunsOfOneColour)
{
  // Four black stones along the ring's top row, then a white one: the run scores when white is met.
  const Goban run = fromDiagram({".........", ".........", "..XXXXO..", ".........", ".........", ".........",
                                 ".........", ".........", "........."});
  StupidCenterOpeningEvaluator opening(0, 9, 9);
  double withRun = 0, alone = 0;
  opening.countBorderScore(run, withRun);
  const Goban noWhite = fromDiagram({".........", ".........", "..XXXX...", ".........", ".........",
                                     ".........", ".........", ".........", "........."});
  opening.countBorderScore(noWhite, alone);
  // The white stone (three liberties) adds nothing itself; the black string keeps more than three.
  EXPECT_DOUBLE_EQ(withRun - alone, 1.0);
}

TEST_F(EvaluatorsTest, MoveValuesFromAPositionEvaluator)
{
  const Goban empty = fromDiagram(emptyNine);
  QScoreEvaluatorFromScore random(nullptr, 0);
  std::set<double> drawn;
  for (int k = 0; k < 20; k++) {
    const double v = random.evaluate(empty, at(4, 4, 9), 1.0);
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
    drawn.insert(v);
  }
  EXPECT_GT(drawn.size(), 1u);

  // Minus the position evaluator's value for the opponent: black's share of the centre.
  QScoreEvaluatorFromScore fromCentre(new StupidCenterOpeningEvaluator(0, 9, 9), 1);
  const Goban occupied = fromDiagram({".........", ".........", ".........", "...X.....", ".........",
                                      ".........", ".........", ".........", "........."});
  EXPECT_EQ(fromCentre.evaluate(occupied, at(3, 3, 9), 1.0), -1e50);
  EXPECT_LT(fromCentre.evaluate(occupied, at(3, 5, 9), 1.0), 0.0);
}

TEST_F(EvaluatorsTest, ReinforcementLearningStub)
{
  const Goban empty = fromDiagram(emptyNine);
  RlScoreEvaluator withMC(nullptr, 0, 0, true, 1.0), plain(nullptr, 0, 0, false, 1.0);
  EXPECT_DOUBLE_EQ(withMC.evaluate(empty, nullptr, 0), -2.5); // komi 7.5 - 10
  withMC.setKomi(0.5);
  EXPECT_DOUBLE_EQ(withMC.evaluate(empty, nullptr, 0), -9.5);
  EXPECT_DOUBLE_EQ(plain.evaluate(empty, nullptr, 0), -10000);
  double weight = 0;
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(plain.evaluateAll(empty, &weight).empty());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("evaluateAll in this position"), std::string::npos);
  EXPECT_DOUBLE_EQ(weight, 1.0);

  plain.resetState();
  plain.startThinking(empty);
  plain.play(at(4, 4, 9), true);
  plain.play(at(4, 5, 9), false);
  EXPECT_EQ(RlScoreEvaluator::moveDepth, 2);
  EXPECT_FALSE(plain.isThinking());
  EXPECT_FALSE(RlScoreEvaluator::thinking);
}

// ===== Zones evaluator =====

TEST_F(EvaluatorsTest, ZoneTuningFollowsTheKomi)
{
  struct Case
  {
    double komi, zone1;
  };
  // Zone 0 scores 10, the outside 3, zone 1 1: a total of 14.
  const Case cases[] = {{7.5, -2.15}, {9.5, -0.75}, {5.5, -3.55}, {13.0, 1.0}, {16.0, 1.0}};
  for (const Case& c : cases) {
    ZonesScoreEvaluator zones;
    zones.setKomi(c.komi);
    zones.zoneScores = {10, 1};
    zones.outsideScore = 3;
    zones.tuneTowardsKomi();
    EXPECT_NEAR(zones.zoneScores[1], c.zone1, 1e-9) << c.komi;
  }
}

TEST_F(EvaluatorsTest, ZoneModeOneDividesAroundTheLastTwoMoves)
{
  // On 13x13 the last two moves' zone and range leave the rest of the board as zone 1.
  GraphBoards graph;
  useSize(13);
  Goban goban(13, 13);
  const std::vector<int> moves = {at(10, 10, 13), at(2, 2, 13), at(2, 3, 13)};
  for (int m : moves)
    goban.playMoveOnGoban(m);
  ZonesScoreEvaluator zones;
  zones.setParameters(1, 3, 1, 5, 2);
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(zones.canEvaluate(goban, 10.0));
  zones.loadRootGoban(goban, moves);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(zones.zones.size(), 2u) << printed;
  EXPECT_EQ(zones.zoneLocations.size(), 2u);
  EXPECT_TRUE(GobanBitmap::getBitValue(zones.zones[0], at(2, 3, 13)));
  EXPECT_TRUE(GobanBitmap::getBitValue(zones.zones[1], at(10, 10, 13)));
  Bitmap overlap = zones.zones[1];
  GobanBitmap::logicalAND(overlap, zones.ranges[0]);
  EXPECT_TRUE(GobanBitmap::isEmpty(overlap)); // zone 1 is what range 0 leaves
  EXPECT_NE(printed.find("(score tuned)"), std::string::npos);
  EXPECT_TRUE(zones.canEvaluate(goban, ScoreEvaluator::simulationQueryTime));

  // A simulation's end position is scored: zone 0 played out, plus the root estimates.
  Goban end(goban);
  NodeSequence path;
  const double score = zones.evaluate(end, path);
  EXPECT_TRUE(std::isfinite(score));
  EXPECT_LE(std::fabs(score), 169.0 + std::fabs(zones.zoneScores[1]) + std::fabs(zones.outsideScore));

  // A final pass leaves no zone.
  zones.loadRootGoban(goban, std::vector<int>{at(2, 2, 13), 0});
  EXPECT_TRUE(zones.zones.empty());
  useSize(9);
}

TEST_F(EvaluatorsTest, RootAndSimulationQueries)
{
  useSize(19);
  Goban nineteen(19, 19);
  ZonesScoreEvaluator mode1;
  mode1.setParameters(1, 3, 1, 5, 2);
  const double sim = ScoreEvaluator::simulationQueryTime;
  EXPECT_TRUE(mode1.canEvaluate(nineteen, 20.0));
  EXPECT_TRUE(mode1.canEvaluate(nineteen, -1.0)); // keeps 20 s
  EXPECT_FALSE(mode1.canEvaluate(nineteen, 10.0));
  EXPECT_FALSE(mode1.canEvaluate(nineteen, -1.0)); // keeps 10 s
  // The root it refused is not scored by zones, and the simulations' queries change no time.
  EXPECT_FALSE(mode1.canEvaluate(nineteen, sim));
  EXPECT_DOUBLE_EQ(mode1.timeForZones, 10.0);

  // Modes 2 to 6 never divide a 9x9 board (fewer than height x width - 100 moves).
  useSize(9);
  Goban nine(9, 9);
  for (int mode = 2; mode <= 6; mode++) {
    ZonesScoreEvaluator other;
    other.setParameters(mode, 3, 1, 5, 2);
    EXPECT_FALSE(other.canEvaluate(nine, 10.0)) << mode;
    EXPECT_FALSE(other.canEvaluate(nine, sim)) << mode;
  }
}

TEST_F(EvaluatorsTest, OnlyTheZonesPlayedTwiceAreReplayed)
{
  GraphBoards graph;
  Goban goban(9, 9);
  goban.playMoveOnGoban(at(4, 0, 9));
  ZonesScoreEvaluator zones;
  zones.setParameters(3, 3, 1, 5, 2);
  // Two zones by hand: the left four columns and the right four; the middle column is outside.
  Bitmap left, right;
  GobanBitmap::clear(left);
  GobanBitmap::clear(right);
  GobanBitmap::setRectangle(left, 0, 8, 0, 3);
  GobanBitmap::setRectangle(right, 0, 8, 5, 8);
  zones.zones = {left, right};
  zones.ranges = {left, right};
  zones.zoneLengths = {36, 36};
  zones.zoneScores = {1000, 2000};
  zones.outsideScore = 0;

  // A path of three moves: two on the left, one on the right.
  std::vector<GobanNode*> nodes;
  NodeSequence path;
  const Location moves[] = {at(1, 1, 9), at(2, 6, 9), at(7, 2, 9)};
  for (int k = 0; k < 4; k++) {
    GobanNode* node = GobanNode::create({9u | (9u << 5), unsigned(123400 + k), 7u, 0, 0});
    node->allocateChildArrays();
    if (k > 0)
      nodes.back()->addChild(moves[k - 1], node);
    path.push_back(node, k > 0 ? 0 : -1, 0);
    nodes.push_back(node);
  }
  Goban end(goban);
  const double score = zones.evaluate(end, path);
  EXPECT_GT(score, 2000 - 40); // the right zone keeps its estimate, the left one is played out
  EXPECT_LT(score, 2000 + 40);
  EXPECT_EQ(zones.nbPlainEvaluations.load(), 1);
  EXPECT_EQ(zones.nbEvaluations.load(), 1);
}
