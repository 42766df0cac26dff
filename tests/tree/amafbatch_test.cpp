// AmafBatch: a worker's credits stay private until flushed, then land in the node's win sums and
// counts; a new target flushes the old one first. PathAmafBatches: which path nodes collect, and
// when they flush.
#include <gtest/gtest.h>

#include "tree/amafbatch_zk.h"
#include "tree/gobannode_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::initiate;
using ZelkTest::testKey;

TEST(AmafBatch, CreditsReachTheNodeAtFlushOnly)
{
  ZelkTest::board(9);
  GobanNode* root = GobanNode::create(testKey(71));
  GobanNode* other = GobanNode::create(testKey(72));
  initiate(root);
  initiate(other);
  const int c3 = GobanUrgency::indexOnArray(2, 2), e5 = GobanUrgency::indexOnArray(4, 4);
  const float priorC3 = root->nodeUrgency().load(c3);

  AmafBatch batch;
  batch.start(root);
  batch.add(c3, 1.0f);
  batch.add(c3, 0.0f);
  batch.add(e5, 1.0f);
  batch.noteSimulation();
  batch.noteSimulation();
  EXPECT_EQ(batch.pendingSimulations(), 2);
  EXPECT_EQ(root->valueAt(3 + c3), 0.0f); // nothing written yet
  EXPECT_EQ(root->nodeUrgency().load(c3), priorC3);

  batch.flush();
  EXPECT_EQ(batch.pendingSimulations(), 0);
  EXPECT_EQ(root->valueAt(3 + c3), 2.0f);
  EXPECT_EQ(root->nodeUrgency().load(c3), priorC3 + 1.0f);
  EXPECT_EQ(root->valueAt(3 + e5), 1.0f);
  batch.flush(); // nothing pending: nothing added twice
  EXPECT_EQ(root->valueAt(3 + c3), 2.0f);

  // A new target flushes what the old one was owed; the end of a worker is start(nullptr).
  batch.add(e5, 1.0f);
  batch.start(other);
  EXPECT_EQ(root->valueAt(3 + e5), 2.0f);
  batch.add(e5, 1.0f);
  batch.start(nullptr);
  EXPECT_EQ(other->valueAt(3 + e5), 1.0f);
  EXPECT_EQ(root->valueAt(3 + e5), 2.0f);
  EXPECT_EQ(batch.node(), nullptr);
}

TEST(PathAmafBatches, RootAlwaysDeeperNodesOnceBusy)
{
  ZelkTest::board(9);
  const int c3 = GobanUrgency::indexOnArray(2, 2);
  std::vector<GobanNode*> nodes;
  for (int i = 0; i < 4; i++) {
    nodes.push_back(GobanNode::create(testKey(80 + i)));
    initiate(nodes.back());
  }
  GobanNode* root = nodes[0];
  GobanNode* busy = nodes[1];
  GobanNode* quiet = nodes[2];
  busy->addNumberOfSimulation(PathAmafBatches::minimumSimulations);
  quiet->addNumberOfSimulation(PathAmafBatches::minimumSimulations - 1);

  PathAmafBatches batches;
  batches.follow(std::vector<GobanNode*>{root, busy, quiet, nodes[3]});
  EXPECT_EQ(batches.levels[0].node(), root);
  EXPECT_EQ(batches.levels[1].node(), busy);
  EXPECT_EQ(batches.levels[2].node(), nullptr); // too few visits
  EXPECT_EQ(batches.levels[3].node(), nullptr); // the last node takes no credit

  // The root (no visits) flushes at each back-up; busy (just enough visits) every second one.
  for (int level : {0, 1}) {
    batches.levels[level].add(c3, 1.0f);
    batches.levels[level].noteSimulation();
  }
  batches.flushDue(false);
  EXPECT_EQ(root->valueAt(3 + c3), 1.0f);
  EXPECT_EQ(busy->valueAt(3 + c3), 0.0f);
  batches.levels[1].add(c3, 1.0f);
  batches.levels[1].noteSimulation();
  batches.flushDue(false);
  EXPECT_EQ(busy->valueAt(3 + c3), 2.0f);

  // Another busy node at depth 1 flushes what the first was owed; a short path leaves it alone.
  batches.levels[1].add(c3, 1.0f);
  batches.levels[1].noteSimulation();
  quiet->addNumberOfSimulation(1);
  batches.follow(std::vector<GobanNode*>{root, quiet, nodes[3]});
  EXPECT_EQ(busy->valueAt(3 + c3), 3.0f);
  EXPECT_EQ(batches.levels[1].node(), quiet);
  batches.levels[1].add(c3, 1.0f);
  batches.levels[1].noteSimulation();
  batches.follow(std::vector<GobanNode*>{root, nodes[3]});
  EXPECT_EQ(batches.levels[1].node(), quiet);
  EXPECT_EQ(quiet->valueAt(3 + c3), 0.0f);

  // The end of a search flushes every level and keeps no node.
  batches.stop();
  EXPECT_EQ(quiet->valueAt(3 + c3), 1.0f);
  for (const AmafBatch& level : batches.levels)
    EXPECT_EQ(level.node(), nullptr);
}
