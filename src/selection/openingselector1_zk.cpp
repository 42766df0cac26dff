// OpeningSelector1: opening-minded first urgencies and UCB1-Tuned choices.
#include "selection/openingselector1_zk.h"

#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "selection/moveselector1formulas_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

OpeningSelector1::OpeningSelector1(int updateFormula, int urgencySelectorMode, double formulaConstant,
                                   int randomThreshold, double p1, double p2, double firstPlayUrgency,
                                   double reservedCoefficient)
    : updateFormula(updateFormula), urgencySelectorMode(urgencySelectorMode), formulaConstant(formulaConstant),
      randomThreshold(randomThreshold), p1(p1), p2(p2), firstPlayUrgency(firstPlayUrgency),
      reservedCoefficient(reservedCoefficient)
{
}

// --- node initialisation -----------------------------------------------------------------------

void OpeningSelector1::resetUrgencyOfUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgencyToZero(location);
}

void OpeningSelector1::resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgencyToDefault(location);
}

void OpeningSelector1::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban)
{
  // The default urgency is set before the loop because resetUrgencyOfNotUselessMove copies the
  // default into each allowed point.
  GobanUrgency::setDefaultUrgency(firstPlayUrgency);
  const int height = goban.heightOfGoban, width = goban.widthOfGoban;
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      const Location l = goban.indexOnArray(r, c);
      if (!goban.isLegal(l))
        continue;
      // Marks the two outermost lines on every side; on 19 lines these are rows and columns 0, 1,
      // 17 and 18.
      const bool outerLines = r <= 1 || c <= 1 || r > height - 3 || c > width - 3;
      if ((outerLines && goban.hasNoOpponentNear(l)) || !goban.isNotUseless(l) || goban.isRejectedShapeMove(l))
        resetUrgencyOfUselessMove(node, l);
      else
        resetUrgencyOfNotUselessMove(node, l);
    }
  // The pass starts at 0, and clearing the flag makes the next choice recompute urgencies.
  node->nodeUrgency().resetUrgency(PASSMOVE, 0.0f);
  node->upToDate.store(false, std::memory_order_relaxed);
}

void OpeningSelector1::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence&)
{
  // Zeroing first keeps the illegal points, which the loop skips, at urgency 0.
  node->nodeUrgency().resetAllUrgencies(0);
  initiateGobanNodeUrgency(node, goban);
}

// --- choice ------------------------------------------------------------------------------------

Location OpeningSelector1::selectOneMove(GobanNode* node, const Goban& goban, int)
{
  // A playout move that turns out useless is dropped, and the choice falls through to the
  // urgencies.
  if (node->numberOfSimulation() < randomThreshold) {
    const Location move = goban.randomOutOneMove(1);
    if (goban.isNotUseless(move))
      return move;
  }
  if (!node->upToDate.load(std::memory_order_relaxed))
    updateUrgency(node);
  // Any mode but 0 yields -1, which the assertion below rejects.
  const Location location = urgencySelectorMode == 0 ? urgencySelectorMethod0(node, goban) : -1;
  ZK_ASSERT(goban.isNotUseless(location));
  return location;
}

void OpeningSelector1::updateUrgency(GobanNode* node)
{
  if (updateFormula == 4)
    updateUrgencyFormula4(node);
}

void OpeningSelector1::updateUrgencyFormula4(GobanNode* node)
{
  forTunedChildren(node, p1, [&](const ChildStatistics&, double value, double S, double confidence) {
    // The UCB1-Tuned score: the child's value plus p2 times the square root of S times the
    // confidence term computed with p1.
    return value + p2 * std::sqrt(S * confidence);
  });
  node->upToDate.store(true, std::memory_order_relaxed);
}

Location OpeningSelector1::urgencySelectorMethod0(GobanNode* node, const Goban& goban)
{
  const GobanUrgency& urgency = node->nodeUrgency();
  const Location urgentestLocation = firstMaximumUrgency(node, goban);
  // A returned location of 0, a pass more urgent than the best point, or a best urgency of 0 all
  // give PASSMOVE.
  if (urgentestLocation == 0 || urgency[PASSMOVE] > urgency[urgentestLocation] || urgency[urgentestLocation] == 0)
    return PASSMOVE;
  ZK_ASSERT(goban.isLegal(urgentestLocation));
  if (!goban.isNotUseless(urgentestLocation)) {
    // The board, the point and the urgencies are printed before the failing assertion ends the
    // process.
    goban.textModeShowGoban();
    goban.textModeShowPosition(urgentestLocation);
    urgency.textModeShowUrgency();
    ZK_ASSERT(goban.isNotUseless(urgentestLocation));
  }
  return urgentestLocation;
}

// --- path update, values, preferred moves ------------------------------------------------------

void OpeningSelector1::updateUrgencyAlongSequence(const NodeSequence& currentSequence)
{
  if (updateFormula == 0)
    refreshUrgenciesAlongSequence(currentSequence);
  else
    MoveSelector::updateUrgencyAlongSequence(currentSequence);
}

double OpeningSelector1::valueOfLocation(const GobanNode* node, Location location) const
{
  ZK_ASSERT(location<node->nodeUrgency().size());
  return node->nodeUrgency()[location];
}

std::vector<int> OpeningSelector1::preferedMoves(GobanNode* node, const Goban& goban, int number,
                                                 std::vector<GobanNode*>* preferedChilds)
{
  ZK_ASSERT(!preferedChilds);
  const GobanUrgency& urgency = node->nodeUrgency();
  std::vector<int> preferedMoves_{PASSMOVE};
  std::vector<float> keys{urgency[PASSMOVE]};
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++) {
      const Location p = goban.indexOnArray(r, c);
      const float key = urgency[p];
      int at = 0;
      // Strictly greater keys stay ahead, so a point ties in before earlier equal ones. For
      // example, with number 3 and keys [0.9, 0.5, 0.2], a new 0.5 goes to place 1 and the list is
      // cut to [0.9, new 0.5, old 0.5].
      while (at < int(keys.size()) && keys[at] > key)
        at++;
      // A point that would land at or beyond place number is skipped without inserting anything.
      if (at >= number)
        continue;
      keys.insert(keys.begin() + at, key);
      preferedMoves_.insert(preferedMoves_.begin() + at, p);
      if (int(keys.size()) > number) {
        keys.pop_back();
        preferedMoves_.pop_back();
      }
    }
  ZK_ASSERT((int)preferedMoves_.size()<=number);
  return preferedMoves_;
}

} // namespace Zelk
