#pragma once
// ChildMap: the children of one node indexed by the location of their move, in a buffer of the
// calling thread's pool (no lock, given back at the end of the scope). A scratch object of one
// formula or initialisation; the node must not gain or lose children while it lives.

#include "foundations/quickmemorymanagement_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

class ChildMap
{
public:
  // One cell per location of node's urgency array; the first child of each move.
  explicit ChildMap(const GobanNode* node) : size(node->nodeUrgency().size()), allocated(size > 0 ? size : 1)
  {
    cells = QuickMemoryManagement<GobanNode*>::quickMalloc(allocated);
    for (int i = 0; i < allocated; i++)
      cells[i] = nullptr;
    const int nbChildren = node->childNode().size();
    for (int i = 0; i < nbChildren; i++) {
      const int move = node->childMove()[i];
      if (move >= 0 && move < size && !cells[move])
        cells[move] = node->childNode()[i];
    }
  }
  ~ChildMap() { QuickMemoryManagement<GobanNode*>::free(cells, allocated); }
  ChildMap(const ChildMap&) = delete;
  ChildMap& operator=(const ChildMap&) = delete;

  // The child reached by location, null when none (or outside the array).
  GobanNode* operator[](int location) const
  {
    return location >= 0 && location < size ? cells[location] : nullptr;
  }

private:
  GobanNode** cells; // allocated cells from the pool, size of them meaningful
  int size;          // locations of the node's urgency array
  int allocated;     // the pool's size class
};

} // namespace Zelk
