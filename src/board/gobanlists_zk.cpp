// Goban: upkeep of the location lists (free, eye, eating and self-kill points) by the moves and by
// the per-point tests, and the whole-list rebuilds.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

LocationList& selfKillListOf(GobanLocationLists& lists, StoneColor color)
{
  // Any color other than black or white trips the assert and, past it, gets the white list.
  if (color == BLACK)
    return lists.blackSelfKillLocation;
  if (color != WHITE)
    ZK_ASSERT(0);
  return lists.whiteSelfKillLocation;
}

// Calls f(stone) for the first of stones in each distinct string (string number not 0) that
// has a single liberty.
template <class F>
inline void forEachStringInAtari(const FastSmallVector<int, true>& stones, const StringInformation& strings, F f)
{
  // The inner scan makes one call per string: a stone whose string number appeared earlier in
  // stones is skipped. The cost grows quadratically with the length of stones.
  const int* number = strings.stringNumber.data;
  for (int i = 0; i < stones.size(); i++) {
    const StringNumber s = number[stones[i]];
    bool handled = false;
    for (int j = 0; j < i; j++)
      if (number[stones[j]] == s)
        handled = true;
    // String number 0 is skipped.
    if (!handled && s != 0 && strings.stringLiberty[s] == 1)
      f(stones[i]);
  }
}

} // namespace

LocationList* Goban::getLocationListIncludingThisLocation(Location location) const
{
  GobanLocationLists& lists = gobanLists;
  // Looking up a free point also drops it from both eating lists.
  if (lists.freeLocation.contains(location)) {
    lists.blackEatingLocation.deleteLocation(location);
    lists.whiteEatingLocation.deleteLocation(location);
    return &lists.freeLocation;
  }
  // The order of these checks decides which list is returned when a point is in several.
  if (lists.blackSelfKillLocation.isLocationIn(location))
    return &lists.blackSelfKillLocation;
  if (lists.whiteSelfKillLocation.isLocationIn(location))
    return &lists.whiteSelfKillLocation;
  if (lists.blackEatingLocation.isLocationIn(location))
    return &lists.blackEatingLocation;
  if (lists.whiteEatingLocation.isLocationIn(location))
    return &lists.whiteEatingLocation;
  // An eye point is moved back to freeLocation before being returned, so the caller's tests start
  // from the free list.
  if (lists.eyeLocation.isLocationIn(location)) {
    lists.freeLocation.addLocation(location);
    lists.eyeLocation.deleteLocation(location);
    return &lists.freeLocation;
  }
  // Null means the point is in none of these lists; rebuildLocationLists skips such points.
  return nullptr;
}

void Goban::freeLocationUpdateAfterBasicTest(Location location, LocationList*& list, int code) const
{
  ZK_ASSERT_MSG(list != nullptr, "locationListIncludingThisLocation");
  // Code -2 only removes the point from its list; codes other than -2 and -3 leave it where it is.
  if (code == -2) {
    list->deleteLocation(location);
    return;
  }
  if (code != -3)
    return;
  list->deleteLocation(location);
  LocationList& selfKill = selfKillListOf(gobanLists, playerColor);
  // A point next to friendly strings becomes a self-kill point of the side to move; a point with
  // none becomes an eye.
  const bool hasFriends = isStringInformationOn ? locationInformation.friendAdjacentStrings.size() > 0
                                                : isCFGOn && cfgPreviewHasFriends();
  if (hasFriends) {
    selfKill.addLocation(location);
    // list is updated through the reference, so the caller follows the point to its new list.
    list = &selfKill;
    return;
  }
  gobanLists.eyeLocation.addLocation(location);
  // With recheckEyeMode on and string data available, the new eye is tested at once, and if the
  // test fails it moves on to self-kill.
  if (recheckEyeMode == 0 || !isStringInformationOn || locationInformation.isStillEye(location)) {
    list = &gobanLists.eyeLocation;
    return;
  }
  gobanLists.eyeLocation.deleteLocation(location);
  selfKill.addLocation(location);
  list = &selfKill;
}

int Goban::uselessnessTest(Location location, LocationList*& list) const
{
  ZK_ASSERT_MSG(list != nullptr, "locationListIncludingThisLocation");
  if (!isStringInformationOn) {
    ZK_ASSERT(isCFGOn);
    const int graphCode = cfgUselessnessTest(location);
    freeLocationUpdateAfterUselessnessTest(location, list, graphCode);
    return graphCode;
  }
  // The rules read the string preview of this very point; refresh it when another point was tested.
  if (locationInformation.lastStringPreviewLocation != location ||
      locationInformation.lastStringPreviewPlayer != playerColor)
    locationInformation.stringPreview(location, gobanState.data(), directionTable.data(), playerColor);
  int code = locationInformation.uselessnessTest(location);
  freeLocationUpdateAfterUselessnessTest(location, list, code);
  return code;
}

void Goban::freeLocationUpdateAfterUselessnessTest(Location location, LocationList*& list, int code) const
{
  // Only code -6 moves the point, from its list to the eye list.
  if (code != -6)
    return;
  list->deleteLocation(location);
  gobanLists.eyeLocation.addLocation(location);
  list = &gobanLists.eyeLocation;
}

void Goban::freeLocationUpdateAfterPlayMoveOnGoban(Location location, LocationList* list)
{
  ZK_ASSERT_MSG(list != nullptr, "locationListIncludingThisLocation");
  // The played point leaves whatever list held it, and captured stones inside the range become
  // free points again.
  list->deleteLocation(location);
  const FastSmallVector<int, true>& eaten = stringInformation.lastEatenStones;
  for (int i = 0; i < eaten.size(); i++)
    if (gobanLists.rangeLocation.contains(eaten[i]))
      gobanLists.freeLocation.addLocation(eaten[i]);
}

void Goban::selfKillLocationUpdate() const
{
  // Only the self-kill list of the side to move is rechecked.
  LocationList* locationList = &selfKillListOf(gobanLists, playerColor);
  const int* number = stringInformation.stringNumber.data;
  const int* liberty = stringInformation.stringLiberty.data;
  int i = 0;
  while (i < locationList->size()) {
    Location q = (*locationList)[i];
    bool moved = false;
    for (int d = 0; d < 4; d++) {
      Location n = q + direction(d);
      // An own-colour neighbour string with at least two liberties means a stone played here would
      // no longer be a self-kill.
      if (gobanState[n] != playerColor || liberty[number[n]] <= 1)
        continue;
      ZK_ASSERT(!gobanLists.freeLocation.isLocationIn((*locationList)[i]));
      // Points outside the range stay in the self-kill list.
      if (gobanLists.rangeLocation.contains(q)) {
        gobanLists.freeLocation.addLocation(q);
        locationList->deleteLocation(q);
        moved = true;
        break;
      }
    }
    // i stays put after a deletion so that the same slot is read again.
    if (!moved)
      i++;
  }
}

void Goban::oneLibertyLocationUpdate(Location stone)
{
  // The single liberty of the stone's string becomes a capturing point for the other colour. A
  // black string's liberty joins white's eating list and leaves white's self-kill list.
  Location liberty = stringInformation.getOneLibertyOfString(stone);
  if (!gobanLists.rangeLocation.contains(liberty))
    return;
  gobanLists.eyeLocation.deleteLocation(liberty);
  gobanLists.freeLocation.addLocation(liberty);
  if (gobanState[stone] == BLACK) {
    gobanLists.whiteSelfKillLocation.deleteLocation(liberty);
    gobanLists.whiteEatingLocation.addLocation(liberty);
  } else {
    gobanLists.blackSelfKillLocation.deleteLocation(liberty);
    gobanLists.blackEatingLocation.addLocation(liberty);
  }
}

void Goban::oneLibertyLocationUpdateAfterPlayMoveOnGoban(Location location)
{
  // Enemy strings next to the move that are down to one liberty, and the mover's own string if it
  // is too, get their last liberty listed.
  forEachStringInAtari(locationInformation.enemyAdjacentStrings, stringInformation,
                       [&](Location stone) { oneLibertyLocationUpdate(stone); });
  if (stringInformation.stringLiberty[stringInformation.stringNumber[location]] == 1)
    oneLibertyLocationUpdate(location);
}

void Goban::eatingLocationUpdateAfterPlayMoveOnGoban(Location location)
{
  // own and other are picked by playerColor at call time.
  LocationList& own = playerColor == BLACK ? gobanLists.blackEatingLocation : gobanLists.whiteEatingLocation;
  LocationList& other = playerColor == BLACK ? gobanLists.whiteEatingLocation : gobanLists.blackEatingLocation;
  const int* number = stringInformation.stringNumber.data;
  const int* liberty = stringInformation.stringLiberty.data;
  // If the played string is in atari, its liberty goes to the other eating list; enemy strings in
  // atari give their liberties to own.
  if (liberty[number[location]] == 1) {
    Location l = stringInformation.getOneLibertyOfString(location);
    if (gobanLists.rangeLocation.contains(l))
      other.addLocation(l);
  }
  forEachStringInAtari(locationInformation.enemyAdjacentStrings, stringInformation, [&](Location stone) {
    const Location l = stringInformation.getOneLibertyOfString(stone);
    if (gobanLists.rangeLocation.contains(l))
      own.addLocation(l);
  });
}

bool Goban::eyeLocationUpdateAfterPlayMoveOnGoban(Location location)
{
  bool unchanged = true;
  // Directions 4 to 7 are the diagonals read here. The method returns false as soon as any eye
  // point there is demoted, though it still checks the rest.
  for (int d = 4; d < 8; d++) {
    Location diagonal = location + direction(d);
    if (gobanLists.eyeLocation.isLocationIn(diagonal) && !reCheckEyeLocation(diagonal))
      unchanged = false;
  }
  return unchanged;
}

bool Goban::reCheckEyeLocation(Location location)
{
  // Without string data every eye is kept as it is.
  if (!isStringInformationOn || locationInformation.isStillEye(location))
    return true;
  gobanLists.eyeLocation.deleteLocation(location);
  gobanLists.freeLocation.addLocation(location);
  return false;
}

void Goban::clearLocationLists()
{
  gobanLists.freeLocation.clear();
  gobanLists.eyeLocation.clear();
  gobanLists.blackSelfKillLocation.clear();
  gobanLists.whiteSelfKillLocation.clear();
  gobanLists.blackEatingLocation.clear();
  gobanLists.whiteEatingLocation.clear();
}

void Goban::rebuildLocationLists()
{
  // The location cache is reset first so that no stale preview feeds the tests below.
  locationInformation.reset();
  clearLocationLists();
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location p = indexOnArray(r, c);
      if (gobanState[p] == EMPTY)
        gobanLists.freeLocation.addLocation(p);
    }
  // The tests move points out of freeLocation: walk a snapshot so that every point is tested once.
  std::vector<Location> points(gobanLists.freeLocation.locationList.data,
                               gobanLists.freeLocation.locationList.data + gobanLists.freeLocation.size());
  for (Location p : points) {
    LocationList* list = getLocationListIncludingThisLocation(p);
    if (list == nullptr)
      continue;
    // basicTest and uselessnessTest move p between lists and update list, so the second test sees
    // where the first one put it.
    basicTest(p, list);
    uselessnessTest(p, list);
  }
}

void Goban::recalculateGobanAfterForcedChangement()
{
  stringInformation.recalculateGobanAfterForcedChangement();
  if (isCFGOn)
    recalculateCFG();
  locationInformation.reset();
  clearLocationLists();
  // Ko is cleared before the key is recomputed, so the new key holds no ko.
  koLocation = 0;
  calculateGobanKey();
  // Only empty points in range are put back as free; the eye, eating and self-kill lists stay
  // empty.
  for (Location p = 0; p < (int)gobanState.size(); p++)
    if (gobanState[p] == EMPTY && gobanLists.rangeLocation.contains(p))
      gobanLists.freeLocation.addLocation(p);
}

} // namespace Zelk
