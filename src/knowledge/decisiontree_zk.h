// DecisionTree: a decision tree over a move's feature vector (read from PMML by YaDTInterface),
// answering the class of the leaf a vector reaches. The tree owns its nodes; whoever loaded it
// owns the tree. Built by one thread; once built it is only read, so any number of threads may
// classify with it at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Zelk {

class DecisionTreeNode
{
public:
  // ---- construction ----
  DecisionTreeNode(int status, int value, int attribute);
  // Deletes the subtree without recursion (a deep tree cannot exhaust the stack).
  ~DecisionTreeNode();
  DecisionTreeNode(const DecisionTreeNode&) = delete;
  DecisionTreeNode& operator=(const DecisionTreeNode&) = delete;

  // Operator text to status: "equal" 0, "lessThan" 1, "lessOrEqual" 2, "greaterThan" -2,
  // "greaterOrEqual" -1; 100 for any other text (not an operator).
  static int statusOfString(const std::string& op);
  static constexpr int unknownOperator = 100;

  // Stores child at index (growing the slots, new ones null), deleting what was there.
  void setChild(DecisionTreeNode* child, int index);

  // ---- queries ----
  bool isLeaf() const { return status < 0; }
  int leafClass() const { return -1 - status; }
  // Prints this node ("nv %i, s %i, cv %i\n" after depth indents) and its subtree.
  void print(int depth) const;

  // ---- data ----
  int status;    // < 0: leaf of class -1 - status; 0 equality test; 1 feature < value; 2 feature <= value
  int value;     // threshold of the tests 1 and 2; 0 for equality tests and leaves
  int attribute; // index of the tested feature; -1 in leaves
  std::vector<DecisionTreeNode*> children; // owned; a slot may be null
};

class DecisionTree
{
public:
  // Takes ownership of root (not null).
  explicit DecisionTree(DecisionTreeNode* root);
  ~DecisionTree();
  DecisionTree(const DecisionTree&) = delete;
  DecisionTree& operator=(const DecisionTree&) = delete;

  // The class of the leaf the features reach. A vector that leaves the tree (a tested feature
  // beyond the vector, an "equal" value without its child, a missing child) gets class 0.
  int classify(const std::vector<int>& features) const;
  // The largest feature index any test reads; -1 for a tree without tests.
  int largestAttribute() const;
  // Prints every node, the root at depth 0.
  void print() const;

  DecisionTreeNode* root; // owned, not null
};

} // namespace Zelk
