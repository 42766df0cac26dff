// The all-moves-as-first back-up of simulation schemes 1 and 2 (UCTUpdatorGlobal::updateNew): on a
// fixed path with fixed tree moves and playout record, which locations each node credits.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "backup_helpers.h"
#include "board/goban_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using ZelkTest::Chain;
using ZelkTest::nbLocations9;
using ZelkTest::point;
using ZelkTest::Snapshot;

// One namespace per file: the files of a folder are compiled together.
namespace backup_new_test {

namespace {

// Scheme 1's updator with memory economy (eco) and the depth limit as given; formula and
// avoidAMAFPreventInTree set past the start-up check (which refuses other values for scheme 1).
std::unique_ptr<UCTUpdatorGlobal> schemeOneUpdator(int eco, int depthLimit, int formula = 0, int avoid = 1)
{
  auto updator = std::make_unique<UCTUpdatorGlobal>(1, 0.0, 1.0, 1, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 1.0, 0.0, 15, 0, 0,
                                                    0, 1, 0, depthLimit, 1000, 1, 1, 2);
  updator->globalPlayerUseMemoryEconomy = eco != 0;
  updator->updateFormula = formula;
  updator->avoidAMAFPreventInTree = avoid;
  return updator;
}

const int A = point(0, 0), B = point(0, 1), C = point(0, 2), D = point(0, 3), E = point(0, 4);
const int P = point(5, 5), Q = point(7, 1), R = point(1, 7);
const int X = point(4, 4), W = point(6, 6), Y = point(2, 6), Z = point(2, 2), beforeRoot = point(8, 8);

struct Case
{
  const char* name;
  int length, initiated;      // path nodes, and how many carry full arrays
  std::vector<int> treeMoves; // [k]: the move into node k
  std::vector<int> playout;
  double score;               // komi 7.5
  int eco, depthLimit;
  std::map<int, std::set<int>> credited; // per processed node; the other nodes are left alone
};

} // namespace

// Path nodes alternate black (even) and white (odd) to play. Node 0 does not consider Z (urgency
// 0) and node 1 not Y (urgency -1). Before the back-up the playout raised the counter to 30 and
// marked B; W carries an old mark.
TEST(BackUpNew, EachNodeCreditsTheFirstLaterOccurrencesOfItsSide)
{
  const std::vector<int> alternating = {-A, +B, -C, +X, -Y, +Z, -E, +D};
  const Case cases[] = {
      {"memory economy: the last node is skipped", 4, 3, {beforeRoot, X, W, X}, alternating, 10, 1, 1000,
       {{0, {X, B, D}}, {1, {W, A, C, E}}, {2, {X, B, Z, D}}}},
      {"without memory economy the last node too", 4, 4, {beforeRoot, X, W, X}, alternating, 10, 0, 1000,
       {{0, {X, B, D}}, {1, {W, A, C, E}}, {2, {X, B, Z, D}}, {3, {A, C, Y, E}}}},
      {"a score equal to komi is a loss for black", 4, 3, {beforeRoot, X, W, X}, alternating, 7.5, 1, 1000,
       {{0, {X, B, D}}, {1, {W, A, C, E}}, {2, {X, B, Z, D}}}},
      {"depth limit 1: only the deepest node", 4, 3, {beforeRoot, X, W, X}, alternating, 10, 1, 1,
       {{2, {X, B, Z, D}}}},
      {"depth limit 0: nothing", 4, 3, {beforeRoot, X, W, X}, alternating, 10, 1, 0, {}},
      {"the root alone: its side's playout moves", 1, 1, {beforeRoot}, alternating, 10, 0, 1000, {{0, {B, X, D}}}},
      {"the root alone under memory economy: nothing", 1, 1, {beforeRoot}, alternating, 10, 1, 1000, {}},
      // White plays X after black's node 0, black plays X again after a capture: node 0 does not
      // credit it, white's node 1 credits it once.
      {"taken first by the opponent", 6, 5, {beforeRoot, P, X, Q, R, X}, {}, 10, 1, 1000,
       {{0, {P, Q}}, {1, {X, R}}, {2, {Q, X}}, {3, {R}}, {4, {X}}}},
      // Passes are skipped; a tree move played by the node's side and again in the playout is
      // credited once, from the tree.
      {"passes and a repeat in the playout", 4, 3, {beforeRoot, 0, W, X}, {-W, +X, -A}, 10, 1, 1000,
       {{0, {X}}, {1, {W, A}}, {2, {X}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chain chain(c.length, c.initiated, c.treeMoves);
    chain.nodes[0]->nodeUrgency()[Z] = 0;
    if (c.length > 1)
      chain.nodes[1]->nodeUrgency()[Y] = -1;
    // The pass cells are reset whatever they held.
    chain.nodes[0]->nodeUrgency()[0] = 0.9f;
    chain.nodes[0]->nodeValue()[3] = 7.0f;
    std::vector<Snapshot> before;
    for (GobanNode* node : chain.nodes) {
      node->upToDate.store(true);
      before.emplace_back(node);
    }
    FastSmallVector<int, true> playout;
    for (int e : c.playout)
      playout.push_back(e);
    std::vector<int> stamps(nbLocations9, 0), descent;
    stamps[0] = 30;
    stamps[B] = 30;
    stamps[W] = 12;
    GoGameTree tree;
    Goban goban(9, 9);
    // Through the dispatcher, which forwards to updateNew in schemes 1 and 2.
    schemeOneUpdator(c.eco, c.depthLimit)
        ->update(nullptr, tree, chain.path, goban, c.score, 7.5, playout, stamps, descent, c.treeMoves);

    const float blackResult = c.score > 7.5 ? 1.0f : 0.0f;
    for (int i = 0; i < c.length; i++) {
      GobanNode* node = chain.nodes[i];
      const Snapshot after(node);
      EXPECT_EQ(node->numberOfSimulation(), 0) << "node " << i;
      const auto expected = c.credited.find(i);
      const bool processed = expected != c.credited.end();
      const bool isLast = i == c.length - 1;
      EXPECT_EQ(node->upToDate.load(), !(processed || (isLast && c.eco))) << "node " << i;
      if (!processed) {
        EXPECT_EQ(after.value, before[i].value) << "node " << i;
        EXPECT_EQ(after.urgency, before[i].urgency) << "node " << i;
        continue;
      }
      const float v = i % 2 == 0 ? blackResult : 1 - blackResult;
      EXPECT_EQ(after.urgency[0], 0.5f);
      EXPECT_EQ(after.value[3], 1.0f);
      for (int l = 1; l < nbLocations9; l++) {
        const bool credited = expected->second.count(l) > 0;
        EXPECT_EQ(after.urgency[l], before[i].urgency[l] + (credited ? v : 0.0f)) << "node " << i << " at " << l;
        EXPECT_EQ(after.value[3 + l], before[i].value[3 + l] + (credited ? 1.0f : 0.0f)) << "node " << i << " at " << l;
      }
      for (int cell : {0, 1, 2})
        EXPECT_EQ(after.value[cell], before[i].value[cell]);
    }
  }
}

TEST(BackUpNew, OnlyFormulaZeroWithTreeStampsIsAccepted)
{
  Chain chain(2, 2, {beforeRoot, X});
  FastSmallVector<int, true> playout;
  std::vector<int> stamps(nbLocations9, 0), descent;
  GoGameTree tree;
  Goban goban(9, 9);
  EXPECT_DEATH(schemeOneUpdator(1, 1000, 1)->updateNew(nullptr, tree, chain.path, goban, 10, 7.5, playout, stamps,
                                                       descent, {beforeRoot, X}),
               "updateFormula==0");
  EXPECT_DEATH(schemeOneUpdator(1, 1000, 0, 0)->updateNew(nullptr, tree, chain.path, goban, 10, 7.5, playout, stamps,
                                                          descent, {beforeRoot, X}),
               "getAvoidAMAFPreventInTree\\(\\)==1");
}

} // namespace backup_new_test
