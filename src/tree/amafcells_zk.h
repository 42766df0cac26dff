// AmafCells: the cell operations shared by the all-moves-as-first back-ups of UCTUpdatorGlobal
// (full-array check, the wins-below-count check, a weighted credit). Statistics change through
// the node's atomic operations only.
#pragma once

#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk::AmafCells {

// Locations of the bordered board of the current size.
inline int nbLocations() { return (GobanNode::height + 2) * (GobanNode::width + 2); }

// Asserts that node carries the full all-moves-as-first arrays.
inline void checkFullArrays(const GobanNode* node)
{
  const int n = nbLocations();
  ZK_ASSERT_MSG(node->nodeValue().size() >= 3 + n && node->nodeUrgency().size() == n,
                "all-moves-as-first back-up through a node that was not initiated");
}

inline bool hasFullArrays(const GobanNode* node)
{
  const int n = nbLocations();
  return node->nodeValue().size() >= 3 + n && node->nodeUrgency().size() == n;
}

// The win sum of location stays below its count plus 0.1.
inline void checkWins(const GobanNode* node, int location)
{
  ZK_ASSERT_MSG(node->nodeUrgency().load(location) < node->valueAt(location + 3) + 0.1,
                "node->nodeUrgency()[location]<node->nodeValue()[location+3]+0.1");
}

// The same check on a brother of the path (formula 2's message).
inline void checkBrotherWins(const GobanNode* child, int location)
{
  ZK_ASSERT_MSG(child->nodeUrgency().load(location) < child->valueAt(location + 3) + 0.1,
                "child->nodeUrgency()[location]<child->nodeValue()[location+3]+0.1");
}

// Adds weight * value to the win sum of location and weight to its count.
inline void add(GobanNode* node, int location, double value, double weight)
{
  node->nodeUrgency().add(location, float(value * weight));
  node->addToValue(location + 3, float(weight));
}

// add() between two checks.
inline void checkedAdd(GobanNode* node, int location, double value, double weight)
{
  checkWins(node, location);
  add(node, location, value, weight);
  checkWins(node, location);
}

// The pass cells every processed node gets: win sum 0.5 over a count of 1.
inline void setPassCells(GobanNode* node)
{
  node->nodeUrgency().store(0, 0.5f);
  node->setValueAt(3, 1.0f);
}

// The result r of black seen by the side to play at node.
inline double sideView(const GobanNode* node, double r) { return node->isBlackToPlay ? r : 1 - r; }

} // namespace Zelk::AmafCells
