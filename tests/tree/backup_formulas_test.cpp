// The classic all-moves-as-first formulas of the main back-up (updateFormula 0 and 2 to 12) on one
// four-node path with a fixed playout, each cell worked out by hand.
//
// Path: node 0 black to play, 1 white, 2 black, 3 white. Tree moves: black X into node 1, white
// W into node 2, black Y into node 3. Playout (white first): -A +B -C +X -D +W: black plays X
// again after a capture, and W, which white took first in the tree. Every point starts with one
// virtual game won half (win sum 0.5, count 1). Black wins (score 10, komi 7.5) unless a case
// says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "backup_helpers.h"
#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using ZelkTest::Chain;
using ZelkTest::nbLocations9;
using ZelkTest::point;
using ZelkTest::Snapshot;

// One namespace per file: the files of a folder are compiled together.
namespace backup_formulas_test {

namespace {

const int A = point(0, 0), B = point(0, 1), C = point(0, 2), D = point(0, 3);
const int X = point(4, 4), W = point(6, 6), Y = point(2, 6), beforeRoot = point(8, 8);
const std::vector<int> treeMoves = {beforeRoot, X, W, Y};
const std::vector<int> playoutRecord = {-A, +B, -C, +X, -D, +W};

struct Settings
{
  int formula = 0, avoid = 1, eco = 0, depthLimit = 1000;
  double lambda2 = 1.0, lambda = 1.0, coefTwice = 0.0, coefTerritory = 0.0, betaTerritory = 1.0, alpha = 1.0;
};

// A scheme-0 updator in the builder's argument order.
std::unique_ptr<UCTUpdatorGlobal> makeUpdator(const Settings& s)
{
  return std::make_unique<UCTUpdatorGlobal>(0, 0.0, s.alpha, s.avoid, 0, 1.0, 0, s.lambda2, s.lambda, 0, s.coefTwice,
                                            s.betaTerritory, s.coefTerritory, 15, s.formula, 0, 0, s.eco, 0,
                                            s.depthLimit, 1000, 1, 1, 2);
}

// updateAMAF3 asks its tree policy nothing beyond predictedAmafValue, which needs no object: any
// non-null policy does.
MoveSelectorGlobal* anyPolicy()
{
  static int placeholder;
  return reinterpret_cast<MoveSelectorGlobal*>(&placeholder);
}

// The fixture path and one back-up through the dispatcher.
struct Fixture
{
  Fixture() : chain(4, 4, treeMoves), goban(9, 9)
  {
    for (int e : playoutRecord)
      playout.push_back(e);
    stamps.assign(nbLocations9, 0);
    stamps[0] = 30; // the playout raised the counter and marked its moves below it
  }
  void run(UCTUpdatorGlobal& updator, double score = 10, MoveSelectorGlobal* policy = nullptr)
  {
    for (GobanNode* node : chain.nodes)
      before.emplace_back(node);
    updator.update(policy, tree, chain.path, goban, score, 7.5, playout, stamps, descent, treeMoves);
  }
  // Change of the win sum and the count of location at node i.
  float wins(int i, int l) const { return chain.nodes[i]->nodeUrgency()[l] - before[i].urgency[l]; }
  float count(int i, int l) const { return chain.nodes[i]->nodeValue()[3 + l] - before[i].value[3 + l]; }

  Chain chain;
  GoGameTree tree;
  Goban goban;
  FastSmallVector<int, true> playout;
  std::vector<int> stamps, descent;
  std::vector<Snapshot> before;
};

// Expected credit of one location at one node: wins and count added.
struct Cell
{
  int node, location;
  float wins, count;
};

// Every cell of the four nodes is unchanged except the listed ones and the pass cells of
// the walked nodes.
void expectCells(const Fixture& f, const std::vector<Cell>& cells, const std::vector<int>& walked)
{
  std::map<std::pair<int, int>, Cell> expected;
  for (const Cell& c : cells)
    expected[{c.node, c.location}] = c;
  for (int i = 0; i < 4; i++) {
    const bool isWalked = std::count(walked.begin(), walked.end(), i) > 0;
    EXPECT_EQ(f.chain.nodes[i]->nodeUrgency()[0], isWalked ? 0.5f : f.before[i].urgency[0]) << "node " << i;
    for (int l = 1; l < nbLocations9; l++) {
      const auto it = expected.find({i, l});
      const float wins = it == expected.end() ? 0 : it->second.wins;
      const float count = it == expected.end() ? 0 : it->second.count;
      EXPECT_FLOAT_EQ(f.wins(i, l), wins) << "node " << i << " at " << l;
      EXPECT_FLOAT_EQ(f.count(i, l), count) << "node " << i << " at " << l;
    }
  }
}

// updateAMAF2 on the fixture: node 3 (white) its playout moves A C D; node 2 (black) its tree
// move Y and playout moves B X W; node 1 (white) its tree move W and A C D; node 0 (black) X and
// Y from the tree and B, but not W, which white played first after it.
std::vector<Cell> amaf2Cells(float blackWins, double treeWeight = 1)
{
  const float whiteWins = 1 - blackWins, t = float(treeWeight);
  return {{3, A, whiteWins, 1}, {3, C, whiteWins, 1}, {3, D, whiteWins, 1},
          {2, Y, blackWins * t, t}, {2, B, blackWins, 1},  {2, X, blackWins, 1}, {2, W, blackWins, 1},
          {1, W, whiteWins * t, t}, {1, A, whiteWins, 1},  {1, C, whiteWins, 1}, {1, D, whiteWins, 1},
          {0, X, blackWins * t, t}, {0, Y, blackWins * t, t}, {0, B, blackWins, 1}};
}

using FastBoardSetUp = ZelkTest::FastBoardSetUp;

} // namespace

TEST(BackUpFormulas, TheCheckedWalkAndItsWeightedForms)
{
  struct Case
  {
    const char* name;
    Settings settings;
    double score;
    std::vector<Cell> cells;
    std::vector<int> walked;
  };
  Settings amaf2, amaf2Eco, formula5, formula5Half;
  amaf2Eco.eco = 1;
  formula5.formula = formula5Half.formula = 5;
  formula5Half.lambda = 0.5;
  std::vector<Cell> ecoCells;
  for (const Cell& c : amaf2Cells(1))
    if (c.node < 3)
      ecoCells.push_back(c);
  const Case cases[] = {
      {"formula 0 with tree stamps", amaf2, 10, amaf2Cells(1), {0, 1, 2, 3}},
      {"a score equal to komi is a loss for black", amaf2, 7.5, amaf2Cells(0), {0, 1, 2, 3}},
      {"memory economy leaves the last node", amaf2Eco, 10, ecoCells, {0, 1, 2}},
      {"formula 5 with lambdaForAMAF 1 is formula 0", formula5, 10, amaf2Cells(1), {0, 1, 2, 3}},
      {"formula 5 weights the tree moves", formula5Half, 10, amaf2Cells(1, 0.5), {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.run(*makeUpdator(c.settings), c.score);
    expectCells(f, c.cells, c.walked);
    for (GobanNode* node : f.chain.nodes)
      EXPECT_EQ(node->numberOfSimulation(), 0); // the plain back-up counts
  }
}

TEST(BackUpFormulas, FormulaFourWeightsPlayoutsAndCorrectsSuccessors)
{
  // Formula 4 with coefForTerritoryScore 0 and lambdaForAMAF2 1 credits what formula 0 does; the
  // corrected successors only get the factor (n + 1) / n and lose this result.
  Settings plain;
  plain.formula = 4;
  Fixture f;
  f.chain.nodes[0]->setNumberOfSimulation(20);
  f.chain.nodes[1]->setNumberOfSimulation(20);
  f.chain.nodes[1]->setValueAt(1, 8);
  f.chain.nodes[2]->setNumberOfSimulation(10);
  f.chain.nodes[2]->setValueAt(1, 6);
  f.chain.nodes[2]->setValueAt(2, 6);
  f.run(*makeUpdator(plain), 10, anyPolicy());
  expectCells(f, amaf2Cells(1), {0, 1, 2, 3});
  EXPECT_FLOAT_EQ(f.chain.nodes[2]->valueAt(1), 6 * 1.1f - 1); // black node: loses r = 1
  EXPECT_FLOAT_EQ(f.chain.nodes[2]->valueAt(2), 5);
  EXPECT_FLOAT_EQ(f.chain.nodes[1]->valueAt(1), 8 * 1.05f); // white node: loses 1 - r = 0

  // With lambdaForAMAF2 0.5 the playout credits weigh 1, 0.5, 0.25, 0.125 from the bottom, the
  // tree credits 1. The prediction at node 2 is 1 - 6/10 = 0.4 (node 3 predicted 0.5), so with
  // coefForTerritoryScore 2 node 2's sum becomes (6 - (1 - 0.5 - 0.4) * 2) * 11/10 - 1.
  Settings weighted = plain;
  weighted.lambda2 = 0.5;
  weighted.coefTerritory = 2;
  Fixture g;
  g.chain.nodes[0]->setNumberOfSimulation(10); // exactly 10: node 1 is not corrected
  g.chain.nodes[1]->setNumberOfSimulation(20);
  g.chain.nodes[1]->setValueAt(1, 8);
  g.chain.nodes[2]->setNumberOfSimulation(10);
  g.chain.nodes[2]->setValueAt(1, 6);
  g.run(*makeUpdator(weighted), 10, anyPolicy());
  EXPECT_FLOAT_EQ(g.chain.nodes[2]->valueAt(1), (6 - 0.1f * 2) * 1.1f - 1);
  EXPECT_FLOAT_EQ(g.chain.nodes[1]->valueAt(1), 8);
  for (auto [node, weight] : {std::pair{3, 1.0f}, {2, 0.5f}, {1, 0.25f}, {0, 0.125f}}) {
    const int own = node % 2 == 0 ? B : A;
    EXPECT_FLOAT_EQ(g.count(node, own), weight) << "node " << node;
  }
  EXPECT_FLOAT_EQ(g.count(2, Y), 1); // a tree move
}

TEST(BackUpFormulas, FormulaFourNeedsItsPolicyAndSkipsWhatItCannotCorrect)
{
  Settings s;
  s.formula = 4;
  Fixture f;
  EXPECT_DEATH(f.run(*makeUpdator(s), 10, nullptr), "moveSelector");
  // Node 2 has never been counted: no correction, no subtraction (the result is not lost).
  Fixture g;
  g.chain.nodes[1]->setNumberOfSimulation(20);
  g.run(*makeUpdator(s), 10, anyPolicy());
  EXPECT_EQ(g.chain.nodes[2]->valueAt(1), 0);
  EXPECT_EQ(g.chain.nodes[2]->valueAt(2), 0);
  // Node 1 excludes the move W that was played from it: no prediction, no correction.
  Fixture h;
  h.chain.nodes[1]->setNumberOfSimulation(20);
  h.chain.nodes[1]->nodeUrgency()[W] = 0;
  h.chain.nodes[2]->setNumberOfSimulation(10);
  h.chain.nodes[2]->setValueAt(1, 6);
  h.run(*makeUpdator(s), 10, anyPolicy());
  EXPECT_EQ(h.chain.nodes[2]->valueAt(1), 6);
}

TEST(BackUpFormulas, FormulaSixCountsItselfAndStopsAboveYoungNodes)
{
  struct Case
  {
    const char* name;
    std::vector<int> counts;
    int depthLimit;
    std::vector<int> walked;
  };
  const Case cases[] = {
      {"stops at the node of 12", {500, 40, 12, 4}, 1000, {3}},
      {"a node of 10 opens the walk to the root", {500, 40, 10, 4}, 1000, {0, 1, 2, 3}},
      {"within the depth limit", {500, 40, 10, 4}, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.formula = 6;
    s.depthLimit = c.depthLimit;
    Fixture f;
    for (int i = 0; i < 4; i++)
      f.chain.nodes[i]->setNumberOfSimulation(c.counts[i]);
    f.run(*makeUpdator(s));
    std::vector<Cell> cells;
    for (const Cell& cell : amaf2Cells(1))
      if (std::count(c.walked.begin(), c.walked.end(), cell.node))
        cells.push_back(cell);
    expectCells(f, cells, c.walked);
    for (int i = 0; i < 4; i++) {
      const bool walked = std::count(c.walked.begin(), c.walked.end(), i) > 0;
      EXPECT_EQ(f.chain.nodes[i]->numberOfSimulation(), c.counts[i] + (walked ? 1 : 0)) << "node " << i;
      EXPECT_EQ(f.chain.nodes[i]->valueAt(1), walked && i % 2 == 0 ? 1 : 0) << "node " << i;
    }
  }
}

// Formula 2 at node 1 (white): brother A (white played A, 5 simulations) gets black's moves B X W
// with weight coefTwice and white's loss; brother C (one simulation) and brother B (black's move)
// get nothing. Every node credits all its side's playout moves, with no stamp or tree move.
TEST(BackUpFormulas, FormulaTwoCreditsBrothersWhoseMoveTheSideAlsoPlayed)
{
  Settings s;
  s.formula = 2;
  s.coefTwice = 0.5;
  Fixture f;
  std::map<int, GobanNode*> brothers;
  unsigned id = 900;
  for (auto [move, simulations] : {std::pair{A, 5}, {C, 1}, {B, 5}}) {
    GobanNode* brother = GobanNode::create(ZelkTest::testKey(id++, 9, 9, false));
    ZelkTest::initiate(brother);
    for (int l = 1; l < nbLocations9; l++) {
      brother->nodeUrgency()[l] = 0.5f;
      brother->nodeValue()[3 + l] = 1.0f;
    }
    brother->setNumberOfSimulation(simulations);
    f.chain.nodes[1]->addChild(move, brother);
    brothers[move] = brother;
  }
  f.run(*makeUpdator(s));
  expectCells(f,
              {{3, A, 0, 1}, {3, C, 0, 1}, {3, D, 0, 1}, {2, B, 1, 1}, {2, X, 1, 1}, {2, W, 1, 1}, {1, A, 0, 1},
               {1, C, 0, 1}, {1, D, 0, 1}, {0, B, 1, 1}, {0, X, 1, 1}, {0, W, 1, 1}},
              {0, 1, 2, 3});
  for (int l : {B, X, W}) {
    EXPECT_FLOAT_EQ(brothers[A]->nodeUrgency()[l], 0.5f + 0.5f) << l;
    EXPECT_FLOAT_EQ(brothers[A]->nodeValue()[3 + l], 1.5f) << l;
    EXPECT_FLOAT_EQ(brothers[C]->nodeValue()[3 + l], 1.0f) << l;
    EXPECT_FLOAT_EQ(brothers[B]->nodeValue()[3 + l], 1.0f) << l;
  }
  EXPECT_FLOAT_EQ(brothers[A]->nodeValue()[3 + C], 1.0f); // white's own moves are not given
  for (auto& [move, brother] : brothers)
    QuickGobanNodeMemoryManagement::free(brother);
}

// Formula 3 with lambdaForAMAF2 0.5 and a depth limit of 3: nodes 3, 2, 1 credit their side's
// playout moves with weights 1, 0.5, 0.25; each builds its pair table with the full result.
TEST(BackUpFormulas, FormulaThreeKeepsThePairTable)
{
  Settings s;
  s.formula = 3;
  s.lambda2 = 0.5;
  s.depthLimit = 3;
  Fixture f;
  f.run(*makeUpdator(s));
  expectCells(f,
              {{3, A, 0, 1}, {3, C, 0, 1}, {3, D, 0, 1}, {2, B, 0.5f, 0.5f}, {2, X, 0.5f, 0.5f},
               {2, W, 0.5f, 0.5f}, {1, A, 0, 0.25f}, {1, C, 0, 0.25f}, {1, D, 0, 0.25f}},
              {1, 2, 3});
  EXPECT_EQ(f.chain.nodes[0]->getStats().getNbStats(), 0);
  for (int i = 1; i < 4; i++)
    EXPECT_EQ(f.chain.nodes[i]->getStats().getNbStats(), 2 * nbLocations9) << "node " << i;
  NodeStats& black = f.chain.nodes[2]->getStats();
  auto pair = [](NodeStats& t, int m, int l) { return std::pair{t.at(2 * m, l), t.at(2 * m + 1, l)}; };
  EXPECT_EQ(pair(black, B, X), std::pair(1.0f, 1.0f)); // B then X, black won
  EXPECT_EQ(pair(black, B, W), std::pair(1.0f, 1.0f));
  EXPECT_EQ(pair(black, X, W), std::pair(1.0f, 1.0f));
  EXPECT_EQ(pair(black, W, X), std::pair(0.0f, 0.0f)); // X came before W
  EXPECT_EQ(pair(black, B, C), std::pair(0.0f, 0.0f)); // white's move
  EXPECT_EQ(black.at(2 * B, 1), 1.0f);                  // every row's discount
  NodeStats& white = f.chain.nodes[3]->getStats();
  EXPECT_EQ(pair(white, A, D), std::pair(0.0f, 1.0f)); // white lost: counted, no win
  EXPECT_EQ(pair(white, Y, A), std::pair(0.0f, 0.0f)); // the tree move Y is not a playout move

  // A second back-up adds to the table without rebuilding it.
  Fixture g;
  g.run(*makeUpdator(s));
  g.run(*makeUpdator(s));
  EXPECT_EQ(pair(g.chain.nodes[2]->getStats(), B, X), std::pair(2.0f, 2.0f));
}

TEST(BackUpFormulas, FormulaSevenAddsTheChainOfBestMoveValues)
{
  struct Case
  {
    const char* name;
    int eco, depthLimit;
    int notedAtOne;       // best move noted at node 1 (W was played)
    std::vector<float> added; // what entry 1 of nodes 0 to 3 gains
  };
  // Every played move the noted best: twice the side-view result. Node 1 noted A with value 0.3
  // (white's view): node 1 gets 0.3 besides its 0, node 0 takes the chain value 0.7 through X.
  // Without memory economy and a depth limit of 1 only node 2 is reached by the chain.
  const Case cases[] = {
      {"every move the best", 1, 1000, W, {2, 0, 2, 0}},
      {"another best move at node 1", 1, 1000, A, {1.7f, 0.3f, 2, 0}},
      {"a short chain", 0, 1, A, {1, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.formula = 7;
    s.eco = c.eco;
    s.depthLimit = c.depthLimit;
    Fixture f;
    const std::vector<std::pair<int, double>> noted = {{0, 0.0}, {X, 0.6}, {c.notedAtOne, 0.3}, {Y, 0.8}};
    for (auto [move, value] : noted)
      f.chain.path.pushHighestValue(move, value);
    f.run(*makeUpdator(s));
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(f.chain.nodes[i]->numberOfSimulation(), 1) << "node " << i;
      EXPECT_FLOAT_EQ(f.chain.nodes[i]->valueAt(1), c.added[i]) << "node " << i;
    }
  }
  Settings s;
  s.formula = 7;
  Fixture f; // no noted moves
  EXPECT_DEATH(f.run(*makeUpdator(s)), "getHighestValuesSize");
}

TEST(BackUpFormulas, FormulaTenKeepsPositionStatisticsAtTheFirstNode)
{
  Settings s;
  s.formula = 10;
  Fixture f;
  f.run(*makeUpdator(s));
  expectCells(f, amaf2Cells(1), {0, 1, 2, 3});
  NodeStats& rows = f.chain.nodes[0]->getStats();
  ASSERT_EQ(rows.getNbStats(), 5);
  for (int row = 0; row < 4; row++)
    EXPECT_EQ(rows.at(row, 0), 1) << row;
  EXPECT_EQ(rows.at(4, 0), 0);
  // Black's moves for the first node (black): B at playout position 1, X at 3 and in the tree at
  // 1, W at 5, Y in the tree at 3; the result 1.
  struct Stat
  {
    int location;
    float sum, t, tt, ut, n;
  };
  for (const Stat& st : {Stat{B, 1, 1, 1, 1, 1}, Stat{X, 2, 4, 10, 4, 2}, Stat{W, 1, 5, 25, 5, 1},
                         Stat{Y, 1, 3, 9, 3, 1}, Stat{A, 0, 0, 0, 0, 0}}) {
    const float got[] = {rows.at(0, st.location), rows.at(1, st.location), rows.at(2, st.location),
                         rows.at(3, st.location), rows.at(4, st.location)};
    const float expected[] = {st.sum, st.t, st.tt, st.ut, st.n};
    for (int r = 0; r < 5; r++)
      EXPECT_EQ(got[r], expected[r]) << "row " << r << " at " << st.location;
  }
}

TEST(BackUpFormulas, HelpersOfTheFormulas)
{
  for (double lambda : {1.0, 3.0}) {
    Settings s;
    s.lambda = lambda;
    auto u = makeUpdator(s);
    EXPECT_DOUBLE_EQ(u->sigmoid(0), 0.5);
    EXPECT_DOUBLE_EQ(u->sigmoidDerivative(0), lambda / 4);
    EXPECT_NEAR((u->sigmoid(1e-6) - u->sigmoid(-1e-6)) / 2e-6, u->sigmoidDerivative(0), 1e-6);
  }

  // The gain over the first node from step i up with coefForTerritoryScore (10) simulations.
  Settings s;
  s.coefTerritory = 10;
  s.alpha = 2;
  auto u = makeUpdator(s);
  Chain chain(4, 4, treeMoves);
  const int counts[] = {100, 40, 8, 4};
  const float sums[] = {60, 10, 2, 3}; // black's rates 0.6, 0.75, 0.25, 0.25
  for (int i = 0; i < 4; i++) {
    chain.nodes[i]->setNumberOfSimulation(counts[i]);
    chain.nodes[i]->setValueAt(1, sums[i]);
  }
  // From step 2 the anchor is node 1 (40 simulations); node 3 lies below the walk.
  EXPECT_DOUBLE_EQ(u->addGainOverAncestor(chain.nodes[3], chain.path, 2, 0.1), 0.1 + 2 * (0.25 - 0.75));
  EXPECT_DOUBLE_EQ(u->addGainOverAncestor(chain.nodes[1], chain.path, 3, 0.1), 0.1); // the anchor itself
  EXPECT_DOUBLE_EQ(u->addGainOverAncestor(chain.nodes[2], chain.path, 3, 0.1), 0.1); // met before the anchor
  EXPECT_DOUBLE_EQ(u->addGainOverAncestor(chain.nodes[3], chain.path, 9, 0.1), 0.1); // the last step: itself
  EXPECT_DOUBLE_EQ(u->addGainOverAncestor(chain.nodes[0], chain.path, -1, 0.1), 0.1);
  chain.nodes[3]->setNumberOfSimulation(0);
  EXPECT_DOUBLE_EQ(u->addGainOverAncestor(chain.nodes[3], chain.path, 2, 0.1), 0.1); // no simulation: no rate

  // The zone test: an empty zone accepts everything; a point is next to the zone, not in it.
  Goban goban = ZelkTest::board(9);
  GobanNode* node = chain.nodes[0];
  EXPECT_TRUE(u->isNextToNodeBitmap(goban, node, X));
  node->prepareBitmapNeighborhood();
  EXPECT_TRUE(u->isNextToNodeBitmap(goban, node, X));
  GobanBitmap::setBitValue(node->bitmap(), X, true);
  EXPECT_FALSE(u->isNextToNodeBitmap(goban, node, X));
  EXPECT_TRUE(u->isNextToNodeBitmap(goban, node, point(4, 5)));
  EXPECT_FALSE(u->isNextToNodeBitmap(goban, node, point(5, 5)));
  GobanBitmap::setBitValue(node->bitmap(), X, false);
  GobanBitmap::setBitValue(node->bitmap(), A, true);
  EXPECT_TRUE(u->isNextToNodeBitmap(goban, node, B)); // neighbours on the border are skipped
}

TEST_F(FastBoardSetUp, FormulaElevenCreditsTheSkillAdjustedResult)
{
  Goban goban = ZelkTest::board(9);
  FastBoard::initiateBoardForThread(goban);
  for (double score : {10.0, 3.0}) {
    SCOPED_TRACE(score);
    Settings s;
    s.formula = 11;
    Fixture f;
    f.run(*makeUpdator(s), score);
    // coefTwice 0: v = 0.8 (r - 0.5) + 0.5, 0.9 for a black win and 0.1 for a loss.
    const float v = score > 7.5 ? 0.9f : 0.1f;
    std::vector<Cell> cells;
    for (const Cell& c : amaf2Cells(1))
      cells.push_back({c.node, c.location, c.node % 2 == 0 ? v : 1 - v, c.count});
    expectCells(f, cells, {0, 1, 2, 3});
    // The points the first node did not count: v and 1 in rows 0 and 1.
    NodeStats& rows = f.chain.nodes[0]->getStats();
    EXPECT_FLOAT_EQ(rows.at(0, A), v);
    EXPECT_EQ(rows.at(1, A), 1);
    for (int l : {X, W, Y, B})
      EXPECT_EQ(rows.at(1, l), 0) << l;
  }
}

TEST_F(FastBoardSetUp, TheNodeScoreLearnsOutsideItsZoneAndWidensIt)
{
  Goban goban = ZelkTest::board(9);
  FastBoard::initiateBoardForThread(goban); // an empty board: nobody owns anything
  Settings s;
  s.betaTerritory = 10;
  s.coefTerritory = 1000;
  auto u = makeUpdator(s);
  Chain chain(1, 1, {beforeRoot});
  GobanNode* node = chain.nodes[0];
  node->prepareBitmapNeighborhood();
  GobanBitmap::setBitValue(node->bitmap(), X, true);
  // Score 0 against komi -1 wins for black, and that is what was learnt (Y = 0 outside the zone).
  EXPECT_EQ(u->scoreForThisNode(goban, node, 1.0, -1), 1.0);
  EXPECT_EQ(u->getDisagreements(), 0);
  // A lost result disagrees with the score: not learnt. Below the window the result itself,
  // inside it the learnt probability of winning.
  node->setNumberOfSimulation(5);
  EXPECT_EQ(u->scoreForThisNode(goban, node, 0.0, -1), 0.0);
  node->setNumberOfSimulation(500);
  EXPECT_NEAR(u->scoreForThisNode(goban, node, 0.0, -1), 1.0, 1e-4);
  EXPECT_EQ(u->getDisagreements(), 2);
  EXPECT_EQ(node->getStats().at(1, 0), 1); // one sample

  // alphaUpdate -1: any correlation widens the zone once 101 samples are in.
  Settings widening = s;
  widening.alpha = -1;
  auto w = makeUpdator(widening);
  Chain other(1, 1, {beforeRoot}, 700);
  GobanNode* zoned = other.nodes[0];
  zoned->prepareBitmapNeighborhood();
  GobanBitmap::setBitValue(zoned->bitmap(), X, true);
  for (int i = 0; i < 100; i++)
    w->scoreForThisNode(goban, zoned, 1.0, -1);
  EXPECT_EQ(zoned->bitmapNeighborhoodSize(), 1);
  w->scoreForThisNode(goban, zoned, 1.0, -1);
  EXPECT_EQ(zoned->getStats().getNbStats(), 0);
  EXPECT_EQ(zoned->bitmapNeighborhoodSize(), 5);
  for (int l : {point(3, 4), point(5, 4), point(4, 3), point(4, 5)})
    EXPECT_TRUE(GobanBitmap::getBitValue(zoned->bitmap(), l)) << l;
  w->scoreForThisNode(goban, zoned, 1.0, -1);
  EXPECT_EQ(zoned->getStats().getNbStats(), 2); // learning starts again
}

} // namespace backup_formulas_test
