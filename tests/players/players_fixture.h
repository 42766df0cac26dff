// Helpers of the player tests: position keys from text diagrams and the program-wide state that
// the fast board needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk::PlayersFixture {

typedef std::vector<std::uint32_t> Key;

// The key of a diagram: 'X' black, 'O' white, anything else empty; rows from the top.
inline Key keyOfDiagram(const std::vector<std::string>& rows, bool whiteToPlay)
{
  const int h = int(rows.size()), w = int(rows[0].size());
  Key key(Goban::gobanKeySize(h, w), 0);
  key[0] = h + 32 * w + (whiteToPlay ? 1u << 19 : 0);
  for (int k = 0; k < h * w; k++) {
    const char ch = rows[k / w][k % w];
    const std::uint32_t digit = ch == 'X' ? 1 : ch == 'O' ? 2 : 0;
    if (k == 0)
      key[0] += digit << 20;
    else
      key[1 + (k - 1) / 20] += digit * Goban::power(3, (k - 1) % 20);
  }
  return key;
}

// A registered main thread and the fast board's scratch lists, as the start-up leaves them.
inline void registerMainThreadAndScratchLists()
{
  if (ThreadsManagement::nbThreads.load() == 0)
    ThreadsManagement::reset();
  if (FastBoard::selfAtariLists == nullptr)
    FastBoard::initiateScratchLists();
}

// Sizes the program-wide geometry, bitmaps and fast-board cells for a size x size board.
inline void useSize(int size)
{
  Goban geometry(size, size);
  GobanLocation::resize(geometry);
  GobanBitmap::initiate(geometry);
  FBS_handler::changeSize(size);
}

// The location of (row, column) on a size x size board.
inline Location at(int row, int column, int size = 9) { return (row + 1) * (size + 2) + column + 1; }

// A node of the board's key with its arrays sized as the search initiates them.
inline GobanNode* initiatedNode(const Goban& board)
{
  GobanNode* node = GobanNode::create(board.getGobanKey());
  node->allocateChildArrays();
  node->growValueArray(3 + (board.heightOfGoban + 2) * (board.widthOfGoban + 2));
  return node;
}

} // namespace Zelk::PlayersFixture
