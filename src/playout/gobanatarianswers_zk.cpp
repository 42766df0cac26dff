// Answers to an atari made by the last move, and the 2015445 policy family built on them.
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// Exchange sort, quadratic in the list's length, leaving string lengths non-increasing; equal
// lengths may swap order. Callers rely on it to try the largest string in atari first.
void Goban::sortStringsInAtariBySize(FastSmallVector<int, true>& stones) const
{
  const int n = stones.size();
  for (int i = 0; i + 1 < n; i++)
    for (int j = i + 1; j < n; j++)
      if (stringLengthAt(stones[i]) < stringLengthAt(stones[j])) {
        const int t = stones[i];
        stones[i] = stones[j];
        stones[j] = t;
      }
}

int Goban::stringLengthAt(Location stone) const
{
  return stringInformation.stringLength[stringInformation.stringNumber[stone]];
}

int Goban::stringLibertiesAt(Location stone) const
{
  return stringInformation.stringLiberty[stringInformation.stringNumber[stone]];
}

// Shared steps of saveLastMoveAtari and saveLastMoveAtariSize; returns the index of the saved
// string in the under-atari list, -1 when none.
int Goban::findSavingMoveForLastMoveAtari(Location& move, bool dumpOnIllegalCapture) const
{
  // The returned index refers to this sorted order.
  sortStringsInAtariBySize(underAtariStringsFirstPosition);
  for (int i = 0; i < underAtariStringsFirstPosition.size(); i++) {
    const Location stone = underAtariStringsFirstPosition[i];
    // move is overwritten for each string, so after a -1 it may hold a refused capture or liberty;
    // callers go by the return value.
    move = 0;
    Location savingMove = 0;
    // A capture that saves the string is preferred, but only when it is in range; otherwise the
    // string's liberty is tried next.
    if (locationInformation.getEatingMoveToSaveString(stone, savingMove)) {
      move = savingMove;
      if (!isLegal(savingMove)) {
        if (dumpOnIllegalCapture) {
          textModeShowGoban(savingMove, false, nullptr, false);
          textModeShowPosition(savingMove);
          ZK_ASSERT(0);
        }
        ZK_ASSERT(isLegal(savingMove));
      }
      if (isInRangeLocation(savingMove))
        return i;
    }
    const Location liberty = stringInformation.getOneLibertyOfString(stone);
    move = liberty;
    // When shishoLikeMoveForced is set and any empty neighbour of the liberty is out of range, the
    // search ends at once with -1 and the remaining strings are not tried.
    if (PlayoutSettings::shishoLikeMoveForced)
      for (int k = 0; k < 4; k++) {
        const Location q = liberty + direction(k);
        if (gobanState[q] == 0 && !isInRangeLocation(q))
          return -1;
      }
    Location candidate = liberty;
    if (isInRangeLocation(liberty) && isLegal(liberty) &&
        locationInformation.isReasonableMove(candidate))
      return i;
  }
  return -1;
}

bool Goban::saveLastMoveAtari(Location& move) const
{
  return findSavingMoveForLastMoveAtari(move, true) >= 0;
}

int Goban::saveLastMoveAtariSize(Location& move) const
{
  const int i = findSavingMoveForLastMoveAtari(move, false);
  // Returns the saved string's length, 0 when none; the caller must already have filled the list
  // with the strings the last move ataried.
  return i >= 0 ? stringLengthAt(underAtariStringsFirstPosition[i]) : 0;
}

Location Goban::savingMoveOfStringsInAtari(bool rangeTest) const
{
  // Same order and capture-before-liberty choice as findSavingMoveForLastMoveAtari, but without
  // the shishoLikeMoveForced rule and with an optional range test; 0 when no string can be saved.
  sortStringsInAtariBySize(underAtariStringsFirstPosition);
  for (int i = 0; i < underAtariStringsFirstPosition.size(); i++) {
    const Location stone = underAtariStringsFirstPosition[i];
    Location savingMove = 0;
    if (locationInformation.getEatingMoveToSaveString(stone, savingMove)) {
      ZK_ASSERT(isLegal(savingMove));
      if (!rangeTest || isInRangeLocation(savingMove))
        return savingMove;
    }
    const Location liberty = stringInformation.getOneLibertyOfString(stone);
    if ((!rangeTest || isInRangeLocation(liberty)) && isLegal(liberty) &&
        locationInformation.isReasonableMove(liberty))
      return liberty;
  }
  return 0;
}

// The saving move for the listed strings, without range test.
Location Goban::unrestrictedSavingMove() const { return savingMoveOfStringsInAtari(false); }

Location Goban::saveStringOnAtari() const
{
  if (lastPlayedMove == 0)
    return 0;
  // isLastMoveAtari fills the scratch list with the strings put in atari by the last move, so it
  // is emptied first.
  emptyScratch(underAtariStringsFirstPosition);
  if (!locationInformation.isLastMoveAtari(underAtariStringsFirstPosition))
    return 0;
  return unrestrictedSavingMove();
}

Location Goban::coreOfRandomMode44(LocationList*& list, int threshold) const
{
  list = nullptr;
  // Without a last move the random fallback's result, including 0, is returned and treated as
  // final by the callers.
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  emptyScratch(underAtariStringsFirstPosition);
  // -10 with interestingMoves and its probabilities cleared means the last move made no atari;
  // callers take it as the signal for the pattern step.
  if (!locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    emptyScratch(interestingMoves);
    emptyScratch(interestingMovesProbabilities);
    return -10;
  }
  Location move = 0;
  if (saveLastMoveAtari(move))
    return move;
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::coreOfRandomMode44_6(LocationList*& list, int threshold) const
{
  return coreOfRandomMode44(list, threshold);
}

Location Goban::coreOfRandomMode44Small(LocationList*& list, int threshold) const
{
  list = nullptr;
  // -5 means no move: no last move, or an atari where no string can be saved; -10 again means no
  // atari.
  if (lastPlayedMove == 0)
    return -5;
  emptyScratch(underAtariStringsFirstPosition);
  if (!locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    emptyScratch(interestingMoves);
    emptyScratch(interestingMovesProbabilities);
    return -10;
  }
  Location move = 0;
  return saveLastMoveAtari(move) ? move : -5;
}

Location Goban::coreOfRandomMode44_7(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  emptyScratch(underAtariStringsFirstPosition);
  if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    Location move = 0;
    // A positive size means a string was saved, since each listed string has at least one stone.
    if (saveLastMoveAtariSize(move) > 0)
      return move;
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  }
  emptyScratch(underAtariStringsFirstPosition);
  // Without atari, each string isBeforeAtariNear lists near the last move is extended at one of
  // its liberties when that point is in range, not useless, reasonable and has at least two empty
  // orthogonal neighbours.
  locationInformation.isBeforeAtariNear(lastPlayedMove, underAtariStringsFirstPosition);
  for (int i = 0; i < underAtariStringsFirstPosition.size(); i++) {
    Location p = stringInformation.getOneLibertyOfString(underAtariStringsFirstPosition[i]);
    if (!isInRangeLocation(p) || !isNotUseless(p) || !locationInformation.isReasonableMove(p))
      continue;
    int empty = 0;
    for (int k = 0; k < 4; k++)
      if (gobanState[p + direction(k)] == 0)
        empty++;
    if (empty >= 2)
      return p;
  }
  emptyScratch(interestingMoves);
  emptyScratch(interestingMovesProbabilities);
  return -10;
}

Location Goban::patternPointNextToLastMove(bool checkLiberties, bool selfAtariRule) const
{
  emptyScratch(interestingMoves);
  for (int k = 0; k < 8; k++) {
    const Location p = lastPlayedMove + direction(k);
    if (isInterestingMoveBy3x3Pattern(p, checkLiberties))
      interestingMoves.push_back(p);
  }
  // Each refused candidate is removed by drawAcceptedCandidate, so each is tested once; 0 results
  // when all are refused.
  auto keep = [&](Location p) {
    return isNotUseless(p) && isSelfAtari(p) == 0 &&
           (!selfAtariRule || !avoidThisSelfAtariInSimulations(p, 1));
  };
  Location drawn = 0;
  return drawAcceptedCandidate(interestingMoves, keep, drawn) ? drawn : 0;
}

// Steps 2 to 4 of the 2015445 family: the 3x3 pattern moves around the last move, else the
// fallback. selfAtariRuleOnCandidates adds the refusal of avoidThisSelfAtariInSimulations with
// threshold 1; bigEatsFallback selects the capture-preferring fallback.
Location Goban::patternMoveAroundLastMove(LocationList*& list, int threshold,
                                          bool selfAtariRuleOnCandidates, bool bigEatsFallback) const
{
  // Callers get here only after their core returned -10, which needs a last move.
  ZK_ASSERT(lastPlayedMove != 0);
  const Location drawn = patternPointNextToLastMove(true, selfAtariRuleOnCandidates);
  if (drawn != 0) {
    list = getLocationListIncludingThisLocation(drawn);
    return drawn;
  }
  if (bigEatsFallback)
    return randomOutOneNotUselessAvoidingSelfAtariBigEatsPrefered(list, threshold);
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode2015445(LocationList*& list, int threshold) const
{
  const Location r = coreOfRandomMode44(list, threshold);
  // Any non-negative core result, fallback moves included, is final.
  if (r >= 0)
    return r;
  return patternMoveAroundLastMove(list, threshold, false, false);
}

Location Goban::randomOutOneMoveMode2015446(LocationList*& list, int threshold) const
{
  const Location r = coreOfRandomMode44_6(list, threshold);
  if (r >= 0)
    return r;
  // Adds the self-atari refusal to the pattern candidates and prefers big captures in the
  // fallback.
  return patternMoveAroundLastMove(list, threshold, true, true);
}

Location Goban::randomOutOneMoveMode2015447(LocationList*& list, int threshold) const
{
  const Location r = coreOfRandomMode44_7(list, threshold);
  if (r >= 0)
    return r;
  return patternMoveAroundLastMove(list, threshold, true, false);
}

Location Goban::randomOutOneMoveMode2015440(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  emptyScratch(underAtariStringsFirstPosition);
  if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    // Saving moves are range-tested here; list is set to the location list holding the move.
    const Location saving = savingMoveOfStringsInAtari(true);
    if (saving != 0) {
      list = getLocationListIncludingThisLocation(saving);
      return saving;
    }
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  }
  emptyScratch(interestingMoves);
  for (int k = 0; k < 8; k++) {
    Location p = lastPlayedMove + direction(k);
    if (!isInRangeLocation(p) || gobanState[p] != 0 || isSelfAtari(p) != 0)
      continue;
    // A point can be pushed twice, as an atari move and for its shape, doubling its chance to be
    // drawn.
    if (getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
    if (locationInformation.isOnBorder(p)) {
      if (locationInformation.isYoseOnSide(p, -1))
        interestingMoves.push_back(p);
    } else if (locationInformation.isHanePattern(p) || locationInformation.isCutPattern(p)) {
      interestingMoves.push_back(p);
    }
  }
  Location drawn = 0;
  if (drawAcceptedCandidate(interestingMoves, [&](Location p) { return isNotUseless(p); }, drawn)) {
    list = getLocationListIncludingThisLocation(drawn);
    return drawn;
  }
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode2015442(LocationList*& list, int threshold) const
{
  const Location m = randomOutOneMoveMode2015441(list, threshold);
  if (m == 0)
    return 0;
  const std::vector<double>& death = PlayoutSettings::stringDeathTable;
  double c = 0;
  const int opponent = 3 - playerColor;
  // c becomes the largest stringDeathTable entry, indexed by string number, among the opponent
  // strings in atari next to m, which m captures.
  for (int k = 0; k < 4; k++) {
    const Location q = m + direction(k);
    if (gobanState[q] != opponent)
      continue;
    const int s = stringInformation.stringNumber[q];
    if (stringInformation.stringLiberty[s] != 1)
      continue;
    if (s > 0 && s < (int)death.size() && death[s] > c)
      c = death[s];
  }
  if (c <= 0)
    return m;
  // m is replaced by a random not-useless move when the draw is below c raised to 2 x
  // powProbabilityOfStringSurvival: with c 0.5 and that setting 1, below 0.25.
  const double u = GoTools::zelkRandUniform();
  if (u >= std::pow(c, 2 * PlayoutSettings::powProbabilityOfStringSurvival))
    return m;
  list = nullptr;
  return randomOutOneNotUselessMove(list);
}

Location Goban::randomOutOneNotUselessAvoidingSelfAtariBigEatsPrefered(LocationList*& list,
                                                                       int threshold) const
{
  LongLocationList& free = playoutLists().freeLocation;
  LocationList* eating = sideEatingList();
  LocationList* opponentSelfKillLocation = opponentSelfKillList();
  // The removal lists start empty so that restoreRefusedPoints puts back only this call's
  // removals.
  emptyScratch(bigEatsRemovedFree);
  emptyScratch(bigEatsRemovedEating);
  emptyScratch(bigEatsRemovedSelfKill);
  const int minimum = PlayoutSettings::thresholdEatingMove;
  Location r = randomOutOneNotUselessMoveEatingPrefered(list);
  while (r != 0) {
    const bool bigEnough = captureSize(r) >= minimum;
    const bool inEating = eating->isLocationIn(r);
    // A draw is accepted when the self-atari rule does not avoid it and it is either a capture of
    // at least thresholdEatingMove stones or not in the eating list.
    if (!avoidThisSelfAtariInSimulations(r, threshold) && (bigEnough || !inEating))
      break;
    // A point refused by the self-atari rule leaves the free or opponent self-kill list it was
    // found in, and each removal is recorded so that later draws do not return it from there.
    if (bigEnough || !inEating) {
      if (free.isLocationIn(r)) {
        free.deleteLocation(r);
        bigEatsRemovedFree.push_back(r);
      } else if (opponentSelfKillLocation->isLocationIn(r)) {
        opponentSelfKillLocation->deleteLocation(r);
        bigEatsRemovedSelfKill.push_back(r);
      } else if (!isOutsideStrange) {
        const Location l = r;
        ZK_ASSERT(opponentSelfKillLocation->isLocationIn(l));
      }
    }
    // A refused point in the eating list also leaves it, so a small capture is taken only out of
    // that list.
    if (inEating) {
      eating->deleteLocation(r);
      bigEatsRemovedEating.push_back(r);
    }
    r = randomOutOneNotUselessMoveEatingPrefered(list);
  }
  // Every removed point is put back, so the lists are as before the call; r is 0 when every draw
  // was refused.
  restoreRefusedPoints(opponentSelfKillLocation, eating, bigEatsRemovedFree, bigEatsRemovedEating,
                       bigEatsRemovedSelfKill);
  return r;
}

} // namespace Zelk
