// UCTUpdatorGlobal::updateAllInOne: the one-pass back-up of the asynchronous scheme, run by every
// worker after each simulation without any lock.
#include <algorithm>

#include "foundations/assert_zk.h"
#include "tree/amafbatch_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

void UCTUpdatorGlobal::resetMoveStamps(std::vector<int>& moveStamps)
{
  std::fill(moveStamps.begin(), moveStamps.end(), 0);
}

void UCTUpdatorGlobal::updateAllInOne(MoveSelectorGlobal*, GoGameTree&, const NodeSequence& currentSequence,
                                      const Goban&, double score, double komi,
                                      const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                      std::vector<int>&, const std::vector<int>& treeMoves, PathAmafBatches* pathBatches)
{
  ZK_ASSERT(useMemoryEco());
  ZK_ASSERT(updateFormula==0 || updateFormula==1);
  ZK_ASSERT(getAvoidAMAFPreventInTree()==1);
  const int size = currentSequence.size();
  if (size == 0)
    return;
  const int nbLocations = (GobanNode::height + 2) * (GobanNode::width + 2);
  ZK_ASSERT_MSG((int)moveStamps.size() >= nbLocations, "stamp array smaller than the board");
  // Stamps only compare with the counter: restarting both at 0 keeps every rule intact.
  if (moveStamps[0] > stampLimit)
    resetMoveStamps(moveStamps);
  const double blackResult = score > komi ? 1.0 : 0.0;
  const int last = size - 1;
  const bool lastBlackToPlay = currentSequence[last]->isBlackToPlay;
  const int nbTreeMoves = (int)treeMoves.size();
  const int nbPlayoutMoves = playoutMoves.size();
  for (int i = 0; i < size; i++) {
    GobanNode* node = currentSequence[i];
    const bool black = node->isBlackToPlay;
    const float v = float(black ? blackResult : 1 - blackResult);
    node->addNumberOfSimulation(1);
    // A lost simulation adds nothing to a win sum: skipping the addition spares the shared line.
    if (v != 0.0f)
      node->addToValue(meanIndex, v);
    // Written only when set: every worker passes through the first nodes.
    if (node->upToDate.load(std::memory_order_relaxed))
      node->upToDate.store(false, std::memory_order_relaxed);
    if (i == last)
      break;
    ZK_ASSERT_MSG(node->nodeValue().size() >= 3 + nbLocations && node->nodeUrgency().size() == nbLocations,
                  "back-up through a node that was not initiated");
    GobanUrgency& urgency = node->nodeUrgency();
    // Stored only when it changes: every worker passes through the root's first cells.
    if (urgency.load(0) != 0.5f)
      urgency.store(0, 0.5f);
    if (node->valueAt(3) != 1.0f)
      node->setValueAt(3, 1.0f);
    const int stamp = (moveStamps[0] += 3);
    AmafBatch* batch = pathBatches && i < PathAmafBatches::depth && pathBatches->levels[i].node() == node
                           ? &pathBatches->levels[i]
                           : nullptr;
    if (batch)
      batch->noteSimulation();
    auto credit = [&](int location) {
      if (batch) {
        batch->add(location, v);
      } else {
        if (v != 0.0f)
          urgency.add(location, v);
        node->addToValue(3 + location, 1.0f);
      }
    };

    // Later tree moves of this node's side to play: i+1, i+3, ...
    for (int j = i + 1; j < nbTreeMoves; j += 2) {
      const int location = treeMoves[j];
      if (location == 0)
        continue;
      ZK_ASSERT_MSG(location > 0 && location < nbLocations, "tree move outside the board");
      if (moveStamps[location] >= stamp)
        continue;
      moveStamps[location] = stamp + 1;
      if (urgency.load(location) > 0)
        credit(location);
    }

    // Playout moves of the same side; the record alternates from the last node's side to play.
    if (nbPlayoutMoves == 0)
      continue;
    const int first = black != lastBlackToPlay ? 1 : 0;
    for (int k = first; k < nbPlayoutMoves; k++) {
      const int e = playoutMoves[k];
      if (updateFormula == 0 && k > 0 && (e > 0) == (playoutMoves[k - 1] > 0))
        break;
      if ((e > 0) != black)
        continue;
      const int location = e > 0 ? e : -e;
      ZK_ASSERT_MSG(location > 0 && location < nbLocations, "playout record entry outside the board");
      if (urgency.load(location) > 0 && moveStamps[location] <= stamp)
        credit(location);
    }
  }
}

} // namespace Zelk
