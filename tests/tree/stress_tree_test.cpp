// Eight workers grow one tree at once: they connect nodes (two move orders reach every
// grandchild), initiate them once under the node's mutex, and add to counts and cells through the
// node's atomic operations. One node per key, exact counts, and no race.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "tree/gogametree_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::testKey;

// One namespace per file: the files of a folder are compiled together.
namespace stress_tree_test {

namespace {

constexpr int nbThreads = 8;
constexpr int nbMoves = 24; // children of the root; grandchildren are unordered pairs of them

// Board point of move m on 9x9.
int loc(int m) { return (m / 9 + 1) * 11 + m % 9 + 1; }
unsigned int childKey(int m) { return 1000 + m; }
unsigned int grandchildKey(int a, int b) { return 100000 + std::min(a, b) * 100 + std::max(a, b); }

// The player's one-time initiation: flag read twice, work under the node's mutex.
void initiateOnce(GobanNode* node)
{
  if (node->isInitiated())
    return;
  std::lock_guard<std::mutex> lock(node->mutex());
  if (node->isInitiated())
    return;
  ZelkTest::initiate(node);
}

// Back-up of one simulation through a path.
void backUp(const std::vector<GobanNode*>& path, int location)
{
  for (GobanNode* node : path) {
    node->addNumberOfSimulation(1);
    node->addToValue(1, 1.0f);
    node->upToDate.store(false, std::memory_order_relaxed);
    if (node->isInitiated()) {
      node->addToValue(3 + location, 1.0f);
      node->nodeUrgency().add(location, 0.5f);
    }
  }
}

// What the move selection does at a node under its mutex while other workers link children to
// it: rebuild the n-best list and follow its entries.
void selectAt(GobanNode* node, int seed)
{
  std::lock_guard<std::mutex> lock(node->mutex());
  node->nBestSetSize(3);
  node->nBestClear();
  for (int m = 1; m <= nbMoves; m++)
    node->nBestAddValue(double((m * 7 + seed) % 11), loc(m), -1);
  for (int i = 0; i < node->nBestCount(); i++) {
    const int index = node->nBestIndex(i);
    if (index >= 0) {
      ASSERT_LT(index, node->childNode().size());
      ASSERT_EQ(node->childMove()[index], node->nBestMove(i));
    }
  }
  node->nextInfo.store(GobanNode::getNextInfo(node->nBestMove(0), node->nBestIndex(0)));
  node->upToDate.store(true);
}

void worker(GoGameTree* tree, int seed)
{
  std::vector<int> moves(nbMoves);
  for (int m = 0; m < nbMoves; m++)
    moves[m] = m + 1;
  std::mt19937 random(seed);
  std::shuffle(moves.begin(), moves.end(), random);
  GobanNode* root = tree->rootNode();
  for (int a : moves) {
    GobanNode* child = nullptr;
    tree->connectToTree(root, testKey(childKey(a)), loc(a), -1, child, true);
    initiateOnce(child);
    for (int b : moves) {
      if (b == a)
        continue;
      GobanNode* grandchild = nullptr;
      tree->connectToTree(child, testKey(grandchildKey(a, b)), loc(b), -1, grandchild, true);
      backUp({root, child, grandchild}, loc(b));
      selectAt(child, seed);
    }
  }
}

} // namespace

TEST(TreeStress, EightWorkersConnectAndBackUpWithoutLosingAnything)
{
  NodeRetireList::setSearching(true);
  GoGameTree tree(testKey(1));
  ZelkTest::initiate(tree.rootNode());
  std::vector<std::thread> threads;
  for (int t = 0; t < nbThreads; t++)
    threads.emplace_back(worker, &tree, t + 1);
  for (std::thread& t : threads)
    t.join();
  NodeRetireList::setSearching(false);
  NodeRetireList::releaseRetired();

  const int nbPairs = nbMoves * (nbMoves - 1) / 2;
  EXPECT_EQ(tree.size(), 1 + nbMoves + nbPairs);
  // Links: nbMoves under the root and two per grandchild; the second of each pair is shared.
  EXPECT_EQ(tree.nbSharedChildren(), nbPairs);
  const int simulationsPerThread = nbMoves * (nbMoves - 1);
  GobanNode* root = tree.rootNode();
  EXPECT_EQ(root->numberOfSimulation(), nbThreads * simulationsPerThread);
  EXPECT_EQ(root->valueAt(1), float(nbThreads * simulationsPerThread));
  EXPECT_EQ(root->childNode().size(), nbMoves);
  for (int a = 1; a <= nbMoves; a++) {
    GobanNode* child = tree.findNodeByKey(testKey(childKey(a)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->numberOfSimulation(), nbThreads * (nbMoves - 1));
    EXPECT_EQ(child->childNode().size(), nbMoves - 1);
    EXPECT_EQ(child->nbFathers(), 1);
    // Every later move b went through this initiated child once per thread.
    for (int b = 1; b <= nbMoves; b++)
      if (b != a) {
        EXPECT_EQ(child->valueAt(3 + loc(b)), float(nbThreads));
        EXPECT_EQ(child->nodeUrgency().load(loc(b)), 10000.0f + 0.5f * nbThreads);
      }
    for (int b = a + 1; b <= nbMoves; b++) {
      GobanNode* g = tree.findNodeByKey(testKey(grandchildKey(a, b)));
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->nbFathers(), 2);
      EXPECT_EQ(g->numberOfSimulation(), 2 * nbThreads);
      EXPECT_EQ(g->valueAt(1), float(2 * nbThreads));
    }
  }
}

// A node's initiation replaces its value array while other workers read the node's cells (a
// father's tree policy reads a child's counts) and link children to it: readers see the kept
// cells or the new ones, never a freed array, and the old array waits for quiescence.
TEST(TreeStress, ValueArrayReplacedWhileWorkersReadIt)
{
  GoGameTree tree(testKey(2));
  GobanNode* root = tree.rootNode();
  ZelkTest::initiate(root);
  GobanNode* leaf = nullptr;
  tree.connectToTree(root, testKey(3), loc(1), -1, leaf, true);
  leaf->setValueAt(1, 7.0f);
  leaf->setValueAt(2, 5.0f);
  const int fullSize = 3 + (GobanNode::height + 2) * (GobanNode::width + 2);

  NodeRetireList::setSearching(true);
  std::atomic<bool> grown{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < nbThreads - 1; t++)
    readers.emplace_back([&] {
      bool sawFull = false;
      while (!sawFull) {
        const int n = leaf->nodeValue().size();
        ASSERT_TRUE(n == 3 || n == fullSize) << n;
        ASSERT_EQ(leaf->valueAt(1), 7.0f);
        ASSERT_EQ(leaf->valueAt(2), 5.0f);
        ASSERT_EQ(leaf->valueAt(n - 1), n == 3 ? 5.0f : 0.0f);
        sawFull = grown.load(std::memory_order_acquire) && n == fullSize;
      }
    });
  {
    std::lock_guard<std::mutex> lock(leaf->mutex()); // the one-time initiation
    leaf->allocateChildArrays();
    leaf->growValueArray(fullSize);
    leaf->setInitiated(true);
  }
  grown.store(true, std::memory_order_release);
  for (int m = 2; m <= nbMoves; m++) {
    GobanNode* child = nullptr;
    tree.connectToTree(leaf, testKey(5000 + m), loc(m), -1, child, true);
  }
  for (std::thread& t : readers)
    t.join();

  EXPECT_EQ(NodeRetireList::nbRetiredArrays(), 1);
  NodeRetireList::setSearching(false);
  NodeRetireList::releaseRetired();
  EXPECT_EQ(NodeRetireList::nbRetiredArrays(), 0);
  EXPECT_EQ(leaf->childNode().size(), nbMoves - 1);
  EXPECT_EQ(tree.size(), 2 + nbMoves - 1);
}

TEST(TreeStress, BackUpsIntoANodeUnderInitiationLoseNothing)
{
  GoGameTree tree(testKey(2));
  GobanNode* root = tree.rootNode();
  ZelkTest::initiate(root);
  GobanNode* leaf = nullptr;
  tree.connectToTree(root, testKey(3), loc(1), -1, leaf, true);
  const int fullSize = 3 + (GobanNode::height + 2) * (GobanNode::width + 2);

  NodeRetireList::setSearching(true);
  std::atomic<int> started{0};
  std::atomic<int> total{0};
  std::vector<std::thread> backUps;
  for (int t = 0; t < nbThreads - 1; t++)
    backUps.emplace_back([&] {
      started.fetch_add(1);
      // Back-ups before, during and after the initiation; the sum stays far below 2^24, where a
      // float stops counting by ones.
      int adds = 0;
      for (int after = 0; after < 1000;) {
        if (adds < 200000 || leaf->isInitiated()) {
          leaf->addNumberOfSimulation(1);
          leaf->addToValue(1, 1.0f);
          adds++;
        }
        if (leaf->isInitiated())
          after++;
      }
      total.fetch_add(adds);
    });
  while (started.load() < nbThreads - 1)
    std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(leaf->mutex()); // the one-time initiation, amid the back-ups
    leaf->allocateChildArrays();
    leaf->growValueArray(fullSize);
    leaf->setInitiated(true);
  }
  for (std::thread& t : backUps)
    t.join();
  NodeRetireList::setSearching(false);
  NodeRetireList::releaseRetired();

  EXPECT_EQ(leaf->numberOfSimulation(), total.load());
  EXPECT_EQ(leaf->valueAt(1), float(total.load()));
  EXPECT_EQ(leaf->nodeValue().size(), fullSize);
}

} // namespace stress_tree_test
