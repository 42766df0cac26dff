// Helpers of the tree tests: synthetic position keys, initiated nodes and empty boards.
#pragma once

#include <vector>

#include "board/goban_zk.h"
#include "tree/gobannode_zk.h"

namespace ZelkTest {

// A key of a height x width position: word 0 carries the size, ko and colour bits; id makes the
// key unique (the node and tree code only copy, hash and compare keys).
inline std::vector<unsigned int> testKey(unsigned int id, int height = 9, int width = 9, bool whiteToPlay = false,
                                         unsigned int ko = 0)
{
  unsigned int w0 = unsigned(height) | (unsigned(width) << 5) | (ko << 10) | (whiteToPlay ? 1u << 19 : 0u);
  return {w0, id, 0, 0, 0};
}

// What the player does once per node: child arrays, every board point allowed at the default
// urgency, the full value array.
inline void initiate(Zelk::GobanNode* node)
{
  node->allocateChildArrays();
  node->nodeUrgency().resetAllUrgencies(Zelk::GobanUrgency::getDefaultUrgency());
  node->growValueArray(3 + (Zelk::GobanNode::height + 2) * (Zelk::GobanNode::width + 2));
  node->setInitiated(true);
}

// An empty n x n board with the program-wide geometry sized to it (as the start-up does).
inline Zelk::Goban board(int n)
{
  Zelk::Goban goban(n, n);
  Zelk::GobanLocation::resize(goban);
  Zelk::GobanBitmap::initiate(goban);
  return goban;
}

} // namespace ZelkTest
