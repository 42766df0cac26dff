// The urgency-driven selectors.
#include "selection/choosetheurgentestselector_zk.h"

#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

// --- ChooseTheUrgentestSelector ----------------------------------------------------------------

Location ChooseTheUrgentestSelector::selectOneMove(GobanNode* node, const Goban& goban, int)
{
  // A location of 0 from the scan, or a top urgency of exactly 0, both give PASSMOVE, so a node
  // whose useful points were all zeroed passes rather than playing a useless point; otherwise the
  // asserts require the chosen point to be legal and not useless.
  const Location urgentestLocation = firstMaximumUrgency(node, goban);
  if (urgentestLocation == 0 || node->nodeUrgency()[urgentestLocation] == 0)
    return PASSMOVE;
  ZK_ASSERT(goban.isLegal(urgentestLocation));
  ZK_ASSERT(goban.isNotUseless(urgentestLocation));
  return urgentestLocation;
}

// --- ChooseAccordingToUrgencySelector ----------------------------------------------------------

Location ChooseAccordingToUrgencySelector::selectOneMove(GobanNode*, const Goban&, int)
{
  ZK_ASSERT(0);
  return PASSMOVE;
}

Location ChooseAccordingToUrgencySelector::selectOneMoveAccordingToUrgency(GobanNode*, const Goban&)
{
  ZK_ASSERT(0);
  return PASSMOVE;
}

void ChooseAccordingToUrgencySelector::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban)
{
  // Only the row and column points are written, so the pass entry and any entry outside the board
  // keep whatever urgency they held.
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location p = goban.indexOnArray(row, column);
      node->nodeUrgency().resetUrgency(p, goban.isNotUseless(p) ? 10000.0f : 0.0f);
    }
}

void ChooseAccordingToUrgencySelector::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban,
                                                                const NodeSequence&)
{
  initiateGobanNodeUrgency(node, goban);
}

void ChooseAccordingToUrgencySelector::updateUrgencyAlongSequence(const NodeSequence& currentSequence)
{
  refreshUrgenciesAlongSequence(currentSequence);
}

// --- ChooseTheBiggestValueSelector -------------------------------------------------------------

Location ChooseTheBiggestValueSelector::selectOneMove(GobanNode* node, const Goban& goban, int)
{
  const Location biggestValueLocation = firstMaximumUrgency(node, goban);
  // The cast matters because urgencies hold floats: a double uselessValue such as 0.1 would never
  // compare equal to its stored float form, while float(0.1) does; resetUrgencyOfUselessMove
  // stores the same float.
  if (biggestValueLocation == 0 || node->nodeUrgency()[biggestValueLocation] == float(uselessValue))
    return PASSMOVE;
  ZK_ASSERT(goban.isLegal(biggestValueLocation));
  ZK_ASSERT(goban.isNotUseless(biggestValueLocation));
  return biggestValueLocation;
}

void ChooseTheBiggestValueSelector::resetUrgencyOfUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgency(location, float(uselessValue));
}

// --- UBC1Selector ------------------------------------------------------------------------------

Location UBC1Selector::selectOneMove(GobanNode* node, const Goban& goban, int passRule)
{
  // The flag is read relaxed and updateUrgency never sets it, so every choice made while the flag
  // stays clear recomputes all UCB1 values.
  if (!node->upToDate.load(std::memory_order_relaxed))
    updateUrgency(node);
  return biggestValueSelector.selectOneMove(node, goban, passRule);
}

void UBC1Selector::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban)
{
  biggestValueSelector.initiateGobanNodeUrgency(node, goban);
}

void UBC1Selector::updateUrgency(GobanNode* node)
{
  // ln N of the father's visits, shared by all children. Example: N = 100, child n = 10,
  // valueAt(1) = 4, C = 1 gives 1 - 0.4 + sqrt(0.2 * 4.605 / 10) = 0.6 + 0.303 = 0.903.
  const double lnN = std::log(double(node->numberOfSimulation()));
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const GobanNode* child = node->childNode()[i];
    const int n = child ? child->numberOfSimulation() : 0;
    // Skipping null or unvisited children avoids the division by n and leaves their initial
    // urgency, so they keep priority over visited ones whose UCB1 value is lower.
    if (n <= 0)
      continue;
    node->nodeUrgency().resetUrgency(node->childMove()[i],
                                     float(1 - child->valueAt(1) / n + explorationConstant * std::sqrt(0.2 * lnN / n)));
  }
}

} // namespace Zelk
