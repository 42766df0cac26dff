// The base random draws of the Goban playouts: policies 0, 1 and 2, the capture-only draw and
// the small candidate helpers the other policies build on.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

// Draws one random move for the side to move from freeLocation plus the other colour's self-kill
// list, treated as one indexed range, and some variants first try points from the side's eating
// list. Each drawer loops: it picks a candidate, finds which list holds it through drawCandidate
// or listOfCapturePoint, and filters it with basicTest and uselessnessTest. It returns 0 when no
// candidate is left or an attempt cap is passed. The list out-parameter names the list that held
// the returned point. Occupied points found in freeLocation are printed and deleted along the way.
const char* const staleFreeMessage0 =
    "during randomOutOneNotUselessMove the famous bug of having taken position in freeLocation "
    "list occured!\n";
const char* const staleFreeMessage1 =
    "during randomOutOneNotUselessMoveEatingPrefered, the famous bug of having taken position in "
    "freeLocation list occured!\n";
const char* const staleFreeMessage2 =
    "during randomOutOneNotUselessMoveEatingPreferedProba, the famous bug of having taken position "
    "in freeLocation list occured!\n";
const char* const drawCapMessage =
    "-----------------------BUG--------------------\nAn infinite loop occurs during the "
    "randomOutOneNotUselessMoveEatingPrefered. Stop obliged and passmove is returned.\ntell Orvel "
    "please.\n";
const char* const drawCapClosing = "----------------------------------------------\n";

} // namespace

LocationList* Goban::opponentSelfKillList() const
{
  // Black to move reads the white self-kill list and white reads the black one; the drawers count
  // these points after freeLocation.
  return isBlacksTurn() ? &playoutLists().whiteSelfKillLocation : &playoutLists().blackSelfKillLocation;
}

LocationList* Goban::sideEatingList() const
{
  return isBlacksTurn() ? &playoutLists().blackEatingLocation : &playoutLists().whiteEatingLocation;
}

// Prints the board and lists, then deletes p from freeLocation so the same occupied entry is not
// drawn again; the caller still goes on testing p.
void Goban::reportStaleFreeLocation(Location p, const char* message) const
{
  GoTools::print("%s", message);
  textModeShowGoban(p, false, nullptr, false);
  textModeShowLocationLists(gobanLists);
  GoTools::print("position ");
  textModeShowPosition(p);
  GoTools::print("removed from freeLocation.\n");
  playoutLists().freeLocation.deleteLocation(p);
}

// Only prints; the board and lists are unchanged, and every caller follows it by returning the
// pass 0.
void Goban::reportDrawCap() const
{
  GoTools::print("%s", drawCapMessage);
  textModeShowGoban(0, false, nullptr, false);
  textModeShowLocationLists(gobanLists);
  GoTools::print("%s", drawCapClosing);
}

// Takes candidate i of freeLocation followed by the opponent's self-kill list.
Location Goban::drawCandidate(int i, LocationList*& list, const char* staleMessage) const
{
  // i indexes both lists as one range: with 10 free points and 3 self-kill points, i = 11 gives
  // selfKill[1]. i must be below their combined size.
  LongLocationList& free = playoutLists().freeLocation;
  if (i < free.size()) {
    const Location p = free[i];
    list = &free;
    if (gobanState[p] != 0)
      reportStaleFreeLocation(p, staleMessage);
    return p;
  }
  LocationList* selfKill = opponentSelfKillList();
  list = selfKill;
  return (*selfKill)[i - free.size()];
}

// freeLocation is checked first; on false, list is left as it was.
bool Goban::listOfCapturePoint(Location p, LocationList*& list, const char* staleMessage) const
{
  LongLocationList& free = playoutLists().freeLocation;
  if (free.isLocationIn(p)) {
    list = &free;
    if (gobanState[p] != 0)
      reportStaleFreeLocation(p, staleMessage);
    return true;
  }
  LocationList* selfKill = opponentSelfKillList();
  if (selfKill->isLocationIn(p)) {
    list = selfKill;
    return true;
  }
  return false;
}

bool Goban::passesDrawTests(Location p, LocationList*& list) const
{
  // Accepts p when basicTest gives 0 and uselessnessTest gives 0 or -4. randomOutOneNotUselessMove
  // does not use this, because it treats -4 by moveChangedMode.
  if (basicTest(p, list) != 0)
    return false;
  const int useless = uselessnessTest(p, list);
  return useless == 0 || useless == -4;
}

Location Goban::randomOutOneNotUselessMove(LocationList*& list) const
{
  LongLocationList& free = playoutLists().freeLocation;
  LocationList* selfKill = opponentSelfKillList();
  // On a 19x19 board this allows 722 draws, rejected ones included, before giving up with a pass.
  const int cap = 2 * heightOfGoban * widthOfGoban;
  int attempts = 0;
  for (;;) {
    const int n = free.size() + selfKill->size();
    if (n <= 0)
      return 0;
    if (++attempts > cap) {
      GoTools::print("infinite loop occurs during randomOutOneNotUselessMove. Save the log and tell "
                     "Orvel!!!\n");
      textModeShowGoban(0, false, nullptr, false);
      textModeShowLocationLists(gobanLists);
      return 0;
    }
    const Location p = drawCandidate(GoTools::zelkRand(n), list, staleFreeMessage0);
    if (basicTest(p, list) != 0)
      continue;
    // 0 is played at once, any value other than -4 is rejected and redrawn, and -4 is handled by
    // moveChangedMode.
    const int useless = uselessnessTest(p, list);
    if (useless == 0)
      return p;
    if (useless != -4)
      continue;
    // Mode 0 plays p, mode 1 parks p in eyeLocation and draws again, mode 2 tries an empty
    // neighbour of p, and any other mode draws again.
    switch (PlayoutSettings::moveChangedMode) {
    case 0:
      return p;
    case 1:
      // Kept out of the draws in eyeLocation rather than in no list at all: every empty point
      // stays listed, so a later play of p (chosen by another rule) still finds its list.
      if (list == &free) {
        // Only a point drawn from freeLocation is moved; a self-kill point stays in its list and
        // may be drawn again.
        free.deleteLocation(p);
        playoutLists().eyeLocation.addLocation(p);
      }
      break;
    case 2: {
      // The first empty orthogonal neighbour of p: the first point of p's string preview.
      Location q = 0;
      for (int k = 0; k < 4 && q == 0; k++)
        if (gobanState[p + direction(k)] == 0)
          q = p + direction(k);
      if (q == 0)
        break;
      // Whether p or q is returned, list is null, so the caller gets no list.
      list = nullptr;
      // q replaces p only when q is still in a candidate list, is legal, and scores 0 or -4 in the
      // uselessness test.
      if ((!free.isLocationIn(q) && !selfKill->isLocationIn(q)) || !isLegal(q))
        return p;
      const int other = locationInformation.uselessnessTest(q);
      return (other == 0 || other == -4) ? q : p;
    }
    default:
      break;
    }
  }
}

Location Goban::randomOutOneNotUselessMoveEatingPrefered(LocationList*& list) const
{
  LongLocationList& free = playoutLists().freeLocation;
  LocationList* selfKill = opponentSelfKillList();
  LocationList* eating = sideEatingList();
  int attempts = 0;
  for (;;) {
    const int n = free.size() + selfKill->size();
    if (n <= 0)
      return 0;
    // The cap uses the current n: with 50 candidates, up to 150 draws are tried.
    if (++attempts > n + 100) {
      reportDrawCap();
      return 0;
    }
    Location p;
    // While the side has eating points, only those are drawn. An entry that no longer captures is
    // deleted and the loop repeats, so the list empties before uniform draws begin.
    if (eating->size() > 0) {
      p = eating->size() == 1 ? (*eating)[0] : (*eating)[GoTools::zelkRand(eating->size())];
      if (!isEatingMoveWithString(p)) {
        eating->deleteLocation(p);
        continue;
      }
      // A capture point held in neither list is expected only when isOutsideStrange is set.
      // Otherwise the board is printed and the assertion is raised before list falls back to the
      // eating list.
      if (!listOfCapturePoint(p, list, staleFreeMessage1)) {
        if (!isOutsideStrange) {
          textModeShowPosition(p);
          textModeShowGoban(p, false, nullptr, false);
          textModeShowLocationLists(gobanLists);
          ZK_ASSERT_MSG(false, "capture point outside every candidate list");
        }
        list = eating;
      }
    } else {
      p = drawCandidate(GoTools::zelkRand(n), list, staleFreeMessage1);
    }
    if (passesDrawTests(p, list))
      return p;
  }
}

Location Goban::randomOutOneNotUselessMoveEatingPreferedProba(LocationList*& list) const
{
  LongLocationList& free = playoutLists().freeLocation;
  LocationList* selfKill = opponentSelfKillList();
  LocationList* eating = sideEatingList();
  int attempts = 0;
  for (;;) {
    const int n = free.size() + selfKill->size();
    if (n <= 0)
      return 0;
    if (++attempts > n + 100) {
      reportDrawCap();
      return 0;
    }
    const double x = GoTools::zelkRandUniform();
    const int m = eating->size();
    Location p;
    // With m capture points, the eating list is drawn with probability 1 - 1/(m+2): 2/3 for m = 1
    // and 0.8 for m = 3. Otherwise a uniform draw over all candidates is made, which can still
    // land on a capture point.
    if (m > 0 && x <= 1.0 - 1.0 / (m + 2)) {
      p = (*eating)[GoTools::zelkRand(m)];
      if (!isEatingMoveWithString(p)) {
        eating->deleteLocation(p);
        continue;
      }
      // Unlike the preferred variant, a capture point outside both lists silently takes the eating
      // list.
      if (!listOfCapturePoint(p, list, staleFreeMessage2))
        list = eating;
    } else {
      p = drawCandidate(GoTools::zelkRand(n), list, staleFreeMessage2);
    }
    if (passesDrawTests(p, list))
      return p;
  }
}

Location Goban::randomOutMoveEatingOnly(LocationList*& list) const
{
  LongLocationList& free = playoutLists().freeLocation;
  LocationList* selfKill = opponentSelfKillList();
  LocationList* eating = sideEatingList();
  int attempts = 0;
  for (;;) {
    // Returns the pass as soon as the side has no capture point; no ordinary move is ever drawn
    // here.
    if (eating->size() == 0)
      return 0;
    if (++attempts > free.size() + selfKill->size() + 100) {
      reportDrawCap();
      return 0;
    }
    const Location p =
        eating->size() == 1 ? (*eating)[0] : (*eating)[GoTools::zelkRand(eating->size())];
    if (!isEatingMoveWithString(p)) {
      eating->deleteLocation(p);
      continue;
    }
    if (!listOfCapturePoint(p, list, staleFreeMessage1)) {
      // With isOutsideStrange, the point is expected in eyeLocation, where moveChangedMode 1 parks
      // points. It is moved back to freeLocation so that list names where it now is.
      if (isOutsideStrange) {
        ZK_ASSERT(playoutLists().eyeLocation.isLocationIn(p));
        playoutLists().eyeLocation.deleteLocation(p);
        free.addLocation(p);
        list = &free;
      } else {
        textModeShowGoban(0, false, nullptr, false);
        textModeShowPosition(p);
        textModeShowLocationLists(gobanLists);
        GoTools::print("BUG!!! eating move is not in freeLocation neither in selfKillLocation.\n");
        list = eating;
      }
    }
    if (passesDrawTests(p, list))
      return p;
  }
}

bool Goban::randomOutOneMoveFromList(Location& move, FastSmallVector<int, true>& candidates) const
{
  // p must be not useless and, except for the pass 0, not a self-atari. drawAcceptedCandidate
  // applies this filter to the candidates and reports the drawn point through move.
  auto keep = [&](Location p) {
    return isNotUseless(p) && (p == 0 || locationInformation.isSelfAtari(p) == 0);
  };
  return drawAcceptedCandidate(candidates, keep, move);
}

Location Goban::randomEmptyNeighbourOfLastMove() const
{
  if (lastPlayedMove == 0)
    return 0;
  // interestingMoves is shared scratch space, so it is cleared before the eight neighbours,
  // diagonals included, are gathered.
  emptyScratch(interestingMoves);
  for (int k = 0; k < 8; k++) {
    const Location p = lastPlayedMove + direction(k);
    if (gobanState[p] == 0)
      interestingMoves.push_back(p);
  }
  Location move = 0;
  return randomOutOneMoveFromList(move, interestingMoves) ? move : 0;
}

// True when stone's string has at most two liberties and each of them other than move either
// touches move or touches a string of the player's colour that also touches move. Example: with
// liberties {move, e}, it is true if e is next to move or next to one of those strings.
bool Goban::isSharedLibertyAtari(Location move, Location stone) const
{
  const int string = stringInformation.stringNumber[stone];
  if (stringInformation.stringLiberty[string] > 2)
    return false;
  // move has four neighbours, so at most four strings are recorded; the same string can appear
  // more than once.
  int ownStrings[4];
  int nbOwn = 0;
  for (int k = 0; k < 4; k++) {
    const Location q = move + direction(k);
    if (gobanState[q] == playerColor)
      ownStrings[nbOwn++] = stringInformation.stringNumber[q];
  }
  const auto& stones = stringInformation.stringPositions[string];
  for (int s = 0; s < stones.size(); s++) {
    for (int k = 0; k < 4; k++) {
      const Location e = stones[s] + direction(k);
      // Occupied points and move itself are not liberties left to cover.
      if (gobanState[e] != 0 || e == move)
        continue;
      bool covered = false;
      for (int j = 0; j < 4 && !covered; j++) {
        const Location f = e + direction(j);
        if (f == move)
          covered = true;
        else if (gobanState[f] == playerColor)
          for (int o = 0; o < nbOwn; o++)
            if (ownStrings[o] == stringInformation.stringNumber[f])
              covered = true;
      }
      if (!covered)
        return false;
    }
  }
  return true;
}

} // namespace Zelk
