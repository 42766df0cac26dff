// Goban node prior modes: the first urgencies of a new tree node, and the ladder checks that take
// futile ladder moves out of it.
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/treesettings_zk.h"

namespace Zelk {

// Depth limit for the first ladder check: ladderChecks runs initiateNodeUrgencyForShisho on nodes
// of depth at most shishoCheckMode - 2, and 0 turns it off; for example 3 limits it to depth 1.
int shishoCheckMode = 0;
// Depth limit for forbidShishoMoves, which runs on nodes of depth at most shishoCheckModeNew - 1,
// with 0 turning it off; for example 1 limits it to the root's depth.
int shishoCheckModeNew = 0;

namespace {

// Ladder checks after modes 0 and 1, near the root only.
void ladderChecks(const Goban& goban, GobanNode* node)
{
  // Both calls pass no tree, so initiateNodeUrgencyForShisho only zeroes entries here and removes
  // no child.
  if (shishoCheckMode != 0 && node->isDepthAtMost(shishoCheckMode - 2))
    goban.initiateNodeUrgencyForShisho(node, nullptr);
  if (shishoCheckModeNew != 0 && node->isDepthAtMost(shishoCheckModeNew - 1))
    goban.forbidShishoMoves(node, nullptr);
}

// Default when allowed, 0 otherwise.
inline void setAllowed(GobanUrgency& urgency, Location location, bool allowed)
{
  if (allowed)
    urgency.resetUrgencyToDefault(location);
  else
    urgency.resetUrgencyToZero(location);
}

// setAllowed for every point of the board, allowed(row, column, location) deciding.
template <class Allowed>
inline void setAllowedOnBoard(const Goban& goban, GobanUrgency& urgency, Allowed allowed)
{
  for (int i = 0; i < goban.heightOfGoban; i++)
    for (int j = 0; j < goban.widthOfGoban; j++) {
      // This is the Goban's own index; the urgency table is addressed with the same location.
      const Location l = goban.indexOnArray(i, j);
      // Every board point is written, so pool leftovers on board cells never survive; the pass and
      // border cells are not touched by this loop.
      setAllowed(urgency, l, allowed(i, j, l));
    }
}

} // namespace

void Goban::initiateNodeUrgency(GobanNode* node, int mode, const Bitmap* bitmap) const
{
  // Mode numbers outside 0 to 6 end in the assertion.
  switch (mode) {
  case 0:
    initiateNodeUrgencyMode0(node);
    break;
  case 1:
    initiateNodeUrgencyMode1(node, bitmap);
    break;
  case 2:
    // Mode 2 applies the same filter as mode 0 but runs no ladder checks afterwards.
    initiateNodeUrgencyMode2(node, bitmap);
    break;
  case 3:
    initiateNodeUrgencyMode3(node);
    break;
  case 4:
    initiateNodeUrgencyMode4(node);
    break;
  case 5:
    initiateNodeUrgencyMode5(node);
    break;
  case 6:
    initiateNodeUrgencyMode6(node);
    break;
  default:
    ZK_ASSERT(0);
  }
}

void Goban::initiateNodeUrgencyMode0(GobanNode* node) const
{
  setAllowedOnBoard(*this, node->nodeUrgency(),
                    [&](int, int, Location l) { return isInRangeLocation(l) && isNotUseless(l); });
  ladderChecks(*this, node);
}

void Goban::initiateNodeUrgencyMode1(GobanNode* node, const Bitmap* bitmap) const
{
  ZK_ASSERT(bitmap);
  setAllowedOnBoard(*this, node->nodeUrgency(), [&](int i, int j, Location l) {
    // A point stays allowed only if it is in range, its bit is set in the bitmap and it is not
    // useless.
    return isInRangeLocation(l) && GobanBitmap::getBitValue(*bitmap, i, j) && isNotUseless(l);
  });
  ladderChecks(*this, node);
}

void Goban::initiateNodeUrgencyMode2(GobanNode* node, const Bitmap* bitmap) const
{
  ZK_ASSERT(bitmap);
  setAllowedOnBoard(*this, node->nodeUrgency(),
                    [&](int, int, Location l) { return isInRangeLocation(l) && isNotUseless(l); });
}

void Goban::initiateNodeUrgencyMode3(GobanNode* node) const
{
  GobanUrgency& urgency = node->nodeUrgency();
  const int H = heightOfGoban;
  const int W = widthOfGoban;
  for (int i = 0; i < H; i++)
    for (int j = 0; j < W; j++) {
      const Location l = indexOnArray(i, j);
      // Out-of-range or useless points are zeroed before any shape or isolation test.
      if (!isInRangeLocation(l) || !isNotUseless(l)) {
        urgency.resetUrgencyToZero(l);
        continue;
      }
      // On 9x9 the interior starts at the third line, on other sizes at the second.
      bool interior = i >= 1 && i <= H - 2 && j >= 1 && j <= W - 2;
      // Only the height is tested, so the 9x9 rule follows the board's height alone.
      if (H == 9)
        interior = interior && i != 1 && j != 1 && i != H - 2 && j != W - 2;
      // Interior points are refused for a rejected shape, and edge-line points are refused when
      // isolated.
      if (interior)
        setAllowed(urgency, l, !isRejectedShapeMove(l));
      else
        setAllowed(urgency, l, !isIsolatedLocation(l));
    }
}

void Goban::initiateNodeUrgencyMode4(GobanNode* node) const
{
  GobanUrgency& urgency = node->nodeUrgency();
  // The opening range is computed only while openingRangeMode is 0; setting it to 2 makes later
  // nodes reuse the same list. A const method can write it only because the field is mutable.
  if (openingRangeMode == 0)
    openingRangeLocationInitiation(2, false);
  openingRangeMode = 2;
  const LongLocationList& openingRange = getOpeningRangeLocations();
  // With fewer than 3 opening locations, the node gets the mode 3 priors instead.
  if (openingRange.size() < 3)
    initiateNodeUrgencyMode3(node);
  else
    setAllowedOnBoard(*this, urgency,
                      [&](int, int, Location l) { return isInRangeLocation(l) && openingRange.contains(l); });
  // After a move next to the mover's own stone, the 20 offsets of direction() around it are opened
  // again at default urgency, overriding the zeros set above, but only inside
  // firstLocation..lastLocation and where the point is not useless.
  if (isLastMoveNearOwnStone())
    for (int d = 0; d < 20; d++) {
      const Location m = lastPlayedMove + direction(d);
      if (m >= firstLocation && m <= lastLocation && isNotUseless(m))
        urgency.resetUrgencyToDefault(m);
    }
}

namespace {

// The node's bitmap becomes the set of stones.
void stoneBitmap(const Goban& goban, Bitmap& bitmap)
{
  // The bitmap is cleared first, so only current stones are set.
  GobanBitmap::clear(bitmap);
  for (int i = 0; i < goban.heightOfGoban; i++)
    for (int j = 0; j < goban.widthOfGoban; j++) {
      const int state = goban.getStateAt(i, j);
      // States 1 and 2 are the two stone colours, which the urgency display prints as @ and O.
      if (state == 1 || state == 2)
        GobanBitmap::setBitValue(bitmap, i, j, true);
    }
}

} // namespace

void Goban::initiateNodeUrgencyMode5(GobanNode* node) const
{
  // The node's bitmap must not have been built yet, because this mode fills it from scratch.
  ZK_ASSERT(!node->isNodeBitmapCreated());
  Bitmap& bitmap = node->bitmap();
  stoneBitmap(*this, bitmap);
  GobanBitmap::expand(bitmap);
  GobanBitmap::expand(bitmap);
  initiateNodeUrgencyMode1(node, &bitmap);
}

void Goban::initiateNodeUrgencyMode6(GobanNode* node) const
{
  ZK_ASSERT(!node->isNodeBitmapCreated());
  Bitmap& bitmap = node->bitmap();
  stoneBitmap(*this, bitmap);
  // Copy of the bare stones, kept before expansion so the XOR below leaves only the empty points
  // added by the two expansions.
  Bitmap ring = bitmap;
  GobanBitmap::expand(bitmap);
  GobanBitmap::expand(bitmap);
  GobanBitmap::logicalXOR(ring, bitmap); // empty points within two steps of a stone
  // Rows and columns 2 to size - 3 only: on 19x19, 2 to 16; near-edge ring points keep their bit.
  for (int i = 2; i <= heightOfGoban - 3; i++)
    for (int j = 2; j <= widthOfGoban - 3; j++)
      if (GobanBitmap::getBitValue(ring, i, j) && locationInformation.hasOnlyOwnStonesNear(indexOnArray(i, j)))
        GobanBitmap::setBitValue(bitmap, i, j, false);
  initiateNodeUrgencyMode1(node, &bitmap);
}

void Goban::initiateNodeUrgencyForShisho(GobanNode* node, GoGameTree* tree) const
{
  // While a ko exists, no ladder moves are taken out.
  if (hasKo())
    return;
  if (node->nbFathers() == 0 && !dontDisplay)
    GoTools::print("initiateNodeUrgencyForShisho at root node!\n");
  // Both location lists get the same treatment.
  const LocationList* lists[2] = {&shishoLocations, &attackShishoLocation};
  for (const LocationList* list : lists)
    for (int i = 0; i < list->size(); i++) {
      const Location entry = (*list)[i];
      // Capturing moves are kept; entry 0, the pass cell, skips the isEatingMove test and is
      // always zeroed.
      if (entry != 0 && isEatingMove(entry))
        continue;
      node->nodeUrgency().resetUrgencyToZero(entry);
      // With a tree, the child for that move and everything below it are also removed.
      if (tree)
        tree->removeChildAndSubTree(node, entry);
    }
}

} // namespace Zelk
