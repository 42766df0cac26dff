#pragma once
// UrgencyScan: the frame the urgency formulas of MoveSelectorGlobal share (internal to
// src/selection): reading a node's statistics, the best rule, the scan of the visited children
// and the scan of the board points still without a value. Used by the thread choosing in the
// node; the node's statistics may change under concurrent back-ups (relaxed atomic reads).

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "board/gobanlocation_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk::UrgencyScan {

// AMAF count of loc at node (nodeValue 3 + loc) and AMAF wins (urgency of loc).
inline double amafCount(const GobanNode* node, Location loc) { return node->valueAt(3 + loc); }
inline double amafWins(const GobanNode* node, Location loc) { return node->nodeUrgency().load(loc); }
// An AMAF count below 0.5 counts as one game.
inline double countOrOne(double na) { return na < 0.5 ? 1.0 : na; }
// 1 - sc/nc of a visited child clamped to [0, 1]: the move's win rate for the side choosing.
inline double treeRate(const GobanNode* child, int nc) { return std::clamp(1 - double(child->valueAt(1)) / nc, 0.0, 1.0); }
// RAVE weight of an AMAF count na against nc tree visits with bias b.
inline double raveWeight(double na, int nc, double b) { return na / (na + nc + 4 * b * b * nc * na); }
// ln of a count, 0 at or below 1 (a count of 0 has no logarithm, and a fraction would make the
// square roots of the exploration terms undefined).
inline double lnCount(double x) { return x > 1 ? std::log(x) : 0.0; }

// Every board cell of values becomes 0 (pass and border cells kept).
inline void clearBoard(double* values)
{
  const int width = GobanNode::width;
  for (int row = 0; row < GobanNode::height; row++)
    for (int column = 0; column < width; column++)
      values[(row + 1) * (width + 2) + column + 1] = 0;
}

// The best rule: a larger value, or an equal one at a lower location; starts at pass, value 0.
struct BestRule
{
  double value = 0;
  Location location = PASSMOVE;
  bool offer(double v, Location loc)
  {
    if (!(v > value || (v == value && loc < location)))
      return false;
    value = v;
    location = loc;
    return true;
  }
  // The choice stored in values[1]: the best location when it reaches the pass value, else pass.
  Location choice(double passValue) const { return value >= passValue ? location : PASSMOVE; }
};

// For every child slot in child order: a child with no visit gets values[loc] := 0; a visited one
// gets values[loc] := value(index, loc, child, nc), then best(value, loc) is called, or
// best(value, loc, index) when best takes the child's index.
template <class Value, class Best>
void scanChildren(GobanNode* node, double* values, Value&& value, Best&& best)
{
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    GobanNode* child = node->childNode()[i];
    if (!child)
      continue;
    const Location loc = node->childMove()[i];
    const int nc = child->numberOfSimulation();
    if (nc <= 0) {
      values[loc] = 0;
      continue;
    }
    const double v = value(i, loc, child, nc);
    values[loc] = v;
    if constexpr (std::is_invocable_v<Best&, double, Location, int>)
      best(v, loc, i);
    else
      best(v, loc);
  }
}

// For every board point, row by row: AMAF wins below 1e-10 set values[loc] := 0 (illegal or
// pruned); a cell already above 1e-10 (a child's value) is kept; a point that passes
// local(loc, row, column) gets values[loc] := value(loc, na, aw), then best(value, loc).
template <class Local, class Value, class Best>
void scanPoints(GobanNode* node, double* values, Local&& local, Value&& value, Best&& best)
{
  const int width = GobanNode::width;
  for (int row = 0; row < GobanNode::height; row++)
    for (int column = 0; column < width; column++) {
      const Location loc = (row + 1) * (width + 2) + column + 1;
      const double aw = amafWins(node, loc);
      if (aw < 1e-10) {
        values[loc] = 0;
        continue;
      }
      if (values[loc] > 1e-10 || !local(loc, row, column))
        continue;
      const double v = value(loc, amafCount(node, loc), aw);
      values[loc] = v;
      best(v, loc);
    }
}

} // namespace Zelk::UrgencyScan
