// GoGameTree: transpositions, look-ups, cutting and re-rooting.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tree/gogametree_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::initiate;
using ZelkTest::testKey;

namespace {

// Creates (or finds) the node of key below father for move, initiating new nodes.
GobanNode* connect(GoGameTree& tree, GobanNode* father, unsigned int key, int move, bool* created = nullptr)
{
  GobanNode* out = nullptr;
  const bool c = tree.connectToTree(father, testKey(key), move, -1, out, true);
  if (c)
    initiate(out);
  if (created)
    *created = c;
  return out;
}

// Every link is present on both sides and points at a node of the table; every node of the
// table is reachable from the root.
void expectConsistent(GoGameTree& tree)
{
  std::set<GobanNode*> inTable;
  std::vector<GobanNode*> stack{tree.rootNode()};
  std::set<GobanNode*> reached{tree.rootNode()};
  while (!stack.empty()) {
    GobanNode* n = stack.back();
    stack.pop_back();
    ASSERT_EQ(tree.findNodeByKey(n->gobanKey()), n);
    for (int i = 0; i < n->childNode().size(); i++) {
      GobanNode* c = n->childNode()[i];
      ASSERT_EQ(tree.findNodeByKey(c->gobanKey()), c);
      int links = 0, fathers = 0;
      for (int j = 0; j < n->childNode().size(); j++)
        links += n->childNode()[j] == c;
      for (int j = 0; j < c->nbFathers(); j++)
        fathers += c->fatherAt(j) == n;
      EXPECT_EQ(links, fathers);
      if (reached.insert(c).second)
        stack.push_back(c);
    }
    for (int j = 0; j < n->nbFathers(); j++)
      EXPECT_EQ(tree.findNodeByKey(n->fatherAt(j)->gobanKey()), n->fatherAt(j));
  }
  EXPECT_EQ((int)reached.size(), tree.size());
}

} // namespace

TEST(GoGameTree, TwoMoveOrdersMeetInOneNode)
{
  GoGameTree tree(testKey(1));
  GobanNode* root = tree.rootNode();
  initiate(root);
  bool created = false;
  GobanNode* a = connect(tree, root, 2, 30, &created);
  EXPECT_TRUE(created);
  GobanNode* b = connect(tree, root, 3, 40);
  GobanNode* ab = connect(tree, a, 4, 40, &created);
  EXPECT_TRUE(created);
  GobanNode* ba = connect(tree, b, 4, 30, &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(ab, ba);
  EXPECT_EQ(tree.size(), 4);
  EXPECT_EQ(tree.nbSharedChildren(), 1);
  EXPECT_EQ(ab->nbFathers(), 2);
  EXPECT_EQ(tree.getSharedNodes(), std::vector<GobanNode*>{ab});
  EXPECT_EQ(tree.findNodeByMoves({}), root);
  EXPECT_EQ(tree.findNodeByMoves({40, 30}), ab);
  EXPECT_EQ(tree.findNodeByMoves({40, 50}), nullptr);

  // Another thread linked the move first: nothing changes.
  GobanNode* out = nullptr;
  EXPECT_FALSE(tree.connectToTree(b, testKey(4), 30, -1, out, true));
  EXPECT_EQ(out, ab);
  EXPECT_EQ(ab->nbFathers(), 2);
  EXPECT_EQ(tree.nbSharedChildren(), 1);
  // A known child index: that child, no table work, whatever the lock flag.
  for (bool lock : {false, true}) {
    EXPECT_FALSE(tree.connectToTree(root, testKey(999), 0, 1, out, lock));
    EXPECT_EQ(out, b);
  }
  EXPECT_EQ(tree.size(), 4);
  EXPECT_DEATH(tree.connectToTree(root, testKey(999), 0, 2, out, true), "childIndex<\\(int\\)node->childNode\\(\\).size\\(\\)");
  EXPECT_DEATH(tree.addChildToNode(root, 30, testKey(2)), "!isChild\\(node,location\\)");

  EXPECT_FALSE(tree.isChildByKey(root, testKey(12345)));
  EXPECT_TRUE(tree.isChildByKey(root, testKey(3)));
  EXPECT_TRUE(tree.isChild(a, 40));
  EXPECT_EQ(tree.size(), 4);
  expectConsistent(tree);
}

TEST(GoGameTree, SetRootGivesEveryNodeBack)
{
  GoGameTree tree(testKey(1));
  initiate(tree.rootNode());
  for (unsigned int k = 2; k < 50; k++)
    connect(tree, tree.rootNode(), k, int(k));
  ASSERT_EQ(tree.size(), 49);
  const int freeBefore = QuickGobanNodeMemoryManagement::nbFreeNodes();
  tree.setRoot(testKey(7)); // the key of a node that is freed on the way
  EXPECT_EQ(tree.size(), 1);
  EXPECT_EQ(tree.nbSharedChildren(), 0);
  EXPECT_EQ(QuickGobanNodeMemoryManagement::nbFreeNodes(), freeBefore + 49 - 1);
  EXPECT_EQ(tree.rootNode()->gobanKey(), testKey(7));
  EXPECT_EQ(unsigned(tree.maxSize()), 4294967295u);
}

TEST(GoGameTree, StatisticsLines)
{
  GoGameTree empty;
  testing::internal::CaptureStdout();
  empty.showStatistics();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Current hash_map size/Max hash_map size 0/4294967295\nMemory used: 0\n");
  GoGameTree tree(testKey(1));
  tree.rootNode()->setNumberOfSimulation(12);
  testing::internal::CaptureStdout();
  tree.showStatistics();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("numberOfSimulation at root: 12\n"), std::string::npos);
}

namespace {

// root -> 10 children (depth 1) -> 10 grandchildren each (depth 2) -> `leaves` leaves each.
struct WideTree
{
  GoGameTree tree{testKey(1)};
  std::vector<GobanNode*> depth1, depth2;
  explicit WideTree(int leaves)
  {
    initiate(tree.rootNode());
    tree.rootNode()->setNumberOfSimulation(100000);
    unsigned int key = 2;
    for (int i = 0; i < 10; i++) {
      GobanNode* c = connect(tree, tree.rootNode(), key++, 10 + i);
      c->setNumberOfSimulation(1000 * (i + 1));
      depth1.push_back(c);
      for (int j = 0; j < 10; j++) {
        GobanNode* g = connect(tree, c, key++, 10 + j);
        g->setNumberOfSimulation(10 * (i + 1) + j);
        depth2.push_back(g);
        for (int l = 0; l < leaves; l++)
          connect(tree, g, key++, 10 + l);
      }
    }
  }
};

} // namespace

TEST(GoGameTree, CutTreeLimits)
{
  WideTree w(10); // 1 + 10 + 100 + 1000 = 1111 nodes
  ASSERT_EQ(w.tree.size(), 1111);
  testing::internal::CaptureStdout();
  w.tree.cutTree(111); // 1111 - 1000 <= 111: nothing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(w.tree.size(), 1111);

  testing::internal::CaptureStdout();
  w.tree.cutTree(110); // toDelete 1001
  const std::string line = testing::internal::GetCapturedStdout();
  // Cuts start two first-father steps below the root: at the grandchildren with the least
  // visited fathers, each taking its 10 leaves along.
  EXPECT_EQ(line, "cut tree, to delete 1001, now " + std::to_string(w.tree.size()) + "\n");
  EXPECT_LE(w.tree.size(), 110);
  EXPECT_GE(w.tree.size(), 11);
  for (GobanNode* c : w.depth1) {
    EXPECT_EQ(w.tree.findNodeByKey(c->gobanKey()), c);
    if (c->childNode().size() < 10) {
      EXPECT_EQ(c->nextInfo, 0);
      EXPECT_EQ(c->countDown, 0);
      EXPECT_EQ(c->nBestCount(), 0);
    }
  }
  expectConsistent(w.tree);
}

TEST(GoGameTree, CutTreeNearTheRootFreesNothingButStillReports)
{
  // 19x19: root, 10 children, 100 grandchildren each; all within two steps of the root.
  GoGameTree tree(testKey(1, 19, 19));
  initiate(tree.rootNode());
  unsigned int key = 2;
  for (int i = 0; i < 10; i++) {
    GobanNode* out = nullptr;
    tree.connectToTree(tree.rootNode(), testKey(key++, 19, 19), 30 + i, -1, out, true);
    initiate(out);
    for (int j = 0; j < 100; j++) {
      GobanNode* g = nullptr;
      tree.connectToTree(out, testKey(key++, 19, 19), 30 + j, -1, g, true);
    }
  }
  ASSERT_EQ(tree.size(), 1011);
  testing::internal::CaptureStdout();
  tree.cutTree(10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cut tree, to delete 1001, now 1011\n");
  EXPECT_EQ(tree.size(), 1011);
}

TEST(GoGameTree, CutThatMeetsTheRootFreesWhatItOrphaned)
{
  // root -> a -> b -> c, c -> root (the root position again), c -> d; below b, 12 hubs of 82
  // leaves each.
  GoGameTree tree(testKey(1));
  GobanNode* root = tree.rootNode();
  initiate(root);
  root->setNumberOfSimulation(100);
  GobanNode* a = connect(tree, root, 2, 10);
  a->setNumberOfSimulation(50);
  GobanNode* b = connect(tree, a, 3, 11);
  b->setNumberOfSimulation(40);
  GobanNode* c = connect(tree, b, 4, 12);
  tree.addSharedChild(c, 0, root);
  connect(tree, c, 5, 13);
  unsigned int key = 100;
  for (int h = 0; h < 12; h++) {
    GobanNode* hub = connect(tree, b, key++, 20 + h);
    hub->setNumberOfSimulation(5);
    for (int l = 0; l < 82; l++)
      connect(tree, hub, key++, 10 + l);
  }
  ASSERT_EQ(tree.size(), 1001);
  testing::internal::CaptureStdout();
  tree.cutTree(0);
  testing::internal::GetCapturedStdout();
  // The walk from c stopped at the root before it reached d, which lost its only father.
  EXPECT_EQ(tree.findNodeByKey(testKey(5)), nullptr);
  EXPECT_EQ(tree.size(), 1);
  EXPECT_EQ(root->nbFathers(), 0);
  EXPECT_EQ(root->childNode().size(), 0);
  expectConsistent(tree);
}

TEST(GoGameTree, ReRootingKeepsWhatIsReachableBitForBit)
{
  GoGameTree tree(testKey(1));
  GobanNode* root = tree.rootNode();
  initiate(root);
  GobanNode* a = connect(tree, root, 2, 10);
  GobanNode* b = connect(tree, root, 3, 11);
  GobanNode* a1 = connect(tree, a, 4, 12);
  GobanNode* shared = connect(tree, a, 5, 13);
  connect(tree, b, 5, 14); // shared is also below b
  connect(tree, b, 6, 15);
  connect(tree, shared, 7, 16);
  ASSERT_EQ(tree.size(), 7);
  // Give every node distinct statistics.
  float x = 0.25f;
  for (GobanNode* n : {root, a, b, a1, shared})
    for (int i = 0; i < n->nodeValue().size(); i++, x += 0.5f) {
      n->setValueAt(i, x);
      n->addNumberOfSimulation(1);
    }
  std::vector<GobanNode*> kept{a, a1, shared, tree.findNodeByKey(testKey(7))};
  std::vector<std::vector<float>> before;
  std::vector<int> sims;
  for (GobanNode* n : kept) {
    before.emplace_back(n->nodeValue().data, n->nodeValue().data + n->nodeValue().size());
    sims.push_back(n->numberOfSimulation());
  }
  testing::internal::CaptureStdout();
  tree.reduceTreeToNewRoot(a);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Current hash_map size/Max hash_map size 7/4294967295"), std::string::npos);
  EXPECT_EQ(tree.rootNode(), a);
  EXPECT_EQ(tree.size(), 4);
  EXPECT_EQ(a->nbFathers(), 0);
  EXPECT_EQ(shared->nbFathers(), 1); // b is gone
  EXPECT_EQ(tree.findNodeByKey(testKey(1)), nullptr);
  EXPECT_EQ(tree.findNodeByKey(testKey(6)), nullptr);
  for (size_t i = 0; i < kept.size(); i++) {
    ASSERT_EQ((int)before[i].size(), kept[i]->nodeValue().size());
    EXPECT_EQ(std::memcmp(before[i].data(), kept[i]->nodeValue().data, before[i].size() * sizeof(float)), 0);
    EXPECT_EQ(kept[i]->numberOfSimulation(), sims[i]);
  }
  expectConsistent(tree);
}

TEST(GoGameTree, RemoveChildAndSubTree)
{
  GoGameTree tree(testKey(1));
  GobanNode* root = tree.rootNode();
  initiate(root);
  GobanNode* a = connect(tree, root, 2, 10);
  GobanNode* b = connect(tree, root, 3, 11);
  GobanNode* shared = connect(tree, a, 4, 12);
  connect(tree, b, 4, 13);
  connect(tree, shared, 5, 14);
  ASSERT_EQ(tree.size(), 5);
  tree.removeChildAndSubTree(root, 99); // no such child
  EXPECT_EQ(tree.size(), 5);
  tree.removeChildAndSubTree(root, 10);
  // a, the shared node and its child go; b loses the shared node.
  EXPECT_EQ(tree.size(), 2);
  EXPECT_EQ(b->childNode().size(), 0);
  EXPECT_EQ(root->childNode().size(), 1);
  EXPECT_EQ(tree.nbSharedChildren(), 0);
  expectConsistent(tree);
}

TEST(GoGameTree, DeleteSubTreeAtNode)
{
  GoGameTree tree(testKey(1));
  GobanNode* root = tree.rootNode();
  initiate(root);
  GobanNode* a = connect(tree, root, 2, 10);
  GobanNode* b = connect(tree, root, 3, 11);
  GobanNode* a1 = connect(tree, a, 4, 12);
  connect(tree, a, 5, 13);
  connect(tree, a, 6, 14);
  connect(tree, b, 6, 15); // 6 is shared by a and b
  EXPECT_TRUE(tree.deleteSubTreeAtNode(a, 3));   // nothing from index 3 on; a has one father
  EXPECT_FALSE(tree.deleteSubTreeAtNode(a, 1));  // below index 1 lies the shared node
  EXPECT_EQ(tree.size(), 6);
  EXPECT_TRUE(tree.deleteSubTreeAtNode(a, 1) == false);
  EXPECT_TRUE(tree.deleteSubTreeAtNode(b, 1));   // b has one child: nothing from index 1
  tree.removeChildAndSubTree(b, 15);
  EXPECT_TRUE(tree.deleteSubTreeAtNode(a, 1));
  EXPECT_EQ(a->childNode().size(), 1);
  EXPECT_EQ(a->childNode()[0], a1);
  EXPECT_EQ(tree.size(), 4);
  expectConsistent(tree);
}
