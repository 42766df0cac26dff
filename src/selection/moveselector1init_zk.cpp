// MoveSelector1: first urgencies of a new node (ancestor, near, opening-or-plain schemes; the
// player's form with the opening range, the block modes and the pass urgency).
#include <algorithm>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/fastsmallvector_zk.h"
#include "selection/childmap_zk.h"
#include "selection/moveselector1_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

void MoveSelector1::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban)
{
  // The default set here is what resetUrgencyToDefault writes in initiateNear and for the pass
  // below.
  GobanUrgency::setDefaultUrgency(firstPlayUrgency);
  // A grandfather setting of 2 or more takes precedence over nearMode and the opening modes.
  const bool byAncestor = firstPlayUrgencyByGrandFather >= 2;
  if (byAncestor)
    initiateByAncestor(node, goban);
  else if (nearMode >= 0)
    initiateNear(node, goban);
  else
    initiateOpeningOrPlain(node, goban);

  GobanUrgency& urgency = node->nodeUrgency();
  // The pass gets the ancestor scheme's base 0.1 firstPlayUrgency, the magnitude of a negative
  // formulaConstant, or else the default.
  if (byAncestor)
    urgency.resetUrgency(PASSMOVE, float(0.1 * firstPlayUrgency));
  else if (formulaConstant < 0)
    urgency.resetUrgency(PASSMOVE, float(-formulaConstant));
  else
    urgency.resetUrgencyToDefault(PASSMOVE);
  // Cleared so that the fresh urgencies count as not yet computed by a formula, since each formula
  // sets the flag.
  node->upToDate.store(false, std::memory_order_relaxed);
}

void MoveSelector1::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence)
{
  // The block modes write the default urgency: this selector's unexplored moves.
  GobanUrgency::setDefaultUrgency(firstPlayUrgency);
  // A node handled by the opening range returns here and keeps whatever pass urgency that scheme
  // wrote.
  if (initiateByOpeningRange(node, goban))
    return;
  if (blockMode_ != 0)
    initiateGobanNodeUrgencyByBlockMode(node, goban, currentSequence);
  else
    initiateGobanNodeUrgency(node, goban);
  // This overrides the pass urgency written by every scheme above, including the one from the
  // plain overload.
  node->nodeUrgency().resetUrgency(PASSMOVE, 0.3f);
}

void MoveSelector1::initiateByAncestor(GobanNode* node, const Goban& goban)
{
  const int distance = firstPlayUrgencyByGrandFather;
  const GobanNode* ancestor = node;
  bool reached = true;
  for (int step = 0; step < distance; step++) {
    const GobanNode* father = ancestor->firstFather();
    // A root reached early ends the walk, and reached = false then gives every useful point the
    // base urgency.
    if (!father) {
      reached = false;
      break;
    }
    ancestor = father;
  }
  const ChildMap ancestorChildren(ancestor);
  const double base = 0.1 * firstPlayUrgency;
  GobanUrgency& urgency = node->nodeUrgency();
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location p = goban.indexOnArray(row, column);
      if (!goban.isInRangeLocation(p) || !goban.isNotUseless(p)) {
        urgency.resetUrgency(p, 0.0f);
        continue;
      }
      const GobanNode* g = reached ? ancestorChildren[p] : nullptr;
      const int n = g ? g->numberOfSimulation() : 0;
      if (n <= 0) { // no statistics of the move there (a child not backed up yet counts as none)
        urgency.resetUrgency(p, float(base));
        continue;
      }
      const double mean = g->valueAt(1) / n;
      // Example: distance 2, n = 10, s1 = 4 give mean 0.4 plus base; at an odd distance 1 - 0.4 =
      // 0.6 is used instead.
      urgency.resetUrgency(p, float((distance % 2 == 0 ? mean : 1 - mean) + base));
    }
}

void MoveSelector1::initiateNear(GobanNode* node, const Goban& goban)
{
  const bool isRoot = node->nbFathers() == 0;
  if (isRoot)
    setRootIsBlackToPlay(goban.isBlacksTurn());
  const Location last = goban.lastPlayedMove;
  const int R = goban.row(last), C = goban.column(last);
  const std::vector<int>& state = goban.getGobanState();
  GobanUrgency& urgency = node->nodeUrgency();
  FastSmallVector<int, true> eligible, near;
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location p = goban.indexOnArray(row, column);
      // urgencySelectorMode 0 admits only empty points, and the other modes admit any point that
      // is not useless.
      const bool isEligible = goban.isInRangeLocation(p) &&
                              (urgencySelectorMode == 0 ? state[p] == EMPTY : goban.isNotUseless(p));
      if (!isEligible) {
        urgency.resetUrgencyToZero(p);
        continue;
      }
      eligible.push_back(p);
      // This is a Chebyshev distance: sizeNear = 2 makes a 5 by 5 square centred on the last move.
      if (std::max(std::abs(C - column), std::abs(R - row)) <= sizeNear)
        near.push_back(p);
    }

  bool onlyNear = false;
  // With last == 0 (no last move) the search is never restricted to near points.
  if (!near.empty() && last != 0) {
    // Example: 12 near points and 40 free locations make the position crowded; 9 near points never
    // do.
    const bool crowded = near.size() >= 10 && goban.freeLocationCount() >= 30;
    if (nearMode == 0)
      onlyNear = crowded && isRoot;
    else if (nearMode == 1)
      onlyNear = crowded && goban.isBlacksTurn() == rootIsBlackToPlay();
    else
      onlyNear = true;
  }
  // Every eligible point is zeroed before the near ones get the default, so only near points keep
  // a nonzero urgency.
  if (onlyNear) {
    for (int p : eligible)
      urgency.resetUrgencyToZero(p);
    for (int p : near)
      urgency.resetUrgencyToDefault(p);
  } else {
    for (int p : eligible)
      urgency.resetUrgencyToDefault(p);
  }
}

void MoveSelector1::initiateOpeningOrPlain(GobanNode* node, const Goban& goban)
{
  // Past openingMoveNumber the plain scheme 0 applies whatever the opening mode.
  if (openingMode == 0 || goban.moveNumber() > openingMoveNumber) {
    goban.initiateNodeUrgency(node, 0, nullptr);
    return;
  }
  if (openingMode == 1)
    goban.initiateNodeUrgency(node, 3, nullptr);
  else if (openingMode == 2)
    goban.initiateNodeUrgency(node, 4, nullptr);
  else
    ZK_ASSERT(0);
}

} // namespace Zelk
