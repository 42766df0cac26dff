// Playout policies 7, 17, 20 and 23 (escapes, ataris and shapes around the last move), policy 8
// (captures first, else the most central of a few drawn points) and mode 18 as an operation.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/shapetests_zk.h"

namespace Zelk {

using namespace ShapeTests;

namespace {

// Chooses playout moves near the last move: escapes, ataris, captures, and hane or cut shapes.
// When none of these is found, it falls back to the capture-preferring draw. The mode 7 and 17
// choosers pass shape masks to squareShapesAroundLastMove, and mode 20 passes a wider mask to
// randomOutOneMoveMode37Family. Another chooser takes capture points at once and otherwise keeps
// the most central of up to four drawn playable points. Mode 18 switches between two choosers by
// the number of free points.
const char* const centreDrawCapMessage =
    "-----------------------BUG--------------------\nAn infinite loop occurs during the "
    "randomOutOneNotUselessMoveEatingPrefered. Stop obliged and passmove is returned.\ntell Orvel "
    "please.\n";
const char* const centreStaleFreeMessage =
    "during randomOutOneNotUselessMoveEatingPrefered, the famous bug of having taken position in "
    "freeLocation list occured!\n";

} // namespace

// Policies 7 and 17 (policy 17 skips the capture-only attempt): a hane, else cuts.
Location Goban::randomOutOneMoveMode7Family(LocationList*& list, bool captureFirst) const
{
  return squareShapesAroundLastMove(list, captureFirst, hane, cut | cut2, false);
}

Location Goban::randomOutOneMoveMode7Fast(LocationList*& list) const
{
  return randomOutOneMoveMode7Family(list, true);
}

Location Goban::randomOutOneNotUselessMove17(LocationList*& list) const
{
  return randomOutOneMoveMode7Family(list, false);
}

Location Goban::randomOutOneMoveMode20Fast(LocationList*& list) const
{
  return randomOutOneMoveMode37Family(list, oneEntry | hane | cut | cut2 | edge);
}

Location Goban::randomOutOneMoveMode21FastFast(LocationList*& list) const
{
  // Points found by the tests below carry no list, so list is null unless a fallback sets it.
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  Location stone = 0;
  // When one of the player's strings in atari touches the last move, the shape search is skipped.
  // A capture that saves the string is tried first, then its liberty if that is a reasonable move,
  // then the generic draw.
  if (locationInformation.getOwnStringInAtariNextToLastMove(stone)) {
    Location m = 0;
    if (locationInformation.getEatingMoveToSaveLongString(stone, m) && isLegal(m))
      return m;
    Location liberty = stringInformation.getOneLibertyOfString(stone);
    if (isLegal(liberty) && locationInformation.isReasonableMove(liberty))
      return liberty;
    return randomOutOneNotUselessMoveEatingPrefered(list);
  }
  emptyScratch(interestingMoves);
  for (int k = 0; k < 8; k++) {
    const Location p = lastPlayedMove + direction(k);
    // Occupied and self-atari neighbours are rejected before any test.
    if (gobanState[p] != EMPTY || locationInformation.isSelfAtari(p) != 0)
      continue;
    if (locationInformation.getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
    // A point that both ataris and captures is pushed twice, so it has two entries in the draw.
    if (locationInformation.isEatingMove(p))
      interestingMoves.push_back(p);
    // Border points keep only their atari and capture entries; the shape tests are not run for
    // them.
    if (locationInformation.isOnBorder(p))
      continue;
    if (locationInformation.isHanePattern(p) || locationInformation.isCutPattern(p) ||
        locationInformation.isCutPattern2(p))
      interestingMoves.push_back(p);
  }
  const Location m = uniformUsefulDraw(interestingMoves);
  if (m != 0)
    return m;
  // Before the generic draw, captureStep gets its own chance at a capture.
  const Location c = captureStep(list);
  if (c != 0)
    return c;
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

Location Goban::randomOutOneNotUselessMoveEatingOrCenterPrefered(LocationList*& list) const
{
  LongLocationList& free = playoutLists().freeLocation;
  LocationList* selfKill = opponentSelfKillList();
  LocationList* eating = sideEatingList();
  FastSmallVector<int, true> points;       // collected playable points
  FastSmallVector<LocationList*, true> lists; // the list that held each of them
  int draws = 0;
  for (;;) {
    const int n = free.size() + selfKill->size();
    if (n == 0)
      break;
    if (++draws > n + 100) {
      GoTools::print("%s", centreDrawCapMessage);
      textModeShowGoban(0, false, nullptr, false);
      textModeShowLocationLists(gobanLists);
      GoTools::print("----------------------------------------------\n");
      list = nullptr;
      return 0;
    }
    // With fewer than 30 candidates, the first playable uniform draw is taken at once; otherwise
    // up to four playable points are collected and compared.
    const bool few = n < 30;
    Location m;
    LocationList* from;
    bool take;
    // A live capture point is always taken at once, whatever n is.
    if (eating->size() > 0) {
      m = (*eating)[GoTools::zelkRand(eating->size())];
      if (!isEatingMoveWithString(m)) {
        eating->deleteLocation(m);
        continue;
      }
      // A capture point outside freeLocation is asserted to be in the self-kill list.
      if (!free.isLocationIn(m)) {
        ZK_ASSERT(selfKill->isLocationIn(m));
        from = selfKill;
      } else {
        from = &free;
      }
      take = true;
    } else {
      const int i = GoTools::zelkRand(n);
      if (i < free.size()) {
        m = free[i];
        from = &free;
      } else {
        m = (*selfKill)[i - free.size()];
        from = selfKill;
      }
      take = few;
    }
    // Only freeLocation is checked for occupied entries; the point is removed from the list but
    // still tested below.
    if (from == &free && gobanState[m] != EMPTY) {
      GoTools::print("%s", centreStaleFreeMessage);
      textModeShowGoban(m, false, nullptr, false);
      textModeShowLocationLists(gobanLists);
      GoTools::print("position ");
      textModeShowPosition(m);
      GoTools::print("removed from freeLocation.\n");
      free.deleteLocation(m);
    }
    if (basicTest(m, from) != 0)
      continue;
    const int useless = uselessnessTest(m, from);
    if (useless != 0 && useless != -4)
      continue;
    if (take) {
      list = from;
      return m;
    }
    points.push_back(m);
    lists.push_back(from);
    if (points.size() == 4)
      break;
  }
  list = nullptr;
  // The loop can also end on an empty pool after some points were collected; those points are
  // still compared below, and nothing collected means a pass.
  if (points.size() == 0)
    return 0;
  double best = 1e50;
  int chosen = -1;
  for (int i = 0; i < points.size(); i++) {
    const double d = distanceToCenter(row(points[i]), column(points[i]));
    // The strict comparison keeps the earliest point when distances tie.
    if (d < best) {
      best = d;
      chosen = i;
    }
  }
  // The chosen entry must be a real point (entry 0 is a valid choice).
  ZK_ASSERT(chosen >= 0 && points[chosen] > 0);
  list = lists[chosen];
  return points[chosen];
}

Location Goban::randomOutOneMoveMode18(LocationList*& list) const
{
  list = nullptr;
  // More free points than thresholdRandomSwitch gives the capture-preferring draw; at or below it,
  // mode 7 is used.
  if (freeLocationCount() > thresholdRandomSwitch)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  return randomOutOneMoveMode7Fast(list);
}

} // namespace Zelk
