// MoveSelector: block modes of node initialisation (new nodes restricted to zones of the
// common-fate graph around the last moves).
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "cfg/cfg_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"
#include "selection/moveselector_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

namespace {

// A bitmap holds one row per board row.
bool isBuilt(const Bitmap& bitmap) { return int(bitmap.size()) == GobanBitmap::size; }

// The zone of kind blockMode_ around location, written into zone.
void zoneOf(const MoveSelector& selector, const Goban& goban, Location location, Bitmap& zone)
{
  CFG::growZone(goban, location, selector.distance1, selector.distance2, zone, selector.freeLocationSize,
                selector.blockMode_);
}

// The node's bitmap becomes the whole board, marked created.
void fullBitmap(GobanNode* node)
{
  GobanBitmap::fill(node->bitmap());
  node->setNodeBitmapCreated(true);
}

// The checks of the common start of meta-modes 1 to 4.
void checkBlockStart(const MoveSelector& selector, GobanNode* node, const NodeSequence& currentSequence)
{
  ZK_ASSERT_MSG(selector.blockMode_ != 0, "blockMode_");
  if (currentSequence.size() > 0)
    ZK_ASSERT(node!=currentSequence[currentSequence.size()-1]);
  ZK_ASSERT(!node->isNodeBitmapCreated());
}

// The father's bitmap (built from its positive urgencies when it has none) ORed into the node's.
void mergeFatherBitmap(GobanNode* node, const NodeSequence& currentSequence)
{
  GobanNode* father = currentSequence[currentSequence.size() - 1];
  if (!isBuilt(father->bitmap()))
    father->createNodeBitmapFromUrgency();
  if (isBuilt(father->bitmap()))
    GobanBitmap::logicalOR(node->bitmap(), father->bitmap());
}

// First urgencies inside bitmap by the board's node-prior mode, or the selector's own
// two-argument form (mode and bitmap then unused).
void blockUrgencies(MoveSelector& selector, GobanNode* node, const Goban& goban, int mode, const Bitmap* bitmap)
{
  if (selector.initiateGobanNodeUrgencyWhenAsked)
    goban.initiateNodeUrgency(node, mode, bitmap);
  else
    selector.initiateGobanNodeUrgency(node, goban);
}

// After a pass (no last move) the node keeps the whole board with mode-0 urgencies: true.
// The corner store's moves of the position get the default urgency (with localDatabaseModeTree 1
// they alone keep one). true when the store knew a useful move.
bool localPatternStep(const MoveSelector& selector, GobanNode* node, const Goban& goban)
{
  if (selector.localDatabase == nullptr)
    return false;
  std::vector<double> weights;
  const std::vector<int> moves = selector.localDatabase->getAllMovesInPosition(goban, weights);
  if (moves.empty())
    return false;
  if (selector.localDatabaseModeTree == 1)
    node->nodeUrgency().resetAllUrgencies(0);
  bool set = false;
  for (Location m : moves)
    if (goban.isNotUseless(m)) {
      node->nodeUrgency().resetUrgencyToDefault(m);
      set = true;
    }
  return set;
}

bool wholeBoardAfterPass(MoveSelector& selector, GobanNode* node, const Goban& goban)
{
  if (goban.lastPlayedMove != 0)
    return false;
  fullBitmap(node);
  blockUrgencies(selector, node, goban, 0, nullptr);
  return true;
}

// Meta-modes 2 and 3: near the root the urgencies come from mode 6 unless the last move is near
// stones (near own stones: meta-mode 2).
void blockMetaMode2Or3(MoveSelector& selector, GobanNode* node, const Goban& goban,
                       const NodeSequence& currentSequence, bool anyStone)
{
  if (wholeBoardAfterPass(selector, node, goban))
    return;
  const Location last = goban.lastPlayedMove;
  checkBlockStart(selector, node, currentSequence);
  zoneOf(selector, goban, last, node->bitmap());
  if (currentSequence.size() > 0)
    mergeFatherBitmap(node, currentSequence);
  const bool nearStones = anyStone ? goban.isLastMoveNearStones() : goban.isLastMoveNearOwnStone();
  if (currentSequence.size() >= 2 || nearStones) {
    if (anyStone)
      ZK_ASSERT_MSG(isBuilt(node->bitmap()), "GobanBitmap::isCreated(node->bitmap())");
    blockUrgencies(selector, node, goban, 1, &node->bitmap());
  } else {
    blockUrgencies(selector, node, goban, 6, nullptr);
  }
  node->setNodeBitmapCreated(true);
}

} // namespace

void MoveSelector::initiateGobanNodeUrgencyByBlockMode(GobanNode* node, const Goban& goban,
                                                      const NodeSequence& currentSequence)
{
  using Block = void (MoveSelector::*)(GobanNode*, const Goban&, const NodeSequence&);
  static const Block metaModes[] = {
      &MoveSelector::initiateGobanNodeUrgencyByBlock,          &MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode2,
      &MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode3, &MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode4,
      &MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode5,
  };
  if (metaBlockMode >= 1 && metaBlockMode <= 5) {
    (this->*metaModes[metaBlockMode - 1])(node, goban, currentSequence);
    return;
  }
  ZK_ASSERT_MSG(metaBlockMode == 6, "metaBlockMode must be 1..6");
  const bool lateGame = (goban.heightOfGoban == 19 && goban.moveNumber() > 250) ||
                        (goban.heightOfGoban == 13 && goban.moveNumber() > 100);
  if (lateGame)
    initiateGobanNodeUrgency(node, goban);
  else
    initiateGobanNodeUrgencyByBlockMetaMode5(node, goban, currentSequence);
}

void MoveSelector::initiateGobanNodeUrgencyByBlock(GobanNode* node, const Goban& goban,
                                                  const NodeSequence& currentSequence)
{
  if (wholeBoardAfterPass(*this, node, goban))
    return;
  const Location last = goban.lastPlayedMove;
  checkBlockStart(*this, node, currentSequence);
  node->setNodeBitmapCreated(true);
  zoneOf(*this, goban, last, node->bitmap());
  if (currentSequence.size() > 0)
    mergeFatherBitmap(node, currentSequence);
  if (currentSequence.size() >= 2)
    blockUrgencies(*this, node, goban, 1, &node->bitmap());
  else
    blockUrgencies(*this, node, goban, 0, nullptr);
}

void MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode2(GobanNode* node, const Goban& goban,
                                                           const NodeSequence& currentSequence)
{
  blockMetaMode2Or3(*this, node, goban, currentSequence, false);
}

void MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode3(GobanNode* node, const Goban& goban,
                                                           const NodeSequence& currentSequence)
{
  blockMetaMode2Or3(*this, node, goban, currentSequence, true);
}

void MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode4(GobanNode* node, const Goban& goban,
                                                           const NodeSequence& currentSequence)
{
  if (wholeBoardAfterPass(*this, node, goban))
    return;
  const Location last = goban.lastPlayedMove;
  checkBlockStart(*this, node, currentSequence);
  zoneOf(*this, goban, last, node->bitmap());
  if (currentSequence.size() > 0) {
    GobanNode* father = currentSequence[currentSequence.size() - 1];
    if (isBuilt(father->bitmap()))
      GobanBitmap::logicalOR(node->bitmap(), father->bitmap());
    else
      father->createNodeBitmapFromUrgency();
  } else if (goban.isLastMoveNearStones()) {
    zoneOf(*this, goban, last, node->bitmap());
  } else if (lastMoves.size() >= 2 && lastMoves[lastMoves.size() - 2] != 0) {
    zoneOf(*this, goban, lastMoves[lastMoves.size() - 2], node->bitmap());
    if (initiateGobanNodeUrgencyWhenAsked)
      goban.initiateNodeUrgency(node, 6, nullptr);
  }
  ZK_ASSERT_MSG(isBuilt(node->bitmap()), "GobanBitmap::isCreated(node->bitmap())");
  blockUrgencies(*this, node, goban, 1, &node->bitmap());
  node->setNodeBitmapCreated(true);
}

void MoveSelector::initiateGobanNodeUrgencyByBlockMetaMode5(GobanNode* node, const Goban& goban,
                                                           const NodeSequence& currentSequence)
{
  if (wholeBoardAfterPass(*this, node, goban)) {
    localPatternStep(*this, node, goban);
    return;
  }
  const Location last = goban.lastPlayedMove;
  ZK_ASSERT_MSG(blockMode_ != 0, "blockMode_");
  zoneOf(*this, goban, last, node->bitmap());

  // The move before the last: from the game before the root, else from the path.
  const int pathSize = currentSequence.size();
  Location before = 0;
  if (pathSize < 2) {
    const int index = int(lastMoves.size()) + pathSize - 2;
    if (index >= 0)
      before = lastMoves[index];
  } else {
    before = currentSequence.getNextMove(pathSize - 2);
  }
  if (before != 0) {
    Bitmap zone;
    zoneOf(*this, goban, before, zone);
    GobanBitmap::logicalOR(node->bitmap(), zone);
  }
  ZK_ASSERT_MSG(isBuilt(node->bitmap()), "GobanBitmap::isCreated(node->bitmap())");
  if (node->getDepth() < tenukiMode || (tenukiMode > 1 && goban.getKoLocation() != 0))
    GobanBitmap::fill(node->bitmap());
  blockUrgencies(*this, node, goban, 1, &node->bitmap());
  node->setNodeBitmapCreated(true);
  localPatternStep(*this, node, goban);
}

void MoveSelector::showBitmapsOfSequence(const NodeSequence& currentSequence) const
{
  std::vector<Bitmap> bitmaps;
  for (int i = 0; i < currentSequence.size(); i++) {
    GobanNode* node = currentSequence[i];
    if (node->isNodeBitmapCreated())
      bitmaps.push_back(node->bitmap());
    else
      GoTools::print("node %d in currentSequence has no bitmap.\n", i);
  }
  GoTools::print("\n");
  GobanBitmap::showBitmaps(bitmaps);
}

} // namespace Zelk
