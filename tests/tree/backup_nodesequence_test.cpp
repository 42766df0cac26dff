// The simulation path: building it with and without keys, reading it, cutting and copying it.
#include <gtest/gtest.h>

#include "backup_helpers.h"
#include "foundations/gotools_zk.h"
#include "tree/nodesequence_zk.h"

using namespace Zelk;
using ZelkTest::point;
using ZelkTest::testKey;

namespace {

// A root with children reached by three moves; child 1 is linked a second time by another move.
struct Family
{
  Family()
  {
    root = GobanNode::create(testKey(1, 9, 9, false, 3));
    ZelkTest::initiate(root);
    for (int i = 0; i < 3; i++) {
      children.push_back(GobanNode::create(testKey(10 + i, 9, 9, true, 7)));
      root->addChild(point(0, i), children.back());
    }
    root->addChild(point(5, 5), children[1]); // a transposition: child 1 is at indices 1 and 3
  }
  ~Family()
  {
    QuickGobanNodeMemoryManagement::free(root);
    for (GobanNode* c : children)
      QuickGobanNodeMemoryManagement::free(c);
  }
  GobanNode* root;
  std::vector<GobanNode*> children;
};

TEST(NodeSequence, TheRootRecordsNoChildIndexWhateverIsPassed)
{
  Family f;
  NodeSequence path;
  EXPECT_EQ(path.size(), 0);
  path.push_back(f.root, 5, 0);
  EXPECT_EQ(path.size(), 1);
  EXPECT_TRUE(path.index.empty());
  EXPECT_EQ(path[0], f.root);
}

TEST(NodeSequence, ANegativeIndexFindsTheLastPositionAmongTheChildren)
{
  Family f;
  NodeSequence path;
  path.push_back(f.root, -1, 0);
  path.push_back(f.children[1], -1, 0);
  EXPECT_EQ(path.getNextMoveIndex(0), 3);
  EXPECT_EQ(path.getNextMove(0), point(5, 5));
  path.pop_back();
  path.push_back(f.children[1], 1, 0); // an explicit index is taken as given
  EXPECT_EQ(path.getNextMoveIndex(0), 1);
  EXPECT_EQ(path.getNextMove(0), point(0, 1));
}

TEST(NodeSequence, StoredKeysDropTheKoPointAndTheSideToPlay)
{
  Family f;
  NodeSequence path;
  path.push_back(f.root, -1, 1);
  path.push_back(f.children[2], -1, 1);
  ASSERT_EQ(path.gobanKeys.size(), 2u);
  for (int i = 0; i < 2; i++) {
    std::vector<unsigned int> expected = path[i]->gobanKey();
    EXPECT_NE(expected[0] & 0xffc00u, 0u); // the node's key has a ko point or white to play
    expected[0] &= ~0xffc00u;
    EXPECT_EQ(path.gobanKeys[i], expected);
  }
}

TEST(NodeSequence, PopBackRemovesTheLastStepFromEveryListThatHasOne)
{
  Family f;
  NodeSequence path;
  path.push_back(f.root, -1, 1);
  path.pushHighestValue(0, 0.0);
  path.push_back(f.children[0], -1, 0); // no key, no noted pair for this step
  path.pop_back();
  EXPECT_EQ(path.size(), 1);
  EXPECT_TRUE(path.index.empty());
  EXPECT_TRUE(path.gobanKeys.empty()); // the root's key went with the step: lists are not aligned
  EXPECT_EQ(path.getHighestValuesSize(), 0);
  path.pop_back();
  EXPECT_EQ(path.size(), 0);
  EXPECT_DEATH(path.pop_back(), "nodeAddress.size\\(\\)>0");
}

TEST(NodeSequence, SubSequenceCopiesNodesIndicesAndKeysButNoNotedPairs)
{
  Family f;
  GobanNode* grandchild = GobanNode::create(testKey(99));
  ZelkTest::initiate(f.children[0]);
  f.children[0]->addChild(point(3, 3), grandchild);
  NodeSequence path;
  path.push_back(f.root, -1, 1);
  path.pushHighestValue(0, 0.0);
  path.push_back(f.children[0], -1, 1);
  path.pushHighestValue(point(0, 0), 0.7);
  path.push_back(grandchild, -1, 1);
  const NodeSequence two = path.subSequence(2);
  EXPECT_EQ(two.size(), 2);
  EXPECT_EQ(two[1], f.children[0]);
  EXPECT_EQ(two.index, std::vector<int>{0});
  EXPECT_EQ(two.gobanKeys.size(), 2u);
  EXPECT_EQ(two.getHighestValuesSize(), 0);
  const NodeSequence all = path.subSequence(3);
  EXPECT_EQ(all.gobanKeys, path.gobanKeys);
  EXPECT_DEATH(path.subSequence(0), "size > 0");
  EXPECT_DEATH(path.subSequence(4), "size <= \\(int\\)this->size\\(\\)");
  QuickGobanNodeMemoryManagement::free(grandchild);
}

TEST(NodeSequence, APathWithoutKeysGivesASubSequenceWithoutKeys)
{
  Family f;
  NodeSequence path;
  path.push_back(f.root, -1, 0);
  path.push_back(f.children[0], -1, 0);
  EXPECT_TRUE(path.subSequence(2).gobanKeys.empty());
}

TEST(NodeSequence, ACopyIsUnaffectedByLaterChangesOfItsSource)
{
  Family f;
  NodeSequence path;
  path.push_back(f.root, -1, 1);
  path.push_back(f.children[1], -1, 1);
  path.pushHighestValue(point(0, 1), 0.25);
  NodeSequence copy(path);
  path.pop_back();
  path.push_back(f.children[2], -1, 1);
  path.clear();
  EXPECT_EQ(path.size(), 0);
  EXPECT_TRUE(path.gobanKeys.empty());
  ASSERT_EQ(copy.size(), 2);
  EXPECT_EQ(copy[1], f.children[1]);
  EXPECT_EQ(copy.getNextMoveIndex(0), 3);
  EXPECT_EQ(copy.gobanKeys.size(), 2u);
  EXPECT_EQ(copy.highestValueMoves, std::vector<int>{point(0, 1)});
  EXPECT_EQ(copy.highestValues, std::vector<double>{0.25});
}

TEST(NodeSequence, BrokenPreconditionsEndTheProcess)
{
  Family f;
  NodeSequence path;
  EXPECT_DEATH(path.push_back(nullptr, -1, 0), "node");
  path.push_back(f.root, -1, 0);
  path.push_back(f.children[0], -1, 0);
  EXPECT_DEATH(path[-1], "i>=0");
  EXPECT_DEATH(path[2], "i<\\(int\\)nodeAddress.size\\(\\)");
  EXPECT_DEATH(path.getNextMove(1), "i<\\(int\\)nodeAddress.size\\(\\)-1");
  EXPECT_DEATH(path.getNextMoveIndex(1), "i<\\(int\\)index.size\\(\\)");
  // A node that is not a child of the last node: the diagnostic lists the children, then ends.
  NodeSequence atRoot;
  atRoot.push_back(f.root, -1, 0);
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        atRoot.push_back(f.root, -1, 0);
      },
      "node=-?[0-9]+ -?[0-9]+\n(-?[0-9]+ ){4}ENDnode=-?[0-9]+ -?[0-9]+\n.*Assertion failed: 0");
  NodeSequence broken = path;
  broken.index.clear();
  EXPECT_DEATH(broken.size(), "nodeAddress.size\\(\\)==index.size\\(\\)\\+1");
  broken.nodeAddress.clear();
  EXPECT_EQ(broken.size(), 0); // no nodes: the child indices are not looked at
  broken.index.push_back(4);
  EXPECT_EQ(broken.size(), 0);
}

} // namespace
