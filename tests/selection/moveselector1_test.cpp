// MoveSelector1, the research tree selector: its urgency formulas on a node with hand-set
// children, its selection methods on hand-set urgencies, its node initialisation schemes and the
// path update.
#include <cmath>
#include <set>

#include "selection/moveselector1_zk.h"
#include "selection_helpers.h"
#include "tree/nodesequence_zk.h"
#include "tree/treeupdator_zk.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace moveselector1_test {

namespace {

const int W = 9;
const double fpu = 10000.0;

// The option-built instance with the builder's defaults (formula 4, method 0, constant 1.0).
MoveSelector1 selectorWith(int formula, int method = 0, double formulaConstant = 1.0)
{
  MoveSelector1 s(formula, method, formulaConstant, 0, 1.0, 1.0, fpu, 0.4, 0.25);
  s.setAlphaSqrt(0.5);
  s.setNearMode2(-1);
  return s;
}

class MoveSelector1Test : public SelectionTest {
protected:
  void SetUp() override
  {
    useSize(9);
    empty = std::make_unique<Goban>(9, 9);
  }
  GobanNode* newNode(int size = 9) { return fullNode(++id, size); }
  // A node with N simulations.
  GobanNode* nodeWith(int N)
  {
    GobanNode* node = newNode();
    node->setNumberOfSimulation(N);
    return node;
  }
  // A child with n simulations, result sum s1 and square sum s2.
  GobanNode* child(GobanNode* node, Location move, int n, double s1, double s2)
  {
    GobanNode* c = addChild(node, move, n, s1, ++id);
    c->setValueAt(2, float(s2));
    return c;
  }
  static float urgency(const GobanNode* node, Location l) { return node->nodeUrgency()[l]; }

  std::unique_ptr<Goban> empty;
  NodeSequence path;
  inline static unsigned id = 70000;
};

// UCB1-Tuned: value + sqrt(S min(1/4, var + sqrt(2 S))) with p1 = p2 = 1.
double tuned(double value, double variance, int N, int n)
{
  const double S = std::log(double(N)) / n;
  return value + std::sqrt(S * std::min(0.25, variance + std::sqrt(2 * S)));
}

} // namespace

// ===== Urgency formulas =====

TEST_F(MoveSelector1Test, FormulaValuesOnOneChild)
{
  const Location a = at(2, 2, W);
  struct Case
  {
    int formula;
    double expected; // urgency of a child of n = 10, s1 = 4, s2 = 3 under N = 100
  };
  const double S = std::log(100.0) / 10;
  const Case cases[] = {
      {5, 1.5597},                                           // 0.6 + sqrt(2 ln 100 / 10)
      {4, tuned(0.6, 0.3 - 0.16, 100, 10)},                  // UCB1-Tuned
      {3, 0.6 + std::sqrt(std::log(100.0) * 0.3 / 10)},      // second moment in the UCB term
      {1, 1.0 + 0.1 - 0.0},                                  // constant + 1/n - s0
      {0, 1.0 + 0.1},                                        // exp(-s0) + 1/n
      {15, 0.6 + std::sqrt(0.2 * std::log(100.0) / 10)},      // no shifts
      {16, 0.6 + std::sqrt(0.14 * std::log(100.0) / 10) + S}, // UCB-V
  };
  for (const Case& c : cases) {
    MoveSelector1 s = selectorWith(c.formula);
    GobanNode* node = nodeWith(100);
    child(node, a, 10, 4, 3);
    s.updateUrgency(node, *empty, 0);
    EXPECT_NEAR(urgency(node, a), c.expected, 1e-4) << "formula " << c.formula;
    EXPECT_TRUE(node->upToDate.load()) << "formula " << c.formula;
  }
}

TEST_F(MoveSelector1Test, ChildrenWithoutSimulationsAndShortValueArrays)
{
  const Location a = at(2, 2, W), b = at(3, 3, W);
  // A child created by another worker and not backed up yet keeps its first-play urgency under
  // the formulas that divide by its count; formulas 4, 15, 16 and 17 give it 0.
  for (int formula : {0, 1, 2, 3, 5, 8, 10, 11, 12, 13, 14}) {
    MoveSelector1 s = selectorWith(formula);
    GobanNode* node = nodeWith(50);
    node->nodeUrgency()[b] = float(fpu);
    child(node, a, 10, 4, 3);
    child(node, b, 0, 0, 0);
    s.updateUrgency(node, *empty, 0);
    EXPECT_FLOAT_EQ(urgency(node, b), float(fpu)) << "formula " << formula;
  }
  for (int formula : {4, 15, 16}) {
    MoveSelector1 s = selectorWith(formula);
    GobanNode* node = nodeWith(50);
    node->nodeUrgency()[b] = float(fpu);
    child(node, b, 0, 0, 0);
    s.updateUrgency(node, *empty, 0);
    EXPECT_FLOAT_EQ(urgency(node, b), 0.0f) << "formula " << formula;
  }
  // Formula 4: a value array of two cells has no square sum: variance 0.
  MoveSelector1 s = selectorWith(4);
  GobanNode* node = nodeWith(100);
  TreeUpdator::sizeValueArray(child(node, a, 10, 4, 3), 2);
  s.updateUrgency(node, *empty, 0);
  EXPECT_NEAR(urgency(node, a), tuned(0.6, 0.0, 100, 10), 1e-5);
}

TEST_F(MoveSelector1Test, Formula8RootsFollowTheDepth)
{
  const Location a = at(2, 2, W);
  // mean 0.5 and variance 0.25: the confidence is 1/4 whatever the exponent.
  const double S = std::log(100.0) / 10;
  struct Case
  {
    int relativeDepthMax, depth;
    double exponent;
  };
  const Case cases[] = {{0, 0, 0.5}, {0, 5, 0.5},       {3, 0, 0.25}, {3, 1, 1.0 / 3},
                        {3, 2, 0.5}, {3, 3, 0.5}, {3, 7, 0.5}};
  for (const Case& c : cases) {
    MoveSelector1 s = selectorWith(8);
    s.setRelativeDepthMax(c.relativeDepthMax);
    GobanNode* node = nodeWith(100);
    child(node, a, 10, 5, 5);
    s.updateUrgency(node, *empty, c.depth);
    EXPECT_NEAR(urgency(node, a), 0.5 + std::pow(S * 0.25, c.exponent), 1e-5)
        << "relativeDepthMax " << c.relativeDepthMax << " depth " << c.depth;
  }
}

TEST_F(MoveSelector1Test, MixesReduceToUcb1TunedWhereTheirTermIsAbsent)
{
  const Location a = at(2, 2, W), b = at(6, 5, W);
  auto run = [&](MoveSelector1 s, GobanNode* father) {
    GobanNode* node = nodeWith(60);
    if (father)
      father->addChild(at(0, 0, W), node);
    child(node, a, 20, 9, 8);
    child(node, b, 30, 10, 9);
    Goban goban(9, 9);
    goban.lastPlayedMove = at(4, 4, W);
    s.updateUrgency(node, goban, 0);
    return std::pair<float, float>(urgency(node, a), urgency(node, b));
  };
  const auto reference = run(selectorWith(4), nullptr);
  // Formula 13 without a grandfather mixes each child with itself.
  EXPECT_NEAR(run(selectorWith(13), nullptr).first, reference.first, 1e-5);
  EXPECT_NEAR(run(selectorWith(13), newNode()).second, reference.second, 1e-5);
  // Formula 14 with nearMode2 0 mixes in the proximity at the root only.
  MoveSelector1 proximity = selectorWith(14);
  proximity.setNearMode2(0);
  EXPECT_NEAR(run(proximity, newNode()).first, reference.first, 1e-5);
  EXPECT_NE(run(proximity, nullptr).first, reference.first);
}

TEST_F(MoveSelector1Test, Formula12WeighsOnlyTheNeighboursOfAOnceTriedMove)
{
  const Location a = at(4, 4, W), neighbour = at(3, 5, W), far = at(0, 8, W);
  MoveSelector1 s = selectorWith(12);
  GobanNode* node = nodeWith(10);
  child(node, a, 1, 0, 0);             // V = 10 / (ln 1 + 10) = 1
  child(node, neighbour, 4, 1, 1);     // 1 - 1/4 counts for a
  child(node, far, 5, 0, 0);           // too far to count
  s.updateUrgency(node, *empty, 0);
  const double S = std::log(10.0);
  EXPECT_NEAR(urgency(node, a), 0.75 / 9 + std::sqrt(S * 0.25), 1e-5);
}

TEST_F(MoveSelector1Test, Formula14NeverLeavesTheNodeUpToDate)
{
  MoveSelector1 s = selectorWith(14);
  GobanNode* node = nodeWith(10);
  child(node, at(2, 2, W), 5, 2, 2);
  s.updateUrgency(node, *empty, 0);
  EXPECT_FALSE(node->upToDate.load());
  // Numbers outside 0..17 change nothing and leave the flag clear.
  for (int formula : {18, -1}) {
    MoveSelector1 none = selectorWith(formula);
    GobanNode* other = nodeWith(10);
    other->nodeUrgency()[at(2, 2, W)] = float(fpu);
    child(other, at(2, 2, W), 5, 2, 2);
    none.updateUrgency(other, *empty, 0);
    EXPECT_FLOAT_EQ(urgency(other, at(2, 2, W)), float(fpu));
    EXPECT_FALSE(other->upToDate.load());
  }
}

TEST_F(MoveSelector1Test, Formula15WithoutSimulationsLeavesTheValue)
{
  MoveSelector1 s = selectorWith(15);
  GobanNode* node = nodeWith(0);
  child(node, at(2, 2, W), 4, 1, 1);
  s.updateUrgency(node, *empty, 0);
  EXPECT_FLOAT_EQ(urgency(node, at(2, 2, W)), 0.75f);
}

TEST_F(MoveSelector1Test, MetaBanditChoosesTheFirstUnexploredMoveThenFallsBackToFormula15)
{
  MoveSelector1 s = selectorWith(17);
  GobanNode* node = newNode();
  s.initiateGobanNodeUrgency(node, *empty);
  // Few simulations, no child: the highest first-play urgency, lowest location among equals.
  EXPECT_EQ(s.selectOneMove(node, *empty, 0), at(0, 0, W));
  EXPECT_EQ(s.chosenMoveByMetaBandit(node), at(0, 0, W));
  EXPECT_EQ(s.chosenMoveByMetaBandit(newNode()), -1); // the choice belongs to its node

  // 81 useful moves below 3 N: formula 15, no meta-bandit choice.
  GobanNode* busy = newNode();
  busy->setNumberOfSimulation(30);
  s.initiateGobanNodeUrgency(busy, *empty);
  child(busy, at(4, 4, W), 30, 10, 10);
  s.selectOneMove(busy, *empty, 0);
  EXPECT_EQ(s.chosenMoveByMetaBandit(busy), -1);
}

TEST_F(MoveSelector1Test, MetaBanditWeighsAMoveAgainstTheMovesBelowIt)
{
  // Two explored moves: the better-ranked one is taken when its own bound beats the pooled
  // bound of the moves ranked below it.
  MoveSelector1 s = selectorWith(17);
  s.p2 = 0.0; // compare plain rates
  GobanNode* node = newNode();
  node->setNumberOfSimulation(20);
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      node->nodeUrgency()[at(r, c, W)] = 0.0f;
  const Location good = at(1, 1, W), poor = at(5, 5, W);
  child(node, good, 10, 3, 3); // wins 7 of 10 for the side choosing
  child(node, poor, 10, 6, 6); // wins 4 of 10
  s.selectOneMove(node, *empty, 0);
  EXPECT_FLOAT_EQ(urgency(node, good), 0.7f);
  EXPECT_EQ(s.chosenMoveByMetaBandit(node), good);
}

// ===== Selection methods =====

TEST_F(MoveSelector1Test, Method0FirstMaximumAndThePass)
{
  MoveSelector1 s = selectorWith(99); // no formula: the urgencies stay as set
  GobanNode* node = newNode();
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), PASSMOVE); // all 0
  node->nodeUrgency()[PASSMOVE] = 0.3f;
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      node->nodeUrgency()[at(r, c, W)] = 0.2f;
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), PASSMOVE);
  node->nodeUrgency()[at(5, 2, W)] = 0.3f;
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), at(5, 2, W));
  node->nodeUrgency()[at(6, 6, W)] = 0.5f;
  s.addForbiddenMove(at(6, 6, W));
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), at(5, 2, W));
}

TEST_F(MoveSelector1Test, Method0TestsUnexploredMovesLazily)
{
  // Black to play; A9 (0,0) is black's own eye.
  const Goban eye = boardOfDiagram({".X.......", "X........", ".........", ".........", ".........", ".........",
                                    ".........", ".........", "........."});
  ASSERT_FALSE(eye.isNotUseless(at(0, 0, W)));
  // 1.1 is not a float: the unexplored points hold it rounded and must still be recognised.
  for (const double firstPlay : {fpu, 1.1}) {
    SCOPED_TRACE(firstPlay);
    MoveSelector1 s(99, 0, 1.0, 0, 1.0, 1.0, firstPlay, 0.4, 0.25); // no formula: urgencies stay as set
    GobanNode* node = newNode();
    node->nodeUrgency()[at(0, 0, W)] = float(firstPlay);
    node->nodeUrgency()[at(0, 2, W)] = float(firstPlay);
    EXPECT_EQ(s.urgencySelectorMethod0(node, eye), at(0, 2, W));
    EXPECT_FLOAT_EQ(urgency(node, at(0, 0, W)), 0.0f); // zeroed, never considered again
    EXPECT_FLOAT_EQ(urgency(node, at(0, 2, W)), float(firstPlay));
  }
}

TEST_F(MoveSelector1Test, Method0TestsTheMetaBanditsChoiceLikeAnUnexploredMove)
{
  // Black to play; A9 (0,0) is black's own eye, and the meta-bandit's first choice among equal
  // first-play urgencies (the lowest location). It is closed and the meta-bandit chooses C9.
  const Goban eye = boardOfDiagram({".X.......", "X........", ".........", ".........", ".........", ".........",
                                    ".........", ".........", "........."});
  MoveSelector1 s = selectorWith(17);
  GobanNode* node = newNode();
  node->nodeUrgency()[at(0, 0, W)] = float(fpu);
  node->nodeUrgency()[at(0, 2, W)] = float(fpu);
  s.updateUrgency(node, eye, 0);
  ASSERT_EQ(s.chosenMoveByMetaBandit(node), at(0, 0, W));
  EXPECT_EQ(s.urgencySelectorMethod0(node, eye), at(0, 2, W));
  EXPECT_FLOAT_EQ(urgency(node, at(0, 0, W)), 0.0f);
  EXPECT_EQ(s.chosenMoveByMetaBandit(node), at(0, 2, W));
}

TEST_F(MoveSelector1Test, Method0ReturnsTheMetaBanditsChoiceUnlessMovesAreForbidden)
{
  MoveSelector1 s = selectorWith(17);
  GobanNode* node = newNode();
  node->nodeUrgency()[at(1, 1, W)] = 0.4f;
  node->nodeUrgency()[at(7, 7, W)] = 0.9f;
  s.setChosenMoveByMetaBandit(node, at(1, 1, W));
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), at(1, 1, W));
  s.addForbiddenMove(at(3, 3, W));
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), at(7, 7, W));
  s.clearForbiddenMoves();
  node->nodeUrgency()[at(1, 1, W)] = 0.0f;
  EXPECT_EQ(s.urgencySelectorMethod0(node, *empty), PASSMOVE);
}

TEST_F(MoveSelector1Test, Method2DrawsWithinTheWindowOfTheLastStrictMaximum)
{
  struct Case
  {
    float first, second, third;
    std::set<int> drawn; // indices 0..2 of the three points that can be drawn
  };
  const Case cases[] = {{0.5f, 0.500005f, 0.499999f, {1, 2}}, {0.5f, 0.499995f, 0.499991f, {0, 1, 2}}};
  const Location points[] = {at(0, 3, W), at(2, 2, W), at(6, 1, W)};
  for (const Case& c : cases) {
    MoveSelector1 s = selectorWith(99, 2);
    GobanNode* node = newNode();
    node->nodeUrgency()[points[0]] = c.first;
    node->nodeUrgency()[points[1]] = c.second;
    node->nodeUrgency()[points[2]] = c.third;
    std::set<int> drawn;
    for (int k = 0; k < 300; k++) {
      const Location l = s.selectOneMove(node, *empty, 0);
      for (int i = 0; i < 3; i++)
        if (l == points[i])
          drawn.insert(i);
    }
    EXPECT_EQ(drawn, c.drawn) << c.second;
  }
}

TEST_F(MoveSelector1Test, Methods3To5BreakNearTiesByDistance)
{
  // Black stone on C8 (1,2), the last move; centre E5 (4,4) and corner A9 (0,0) tie.
  const Goban goban = boardOfDiagram({".........", "..X......", ".........", ".........", ".........",
                                      ".........", ".........", ".........", "........."},
                                     false, at(1, 2, W));
  struct Case
  {
    int method;
    Location expected;
  };
  const Case cases[] = {{3, at(4, 4, W)}, {5, at(0, 0, W)}, {4, at(0, 0, W)}};
  for (const Case& c : cases) {
    MoveSelector1 s = selectorWith(99, c.method);
    GobanNode* node = newNode();
    node->nodeUrgency()[at(0, 0, W)] = 0.7f;
    node->nodeUrgency()[at(4, 4, W)] = 0.7f;
    EXPECT_EQ(s.selectOneMove(node, goban, 0), c.expected) << "method " << c.method;
    node->nodeUrgency()[PASSMOVE] = 0.71f;
    EXPECT_EQ(s.selectOneMove(node, goban, 0), PASSMOVE) << "method " << c.method;
  }
  EXPECT_EQ(selectorWith(99, 7).selectOneMove(newNode(), goban, 0), -1);
}

TEST_F(MoveSelector1Test, RandomThresholdAnswersThePlayoutMoveWithoutTouchingUrgencies)
{
  MoveSelector1 s(4, 0, 1.0, 5, 1.0, 1.0, fpu, 0.4, 0.25);
  GobanNode* node = nodeWith(4);
  node->nodeUrgency()[at(4, 4, W)] = 0.9f;
  child(node, at(4, 4, W), 4, 2, 2);
  for (int k = 0; k < 20; k++) {
    const Location l = s.selectOneMove(node, *empty, 0);
    EXPECT_TRUE(empty->isNotUseless(l) && l != PASSMOVE);
  }
  EXPECT_FLOAT_EQ(urgency(node, at(4, 4, W)), 0.9f);
  EXPECT_FALSE(node->upToDate.load());
}

// ===== Node initialisation =====

TEST_F(MoveSelector1Test, DefaultFirstUrgencies)
{
  MoveSelector1 s = selectorWith(4);
  GobanNode* node = newNode();
  node->upToDate.store(true);
  s.initiateGobanNodeUrgency(node, *empty, path);
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      ASSERT_FLOAT_EQ(urgency(node, at(r, c, W)), float(fpu));
  EXPECT_FLOAT_EQ(urgency(node, PASSMOVE), 0.3f);
  EXPECT_FALSE(node->upToDate.load());
  // The two-argument form alone: the pass takes the default urgency, or the negated constant.
  s.initiateGobanNodeUrgency(node, *empty);
  EXPECT_FLOAT_EQ(urgency(node, PASSMOVE), float(fpu));
  MoveSelector1 passFirst = selectorWith(4, 0, -0.5);
  passFirst.initiateGobanNodeUrgency(node, *empty);
  EXPECT_FLOAT_EQ(urgency(node, PASSMOVE), 0.5f);
}

TEST_F(MoveSelector1Test, AncestorScheme)
{
  const Location p = at(3, 3, W);
  // root -> father -> node; the root also has a child for p (4 simulations, result sum 1).
  GobanNode* greatGrandFather = newNode();
  GobanNode* root = newNode();
  GobanNode* father = newNode();
  GobanNode* node = newNode();
  greatGrandFather->addChild(at(8, 8, W), root);
  root->addChild(at(0, 0, W), father);
  father->addChild(at(0, 1, W), node);
  addChild(root, p, 4, 1.0, ++id);
  addChild(greatGrandFather, p, 4, 1.0, ++id);
  addChild(root, at(5, 5, W), 0, 0.0, ++id); // created by a worker, not backed up yet

  struct Case
  {
    int distance;
    GobanNode* node;
    double atP; // urgency of p beyond 0.1 x firstPlayUrgency
  };
  // From the root the walk finds no grandfather: every move gets the base urgency.
  const Case cases[] = {{2, node, 0.25}, {3, node, 0.75}, {2, root, 0.0}};
  for (const Case& c : cases) {
    MoveSelector1 s = selectorWith(4);
    s.setFirstPlayUrgencyByGrandFather(c.distance);
    s.initiateGobanNodeUrgency(c.node, *empty);
    EXPECT_FLOAT_EQ(urgency(c.node, p), float(c.atP + 0.1 * fpu)) << c.distance;
    EXPECT_FLOAT_EQ(urgency(c.node, at(5, 5, W)), float(0.1 * fpu)) << c.distance;
    EXPECT_FLOAT_EQ(urgency(c.node, PASSMOVE), float(0.1 * fpu)) << c.distance;
    s.initiateGobanNodeUrgency(c.node, *empty, path);
    EXPECT_FLOAT_EQ(urgency(c.node, PASSMOVE), 0.3f);
  }
}

TEST_F(MoveSelector1Test, NearSchemeOpensTheLastMovesNeighbourhoodAtTheRoot)
{
  useSize(19);
  Goban goban(19, 19);
  goban.playMoveOnGoban(at(9, 9, 19));
  auto opened = [&](GobanNode* node) {
    int count = 0;
    for (int r = 0; r < 19; r++)
      for (int c = 0; c < 19; c++)
        count += urgency(node, at(r, c, 19)) == float(fpu);
    return count;
  };
  MoveSelector1 s = selectorWith(4);
  s.setNearMode(0, 2);
  GobanNode* root = fullNode(++id, 19);
  s.initiateGobanNodeUrgency(root, goban);
  EXPECT_EQ(opened(root), 24);
  EXPECT_EQ(s.rootIsBlackToPlay(), false);
  GobanNode* below = fullNode(++id, 19);
  root->addChild(at(0, 0, 19), below);
  s.initiateGobanNodeUrgency(below, goban);
  EXPECT_EQ(opened(below), 360);
  // Fewer than 10 near points: everything opens, even at the root.
  MoveSelector1 small = selectorWith(4);
  small.setNearMode(0, 1);
  GobanNode* other = fullNode(++id, 19);
  small.initiateGobanNodeUrgency(other, goban);
  EXPECT_EQ(opened(other), 360);
  useSize(9);
}

TEST_F(MoveSelector1Test, OpeningModes)
{
  MoveSelector1 s = selectorWith(4);
  s.setOpeningMode(3, 10);
  GobanNode* node = newNode();
  Goban old(9, 9);
  for (int k = 0; k < 11; k++)
    old.playMoveOnGoban(at(k / 9 * 2, k % 9, W));
  ASSERT_EQ(old.moveNumber(), 11);
  s.initiateGobanNodeUrgency(node, old); // past the opening: as openingMode 0
  EXPECT_FLOAT_EQ(urgency(node, at(4, 4, W)), float(fpu));
}

using MoveSelector1DeathTest = MoveSelector1Test;

TEST_F(MoveSelector1DeathTest, UnknownOpeningModeInAYoungGame)
{
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  MoveSelector1 s = selectorWith(4);
  s.setOpeningMode(3, 10);
  GobanNode* node = newNode();
  EXPECT_DEATH(s.initiateGobanNodeUrgency(node, *empty), "0");
}

// ===== Path update and preferred moves =====

TEST_F(MoveSelector1Test, PathUpdate)
{
  GobanNode* root = newNode();
  GobanNode* c1 = child(root, at(1, 1, W), 4, 1, 1);
  c1->allocateChildArrays();
  GobanNode* c2 = child(c1, at(2, 2, W), 2, 1, 1);
  c1->setValueAt(0, 0.5f);
  NodeSequence p;
  p.push_back(root, -1, 0);
  p.push_back(c1, 0, 0);
  p.push_back(c2, 0, 0);
  for (GobanNode* n : {root, c1, c2})
    n->upToDate.store(true);
  MoveSelector1 exponential = selectorWith(0);
  exponential.updateUrgencyAlongSequence(p);
  EXPECT_FLOAT_EQ(urgency(root, at(1, 1, W)), float(std::exp(-0.5) + 0.25));
  EXPECT_FLOAT_EQ(urgency(c1, at(2, 2, W)), float(1.0 + 0.5));
  EXPECT_TRUE(root->upToDate.load() && c1->upToDate.load() && c2->upToDate.load());
  selectorWith(4).updateUrgencyAlongSequence(p);
  EXPECT_FALSE(root->upToDate.load() || c1->upToDate.load() || c2->upToDate.load());
}

TEST_F(MoveSelector1Test, PreferedMovesByVisits)
{
  GobanNode* node = newNode();
  child(node, at(1, 1, W), 5, 0, 0);
  GobanNode* second = child(node, at(2, 2, W), 9, 0, 0);
  GobanNode* third = child(node, at(3, 3, W), 5, 0, 0);
  std::vector<GobanNode*> children;
  EXPECT_EQ(selectorWith(4).preferedMoves(node, *empty, 2, &children),
            (std::vector<int>{at(2, 2, W), at(3, 3, W)}));
  EXPECT_EQ(children, (std::vector<GobanNode*>{second, third}));
  EXPECT_TRUE(selectorWith(4).preferedMoves(newNode(), *empty, 2, nullptr).empty());
}

TEST(MoveSelector1Check, StartUpRefusals)
{
  EXPECT_EQ(MoveSelector1::configurationError(4, 0, 1.0, 0.5, false), nullptr);
  EXPECT_EQ(MoveSelector1::configurationError(18, 5, 0.0, 0.0, false), nullptr);
  EXPECT_NE(MoveSelector1::configurationError(4, 1, 1.0, 0.5, false), nullptr);
  EXPECT_NE(MoveSelector1::configurationError(4, 6, 1.0, 0.5, false), nullptr);
  EXPECT_NE(MoveSelector1::configurationError(4, -1, 1.0, 0.5, false), nullptr);
  EXPECT_NE(MoveSelector1::configurationError(4, 0, -0.1, 0.5, false), nullptr);
  EXPECT_NE(MoveSelector1::configurationError(4, 0, 1.0, -0.5, false), nullptr);
  for (int formula : {6, 7, 9}) {
    EXPECT_NE(MoveSelector1::configurationError(formula, 0, 1.0, 0.5, false), nullptr);
    EXPECT_EQ(MoveSelector1::configurationError(formula, 0, 1.0, 0.5, true), nullptr);
  }
}

} // namespace moveselector1_test
