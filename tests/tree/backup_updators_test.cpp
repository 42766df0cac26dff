// The plain back-up strategies: result normalisation, win-rate sums, the component strategies,
// the negamax back-up, value-array sizing and the base's move values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "backup_helpers.h"
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/negamaxupdator_zk.h"
#include "tree/uctupdator_zk.h"

using namespace Zelk;
using ZelkTest::Chain;
using ZelkTest::point;

namespace {

// Fixture giving each test a fresh tree and a 9x9 board, the two objects every update call takes
// besides the path, score and komi.
struct UpdatorTest : ::testing::Test
{
  UpdatorTest() : goban(9, 9) {}
  GoGameTree tree;
  Goban goban;
};

// ---- normalisation ----------------------------------------------------------------------------

TEST(UCTUpdatorResult, EachModeTurnsAScoreIntoAResultBetweenZeroAndOne)
{
  struct Case {
    int mode;
    double score, komi, result;
  };
  // 9x9: N = 162.
  const std::vector<Case> cases = {
      {1, 8, 7.5, 1},          {1, 7, 7.5, 0},           {1, 7.5, 7.5, 0},          {1, -9999.25, 7.5, 0.75},
      {0, 0, 7.5, 0.5},        {0, 40.5, 7.5, 0.75},     {0, -9999.25, 7.5, 0.75},  {0, -1000, 0, 9000},
      {2, 0.3, 7.5, 0.3},      {2, 1.5, 7.5, 0.5},       {2, -0.5, 7.5, 0.5},       {2, -9999.25, 7.5, 0.75},
      {-1, 7.5, 7.5, 0.05},    {-1, 169.5, 7.5, 1.0},    {-1, -154.5, 7.5, 0.0},    {-1, 88.5, 7.5, 0.975},
      {-1, -73.5, 7.5, 0.025}, {-1, 500, 7.5, 1.0},      {-1, -9999.25, 7.5, 0.0},
      {3, 1.5, 7.5, 0.5},      {7, 0.25, 7.5, 0.25},     {-2, 40.5, 7.5, 0.75}, // out of range: as 2 / as 0
      // A territory count with captures (slowScore 2) may pass the 81 points of the board.
      {0, 96, 7.5, 1.0},       {0, -120, 7.5, 0.0},      {-2, -200, 7.5, 0.0},
  };
  // Worked from the table: mode 1 gives 1 only when the score beats komi, so 7.5 against 7.5 is 0.
  // Mode 0 gives 0.5 plus score/162, so 40.5 gives 0.75, and counts past the board clamp to 0 or
  // 1. Mode 2 passes a score already in [0, 1] and gives 0.5 otherwise. Mode -1 keeps a win near 1
  // and a loss near 0, moved by a twentieth of the margin over 162: 88.5 - 7.5 = 81 gives 0.95 +
  // 0.05 * 81/162 = 0.975.
  for (const Case& c : cases)
    EXPECT_NEAR(UCTUpdator::normalisedResult(c.mode, c.score, c.komi, 9, 9), c.result, 1e-12)
        << "mode " << c.mode << " score " << c.score;
}

// ---- UCTUpdator -------------------------------------------------------------------------------

TEST_F(UpdatorTest, WinRateSumsAreSeenFromEachNodesSideToPlay)
{
  // Expected results at nodes of each side to move; the cases cover a win, a tie counted as a
  // loss, and the linear and pass-through modes.
  struct Case {
    int mode;
    double score;
    float black, white; // result added at black-to-play and white-to-play nodes
  };
  const std::vector<Case> cases = {{1, 8, 1, 0}, {1, 7.5, 0, 1}, {0, 40.5, 0.75f, 0.25f}, {2, -9999.25, 0.75f, 0.25f}};
  for (const Case& c : cases) {
    Chain chain(3, 3, {0, point(0, 0), point(1, 1)});
    // Arguments as the clone test reads them back: discount 1 (plain sums), the mode, mean in cell
    // 1, square sum in cell 2, no reordering.
    UCTUpdator updator(1.0, c.mode, 1, 2, 0);
    updator.update(tree, chain.path, goban, c.score, 7.5);
    // Nodes alternate sides from a black-to-play root, so even indexes get the black result and
    // odd ones its complement.
    for (int i = 0; i < 3; i++) {
      const float r = i % 2 == 0 ? c.black : c.white;
      EXPECT_EQ(chain.nodes[i]->numberOfSimulation(), 1);
      EXPECT_FLOAT_EQ(chain.nodes[i]->valueAt(1), r) << "mode " << c.mode << " node " << i;
      EXPECT_FLOAT_EQ(chain.nodes[i]->valueAt(2), r * r);
    }
    // The last node was sized for this strategy: its all-moves-as-first cells are cut off.
    EXPECT_EQ(chain.nodes[2]->nodeValue().size(), 3);
    // An inner node keeps room for one cell per board location after the first three.
    EXPECT_EQ(chain.nodes[1]->nodeValue().size(), 3 + ZelkTest::nbLocations9);
  }
}

TEST_F(UpdatorTest, ADiscountedMeanWeighsOlderResultsLess)
{
  Chain chain(1, 1, {0});
  // Discount 0.5: each new result weighs 1 and every earlier one half as much as before.
  UCTUpdator updator(0.5, 0, 1, 2, 0);
  const double results[] = {1, 0, 1};
  // Cell 1 holds the count times the weighted mean: after 1, 0 it is 2 * (0.5*1 + 1*0) / 1.5;
  // after 1, 0, 1 it is 3 * (0.25*1 + 0.5*0 + 1*1) / 1.75.
  const double expected[] = {1.0, 2 * (0.5 * 1) / 1.5, 3 * (0.25 + 1) / 1.75};
  for (int k = 0; k < 3; k++) {
    // In mode 0 a score of (r - 0.5) * 162 normalises back to exactly r.
    updator.update(tree, chain.path, goban, (results[k] - 0.5) * 162, 7.5);
    EXPECT_NEAR(chain.nodes[0]->valueAt(1), expected[k], 1e-6) << "after " << k + 1;
  }
  EXPECT_EQ(chain.nodes[0]->valueAt(2), 0.0f); // the square sum is not kept
}

TEST_F(UpdatorTest, AResultOutsideZeroToOneEndsTheProcess)
{
  Chain chain(2, 2, {0, point(0, 0)});
  UCTUpdator updator(1.0, 2, 1, 2, 0);
  // meanAndVarianceUpdate takes an already normalised result and its maximum; a result below 0
  // fails the assertion.
  EXPECT_DEATH(updator.meanAndVarianceUpdate(chain.path, -0.1, 1.0), "score >= 0\\.");
  // Above the maximum it prints the result and the maximum before the assertion fails.
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        updator.meanAndVarianceUpdate(chain.path, 1.5, 1.0);
      },
      "score 1.5, scoreMax 1\n.*score <= scoreMax");
  // A count beyond the board (territory with captures) is the extreme result, not a failure.
  UCTUpdator linear(1.0, 0, 1, 2, 0);
  // -200 is past the 9x9 range, so mode 0 clamps it to a loss for black and a win at the
  // white-to-play node below.
  linear.update(tree, chain.path, goban, -200, 7.5);
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), 0); // black to play
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), 1);
  NodeSequence empty;
  // An empty path is refused by assertion rather than ignored.
  EXPECT_DEATH(linear.update(tree, empty, goban, 1, 7.5), "currentSequence.size\\(\\)>0");
}

TEST(UCTUpdatorSettings, ModesAndDiscountsOutsideTheirRangeAreRefused)
{
  // The constructor accepts only modes 0, 1, 2 and -1, even though normalisedResult maps other
  // values.
  EXPECT_DEATH(UCTUpdator(1.0, 3, 1, 2, 0), "mode==0 \\|\\| mode==1 \\|\\| mode==2 \\|\\| mode==-1");
  EXPECT_DEATH(UCTUpdator(1.0, -2, 1, 2, 0), "mode==0");
  // What the builder gives the plain updator when nbSimulationsForEachNode is 2 or more.
  EXPECT_DEATH(UCTUpdator(2.0, 0, 1, 2, 0), "discountBeta must lie between 0 and 1");
  // configurationError runs the same checks without ending the process: a discount outside [0, 1],
  // NaN included, or an unknown mode gives a message, while both ends of the range pass.
  EXPECT_NE(UCTUpdator::configurationError(2.0, 0), nullptr);
  EXPECT_NE(UCTUpdator::configurationError(-0.5, 0), nullptr);
  EXPECT_NE(UCTUpdator::configurationError(std::numeric_limits<double>::quiet_NaN(), 0), nullptr);
  EXPECT_NE(UCTUpdator::configurationError(1.0, 3), nullptr);
  EXPECT_EQ(UCTUpdator::configurationError(1.0, -1), nullptr);
  EXPECT_EQ(UCTUpdator::configurationError(0.0, 2), nullptr);
  UCTUpdator updator(1.0, 0, 1, 2, 0);
  updator.changeMode(3); // accepted as given
  EXPECT_EQ(updator.mode, 3);
}

// ---- component strategies ---------------------------------------------------------------------

TEST_F(UpdatorTest, CountingWithReorderMovesTheVisitedChildLeft)
{
  // Reorder 1 swaps the visited child with the leftmost less-visited sibling; reorder 2 leaves the
  // order unchanged here.
  for (int reorder : {1, 2}) {
    Chain chain(1, 1, {0});
    GobanNode* root = chain.nodes[0];
    const int visits[] = {10, 3, 2, 7};
    std::vector<GobanNode*> children;
    for (int i = 0; i < 4; i++) {
      children.push_back(GobanNode::create(ZelkTest::testKey(900 + i, 9, 9, true)));
      children.back()->setNumberOfSimulation(visits[i]);
      root->addChild(point(2, i), children.back());
    }
    NodeSequence path = chain.path;
    path.push_back(children[3], -1, 0);
    // Each node on the path gains one simulation: the root goes from 0 to 1, the visited child
    // from 7 to 8.
    NumberOfSimulationUpdator(reorder).update(tree, path, goban, 0, 0);
    EXPECT_EQ(root->numberOfSimulation(), 1);
    std::vector<int> order;
    for (int i = 0; i < 4; i++)
      order.push_back(root->childNode()[i]->numberOfSimulation());
    // With reorder 1 the child at 8 trades places with the 3-visit child at index 1, the first to
    // its left with fewer visits.
    EXPECT_EQ(order, reorder == 1 ? std::vector<int>({10, 8, 2, 3}) : std::vector<int>({10, 3, 2, 8}));
    // Children made with create go back to the node pool by hand.
    for (GobanNode* c : children)
      QuickGobanNodeMemoryManagement::free(c);
  }
}

TEST_F(UpdatorTest, SignedSumsAndTheLastNodesValue)
{
  Chain chain(2, 2, {0, point(0, 0)});
  // Signed sums: the black-to-play root adds +3 and the white-to-play child adds -3; the square
  // cell gets 9 either way.
  MeanAndVarianceUpdator(1, 2).update(tree, chain.path, goban, 3, 7.5);
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), 3);
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), -3);
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(2), 9);
  // LastNodeUpdator writes only into cell 0 of the path's last node, signed for that node's side
  // to play.
  LastNodeUpdator(0).update(tree, chain.path, goban, 2, 7.5);
  EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(0), -2); // white to play there
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(0), 0);
  // A one-node sequence makes the root the last node, so it receives +2.
  LastNodeUpdator(0).update(tree, chain.path.subSequence(1), goban, 2, 7.5);
  EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(0), 2);
  NodeSequence empty;
  EXPECT_DEATH(LastNodeUpdator(0).update(tree, empty, goban, 1, 0), "currentSequence.size\\(\\)>0");
}

// ---- NegaMaxUpdator ---------------------------------------------------------------------------

TEST_F(UpdatorTest, NegaMaxBacksUpTheSignOfTheBoardScore)
{
  struct Case {
    double score, komi;
    float x; // black's signed result
  };
  // Only the sign of the board score counts and komi is ignored: 5 against komi 7.5 is still a
  // black win, and 0 counts as a loss.
  for (const Case& c : std::vector<Case>{{5, 7.5, 1}, {0, 0, -1}, {-3, -7.5, -1}}) {
    Chain chain(2, 2, {0, point(0, 0)});
    NegaMaxUpdator().update(tree, chain.path, goban, c.score, c.komi);
    GobanNode* root = chain.nodes[0];
    GobanNode* last = chain.nodes[1];
    EXPECT_FLOAT_EQ(last->valueAt(0), -c.x); // white to play: the last node's own value
    EXPECT_FLOAT_EQ(last->valueAt(1), -c.x);
    // The square cell gets 1, since every result is plus or minus one.
    EXPECT_FLOAT_EQ(last->valueAt(2), 1);
    EXPECT_EQ(last->nodeValue().size(), 3);
    EXPECT_FLOAT_EQ(root->valueAt(0), c.x); // below 10*81 simulations: its mean
    EXPECT_EQ(root->numberOfSimulation(), 1);
  }
}

TEST_F(UpdatorTest, NegaMaxTakesTheChildrensMinimumFromTenSimulationsPerPoint)
{
  struct Case {
    int rootVisitsBefore;
    float otherChild, rootValue;
  };
  // The path's child ends with -1 (white to play, black won).
  const std::vector<Case> cases = {
      {808, 0.3f, 1.0f},                 // 809 after the back-up: still the mean (cell 1 is 1)
      {809, 0.3f, 1.0f},                 // 810: minus the smallest child value, -1
      {809, -4.0f, 4.0f},                //
      {809, 20000000.0f, 1.0f},          // the path's child is still the smallest
  };
  // 810 = 10 * 81 simulations is where the root switches from its mean to minus the smallest child
  // value in cell 0.
  for (const Case& c : cases) {
    Chain chain(2, 2, {0, point(0, 0)});
    GobanNode* root = chain.nodes[0];
    // A second child whose cell 0 competes with the path's child for the minimum.
    GobanNode* other = GobanNode::create(ZelkTest::testKey(950, 9, 9, true));
    other->setValueAt(0, c.otherChild);
    root->addChild(point(4, 4), other);
    root->setNumberOfSimulation(c.rootVisitsBefore);
    root->setValueAt(1, float(c.rootVisitsBefore)); // every earlier result a black win
    // Score 10 is a black win, so the path's white-to-play child ends at -1; with -4 beside it the
    // minimum is -4 and the root gets 4.
    NegaMaxUpdator().update(tree, chain.path, goban, 10, 7.5);
    EXPECT_FLOAT_EQ(root->valueAt(0), c.rootValue) << "visits " << c.rootVisitsBefore;
    QuickGobanNodeMemoryManagement::free(other);
  }
  // With no child, or only a child above 10000000, the value falls to -10000000, so the minimum
  // search starts from that bound.
  Chain lone(1, 1, {0});
  lone.nodes[0]->setNumberOfSimulation(810);
  NegaMaxUpdator::updateNegaMaxValue(lone.nodes[0]);
  EXPECT_FLOAT_EQ(lone.nodes[0]->valueAt(0), -10000000.0f);
  // A stale value, to show it is overwritten.
  lone.nodes[0]->setValueAt(0, 7);
  GobanNode* big = GobanNode::create(ZelkTest::testKey(951, 9, 9, true));
  big->setValueAt(0, 30000000.0f);
  lone.nodes[0]->addChild(point(0, 0), big);
  NegaMaxUpdator::updateNegaMaxValue(lone.nodes[0]);
  EXPECT_FLOAT_EQ(lone.nodes[0]->valueAt(0), -10000000.0f);
  QuickGobanNodeMemoryManagement::free(big);
}

// ---- base behaviour, sizing and cloning -------------------------------------------------------

TEST(TreeUpdatorBase, OnlyTheWinRateUpdatorAcceptsAModeChange)
{
  std::vector<std::unique_ptr<TreeUpdator>> updators;
  updators.emplace_back(new NegaMaxUpdator());
  updators.emplace_back(new NumberOfSimulationUpdator(0));
  updators.emplace_back(new MeanAndVarianceUpdator(1, 2));
  updators.emplace_back(new LastNodeUpdator(0));
  // These strategies keep the base changeMode, which asserts false whatever the mode.
  for (auto& u : updators)
    EXPECT_DEATH(u->changeMode(1), "Assertion failed: 0 ");
}

TEST(TreeUpdatorBase, MoveValuesMarkThePointsOfPositiveUrgency)
{
  Chain chain(1, 1, {0});
  GobanNode* node = chain.nodes[0];
  // All urgencies zero except those set below: positive, negative, NaN, large positive, and the
  // pass at location 0.
  node->nodeUrgency().resetAllUrgencies(0);
  node->nodeUrgency()[point(0, 0)] = 0.2f;
  node->nodeUrgency()[point(8, 8)] = -1;
  node->nodeUrgency()[point(4, 4)] = std::numeric_limits<float>::quiet_NaN();
  node->nodeUrgency()[point(3, 3)] = 5;
  node->nodeUrgency()[0] = 0.5f;
  std::vector<double> values(3, 7.0); // pass and two border cells already hold values
  // The vector grows to one entry per bordered 9x9 location; new entries get 1 where urgency is
  // positive and 0 elsewhere, NaN included, while the three entries already present keep 7.
  NegaMaxUpdator().initializeMoveValues(0, node, values);
  ASSERT_EQ((int)values.size(), ZelkTest::nbLocations9);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(values[i], 7.0);
  for (int row = 0; row < 9; row++)
    for (int column = 0; column < 9; column++) {
      const int l = point(row, column);
      EXPECT_EQ(values[l], (l == point(0, 0) || l == point(3, 3)) ? 1.0 : 0.0) << l;
    }
  EXPECT_EQ(values[point(0, 9)], 0.0); // an added border cell
  EXPECT_DEATH(NegaMaxUpdator().initializeMoveValues(0, nullptr, values), "node");
}

TEST(TreeUpdatorBase, SizingKeepsTheCellsThatFit)
{
  struct Case {
    int allocated, size; // value array before
    int kept;            // cells expected to keep their values
  };
  // kept is min(allocated, 3), whatever the logical size: {3, 2} still keeps cell 2, while a
  // 2-cell array grows with a zeroed third cell.
  for (const Case& c : std::vector<Case>{{3, 3, 3}, {3, 2, 3}, {5, 5, 3}, {2, 2, 2}}) {
    Chain chain(1, 0, {0});
    GobanNode* node = chain.nodes[0];
    TreeUpdator::sizeValueArray(node, c.allocated);
    for (int i = 0; i < c.allocated; i++)
      node->nodeValue()[i] = float(10 + i);
    node->nodeValue().setSize(c.size);
    // Mode 1 needs only three cells, so nodeValueInitiation resizes to exactly 3, shrinking an
    // allocation of 5 as well.
    UCTUpdator(1.0, 1, 1, 2, 0).nodeValueInitiation(node);
    ASSERT_EQ(node->nodeValue().size(), 3);
    EXPECT_EQ(node->nodeValue().allocatedSize, 3);
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(node->nodeValue()[i], i < c.kept ? float(10 + i) : 0.0f) << c.allocated << "/" << c.size;
  }
}

TEST(TreeUpdatorBase, ClonesCarryEverySettingAndAreOwnedByTheCaller)
{
  // Non-default values throughout, so a copy that drops any of them fails a check below.
  UCTUpdator original(0.25, 2, 4, 5, 1);
  // A mode set after construction must be carried too.
  original.changeMode(-1);
  // clone returns a new object the caller owns, here through unique_ptr.
  std::unique_ptr<TreeUpdator> copy(original.clone());
  auto* u = dynamic_cast<UCTUpdator*>(copy.get());
  ASSERT_NE(u, nullptr);
  EXPECT_NE(u, &original);
  EXPECT_EQ(u->discountBeta, 0.25);
  EXPECT_EQ(u->mode, -1);
  EXPECT_EQ(u->meanIndex, 4);
  EXPECT_EQ(u->varianceIndex, 5);
  EXPECT_EQ(u->numberOfSimulationUpdator.reorder, 1);
  std::unique_ptr<TreeUpdator> negaMax(NegaMaxUpdator().clone());
  auto* n = dynamic_cast<NegaMaxUpdator*>(negaMax.get());
  ASSERT_NE(n, nullptr);
  // The default NegaMax updator sizes nodes to 3 cells, keeps squares in cell 2 and the last
  // node's value in cell 0.
  EXPECT_EQ(n->nodeValueSize, 3);
  EXPECT_EQ(n->meanAndVarianceUpdator.varianceIndex, 2);
  EXPECT_EQ(n->lastNodeUpdator.valueIndex, 0);
}

} // namespace
