// Eight workers back up simulations through one path at once, without any lock, while a reader
// follows the statistics as the tree policy would: no count or sum is lost, and no race; also
// with each worker's credits to the first nodes batched as a multi-worker search batches them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "backup_helpers.h"
#include "tree/amafbatch_zk.h"
#include "board/goban_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using ZelkTest::point;

// One namespace per file: the files of a folder are compiled together.
namespace stress_backup_test {

namespace {

constexpr int nbThreads = 8;
constexpr int nbBackUps = 5000; // per worker; half of them black wins

class StressBackUp : public testing::TestWithParam<bool>
{
};

TEST_P(StressBackUp, EightWorkersLoseNoUpdate)
{
  const bool batched = GetParam();
  const int A = point(0, 0), B = point(0, 1), C = point(3, 3), X = point(4, 4), W = point(6, 6);
  ZelkTest::Chain chain(4, 3, {0, X, W, C});
  GoGameTree tree;
  Goban goban(9, 9);
  UCTUpdatorGlobal updator(4, 0.0, 1.0, 1, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 1.0, 0.0, 15, 0, 0, 0, 1, 0, 1000, 1000, 1,
                           1, 2);
  FastSmallVector<int, true> playout; // the leaf has white to play
  for (int e : {-A, +B})
    playout.push_back(e);
  const std::vector<int> treeMoves = {point(8, 8), X, W, C};

  std::atomic<bool> done{false};
  std::thread reader([&] {
    double seen = 0;
    while (!done.load()) {
      for (GobanNode* node : chain.nodes) {
        seen += node->numberOfSimulation() + node->valueAt(1);
        if (node->nodeUrgency().size() > 0)
          seen += node->nodeUrgency().load(B) / (node->valueAt(3 + B) + 1e-10);
      }
    }
    EXPECT_GE(seen, 0);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < nbThreads; t++)
    workers.emplace_back([&] {
      std::vector<int> stamps(ZelkTest::nbLocations9, 0);
      std::vector<int> descent;
      PathAmafBatches batches;
      for (int k = 0; k < nbBackUps; k++) {
        stamps[0] += 3; // the playout's own step
        if (batched)
          batches.follow(chain.path);
        updator.updateAllInOne(nullptr, tree, chain.path, goban, k % 2 ? 10 : 5, 7.5, playout, stamps, descent,
                               treeMoves, batched ? &batches : nullptr);
        if (batched)
          batches.flushDue(false);
      }
      batches.stop();
    });
  for (std::thread& w : workers)
    w.join();
  done = true;
  reader.join();

  const int n = nbThreads * nbBackUps;
  for (int i = 0; i < 4; i++) {
    GobanNode* node = chain.nodes[i];
    EXPECT_EQ(node->numberOfSimulation(), n) << "node " << i;
    EXPECT_EQ(node->valueAt(1), float(n / 2)) << "node " << i; // each side wins half
  }
  // Own-colour moves: X and B for the black nodes 0 and 2 (C also for 0), W and A for node 1.
  struct Credit {
    int node, location;
  };
  for (Credit c : std::vector<Credit>{{0, X}, {0, C}, {0, B}, {1, W}, {1, A}, {2, C}, {2, B}}) {
    GobanNode* node = chain.nodes[c.node];
    EXPECT_EQ(node->valueAt(3 + c.location), float(1 + n)) << "node " << c.node << " at " << c.location;
    EXPECT_EQ(node->nodeUrgency().load(c.location), float(0.5 + n / 2)) << "node " << c.node;
  }
  EXPECT_EQ(chain.nodes[0]->valueAt(3 + A), 1.0f);
  EXPECT_EQ(chain.nodes[1]->valueAt(3 + B), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Credits, StressBackUp, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Batched" : "Direct"; });

} // namespace

} // namespace stress_backup_test
