/*
 * Implements the decision tree nodes and the walk that classifies a feature vector. Each node owns
 * its children through raw pointers, and deletion, printing and the attribute scan all use an
 * explicit stack or work list, so the depth of a tree never grows the call stack. classify starts
 * at the root and, at each test node, picks a child index from the node's status, value and the
 * tested feature until it reaches a leaf.
 */
#include "knowledge/decisiontree_zk.h"

#include <algorithm>
#include <utility>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

DecisionTreeNode::DecisionTreeNode(int status, int value, int attribute)
    : status(status), value(value), attribute(attribute)
{
}

DecisionTreeNode::~DecisionTreeNode()
{
  // Detach the descendants into a work list so that each is deleted with no children left.
  std::vector<DecisionTreeNode*> pending;
  // Swapping leaves this node's own vector empty. Each popped node has its children moved into the
  // list and cleared before delete, so its nested destructor finds nothing to walk.
  pending.swap(children);
  while (!pending.empty()) {
    DecisionTreeNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr)
      continue;
    pending.insert(pending.end(), node->children.begin(), node->children.end());
    node->children.clear();
    delete node;
  }
}

int DecisionTreeNode::statusOfString(const std::string& op)
{
  static const std::pair<const char*, int> operators[] = {
      {"equal", 0}, {"lessThan", 1}, {"lessOrEqual", 2}, {"greaterThan", -2}, {"greaterOrEqual", -1}};
  for (const auto& [text, status] : operators)
    if (op == text)
      return status;
  return unknownOperator;
}

void DecisionTreeNode::setChild(DecisionTreeNode* child, int index)
{
  ZK_ASSERT(index>=0);
  if ((int)children.size() <= index)
    children.resize(index + 1, nullptr);
  // Replacing a filled slot frees the old subtree. Example: index 3 on a childless node grows the
  // slots to 4, with slots 0 to 2 null.
  delete children[index];
  children[index] = child;
}

void DecisionTreeNode::print(int depth) const
{
  std::vector<std::pair<const DecisionTreeNode*, int>> stack = {{this, depth}};
  while (!stack.empty()) {
    const auto [node, d] = stack.back();
    stack.pop_back();
    for (int i = 0; i < d; i++)
      GoTools::print("|   ");
    GoTools::print("nv %i, s %i, cv %i\n", node->attribute, node->status, node->value);
    // Children are pushed in reverse so that child 0 pops first, which prints the tree in
    // preorder, lowest index first.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      if (*child != nullptr)
        stack.push_back({*child, d + 1});
  }
}

DecisionTree::DecisionTree(DecisionTreeNode* root) : root(root)
{
  ZK_ASSERT(root);
}

DecisionTree::~DecisionTree()
{
  delete root;
}

int DecisionTree::classify(const std::vector<int>& features) const
{
  const DecisionTreeNode* node = root;
  while (!node->isLeaf()) {
    if (node->attribute < 0 || node->attribute >= (int)features.size())
      return 0;
    const int feature = features[node->attribute];
    int index;
    // Status 0 uses the feature itself as the child index, so feature 2 goes to children[2].
    // Status 1 sends feature >= value to child 1 and status 2 sends feature > value there. Example
    // with value 5 and feature 5: status 1 gives index 1, status 2 gives index 0.
    if (node->status == 0)
      index = feature;
    else if (node->status == 1)
      index = feature >= node->value ? 1 : 0;
    else
      index = feature > node->value ? 1 : 0;
    // A negative or too-large equality index, or a null slot, ends the walk with class 0 instead
    // of failing.
    if (index < 0 || index >= (int)node->children.size() || node->children[index] == nullptr)
      return 0;
    node = node->children[index];
  }
  return node->leafClass();
}

int DecisionTree::largestAttribute() const
{
  int largest = -1;
  std::vector<const DecisionTreeNode*> stack = {root};
  while (!stack.empty()) {
    const DecisionTreeNode* node = stack.back();
    stack.pop_back();
    // Leaves hold attribute -1, so a tree with no tests keeps the start value of -1.
    if (!node->isLeaf())
      largest = std::max(largest, node->attribute);
    for (const DecisionTreeNode* child : node->children)
      if (child != nullptr)
        stack.push_back(child);
  }
  return largest;
}

void DecisionTree::print() const
{
  root->print(0);
}

} // namespace Zelk
