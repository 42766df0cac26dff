// The self-atari refusal of the Goban playouts and the uniform fallback move that obeys it.
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// True when any of the four orthogonal neighbours of p holds a stone of the side to move.
bool Goban::hasOwnOrthogonalStone(Location p) const
{
  for (int k = 0; k < 4; k++)
    if (gobanState[p + direction(k)] == playerColor)
      return true;
  return false;
}

// Returns true to refuse p. mode is avoidSelfAtariMode, and isSelfAtari(p) is compared with
// threshold. The modes differ in how they treat a self-atari at or above threshold and in which
// other points they refuse.
bool Goban::avoidThisSelfAtariInSimulations(Location p, int threshold) const
{
  const int mode = PlayoutSettings::avoidSelfAtariMode;
  if (mode < 0) {
    // Near the corners the self-atari test is skipped.
    const int h = heightOfGoban, w = widthOfGoban;
    const int r = row(p), c = column(p);
    // Each coordinate is folded to its distance from the nearer edge. On a 19x19 board q is 5, and
    // row 17 folds to 2, so points whose folded row and column are both at most 5 skip the test.
    const int rr = r > h / 2 ? h - r : r;
    const int cc = c > w / 2 ? w - c : c;
    const int q = h / 4 + 1;
    if (rr <= q && cc <= q)
      return false;
    return isSelfAtari(p) >= threshold;
  }
  // Mode 10008 refuses outright any point for which hasStoneNeighbour is false.
  if (mode == 10008 && !hasStoneNeighbour(p))
    return true;
  const int sa = isSelfAtari(p);
  if (sa >= threshold) {
    if (mode == 10002) {
      if (!isNeighbourStringOnBorder(p, playerColor))
        return true;
      const Location t = getLongestAdjacentString(p, playerColor);
      if (t == 0)
        return true;
      if (stringInformation.stringLength[stringInformation.stringNumber[t]] < sa)
        return true;
      // Mode 10002 keeps a self-atari only when an own neighbour string lies on the border and the
      // longest adjacent own string has at least sa stones. isSharedLibertyAtari then decides.
      return isSharedLibertyAtari(p, t);
    }
    if (mode > 0 && (mode < 10000 || mode > 10012)) {
      // Refuses with probability 1 - exp(-0.001 * mode * (sa - threshold + 1)). Example: mode 1000
      // with sa equal to threshold keeps about 37% of draws, and one more stone keeps about 14%.
      const double keep = std::exp(-0.001 * mode * (sa - threshold + 1));
      return GoTools::zelkRandUniform() > keep;
    }
    // Mode 0 and the remaining 10000 to 10012 modes refuse every self-atari at or above threshold.
    return true;
  }
  // Below threshold, each mode may refuse further points; unknown modes keep them.
  switch (mode) {
  case 0:
  case 10002:
    return false;
  case 10000: {
    // Overwrites the shared scratch vector underAtariStringsFirstPosition, which the race and
    // atari steps also fill.
    emptyScratch(underAtariStringsFirstPosition);
    if (!locationInformation.isBeforeAtariNear(p, underAtariStringsFirstPosition))
      return false;
    int largest = 0;
    for (int i = 0; i < underAtariStringsFirstPosition.size(); i++) {
      Location capture = 0;
      const int size =
          locationInformation.getEatingMoveToSaveStringSize(underAtariStringsFirstPosition[i], capture);
      if (size > largest)
        largest = size;
    }
    // Refuses p when some string listed by isBeforeAtariNear reports a saving-capture size of at
    // least threshold.
    return largest >= threshold;
  }
  case 10001: {
    if (threshold > 2)
      return false;
    const std::vector<double>& values = isBlacksTurn() ? moveValuesBlack : moveValuesWhite;
    // Without a stored value for p, the point is kept.
    if (values.empty() || p >= (int)values.size())
      return false;
    return values[p] < PlayoutSettings::successThresholdForNonInterestingMoves;
  }
  case 10003:
    if (!locationInformation.isExtraPatternMove(p))
      return false;
    return GoTools::zelkRandUniform() < PlayoutSettings::epsilonGreedy;
  case 10004:
  case 10011:
  case 10008:
    // A self-atari below threshold that puts nothing in atari is refused when no own stone touches
    // p. Mode 10008 reaches this only after passing hasStoneNeighbour.
    if (sa == 0 || getAtariMoveTarget(p) != 0)
      return false;
    return !hasOwnOrthogonalStone(p);
  case 10005:
    // Same rule as above, restricted to points on the border.
    if (sa == 0 || getAtariMoveTarget(p) != 0 || !isOnBorder(p))
      return false;
    return !hasOwnOrthogonalStone(p);
  case 10006: {
    if (sa == 0)
      return false;
    if (getAtariMoveTarget(p) != 0) {
      const Location t = getLongestAdjacentString(p, playerColor);
      if (t == 0) {
        textModeShowGoban(p, false, nullptr, false);
        textModeShowPosition(p);
        ZK_ASSERT(t != 0);
      }
      // An atari move that is also a self-atari is refused when sa is at least the longest
      // adjacent own string's length minus one. With 4 stones, sa 3 refuses.
      return sa >= stringInformation.stringLength[stringInformation.stringNumber[t]] - 1;
    }
    return !hasOwnOrthogonalStone(p);
  }
  case 10007: {
    const Location t = getLongestAdjacentString(p, playerColor);
    const bool own = hasOwnOrthogonalStone(p);
    if (t != 0 && own)
      return false;
    GoTools::zelkRandUniform();
    // Refuses p only when it touches no own string and no own stone.
    return t == 0 && !own;
  }
  case 10009:
    if (getAtariMoveTarget(p) == 0)
      return false;
    // Atari moves are refused half the time; mode 10010 below refuses 80% of all points.
    return GoTools::zelkRandUniform() < 0.5;
  case 10010:
    return GoTools::zelkRandUniform() < 0.8;
  case 10012:
    // With no last move, or with at most 9 free points, every point is kept.
    if (lastPlayedMove == 0 || freeLocationCount() <= 9)
      return false;
    return failsLibertyComparison(p);
  default:
    return false;
  }
}

// Takes a refused point out of the candidate lists for the rest of one fallback call. A point
// held in neither freeLocation nor the opponent's self-kill list can only come from a board
// restricted to a zone (an eye or capture point of such a board); it stays where it is.
void Goban::setAsideRefusedPoint(Location m, LocationList* selfKill, LocationList* eating,
                                 FastSmallVector<int, true>& removedFree,
                                 FastSmallVector<int, true>& removedEating,
                                 FastSmallVector<int, true>& removedSelfKill) const
{
  // Tries freeLocation first, then the self-kill list. A point in the eating list is also taken
  // from it, whichever list held it.
  LongLocationList& free = playoutLists().freeLocation;
  if (free.isLocationIn(m)) {
    free.deleteLocation(m);
    removedFree.push_back(m);
  } else if (selfKill->isLocationIn(m)) {
    selfKill->deleteLocation(m);
    removedSelfKill.push_back(m);
  } else if (!isOutsideStrange) {
    textModeShowGoban(m, false, nullptr, false);
    GoTools::print("l %i\n", m);
    textModeShowPosition(m);
    LocationList* opponentSelfKillLocation = selfKill;
    const Location l = m;
    ZK_ASSERT(opponentSelfKillLocation->isLocationIn(l));
  }
  if (eating->isLocationIn(m)) {
    eating->deleteLocation(m);
    removedEating.push_back(m);
  }
}

// Adds every set-aside point back to the list it came from, undoing setAsideRefusedPoint so the
// shared lists end the call as they began.
void Goban::restoreRefusedPoints(LocationList* selfKill, LocationList* eating,
                                 const FastSmallVector<int, true>& removedFree,
                                 const FastSmallVector<int, true>& removedEating,
                                 const FastSmallVector<int, true>& removedSelfKill) const
{
  for (int i = 0; i < removedFree.size(); i++)
    playoutLists().freeLocation.addLocation(removedFree[i]);
  for (int i = 0; i < removedEating.size(); i++)
    eating->addLocation(removedEating[i]);
  for (int i = 0; i < removedSelfKill.size(); i++)
    selfKill->addLocation(removedSelfKill[i]);
}

// Draws, and while the drawn point is refused, sets it aside and draws again; a draw of 0 ends the
// loop. The set-aside points are restored before returning, whether the result is a point or 0.
// eatingPrefered chooses the underlying draw.
Location Goban::drawAvoidingSelfAtari(bool eatingPrefered, LocationList*& list, int threshold) const
{
  LocationList* selfKill = opponentSelfKillList();
  LocationList* eating = sideEatingList();
  auto draw = [&]() {
    return eatingPrefered ? randomOutOneNotUselessMoveEatingPrefered(list) : randomOutOneNotUselessMove(list);
  };
  Location m = draw();
  // The scratch vectors are emptied after the first draw and record only the points set aside
  // during this call.
  emptyScratch(removedFreeLocations);
  emptyScratch(removedEatingLocations);
  emptyScratch(removedSelfKillLocations);
  while (m != 0 && avoidThisSelfAtariInSimulations(m, threshold)) {
    setAsideRefusedPoint(m, selfKill, eating, removedFreeLocations, removedEatingLocations,
                         removedSelfKillLocations);
    m = draw();
  }
  restoreRefusedPoints(selfKill, eating, removedFreeLocations, removedEatingLocations,
                       removedSelfKillLocations);
  return m;
}

Location Goban::randomOutOneNotUselessAvoidingSelfAtari(LocationList*& list, int threshold) const
{
  return drawAvoidingSelfAtari(false, list, threshold);
}

// Behaves exactly like the plain self-atari-avoiding draw.
Location Goban::randomOutOneNotUselessAvoidingSelfAtariSuicide(LocationList*& list, int threshold) const
{
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(LocationList*& list,
                                                                          int threshold) const
{
  return drawAvoidingSelfAtari(true, list, threshold);
}

} // namespace Zelk
