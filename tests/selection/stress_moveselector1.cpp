// Eight workers share one MoveSelector1 under formula 17, each choosing in two nodes of its own
// that stay up to date: every choice is the meta-bandit's choice of that node, never one made by
// another worker or in the worker's other node.
#include <atomic>
#include <thread>

#include "selection/moveselector1_zk.h"
#include "selection_helpers.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace stress_moveselector1 {

namespace {

constexpr int nbWorkers = 8;
constexpr int nbRounds = 400;

struct WorkerNodes
{
  GobanNode* nodes[2];
  Location expected[2]; // the better of the two child moves of each node
};

// A node of 20 simulations with two children, good (won 7 of 10 by the side choosing) and poor
// (4 of 10); the plain rates (p2 0) make the meta-bandit take good.
GobanNode* nodeWithTwoChildren(unsigned id, Location good, Location poor)
{
  GobanNode* node = fullNode(id, 9);
  node->setNumberOfSimulation(20);
  addChild(node, good, 10, 3.0, id + 1000);
  addChild(node, poor, 10, 6.0, id + 2000);
  return node;
}

void worker(MoveSelector1* selector, const WorkerNodes* mine, std::atomic<int>* wrong)
{
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::addThread();
  }
  const Goban goban(9, 9);
  for (int round = 0; round < nbRounds; round++)
    for (int k = 0; k < 2; k++)
      if (selector->selectOneMove(mine->nodes[k], goban, 1) != mine->expected[k])
        (*wrong)++;
}

} // namespace

TEST(MoveSelector1Stress, EightWorkersEachGetTheirOwnNodesMetaBanditChoice)
{
  ThreadsManagement::reset();
  useSize(9);
  MoveSelector1 selector(17, 0, 1.0, 0, 1.0, 0.0, 10000.0, 0.4, 0.25);
  std::vector<WorkerNodes> nodes(nbWorkers);
  for (int t = 0; t < nbWorkers; t++)
    for (int k = 0; k < 2; k++) {
      nodes[t].expected[k] = at(t, k * 8, 9);
      nodes[t].nodes[k] = nodeWithTwoChildren(unsigned(40000 + 10 * t + k), nodes[t].expected[k], at(t, 4, 9));
    }

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < nbWorkers; t++)
    threads.emplace_back(worker, &selector, &nodes[t], &wrong);
  for (std::thread& t : threads)
    t.join();
  ThreadsManagement::reset();
  EXPECT_EQ(wrong.load(), 0);
  for (const WorkerNodes& w : nodes)
    for (GobanNode* node : w.nodes)
      EXPECT_TRUE(node->upToDate.load()); // brought up to date once, by its first choice
}

} // namespace stress_moveselector1
