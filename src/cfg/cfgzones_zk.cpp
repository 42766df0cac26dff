// CFG zones: blocks around a point (block modes 1 to 3), the zone and range of a range simulation
// (modes 0 to 6), and the partition of the board into five zones.
#include "cfg/cfg_zk.h"

#include <algorithm>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// When kind is not 3 and the point holds no stone, the zone is just that point. Otherwise the
// board's graph builds it with kind as the block mode. Both list outputs are null, so strings and
// free points are not reported. Mode 3 is let through on an empty point because getBlockMode3 also
// seeds from the strings around the point.
void CFG::growZone(const Goban& goban, Location location, int distance1, int distance2, Bitmap& zone,
                   int limit, int kind)
{
  ZK_ASSERT_MSG(goban.cfg, "cfg");
  const StoneColor colour = goban.getStateAt(location);
  if (kind != 3 && colour != BLACK && colour != WHITE) {
    GobanBitmap::clear(zone);
    GobanBitmap::setBitValue(zone, location, true);
    return;
  }
  goban.cfg->getZoneBitmap(location, distance1, distance2, zone, limit, kind, nullptr, nullptr);
}

namespace {

// The points one expansion adds to b.
Bitmap ringOf(const Bitmap& b)
{
  Bitmap ring = b;
  GobanBitmap::expand(ring);
  // The XOR takes away the points of b, so only the new outer layer is left, as long as the
  // expansion still contains b.
  GobanBitmap::logicalXOR(ring, b);
  return ring;
}

bool isStone(int state)
{
  return state == BLACK || state == WHITE;
}

// Sets the part of the rectangle that lies on the board.
void fillRectangle(Bitmap& b, int top, int bottom, int left, int right)
{
  // Clamping keeps the fill on the board. For example, top -2 and bottom 3 fill rows 0 to 3. A
  // rectangle that lies wholly off the board fails the test below and sets nothing.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, GobanLocation::height - 1);
  right = std::min(right, GobanLocation::width - 1);
  if (top <= bottom && left <= right)
    GobanBitmap::setRectangle(b, top, bottom, left, right);
}

} // namespace

// Counts the EMPTY points in the inclusive rectangle, clamped to the board, with x as row and y as
// column. A strip that lies off the board counts 0. This lets modes 4 and 5 add or subtract the
// count of a single edge line without checking bounds first.
int CFG::emptyCount(int top, int bottom, int left, int right) const
{
  int n = 0;
  for (int x = std::max(top, 0); x <= std::min(bottom, goban->heightOfGoban - 1); x++)
    for (int y = std::max(left, 0); y <= std::min(right, goban->widthOfGoban - 1); y++)
      if (goban->gobanState[goban->indexOnArray(x, y)] == EMPTY)
        n++;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Zone blocks

int CFG::getZoneBitmap(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                       int blockFreeLocationSize, int zoneScoreBlockMode, LocationList* blockStrNbs,
                       LocationList* blockFreeLocations)
{
  // Mode 1 always returns 0 because getBlock counts no free points. Modes 2 and 3 return the
  // number of free points they counted.
  switch (zoneScoreBlockMode) {
  case 1:
    getBlock(location, zoneDistance1, zoneDistance2, zoneBitmap, blockStrNbs, blockFreeLocations);
    return 0;
  case 2:
    GoTools::print("zoneScoreBlockMode = 2\n");
    return getGroupBlock(location, zoneDistance1, zoneDistance2, zoneBitmap, blockFreeLocationSize);
  case 3:
    return getBlockMode3(location, zoneDistance1, zoneDistance2, zoneBitmap, blockFreeLocationSize, nullptr, nullptr);
  default:
    GoTools::print("zoneScoreBlockMode (%d) must be 0,1,2 or 3.\n", zoneScoreBlockMode);
    ZK_ASSERT(0);
  }
  return 0;
}

// Depth-first walk over the adjacency of strings. strNbs doubles as the visited set: a string
// already in it stops the walk, so cycles end and each string is added once. The recursion goes as
// deep as the chain of strings it follows.
void CFG::getBlockRecursive(LocationList* strNbs, StringNumber strNb, Bitmap& bitmap, bool setStones)
{
  if (listHas(*strNbs, strNb))
    return;
  strNbs->addLocation(strNb, true);
  if (setStones)
    stringCFG.addStonesToBitmap(strNb, bitmap);
  const LocationList& around = stringCFG.adjacentStrNbs[strNb];
  for (int i = 0; i < around.size(); i++)
    getBlockRecursive(strNbs, around[i], bitmap, setStones);
}

void CFG::getBlock(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                   LocationList* blockStrNbs, LocationList* blockFreeLocations)
{
  // A local list stands in when the caller passes null, because the walk needs somewhere to record
  // the strings it has visited.
  LocationList local;
  if (blockStrNbs == nullptr)
    blockStrNbs = &local;
  const StringNumber strNb = stringCFG.stringNumber[location];
  // The point must belong to a string; a zero number fails here.
  ZK_ASSERT(strNb>0);
  GobanBitmap::clear(zoneBitmap);
  getBlockRecursive(blockStrNbs, strNb, zoneBitmap, true);

  // Each round searches only within reach points of the strings the previous round added (newest),
  // not of the whole block. Any stone string found there brings its whole adjacency component. For
  // example, with reach 2 a stone two points away joins, then the search continues from its
  // component. The loop stops on a round that adds nothing.
  const int reach = zoneDistance1 + zoneDistance2;
  Bitmap newest = zoneBitmap;
  for (;;) {
    Bitmap around = newest;
    for (int i = 0; i < reach; i++)
      GobanBitmap::expand(around);
    // The XOR drops newest itself. Older block points can still lie in around, but listHas skips
    // their strings.
    GobanBitmap::logicalXOR(around, newest);
    Bitmap added;
    GobanBitmap::clear(added);
    std::vector<Location> points;
    goban->bitmapToLocations(around, points);
    for (Location p : points) {
      const StringNumber s = stringCFG.stringNumber[p];
      if (isStone(goban->gobanState[p]) && s > 0 && !listHas(*blockStrNbs, s))
        getBlockRecursive(blockStrNbs, s, added, true);
    }
    if (GobanBitmap::isEmpty(added))
      break;
    GobanBitmap::logicalOR(zoneBitmap, added);
    newest = added;
  }
  // The margin of zoneDistance1 is added only once the block is complete, so it plays no part in
  // which strings join.
  for (int i = 0; i < zoneDistance1; i++)
    GobanBitmap::expand(zoneBitmap);
  // Free locations are every point of the final zone that holds no stone, margin included.
  if (blockFreeLocations != nullptr) {
    std::vector<Location> points;
    goban->bitmapToLocations(zoneBitmap, points);
    for (Location p : points)
      if (!isStone(goban->gobanState[p]))
        blockFreeLocations->addLocation(p, true);
  }
}

// Grows from the group at location by taking in each group reached through the enemy strings of
// groups already taken. Each round it then measures zoneDistance1 rings around the stones. Ring
// points of groups not taken are dropped, and points with group number 0 count as free. It repeats
// while free is at most blockFreeLocationSize and the round added a group. The third distance is
// unnamed and not read.
int CFG::getGroupBlock(const Location& location, const int& zoneDistance1, const int&, Bitmap& zoneBitmap,
                       int blockFreeLocationSize)
{
  ZK_ASSERT(location!=0);
  // Groups are computed on demand before being read.
  if (!groupCFG.upToDate)
    calculateGroups();
  GobanBitmap::clear(zoneBitmap);
  const GroupNumber g = groupCFG.groupNumber[location];
  // Group 0 means the point has no group. The board, strings, groups and position are dumped
  // before the assertion fails.
  if (g == 0) {
    goban->textModeShowGoban(0, false, nullptr, false);
    stringCFG.show();
    groupCFG.show();
    GobanLocation::textModeShowPosition(location);
    GoTools::print("%d %d\n", 0, stringCFG.stringNumber[location]);
    ZK_ASSERT_MSG(g != 0, "grNb");
  }
  groupCFG.addGroupStonesToBitmap(stringCFG, g, zoneBitmap);
  LocationList groups;
  groups.addLocation(g, true);
  Bitmap reached;
  int free = 0;
  bool added;
  do {
    // k is fixed at the start of the pass, so groups appended during it are only examined in the
    // next round of the do-while.
    const int k = groups.size();
    added = false;
    for (int i = 0; i < k; i++) {
      const LocationList& enemies = groupCFG.adjacentEnemyStrNbs[groups[i]];
      for (int j = 0; j < enemies.size(); j++) {
        // The group of an enemy string is found through its first stone.
        const GroupNumber h2 = groupCFG.groupNumber[stringCFG.stones[enemies[j]][0]];
        if (!listHas(groups, h2)) {
          groups.addLocation(h2, true);
          groupCFG.addGroupStonesToBitmap(stringCFG, h2, zoneBitmap);
          added = true;
        }
      }
    }
    reached = zoneBitmap;
    // free is recounted from zero each round, so the loop test and the return value describe the
    // last measured area only. Example: limit 10 and free 6 with a group added means another
    // round; free 12 then ends the loop.
    free = 0;
    for (int step = 0; step < zoneDistance1; step++) {
      Bitmap ring = ringOf(reached);
      GobanBitmap::forEachLocation(ring, [&](Location p) {
        const GroupNumber gn = groupCFG.groupNumber[p];
        // A foreign group's point is cleared from the ring, so it stays out of reached and stops
        // growth through it. Free points join reached, so each is counted once.
        if (gn != 0 && !listHas(groups, gn))
          GobanBitmap::setBitValue(ring, p, false);
        else if (gn == 0)
          free++;
      });
      GobanBitmap::logicalOR(reached, ring);
    }
  } while (free <= blockFreeLocationSize && added);
  zoneBitmap = reached;
  return free;
}

namespace {

// The growth shared by block modes 3 and 4, from the candidate strings C.
int growBlock(CFG& graph, LocationList& candidates, const int& zoneDistance1, const int& zoneDistance2,
              Bitmap& zoneBitmap, int blockFreeLocationSize, LocationList* blockStrNbs,
              LocationList* blockFreeLocations)
{
  // candidates works as a queue read through taken. Each string taken adds its stones to
  // zoneBitmap and appends its adjacent strings. Then zoneDistance1 rings measure the free area,
  // where stones are cut out and other points counted. If that is too few, zoneDistance2 rings
  // look for more stone strings to queue.
  const CFGString& t = graph.stringCFG;
  const GobanState& state = graph.goban->gobanState;
  int taken = 0;
  int free = 0;
  Bitmap freeArea;
  for (;;) {
    while (taken < candidates.size()) {
      const StringNumber s = candidates[taken++];
      if (blockStrNbs != nullptr)
        blockStrNbs->addLocation(s);
      t.addStonesToBitmap(s, zoneBitmap);
      for (int i = 0; i < t.adjacentStrNbs[s].size(); i++)
        candidates.addLocation(t.adjacentStrNbs[s][i]);
    }
    // The free area is remeasured from the current stones each round, so free and
    // blockFreeLocations reflect every round's rings.
    freeArea = zoneBitmap;
    free = 0;
    for (int step = 0; step < zoneDistance1; step++) {
      Bitmap ring = ringOf(freeArea);
      GobanBitmap::logicalOR(freeArea, ring);
      GobanBitmap::forEachLocation(ring, [&](Location p) {
        if (isStone(state[p])) {
          // A ring stone is removed from the free area, so the next ring does not spread past it.
          GobanBitmap::setBitValue(freeArea, p, false);
        } else {
          free++;
          if (blockFreeLocations != nullptr)
            blockFreeLocations->addLocation(p);
        }
      });
    }
    // Enough room ends the growth. For example, a limit of 20 with 14 free points goes on to look
    // for strings within zoneDistance2.
    if (free >= blockFreeLocationSize)
      break;
    const int before = candidates.size();
    Bitmap near = zoneBitmap;
    for (int step = 0; step < zoneDistance2; step++) {
      Bitmap ring = ringOf(near);
      GobanBitmap::logicalOR(near, ring);
      GobanBitmap::forEachLocation(ring, [&](Location p) {
        if (isStone(state[p])) {
          GobanBitmap::setBitValue(near, p, false);
          candidates.addLocation(t.stringNumber[p]);
        }
      });
    }
    // No string was queued within zoneDistance2, so the block cannot grow, and it ends with fewer
    // free points than asked for.
    if (candidates.size() == before)
      break;
  }
  // The result is the block's stones plus the free area around them; the return value is the free
  // count of the last round.
  GobanBitmap::logicalOR(zoneBitmap, freeArea);
  return free;
}

} // namespace

// Seeds from the string at location and from those at its eight neighbours. An empty point next to
// stones can therefore start a block. The zone starts as the point alone, and it stays that way,
// returning 0, when blockFreeLocationSize is negative or no string was found. A zero size fails
// the assertion.
int CFG::getBlockMode3(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                       int blockFreeLocationSize, LocationList* blockStrNbs, LocationList* blockFreeLocations)
{
  LocationList candidates;
  if (stringCFG.stringNumber[location] != 0)
    candidates.addLocation(stringCFG.stringNumber[location]);
  for (int d = 0; d < 8; d++) {
    const StringNumber s = stringCFG.stringNumber[location + goban->direction(d)];
    if (s != 0)
      candidates.addLocation(s);
  }
  GobanBitmap::clear(zoneBitmap);
  GobanBitmap::setBitValue(zoneBitmap, location, true);
  ZK_ASSERT(blockFreeLocationSize);
  if (blockFreeLocationSize < 0 || candidates.size() == 0)
    return 0;
  return growBlock(*this, candidates, zoneDistance1, zoneDistance2, zoneBitmap, blockFreeLocationSize, blockStrNbs,
                   blockFreeLocations);
}

// Takes as seeds the strings of the stones already in zoneBitmap, then replaces the zone with
// those strings' stones, so its empty points are dropped before growth. Mode 2 of the range
// simulation calls it after filling a rectangle.
int CFG::getBlockMode4(const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                       int blockFreeLocationSize, LocationList* blockStrNbs, LocationList* blockFreeLocations)
{
  LocationList candidates;
  GobanBitmap::forEachLocation(zoneBitmap, [&](Location p) {
    if (isStone(goban->gobanState[p]) && stringCFG.stringNumber[p] != 0)
      candidates.addLocation(stringCFG.stringNumber[p]);
  });
  GobanBitmap::clear(zoneBitmap);
  for (int i = 0; i < candidates.size(); i++)
    stringCFG.addStonesToBitmap(candidates[i], zoneBitmap);
  ZK_ASSERT(blockFreeLocationSize);
  if (blockFreeLocationSize < 0 || candidates.size() == 0)
    return 0;
  return growBlock(*this, candidates, zoneDistance1, zoneDistance2, zoneBitmap, blockFreeLocationSize, blockStrNbs,
                   blockFreeLocations);
}

// True when the string has fewer than 4 stones and no adjacent strings, or when any adjacent
// string has more liberties. Example: s with 2 liberties next to a string with 3 gives true.
bool CFG::isStringInterestingForBlockMode3(StringNumber s) const
{
  const LocationList& around = stringCFG.adjacentStrNbs[s];
  if (stringCFG.stones[s].size() < 4 && around.size() == 0)
    return true;
  for (int i = 0; i < around.size(); i++)
    if (stringCFG.liberties[around[i]].size() > stringCFG.liberties[s].size())
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Range-simulation zones

void CFG::adjustZoneForRangeSimulation(const Location&, const int& zoneDistance1, const int& zoneDistance2,
                                       Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap, int blockFreeLocationSize, int mode)
{
  // The location is not read. The distances and the free-point size matter only to mode 2. Each
  // mode may enlarge zoneBitmap and leaves in gobanRangeBitmap the zone plus what surrounds it.
  switch (mode) {
  case 0: adjustZoneForRangeSimulationMode0(zoneBitmap, gobanRangeBitmap); break;
  case 1: adjustZoneForRangeSimulationMode1(zoneBitmap, gobanRangeBitmap); break;
  case 2:
    adjustZoneForRangeSimulationMode2(zoneDistance1, zoneDistance2, zoneBitmap, gobanRangeBitmap,
                                      blockFreeLocationSize);
    break;
  case 3: adjustZoneForRangeSimulationMode3(zoneBitmap, gobanRangeBitmap); break;
  case 4: adjustZoneForRangeSimulationMode4(zoneBitmap, gobanRangeBitmap); break;
  case 5: adjustZoneForRangeSimulationMode5(zoneBitmap, gobanRangeBitmap); break;
  case 6: adjustZoneForRangeSimulationMode6(zoneBitmap, gobanRangeBitmap); break;
  default: ZK_ASSERT(0);
  }
}

namespace {

// Absorbs string s into zone (its stones and liberties; its neighbours queued in strings) when none
// of its liberties lies outside zone and, when ringEncloses, ring; otherwise adds it to ring.
bool absorbWhenEnclosed(const CFGString& t, LocationList& strings, StringNumber s, Bitmap& zone, Bitmap& ring,
                        bool ringEncloses)
{
  // Liberties that are in zone never count as outside; with ringEncloses, liberties in ring do not
  // count either. Example: 3 liberties, 2 in zone and 1 in ring give 0 outside with ringEncloses,
  // so the string is absorbed, and 1 outside without it. A string with no liberties is always
  // absorbed.
  const LocationList& libs = t.liberties[s];
  int outside = 0;
  for (int i = 0; i < libs.size(); i++)
    if ((!ringEncloses || !GobanBitmap::getBitValue(ring, libs[i])) && !GobanBitmap::getBitValue(zone, libs[i]))
      outside++;
  if (libs.size() > 0 && outside > 0) {
    t.addStonesToBitmap(s, ring);
    t.addLibertiesToBitmap(s, ring);
    return false;
  }
  t.addStonesToBitmap(s, zone);
  t.addLibertiesToBitmap(s, zone);
  // Neighbours are appended to the caller's list, whose loop rereads its size, so they are tested
  // in the same pass.
  for (int i = 0; i < t.adjacentStrNbs[s].size(); i++)
    strings.addLocation(t.adjacentStrNbs[s][i]);
  return true;
}

} // namespace

bool CFG::absorbStringIfEnclosed(LocationList& strings, StringNumber s, Bitmap& zone, Bitmap& ring)
{
  return absorbWhenEnclosed(stringCFG, strings, s, zone, ring, true);
}

bool CFG::absorbStringIfEnclosedMode0(LocationList& strings, StringNumber s, Bitmap& zone, Bitmap& ring)
{
  return absorbWhenEnclosed(stringCFG, strings, s, zone, ring, false);
}

// Repeats until a pass absorbs nothing. Each pass recomputes ring from the enlarged zone, and
// ringFreePoints is cleared at its start, so on return both describe the final zone. Strings left
// out have added their stones and liberties to ring.
void CFG::absorbEnclosedStrings(Bitmap& zone, Bitmap& ring, LocationList& ringFreePoints)
{
  bool changed;
  do {
    ring = ringOf(zone);
    ringFreePoints.clear();
    LocationList strings;
    GobanBitmap::forEachLocation(ring, [&](Location p) {
      if (isStone(goban->gobanState[p]))
        strings.addLocation(stringCFG.stringNumber[p]);
      else
        ringFreePoints.addLocation(p);
    });
    changed = false;
    for (int i = 0; i < strings.size(); i++)
      if (absorbStringIfEnclosed(strings, strings[i], zone, ring))
        changed = true;
  } while (changed);
}

// Uses the stricter test, where ring liberties still count as outside, so a string joins only when
// all its liberties are already in the zone. The final OR makes the range cover the zone too.
void CFG::adjustZoneForRangeSimulationMode0(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap)
{
  for (;;) {
    gobanRangeBitmap = zoneBitmap;
    ZK_ASSERT(GobanBitmap::isEqual(zoneBitmap,gobanRangeBitmap));
    gobanRangeBitmap = ringOf(zoneBitmap);
    LocationList strings;
    GobanBitmap::forEachLocation(gobanRangeBitmap, [&](Location p) {
      if (isStone(goban->gobanState[p]))
        strings.addLocation(stringCFG.stringNumber[p]);
    });
    bool changed = false;
    for (int i = 0; i < strings.size(); i++)
      if (absorbStringIfEnclosedMode0(strings, strings[i], zoneBitmap, gobanRangeBitmap))
        changed = true;
    if (!changed)
      break;
  }
  GobanBitmap::logicalOR(gobanRangeBitmap, zoneBitmap);
}

// Free points directly around the zone are removed before the zone is ORed back. The range thus
// keeps the zone plus the bordering strings that stayed out and their other liberties.
void CFG::adjustZoneForRangeSimulationMode1(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap)
{
  LocationList ringFreePoints;
  absorbEnclosedStrings(zoneBitmap, gobanRangeBitmap, ringFreePoints);
  for (int i = 0; i < ringFreePoints.size(); i++)
    GobanBitmap::setBitValue(gobanRangeBitmap, ringFreePoints[i], false);
  GobanBitmap::logicalOR(gobanRangeBitmap, zoneBitmap);
}

// As mode 1, but the free points around the zone stay in the range.
void CFG::adjustZoneForRangeSimulationMode6(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap)
{
  LocationList ringFreePoints;
  absorbEnclosedStrings(zoneBitmap, gobanRangeBitmap, ringFreePoints);
  GobanBitmap::logicalOR(gobanRangeBitmap, zoneBitmap);
}

// The zone is first widened to its filled bounding rectangle from getRectangle, then handled as in
// mode 1.
void CFG::adjustZoneForRangeSimulationMode3(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap)
{
  if (GobanBitmap::isEmpty(zoneBitmap))
    return;
  int top, bottom, left, right;
  GobanBitmap::getRectangle(zoneBitmap, top, bottom, left, right);
  fillRectangle(zoneBitmap, top, bottom, left, right);
  adjustZoneForRangeSimulationMode1(zoneBitmap, gobanRangeBitmap);
}

// Alternates filling the rectangle with regrowing a block from its stones through getBlockMode4.
// It loops until the block's rectangle no longer reaches past the previous one on any side.
// Example: rows 3 to 8 growing to 2 to 8 repeats with 2 to 8. The last block's rectangle is filled
// and passed to mode 1.
void CFG::adjustZoneForRangeSimulationMode2(const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                                            Bitmap& gobanRangeBitmap, int blockFreeLocationSize)
{
  if (GobanBitmap::isEmpty(zoneBitmap))
    return;
  int top, bottom, left, right;
  GobanBitmap::getRectangle(zoneBitmap, top, bottom, left, right);
  int t2, b2, l2, r2;
  for (;;) {
    fillRectangle(zoneBitmap, top, bottom, left, right);
    getBlockMode4(zoneDistance1, zoneDistance2, zoneBitmap, blockFreeLocationSize, nullptr, nullptr);
    GobanBitmap::getRectangle(zoneBitmap, t2, b2, l2, r2);
    if (t2 < top || b2 > bottom || l2 < left || r2 > right) {
      top = t2;
      bottom = b2;
      left = l2;
      right = r2;
      continue;
    }
    break;
  }
  fillRectangle(zoneBitmap, t2, b2, l2, r2);
  adjustZoneForRangeSimulationMode1(zoneBitmap, gobanRangeBitmap);
}

void CFG::adjustZoneForRangeSimulationMode4(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap)
{
  if (GobanBitmap::isEmpty(zoneBitmap))
    return;
  int top, bottom, left, right;
  GobanBitmap::getRectangle(zoneBitmap, top, bottom, left, right);
  int empty = emptyCount(top, bottom, left, right);
  auto measure = [&]() { return (bottom - top) * (right - left); };
  // The measure multiplies spans, not line counts: a 10 by 10 rectangle gives 81, so it is not
  // shrunk. A larger one loses one edge line at a time, bottom, left, top and right in turn,
  // subtracting that line's empty points. This stops once any of the four conditions fails.
  if (empty > 40 && measure() > 81 && bottom - top > 2 && right - left > 2) {
    for (int k = 0;; k++) {
      switch (k % 4) {
      case 0: empty -= emptyCount(bottom, bottom, left, right); bottom--; break;
      case 1: empty -= emptyCount(top, bottom, left, left); left++; break;
      case 2: empty -= emptyCount(top, top, left, right); top++; break;
      default: empty -= emptyCount(top, bottom, right, right); right--; break;
      }
      if (empty <= 40 || measure() < 82 || bottom - top < 3 || right - left < 3)
        break;
    }
  }
  GobanBitmap::clear(zoneBitmap);
  // One line comes off each side only when at least three lines remain; the first test below
  // applies it to rows, for example rows 4 to 6 becoming row 5.
  if (top + 2 <= bottom) {
    top++;
    bottom--;
  }
  if (left + 2 <= right) {
    left++;
    right--;
  }
  fillRectangle(zoneBitmap, top, bottom, left, right);
  adjustZoneForRangeSimulationMode1(zoneBitmap, gobanRangeBitmap);
}

void CFG::adjustZoneForRangeSimulationMode5(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap)
{
  if (GobanBitmap::isEmpty(zoneBitmap))
    return;
  const int h = goban->heightOfGoban, w = goban->widthOfGoban;
  int top, bottom, left, right;
  GobanBitmap::getRectangle(zoneBitmap, top, bottom, left, right);
  int k = 0;
  auto measure = [&]() { return (bottom - top) * (right - left); };
  // Growth goes one side at a time, bottom, left, top and right, while the empty count, area and
  // spans stay small and the rectangle is still on the board. The last step can therefore leave a
  // side one line off the board.
  auto mayGrow = [&](int e) {
    return e < 80 && measure() < 300 && bottom - top < 15 && right - left < 15 && top >= 0 && left >= 0 &&
           bottom < h && right < w;
  };
  int empty = emptyCount(top, bottom, left, right);
  while (mayGrow(empty)) {
    switch (k % 4) {
    case 0: bottom++; empty += emptyCount(bottom, bottom, left, right); break;
    case 1: left--; empty += emptyCount(top, bottom, left, left); break;
    case 2: top--; empty += emptyCount(top, top, left, right); break;
    default: right++; empty += emptyCount(top, bottom, right, right); break;
    }
    k++;
  }
  if (top < 0)
    top = 0;
  // Pulls a side lying within two lines of an edge onto it. On a 19 by 19 board, bottom 16 becomes
  // 18 and left 2 becomes 0.
  auto snap = [&]() {
    if (top <= 2) top = 0;
    if (bottom >= h - 3) bottom = h - 1;
    if (left <= 2) left = 0;
    if (right >= w - 3) right = w - 1;
  };
  snap();
  int inside = emptyCount(top, bottom, left, right);
  // Shrinking uses wider limits (100 empty points, spans over 5) and keeps k, so the side order
  // resumes where growth stopped.
  if (inside > 100 && measure() > 81 && bottom - top > 5 && right - left > 5) {
    for (;; k++) {
      switch (k % 4) {
      case 0: inside -= emptyCount(bottom, bottom, left, right); bottom--; break;
      case 1: inside -= emptyCount(top, bottom, left, left); left++; break;
      case 2: inside -= emptyCount(top, top, left, right); top++; break;
      default: inside -= emptyCount(top, bottom, right, right); right--; break;
      }
      if (inside <= 100 || measure() <= 81 || bottom - top <= 5 || right - left <= 5)
        break;
    }
  }
  GobanBitmap::clear(zoneBitmap);
  snap();
  // fillRectangle clamps any side still off the board, and mode 6 then keeps the free points
  // around the zone in the range.
  fillRectangle(zoneBitmap, top, bottom, left, right);
  adjustZoneForRangeSimulationMode6(zoneBitmap, gobanRangeBitmap);
}

// Expands b in place n times and XORs it with other. When other is the starting b, this leaves the
// points within n steps but outside it. The caller's b is changed.
void CFG::getRingLocations(Bitmap& b, const Bitmap& other, const int& n, std::vector<Location>& out) const
{
  for (int i = 0; i < n; i++)
    GobanBitmap::expand(b);
  GobanBitmap::logicalXOR(b, other);
  goban->bitmapToLocations(b, out);
}

// For each point on the first or last row or column, clears its bit when values, indexed by
// indexOnArray, holds 0 there.
void CFG::clearEmptyEdgePoints(const std::vector<int>& values, Bitmap& b) const
{
  const int h = goban->heightOfGoban, w = goban->widthOfGoban;
  for (int x = 0; x < h; x++)
    for (int y = 0; y < w; y++) {
      const bool edge = x == 0 || x == h - 1 || y == 0 || y == w - 1;
      if (edge && values[goban->indexOnArray(x, y)] == 0)
        GobanBitmap::setBitValue(b, x, y, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Board partition

void CFG::partitionIntoZones(std::vector<Bitmap>& zones, int steps)
{
  // Seeds are the four corners and the centre ((h-1)/2, (w-1)/2), which is (9, 9) on a 19 by 19
  // board. Each zone grows on its own, so zones can overlap and need not cover the board.
  const int h = goban->heightOfGoban, w = goban->widthOfGoban;
  const Location seeds[5] = {goban->indexOnArray(0, 0), goban->indexOnArray(0, w - 1),
                             goban->indexOnArray((h - 1) / 2, (w - 1) / 2), goban->indexOnArray(h - 1, 0),
                             goban->indexOnArray(h - 1, w - 1)};
  zones.resize(5);
  for (int i = 0; i < 5; i++)
    growZoneFromSeed(seeds[i], zones[i], steps);
}

void CFG::growZoneFromSeed(Location seed, Bitmap& zone, int steps)
{
  const GobanState& state = goban->gobanState;
  GobanBitmap::clear(zone);
  // The zone starts from the seed's eight neighbours, skipping border points. A neighbouring stone
  // brings its whole string with its liberties.
  for (int d = 0; d < 8; d++) {
    const Location y = seed + goban->direction(d);
    if (state[y] == BORDER)
      continue;
    if (isStone(state[y])) {
      stringCFG.addStonesToBitmap(stringCFG.stringNumber[y], zone);
      stringCFG.addLibertiesToBitmap(stringCFG.stringNumber[y], zone);
    } else {
      GobanBitmap::setBitValue(zone, y, true);
    }
  }
  Bitmap front = zone;
  // m counts the remaining steps down to 1. Each step's front is the ring of the last front minus
  // points already in the zone.
  for (int m = steps; m >= 1; m--) {
    Bitmap inZone = zone;
    front = ringOf(front);
    GobanBitmap::inversion(inZone);
    GobanBitmap::logicalAND(front, inZone);
    std::vector<Location> emptyPoints;
    GobanBitmap::forEachLocation(front, [&](Location p) {
      if (isStone(state[p])) {
        const StringNumber u = stringCFG.stringNumber[p];
        // A string that is not taken leaves the front; a taken one adds all its stones to the zone
        // at once.
        if (!isStringTakenByZone(u, zone, m))
          GobanBitmap::setBitValue(front, p, false);
        else
          stringCFG.addStonesToBitmap(u, zone);
      } else if (state[p] == EMPTY) {
        emptyPoints.push_back(p);
      }
    });
    // Empty points are judged after every string of this step is taken, so taken stones count as
    // zone neighbours in isExtendableBorder.
    for (Location p : emptyPoints)
      if (!isExtendableBorder(zone, front, p, m))
        GobanBitmap::setBitValue(front, p, false);
    GobanBitmap::logicalOR(zone, front);
  }
}

// With more than 6 steps left any point extends. Otherwise the four orthogonal neighbours are
// counted. A neighbour counts as closed when it is off the board or outside the zone with a
// non-zero string number. Example: an edge point next to such a stone, with one zone neighbour,
// has closed 2 and inZone 1, so it does not extend.
bool CFG::isExtendableBorder(const Bitmap& zone, const Bitmap& newBorder, int row, int column, int remainingSteps) const
{
  if (remainingSteps > 6)
    return true;
  const int x = row, y = column;
  // The point must be on the new border being tested.
  ZK_ASSERT(GobanBitmap::getBitValue(newBorder,x,y));
  const int h = goban->heightOfGoban, w = goban->widthOfGoban;
  const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
  int inZone = 0, closed = 0;
  for (int i = 0; i < 4; i++) {
    const int nx = x + dx[i], ny = y + dy[i];
    if (nx < 0 || ny < 0 || nx >= h || ny >= w) {
      closed++;
    } else if (GobanBitmap::getBitValue(zone, nx, ny)) {
      inZone++;
    } else if (stringCFG.stringNumber[goban->indexOnArray(nx, ny)] != 0) {
      closed++;
    }
  }
  return inZone >= 2 || closed < 2;
}

bool CFG::isExtendableBorder(const Bitmap& zone, const Bitmap& newBorder, Location location, int remainingSteps) const
{
  return isExtendableBorder(zone, newBorder, GobanLocation::xLocation_[location], GobanLocation::yLocation_[location],
                            remainingSteps);
}

// True when the string has at most remainingSteps - 2 stones, has no liberties, or has at most one
// liberty outside the zone. Example: with 5 steps left, any string of up to 3 stones is taken.
bool CFG::isStringTakenByZone(const StringNumber& u, const Bitmap& zone, int remainingSteps) const
{
  const LocationList& libs = stringCFG.liberties[u];
  int outside = 0;
  for (int i = 0; i < libs.size(); i++)
    if (!GobanBitmap::getBitValue(zone, libs[i]))
      outside++;
  return stringCFG.stones[u].size() <= remainingSteps - 2 || libs.size() == 0 || outside <= 1;
}

} // namespace Zelk
