// Heuristic move values and the priors they give new tree nodes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "players/scoreevaluator_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gobannode_zk.h"
#include "players_fixture.h"

using namespace Zelk;

namespace {

using PlayersFixture::Key;
using PlayersFixture::keyOfDiagram;

// A board of the diagram whose last move was lastMove (as if just played).
Goban boardOfDiagram(const std::vector<std::string>& rows, bool whiteToPlay, Location lastMove)
{
  Goban board(keyOfDiagram(rows, whiteToPlay));
  board.lastPlayedMove = lastMove;
  return board;
}

// An empty size x size diagram with a few stones placed at (row, column, 'X' or 'O').
std::vector<std::string> diagram(int size, const std::vector<std::tuple<int, int, char>>& stones)
{
  std::vector<std::string> rows(size, std::string(size, '.'));
  for (const auto& [r, c, ch] : stones)
    rows[r][c] = ch;
  return rows;
}

using PlayersFixture::useSize;

using PlayersFixture::initiatedNode;

float wins(GobanNode* node, Location l) { return node->nodeUrgency()[l]; }
float games(GobanNode* node, Location l) { return node->nodeValue()[3 + l]; }

// Registered main thread, fast-board tables and scratch lists, empty 3x3 memo, as the start-up
// leaves them.
class EvaluatorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    PlayersFixture::registerMainThreadAndScratchLists();
    useSize(9);
    FastBoard::initiateByFile = 1;
    FastBoard::precomputeSimplePatternDatabase();
    Goban::initiateMode2015441Tables();
  }
};

// Black X at (r, c) with three white neighbours, in atari after white's last move at (r, c+1); its
// liberty (r+1, c) saves it. Three white stones around (size-2, size-2) make black there a
// single-stone self-atari.
struct AtariFixture {
  int size, r, c;
  std::vector<std::string> rows() const
  {
    const int s = size - 2;
    return diagram(size, {{r, c, 'X'}, {r - 1, c, 'O'}, {r, c - 1, 'O'}, {r, c + 1, 'O'}, {s - 1, s, 'O'},
                          {s, s - 1, 'O'}, {s, s + 1, 'O'}});
  }
  Location at(int row, int column) const { return (row + 1) * (size + 2) + column + 1; }
  Location lastMove() const { return at(r, c + 1); }
  Location saving() const { return at(r + 1, c); }
  Location selfAtari() const { return at(size - 2, size - 2); }
};

} // namespace

TEST_F(EvaluatorTest, PlainPriorsOn9x9)
{
  useSize(9);
  const AtariFixture f{9, 4, 4};
  const Goban board = boardOfDiagram(f.rows(), false, f.lastMove());
  std::unique_ptr<FastBoard> fast(FastBoard::createFromGoban(board));
  // The 9x9 preset: n = 15, valueForSaveMove 1.0, 15 games for it.
  const SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  ASSERT_EQ(fast->getAtariSavingMoveNearLastMove(0), f.saving());
  GobanNode* node = initiatedNode(board);
  evaluator.initialiseNodeUrgencyByFastBoard(*fast, node, 15);

  struct Case {
    const char* name;
    Location location;
    float wins, games;
  };
  const std::vector<Case> cases = {
      {"ordinary empty point", f.at(1, 6), 7.6f, 15},
      {"single-stone self-atari", f.selfAtari(), 0.1f, 15},
      {"occupied point", f.at(4, 4), 0, 15},
      {"saving move near the last move", f.saving(), 15.1f, 15},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_FLOAT_EQ(wins(node, test.location), test.wins);
    EXPECT_FLOAT_EQ(games(node, test.location), test.games);
  }
  EXPECT_FLOAT_EQ(evaluator.evaluateMoveByFastBoard(*fast, f.selfAtari(), f.saving(), 0), 0.0);
}

TEST_F(EvaluatorTest, DistancePriorsOn19x19)
{
  useSize(19);
  const AtariFixture f{19, 9, 9};
  const Goban board = boardOfDiagram(f.rows(), false, f.lastMove());
  std::unique_ptr<FastBoard> fast(FastBoard::createFromGoban(board));
  // The 19x19 preset: n = 15, valueForSaveMove 1.3, 50 games for it, factor 0.2 x (d + 4).
  const SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.3, 50, 4.0, 0.2, 1.0);
  std::vector<double> distances(FBS_handler::numberOfCells, 0.0);
  fast->computeDistancesByGroup(f.lastMove(), distances.data());
  GobanNode* node = initiatedNode(board);
  evaluator.initialiseNodeUrgencyByFastBoardAndDistances(*fast, node, 15, distances.data());

  const Location save = f.saving(), plain = f.at(3, 15), self = f.selfAtari(), occupied = f.at(9, 9);
  EXPECT_FLOAT_EQ(wins(node, save), 50 * 1.3 + 0.001);
  EXPECT_FLOAT_EQ(games(node, save), 50 * 0.2 * (distances[save] + 4));
  EXPECT_FLOAT_EQ(wins(node, plain), 15 * 0.5 + 0.001);
  EXPECT_FLOAT_EQ(games(node, plain), 15 * 0.2 * (distances[plain] + 4));
  EXPECT_FLOAT_EQ(wins(node, self), 0.001f);
  EXPECT_FLOAT_EQ(games(node, self), 15 * 0.2 * (distances[self] + 4));
  EXPECT_FLOAT_EQ(wins(node, occupied), 0);
  EXPECT_FLOAT_EQ(games(node, occupied), 15);  // no distance factor for a point not to be played
  EXPECT_EQ(node->nodeValue()[3], 0);          // the pass entry is left alone

  // A pattern move valued 1.0 stays below valueForSaveMove: it gets the caller's 15 games.
  Location pattern = PASSMOVE;
  for (int r = 0; r < 19 && pattern == PASSMOVE; r++)
    for (int c = 0; c < 19 && pattern == PASSMOVE; c++)
      if (evaluator.evaluateMoveByFastBoard(*fast, f.at(r, c), save, 0) == 1.0)
        pattern = f.at(r, c);
  ASSERT_NE(pattern, PASSMOVE);
  EXPECT_FLOAT_EQ(wins(node, pattern), 15 * 1.0 + 0.001);
  EXPECT_FLOAT_EQ(games(node, pattern), 15 * 0.2 * (distances[pattern] + 4));
}

TEST_F(EvaluatorTest, FiveByFivePriorsLowerRatedPlainPoints)
{
  useSize(19);
  const AtariFixture f{19, 9, 9};
  const Goban board = boardOfDiagram(f.rows(), false, f.lastMove());
  std::unique_ptr<FastBoard> fast(FastBoard::createFromGoban(board));
  const SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.3, 50, 4.0, 0.2, 1.0);
  // The fast board's codes are the Goban's, borders and the side to move included.
  for (int r = 0; r < 19; r++)
    for (int c = 0; c < 19; c++)
      ASSERT_EQ(SimpleHeuristicScoreEvaluator::pattern5x5Code(*fast, f.at(r, c)),
                (long long)board.pattern5x5Code(f.at(r, c)))
          << r << " " << c;

  // Rated: the plain point next to the upper white stone, and the saving move (not plain).
  const Location rated = f.at(7, 9), unrated = f.at(3, 15), save = f.saving();
  auto& ratings = SimpleHeuristicScoreEvaluator::patternElos;
  ratings = {{(long long)board.pattern5x5Code(rated), 1200.0f}, {(long long)board.pattern5x5Code(save), 900.0f}};
  std::vector<double> distances(FBS_handler::numberOfCells, 0.0);
  fast->computeDistancesByGroup(f.lastMove(), distances.data());
  ASSERT_DOUBLE_EQ(evaluator.evaluateMoveByFastBoard(*fast, rated, save, 0), 0.5);
  GobanNode* node = initiatedNode(board);
  evaluator.initialiseNodeUrgencyByFastBoardAndDistancesAnd5x5(*fast, node, 15, distances.data());
  ratings.clear();

  EXPECT_NEAR(wins(node, rated), 15 * 0.0397578 + 0.001, 1e-4);
  EXPECT_FLOAT_EQ(games(node, rated), 15 * 0.2 * (distances[rated] + 4));
  EXPECT_FLOAT_EQ(wins(node, unrated), 15 * 0.5 + 0.001);
  EXPECT_FLOAT_EQ(wins(node, save), 50 * 1.3 + 0.001);
  EXPECT_FLOAT_EQ(games(node, save), 50 * 0.2 * (distances[save] + 4));
}

TEST_F(EvaluatorTest, TacticalPointsOnBothBoards)
{
  useSize(9);
  auto at = [](int r, int c) { return (r + 1) * 11 + c + 1; };
  // Black to play at (1,0): a two-stone self-atari next to the white stone (2,0), which has two
  // liberties; without the black stone (3,0) it has three.
  const std::vector<std::string> ataris = {"XO.......", ".........", "O........", "X........"};
  const std::vector<std::string> noAtari = {"XO.......", ".........", "O........", "........."};
  // Black to play at (0,0): takes the single white stone (0,1) from a point white surrounds.
  const std::vector<std::string> koLike = {".OX......", "OX.......", "O........"};
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    Location location;
    double value;
  };
  const std::vector<Case> cases = {
      {"two-stone self-atari that ataris", ataris, at(1, 0), 0.9},
      {"two-stone self-atari alone", noAtari, at(1, 0), 0.0},
      {"ko-like capture", koLike, at(0, 0), 1.0},
  };
  const SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> rows = test.rows;
    rows.resize(9, ".........");
    const Goban board = boardOfDiagram(rows, false, PASSMOVE);
    std::unique_ptr<FastBoard> fast(FastBoard::createFromGoban(board));
    EXPECT_DOUBLE_EQ(evaluator.evaluateMoveByFastBoard(*fast, test.location, PASSMOVE, 0), test.value);
    EXPECT_DOUBLE_EQ(evaluator.evaluateMoveByHeuristic(board, test.location), test.value);
  }
}

TEST_F(EvaluatorTest, DistanceFactorAndPower)
{
  const SimpleHeuristicScoreEvaluator linear(10, 1.0, 1.3, 50, 4.0, 0.2, 1.0);
  const SimpleHeuristicScoreEvaluator squared(10, 1.0, 1.3, 50, 4.0, 0.2, 2.0);
  EXPECT_DOUBLE_EQ(linear.distanceFactor(1), 1.0);
  EXPECT_DOUBLE_EQ(linear.distanceFactor(6), 2.0);
  EXPECT_DOUBLE_EQ(squared.distanceFactor(1), 5.0);
  EXPECT_DOUBLE_EQ(squared.distanceFactor(6), 20.0);
}

TEST_F(EvaluatorTest, ModesOnAGoban)
{
  useSize(9);
  const AtariFixture f{9, 4, 4};
  const Goban board = boardOfDiagram(f.rows(), false, f.lastMove());
  const Location plain = f.at(1, 6), self = f.selfAtari(), save = f.saving();
  struct Case {
    int mode;
    Location location;
    double value;
  };
  const std::vector<Case> cases = {
      {10, plain, 0.5}, {10, self, 0.0}, {10, save, 1.0}, {8, plain, 0.5}, {8, self, 0.0}, {8, save, 1.0},
      {7, save, 1.0},   {6, self, 0.0},  {6, save, 1.0},  {5, save, 0.5},  {5, self, 0.0}, {4, save, 1.0},
      {3, plain, 0.5},  {2, self, 0.0},  {2, save, 1.0},  {2, plain, 0.5},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << test.mode << " location " << test.location);
    const SimpleHeuristicScoreEvaluator evaluator(test.mode, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
    EXPECT_DOUBLE_EQ(evaluator.evaluateMoveByHeuristic(board, test.location), test.value);
  }
}

TEST_F(EvaluatorTest, Mode9FollowsTheDistanceToTheLastMove)
{
  useSize(9);
  auto at = [](int r, int c) { return (r + 1) * 11 + c + 1; };
  // A lone white stone at (4, 4) just played; black to play.
  const std::vector<std::string> rows = diagram(9, {{4, 4, 'O'}});
  const Goban board = boardOfDiagram(rows, false, at(4, 4));
  const Goban noLastMove = boardOfDiagram(rows, false, PASSMOVE);
  const SimpleHeuristicScoreEvaluator evaluator(9, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  struct Case {
    const char* name;
    Location location;
    double base;
  };
  const std::vector<Case> cases = {
      {"orthogonal neighbour", at(4, 5), 0.4}, {"diagonal", at(5, 5), 0.25}, {"two away in a line", at(4, 2), 0.1},
      {"knight's move", at(6, 5), -0.1},       {"three away in a line", at(4, 7), -0.1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Next to a lone stone a 3x3 shape may count as interesting (+0.8); elsewhere the point is plain.
    const double bonus = board.isInterestingMoveBy3x3Pattern(test.location, false) ? 0.8 : 0.5;
    EXPECT_DOUBLE_EQ(evaluator.evaluateMoveByHeuristic(board, test.location), test.base + bonus);
  }
  EXPECT_FALSE(board.isInterestingMoveBy3x3Pattern(at(4, 7), false));
  EXPECT_DOUBLE_EQ(evaluator.evaluateMoveByHeuristic(noLastMove, at(1, 1)), 0.4);
}

TEST_F(EvaluatorTest, EvaluateAllStretchesAndTakesBlacksView)
{
  useSize(9);
  const AtariFixture f{9, 4, 4};
  SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  auto index = [](int r, int c) { return r * 9 + c; };
  for (bool whiteToPlay : {false, true}) {
    SCOPED_TRACE(whiteToPlay ? "white to play" : "black to play");
    const Goban board = boardOfDiagram(f.rows(), whiteToPlay, PASSMOVE);
    double weight = 0;
    const std::vector<double> values = evaluator.evaluateAll(board, &weight);
    ASSERT_EQ(values.size(), 81u);
    EXPECT_EQ(weight, 1.0);
    EXPECT_DOUBLE_EQ(values[index(1, 6)], 0.5);
    EXPECT_DOUBLE_EQ(values[index(4, 4)], whiteToPlay ? 1.0 : 0.0);  // occupied: worst for the side to move
  }
  // Black to play: the capture-free liberty extension saves a string (1 -> 0.99); the self-atari 0 -> 0.01.
  const Goban black = boardOfDiagram(f.rows(), false, f.lastMove());
  const std::vector<double> values = evaluator.evaluateAll(black, nullptr);
  EXPECT_DOUBLE_EQ(values[index(5, 4)], 0.99);
  EXPECT_DOUBLE_EQ(values[index(7, 7)], 0.01);

  // Half the amplitude: 1 -> 0.75, 0 -> 0.25. Mode 4 weighs by the spread of the useful values.
  SimpleHeuristicScoreEvaluator half(10, 0.5, 1.0, 15, 4.0, 0.2, 1.0);
  const std::vector<double> halved = half.evaluateAll(black, nullptr);
  EXPECT_DOUBLE_EQ(halved[index(5, 4)], 0.75);
  EXPECT_DOUBLE_EQ(halved[index(7, 7)], 0.25);
  SimpleHeuristicScoreEvaluator spread(4, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  double weight = 0;
  spread.evaluateAll(black, &weight);
  EXPECT_DOUBLE_EQ(weight, 0.99 - 0.01);
}

TEST(HeuristicConfiguration, TheBuilderRefusesWhatTheEvaluatorCannotDo)
{
  // Node priors in a mode other than 10 are refused on the fast board only (scheme 4): the Goban
  // road values every mode from 2 to 10.
  struct Case {
    int mode, equivalentSimulations, useDistancesByBlock;
    bool fastBoard, refused;
  };
  const std::vector<Case> cases = {
      {10, 15, 0, true, false}, {10, 15, 1, true, false}, {10, 15, 2, true, false}, {10, 0, 2, true, false},
      {9, 15, 0, true, true},   {9, 0, 0, true, false},   {2, 0, 1, true, false},   {1, 0, 0, true, true},
      {11, 0, 0, true, true},   {10, 15, 3, true, true},  {10, 15, -1, true, true},  {6, 15, 0, false, false},
      {9, 15, 0, false, false}, {11, 15, 0, false, true}, {6, 15, 3, false, true},
  };
  for (const Case& test : cases)
    EXPECT_EQ(SimpleHeuristicScoreEvaluator::configurationError(test.mode, test.equivalentSimulations,
                                                                test.useDistancesByBlock, test.fastBoard) != nullptr,
              test.refused)
        << "mode " << test.mode << " games " << test.equivalentSimulations << " block " << test.useDistancesByBlock
        << " fast board " << test.fastBoard;
}
