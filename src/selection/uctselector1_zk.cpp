// UCTSelector1: final move choice at the root.
#include "selection/uctselector1_zk.h"

#include <cmath>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// Returns the first child reached by location, or null when no child has that move.
const GobanNode* firstChildOfMove(const GobanNode* node, Location location)
{
  const int n = node->childNode().size();
  for (int i = 0; i < n; i++)
    if (node->childMove()[i] == location)
      return node->childNode()[i];
  return nullptr;
}

} // namespace

UCTSelector1::UCTSelector1(int selectorMode) : selectorMode(selectorMode) {}

void UCTSelector1::printNoChildWarning()
{
  GoTools::print("UCTSelector1 warnings. The current node given to selectOneMove is not explored, or have 0 "
                 "child(even no PASSMOVE, impossible!)PASSMOVE is given.\n");
}

// Returns an error message for a mode outside 0 to 2, or for mode 1 when square sums are not kept;
// otherwise null.
const char* UCTSelector1::configurationError(int selectorMode, bool updatorKeepsSquareSums)
{
  if (selectorMode < 0 || selectorMode > 2)
    return "selectorMode: must be 0, 1 or 2";
  if (selectorMode == 1 && !updatorKeepsSquareSums)
    return "selectorMode: 1 needs the result square sums, which this back-up does not keep";
  return nullptr;
}

MoveSelector* UCTSelector1::clone() const { return new UCTSelector1(*this); }

// --- values ------------------------------------------------------------------------------------

double UCTSelector1::valueOfLocation(const GobanNode* child) const
{
  // A missing child scores -1 and an unvisited child scores 1.
  if (!child)
    return -1.0;
  const int n = child->numberOfSimulation();
  if (n <= 0)
    return 1.0;
  const double mean = child->valueAt(1) / n;
  switch (selectorMode) {
  case 0:
    return mean;
  case 1: {
    if (mean < -0.001 || mean > 1.001) {
      GoTools::print("value=%f\n", mean);
      ZK_ASSERT(mean >= -0.001 && mean <= 1.001);
    }
    // Mode 1: variance from the stored square sums and c = 1/√n. For example, n = 100, a mean of
    // 0.4 and square sums over n of 0.2 give a variance of 0.04, so the score is 0.4 + 0.1·(0.04 +
    // 0.1) = 0.414.
    const double variance = child->valueAt(2) / n - mean * mean;
    const double c = 1.0 / std::sqrt(double(n));
    return mean + c * (variance + c);
  }
  case 2:
    // Mode 2 scores 1/n, so the lowest score goes to the most visited child.
    return 1.0 / n;
  default:
    ZK_ASSERT(selectorMode>=0 && selectorMode<=2);
    return 0;
  }
}

double UCTSelector1::meanValueOfNode(const GobanNode* child) const
{
  if (!child)
    return -1.0;
  const int n = child->numberOfSimulation();
  if (n <= 0)
    return 1.0;
  return child->valueAt(1) / n;
}

double UCTSelector1::valueOfLocation(const GobanNode* node, Location location) const
{
  const GobanNode* child = firstChildOfMove(node, location);
  return child ? valueOfLocation(child) : -1.0;
}

double UCTSelector1::meanValueOfLocation(const GobanNode* node, Location location) const
{
  const GobanNode* child = firstChildOfMove(node, location);
  return child ? meanValueOfNode(child) : -1.0;
}

// --- choice ------------------------------------------------------------------------------------

Location UCTSelector1::selectOneMove(GobanNode* node, const Goban& goban, int passRule)
{
  const int n = node->childNode().size();
  if (n == 0) {
    printNoChildWarning();
    return PASSMOVE;
  }
  // The lowest value wins, and ties keep the first child; forbidden moves are skipped.
  double best = 10000.0;
  int bestIndex = -1;
  for (int i = 0; i < n; i++) {
    if (isForbiddenMove(node->childMove()[i]))
      continue;
    const double v = valueOfLocation(node->childNode()[i]);
    if (v < best) {
      best = v;
      bestIndex = i;
    }
  }
  if (bestIndex < 0) {
    printNoChildWarning();
    return PASSMOVE;
  }
  const Location move = node->childMove()[bestIndex];
  // A non-pass move is returned as is, and passRule -123 accepts a pass.
  if (move != PASSMOVE || passRule == -123)
    return move;
  // A pass ends the game badly when safe moves remain: play the first preferred move that is no
  // self-atari, or captures.
  const std::vector<int> candidates = preferedMoves(node, goban, 10, nullptr);
  // Starting at index 1 skips the top-ranked entry.
  for (int j = 1; j < (int)candidates.size(); j++) {
    const Location candidate = candidates[j];
    if (goban.isSelfAtari(candidate) == 0 || goban.isEatingMove(candidate))
      return candidate;
  }
  return PASSMOVE;
}

std::vector<int> UCTSelector1::preferedMoves(GobanNode* node, const Goban&, int number,
                                             std::vector<GobanNode*>* preferedChilds)
{
  std::vector<int> preferedMoves_{PASSMOVE};
  std::vector<GobanNode*> childs{nullptr};
  std::vector<double> keys;
  const GobanNode* passChild = firstChildOfMove(node, PASSMOVE);
  // The pass always heads the lists before sorting, keyed by 1 minus its child's value, or 0 when
  // there is no pass child.
  keys.push_back(passChild ? 1 - valueOfLocation(passChild) : 0.0);
  const int n = node->childNode().size();
  for (int i = 0; i < n; i++) {
    const Location move = node->childMove()[i];
    if (move == PASSMOVE || isForbiddenMove(move))
      continue;
    GobanNode* child = node->childNode()[i];
    const double key = 1 - valueOfLocation(child);
    int at = 0;
    // Keys are kept in decreasing order, and a new key goes after all keys not below it, so equal
    // keys keep child order.
    while (at < (int)keys.size() && !(keys[at] < key))
      at++;
    keys.insert(keys.begin() + at, key);
    preferedMoves_.insert(preferedMoves_.begin() + at, move);
    childs.insert(childs.begin() + at, child);
  }
  if ((int)preferedMoves_.size() > number) {
    // A non-positive number empties both lists.
    const int kept = number > 0 ? number : 0;
    preferedMoves_.resize(kept);
    childs.resize(kept);
  }
  ZK_ASSERT((int)preferedMoves_.size()<=number);
  if (preferedChilds)
    preferedChilds->insert(preferedChilds->end(), childs.begin(), childs.end());
  return preferedMoves_;
}

} // namespace Zelk
