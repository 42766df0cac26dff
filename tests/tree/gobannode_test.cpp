// GobanNode: life cycle and recycling, links, n-best list, move cache, statistics rows.
#include <gtest/gtest.h>

#include <cstring>

#include "tree/gobannode_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::initiate;
using ZelkTest::testKey;

namespace {

// Snapshot of the sizes and flags the life-cycle table compares after each step.
struct NodeState
{
  int valueSize;
  int childCapacity;
  int urgencySize;
  int nBest;
  bool initiated;
  bool keyEmpty;
};

NodeState stateOf(GobanNode* n)
{
  return {n->nodeValue().size(), n->childNode().allocatedSize, n->nodeUrgency().size(), n->nBestCount(),
          n->isInitiated(), n->nodeGobanKey.empty()};
}

} // namespace

TEST(GobanNode, LifeCycleAsATable)
{
  GobanNode* node = GobanNode::create(testKey(1));
  // Kept to show that the released node is the one handed back by the next create.
  GobanNode* const first = node;
  struct Step
  {
    const char* name;
    void (*action)(GobanNode*&);
    NodeState expected;
  };
  // Actions take the pointer by reference so a step can replace the node. 121 = 11*11 and 441 =
  // 21*21 are the bordered boards, child capacities 82 and 362 are each board's points plus the
  // pass, and release empties arrays and key but leaves isInitiated true.
  const Step steps[] = {
      {"live 9x9", [](GobanNode*&) {}, {3, 0, 0, -1, false, false}},
      {"initiated 9x9", [](GobanNode*& n) { initiate(n); }, {3 + 121, 82, 121, -1, true, false}},
      {"released", [](GobanNode*& n) { QuickGobanNodeMemoryManagement::free(n); }, {0, 0, 0, 0, true, true}},
      {"live again 19x19", [](GobanNode*& n) { n = GobanNode::create(testKey(2, 19, 19, true)); },
       {3, 0, 0, -1, false, false}},
      {"initiated 19x19", [](GobanNode*& n) { initiate(n); }, {3 + 441, 362, 441, -1, true, false}},
  };
  for (const Step& step : steps) {
    step.action(node);
    const NodeState s = stateOf(node);
    SCOPED_TRACE(step.name);
    EXPECT_EQ(s.valueSize, step.expected.valueSize);
    EXPECT_EQ(s.childCapacity, step.expected.childCapacity);
    // No step adds a child, so the count stays 0 even when capacity is reserved.
    EXPECT_EQ(node->childNode().size(), 0);
    EXPECT_EQ(s.urgencySize, step.expected.urgencySize);
    EXPECT_EQ(s.nBest, step.expected.nBest);
    EXPECT_EQ(s.initiated, step.expected.initiated);
    EXPECT_EQ(s.keyEmpty, step.expected.keyEmpty);
  }
  // The released node came back for the new key, re-initiated for it.
  EXPECT_EQ(node, first);
  // create sets the static board size from the key, so it reads 19 for every node now.
  EXPECT_EQ(GobanNode::height, 19);
  EXPECT_EQ(GobanNode::width, 19);
  EXPECT_FALSE(node->isBlackToPlay);
  // Counters come back zeroed on the reused node.
  EXPECT_EQ(node->numberOfSimulation(), 0);
  EXPECT_EQ(node->countDown, 0);
  EXPECT_EQ(node->nextInfo, 0);
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(GobanNode, NewNodeHoldsZeroValuesAndTheKeySize)
{
  GobanNode* node = GobanNode::create(testKey(3));
  EXPECT_EQ(GobanNode::height, 9);
  EXPECT_EQ(GobanNode::width, 9);
  EXPECT_TRUE(node->isBlackToPlay);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(node->nodeValue()[i], 0.0f);
  EXPECT_EQ(node->fatherNode().size(), 0);
  // Stats rows are as wide as the bordered board, 11*11 for 9x9, even before initiate.
  EXPECT_EQ(node->getStats().getStride(), 121);
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(GobanNode, ReleasedNodesComeBackLastInFirstOut)
{
  GobanNode* a = GobanNode::create(testKey(10));
  GobanNode* b = GobanNode::create(testKey(11));
  QuickGobanNodeMemoryManagement::free(a);
  QuickGobanNodeMemoryManagement::free(b);
  // The pool hands back the most recently freed node first.
  EXPECT_EQ(GobanNode::create(testKey(12)), b);
  EXPECT_EQ(GobanNode::create(testKey(13)), a);
  QuickGobanNodeMemoryManagement::free(a);
  QuickGobanNodeMemoryManagement::free(b);
}

TEST(GobanNodeDeathTest, ReinitiatingALiveNodeEndsTheProcess)
{
  GobanNode* node = GobanNode::create(testKey(20));
  // reinitiate needs an empty value array, which only a released node has.
  EXPECT_DEATH(node->reinitiate(testKey(21)), "nodeValue_.size\\(\\) == 0");
  QuickGobanNodeMemoryManagement::free(node);
  // After release the key is empty, so reading it fails the assertion.
  EXPECT_DEATH(node->gobanKey(), "nodeGobanKey.size\\(\\) > 0");
}

TEST(GobanNode, KeyWithoutKoDropsKoAndSideToMove)
{
  GobanNode* withKo = GobanNode::create(testKey(30, 9, 9, true, 42) );
  // Bits from 20 up in the first word are set on both keys; they must survive the removal.
  withKo->nodeGobanKey[0] |= 5u << 20; // a first-point digit survives
  std::vector<unsigned int> plain = testKey(30);
  plain[0] |= 5u << 20;
  EXPECT_EQ(withKo->getGobanKeyWithoutKo(), plain);
  QuickGobanNodeMemoryManagement::free(withKo);
}

TEST(GobanNode, KeyHashAndEquality)
{
  equalGobanKey eq;
  EXPECT_TRUE(eq({}, {}));
  // Keys of different length differ even when the extra word is zero.
  EXPECT_FALSE(eq({1, 2}, {1, 2, 0}));
  EXPECT_TRUE(eq({1, 2, 3}, {1, 2, 3}));
  EXPECT_EQ(hashGobanKey()({}), 0u);
  // The expected hash matches XOR of the words: 0xF0 ^ 0x0F = 0xFF, then ^ 0x01 = 0xFE.
  EXPECT_EQ(hashGobanKey()({0xF0, 0x0F, 0x01}), 0xFEu);
}

TEST(GobanNode, LocationRowAndColumn)
{
  GobanNode* node = GobanNode::create(testKey(40, 19, 19));
  // Location 0 is the pass and has no row or column.
  EXPECT_EQ(GobanNode::xLocation(0), -1);
  EXPECT_EQ(GobanNode::yLocation(0), -1);
  // 19x19 locations are bordered 21 wide: row 4, column 7 is (4+1)*21 + 7 + 1.
  const int l = (4 + 1) * 21 + 7 + 1;
  EXPECT_EQ(GobanNode::xLocation(l), 4);
  EXPECT_EQ(GobanNode::yLocation(l), 7);
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(GobanNode, ChildrenAndFathersKeepTheirArraysInStep)
{
  GobanNode* p = GobanNode::create(testKey(50));
  initiate(p);
  GobanNode* c[3];
  const int moves[3] = {5, 7, 9};
  for (int i = 0; i < 3; i++) {
    c[i] = GobanNode::create(testKey(51 + i));
    // addChild appends move and node together and records the parent as the child's father.
    p->addChild(moves[i], c[i]);
  }
  EXPECT_EQ(c[1]->fatherNode().size(), 1);
  EXPECT_EQ(c[1]->fatherNode()[0], p);
  EXPECT_EQ(p->childOfMove(7), c[1]);
  EXPECT_EQ(p->moveOfChild(c[2]), 9);
  // A node that is not a child gives -1.
  EXPECT_EQ(p->moveOfChild(p), -1);
  EXPECT_FALSE(p->hasChildMove(6));
  // Values set to show that removeChild resets them.
  p->nextInfo = 77;
  p->countDown = 4;
  p->nBestClear();
  // Removing the first child moves the last one, move 9, into its slot, so moves and nodes stay
  // paired.
  p->removeChild(c[0]);
  ASSERT_EQ(p->childNode().size(), 2);
  EXPECT_EQ(p->childMove()[0], 9);
  EXPECT_EQ(p->childMove()[1], 7);
  EXPECT_EQ(p->childNode()[0], c[2]);
  EXPECT_EQ(p->childNode()[1], c[1]);
  EXPECT_EQ(p->nextInfo, 0);
  EXPECT_EQ(p->countDown, 0);
  EXPECT_EQ(p->nBestCount(), 0);

  // Fathers: removing one moves the last into its place.
  GobanNode* q = GobanNode::create(testKey(60));
  GobanNode* r = GobanNode::create(testKey(61));
  initiate(q);
  initiate(r);
  q->addChild(3, c[1]);
  // c[1] now has three fathers, p first.
  r->addChild(4, c[1]);
  ASSERT_EQ(c[1]->nbFathers(), 3);
  // Removing the first father moves the last, r, into slot 0.
  c[1]->removeFather(p);
  EXPECT_EQ(c[1]->fatherNode()[0], r);
  EXPECT_EQ(c[1]->fatherNode()[1], q);
  c[1]->removeFather(q);
  c[1]->removeFather(r);
  EXPECT_EQ(c[1]->fatherNode().size(), 0);
  EXPECT_EQ(c[1]->firstFather(), nullptr);
  // Removing from an empty father list fails the assertion.
  EXPECT_DEATH(c[1]->removeFather(r), "fatherNodeList.size\\(\\) > 0");
  for (GobanNode* n : {p, c[0], c[1], c[2], q, r})
    QuickGobanNodeMemoryManagement::free(n);
}

TEST(GobanNode, ReorderSwapsWithTheLeftmostLessVisitedChild)
{
  GobanNode* p = GobanNode::create(testKey(70));
  initiate(p);
  const int visits[4] = {10, 3, 2, 7};
  GobanNode* c[4];
  for (int i = 0; i < 4; i++) {
    c[i] = GobanNode::create(testKey(71 + i));
    c[i]->setNumberOfSimulation(visits[i]);
    p->addChild(20 + i, c[i]);
  }
  // c[3], with 7 visits, swaps with c[1], the leftmost child with fewer visits; their moves 23 and
  // 21 swap with them.
  GobanNode::reorderChildsBySimulations(p, c[3]);
  const int expected[4] = {10, 7, 2, 3};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(p->childNode()[i]->numberOfSimulation(), expected[i]);
  EXPECT_EQ(p->childMove()[1], 23);
  EXPECT_EQ(p->childMove()[3], 21);
  for (GobanNode* n : {p, c[0], c[1], c[2], c[3]})
    QuickGobanNodeMemoryManagement::free(n);
}

TEST(GobanNode, DepthFollowsFirstFathersAndSurvivesACycle)
{
  GobanNode* root = GobanNode::create(testKey(80));
  GobanNode* a = GobanNode::create(testKey(81));
  GobanNode* b = GobanNode::create(testKey(82));
  for (GobanNode* n : {root, a, b})
    initiate(n);
  root->addChild(1, a);
  a->addChild(2, b);
  // Depth counts first-father links up to a node with none.
  EXPECT_EQ(root->getDepth(), 0);
  EXPECT_EQ(a->getDepth(), 1);
  EXPECT_EQ(b->getDepth(), 2);
  EXPECT_TRUE(root->isDepthAtMost(-5));
  EXPECT_FALSE(a->isDepthAtMost(-5));
  // b at depth 2 is within a bound of 2 but not of 1.
  EXPECT_TRUE(b->isDepthAtMost(2));
  EXPECT_FALSE(b->isDepthAtMost(1));
  // A double pass brings the root position back below b.
  b->addChild(0, root);
  EXPECT_EQ(b->getDepth(), 2); // b, a, root: then b again
  // On the cycle getDepth stops when the walk returns to b, and isDepthAtMost answers false.
  EXPECT_FALSE(b->isDepthAtMost(5));
  for (GobanNode* n : {root, a, b})
    QuickGobanNodeMemoryManagement::free(n);
}

TEST(GobanNode, NBestListKeepsTheLargestValues)
{
  GobanNode* node = GobanNode::create(testKey(90));
  initiate(node);
  // Capacity 3; the count stays -1 until nBestClear starts the list.
  node->nBestSetSize(3);
  EXPECT_EQ(node->nBestCount(), -1);
  node->nBestClear();
  const int locations[4] = {11, 12, 13, 14};
  const double offers[4] = {0.5, 0.2, 0.7, 0.6};
  for (int i = 0; i < 4; i++)
    node->nBestAddValue(offers[i], locations[i], -1);
  ASSERT_EQ(node->nBestCount(), 3);
  // Entries sit in ascending order, so slot 0 holds the stored minimum.
  EXPECT_FLOAT_EQ(node->nBestValue(0), 0.5f);
  EXPECT_FLOAT_EQ(node->nBestValue(1), 0.6f);
  EXPECT_FLOAT_EQ(node->nBestValue(2), 0.7f);
  EXPECT_EQ(node->nBestMove(1), 14);
  EXPECT_FLOAT_EQ(node->nBestStoredMinimum(), 0.5f);
  EXPECT_EQ(node->nBestStoredMinimumSlot(), 0);

  node->nBestAddValue(0.5, 15, -1); // equal to the minimum of a full list: refused
  EXPECT_EQ(node->nBestMove(0), 11);
  // 0.55 beats the minimum 0.5, takes slot 0 and becomes the new minimum.
  node->nBestAddValue(0.55, 16, -1);
  EXPECT_EQ(node->nBestMove(0), 16);
  EXPECT_FLOAT_EQ(node->nBestStoredMinimum(), 0.55f);
  EXPECT_EQ(node->nBestStoredMinimumSlot(), 0);

  // After a clear the stored minimum stays; an equal value is accepted while not full.
  node->nBestClear();
  node->nBestAddValue(0.55, 17, -1);
  EXPECT_EQ(node->nBestCount(), 1);
  EXPECT_FLOAT_EQ(node->nBestStoredMinimum(), 0.55f);

  // A move without child, then its child.
  node->nBestAddValue(0.9, 42, -1);
  // Move 42 has no child yet: its cell holds -(42 + 1) = -43, and nBestIndex reports -1.
  EXPECT_FLOAT_EQ(node->nodeValue()[6 + 1], -43.0f);
  EXPECT_EQ(node->nBestMove(1), 42);
  EXPECT_EQ(node->nBestIndex(1), -1);
  GobanNode* children[5];
  for (int i = 0; i < 5; i++)
    children[i] = GobanNode::create(testKey(91 + i));
  for (int i = 0; i < 4; i++)
    node->addChild(30 + i, children[i]);
  node->addChild(42, children[4]);
  // Once a child for move 42 exists, at child index 4, the entry resolves to it.
  EXPECT_EQ(node->nBestIndex(1), 4);
  EXPECT_EQ(node->nBestMove(1), 42);

  // Shrinking the capacity drops entries, not the stored minimum.
  node->nBestSetSize(6);
  node->nBestClear();
  for (int i = 0; i < 4; i++)
    node->nBestAddValue(0.1 * (i + 1), 50 + i, -1);
  const float minimum = node->nBestStoredMinimum();
  // Shrinking to 2 keeps two of the four entries.
  node->nBestSetSize(2);
  EXPECT_EQ(node->nBestCount(), 2);
  EXPECT_FLOAT_EQ(node->nBestStoredMinimum(), minimum);
  // Sizes must stay below height + 2 - 2, which is 9 on this 9x9 board.
  EXPECT_DEATH(node->nBestSetSize(9), "newSize<GobanNode::height\\+2-2");
  QuickGobanNodeMemoryManagement::free(node);
  for (GobanNode* c : children)
    QuickGobanNodeMemoryManagement::free(c);
}

TEST(GobanNode, NextInfoRoundTripsUpToTheLastChildIndex)
{
  GobanNode* node = GobanNode::create(testKey(100, 19, 19));
  // The index is stored plus one above the low 16 bits: index -1 leaves move 42 as 42, and index 0
  // with move 0 gives 1 << 16 = 65536.
  EXPECT_EQ(GobanNode::getNextInfo(42, -1), 42);
  EXPECT_EQ(GobanNode::getNextInfo(0, 0), 65536);
  // Info 0 decodes to no index.
  EXPECT_EQ(GobanNode::nextIndexOfInfo(0), -1);
  // 440 is the largest bordered 19x19 location.
  const int last = 21 * 21 - 1;
  const int moves[] = {0, 1, 22, 230, last};
  const int indexes[] = {-1, 0, 1, 180, 360, 361}; // 361 = 19*19: a child for every point and the pass
  for (int m : moves)
    for (int i : indexes) {
      const int info = GobanNode::getNextInfo(m, i);
      EXPECT_EQ(GobanNode::nextMoveOfInfo(info), m);
      EXPECT_EQ(GobanNode::nextIndexOfInfo(info), i);
    }
  // Moves past the board and indexes past 361 are refused by assertion.
  EXPECT_DEATH(GobanNode::getNextInfo(last + 1, 0), "nextMove<");
  EXPECT_DEATH(GobanNode::getNextInfo(5, 362), "nextIndex<=");
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(GobanNode, StatisticsRowsDiscountAndCount)
{
  GobanNode* node = GobanNode::create(testKey(110, 5, 5));
  // A 5x5 key gives rows of 7*7 = 49 cells.
  NodeStats& stats = node->getStats();
  EXPECT_EQ(stats.getNbStats(), 0);
  stats.addStat(0.5);
  stats.addStat(1.0);
  ASSERT_EQ(stats.getNbStats(), 2);
  // Before any update, cell 1 of a row holds the value given to addStat.
  EXPECT_FLOAT_EQ(stats.at(0, 1), 0.5f);
  std::vector<int> v(49, 0);
  v[10] = 4;
  // Each call scales row 0 by 0.5, the value it was added with, then adds v, and cell 0 gains 1:
  // cell 10 goes 4, then 4*0.5 + 4 = 6.
  stats.addAllValues(0, v);
  stats.addAllValues(0, v);
  EXPECT_FLOAT_EQ(stats.at(0, 0), 1.5f);  // 1 * 0.5 + 1
  EXPECT_FLOAT_EQ(stats.at(0, 10), 6.0f); // 4 * 0.5 + 4
  EXPECT_FLOAT_EQ(stats.at(1, 1), 1.0f);  // the second row untouched
  // A vector shorter than the row is refused by assertion.
  EXPECT_DEATH(stats.addAllValues(0, std::vector<int>(10)), "int\\(v.size\\(\\)\\)>=size");
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(GobanNode, ReplacedValueArrayWaitsForQuiescenceDuringASearch)
{
  GobanNode* node = GobanNode::create(testKey(120));
  node->addToValue(1, 2.5f);
  // While a search runs, a replaced array is retired, not freed.
  NodeRetireList::setSearching(true);
  const float* old = node->nodeValue().data;
  // Growing copies the existing cells and zeroes the new ones.
  node->growValueArray(124);
  EXPECT_EQ(NodeRetireList::nbRetiredArrays(), 1);
  EXPECT_FLOAT_EQ(node->valueAt(1), 2.5f);
  EXPECT_EQ(node->valueAt(123), 0.0f);
  // A node released during the search waits on the retire list instead of returning to the pool.
  NodeRetireList::releaseNode(node);
  EXPECT_EQ(NodeRetireList::nbRetiredNodes(), 1);
  const int freeBefore = QuickGobanNodeMemoryManagement::nbFreeNodes();
  // Once the search ends, releaseRetired frees the retired arrays and moves the node back to the
  // free pool.
  NodeRetireList::setSearching(false);
  NodeRetireList::releaseRetired();
  EXPECT_EQ(NodeRetireList::nbRetiredArrays(), 0);
  EXPECT_EQ(QuickGobanNodeMemoryManagement::nbFreeNodes(), freeBefore + 1);
  EXPECT_NE(old, nullptr);
}

TEST(GobanNodeDisplay, LocationsAndChildren)
{
  GobanNode* node = GobanNode::create(testKey(130, 19, 19));
  struct Case
  {
    int location;
    const char* text;
  };
  // Row 1 of the bordered board prints as 19, and column letters skip I, so column 8 is J.
  const Case cases[] = {{0, "(Pass)"}, {1 * 21 + 0 + 1, "(A19)"}, {19 * 21 + 8 + 1, "(J1)"}, {19 * 21 + 7 + 1, "(H1)"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    GobanNode::showLocation(c.location);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
  testing::internal::CaptureStdout();
  node->showChildren();
  // Only the header prints when there are no children.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 child(ren) in total: ");

  initiate(node);
  GobanNode* children[5];
  for (int i = 0; i < 5; i++) {
    children[i] = GobanNode::create(testKey(131 + i, 19, 19));
    node->addChild(23 + i, children[i]);
  }
  testing::internal::CaptureStdout();
  node->showChildren();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string values = "  0.00   0.00   0.00 ";
  // Each child prints its three values at two decimals, with a line break after every four
  // children; moves 23 to 27 are B19 to F19.
  EXPECT_EQ(out, "5 child(ren) in total: \n(B19)" + values + "(C19)" + values + "(D19)" + values + "(E19)" + values +
                     "\n(F19)" + values + "\n");
  testing::internal::CaptureStdout();
  node->showFathers();
  // Adding children never gives this node a father of its own.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 father nodes:");
  QuickGobanNodeMemoryManagement::free(node);
  for (GobanNode* c : children)
    QuickGobanNodeMemoryManagement::free(c);
}
