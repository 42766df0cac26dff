// MoveSelector1: the selection methods that turn a node's urgencies into one location.
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/fastsmallvector_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselector1_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// A chosen location must be legal and useful; otherwise the board, the location and the node's
// urgencies are shown and the process ends.
Location checkedChoice(GobanNode* node, const Goban& goban, Location urgentestLocation)
{
  const bool legal = goban.isLegal(urgentestLocation);
  if (legal && goban.isNotUseless(urgentestLocation))
    return urgentestLocation;
  goban.textModeShowGoban();
  goban.textModeShowPosition(urgentestLocation);
  node->nodeUrgency().textModeShowUrgency();
  if (!legal)
    assertionFailed("goban.isLegal(urgentestLocation)", nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__);
  assertionFailed("goban.isNotUseless(urgentestLocation)", nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

// visit(p, row, column) for every board point that is not forbidden, rows first; a visit that
// answers true ends the scan.
template <typename Visit>
void scanAllowedPoints(const MoveSelector& selector, const Goban& goban, Visit visit)
{
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location p = goban.indexOnArray(row, column);
      if (!selector.isForbiddenMove(p) && visit(p, row, column))
        return;
    }
}

} // namespace

Location MoveSelector1::urgencySelectorMethod0(GobanNode* node, const Goban& goban)
{
  GobanUrgency& urgency = node->nodeUrgency();
  if (forbiddenMoves().empty() && updateFormula == 17) {
    // The meta-bandit ranks every empty point, and the near scheme opens ko, suicide and own-eye
    // points: its choice is tested like an unexplored point, closed when unplayable, and the
    // meta-bandit chooses again (each round closes one more point).
    const int rounds = goban.heightOfGoban * goban.widthOfGoban;
    for (int round = 0; round <= rounds; round++) {
      const int chosen = chosenMoveByMetaBandit(node);
      if (chosen < 0)
        break;
      if (urgency.load(chosen) == 0)
        return PASSMOVE;
      if (goban.isNotUseless(chosen))
        return chosen;
      urgency.resetUrgencyToZero(chosen);
      if (round < rounds)
        updateUrgencyFormula17(node, goban);
    }
  }
  // Urgencies are floats: an unexplored point holds firstPlayUrgency rounded to a float.
  const float unexploredUrgency = float(firstPlayUrgency);
  Location best = PASSMOVE, unexplored = -1;
  scanAllowedPoints(*this, goban, [&](Location p, int, int) {
    const float up = urgency.load(p), ub = urgency.load(best);
    if (!(up > ub || (up == ub && best == PASSMOVE)))
      return false;
    if (up != unexploredUrgency)
      best = p;
    else if (goban.isNotUseless(p)) // unexplored: tested only now
      unexplored = p;
    else
      urgency.resetUrgencyToZero(p);
    return unexplored >= 0;
  });
  if (unexplored >= 0)
    return unexplored;
  return urgency.load(best) != 0 ? best : PASSMOVE;
}

Location MoveSelector1::urgencySelectorMethod1(GobanNode*, const Goban&)
{
  ZK_ASSERT(0);
  return PASSMOVE;
}

Location MoveSelector1::urgencySelectorMethod2(GobanNode* node, const Goban& goban)
{
  const GobanUrgency& urgency = node->nodeUrgency();
  double best = -1e50;
  FastSmallVector<int, true> candidates;
  scanAllowedPoints(*this, goban, [&](Location p, int, int) {
    const double up = urgency.load(p);
    if (up > best) {
      candidates.clear();
      candidates.push_back(p);
      best = up;
    } else if (std::fabs(best - up) < 1e-5) {
      candidates.push_back(p);
    }
    return false;
  });
  if (urgency.load(PASSMOVE) > best || candidates.empty())
    return PASSMOVE;
  const Location chosen = candidates[GoTools::zelkRand(candidates.size())];
  if (urgency.load(chosen) == 0)
    return PASSMOVE;
  return checkedChoice(node, goban, chosen);
}

template <typename Distance>
Location MoveSelector1::maximumWithTieBreak(GobanNode* node, const Goban& goban, Distance distance, bool farther)
{
  const GobanUrgency& urgency = node->nodeUrgency();
  double best = -1e50;
  Location chosen = -1;
  double key = farther ? -100000 : 100000;
  scanAllowedPoints(*this, goban, [&](Location p, int row, int column) {
    const double up = urgency.load(p);
    const double d = distance(row, column);
    if (up > best) {
      best = up;
      chosen = p;
      key = d;
    } else if (std::fabs(best - up) < 1e-5 && (farther ? d > key : d < key)) {
      chosen = p;
      key = d;
    }
    return false;
  });
  if (chosen < 0 || urgency.load(PASSMOVE) > best || urgency.load(chosen) == 0)
    return PASSMOVE;
  return checkedChoice(node, goban, chosen);
}

Location MoveSelector1::urgencySelectorMethod3(GobanNode* node, const Goban& goban)
{
  return maximumWithTieBreak(
      node, goban, [&](int r, int c) { return goban.distanceToCenter(r, c); }, false);
}

Location MoveSelector1::urgencySelectorMethod4(GobanNode* node, const Goban& goban)
{
  const Location last = goban.lastPlayedMove;
  const int R = last ? goban.row(last) : goban.heightOfGoban / 2;
  const int C = last ? goban.column(last) : goban.widthOfGoban / 2;
  return maximumWithTieBreak(
      node, goban, [&](int r, int c) { return std::sqrt(double((r - R) * (r - R) + (c - C) * (c - C))); }, false);
}

Location MoveSelector1::urgencySelectorMethod5(GobanNode* node, const Goban& goban)
{
  return maximumWithTieBreak(
      node, goban, [&](int r, int c) { return goban.distanceToCenter(r, c); }, true);
}

} // namespace Zelk
