// AmafBatch: a worker's root credits stay private until flushed, then land in the node's win sums
// and counts; a new target flushes the old one first.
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
