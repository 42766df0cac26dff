// Liberty races in the playouts: when the last move shortened a sizeable own string to a few
// liberties, look for a move that lengthens it or shortens the opponent's; policy 2015448.
#include <algorithm>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

// Linear scan that returns true at the first element equal to x, and false for an empty vector.
bool contains(const FastSmallVector<int, true>& v, int x)
{
  for (int i = 0; i < v.size(); i++)
    if (v[i] == x)
      return true;
  return false;
}

} // namespace

// Collects one stone for each string of the side to move that touches the string of the last move
// and lies in the race window. The window is at least 2 liberties, at most
// raceForLibertiesThreshold liberties, and at least raceForLibertiesLengthThreshold stones.
// Returns how many stones it stored; the caller must pass an empty vector.
int Goban::isLastMoveRaceFL(FastSmallVector<int, true>& raceStrings) const
{
  ZK_ASSERT_MSG(raceStrings.size() == 0, "underAtariStringsFirstPosition.size() == 0");
  // There is nothing to collect when there is no last move or its point holds no stone.
  if (lastPlayedMove == 0 || gobanState[lastPlayedMove] == EMPTY)
    return 0;
  const StringInformation& si = stringInformation;
  // Every stone's four neighbours are read, so one adjacent string is usually met several times;
  // the check further down keeps a single stone for it.
  const auto& stones = si.stringPositions[si.stringNumber[lastPlayedMove]];
  for (int s = 0; s < stones.size(); s++)
    for (int k = 0; k < 4; k++) {
      const Location n = stones[s] + direction(k);
      if (gobanState[n] != playerColor)
        continue;
      const StringNumber t = si.stringNumber[n];
      const int liberties = si.stringLiberty[t];
      // Example with threshold 3 and length threshold 5: a string of 6 stones with 2 or 3
      // liberties is kept. A string in atari, one with 4 liberties, or one of only 4 stones is
      // skipped.
      if (liberties < 2 || liberties > PlayoutSettings::raceForLibertiesThreshold ||
          si.stringLength[t] < PlayoutSettings::raceForLibertiesLengthThreshold)
        continue;
      // The vector holds locations, not string numbers, so duplicates are found by mapping each
      // stored stone back to its string.
      bool listed = false;
      for (int i = 0; i < raceStrings.size() && !listed; i++)
        listed = si.stringNumber[raceStrings[i]] == t;
      if (!listed)
        raceStrings.push_back(n);
    }
  return raceStrings.size();
}

// Single-string form: keeps the string of the move before the last when that point holds a stone
// of the side to move and passes the same liberty and length window. Returns 1 or 0.
int Goban::isLastLastMoveRaceFL(FastSmallVector<int, true>& raceStrings) const
{
  ZK_ASSERT_MSG(raceStrings.size() == 0, "underAtariStringsFirstPosition.size() == 0");
  const Location m = lastLastPlayedMove;
  if (m == 0 || gobanState[m] != playerColor)
    return 0;
  const StringNumber t = stringInformation.stringNumber[m];
  const int liberties = stringInformation.stringLiberty[t];
  if (liberties < 2 || liberties > PlayoutSettings::raceForLibertiesThreshold ||
      stringInformation.stringLength[t] < PlayoutSettings::raceForLibertiesLengthThreshold)
    return 0;
  raceStrings.push_back(m);
  return 1;
}

// Counts the distinct empty neighbours of location and of every adjacent own string, adds one per
// neighbour point holding an opponent stone in atari, and subtracts the current liberty count of
// string. Example: string has liberties A, B and C, and playing A adds empty points D and E. The
// union A to E is 5, so the result is 5 - 3 = 2 and the caller's gain is 1.
int Goban::raceLibertyPreview(StoneColor color, StringNumber string, Location location) const
{
  const StringInformation& si = stringInformation;
  const StoneColor opponent = 3 - color;
  int capturedStones = 0;
  bool strongFriend = false;
  bool emptyNeighbour = false;
  FastSmallVector<int, true> friendStrings; // string numbers of the own neighbour strings
  FastSmallVector<int, true> liberties;     // distinct empty points of the merged string
  for (int k = 0; k < 4; k++) {
    const Location n = location + direction(k);
    if (gobanState[n] == EMPTY) {
      emptyNeighbour = true;
      if (!contains(liberties, n))
        liberties.push_back(n);
    } else if (gobanState[n] == color) {
      const StringNumber t = si.stringNumber[n];
      if (si.stringLiberty[t] >= 2)
        strongFriend = true;
      if (!contains(friendStrings, t))
        friendStrings.push_back(t);
    } else if (gobanState[n] == opponent && si.stringLiberty[si.stringNumber[n]] == 1) {
      // Counted per neighbour point, not per captured stone: an opponent string in atari touching
      // location twice adds 2.
      capturedStones++;
    }
  }
  // A point with no empty neighbour, no capture and every friend in atari yields 0, which the
  // caller turns into a gain of -1.
  if (capturedStones == 0 && !strongFriend && !emptyNeighbour)
    return 0;
  // Friend strings are deduplicated by number and liberties by the contains check, so a point
  // shared by two friends is counted once.
  for (int f = 0; f < friendStrings.size(); f++) {
    const auto& stones = si.stringPositions[friendStrings[f]];
    for (int s = 0; s < stones.size(); s++)
      for (int k = 0; k < 4; k++) {
        const Location e = stones[s] + direction(k);
        if (gobanState[e] == EMPTY && !contains(liberties, e))
          liberties.push_back(e);
      }
  }
  // The point itself is counted: the gain of the move is this result minus one.
  return capturedStones + liberties.size() - si.stringLiberty[string];
}

// For each listed opponent string, walks its liberties and marks the string cleared once two of
// them are illegal, or once a legal one touches string and has no empty neighbour. Returns true at
// the first string that is not cleared, and false when all are cleared or weak is empty. An
// illegal point next to two stones of the weak string is counted at each of them.
bool Goban::hasWeakStringWithoutSharedLiberty(StoneColor color, FastSmallVector<int, true>& weak,
                                              StringNumber string) const
{
  (void)color;
  const StringInformation& si = stringInformation;
  for (int v = 0; v < weak.size(); v++) {
    const auto& stones = si.stringPositions[si.stringNumber[weak[v]]];
    int illegalLiberties = 0;
    bool cleared = false;
    for (int s = 0; s < stones.size() && !cleared; s++)
      for (int k = 0; k < 4 && !cleared; k++) {
        const Location x = stones[s] + direction(k);
        if (gobanState[x] != EMPTY)
          continue;
        if (!isLegal(x)) {
          if (++illegalLiberties >= 2)
            cleared = true;
          continue;
        }
        bool touchesString = false;
        bool hasEmptyNeighbour = false;
        for (int j = 0; j < 4; j++) {
          const Location y = x + direction(j);
          if (gobanState[y] == EMPTY)
            hasEmptyNeighbour = true;
          else if ((gobanState[y] == BLACK || gobanState[y] == WHITE) && si.stringNumber[y] == string)
            touchesString = true;
        }
        if (touchesString && !hasEmptyNeighbour)
          cleared = true;
      }
    if (!cleared)
      return true;
  }
  return false;
}

// Draws from candidates through drawAcceptedCandidate. A point is accepted only if it is not
// useless, has an own string next to it, and passes isSharedLibertyAtari for the longest such
// string.
bool Goban::chooseRaceMove(Location& move, FastSmallVector<int, true>& candidates) const
{
  return drawAcceptedCandidate(
      candidates,
      [&](Location m) {
        const Location t = getLongestAdjacentString(m, playerColor);
        return isNotUseless(m) && t != 0 && isSharedLibertyAtari(m, t);
      },
      move);
}

// Returns 1 with move set; 0 when some race string was judged unclear or lost and no move was
// chosen; 2 when nothing called for a race move. For each race string it scans the neighbours of
// its stones once. Opponent strings with the fewest liberties go into weakest, and each distinct
// liberty gets a gain from raceLibertyPreview, with best and second tracking the highest and
// runner-up gains.
int Goban::saveLastMoveRaceFL(Location& move) const
{
  FastSmallVector<int, true>& raceStrings = underAtariStringsFirstPosition;
  sortStringsInAtariBySize(raceStrings);
  if (raceStrings.size() == 0)
    return 2;
  const StringInformation& si = stringInformation;
  const StoneColor side = playerColor;
  const StoneColor opponent = 3 - side;
  const int threshold = PlayoutSettings::raceForLibertiesThreshold;
  // Stays 2 unless some string is given up below; a string skipped because it cannot be lengthened
  // leaves the status unchanged.
  int status = 2;
  FastSmallVector<int, true> weakest;   // opponent stones of the adjacent strings with fewest liberties
  FastSmallVector<int, true> evaluated; // liberties of the race string already evaluated
  FastSmallVector<int, true>& candidates = interestingMoves;
  for (int e = 0; e < raceStrings.size(); e++) {
    move = 0;
    const StringNumber string = si.stringNumber[raceStrings[e]];
    const int liberties = si.stringLiberty[string];
    ZK_ASSERT_MSG(liberties >= 2, "currentLiberties>=2");
    emptyScratch(candidates);
    weakest.clear();
    evaluated.clear();
    // best starts at -1 so the first liberty always sets it; second starts at 0 and never goes
    // below that. Trace of gains 1, 0, 1: best becomes 1 with one candidate, then second stays 0,
    // then the tie sets second to 1 and adds a second candidate.
    int minLib = 1000, best = -1, second = 0;
    bool unclear = false;
    const auto& stones = si.stringPositions[string];
    for (int s = 0; s < stones.size() && !unclear; s++) {
      for (int k = 0; k < 4; k++) {
        const Location n = stones[s] + direction(k);
        if (gobanState[n] == opponent) {
          const int l = si.stringLiberty[si.stringNumber[n]];
          if (l < minLib) {
            weakest.clear();
            weakest.push_back(n);
            minLib = l;
          } else if (l == minLib) {
            weakest.push_back(n);
          }
        } else if (gobanState[n] == EMPTY) {
          // A liberty met at several stones is evaluated once.
          if (contains(evaluated, n))
            continue;
          evaluated.push_back(n);
          const int g = raceLibertyPreview(side, string, n) - 1;
          if (g < best) {
            second = std::max(second, g);
          } else {
            if (best >= 0)
              second = best;
            if (g > best) {
              emptyScratch(candidates);
              best = g;
            }
            if (best > 0)
              candidates.push_back(n);
          }
        }
      }
      // An adjacent opponent string in atari ends the scan after the current stone, and the string
      // is then given up.
      if (minLib <= 1)
        unclear = true;
    }
    // Gives up the string when it is unclear, or when even the second-best move would take it past
    // the threshold. It is also given up when the opponent's weakest strings have fewer liberties
    // than that and one of them lacks a shared liberty. Example: 2 liberties, threshold 3 and
    // second 2 give 4 > 3.
    if (unclear || second + liberties > threshold ||
        (minLib < second + liberties && hasWeakStringWithoutSharedLiberty(side, weakest, string))) {
      status = 0;
      continue;
    }
    // When the opponent is ahead, only lengthening helps, so without a positive gain the string is
    // skipped. minLib stays 1000 when no opponent string touches the string. Otherwise every
    // liberty of the weakest opponent strings joins the lengthening points as candidates, once per
    // adjacent stone.
    if (minLib > liberties) {
      if (best <= 0)
        continue;
    } else {
      for (int v = 0; v < weakest.size(); v++) {
        const auto& opponentStones = si.stringPositions[si.stringNumber[weakest[v]]];
        for (int s = 0; s < opponentStones.size(); s++)
          for (int k = 0; k < 4; k++) {
            const Location x = opponentStones[s] + direction(k);
            if (gobanState[x] == EMPTY)
              candidates.push_back(x);
          }
      }
    }
    if (chooseRaceMove(move, candidates))
      return 1;
  }
  return status;
}

// Resets list, then either answers the race, falls back to the self-atari-avoiding uniform draw,
// or returns -10 so the caller goes on to its next step. underAtariStringsFirstPosition is filled
// here and read by saveLastMoveRaceFL, so the two calls must run in this order.
Location Goban::raceForLiberties(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  emptyScratch(underAtariStringsFirstPosition);
  if (isLastMoveRaceFL(underAtariStringsFirstPosition) == 0)
    return -10;
  Location move = 0;
  switch (saveLastMoveRaceFL(move)) {
  case 1:
    return move;
  case 2:
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  default:
    return -10;
  }
}

// Each step returns a negative value to pass control on; the first non-negative result is played.
Location Goban::randomOutOneMoveMode2015448(LocationList*& list, int threshold) const
{
  Location r = coreOfRandomMode44(list, threshold);
  if (r >= 0)
    return r;
  r = raceForLiberties(list, threshold);
  if (r >= 0)
    return r;
  return patternMoveAroundLastMove(list, threshold, false, false);
}

} // namespace Zelk
