// Goban: playing a move, the legality entry points and the handicap set-up.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// The board, the point, the strings and the lists, before a fatal assertion of the move routine.
void dumpBoard(const Goban& goban, Location location)
{
  goban.textModeShowGoban(location, false, nullptr, false);
  goban.textModeShowPosition(location);
  GoTools::print("\n");
  goban.showStrings();
  goban.showLocationLists();
}

} // namespace

bool Goban::playMoveOnGoban(Location location)
{
  // A pass goes straight to playPassMoveOnGoban and is not counted in nbPlayedMoves.
  if (location == PASSMOVE) {
    playPassMoveOnGoban();
    return true;
  }
  nbPlayedMoves++;
  // Playing on the ko point is fatal, so callers must test legality first, as playIfLegal does.
  if (location == koLocation) {
    GoTools::print("forbidden ko move!");
    dumpBoard(*this, location);
    ZK_ASSERT(0);
  }
  LocationList* list = getLocationListIncludingThisLocation(location);
  // basicTest can also adjust list through its reference parameter; a nonzero code means the move
  // is illegal.
  int code = basicTest(location, list);
  if (code != 0) {
    GoTools::print("Illegal move occurs at ");
    textModeShowPosition(location);
    GoTools::print("\nIllegal reason(number): %d\n", code);
    showBigGobanStringNumber = true;
    dumpBoard(*this, location);
    ZK_ASSERT(0);
  }
  if (::Zelk::updateCloseLiberties != 0) {
    // The played point is removed by moving the last entry into its slot, so the order of
    // closeLiberties is not kept.
    for (int i = 0; i < closeLiberties.size(); i++)
      if (closeLiberties[i] == location) {
        closeLiberties[i] = closeLiberties[closeLiberties.size() - 1];
        closeLiberties.pop_back();
        break;
      }
    updateCloseLiberties(location);
  }
  // At least one engine must be on; with both on, the mixed routine runs.
  if (isStringInformationOn && isCFGOn)
    return innerPlayMoveOnGobanMix(location, list);
  if (isStringInformationOn)
    return innerPlayMoveOnGoban(location, list);
  if (isCFGOn)
    return innerPlayMoveOnGobanCFG(location, list);
  ZK_ASSERT(0);
  return false;
}

bool Goban::playMoveOnGoban(int row, int column)
{
  return playMoveOnGoban(indexOnArray(row, column));
}

bool Goban::playIfLegal(Location location)
{
  if (!isOnBoardLocation(location) || !isLegal(location))
    return false;
  if (location != PASSMOVE && getLocationListIncludingThisLocation(location) == nullptr)
    return false; // a point outside the simulation range of a restricted board
  return playMoveOnGoban(location);
}

int Goban::basicTest(Location location, LocationList*& listIncludingLocation) const
{
  if (listIncludingLocation == nullptr) {
    textModeShowGoban(location, false, nullptr, false);
    textModeShowPosition(location);
    showLocationLists();
    ZK_ASSERT_MSG(listIncludingLocation != nullptr, "locationListIncludingThisLocation");
  }
  // When the string engine is on, its code alone decides legality.
  int code = isStringInformationOn ? locationInformation.basicTest(location) : 0;
  if (isCFGOn) {
    // With both engines the graph's test only refreshes its preview for the update after the move.
    const int graphCode = cfgBasicTest(location);
    if (!isStringInformationOn)
      code = graphCode;
  }
  // The free-location lists are adjusted with whatever code came out, legal or not.
  freeLocationUpdateAfterBasicTest(location, listIncludingLocation, code);
  return code;
}

bool Goban::isLegal(Location location) const
{
  if (location == PASSMOVE)
    return true;
  // The string engine is asked first; without it the graph engine must be on.
  if (isStringInformationOn)
    return locationInformation.basicTest(location) == 0;
  ZK_ASSERT(isCFGOn);
  return cfgBasicTest(location) == 0;
}

bool Goban::isNotUseless(Location location) const
{
  if (location == PASSMOVE)
    return true;
  // Uselessness is only tested for legal moves.
  if (!isLegal(location))
    return false;
  if (isStringInformationOn)
    return locationInformation.uselessnessTest(location) == 0;
  return cfgUselessnessTest(location) == 0;
}

bool Goban::innerPlayMoveOnGoban(Location location, LocationList* list)
{
  // This is read before the update because updateGobanKeyAfterMove needs to know whether the key
  // was current before this move.
  const bool keyWasCurrent = gobanKeyUpdated;
  stringInformation.updateAfterMove(location);
  freeLocationUpdateAfterPlayMoveOnGoban(location, list);
  const bool captured = stringInformation.lastEatenStones.size() > 0;
  // The self-kill lists are refreshed only when stones were captured.
  if (captured)
    selfKillLocationUpdate();
  oneLibertyLocationUpdateAfterPlayMoveOnGoban(location);
  // The old ko point was kept out of freeLocation while it was forbidden; now that the ban is
  // over, it goes back if it is empty and inside the range.
  if (koLocation > 0) {
    if (gobanState[koLocation] == EMPTY) {
      if (gobanLists.rangeLocation.contains(koLocation)) // no candidate outside the range
        gobanLists.freeLocation.addLocation(koLocation);
    } else if (isOutsideStrange && gobanState[koLocation] == BORDER)
      koLocation = 0;
    else
      GoTools::print("problem with ko. ");
  }
  // This must be read before locationInformation.reset() below clears it.
  koLocation = locationInformation.nextKoLocation;
  if (updateEatingLocations != 0)
    eatingLocationUpdateAfterPlayMoveOnGoban(location);
  if (recheckEyeMode != 0)
    eyeLocationUpdateAfterPlayMoveOnGoban(location);
  changePlayer();
  shiftLastMoves(location);
  // A ko point that fails isKoCorrect is fatal, and the board is dumped first.
  if (koLocation != 0 && !isKoCorrect()) {
    showBigGobanStringNumber = true;
    dumpBoard(*this, location);
    ZK_ASSERT(isKoCorrect());
  }
  locationInformation.reset();
  updateGobanKeyAfterMove(location, keyWasCurrent);
  if (openingRangeMode > 0 && gobanLists.openingRangeLocation.size() > 0)
    openingRangeLocationUpdate(location);
  return true;
}

void Goban::playPassMoveOnGoban()
{
  // As after a move, a pass lifts the ko ban, so the old ko point returns to the free list.
  if (koLocation > 0) {
    if (gobanState[koLocation] == EMPTY) {
      if (gobanLists.rangeLocation.contains(koLocation))
        gobanLists.freeLocation.addLocation(koLocation);
    } else {
      GoTools::print("-----------------BUG in playPassMoveOnGoban------------------\n");
      GoTools::print("problem with ko.\n");
      GoTools::print("-------------------------------------------------------------\n");
    }
  }
  changePlayer();
  koLocation = 0;
  if (isStringInformationOn)
    locationInformation.reset();
  if (isCFGOn)
    resetCFGCache();
  // The key's ko and player fields are patched in place only when the key was already current.
  if (gobanKeyUpdated && !gobanKey.empty()) {
    setKoInKey(gobanKey, 0);
    setPlayerInKey(gobanKey, playerColor);
  }
  // With a maintained key, a stale key is recalculated in full; without one, the key is marked
  // stale.
  if (isGobanKeyMaintained) {
    if (!gobanKeyUpdated)
      calculateGobanKey(); // the words were stale: a field update would not make them current
    gobanKeyUpdated = true;
  } else {
    gobanKeyUpdated = false;
  }
  // 0 records the pass in the last-move history.
  shiftLastMoves(0);
}

void Goban::updateCloseLiberties(Location location)
{
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    // Adds each empty orthogonal neighbour that has no stone next to it.
    if (gobanState[n] == EMPTY && !hasStoneNeighbour(n))
      closeLiberties.push_back(n);
  }
}

namespace {

// Black plays the points in order with white passes in between; white is to play at the end.
void placeHandicapStones(Goban& goban, const std::vector<int>& points)
{
  goban.clearGoban();
  // Every stone but the last is followed by a white pass, so black plays all of them; points must
  // not be empty.
  for (int i = 0; i + 1 < (int)points.size(); i++) {
    ZK_ASSERT(goban.playerColor == 1);
    goban.playMoveOnGoban(points[i]);
    goban.playPassMoveOnGoban();
  }
  goban.playMoveOnGoban(points.back());
  ZK_ASSERT(goban.playerColor == 2);
}

} // namespace

bool Goban::setHandicap(int n)
{
  std::vector<int> points;
  // When getHandicapLocations refuses the board, the board is left untouched.
  if (n <= 0 || !GobanLocation::getHandicapLocations(n, points))
    return false;
  placeHandicapStones(*this, points);
  return true;
}

bool Goban::setHandicap(int n, std::vector<int>& points)
{
  points.clear();
  // This overload also refuses when white is to move.
  if (n <= 0 || playerColor == WHITE || !GobanLocation::getHandicapLocations(n, points))
    return false;
  placeHandicapStones(*this, points);
  return true;
}

} // namespace Zelk
