// GoGameTree operations that play or name moves on a position.
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"

namespace Zelk {

// Rebuilds the position from the node's key, plays the move on that copy and passes the resulting
// key to addChildToNode, so the child is keyed by the position after the move.
GobanNode* GoGameTree::addChildToNodeByMove(GobanNode* node, Location location)
{
  Goban position(node->gobanKey());
  position.playMoveOnGoban(location);
  return addChildToNode(node, location, position.getGobanKey());
}

void GoGameTree::showPreferedSequence(const Goban& goban) const
{
  GobanNode* node = findNode(goban);
  ZK_ASSERT_MSG(node != nullptr, "node!=__null");
  GoTools::print("prefered sequence: ");
  // At most 100 steps, which also ends a walk that a repetition would otherwise keep going around.
  for (int step = 0; step < 100 && node->childNode().size() > 0; step++) {
    const int nbChildren = node->childNode().size();
    int best = -1;
    // A child whose urgency is not above -10000 is never chosen; if no child passes, best stays -1
    // and the walk stops.
    float bestValue = -10000;
    for (int i = 0; i < nbChildren; i++) {
      // Urgencies are indexed by the move's location, not by the child's slot.
      const float v = node->nodeUrgency()[node->childMove()[i]];
      if (v > bestValue) {
        bestValue = v;
        best = i;
      }
    }
    if (best < 0)
      break;
    goban.textModeShowPosition(node->childMove()[best]);
    node = node->childNode()[best];
  }
  GoTools::print("\n");
}

} // namespace Zelk
