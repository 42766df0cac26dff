// NodeSequence: the path of one simulation through the search graph, root first, with the child
// index taken at each node, optionally the nodes' keys and the (move, value) pairs noted on the way.
// Owned by one worker thread (the player keeps one per worker); it never owns the nodes it lists.
// Threads: one thread at a time; the nodes it points to are shared.
#pragma once

#include <vector>

namespace Zelk {

class GobanNode;

class NodeSequence
{
public:
  // --- construction --------------------------------------------------------------------------

  // Empty path.
  NodeSequence() = default;
  // Copies of all five lists (each key copied); shares nothing with other.
  NodeSequence(const NodeSequence& other) = default;
  NodeSequence& operator=(const NodeSequence& other) = default;

  // --- queries -------------------------------------------------------------------------------

  // Node i (asserts "i>=0" and "i<(int)nodeAddress.size()").
  GobanNode* operator[](int i) const;
  // Number of nodes; 0 for an empty path. Asserts one child index fewer than nodes.
  int size() const;
  // Move from node i to node i+1, read from node i's child moves (asserts i < size()-1, i >= 0).
  int getNextMove(int i) const;
  // Child index taken at node i (asserts "i<(int)index.size()", i >= 0).
  int getNextMoveIndex(int i) const;
  // Common length of the noted moves and values (asserts they match).
  int getHighestValuesSize() const;
  // A new path of the first n nodes (0 < n <= size()), their child indices and stored keys;
  // no noted pairs.
  NodeSequence subSequence(int n) const;

  // --- changes -------------------------------------------------------------------------------

  // Appends node (not null). Past the root a child index is recorded: childIndex when >= 0, else
  // the last position of node among the previous node's children (not a child: diagnostic, then
  // the process ends). storeKey non-zero: node's key is stored with ko and side to move cleared.
  void push_back(GobanNode* node, int childIndex, int storeKey);
  // Removes the last node, and the last entry of each other list that is not empty (asserts a node).
  void pop_back();
  // Notes one (move, value) pair.
  void pushHighestValue(int move, double value);
  // Empties every list; capacities are kept for the next simulation.
  void clear();

  // --- data ----------------------------------------------------------------------------------

  std::vector<GobanNode*> nodeAddress;            // nodes of the path, root first
  std::vector<int> index;                         // entry i: position of node i+1 among node i's children
  std::vector<std::vector<unsigned int>> gobanKeys; // keys stored by push_back, word 0 & 0xfff003ff
  std::vector<int> highestValueMoves;             // moves noted during the descent
  std::vector<double> highestValues;              // value noted with each of those moves
};

} // namespace Zelk
