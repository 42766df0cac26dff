// The small selectors: the final choices of the research back-ups, the urgency-driven selectors
// and OpeningSelector1.
#include <cmath>
#include <functional>

#include "foundations/gotools_zk.h"

#include "selection/choosetheurgentestselector_zk.h"
#include "selection/openingselector1_zk.h"
#include "selection/uctselectoralpha_zk.h"
#include "selection_helpers.h"
#include "tree/nodesequence_zk.h"
#include "tree/treeupdator_zk.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace smallselectors_test {

namespace {

const int W = 9;

class SmallSelectorsTest : public SelectionTest {
protected:
  void SetUp() override
  {
    useSize(9);
    empty = std::make_unique<Goban>(9, 9);
  }
  GobanNode* newNode() { return fullNode(++id, 9); }
  // A child for move with n simulations and value cells 1 and 3 (the array grown to 5 cells).
  GobanNode* child(GobanNode* node, Location move, int n, double s1, double s3)
  {
    GobanNode* c = addChild(node, move, n, s1, ++id);
    TreeUpdator::sizeValueArray(c, 5);
    c->setValueAt(1, float(s1));
    c->setValueAt(3, float(s3));
    return c;
  }
  static std::string printedBy(const std::function<void()>& f)
  {
    GoTools::setPrintMode(3);
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
  }

  std::unique_ptr<Goban> empty;
  inline static unsigned id = 110000;
};

const char* const noChildWarning = "UCTSelector1 warnings.";

} // namespace

// ===== Final choices of the research back-ups =====

TEST_F(SmallSelectorsTest, ResearchFinalChoicesTakeTheSmallestStatisticOfTheAllowedChildren)
{
  UCTSelectorAlpha alpha;
  UCTSelectorMixSmooth mixSmooth;
  GobanNode* node = newNode();
  child(node, at(1, 1, W), 10, 0, 0.7);
  child(node, at(2, 2, W), 10, 0, 0.3);
  child(node, at(3, 3, W), 10, 0, 0.3);
  for (MoveSelector* s : std::initializer_list<MoveSelector*>{&alpha, &mixSmooth}) {
    EXPECT_EQ(s->selectOneMove(node, *empty, 0), at(2, 2, W)); // the earlier of two equal
    EXPECT_FLOAT_EQ(float(s->valueOfLocation(node, at(1, 1, W))), 0.7f);
    EXPECT_EQ(s->valueOfLocation(node, at(5, 5, W)), -1.0);
    s->addForbiddenMove(at(2, 2, W)); // the player forbids a move that would repeat a position
    EXPECT_EQ(s->selectOneMove(node, *empty, 0), at(3, 3, W));
  }

  UCTSelectorBeta beta;
  GobanNode* discounted = newNode();
  child(discounted, at(1, 1, W), 10, 6, 0.7);   // 6 / 0.7
  child(discounted, at(2, 2, W), 10, 2, 0.3);   // 2 / 0.3, the smallest
  child(discounted, at(4, 4, W), 10, 0, 1e-60); // the discounted count has decayed: no mean
  EXPECT_EQ(beta.selectOneMove(discounted, *empty, 0), at(2, 2, W));
  EXPECT_NEAR(beta.valueOfLocation(discounted, at(2, 2, W)), 2 / 0.3, 1e-5);
  EXPECT_EQ(beta.valueOfLocation(discounted, at(4, 4, W)), -1.0);
  beta.addForbiddenMove(at(2, 2, W));
  EXPECT_EQ(beta.selectOneMove(discounted, *empty, 0), at(1, 1, W));

  // Nothing left (every child forbidden or without a usable statistic): the pass, with a warning.
  beta.addForbiddenMove(at(1, 1, W));
  for (auto [s, n] : {std::pair<MoveSelector*, GobanNode*>{&alpha, node}, {&mixSmooth, node}, {&beta, discounted}}) {
    s->addForbiddenMove(at(1, 1, W));
    s->addForbiddenMove(at(3, 3, W));
    Location answer = -1;
    EXPECT_NE(printedBy([&, s = s, n = n] { answer = s->selectOneMove(n, *empty, 0); }).find(noChildWarning),
              std::string::npos);
    EXPECT_EQ(answer, PASSMOVE);
  }
  GobanNode* unvisited = newNode();
  addChild(unvisited, at(0, 0, W), 0, 0, ++id); // three value cells: no statistic yet
  EXPECT_EQ(UCTSelectorBeta().selectOneMove(unvisited, *empty, 0), PASSMOVE);
  EXPECT_EQ(UCTSelectorAlpha().selectOneMove(unvisited, *empty, 0), PASSMOVE);
}

// ===== Urgency-driven selectors =====

TEST_F(SmallSelectorsTest, ChoosingTheMostUrgentPoint)
{
  // White to play on a board where every empty point is black's eye or suicide for white.
  const Goban full = boardOfDiagram({"XXXXXXXXX", "X.X.X.X.X", "XXXXXXXXX", "X.X.X.X.X", "XXXXXXXXX",
                                     "X.X.X.X.X", "XXXXXXXXX", "X.X.X.X.X", "XXXXXXXXX"},
                                    true);
  ChooseTheUrgentestSelector urgentest;
  GobanNode* node = newNode();
  urgentest.initiateGobanNodeUrgency(node, full);
  EXPECT_EQ(urgentest.selectOneMove(node, full, 0), PASSMOVE);

  GobanNode* open = newNode();
  urgentest.initiateGobanNodeUrgency(open, *empty);
  EXPECT_FLOAT_EQ(open->nodeUrgency()[at(4, 4, W)], 10000.0f);
  open->nodeUrgency()[at(6, 2, W)] = 20000.0f;
  open->nodeUrgency()[at(7, 1, W)] = 20000.0f;
  EXPECT_EQ(urgentest.selectOneMove(open, *empty, 0), at(6, 2, W)); // the earlier of two equal

  ChooseTheBiggestValueSelector biggest(-1.0f);
  GobanNode* useless = newNode();
  biggest.initiateGobanNodeUrgency(useless, full);
  EXPECT_FLOAT_EQ(useless->nodeUrgency()[at(1, 1, W)], -1.0f);
  EXPECT_EQ(biggest.selectOneMove(useless, full, 0), PASSMOVE);
}

TEST_F(SmallSelectorsTest, Ucb1ValuesAndTheExponentialPathUpdate)
{
  UBC1Selector ucb(1.0);
  GobanNode* node = newNode();
  ucb.initiateGobanNodeUrgency(node, *empty);
  node->setNumberOfSimulation(1); // ln 1 = 0: each child's urgency is its win rate for the chooser
  addChild(node, at(2, 2, W), 4, 1.0, ++id);
  addChild(node, at(3, 3, W), 4, 3.0, ++id);
  ucb.updateUrgency(node);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(2, 2, W)], 0.75f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(3, 3, W)], 0.25f);
  EXPECT_FALSE(node->upToDate.load());
  EXPECT_EQ(ucb.selectOneMove(node, *empty, 0), at(0, 0, W)); // unexplored points keep 10000

  ChooseAccordingToUrgencySelector according;
  GobanNode* root = newNode();
  according.initiateGobanNodeUrgency(root, *empty, NodeSequence());
  EXPECT_FLOAT_EQ(root->nodeUrgency()[at(4, 4, W)], 10000.0f);
  GobanNode* c = addChild(root, at(4, 4, W), 2, 1.0, ++id);
  c->setValueAt(0, 1.0f);
  NodeSequence path;
  path.push_back(root, -1, 0);
  path.push_back(c, 0, 0);
  according.updateUrgencyAlongSequence(path);
  EXPECT_FLOAT_EQ(root->nodeUrgency()[at(4, 4, W)], float(0.5 + std::exp(-1.0)));
}

using SmallSelectorsDeathTest = SmallSelectorsTest;

TEST_F(SmallSelectorsDeathTest, ThePlayersDefaultTreeSelectorCannotChoose)
{
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  ChooseAccordingToUrgencySelector according;
  GobanNode* node = newNode();
  EXPECT_DEATH(according.selectOneMove(node, *empty, 0), "0");
}

// ===== OpeningSelector1 =====

TEST_F(SmallSelectorsTest, OpeningSelectorKeepsAwayFromTheEdgeUnlessAnOpponentIsNear)
{
  // Black to play; a white stone on the second line near B3.
  const Goban goban = boardOfDiagram({".........", ".........", ".........", ".........", ".........",
                                      ".........", "..O......", ".........", "........."});
  OpeningSelector1 s(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.25);
  GobanNode* node = newNode();
  s.initiateGobanNodeUrgency(node, goban);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(1, 1, W)], 0.0f);     // second line, nobody near
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(7, 2, W)], 10000.0f); // second line, next to the white stone
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(4, 4, W)], 10000.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[PASSMOVE], 0.0f);

  // The single most urgent entry, the pass counting as one; of equal ones the later.
  GobanNode* ranked = newNode();
  ranked->nodeUrgency()[PASSMOVE] = 0.6f;
  ranked->nodeUrgency()[at(3, 3, W)] = 0.5f;
  EXPECT_EQ(s.preferedMoves(ranked, goban, 1, nullptr), (std::vector<int>{PASSMOVE}));
  ranked->nodeUrgency()[at(3, 3, W)] = 0.6f;
  EXPECT_EQ(s.preferedMoves(ranked, goban, 1, nullptr), (std::vector<int>{at(3, 3, W)}));
  EXPECT_EQ(s.preferedMoves(ranked, goban, 2, nullptr), (std::vector<int>{at(3, 3, W), PASSMOVE}));
}

// The classic scheme initiates with the path: a stone's point, whose urgency the two-argument
// initialisation leaves as it was, can no longer be chosen.
TEST_F(SmallSelectorsTest, OpeningSelectorInitiatedWithAPathNeverOffersAnOccupiedPoint)
{
  const Goban goban = boardOfDiagram({".........", ".........", ".........", ".........", "....X....",
                                      ".........", ".........", ".........", "........."});
  OpeningSelector1 s(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.25);
  GobanNode* node = newNode();
  node->nodeUrgency().resetAllUrgencies(10000.0);
  s.initiateGobanNodeUrgency(node, goban, NodeSequence());
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(4, 4, W)], 0.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(2, 6, W)], 10000.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[PASSMOVE], 0.0f);
  EXPECT_NE(s.selectOneMove(node, goban, 0), at(4, 4, W));
}

TEST_F(SmallSelectorsTest, OpeningSelectorFormula4AndItsPass)
{
  OpeningSelector1 s(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.25);
  GobanNode* node = newNode();
  EXPECT_EQ(s.selectOneMove(node, *empty, 0), PASSMOVE); // every urgency 0
  node->setNumberOfSimulation(20);
  addChild(node, at(2, 2, W), 10, 10.0, ++id)->setValueAt(2, 10.0f); // the opponent always wins
  addChild(node, at(5, 5, W), 0, 0.0, ++id);   // not backed up yet: keeps its urgency
  node->nodeUrgency()[at(5, 5, W)] = 0.125f;
  s.updateUrgencyFormula4(node);
  const double S = std::log(20.0) / 10;
  EXPECT_NEAR(node->nodeUrgency()[at(2, 2, W)], std::sqrt(S * 0.25), 1e-6); // the confidence term alone
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(5, 5, W)], 0.125f);
  EXPECT_TRUE(node->upToDate.load());
  EXPECT_EQ(s.selectOneMove(node, *empty, 0), at(2, 2, W));
}

} // namespace smallselectors_test
