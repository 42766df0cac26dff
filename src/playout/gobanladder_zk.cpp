// Ladder reading on copies of the position, and the two ladder lists a position carries.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

bool Goban::shishoSimulator(Location p0, bool ownerToMove) const
{
  Location chased = 0;
  bool blackInAtari = false, whiteInAtari = false;
  for (int d = 0; d < 4; d++) {
    const Location q = p0 + direction(d);
    const int s = gobanState[q];
    if ((s == 1 || s == 2) && stringLibertiesAt(q) == 1) {
      (s == 1 ? blackInAtari : whiteInAtari) = true;
      chased = q;
    }
  }
  // Neighbours of both colours in atari, or none at all, give false without any reading.
  if (blackInAtari && whiteInAtari)
    return false;
  if (chased == 0)
    return false;
  // A chased string that isNeighbourOfAtariString reports also gives false unread; const_cast is
  // needed because that member is not const while this method is.
  if (const_cast<StringInformation&>(stringInformation).isNeighbourOfAtariString(chased))
    return false;
  const StoneColor owner = gobanState[chased];
  // The reading runs on a copy, so this position is left as it is; a pass is inserted when the
  // owner is not to move, so the owner's extension comes first.
  Goban copy(*this);
  if (!ownerToMove && owner != playerColor)
    copy.playPassMoveOnGoban();
  copy.setSimulationRangeGlobal();
  Location p = p0;
  // Each round the owner extends at p, then the chaser ataris again and p becomes the new escape
  // point; true means the string is caught, false that it escapes.
  for (;;) {
    // An escape point the owner cannot play counts as caught.
    if (!copy.isLegal(p))
      return true;
    // Taken before p is played: a non-zero target means the extension also ataris a chaser string,
    // which ends the ladder as escaped.
    const Location counterAtari = copy.locationInformation.getAtariMoveTarget(p);
    copy.playMoveOnGoban(p);
    const int n = copy.stringLibertiesAt(p);
    // Three or more liberties after extending: escaped; one: still in atari, caught; exactly two
    // lets the chase go on.
    if (n > 2)
      return false;
    if (n == 1)
      return true;
    if (counterAtari != 0)
      return false;
    // A neighbour of state 3 beside the extension ends the reading as caught.
    for (int d = 0; d < 4; d++)
      if (copy.gobanState[p + copy.direction(d)] == 3)
        return true;
    Location atari = 0, escape = 0;
    // No chaser atari on the extended string, an illegal one or a self-atari one gives false.
    if (!copy.locationInformation.getAtariMoveOnLastMoveString(atari, escape))
      return false;
    if (!copy.isLegal(atari) || copy.locationInformation.isSelfAtari(atari) != 0)
      return false;
    copy.playMoveOnGoban(atari);
    p = escape;
  }
}

// Steps shared by the two status readings, from the string at stone (colour owner, one liberty).
int Goban::ladderStatusFromLiberty(Location stone, StoneColor owner, Location& escape) const
{
  // The liberty is sought only around head; it stays 0 if none of head's four neighbours is empty.
  const Location head = stringInformation.getHeadOfOneLibertyString(stone);
  Location liberty = 0;
  for (int d = 0; d < 4 && liberty == 0; d++)
    if (gobanState[head + direction(d)] == 0)
      liberty = head + direction(d);
  int empty = 0;
  for (int d = 0; d < 4; d++) {
    const Location q = liberty + direction(d);
    // Another owner stone next to the liberty, other than head, means extending joins more stones,
    // which is not read as a ladder.
    if (gobanState[q] == owner && q != head)
      return 0;
    if (gobanState[q] == 0)
      empty++;
  }
  // Exactly two empty neighbours are required, e.g. head, two empties and one chaser stone; three
  // empties gives 0.
  if (empty != 2)
    return 0;
  // 2 with escape set to the liberty when the reading says caught, 1 when it escapes; the owner is
  // taken as the side to move, so no pass is inserted.
  if (shishoSimulator(liberty, true)) {
    escape = liberty;
    return 2;
  }
  return 1;
}

int Goban::shishoAfterLastMove(Location& escape) const
{
  if (lastPlayedMove == 0)
    return 0;
  Location stone = 0;
  int found = 0;
  // found counts points, not strings: one string touching the last move on two sides gives 2, and
  // so 0.
  for (int d = 0; d < 4; d++) {
    const Location q = lastPlayedMove + direction(d);
    if (gobanState[q] == playerColor && stringLibertiesAt(q) == 1) {
      stone = q;
      found++;
    }
  }
  if (found != 1)
    return 0;
  Location capture = 0;
  // A capture that saves the string gives 1 without reading the ladder.
  if (locationInformation.getEatingMoveToSaveString(stone, capture))
    return 1;
  return ladderStatusFromLiberty(stone, playerColor, escape);
}

int Goban::shishoForStringInAtari(Location stone, Location& escape) const
{
  if (const_cast<StringInformation&>(stringInformation).isNeighbourOfAtariString(stone))
    return 1;
  return ladderStatusFromLiberty(stone, gobanState[stone], escape);
}

int Goban::getShishoLikeMoveNew(Location oneMoveOnString, Location& atari, Location& liberty) const
{
  // Both liberties must also lie next to head, otherwise 0 is returned; atari and liberty are
  // written only when 2 is returned.
  ZK_ASSERT_MSG(stringLibertiesAt(oneMoveOnString) == 2, "getStringLiberty(oneMoveOnString) == 2");
  const StoneColor owner = gobanState[oneMoveOnString];
  const StoneColor chaser = 3 - owner;
  const Location head = stringInformation.getHeadOfOneLibertyString(oneMoveOnString);
  Location libs[2] = {0, 0};
  int nbLibs = 0;
  for (int d = 0; d < 4; d++)
    if (gobanState[head + direction(d)] == 0) {
      if (nbLibs < 2)
        libs[nbLibs] = head + direction(d);
      nbLibs++;
    }
  if (nbLibs != 2)
    return 0;
  // Counts what the owner would have after extending at l: other empty neighbours, each own
  // string's liberties minus one, and one per chaser string in atari.
  auto estimate = [&](Location l) {
    int e = 0;
    for (int d = 0; d < 4; d++) {
      const Location q = l + direction(d);
      if (q == head)
        continue;
      const int s = gobanState[q];
      if (s == 0)
        e++;
      else if (s == owner)
        e += stringLibertiesAt(q) - 1;
      else if (s == chaser && stringLibertiesAt(q) == 1)
        e++;
    }
    return e;
  };
  Location candidates[2];
  int nbCandidates = 0;
  // A low estimate at one liberty makes the atari at the other liberty a candidate. Example:
  // estimates 2 for libs[0] and 3 for libs[1] give atari libs[1], liberty libs[0].
  if (estimate(libs[0]) <= 2)
    candidates[nbCandidates++] = libs[1];
  if (estimate(libs[1]) <= 2)
    candidates[nbCandidates++] = libs[0];
  if (nbCandidates == 0)
    return 0;
  if (nbCandidates == 1) {
    atari = candidates[0];
    liberty = candidates[0] == libs[0] ? libs[1] : libs[0];
    return 2;
  }
  // With two candidates, more empty neighbours wins, then fewer liberties in weakest, then a coin
  // flip; weakest holds the last chaser neighbour met in direction order, 100 if there is none.
  int empty[2], weakest[2];
  for (int i = 0; i < 2; i++) {
    empty[i] = 0;
    weakest[i] = 100;
    for (int d = 0; d < 4; d++) {
      const Location q = candidates[i] + direction(d);
      if (gobanState[q] == 0)
        empty[i]++;
      else if (gobanState[q] == chaser)
        weakest[i] = stringLibertiesAt(q);
    }
  }
  int chosen;
  if (empty[0] != empty[1])
    chosen = empty[0] > empty[1] ? 0 : 1;
  else if (weakest[0] != weakest[1])
    chosen = weakest[0] < weakest[1] ? 0 : 1;
  else
    chosen = GoTools::zelkRand(2);
  atari = candidates[chosen];
  liberty = candidates[1 - chosen];
  return 2;
}

// The side to move has a stone next to p (only counted when allowAttackInLadderWhenAdjacent).
bool Goban::isLadderAttackAdjacentToOwnStone(Location p) const
{
  if (allowAttackInLadderWhenAdjacent == 0)
    return false;
  for (int d = 0; d < 4; d++)
    if (gobanState[p + direction(d)] == playerColor)
      return true;
  return false;
}

void Goban::shishoCheck(int mode, bool report)
{
  // An escape point is kept while legal and still read as caught, with a pass when its owner is
  // not to move; i advances only on a kept entry, since a deletion shrinks size().
  for (int i = 0; i < shishoLocations.size();) {
    const Location entry = shishoLocations[i];
    if (isLegal(entry) && shishoSimulator(entry, false))
      i++;
    else
      shishoLocations.deleteLocation(entry);
  }
  // An attack point is kept if legal, not excluded by the adjacency setting, next to a stone
  // string with exactly two liberties, and if the copy after playing it gives 1.
  for (int i = 0; i < attackShishoLocation.size();) {
    const Location x = attackShishoLocation[i];
    bool keep = isLegal(x) && !isLadderAttackAdjacentToOwnStone(x);
    if (keep) {
      bool twoLibertyNeighbour = false;
      for (int d = 0; d < 4; d++) {
        const Location q = x + direction(d);
        const int s = gobanState[q];
        if ((s == 1 || s == 2) && stringLibertiesAt(q) == 2)
          twoLibertyNeighbour = true;
      }
      keep = twoLibertyNeighbour;
    }
    if (keep) {
      Goban copy(*this);
      copy.playMoveOnGoban(x);
      Location escape = 0;
      keep = copy.shishoAfterLastMove(escape) == 1;
    }
    if (keep)
      i++;
    else
      attackShishoLocation.deleteLocation(x);
  }
  Location escape = 0;
  if (shishoAfterLastMove(escape) == 2)
    shishoLocations.addLocation(escape);
  // From mode 2 up, the atari on the last move's string is tried on a copy and recorded when the
  // reading there gives 1.
  if (mode > 1 && lastPlayedMove != 0) {
    Location atari = 0, other = 0;
    if (locationInformation.getAtariMoveOnLastMoveString(atari, other) && isLegal(atari) &&
        !isLadderAttackAdjacentToOwnStone(atari) && locationInformation.isSelfAtari(atari) == 0) {
      Goban copy(*this);
      copy.playMoveOnGoban(atari);
      Location e = 0;
      if (copy.shishoAfterLastMove(e) == 1)
        attackShishoLocation.addLocation(atari);
    }
  }
  if (report && !dontDisplay) {
    GoTools::print("shishoCheck is called. Now we have %d shishoLocations: and %d attackShishoLocation",
                   shishoLocations.size(), attackShishoLocation.size());
    for (int i = 0; i < shishoLocations.size(); i++)
      textModeShowPosition(shishoLocations[i]);
    GoTools::print("\n");
    for (int i = 0; i < attackShishoLocation.size(); i++)
      textModeShowPosition(attackShishoLocation[i]);
    GoTools::print("\n");
  }
}

} // namespace Zelk
