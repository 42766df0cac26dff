// The statistics back-ups of the main back-up (territory, eyes, formula 8's capture table), the
// move values read from the statistics, and the correlation dump, on small hand-made paths of
// 9x9 nodes (black to play at the root, sides alternating).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backup_helpers.h"
#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "fastboard/fastboard_zk.h"
#include "scratchfolder.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using ZelkTest::Chain;
using ZelkTest::nbLocations9;
using ZelkTest::point;

// One namespace per file: the files of a folder are compiled together.
namespace backup_statistics_test {

namespace {

struct Settings
{
  int formula = 0, eco = 0, territories = 0, eyes = 0, updatorMode = 1;
  double coefTwice = 0.0, coefTerritory = 0.0, betaTerritory = 1.0;
};

std::unique_ptr<UCTUpdatorGlobal> makeUpdator(const Settings& s)
{
  return std::make_unique<UCTUpdatorGlobal>(0, 0.0, 0.0, 1, 0, 1.0, s.eyes, 1.0, 1.0, 0, s.coefTwice,
                                            s.betaTerritory, s.coefTerritory, 0, s.formula, s.territories, 0, s.eco,
                                            0, 1000, 1000, s.updatorMode, 1, 2);
}

// Rows of a node's statistics, first row count and the value of every other cell.
void setRows(GobanNode* node, int rows, const std::vector<std::pair<float, float>>& countAndCells)
{
  NodeStats& stats = node->getStats();
  stats.growRows(rows, 1.0);
  for (int r = 0; r < (int)countAndCells.size(); r++) {
    stats.at(r, 0) = countAndCells[r].first;
    for (int l = 2; l < nbLocations9; l++)
      stats.at(r, l) = countAndCells[r].second;
  }
}

// The arguments a back-up passes on to the dispatcher.
struct Passed
{
  explicit Passed(int pathLength, const std::vector<int>& moves) : treeMoves(moves)
  {
    stamps.assign(nbLocations9, 0);
    treeMoves.resize(pathLength, 0);
  }
  FastSmallVector<int, true> playout;
  std::vector<int> stamps, descent, treeMoves;
};

using CaptureSetUp = ZelkTest::FastBoardSetUp;

} // namespace

// --- move values -------------------------------------------------------------------------------

TEST(MoveValues, ModeZeroFromTheAllMovesAsFirstCells)
{
  ZelkTest::board(9);
  Chain chain(1, 1, {0});
  GobanNode* node = chain.nodes[0];
  const int threeOfFour = point(0, 0), noCount = point(0, 1), excluded = point(0, 2), negative = point(0, 3);
  node->nodeUrgency()[threeOfFour] = 3;
  node->nodeValue()[3 + threeOfFour] = 4;
  node->nodeValue()[3 + noCount] = 0;
  node->nodeUrgency()[excluded] = 0;
  node->nodeUrgency()[negative] = -1;
  auto u = makeUpdator({});

  // A longer vector is cut to the board's cells; its pass and border cells keep their values.
  std::vector<double> values(200, 7.0);
  u->initializeMoveValues(0, node, values);
  ASSERT_EQ(values.size(), (size_t)nbLocations9);
  EXPECT_DOUBLE_EQ(values[threeOfFour], 1.25); // 3/4 + 1/sqrt(4): values above 1 occur
  EXPECT_DOUBLE_EQ(values[point(4, 4)], 0.5 + 1.0); // the prior: 0.5 won of 1
  for (int l : {noCount, excluded, negative})
    EXPECT_DOUBLE_EQ(values[l], 0.5) << l;
  EXPECT_EQ(values[0], 7.0);
  EXPECT_EQ(values[5], 7.0); // a border cell
  // A shorter one gains cells of 0.
  std::vector<double> shorter(3, 7.0);
  u->initializeMoveValues(0, node, shorter);
  EXPECT_EQ(shorter[0], 7.0);
  EXPECT_EQ(shorter[nbLocations9 - 1], 0.0);

  // Modes 1 and 2: 1 where the urgency is above 0, else 0.
  for (int mode : {1, 2}) {
    std::vector<double> base;
    u->initializeMoveValues(mode, node, base);
    ASSERT_EQ(base.size(), (size_t)nbLocations9);
    EXPECT_EQ(base[threeOfFour], 1.0);
    EXPECT_EQ(base[excluded], 0.0);
    EXPECT_EQ(base[negative], 0.0);
  }
  EXPECT_DEATH(u->initializeMoveValues(5, node, values), "\"0\"|0");
  EXPECT_DEATH(u->initializeMoveValues(0, nullptr, values), "node");
}

TEST(MoveValues, EyeModesReadTheFirstAncestorWithBothRowsAboveTen)
{
  ZelkTest::board(9);
  // Path 0 (root) - 1 - 2 - 3; the eye values of node 3 are asked.
  Chain chain(4, 4, {0, point(4, 4), point(5, 5), point(6, 6)});
  auto u = makeUpdator({});
  std::vector<double> values;

  // Nothing qualifies (the root's rich rows never count): 0.5 on the board, 0 elsewhere.
  setRows(chain.nodes[0], 2, {{50, 25}, {50, 5}});
  u->initializeMoveValues(3, chain.nodes[3], values);
  ASSERT_EQ(values.size(), (size_t)nbLocations9);
  EXPECT_EQ(values[point(0, 0)], 0.5);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[5], 0.0);

  // Node 2 counts 11 black and only 10 white records: passed over for node 1 (20 and 20).
  setRows(chain.nodes[2], 2, {{11, 11}, {10, 0}});
  setRows(chain.nodes[1], 2, {{20, 5}, {20, 15}});
  chain.nodes[1]->nodeUrgency()[point(0, 0)] = 0; // the ancestor's urgency decides
  u->initializeMoveValues(3, chain.nodes[3], values);
  EXPECT_NEAR(values[point(3, 3)], 0.25, 1e-6);
  EXPECT_EQ(values[point(0, 0)], 0.5);
  EXPECT_EQ(values[0], 0.0);
  u->initializeMoveValues(4, chain.nodes[3], values);
  EXPECT_NEAR(values[point(3, 3)], 0.75, 1e-6);

  // The node itself can be the source.
  setRows(chain.nodes[3], 2, {{12, 12}, {12, 0}});
  u->initializeMoveValues(3, chain.nodes[3], values);
  EXPECT_NEAR(values[point(3, 3)], 1.0, 1e-6);
}

TEST(MoveValues, FirstAncestorWithStats)
{
  ZelkTest::board(9);
  Chain chain(3, 3, {0, point(4, 4), point(5, 5)});
  auto u = makeUpdator({});
  setRows(chain.nodes[0], 1, {{100, 1}});
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[2], 0, 10), nullptr); // never the root
  setRows(chain.nodes[2], 1, {{10, 1}});
  setRows(chain.nodes[1], 2, {{11, 1}, {11, 1}});
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[2], 0, 10), chain.nodes[1]); // 10 is not above 10
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[2], 0, 9), chain.nodes[2]);
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[2], 2, 0), nullptr); // no row 2 anywhere

  // A repetition links the root below node 2: the walk stops instead of circling.
  chain.nodes[2]->addChild(point(7, 7), chain.nodes[0]);
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[2], 0, 50), chain.nodes[0]); // a father now
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[2], 0, 200), nullptr);
  EXPECT_EQ(u->firstAncestorWithStats(chain.nodes[1], 2, 0), nullptr);
  chain.nodes[0]->removeFather(chain.nodes[2]);
}

// --- territory and eye back-ups ----------------------------------------------------------------

namespace {

// Path root (black) - 1 (white) - 2 (black); black owns rows 0 to 4, white rows 5 to 8 (9 for
// black). The plain back-up of updatorMode 0 shows the score it was given: the root's result sum
// grows by score / 162 + 0.5.
struct TerritoryFixture
{
  TerritoryFixture() : chain(3, 3, {0, point(4, 4), point(5, 5)}), passed(3, {0, point(4, 4), point(5, 5)})
  {
    goban = ZelkTest::board(9);
    territory.assign(nbLocations9, 0);
    for (int row = 0; row < 9; row++)
      for (int column = 0; column < 9; column++)
        territory[point(row, column)] = row < 5 ? 1 : -1;
    for (GobanNode* node : chain.nodes)
      node->setNumberOfSimulation(10);
  }
  // The score the plain back-up received.
  double run(UCTUpdatorGlobal& u, double komi = 7.5)
  {
    const float before = chain.nodes[0]->nodeValue()[1];
    u.update(tree, chain.path, territory, goban, komi, passed.playout, passed.stamps, passed.descent,
             passed.treeMoves);
    return (chain.nodes[0]->nodeValue()[1] - before - 0.5) * 162;
  }
  Chain chain;
  Passed passed;
  GoGameTree tree;
  Goban goban{9, 9};
  std::vector<int> territory;
};

Settings territorySettings(double coef)
{
  Settings s;
  s.territories = 10;
  s.updatorMode = 0;
  s.coefTerritory = coef;
  return s;
}

} // namespace

TEST(TerritoryBackUp, RecordsOwnersAndMixesTheReferenceAverages)
{
  // No node has records yet: rows made, no reference, the plain sum.
  {
    TerritoryFixture f;
    auto u = makeUpdator(territorySettings(1.0));
    EXPECT_NEAR(f.run(*u), 9, 1e-3);
    for (int i : {0, 1})
      EXPECT_EQ(f.chain.nodes[i]->getStats().at(0, point(0, 0)), 1) << i;
    EXPECT_EQ(f.chain.nodes[2]->getStats().getNbStats(), 0); // the last node is never recorded
    EXPECT_EQ(u->getEstimatedBlackWins(), 1);
  }
  // Node 1 reaches 5 records (not a reference), the root 6: the root's averages replace every
  // owner (coefficient 1). Root cells -5 everywhere: black points (-5+1)/6, white ones -1.
  {
    TerritoryFixture f;
    setRows(f.chain.nodes[1], 1, {{4, 4}});
    setRows(f.chain.nodes[0], 1, {{5, -5}});
    auto u = makeUpdator(territorySettings(1.0));
    EXPECT_NEAR(f.run(*u), 45 * (-4.0 / 6) - 36, 1e-3);
    EXPECT_EQ(u->getEstimatedBlackWins(), 0);
  }
  // The zone bitmap of the deepest path node keeps its points' own owners: black's rows here.
  {
    TerritoryFixture f;
    setRows(f.chain.nodes[0], 1, {{5, -5}});
    GobanNode* zoned = f.chain.nodes[1];
    zoned->prepareBitmapNeighborhood();
    for (int row = 0; row < 5; row++)
      for (int column = 0; column < 9; column++)
        GobanBitmap::setBitValue(zoned->bitmap(), point(row, column), true);
    auto u = makeUpdator(territorySettings(0.5));
    // White points: 0.5 (-1) + 0.5 (-6/6); black points their own +1.
    EXPECT_NEAR(f.run(*u), 45 - 36, 1e-3);
  }
  // Nodes below the threshold are neither recorded nor references.
  {
    TerritoryFixture f;
    setRows(f.chain.nodes[0], 1, {{5, -5}});
    f.chain.nodes[0]->setNumberOfSimulation(9);
    auto u = makeUpdator(territorySettings(1.0));
    EXPECT_NEAR(f.run(*u), 9, 1e-3);
    EXPECT_EQ(f.chain.nodes[0]->getStats().at(0, 0), 5);
  }
}

TEST(TerritoryBackUp, WinCounterAndTheRootReport)
{
  TerritoryFixture f;
  auto u = makeUpdator(territorySettings(0.0));
  setRows(f.chain.nodes[1], 1, {{998, 0}}); // a reference from the first back-up on
  setRows(f.chain.nodes[0], 1, {{998, 0}});
  ::testing::internal::CaptureStdout();
  f.run(*u, 9.0); // an estimate equal to komi is a loss
  f.run(*u);
  f.run(*u);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(u->getEstimatedBlackWins(), 2);
  // Printed once, at the root's 1000th record, with the wins counted then.
  EXPECT_EQ(out, "Estimate the position as: 0.001000 for black\n");
}

TEST(EyeBackUp, RecordsBothColoursAndPassesTheScore)
{
  TerritoryFixture f;
  Settings s;
  s.eyes = 10;
  s.updatorMode = 0;
  auto u = makeUpdator(s);
  std::vector<int> black(nbLocations9, 0), white(nbLocations9, 0);
  black[point(1, 1)] = 2;
  white[point(7, 7)] = 1;
  f.chain.nodes[1]->setNumberOfSimulation(9);
  u->updateWithNodeStats(f.tree, f.chain.path, black, white, f.goban, 20, 7.5, f.passed.playout, f.passed.stamps,
                         f.passed.descent, f.passed.treeMoves);
  NodeStats& root = f.chain.nodes[0]->getStats();
  ASSERT_EQ(root.getNbStats(), 2);
  EXPECT_EQ(root.at(0, 0), 1);
  EXPECT_EQ(root.at(0, point(1, 1)), 2);
  EXPECT_EQ(root.at(1, point(7, 7)), 1);
  EXPECT_EQ(f.chain.nodes[1]->getStats().getNbStats(), 0); // below the threshold
  EXPECT_EQ(f.chain.nodes[2]->getStats().getNbStats(), 0); // the last node
  EXPECT_NEAR(f.chain.nodes[0]->nodeValue()[1], 20.0 / 162 + 0.5, 1e-6);
  EXPECT_DEATH(u->updateWithNodeStats(f.tree, f.chain.path, std::vector<int>(10), white, f.goban, 20, 7.5,
                                      f.passed.playout, f.passed.stamps, f.passed.descent, f.passed.treeMoves),
               "int\\(v.size\\(\\)\\)>=size");
}

// --- formula 8 ---------------------------------------------------------------------------------

// Path root (black) - 1 (white) reached by black X; playout white A, black B. After the playout
// black's X and white's A stand, black's B was captured:
//   column  0 1 . . 4
//   row 0   O . . . .      A = (0,0) white, B = (0,1) empty
//   row 4   . . . . X      X = (4,4) black
TEST_F(CaptureSetUp, CaptureTableAndCaptureWeightedCredits)
{
  const int A = point(0, 0), B = point(0, 1), X = point(4, 4);
  Goban goban = ZelkTest::board(9);
  goban.playMoveOnGoban(X);
  goban.playMoveOnGoban(A);
  FastBoard::initiateBoardForThread(goban);
  const FastBoard* board = FastBoard::getBoardForThread();

  Chain chain(2, 2, {0, X});
  Passed passed(2, {0, X});
  passed.playout.push_back(-A);
  passed.playout.push_back(+B);
  Settings s;
  s.formula = 8;
  s.coefTwice = 0.5;
  s.coefTerritory = 100; // nodes of at most 100 simulations weigh the capture value 0.5
  auto u = makeUpdator(s);
  GoGameTree tree;
  u->update(nullptr, tree, chain.path, goban, 10, 7.5, passed.playout, passed.stamps, passed.descent,
            passed.treeMoves);

  GobanNode* root = chain.nodes[0];
  GobanNode* child = chain.nodes[1];
  // Black won (v 1 at the root, 0 at the white node): X kept 1 * 0.5 + 1 * 0.5, B 0.5 + 0, A (white
  // node) 0 + 1 * 0.5; each over the prior 0.5 won of 1.
  EXPECT_FLOAT_EQ(root->nodeUrgency()[X], 1.5);
  EXPECT_FLOAT_EQ(root->nodeUrgency()[B], 1.0);
  EXPECT_FLOAT_EQ(root->nodeValue()[3 + B], 2.0);
  EXPECT_FLOAT_EQ(child->nodeUrgency()[A], 1.0);
  // The root sums the capture values and counts its credits.
  NodeStats& rows = root->getStats();
  ASSERT_EQ(rows.getNbStats(), 11);
  EXPECT_EQ(rows.at(5, X), 1);
  EXPECT_EQ(rows.at(5, B), 0);
  EXPECT_EQ(rows.at(6, B), 1);
  EXPECT_EQ(child->getStats().at(6, A), 0);
  // Ownership: X black (v and 1 in rows 2 and 3), A white and the empty points elsewhere.
  EXPECT_EQ(rows.at(2, X), 1);
  EXPECT_EQ(rows.at(3, X), 1);
  EXPECT_EQ(rows.at(9, A), 1);
  EXPECT_EQ(rows.at(10, B), 1);
  EXPECT_EQ(child->getStats().at(2, X), 0); // white's view of a black win
  EXPECT_EQ(child->getStats().at(3, X), 1);
  for (int r : {1, 3, 8, 10})
    EXPECT_EQ(rows.at(r, 0), 1) << r;
  // Row 4 marks a table just made: cells 3 to 9 * 11 + 1.
  EXPECT_EQ(rows.at(4, 3), 2.0f);
  EXPECT_EQ(rows.at(4, 100), 2.0f);
  EXPECT_EQ(rows.at(4, 101), 0.0f);

  // The capture values themselves: the pass and a node without the table know nothing.
  EXPECT_EQ(u->captureEstimate(0, goban, board, root), 0.5);
  EXPECT_EQ(u->captureEstimate(X, goban, board, root), 1.0);
  EXPECT_EQ(u->captureEstimate(A, goban, board, root), 0.0); // white's stone is not black's
  EXPECT_EQ(u->captureEstimate(A, goban, board, child), 1.0);
  Chain bare(1, 1, {0}, 900);
  setRows(bare.nodes[0], 10, {});
  EXPECT_EQ(u->captureEstimate(X, goban, board, bare.nodes[0]), 0.5);

  // A second back-up finds the table: no new marks, counts go on.
  rows.at(4, 3) = 0;
  u->update(nullptr, tree, chain.path, goban, 10, 7.5, passed.playout, passed.stamps, passed.descent,
            passed.treeMoves);
  EXPECT_EQ(rows.at(4, 3), 0.0f);
  EXPECT_EQ(rows.at(1, 0), 2);
}

TEST_F(CaptureSetUp, CaptureBackUpUnderMemoryEconomyAndDepthLimit)
{
  const int X = point(4, 4);
  Goban goban = ZelkTest::board(9);
  FastBoard::initiateBoardForThread(goban);
  // A node with 5 rows of another user's is completed to 11 and marked; the last node is left
  // alone under memory economy.
  Chain chain(3, 3, {0, X, point(5, 5)});
  setRows(chain.nodes[1], 5, {});
  Passed passed(3, {0, X, point(5, 5)});
  Settings s;
  s.formula = 8;
  s.eco = 1;
  auto u = makeUpdator(s);
  GoGameTree tree;
  u->update(nullptr, tree, chain.path, goban, 10, 7.5, passed.playout, passed.stamps, passed.descent,
            passed.treeMoves);
  EXPECT_EQ(chain.nodes[1]->getStats().getNbStats(), 11);
  EXPECT_EQ(chain.nodes[1]->getStats().at(4, 3), 2.0f);
  EXPECT_EQ(chain.nodes[2]->getStats().getNbStats(), 0);
  EXPECT_FLOAT_EQ(chain.nodes[0]->nodeUrgency()[X], 1.5); // a = 0: the plain result
  EXPECT_EQ(chain.nodes[0]->getStats().at(6, X), 1);
}

// --- start-up refusals -------------------------------------------------------------------------

TEST(StatisticsBackUps, ConfigurationRefusals)
{
  struct Case
  {
    int formula, territories, eyes, fastBoard, selectorFormula;
    bool refused;
  };
  const Case cases[] = {
      {8, 0, 0, 3, 4, false},  {8, 0, 0, 0, 4, true},  {8, 0, 1, 3, 4, true},  {8, 0, 0, 3, 21, true},
      {8, 1, 0, 3, 4, true},   {0, 1, 0, 0, 4, false}, {0, 0, 1, 0, 4, false}, {0, 1, 0, 3, 4, true},
      {0, 0, 1, 3, 4, true},   {3, 1, 0, 0, 4, true},  {10, 0, 1, 3, 4, true}, {0, 1, 0, -1, 4, false},
  };
  for (const Case& c : cases) {
    const char* why = UCTUpdatorGlobal::configurationError(0, c.formula, 1, 0, 1.0, 1, c.territories, c.eyes,
                                                           c.fastBoard, c.selectorFormula);
    EXPECT_EQ(why != nullptr, c.refused) << "formula " << c.formula << " territories " << c.territories << " eyes "
                                         << c.eyes << " fast board " << c.fastBoard << ": "
                                         << (why ? why : "accepted");
  }
}

// --- correlation dump --------------------------------------------------------------------------

TEST(CorrelationDump, FourFilesOfOneLine)
{
  auto u = makeUpdator({});
  const Testing::ScratchFolder scratch("correlations");
  const std::string prefix = scratch.file("zelk_correlations");
  auto read = [&](const char* suffix) {
    std::ifstream in(prefix + suffix);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  ASSERT_TRUE(u->saveCorrelationData(prefix.c_str()));
  for (const char* suffix : {"_cla", "_aaf", "_claN", "_aafN"})
    EXPECT_EQ(read(suffix), "") << suffix;

  std::vector<double> x, y;
  for (int i = 0; i < 11; i++) {
    x.push_back(i);
    y.push_back(2 * i + 1);
  }
  u->claSeriesX = {x, std::vector<double>(x.begin(), x.end() - 1)};
  u->claSeriesY = {y, std::vector<double>(y.begin(), y.end() - 1)};
  u->aafSeriesX = {x};
  u->aafSeriesY = {std::vector<double>(y.rbegin(), y.rend())};
  u->claSeriesN = {{1, 2, 6}, {}};
  ASSERT_TRUE(u->saveCorrelationData(prefix.c_str()));
  EXPECT_EQ(read("_cla"), "1.000000 -2 "); // 11 values correlate, 10 do not
  EXPECT_EQ(read("_aaf"), "-1.000000 ");
  EXPECT_EQ(read("_claN"), "3.000000 0.000000 ");
  EXPECT_EQ(read("_aafN"), "");
  for (const char* suffix : {"_cla", "_aaf", "_claN", "_aafN"})
    std::remove((prefix + suffix).c_str());

  EXPECT_FALSE(u->saveCorrelationData("/nonexistent-directory/zelk"));
}

} // namespace backup_statistics_test
