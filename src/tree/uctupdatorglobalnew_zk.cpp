// UCTUpdatorGlobal::updateNew: the all-moves-as-first back-up of simulation schemes 1 and 2, run by
// every worker after its simulation without any lock.
#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

void UCTUpdatorGlobal::updateNew(MoveSelectorGlobal*, GoGameTree&, const NodeSequence& currentSequence, const Goban&,
                                 double score, double komi, const FastSmallVector<int, true>& playoutMoves,
                                 std::vector<int>& moveStamps, std::vector<int>&, const std::vector<int>& treeMoves)
{
  const double blackResult = score > komi ? 1.0 : 0.0;
  ZK_ASSERT_MSG(updateFormula == 0, "updateFormula==0");
  ZK_ASSERT_MSG(getAvoidAMAFPreventInTree() == 1, "getAvoidAMAFPreventInTree()==1");
  const int size = currentSequence.size();
  int m = size;
  if (useMemoryEco()) {
    m--;
    if (size > 0)
      currentSequence[size - 1]->upToDate.store(false, std::memory_order_relaxed);
  }
  if (m <= 0 || treeDepthAllAtFirstLimit <= 0)
    return;
  const int nbLocations = (GobanNode::height + 2) * (GobanNode::width + 2);
  ZK_ASSERT_MSG((int)moveStamps.size() >= nbLocations, "stamp array smaller than the board");
  ZK_ASSERT_MSG((int)treeMoves.size() == size, "one tree move per path node");
  // Stamps only compare with the counter: restarting both at 0 keeps every rule intact.
  if (moveStamps[0] > stampLimit)
    resetMoveStamps(moveStamps);
  const int nbPlayoutMoves = playoutMoves.size();

  for (int f = m - 1, processed = 0; f >= 0 && processed < treeDepthAllAtFirstLimit; f--, processed++) {
    GobanNode* node = currentSequence[f];
    ZK_ASSERT_MSG(node->nodeValue().size() >= 3 + nbLocations && node->nodeUrgency().size() == nbLocations,
                  "all-moves-as-first back-up through a node that was not initiated");
    const bool black = node->isBlackToPlay;
    const float v = float(black ? blackResult : 1 - blackResult);
    GobanUrgency& urgency = node->nodeUrgency();
    urgency.store(0, 0.5f);
    node->setValueAt(3, 1.0f);
    const int c = (moveStamps[0] += 3);

    // Later tree moves: each location once, credited when played by this node's side.
    for (int k = f + 1; k < size; k++) {
      const int location = treeMoves[k];
      if (location == 0)
        continue;
      ZK_ASSERT_MSG(location > 0 && location < nbLocations, "tree move outside the board");
      if (moveStamps[location] > c)
        continue;
      moveStamps[location] = c + 1;
      if (currentSequence[k - 1]->isBlackToPlay == black && urgency.load(location) > 0) {
        urgency.add(location, v);
        node->addToValue(3 + location, 1.0f);
      }
    }

    // Playout moves of this node's side that did not occur in the tree after it.
    for (int i = 0; i < nbPlayoutMoves; i++) {
      const int e = playoutMoves[i];
      if ((e > 0) != black)
        continue;
      const int location = e > 0 ? e : -e;
      ZK_ASSERT_MSG(location > 0 && location < nbLocations, "playout record entry outside the board");
      if (urgency.load(location) > 0 && moveStamps[location] <= c) {
        urgency.add(location, v);
        node->addToValue(3 + location, 1.0f);
      }
    }
    node->upToDate.store(false, std::memory_order_relaxed);
  }
}

} // namespace Zelk
