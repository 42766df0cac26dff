#pragma once
// SPDecisionTree: the patterns of a SmallPatternsDatabase compiled into a four-way tree, one board
// point tested a level. Built once on the main thread and owned by its database; afterwards read by
// every worker at once (a descent reads only the tree and its own board).

#include <memory>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;

class SPDecisionTreeNode {
public:
  // A leaf of class -1 - status (status -1 or -2).
  explicit SPDecisionTreeNode(int status);
  // An inner node testing (dx, dy) with the children for an empty, own, other and outside point.
  SPDecisionTreeNode(int dx, int dy, std::vector<std::unique_ptr<SPDecisionTreeNode>> childs);

  // The leaf reached from this node for the move point at row x, column y of goban.
  const SPDecisionTreeNode* iterate(const Goban& goban, int x, int y) const;
  // "|   " depth times, "dx <dx>, dy <dy>, s <status>", then the children at depth + 1.
  void print(int depth) const;
  // Nodes of the subtree, this one included.
  long nodeCount() const;

  int status; // 0 inner node; -1 leaf of class 0 (no pattern matches), -2 leaf of class 1
  int dx;     // row offset from the move point of the point tested; 0 in a leaf
  int dy;     // column offset of that point
  std::vector<std::unique_ptr<SPDecisionTreeNode>> childs; // 4 for an inner node, by point code
};

class SPDecisionTree {
public:
  explicit SPDecisionTree(SPDecisionTreeNode* root) : root(root) {}

  // The class, 0 or 1, of a move of the side to play at location.
  int classify(const Goban& goban, Location location) const;
  // The nodes from the root at depth 0.
  void print() const;

  std::unique_ptr<SPDecisionTreeNode> root;
};

} // namespace Zelk
