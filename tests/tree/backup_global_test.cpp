// The main player's back-up: its settings and their refusal, node set-up with virtual
// all-moves-as-first games, the plain back-ups, the classic all-moves-as-first rules, and
// updateAllInOne on a fixed path with a fixed playout record.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "backup_helpers.h"
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using ZelkTest::Chain;
using ZelkTest::nbLocations9;
using ZelkTest::point;
using ZelkTest::Snapshot;

// One namespace per file: the files of a folder are compiled together.
namespace backup_global_test {

namespace {

// The builder arguments these tests vary. The defaults match the case the settings table below
// calls the 9x9 preset: scheme 4, formula 0, avoid 1, economy 1 and mode 1. The equivalent count
// of 15 is the virtual count that node set-up writes when the discount is 0.
struct Settings
{
  int scheme = 4, formula = 0, avoid = 1, eco = 1, equivalent = 15, byGrandFather = 0, depthLimit = 1000;
  // Passed as the eighth builder argument, which the constructor test shows landing in
  // lambdaForAMAF2. With 0.5, the classic rules halve the weight at each step up from the deepest
  // node.
  double lambda2 = 1.0;
  // updateNew dies unless mode is 1.
  int mode = 1;
};

// Settings in the builder's order; the rest at the builder's defaults.
std::unique_ptr<UCTUpdatorGlobal> makeUpdator(const Settings& s)
{
  // The argument order, as the constructor test checks it, is: scheme, powUpdate, alphaUpdate,
  // avoid, keepSequences, discountBeta, useEyes, lambdaForAMAF2, lambdaForAMAF, reorder,
  // coefTwice, betaForTerritoryScore, coefForTerritoryScore, equivalent, formula,
  // useEndTerritories, byGrandFather, economy, keepDataForCorrelations, tree depth limit,
  // simulation depth limit, mode, meanIndex and varianceIndex.
  return std::make_unique<UCTUpdatorGlobal>(s.scheme, 0.0, 1.0, s.avoid, 0, 1.0, 0, s.lambda2, 1.0, 0, 0.0, 1.0,
                                            0.0, s.equivalent, s.formula, 0, s.byGrandFather, s.eco, 0,
                                            s.depthLimit, 1000, s.mode, 1, 2);
}

// Points are indexed on an 11-wide array with a border, so A = point(0, 0) = 1 × 11 + 1 = 12, and
// B to E follow at 13 to 16.
const int A = point(0, 0), B = point(0, 1), C = point(0, 2), D = point(0, 3), E = point(0, 4);
// beforeRoot fills the first slot of each tree-move list, the move into the root. No node's
// expected credits ever include it.
const int X = point(4, 4), W = point(6, 6), Y = point(2, 6), Z = point(2, 2), beforeRoot = point(8, 8);

// Shared by the tree-path tests: a tree, a 9x9 board, and an empty descent vector that is passed
// through to every back-up.
struct GlobalTest : ::testing::Test
{
  GlobalTest() : goban(9, 9) {}
  GoGameTree tree;
  Goban goban;
  std::vector<int> descent;
};

// ---- updateAllInOne ---------------------------------------------------------------------------

// Path: node 0 black to play, 1 white, 2 black, 3 white (the leaf, not initiated). Black played X
// into node 1 and again into node 3; white played W into node 2. The playout starts with white,
// the leaf's side. Node 0 does not consider Z (urgency 0), node 1 not Y (urgency -1).
TEST_F(GlobalTest, AllInOneCreditsEachNodesOwnLaterMovesOnce)
{
  // One back-up scenario; credited lists, for each of nodes 0 to 2, the locations that gain one
  // count and the node's result in wins.
  struct Case {
    const char* name;
    int formula;
    // Black wins only when the score is strictly above komi, so a score of exactly 7.5 counts as a
    // loss for black.
    double score; // komi 7.5
    std::vector<int> playout;
    std::vector<std::set<int>> credited; // nodes 0, 1, 2
  };
  // Negative entries are white moves and positive entries are black moves. Node 0 (black) credits
  // X from the tree, then B and D. The playout's second X is not credited again, and Z is skipped
  // because node 0's urgency for it is 0. That gives {X, B, D}.
  const std::vector<int> alternating = {-A, +B, -C, +X, -Y, +Z, -E, +D};
  // With formula 0, crediting stops once -C and -E come back to back, so neither E nor D is
  // reached. Formula 1 carries on past them.
  const std::vector<int> twoWhites = {-A, +B, -C, -E, +D};
  const std::vector<Case> cases = {
      {"black wins", 0, 10, alternating, {{X, B, D}, {W, A, C, E}, {X, B, Z, D}}},
      {"score equal to komi", 0, 7.5, alternating, {{X, B, D}, {W, A, C, E}, {X, B, Z, D}}},
      {"formula 1 reads on", 1, 10, alternating, {{X, B, D}, {W, A, C, E}, {X, B, Z, D}}},
      {"formula 0 stops at two whites", 0, 10, twoWhites, {{X, B}, {W, A, C}, {X, B}}},
      {"formula 1 reads past them", 1, 10, twoWhites, {{X, B, D}, {W, A, C, E}, {X, B, D}}},
      {"no playout moves", 0, 3, {}, {{X}, {W}, {X}}},
      // The leaf's side passed first: the record starts with black, which nodes 0 and 2 skip.
      {"record after a pass", 0, 10, {+B, -A, +D}, {{X, D}, {W, A}, {X, D}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four nodes with only the first three initiated, so the white leaf keeps its three fresh
    // cells.
    Chain chain(4, 3, {0, X, W, X});
    chain.nodes[0]->nodeUrgency()[Z] = 0;
    chain.nodes[1]->nodeUrgency()[Y] = -1;
    std::vector<Snapshot> before;
    for (GobanNode* node : chain.nodes) {
      // Set beforehand so the test can show that the back-up clears the flag on all four nodes,
      // the uninitiated leaf included.
      node->upToDate.store(true);
      before.emplace_back(node);
    }
    FastSmallVector<int, true> playout;
    for (int e : c.playout)
      playout.push_back(e);
    // stamps[0] is the counter. The other entries are per-location marks that get compared against
    // it.
    std::vector<int> stamps(nbLocations9, 0);
    stamps[0] = 30;
    stamps[B] = 30; // marked by the playout itself
    stamps[W] = 12;
    Settings s;
    s.formula = c.formula;
    // Arguments, in order: no worker, tree, path, board, score, komi, the playout record, the
    // stamps, the descent, and the moves into each path node.
    makeUpdator(s)->updateAllInOne(nullptr, tree, chain.path, goban, c.score, 7.5, playout, stamps, descent,
                                   {beforeRoot, X, W, X});

    const float blackResult = c.score > 7.5 ? 1.0f : 0.0f;
    for (int i = 0; i < 4; i++) {
      GobanNode* node = chain.nodes[i];
      // Each node's result is seen from its own side to play: black's result on even nodes and its
      // complement on odd nodes.
      const float v = i % 2 == 0 ? blackResult : 1 - blackResult;
      EXPECT_EQ(node->numberOfSimulation(), 1) << "node " << i;
      EXPECT_EQ(node->valueAt(1), v) << "node " << i;
      // The square-sum cell is expected to stay 0 in this back-up, even after a win.
      EXPECT_EQ(node->valueAt(2), 0.0f) << "node " << i;
      EXPECT_FALSE(node->upToDate.load());
    }
    // The leaf stays at three cells, so it receives no all-moves-as-first statistics.
    EXPECT_EQ(chain.nodes[3]->nodeValue().size(), 3);
    for (int i = 0; i < 3; i++) {
      GobanNode* node = chain.nodes[i];
      const Snapshot after(node);
      const float v = i % 2 == 0 ? blackResult : 1 - blackResult;
      // Every processed node's pass cells end up as one virtual game won half, whatever they held
      // before.
      EXPECT_EQ(after.urgency[0], 0.5f);
      EXPECT_EQ(after.value[3], 1.0f);
      for (int l = 1; l < nbLocations9; l++) {
        const bool credited = c.credited[i].count(l) > 0;
        // Each credited location gains exactly one count and the node's result in wins; every
        // other location is unchanged.
        EXPECT_EQ(after.urgency[l], before[i].urgency[l] + (credited ? v : 0.0f)) << "node " << i << " at " << l;
        EXPECT_EQ(after.value[3 + l], before[i].value[3 + l] + (credited ? 1.0f : 0.0f)) << "node " << i << " at " << l;
      }
      // Cell 1 changed with the result above, so only cells 0 and 2 must keep their old values.
      for (int cell : {0, 2})
        EXPECT_EQ(after.value[cell], before[i].value[cell]);
    }
    // The counter advances by three for each processed node: 30 + 3 × 3 = 39.
    EXPECT_EQ(stamps[0], 30 + 3 * 3);
  }
}

// With a one-node path, only the visit count and the mean cell change, and the stamp counter stays
// at 6.
TEST_F(GlobalTest, AllInOneOnTheRootAloneOnlyCountsIt)
{
  Chain chain(1, 1, {0});
  const Snapshot before(chain.nodes[0]);
  FastSmallVector<int, true> playout;
  playout.push_back(-A);
  playout.push_back(B);
  std::vector<int> stamps(nbLocations9, 0);
  stamps[0] = 6;
  makeUpdator(Settings())->updateAllInOne(nullptr, tree, chain.path, goban, 10, 7.5, playout, stamps, descent,
                                          {beforeRoot});
  const Snapshot after(chain.nodes[0]);
  EXPECT_EQ(chain.nodes[0]->numberOfSimulation(), 1);
  // Score 10 is above komi 7.5, so black wins, and the root is black to play.
  EXPECT_EQ(after.value[1], 1.0f);
  std::vector<float> expected = before.value;
  expected[1] = 1.0f;
  EXPECT_EQ(after.value, expected);
  EXPECT_EQ(after.urgency, before.urgency);
  EXPECT_EQ(stamps[0], 6);
}

// Every mark and the counter start above stampLimit, so the back-up must restart them before it
// credits anything.
TEST_F(GlobalTest, StampsRestartFromZeroBeforeTheCounterCanOverflow)
{
  // Only nodes 0 and 1 are initiated and get processed.
  Chain chain(3, 2, {0, X, W});
  FastSmallVector<int, true> playout;
  std::vector<int> stamps(nbLocations9, UCTUpdatorGlobal::stampLimit + 5);
  stamps[0] = UCTUpdatorGlobal::stampLimit + 1;
  makeUpdator(Settings())->updateAllInOne(nullptr, tree, chain.path, goban, 10, 7.5, playout, stamps, descent,
                                          {beforeRoot, X, W});
  // After restarting from zero, the counter advances three for each of the two processed nodes: 0
  // + 2 × 3 = 6.
  EXPECT_EQ(stamps[0], 6);
  EXPECT_EQ(stamps[X], 4); // credited at the root after the restart
  // Chain's prior count of 1 at X, plus the one credit from the tree move into node 1.
  EXPECT_EQ(chain.nodes[0]->valueAt(3 + X), 2.0f);
  // resetMoveStamps zeroes every entry, the counter included.
  UCTUpdatorGlobal::resetMoveStamps(stamps);
  EXPECT_EQ(stamps, std::vector<int>(nbLocations9, 0));
}

// updateAllInOne asserts memory economy, avoidAMAFPreventInTree equal to 1, and formula 0 or 1.
// Each of these settings is broken on its own here.
TEST_F(GlobalTest, AllInOneRequiresTheAsynchronousSettings)
{
  Chain chain(2, 1, {0, X});
  FastSmallVector<int, true> playout;
  std::vector<int> stamps(nbLocations9, 0);
  const std::vector<int> moves = {beforeRoot, X};
  Settings noEconomy;
  // The comma operator lets the three assignments share one statement.
  noEconomy.scheme = 0, noEconomy.formula = 1, noEconomy.eco = 0;
  EXPECT_DEATH(makeUpdator(noEconomy)->updateAllInOne(nullptr, tree, chain.path, goban, 1, 0, playout, stamps,
                                                      descent, moves),
               "useMemoryEco\\(\\)");
  Settings noAvoid;
  noAvoid.scheme = 0, noAvoid.avoid = 0;
  EXPECT_DEATH(makeUpdator(noAvoid)->updateAllInOne(nullptr, tree, chain.path, goban, 1, 0, playout, stamps,
                                                    descent, moves),
               "getAvoidAMAFPreventInTree\\(\\)==1");
  auto otherFormula = makeUpdator(Settings());
  // Set after construction, so that the builder only ever sees the default settings.
  otherFormula->updateFormula = 2;
  EXPECT_DEATH(otherFormula->updateAllInOne(nullptr, tree, chain.path, goban, 1, 0, playout, stamps, descent, moves),
               "updateFormula==0 \\|\\| updateFormula==1");
}

// ---- settings ---------------------------------------------------------------------------------

TEST(GlobalSettings, ConfigurationsThisBuildCannotBackUpAreRefused)
{
  // One call to configurationError with the first six arguments; refused means a non-null reason
  // is expected back.
  struct Case {
    int scheme, formula, avoid, eco;
    double discountBeta;
    int mode;
    bool refused;
  };
  // From the table: scheme 4 accepts only formula 0 or 1, with avoid 1, economy 1 and mode 1.
  // Schemes 1 and 2 accept only formula 0 under those same three. Scheme 3 accepts formula 0 or 1.
  // Scheme 0 takes formulas 0 to 12 but refuses a discount beta of 2.0 and mode 3. Schemes -1 and
  // 5 are refused.
  const std::vector<Case> cases = {
      {4, 0, 1, 1, 1.0, 1, false}, // 9x9 preset
      {4, 1, 1, 1, 1.0, 1, false}, // 13x13 and 19x19 presets
      {0, 0, 0, 0, 1.0, 1, false}, // builder defaults
      {0, 1, 1, 0, 1.0, 0, false}, {0, 1, 0, 1, 0.5, -1, false},
      {4, 2, 1, 1, 1.0, 1, true},  {0, 12, 0, 0, 1.0, 1, false}, {0, -1, 0, 0, 1.0, 1, true},
      {0, 8, 0, 0, 1.0, 1, false}, {0, 13, 0, 0, 1.0, 1, true},   {3, 2, 1, 1, 1.0, 1, true},
      {1, 0, 1, 1, 1.0, 1, false}, {2, 0, 1, 1, 1.0, 1, false}, {3, 1, 1, 1, 1.0, 1, false},
      {1, 1, 1, 1, 1.0, 1, true},  {2, 1, 1, 1, 1.0, 1, true},  {3, 0, 0, 1, 1.0, 1, true},
      {2, 0, 1, 0, 1.0, 1, true},  {1, 0, 1, 1, 1.0, 0, true},  {5, 0, 1, 1, 1.0, 1, true},
      {-1, 0, 0, 0, 1.0, 1, true},
      {4, 0, 1, 0, 1.0, 1, true},  {4, 0, 0, 1, 1.0, 1, true},  {4, 0, 1, 1, 1.0, 0, true},
      {0, 0, 1, 1, 1.0, 1, false}, {0, 0, 0, 0, 2.0, 1, true},  {0, 0, 0, 0, 1.0, 3, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UCTUpdatorGlobal::configurationError(c.scheme, c.formula, c.avoid, c.eco, c.discountBeta, c.mode) !=
                  nullptr,
              c.refused)
        << "scheme " << c.scheme << " formula " << c.formula << " avoid " << c.avoid << " eco " << c.eco;
  // Territory and eye statistics have no back-up in schemes 1 to 3.
  for (int scheme : {1, 2, 3}) {
    // The seventh and eighth arguments are the territory and eye settings; each is refused on its
    // own in schemes 1 to 3.
    EXPECT_NE(UCTUpdatorGlobal::configurationError(scheme, 0, 1, 1, 1.0, 1, 1, 0), nullptr) << scheme;
    EXPECT_NE(UCTUpdatorGlobal::configurationError(scheme, 0, 1, 1, 1.0, 1, 0, 1), nullptr) << scheme;
  }
  EXPECT_EQ(UCTUpdatorGlobal::configurationError(4, 0, 1, 1, 1.0, 1, 1, 1), nullptr);
  // Scheme 0: the formulas with statistics rows beside another writer of rows, the fast-board
  // formulas without the fast board, formula 7 without the policy that notes best moves.
  struct Cross
  {
    // Values for the territory, eye, fast-board and policy arguments; named is a piece of text the
    // refusal reason must contain.
    int formula, territories, eyes, fastBoard, policy;
    const char* named; // null: accepted
  };
  // For example, formula 10 needs no fast board and is accepted with 0, while formulas 9, 11 and
  // 12 are refused without one. Formula 7 is accepted with policy 19 and refused with policy 17.
  const Cross crosses[] = {
      {3, 1, 0, 3, 10, "useEndTerritories"}, {9, 0, 1, 3, 10, "useEyes"},
      {12, 0, 0, 3, 21, "numUpdateFormulaeMoveSelector: 21"}, {10, 0, 0, 0, 21, "numUpdateFormulaeMoveSelector: 21"},
      {2, 1, 0, 0, 21, nullptr},  {9, 0, 0, 0, 10, "useFastBoard"}, {11, 0, 0, 0, 10, "useFastBoard"},
      {12, 0, 0, 0, 10, "useFastBoard"}, {10, 0, 0, 0, 10, nullptr}, {12, 0, 0, 3, 10, nullptr},
      {7, 0, 0, 3, 17, "numUpdateFormulaeMoveSelector 19"}, {7, 0, 0, 0, 19, nullptr},
      {4, 1, 0, 0, 10, "useEndTerritories"}, {4, 0, 1, 0, 10, "useEyes"}, {4, 0, 0, 0, 10, nullptr},
  };
  for (const Cross& c : crosses) {
    const char* why = UCTUpdatorGlobal::configurationError(0, c.formula, 0, 0, 1.0, 1, c.territories, c.eyes,
                                                           c.fastBoard, c.policy);
    if (!c.named) {
      EXPECT_EQ(why, nullptr) << c.formula;
      continue;
    }
    ASSERT_NE(why, nullptr) << c.formula;
    // Each refusal names both the setting in conflict and updateFormula.
    EXPECT_NE(std::string(why).find(c.named), std::string::npos) << why;
    EXPECT_NE(std::string(why).find("updateFormula"), std::string::npos) << why;
  }
  Settings other;
  other.formula = 13;
  // The constructor itself ends the process on formula 13, before any back-up is called.
  EXPECT_DEATH(makeUpdator(other), "updateFormula: must be from 0 to 12");
}

TEST(GlobalSettings, TheConstructorStoresTheBuildersValuesInOrder)
{
  // Each argument gets a distinct value, so a swap of two positions shows up as a failed
  // expectation.
  UCTUpdatorGlobal u(4, 0.5, 0.7, 1, 2, 0.9, 3, 0.8, 1.5, 1, 0.25, 2.5, 0.125, 15, 1, 6, 1, 1, 1, 1000, 900, 1, 1, 2);
  EXPECT_EQ(u.useNewTrainOneGame, 4);
  EXPECT_EQ(u.powUpdate, 0.5);
  EXPECT_EQ(u.alphaUpdate, 0.7);
  EXPECT_EQ(u.getAvoidAMAFPreventInTree(), 1);
  EXPECT_EQ(u.keepSequences, 2);
  EXPECT_EQ(u.discountBeta, 0.9);
  EXPECT_EQ(u.useEyes, 3);
  EXPECT_EQ(u.lambdaForAMAF2, 0.8);
  EXPECT_EQ(u.lambdaForAMAF, 1.5);
  // The tenth argument lands inside numberOfSimulationUpdator rather than in a field of its own.
  EXPECT_EQ(u.numberOfSimulationUpdator.reorder, 1);
  EXPECT_EQ(u.coefTwice, 0.25);
  EXPECT_EQ(u.betaForTerritoryScore, 2.5);
  EXPECT_EQ(u.coefForTerritoryScore, 0.125);
  EXPECT_EQ(u.getEquivalentSimulationsForInitialization(), 15);
  EXPECT_EQ(u.getUpdateFormula(), 1);
  EXPECT_EQ(u.useEndTerritories, 6);
  // The seventeenth argument, 1, is read as a flag.
  EXPECT_TRUE(u.initializeByGrandFather);
  EXPECT_TRUE(u.useMemoryEco());
  EXPECT_TRUE(u.keepDataForCorrelations);
  EXPECT_EQ(u.getTreeDepthAllAtFirstLimit(), 1000);
  EXPECT_EQ(u.getSimulationDepthAllAtFirstLimit(), 900);
  EXPECT_EQ(u.mode, 1);
  EXPECT_EQ(u.meanIndex, 1);
  EXPECT_EQ(u.varianceIndex, 2);
}

TEST(GlobalSettings, ACloneHasItsOwnCopyOfEverySetting)
{
  // The vectors are filled before cloning so the test can check that the copy does not share them.
  auto original = makeUpdator(Settings());
  original->claSeriesX = {{1.0, 2.0}};
  original->aafSeriesN = {{}, {3.0}};
  std::unique_ptr<TreeUpdator> copy(original->clone());
  // Changes made to the original after cloning must not show up in the copy.
  original->claSeriesX[0].push_back(9.0);
  original->changeMode(-1);
  auto* c = dynamic_cast<UCTUpdatorGlobal*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->claSeriesX, (std::vector<std::vector<double>>{{1.0, 2.0}}));
  EXPECT_EQ(c->aafSeriesN, original->aafSeriesN);
  EXPECT_EQ(c->mode, 1);
  EXPECT_EQ(c->getEquivalentSimulationsForInitialization(), 15);
  EXPECT_TRUE(c->useMemoryEco());
}

// ---- node set-up ------------------------------------------------------------------------------

TEST(GlobalNodeSetUp, VirtualCountsFollowThePriorsWeight)
{
  // Expected virtual count per board point. Without byGrandFather it is equivalent × (1 −
  // discount), for example 15 × (1 − 0.4) = 9. With byGrandFather, nodes at depth 0 and 1 get 0.
  struct Case {
    int equivalent;
    double discount;
    int byGrandFather, depth;
    float count;
  };
  const std::vector<Case> cases = {
      {15, 0.0, 0, 0, 15}, {15, 1.0, 0, 0, 0}, {15, 0.4, 0, 0, 9},  {0, 0.4, 0, 2, 0},
      {15, 0.0, 1, 1, 0},  {15, 0.4, 1, 2, 9}, {15, 0.0, 1, 0, 0},  {15, 1.5, 0, 0, -7.5}, // not clamped
  };
  for (const Case& c : cases) {
    // Only the nodes above the target are initiated, so the target node starts with the three
    // cells of a fresh node.
    Chain chain(c.depth + 1, c.depth, std::vector<int>(c.depth + 1, X));
    GobanNode* node = chain.nodes[c.depth];
    // The arrays are allocated and the priors set below 0.1, as nodeValueInitiation requires.
    node->allocateChildArrays();
    node->nodeUrgency().resetAllUrgencies(0.05);
    node->setValueAt(1, 4); // reset by the set-up
    Settings s;
    s.equivalent = c.equivalent, s.byGrandFather = c.byGrandFather;
    makeUpdator(s)->nodeValueInitiation(node, c.discount);
    ASSERT_EQ(node->nodeValue().size(), 3 + nbLocations9); // 124 cells on 9x9
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(node->nodeValue()[i], 0.0f);
    for (int l = 1; l < nbLocations9; l++) {
      // Decodes the index the same way point() builds it. Location 12 is row 1, column 1, which is
      // on the board; location 11 is column 0, which is border.
      const bool onBoard = l / 11 >= 1 && l / 11 <= 9 && l % 11 >= 1 && l % 11 <= 9;
      EXPECT_EQ(node->nodeValue()[3 + l], onBoard ? c.count : 0.0f) << "eq " << c.equivalent << " d " << c.discount
                                                                     << " depth " << c.depth << " at " << l;
    }
  }
}

// nodeValueInitiationFurther run on a node whose array is already full.
TEST(GlobalNodeSetUp, AFullArrayKeepsItsBorderAndPassCells)
{
  Chain chain(1, 1, {0});
  GobanNode* node = chain.nodes[0];
  node->nodeValue()[3] = 1; // pass count
  node->nodeValue()[4] = 0.75f; // n-best minimum
  node->nodeValue()[1] = 6;
  makeUpdator(Settings())->nodeValueInitiationFurther(node, 0.0);
  EXPECT_EQ(node->nodeValue()[3], 1.0f);
  EXPECT_EQ(node->nodeValue()[4], 0.75f);
  EXPECT_EQ(node->nodeValue()[1], 6.0f);
  // The Chain's prior of 1 is overwritten, not added to: 15 × (1 − 0) = 15.
  EXPECT_EQ(node->nodeValue()[3 + point(3, 3)], 15.0f);
}

TEST(GlobalNodeSetUp, BrokenPreconditionsEndTheProcess)
{
  // Not initiated, so the urgency array lacks the 121 cells the set-up asserts.
  Chain chain(1, 0, {0});
  GobanNode* node = chain.nodes[0];
  // The expected output mentions 121, the (9 + 2) × (9 + 2) cells that the assertion requires.
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        makeUpdator(Settings())->nodeValueInitiation(node, 0.0);
      },
      "0 121\n.*node->nodeUrgency\\(\\).size\\(\\)==\\(GobanNode::height\\+2\\)\\*\\(GobanNode::width\\+2\\)");
  node->allocateChildArrays();
  node->nodeUrgency().resetAllUrgencies(7.6); // priors already written as wins
  Settings noEconomy;
  noEconomy.scheme = 0, noEconomy.avoid = 0, noEconomy.eco = 0;
  // Without memory economy, the set-up asserts that every prior urgency is below 0.1, and 7.6
  // breaks that.
  EXPECT_DEATH(makeUpdator(noEconomy)->nodeValueInitiation(node, 0.0), "node->nodeUrgency\\(\\)\\[location-3\\]<0.1");
  makeUpdator(Settings())->nodeValueInitiation(node, 0.0); // with memory economy the wins are not checked
}

// ---- plain back-ups ---------------------------------------------------------------------------

TEST_F(GlobalTest, ThePlainBackUpCountsAndSumsEveryNode)
{
  // The plain update with a given scheme and score; black is the mean expected at the black root.
  struct Case {
    int scheme;
    double score;
    float black;
  };
  // Both schemes treat a score equal to komi as a loss for black.
  for (const Case& c : std::vector<Case>{{0, 8, 1}, {0, 7, 0}, {0, 7.5, 0}, {4, 8, 1}, {4, 7.5, 0}, {4, -9999.25, 0.75f}}) {
    Chain chain(2, 1, {0, X});
    Settings s;
    s.scheme = c.scheme;
    // Scheme 0 is given avoid 0, a combination the settings table accepts.
    if (c.scheme == 0)
      s.avoid = 0;
    makeUpdator(s)->update(tree, chain.path, goban, c.score, 7.5);
    EXPECT_EQ(chain.nodes[0]->numberOfSimulation(), 1);
    EXPECT_EQ(chain.nodes[1]->numberOfSimulation(), 1);
    EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(1), c.black) << "scheme " << c.scheme << " score " << c.score;
    // The square-sum cell gains the square of the result: 1 for a win and 0 for a loss.
    EXPECT_FLOAT_EQ(chain.nodes[0]->valueAt(2), c.black * c.black);
    EXPECT_FLOAT_EQ(chain.nodes[1]->valueAt(1), 1 - c.black);
    EXPECT_EQ(chain.nodes[0]->nodeValue().size(), 3 + nbLocations9); // never resized
  }
}

// A leaf whose value array was cut to two cells.
TEST_F(GlobalTest, WithMemoryEconomyAShortLeafGetsThreeZeroCells)
{
  Chain chain(2, 1, {0, X});
  TreeUpdator::sizeValueArray(chain.nodes[1], 2);
  chain.nodes[1]->nodeValue()[0] = 5;
  Settings s;
  s.scheme = 0, s.formula = 1, s.avoid = 0;
  // With memory economy, the update gives the leaf three cells and clears the 5 it held in cell 0.
  makeUpdator(s)->update(tree, chain.path, goban, 8, 7.5);
  ASSERT_EQ(chain.nodes[1]->nodeValue().size(), 3);
  EXPECT_EQ(chain.nodes[1]->valueAt(0), 0.0f);
  EXPECT_EQ(chain.nodes[1]->valueAt(1), 0.0f); // white to play, black won
  EXPECT_EQ(chain.nodes[1]->valueAt(2), 0.0f);
}

// updateNew asserts mode 1, memory economy and a non-empty path; each case breaks one of them.
TEST_F(GlobalTest, ThePlainUpdateNewNeedsModeOneAndMemoryEconomy)
{
  Chain chain(1, 1, {0});
  Settings linear;
  linear.scheme = 0, linear.avoid = 0, linear.mode = 0;
  EXPECT_DEATH(makeUpdator(linear)->updateNew(tree, chain.path, goban, 8, 7.5), "mode==1");
  Settings noEconomy;
  noEconomy.scheme = 0, noEconomy.avoid = 0, noEconomy.eco = 0;
  EXPECT_DEATH(makeUpdator(noEconomy)->updateNew(tree, chain.path, goban, 8, 7.5), "useMemoryEco\\(\\)");
  NodeSequence empty;
  EXPECT_DEATH(makeUpdator(Settings())->updateNew(tree, empty, goban, 8, 7.5), "currentSequence.size\\(\\)>0");
}

// ---- classic all-moves-as-first rules ---------------------------------------------------------

// Path of four initiated nodes (black, white, black, white); playout record -A +B -C +D.
TEST_F(GlobalTest, ClassicRulesWalkUpFromTheDeepestNode)
{
  // One classic-rules scenario; weight gives the weight each of nodes 0 to 3 receives, and 0 means
  // the node is not touched.
  struct Case {
    const char* name;
    int formula, eco, depthLimit;
    double lambda2, score;
    std::vector<float> weight; // weight given to nodes 0..3 (0: untouched)
  };
  // The depth limit counts nodes up from the deepest one. "economy" with limit 2 skips the deepest
  // node and then touches nodes 2 and 1. "halving" weights them 1, 0.5, 0.25 and 0.125 going
  // upward.
  const std::vector<Case> cases = {
      {"formula 0", 0, 0, 1000, 1.0, 10, {1, 1, 1, 1}},
      {"one node", 0, 0, 1, 1.0, 10, {0, 0, 0, 1}},
      {"halving", 0, 0, 1000, 0.5, 10, {0.125f, 0.25f, 0.5f, 1}},
      {"economy", 0, 1, 2, 1.0, 7.5, {0, 1, 1, 0}},
      {"formula 1", 1, 0, 3, 0.5, 10, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All four nodes are initiated, including the deepest one.
    Chain chain(4, 4, {0, X, W, X});
    std::vector<Snapshot> before;
    for (GobanNode* node : chain.nodes)
      before.emplace_back(node);
    FastSmallVector<int, true> playout;
    for (int e : {-A, +B, -C, +D})
      playout.push_back(e);
    std::vector<int> stamps(nbLocations9, 0);
    Settings s;
    s.scheme = 0, s.avoid = 0, s.formula = c.formula, s.eco = c.eco, s.depthLimit = c.depthLimit;
    s.lambda2 = c.lambda2;
    makeUpdator(s)->update(nullptr, tree, chain.path, goban, c.score, 7.5, playout, stamps, descent,
                           {beforeRoot, X, W, X});
    const float blackResult = c.score > 7.5 ? 1.0f : 0.0f;
    for (int i = 0; i < 4; i++) {
      const Snapshot after(chain.nodes[i]);
      const bool black = i % 2 == 0;
      const float w = c.weight[i];
      // The pass urgency is set to half only on the nodes that were touched.
      EXPECT_EQ(after.urgency[0], w > 0 ? 0.5f : before[i].urgency[0]) << "node " << i;
      for (int l : {A, B, C, D}) {
        const bool blackMove = l == B || l == D;
        float count = 0, wins = 0;
        // Under formula 1, every touched node counts each playout move once, with wins taken from
        // the side of the player who made it. Under formula 0, a node counts only its own side's
        // moves, with weight w and w times its own result.
        if (w > 0 && c.formula == 1)
          count = 1, wins = blackMove ? blackResult : 1 - blackResult;
        else if (w > 0 && blackMove == black)
          count = w, wins = w * (black ? blackResult : 1 - blackResult);
        EXPECT_FLOAT_EQ(after.value[3 + l], before[i].value[3 + l] + count) << "node " << i << " at " << l;
        EXPECT_FLOAT_EQ(after.urgency[l], before[i].urgency[l] + wins) << "node " << i << " at " << l;
      }
      EXPECT_EQ(chain.nodes[i]->numberOfSimulation(), 0); // the plain update counts
      EXPECT_EQ(after.urgency[X], before[i].urgency[X]);  // tree moves are not credited here
    }
    // Unlike updateAllInOne, these rules leave the stamp counter at zero.
    EXPECT_EQ(stamps[0], 0);
  }
}

// Without memory economy, the classic rules assert that the stored wins agree with the stored
// counts.
TEST_F(GlobalTest, ClassicRulesCheckWinsAgainstCounts)
{
  Chain chain(2, 2, {0, X});
  // Count 1 plus the 0.1 margin allows at most 1.1 wins, and 1.2 is above that.
  chain.nodes[1]->nodeUrgency()[A] = 1.2f; // more wins than its count of 1 allows
  FastSmallVector<int, true> playout;
  playout.push_back(-A);
  std::vector<int> stamps(nbLocations9, 0);
  Settings s;
  s.scheme = 0, s.avoid = 0, s.eco = 0;
  EXPECT_DEATH(makeUpdator(s)->update(nullptr, tree, chain.path, goban, 3, 7.5, playout, stamps, descent,
                                      {beforeRoot, X}),
               "node->nodeUrgency\\(\\)\\[location\\]<node->nodeValue\\(\\)\\[location\\+3\\]\\+0.1");
  chain.nodes[1]->nodeUrgency()[A] = 0.5f;
  // Node 1 has no simulations yet, so a square sum of 1 is more than its count of 0.
  chain.nodes[1]->setValueAt(2, 1); // a square sum above the simulation count
  EXPECT_DEATH(makeUpdator(s)->update(nullptr, tree, chain.path, goban, 3, 7.5, playout, stamps, descent,
                                      {beforeRoot, X}),
               "node->nodeValue\\(\\)\\[varianceIndex\\]<=\\(double\\)node->numberOfSimulation\\(\\)");
}

} // namespace

} // namespace backup_global_test
