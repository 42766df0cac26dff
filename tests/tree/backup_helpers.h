// Helpers of the back-up tests: a chain of linked 9x9 nodes, sides to play alternating from
// black at the root, board points by row and column, and a suite set-up for the fast board.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fastboard/fastboard_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"
#include "tree_helpers.h"

namespace ZelkTest {

// Board point (row, column) of a 9x9 board.
inline int point(int row, int column) { return (row + 1) * 11 + column + 1; }

constexpr int nbLocations9 = 11 * 11; // cells of a 9x9 urgency array

// A path root -> ... of length nodes, linked by moves, black to play at the root. Nodes before
// `initiated` get their full arrays with a prior of one virtual game won half on every point
// (urgency 0.5, count 1); the rest keep the three cells of a fresh node.
struct Chain
{
  Chain(int length, int initiated, const std::vector<int>& moves, unsigned int firstId = 500)
  {
    for (int i = 0; i < length; i++) {
      Zelk::GobanNode* node = Zelk::GobanNode::create(testKey(firstId + i, 9, 9, i % 2 == 1));
      if (i < initiated) {
        initiate(node);
        // Border cells are left as the pool hands them out; fixed here so tests can compare arrays.
        for (int l = 0; l < node->nodeUrgency().size(); l++)
          node->nodeUrgency()[l] = 0;
        for (int row = 0; row < 9; row++)
          for (int column = 0; column < 9; column++) {
            node->nodeUrgency()[point(row, column)] = 0.5f;
            node->nodeValue()[3 + point(row, column)] = 1.0f;
          }
      }
      if (i > 0)
        nodes.back()->addChild(moves[i], node);
      nodes.push_back(node);
      path.push_back(node, i > 0 ? 0 : -1, 0);
    }
  }
  ~Chain()
  {
    for (Zelk::GobanNode* node : nodes)
      Zelk::QuickGobanNodeMemoryManagement::free(node);
  }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  std::vector<Zelk::GobanNode*> nodes;
  Zelk::NodeSequence path;
};

// Every cell of a node's two arrays.
struct Snapshot
{
  explicit Snapshot(const Zelk::GobanNode* node)
  {
    for (int i = 0; i < node->nodeValue().size(); i++)
      value.push_back(node->nodeValue()[i]);
    for (int i = 0; i < node->nodeUrgency().size(); i++)
      urgency.push_back(node->nodeUrgency()[i]);
  }
  std::vector<float> value, urgency;
};

// Suites whose back-ups read the worker's fast board: a registered main thread, the scratch
// lists and the 4-neighbour tables.
struct FastBoardSetUp : ::testing::Test
{
  static void SetUpTestSuite()
  {
    if (Zelk::ThreadsManagement::nbThreads.load() == 0)
      Zelk::ThreadsManagement::reset();
    if (Zelk::FastBoard::selfAtariLists == nullptr)
      Zelk::FastBoard::initiateScratchLists();
    Zelk::FastBoard::computePrecomputedValues4(Zelk::FastBoard::precomputedValues4);
  }
};

} // namespace ZelkTest
