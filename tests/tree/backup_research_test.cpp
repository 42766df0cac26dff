// The research back-ups: forgetting means (alpha, beta), the shifted komi, the back-up through
// the graph, the mean-to-minimax mixes and the evaluator-score sums.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "backup_helpers.h"
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/mixupdator_zk.h"
#include "tree/stupidcenteropeningscorerupdator_zk.h"
#include "tree/uctupdator_zk.h"
#include "tree/uctupdatoradvanced_zk.h"
#include "tree/uctupdatoralpha_zk.h"
#include "tree/uctupdatorkomi_zk.h"

using namespace Zelk;
using ZelkTest::Chain;
using ZelkTest::point;

namespace {

// 9x9: N = 162, so a score of 8 beats komi 7.5 and 7.5 does not.
constexpr double win = 8, loss = 7.5, komi = 7.5;

struct ResearchTest : ::testing::Test
{
  ResearchTest() : goban(9, 9) {}
  // A child of parent for move, white to play when whiteToPlay, with n simulations and result
  // sum sum (from its own side); freed with the test.
  GobanNode* child(GobanNode* parent, int move, bool whiteToPlay, int n, float sum)
  {
    GobanNode* node = GobanNode::create(ZelkTest::testKey(2000 + int(extra.size()), 9, 9, whiteToPlay));
    node->setNumberOfSimulation(n);
    node->setValueAt(1, sum);
    parent->addChild(move, node);
    extra.push_back(node);
    return node;
  }
  ~ResearchTest() override
  {
    for (GobanNode* node : extra)
      QuickGobanNodeMemoryManagement::free(node);
  }
  GoGameTree tree;
  Goban goban;
  std::vector<GobanNode*> extra;
};

std::vector<std::unique_ptr<TreeUpdator>> allResearchUpdators(int mode)
{
  std::vector<std::unique_ptr<TreeUpdator>> u;
  u.emplace_back(new UCTUpdatorAlpha(0.002, mode, 1, 2, 3, 4));
  u.emplace_back(new UCTUpdatorBeta(1.0, mode, 1, 2, 3));
  u.emplace_back(new UCTUpdatorKomi(mode, 0.0, 1, 2));
  u.emplace_back(new UCTUpdatorAdvanced(mode, 1, 2));
  u.emplace_back(new MixUpdator(-1, mode, 1, 2));
  u.emplace_back(new MixUpdatorSmooth(10, mode, 1, 2, 3));
  u.emplace_back(new StupidCenterOpeningScorerUpdator(mode, 1, 2));
  return u;
}

// ---- common behaviour -------------------------------------------------------------------------

TEST(ResearchUpdators, OnlyModesZeroAndOneAndNoModeChange)
{
  EXPECT_DEATH(UCTUpdatorAlpha(0.002, 2, 1, 2, 3, 4), "mode==0 \\|\\| mode==1");
  EXPECT_DEATH(UCTUpdatorBeta(1.0, 2, 1, 2, 3), "mode==0 \\|\\| mode==1");
  EXPECT_DEATH(UCTUpdatorKomi(2, 0.0, 1, 2), "mode==0 \\|\\| mode==1");
  EXPECT_DEATH(UCTUpdatorAdvanced(2, 1, 2), "mode==0 \\|\\| mode==1");
  EXPECT_DEATH(MixUpdator(10, 2, 1, 2), "mode==0 \\|\\| mode==1");
  EXPECT_DEATH(MixUpdatorSmooth(10, 2, 1, 2, 3), "mode==0 \\|\\| mode==1");
  EXPECT_DEATH(StupidCenterOpeningScorerUpdator(2, 1, 2), "mode==0 \\|\\| mode==1");
  for (auto& u : allResearchUpdators(1))
    EXPECT_DEATH(u->changeMode(0), "Assertion failed: 0 ");
}

TEST(ResearchUpdators, EachSizesANodeToTheCellsItsSelectorReads)
{
  const int cells[] = {5, 4, 3, 3, 3, 4, 3};
  int k = 0;
  for (auto& u : allResearchUpdators(0)) {
    for (int start : {2, 3, 6}) {
      GobanNode* node = GobanNode::create(ZelkTest::testKey(3000));
      node->growValueArray(start);
      for (int i = 0; i < start; i++)
        node->setValueAt(i, float(i + 1));
      std::unique_ptr<TreeUpdator> copy(u->clone());
      copy->nodeValueInitiation(node);
      ASSERT_EQ(node->nodeValue().size(), cells[k]) << "updator " << k;
      for (int i = 0; i < cells[k]; i++)
        EXPECT_EQ(node->valueAt(i), i < start ? float(i + 1) : 0.0f) << "updator " << k << " cell " << i;
      QuickGobanNodeMemoryManagement::free(node);
    }
    k++;
  }
}

TEST_F(ResearchTest, ScoresAreNormalisedWithoutTheOffsetOfReadyResults)
{
  struct Case {
    int mode;
    double score;
    float black; // what the black-to-play root gains
  };
  // -9999.25 would be a ready 0.75 for UCTUpdator; here it is a heavy loss, in either mode.
  for (const Case& c :
       std::vector<Case>{{1, win, 1}, {1, loss, 0}, {1, -9999.25, 0}, {0, 40.5, 0.75f}, {0, -9999.25, 0}}) {
    Chain chain(2, 1, {0, point(0, 0)});
    UCTUpdatorAlpha updator(0.002, c.mode, 1, 2, 3, 4);
    updator.nodeValueInitiation(chain.nodes[0]);
    updator.update(tree, chain.path, goban, c.score, komi);
    EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), c.black) << c.score;
    EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), 1 - c.black) << c.score;
  }
  Chain chain(1, 0, {0});
  MixUpdator(10, 0, 1, 2).update(tree, chain.path, goban, -9999.25, komi);
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), 0);
}

// ---- UCTUpdatorAlpha and UCTUpdatorBeta -------------------------------------------------------

TEST_F(ResearchTest, AlphaStepsShrinkWithTheNodesSimulations)
{
  Chain chain(2, 1, {0, point(0, 0)});
  UCTUpdatorAlpha updator(0.002, 1, 1, 2, 3, 4);
  updator.nodeValueInitiation(chain.nodes[0]); // as the player does for its root
  updator.update(tree, chain.path, goban, win, komi); // step 1: the mean jumps to the result
  GobanNode* root = chain.nodes[0];
  EXPECT_FLOAT_EQ(root->valueAt(3), 1);
  EXPECT_FLOAT_EQ(root->valueAt(4), 1); // (1 - 0)^2
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(3), 0); // white's side
  updator.update(tree, chain.path, goban, loss, komi); // step 1/sqrt(2)
  const double w = 1 / std::sqrt(2.0);
  EXPECT_NEAR(root->valueAt(3), 1 - w, 1e-6);
  EXPECT_NEAR(root->valueAt(4), (1 - w) * 1 + w * 1, 1e-6); // deviation from the mean before the step
  EXPECT_FLOAT_EQ(root->valueAt(1), 1);
  EXPECT_FLOAT_EQ(root->valueAt(2), 1);
  EXPECT_EQ(root->numberOfSimulation(), 2);
  EXPECT_EQ(updator.alpha, 0.002); // the weight lives in the call
}

TEST_F(ResearchTest, BetaDiscountsEveryCellBeforeEachResult)
{
  struct Case {
    double beta;
    float sum, count; // cells 1 and 3 after three black wins
  };
  for (const Case& c : std::vector<Case>{{1.0, 3, 3}, {0.5, 1.75f, 1.75f}}) {
    Chain chain(1, 0, {0});
    UCTUpdatorBeta updator(c.beta, 1, 1, 2, 3);
    for (int k = 0; k < 3; k++)
      updator.update(tree, chain.path, goban, win, komi);
    GobanNode* root = chain.nodes[0];
    EXPECT_FLOAT_EQ(root->valueAt(1), c.sum) << c.beta;
    EXPECT_FLOAT_EQ(root->valueAt(2), c.sum) << c.beta;
    EXPECT_FLOAT_EQ(root->valueAt(3), c.count) << c.beta;
    EXPECT_FLOAT_EQ(root->valueAt(0), 0); // cell 0 is not discounted: it is not the statistics'
    EXPECT_EQ(root->numberOfSimulation(), 3);
  }
  Chain three(1, 0, {0});
  EXPECT_DEATH(UCTUpdatorBeta(0.5, 1, 1, 2, 3).meanAndVarianceUpdate(three.nodes[0], 1, 1),
               "node->nodeValue\\(\\).size\\(\\)>=4");
  NodeSequence empty;
  EXPECT_DEATH(UCTUpdatorBeta(0.5, 1, 1, 2, 3).update(tree, empty, goban, win, komi), "currentSequence.size\\(\\) > 0");
  EXPECT_DEATH(UCTUpdatorBeta(0.5, 1, 1, 2, 3).nodeValueInitiation(nullptr), "Assertion failed: node ");
}

// ---- UCTUpdatorKomi ---------------------------------------------------------------------------

TEST_F(ResearchTest, WithoutAShiftTheKomiUpdatorIsTheBinaryWinRate)
{
  // Paths of three nodes cut from chains of four: from node 0 black is to play at the root, from
  // node 1 white.
  for (int start : {0, 1})
    for (double score : {-20.0, 7.0, 7.5, 8.0, 30.0}) {
      Chain a(4, 3, {0, point(0, 0), point(1, 1), point(2, 2)}, 700);
      Chain b(4, 3, {0, point(0, 0), point(1, 1), point(2, 2)}, 720);
      NodeSequence pa, pb;
      for (int i = start; i < start + 3; i++) {
        pa.push_back(a.nodes[i], i > start ? 0 : -1, 0);
        pb.push_back(b.nodes[i], i > start ? 0 : -1, 0);
      }
      UCTUpdatorKomi(1, 0.0, 1, 2).update(tree, pa, goban, score, komi);
      UCTUpdator(1.0, 1, 1, 2, 0).update(tree, pb, goban, score, komi);
      for (int i = start; i < start + 3; i++) {
        EXPECT_EQ(a.nodes[i]->valueAt(1), b.nodes[i]->valueAt(1)) << score << " node " << i;
        EXPECT_EQ(a.nodes[i]->valueAt(2), b.nodes[i]->valueAt(2));
        EXPECT_EQ(a.nodes[i]->numberOfSimulation(), 1);
      }
    }
}

TEST_F(ResearchTest, TheRootsSideMustWinByTheShift)
{
  struct Case {
    bool whiteRoot;
    int mode;
    double score;
    float root; // what the root gains, from its own side
  };
  const std::vector<Case> cases = {
      {false, 1, 10, 0},   // black wins by 2.5 < 5: a loss
      {false, 1, 13, 1},   // by 5.5
      {true, 1, 3, 0},     // white wins by 4.5 < 5: a loss
      {true, 1, 2, 1},     // by 5.5
      {false, 0, 200, 1},  // beyond the board's points: clamped to 1
      {true, 0, -200, 1},  // the same for white
      {false, 0, -300, 0}, //
      {false, 0, 12.5, 0.5f},
  };
  for (const Case& c : cases) {
    GobanNode* root = GobanNode::create(ZelkTest::testKey(3100, 9, 9, c.whiteRoot));
    NodeSequence path;
    path.push_back(root, -1, 0);
    UCTUpdatorKomi(c.mode, 5.0, 1, 2).update(tree, path, goban, c.score, komi);
    EXPECT_FLOAT_EQ(root->valueAt(1), c.root) << c.score;
    QuickGobanNodeMemoryManagement::free(root);
  }
  NodeSequence empty;
  EXPECT_DEATH(UCTUpdatorKomi(1, 5.0, 1, 2).update(tree, empty, goban, win, komi), "i<\\(int\\)nodeAddress.size\\(\\)");
  Chain chain(1, 0, {0});
  EXPECT_DEATH(UCTUpdatorKomi(1, 5.0, 1, 2).meanAndVarianceUpdate(chain.path, 1.5, -0.5), "scoreWhite >= 0\\.");
}

// ---- UCTUpdatorAdvanced -----------------------------------------------------------------------

//        root            (black to play)
//       /    |
//      A     B           (white)
//       |   /
//        leaf            (black), reached from root through A
TEST_F(ResearchTest, TheGraphBackUpReachesASharedGrandfatherOnce)
{
  Chain chain(3, 2, {0, point(0, 0), point(1, 1)});
  GobanNode* root = chain.nodes[0];
  GobanNode* leaf = chain.nodes[2];
  GobanNode* b = child(root, point(1, 1), true, 0, 0);
  ZelkTest::initiate(b);
  b->addChild(point(0, 0), leaf);
  UCTUpdatorAdvanced(1, 1, 2).update(tree, chain.path, goban, win, komi);
  for (GobanNode* node : {root, chain.nodes[1], b, leaf})
    EXPECT_EQ(node->numberOfSimulation(), 1);
  EXPECT_FLOAT_EQ(root->valueAt(1), 1);
  EXPECT_FLOAT_EQ(b->valueAt(1), 0);
  EXPECT_FLOAT_EQ(leaf->valueAt(1), 1);
  EXPECT_EQ(leaf->nodeValue().size(), 3);
}

TEST_F(ResearchTest, ARunawayWalkStopsAtTheThousandthVisit)
{
  const int length = 1005;
  std::vector<int> moves(length, point(0, 0));
  Chain chain(length, length - 1, moves, 10000);
  NodeSequence last;
  last.push_back(chain.nodes.back(), -1, 0);
  GoTools::setPrintMode(3);
  testing::internal::CaptureStdout();
  UCTUpdatorAdvanced updator(1, 1, 2);
  updator.update(tree, last, goban, win, komi);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "5001000loop in the tree, update stopped!\n");
  EXPECT_EQ(chain.nodes[length - 1000]->numberOfSimulation(), 1); // the 1000th visit
  EXPECT_EQ(chain.nodes[length - 1001]->numberOfSimulation(), 0); // its father is left alone
  EXPECT_EQ(chain.nodes[0]->numberOfSimulation(), 0);
  // The next back-up starts afresh.
  testing::internal::CaptureStdout();
  updator.update(tree, last, goban, win, komi);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "5001000loop in the tree, update stopped!\n");
  EXPECT_EQ(chain.nodes[length - 1000]->numberOfSimulation(), 2);
}

// ---- MixUpdator and MixUpdatorSmooth ----------------------------------------------------------

// root (black, n before) -> path child A (white, no simulation before); other child B (white,
// 4 simulations, mean 0.25 from white's side). Black loses, so A's mean becomes 1.
TEST_F(ResearchTest, TheMixSwitchesToTheBestChildAboveItsThreshold)
{
  struct Case {
    int before;      // root's simulations before the back-up
    float sum, sqr;  // root's cells 1 and 2 after it (both 5 before)
  };
  const std::vector<Case> cases = {
      {9, 5, 5},                           // 10 simulations: the loss is added (0)
      {10, 0.75f * 11, 0.75f * 0.75f * 11}, // 11: 1 - min(1, 0.25) per simulation
  };
  for (const Case& c : cases) {
    Chain chain(2, 1, {0, point(0, 0)});
    GobanNode* root = chain.nodes[0];
    root->setNumberOfSimulation(c.before);
    root->setValueAt(1, 5);
    root->setValueAt(2, 5);
    child(root, point(4, 4), true, 4, 1);
    MixUpdator(10, 1, 1, 2).update(tree, chain.path, goban, loss, komi);
    EXPECT_FLOAT_EQ(root->valueAt(1), c.sum) << c.before;
    EXPECT_FLOAT_EQ(root->valueAt(2), c.sqr) << c.before;
    EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), 1);
  }
  // The default threshold -1: every node takes the minimax value; a leaf has none and gets 0.
  Chain chain(2, 1, {0, point(0, 0)});
  MixUpdator(-1, 1, 1, 2).update(tree, chain.path, goban, loss, komi);
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), 0);
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), 1); // 1 - its child's 0, once
}

TEST_F(ResearchTest, TheSmoothMixBlendsMeanAndBestChildByTanh)
{
  Chain chain(2, 1, {0, point(0, 0)});
  GobanNode* root = chain.nodes[0];
  root->setNumberOfSimulation(99);
  root->setValueAt(1, 49.5f); // mean 0.495 after one more loss
  child(root, point(4, 4), true, 4, 1);   // mean 0.25
  child(root, point(5, 5), true, 0, 0);   // no simulation: not a candidate
  MixUpdatorSmooth(100, 1, 1, 2, 3).update(tree, chain.path, goban, loss, komi);
  const double t = std::tanh(1.0);
  EXPECT_NEAR(root->valueAt(3), (1 - t) * 0.495 + t * 0.75, 1e-6);
  // The leaf, without children, blends towards 0: its mean 1 weighs 1 - tanh(1/100).
  EXPECT_NEAR(chain.nodes[1]->valueAt(3), 1 - std::tanh(0.01), 1e-6);
  EXPECT_EQ(root->numberOfSimulation(), 100);
  EXPECT_DEATH(MixUpdatorSmooth(0, 1, 1, 2, 3), "mixThreshold > 0");
  EXPECT_NE(MixUpdatorSmooth::configurationError(-1), nullptr);
  EXPECT_NE(MixUpdatorSmooth::configurationError(0), nullptr);
  EXPECT_EQ(MixUpdatorSmooth::configurationError(1), nullptr);
}

// ---- StupidCenterOpeningScorerUpdator ---------------------------------------------------------

TEST_F(ResearchTest, EvaluatorScoresAreSummedAsTheyAre)
{
  Chain chain(2, 1, {0, point(0, 0)});
  StupidCenterOpeningScorerUpdator updator(0, 1, 2);
  updator.update(tree, chain.path, goban, 0.25, komi);
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), 0.25f);
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), 0.75f);
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(2), 0.5625f);
  EXPECT_EQ(chain.nodes[0]->numberOfSimulation(), 1);
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        updator.update(tree, chain.path, goban, 12, komi);
      },
      "12.000000\n.*score <= scoreMax");
}

} // namespace
