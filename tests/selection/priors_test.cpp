// Prior score of a location (fast board and Goban forms, kept per node), the RAVE weight and the
// tree rate given to all-moves-as-first back-ups.
#include "players/scoreevaluator_zk.h"
#include "selection_helpers.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace priors_test {

namespace {

// Checks the tree policy's location scores and two weights it derives from node statistics:
// interestingMoveValue for several interestingMoveMode values, its fast-board form, when a node
// keeps its scores, an evaluator's values in mode 1, the RAVE weight from computeBeta, and the
// rate amafUpdateValue backs up. Positions come from diagrams of width W (5) or W7 (7). Each
// boardOfDiagram call resizes the global geometry, so a case that scores a board of the other size
// calls useSize first.
const int W = 5;

// Black (0,0) has one liberty left and puts the white stone at (0,1), of two liberties, in atari.
const std::vector<std::string> selfAtariWithAtari = {
    ".OX..", ".....", ".....", ".....", ".....",
};
// The black stone (3,3) is in atari after white's (3,4); (4,3) saves it.
const std::vector<std::string> stringInAtari = {
    ".......", ".......", "...O...", "..OXO..", ".......", ".......", ".......",
};
const int W7 = 7;
// plainPoint (5,1) touches no stone, which gives the 0 baseline.
const Location savingPoint = at(4, 3, W7), plainPoint = at(5, 1, W7);

// Per point: its row-major index / 100.
class IndexEvaluator : public ScoreEvaluator {
public:
  double evaluate(const Goban&, double*, double) override { return 0; }
  std::vector<double> evaluateAll(const Goban& goban, double*) override
  {
    // Sized height times width, so index i = row * width + column; on 5x5, (2,3) is 13, giving
    // 0.13.
    std::vector<double> v(goban.heightOfGoban * goban.widthOfGoban);
    for (int i = 0; i < (int)v.size(); i++)
      v[i] = i / 100.0;
    return v;
  }
};

class PriorsTest : public SelectionTest {
protected:
  GobanNode* node(int visits, int size = W)
  {
    GobanNode* n = fullNode(++id, size);
    // The visit count decides whether scores are kept, as ScoresAreKeptFromTheVisitThreshold
    // checks.
    n->setNumberOfSimulation(visits);
    return n;
  }
  inline static unsigned id = 20000;
};

} // namespace

TEST_F(PriorsTest, ScoresByMode)
{
  const Goban selfAtari = boardOfDiagram(selfAtariWithAtari);
  const Goban inAtari = boardOfDiagram(stringInAtari, false, at(3, 4, W7));
  struct Case {
    const char* name;
    const Goban* goban;
    int mode;
    Location loc;
    double expected;
  };
  const Case cases[] = {
      {"self-atari, mode 0", &selfAtari, 0, at(0, 0, W), -1.0},
      {"self-atari that ataris, mode 8", &selfAtari, 8, at(0, 0, W), 0.9},
      {"atari on a two-liberty string, mode 0", &selfAtari, 0, at(1, 1, W), 1.0},
      {"saving move, mode 0", &inAtari, 0, savingPoint, 2.0},
      {"saving move, mode 11", &inAtari, 11, savingPoint, 3.0},
      {"saving move, mode 5", &inAtari, 5, savingPoint, 2.0},
      {"no capture, mode 10000", &inAtari, 10000, savingPoint, 1.0},
      {"plain point", &inAtari, 0, plainPoint, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectorSettings settings;
    settings.interestingMoveMode = c.mode;
    const auto s = settings.make();
    // The two gobans were built at different sizes, so the geometry is set to this case's board
    // before scoring.
    useSize(c.goban->heightOfGoban);
    EXPECT_DOUBLE_EQ(s->interestingMoveValue(node(0, c.goban->heightOfGoban), *c.goban, c.loc), c.expected);
  }
}

TEST_F(PriorsTest, FastBoardScore)
{
  const auto s = SelectorSettings{}.make();
  const Goban inAtari = boardOfDiagram(stringInAtari, false, at(3, 4, W7));
  std::unique_ptr<FastBoard> board(FastBoard::createFromGoban(inAtari));
  Location saving = -1;
  // The fast-board form scores the saving move 3.0, where the Goban form gives 2.0 in mode 0, and
  // writes the saving location into its last argument.
  EXPECT_DOUBLE_EQ(s->fastInterestingMoveValue(node(0, W7), inAtari, board.get(), savingPoint, 0, &saving), 3.0);
  EXPECT_EQ(saving, savingPoint);
  EXPECT_DOUBLE_EQ(s->fastInterestingMoveValue(node(0, W7), inAtari, board.get(), plainPoint, 0, &saving), 0.0);
  const Goban selfAtari = boardOfDiagram(selfAtariWithAtari);
  std::unique_ptr<FastBoard> selfAtariBoard(FastBoard::createFromGoban(selfAtari));
  Location none = -1;
  EXPECT_DOUBLE_EQ(
      s->fastInterestingMoveValue(node(0), selfAtari, selfAtariBoard.get(), at(0, 0, W), 0, &none), -1.0);
}

TEST_F(PriorsTest, ScoresAreKeptFromTheVisitThreshold)
{
  const Goban inAtari = boardOfDiagram(stringInAtari, false, at(3, 4, W7));
  const Goban empty(W7, W7);
  const Location l = savingPoint;
  const auto s = SelectorSettings{}.make(); // keepBonusNbSimulations 10
  GobanNode* young = node(9, W7);
  EXPECT_DOUBLE_EQ(s->interestingMoveValue(young, inAtari, l), 2.0);
  // A node under 10 visits stores nothing, so a second board is scored afresh.
  EXPECT_NE(s->interestingMoveValue(young, empty, l), 2.0); // recomputed on the other board
  EXPECT_EQ(young->interestingMoveValues.size(), 0);
  // At 10 visits, the keepBonusNbSimulations value, scores are stored on first use: the empty
  // board then reads back the kept 2.0, and the plain point's stored cell holds -10.
  GobanNode* kept = node(10, W7);
  EXPECT_DOUBLE_EQ(s->interestingMoveValue(kept, inAtari, l), 2.0);
  EXPECT_DOUBLE_EQ(s->interestingMoveValue(kept, empty, l), 2.0);
  EXPECT_FLOAT_EQ(kept->interestingMoveValues[plainPoint], -10.0f);

  SelectorSettings always;
  // -1 keeps scores even at 0 visits.
  always.keepBonusNbSimulations = -1;
  GobanNode* fresh = node(0, W7);
  EXPECT_DOUBLE_EQ(always.make()->interestingMoveValue(fresh, inAtari, l), 2.0);
  EXPECT_FLOAT_EQ(fresh->interestingMoveValues[l], 2.0f);
}

TEST_F(PriorsTest, EvaluatorValuesInMode1)
{
  IndexEvaluator evaluator;
  SelectorSettings settings;
  settings.interestingMoveMode = 1;
  settings.evaluator = &evaluator;
  const auto s = settings.make();
  const Goban black(W, W);
  const Goban white = boardOfDiagram({".....", ".....", ".....", ".....", "....."}, true);
  // (2,3) is index 13 on 5x5, giving 0.13 for black; the same empty board with white to play gives
  // 0.
  EXPECT_DOUBLE_EQ(s->interestingMoveValue(node(20), black, at(2, 3, W)), 0.13);
  EXPECT_DOUBLE_EQ(s->interestingMoveValue(node(20), white, at(2, 3, W)), 0.0);
}

TEST_F(PriorsTest, RaveWeight)
{
  SelectorSettings settings;
  settings.bias = 0;
  const auto plain = settings.make();
  // With bias 0, beta is the second argument over the sum of both counts: 30 / (30 + 10). A zero
  // count gives 0, and all-zero input gives 0, not a division by zero.
  EXPECT_DOUBLE_EQ(plain->computeBeta(0.4, 30, 0.6, 10), 30.0 / 40.0);
  EXPECT_DOUBLE_EQ(plain->computeBeta(0.4, 0, 0.6, 10), 0.0);
  EXPECT_DOUBLE_EQ(plain->computeBeta(0.0, 0, 0.0, 0), 0.0);
  settings.bias = -0.1;
  const auto byVariance = settings.make();
  // Both variances capped at 0.25: beta = 0.25 * 3 / (0.25 * 3 + 0.25 * 8 + 0.01 * 24).
  EXPECT_NEAR(byVariance->computeBeta(0.5, 3, 0.5, 8), 0.75 / 2.99, 1e-12);
  // Zero counts also give 0 in the variance form.
  EXPECT_DOUBLE_EQ(byVariance->computeBeta(0.5, 0, 0.5, 0), 0.0);
}

TEST_F(PriorsTest, TreeRateForAllMovesAsFirstBackUps)
{
  const auto s = SelectorSettings{}.make();
  GobanNode* father = node(30);
  const Location a = at(1, 1, W), b = at(2, 2, W), c = at(3, 3, W);
  // Father statistics: 2 wins over 4 games for a and b, none for c.
  setAmaf(father, a, 2, 4);
  setAmaf(father, b, 2, 4);
  GobanNode* unvisited = addChild(father, a, 0, 0, ++id);
  GobanNode* visited = addChild(father, b, 10, 3, ++id);
  double weight = 0;
  // An unvisited child falls back on the father's rate 2 / 4 = 0.5 with weight 1; a null child
  // gets the same rate.
  EXPECT_DOUBLE_EQ(s->amafUpdateValue(father, unvisited, a, &weight), 0.5);
  EXPECT_EQ(weight, 1.0);
  EXPECT_DOUBLE_EQ(s->amafUpdateValue(father, nullptr, a, &weight), 0.5);
  // The visited child (10 visits, sum 3) gives 0.7, which equals 1 - 3 / 10, its result seen from
  // the father.
  EXPECT_NEAR(s->amafUpdateValue(father, visited, b, &weight), 0.7, 1e-7);
  weight = 0;
  // With no statistics and no child, the result is -1 and the weight is set to 0.
  EXPECT_EQ(s->amafUpdateValue(father, nullptr, c, &weight), -1.0);
  EXPECT_EQ(weight, 0.0);
}

} // namespace priors_test
