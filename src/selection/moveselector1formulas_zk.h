#pragma once
// Pieces shared by the urgency formulas of MoveSelector1: one child's statistics read once, the
// UCB1-Tuned terms and the checks that end the process with a report. Used by the formula files
// of src/selection only.

#include <algorithm>
#include <cmath>

#include "board/gobanlocation_zk.h"
#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// Statistics of child i of a node, as the back-up left them (n its simulations, s the value cells).
struct ChildStatistics
{
  Location move;     // the location leading to the child
  GobanNode* child;  // may be null
  int n;             // simulations through the child
  int nbValues;      // cells of the child's value array
  double s[5];       // value cells 0..4 (0 beyond the array)

  ChildStatistics(const GobanNode* node, int i);
  // 1 - s1/n: the move's win rate for the side choosing at the father (n > 0).
  double value() const { return 1.0 - s[1] / n; }
  // s2/n - mean^2, or 0 when the array holds 2 cells or fewer.
  double variance() const;
};

// ln N, 0 when N <= 0.
inline double logOrZero(int n) { return n > 0 ? std::log(double(n)) : 0.0; }

// min(1/4, variance + p1 sqrt(2 S)).
inline double tunedConfidence(double variance, double s, double p1)
{
  return std::min(0.25, variance + p1 * std::sqrt(2 * s));
}

// Writes the urgency of a child's move (bounds checked).
inline void writeUrgency(GobanNode* node, Location move, double urgency)
{
  node->nodeUrgency().resetUrgency(move, float(urgency));
}

// Ends the process (condition "value>=0." or "value<=1.") for a value outside [0, 1].
void checkValueRange(double value);
// Ends the process with condition when value + confidence < 0, after the short report
// "value:%f, confidence:%f n:%d n_i:%d" and the node's position.
void checkConfidence(const GobanNode* node, double value, double confidence, int n, int ni,
                     const char* condition = "value+confidence>=0.");
// Shows the node's position and ends the process with condition.
[[noreturn]] void failConfidence(const GobanNode* node, const char* condition);

// For every backed-up child of node (a child without simulations keeps its urgency): its value
// (checked in [0, 1]), S = ln N / n and the UCB1-Tuned confidence with p1 (checked against the
// value); the child's urgency becomes urgency(child, value, S, confidence).
template <typename Urgency>
void forTunedChildren(GobanNode* node, double p1, Urgency urgency)
{
  const int N = node->numberOfSimulation();
  const double lnN = std::log(double(N));
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const ChildStatistics c(node, i);
    if (c.n <= 0)
      continue;
    const double value = c.value();
    checkValueRange(value);
    const double S = lnN / c.n;
    const double confidence = tunedConfidence(c.variance(), S, p1);
    checkConfidence(node, value, confidence, N, c.n);
    writeUrgency(node, c.move, urgency(c, value, S, confidence));
  }
}

} // namespace Zelk
