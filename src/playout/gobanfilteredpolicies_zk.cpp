// Candidate moves near the last move filtered by a learned move filter, a hand-written neighbour
// rule or six static probabilities, and the playout policies 44987, 44999, 987654321, 987654322
// and the negative modes that draw among them.
#include <array>
#include <mutex>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

// Points that were empty, in-range neighbours of a last move in an earlier call of policy 44999,
// counted by Location, for the whole process (a Location names a point of the current size).
struct SeenNeighbours
{
  std::mutex mutex;              // policy 44999 may run in several threads
  std::array<int, 441> counts{}; // times each Location was seen; 0: never
};

// Function-local static: one table per process, built on first use and shared by every Goban. Its
// 441 slots cover Locations 0 to 440, and the caller skips larger ones.
SeenNeighbours& seenNeighbourCounts()
{
  static SeenNeighbours table;
  return table;
}

} // namespace

// Code of one neighbour for the filters. Without liberties: 0 empty, 1 own, 2 opponent, 3 border
// or off the array. With liberties: own strings give 1 to 3 and opponent strings 4 to 6 by liberty
// count capped at 3, and border gives 7; for example, an opponent string with 5 liberties gives 3
// + 3 = 6.
int Goban::neighbourCode(Location q, bool withLiberties) const
{
  const bool outside = q < 0 || q >= (int)gobanState.size();
  const int state = outside ? BORDER : gobanState[q];
  if (state == EMPTY)
    return 0;
  if (state == BORDER)
    return withLiberties ? 7 : 3;
  if (state != BLACK && state != WHITE) {
    GoTools::print("location %i, s = %i, tmp = %i\n", q, state, playerColor);
    ZK_ASSERT(0);
  }
  const bool own = state == playerColor;
  if (!withLiberties)
    return own ? 1 : 2;
  int liberties = stringInformation.stringLiberty[stringInformation.stringNumber[q]];
  if (liberties > 3)
    liberties = 3;
  return own ? liberties : 3 + liberties;
}

// Writes into neighbourhoodCodes the lexicographically smallest code sequence over the 8
// symmetries, so rotated or mirrored copies of one shape give the same key. Eight codes read the
// 3x3 square and 24 the 5x5 square; the offset tables skip the centre at index 4 or 12.
void Goban::smallestNeighbourhoodCodes(Location location, int nbNeighbours, bool withLiberties) const
{
  if ((int)neighbourhoodCodes.size() != nbNeighbours)
    neighbourhoodCodes.resize(nbNeighbours);
  // One more than the largest code, so the first symmetry writes every position.
  const int start = withLiberties ? 8 : 5;
  for (int j = 0; j < nbNeighbours; j++)
    neighbourhoodCodes[j] = start;
  for (int s = 0; s < 8; s++) {
    bool lower = false;
    for (int j = 0; j < nbNeighbours; j++) {
      const int offset = nbNeighbours == 8 ? locationInformation.directionTRotation[s][j < 4 ? j : j + 1]
                                           : symmetryOffsets5x5[s][j < 12 ? j : j + 1];
      const int v = neighbourCode(location + offset, withLiberties);
      // Once one position is lower, this symmetry wins and its remaining codes are copied. A
      // higher code drops the symmetry, and an equal code moves on to the next position.
      if (lower || v < neighbourhoodCodes[j]) {
        neighbourhoodCodes[j] = v;
        lower = true;
      } else if (v > neighbourhoodCodes[j]) {
        break;
      }
    }
  }
}

// A candidate must be inside the array, empty, in range and not a self-atari.
bool Goban::isFilterCandidate(Location location) const
{
  return location >= 0 && location < (int)gobanState.size() && gobanState[location] == EMPTY &&
         isInRangeLocation(location) && locationInformation.isSelfAtari(location) == 0;
}

void Goban::appendFilteredCandidate(Location location, int nbNeighbours, bool withLiberties,
                                    const InterestingMoveFinder* finder, int rule) const
{
  if (!isFilterCandidate(location))
    return;
  smallestNeighbourhoodCodes(location, nbNeighbours, withLiberties);
  // A finder decides when one is given; otherwise rule is the neighbour-rule number, for example 7
  // from mode -7.
  const bool accepted =
      finder != nullptr ? finder->isInteresting(neighbourhoodCodes) : isNewInterestingMoves(neighbourhoodCodes, rule);
  if (accepted)
    interestingMoves.push_back(location);
}

void Goban::getInterestingMovesNew(const InterestingMoveFinder* finder, int rule) const
{
  ZK_ASSERT_MSG(lastPlayedMove != 0, "lastPlayedMove!=0");
  for (int d = 0; d < 8; d++)
    appendFilteredCandidate(lastPlayedMove + direction(d), 8, false, finder, rule);
}

// The last move's neighbours are tried first. The move three plies back is tried only when
// useLastLastMove is set and nothing was collected before it; the break also stops at once if
// interestingMoves already held entries.
void Goban::getInterestingMovesNewWithLiberties(const InterestingMoveFinder* finder, int rule) const
{
  ZK_ASSERT_MSG(lastPlayedMove != 0, "lastPlayedMove!=0");
  Location references[2] = {lastPlayedMove, 0};
  if (PlayoutSettings::useLastLastMove && lastLastLastPlayedMove != 0)
    references[1] = lastLastLastPlayedMove;
  // The side's previous move: the distance option keeps the candidates farthest from it.
  const Location previous = lastLastPlayedMove;
  const bool byDistance = finder == nullptr && PlayoutSettings::useDistanceInGPPatterns && previous != 0;
  for (Location reference : references) {
    if (reference == 0 || interestingMoves.size() != 0)
      break;
    int best = 0;
    for (int d = 0; d < 8; d++) {
      const Location p = reference + direction(d);
      if (!isFilterCandidate(p))
        continue;
      smallestNeighbourhoodCodes(p, 8, true);
      if (finder != nullptr) {
        if (finder->isInteresting(neighbourhoodCodes))
          interestingMoves.push_back(p);
        continue;
      }
      if (!isNewInterestingMoves(neighbourhoodCodes, rule))
        continue;
      // Only rule-based draws use the distance option: a farther candidate empties the list, a
      // nearer one is skipped, and ties are kept. For example, distances 2, 3, 3 leave the two at
      // 3, and best restarts at 0 for each reference.
      if (byDistance) {
        const int distance = manhattanDistance(p, previous);
        if (distance > best) {
          interestingMoves.clear();
          best = distance;
        } else if (distance < best) {
          continue;
        }
      }
      interestingMoves.push_back(p);
    }
  }
}

// Twenty points around the last move, each keyed by its 24 codes without liberties.
void Goban::getInterestingMovesNew25(const InterestingMoveFinder* finder, int rule) const
{
  for (int d = 0; d < 20; d++)
    appendFilteredCandidate(lastPlayedMove + direction(d), 24, false, finder, rule);
}

void Goban::getInterestingMovesNew25WithLiberties(const InterestingMoveFinder* finder, int rule) const
{
  for (int d = 0; d < 20; d++)
    appendFilteredCandidate(lastPlayedMove + direction(d), 24, true, finder, rule);
}

// Builds interestingMoves from a learned filter, picking the key from use25BlocksForGP. A value of
// 0 gives 3x3 codes, values outside 10 to 13 give 5x5 codes, and 10 to 13 give the learning
// feature vectors.
void Goban::getInterestingMovesWithFinder(const InterestingMoveFinder* finder) const
{
  // Rule 100000 does not exist: the builders below are only ever called here with a finder.
  ZK_ASSERT_MSG(finder != nullptr, "0");
  const int blocks = PlayoutSettings::use25BlocksForGP;
  if (blocks == 0) {
    if (PlayoutSettings::useLibertiesForGP)
      getInterestingMovesNewWithLiberties(finder, 100000);
    else
      getInterestingMovesNew(finder, 100000);
    return;
  }
  if (blocks < 10 || blocks > 13) {
    if (PlayoutSettings::useLibertiesForGP)
      getInterestingMovesNew25WithLiberties(finder, 100000);
    else
      getInterestingMovesNew25(finder, 100000);
    return;
  }
  // Feature vectors of the learning code: 49 values (10), 56 (11 and 13), 24 (12).
  const bool wholeBoard = blocks == 13;
  // Value 13 scans every index of the board array, borders included; isFilterCandidate rejects the
  // non-empty ones.
  const int nbPoints = wholeBoard ? (int)gobanState.size() : 20;
  for (int i = 0; i < nbPoints; i++) {
    const Location p = wholeBoard ? i : lastPlayedMove + direction(i);
    if (!isFilterCandidate(p))
      continue;
    if (blocks == 10)
      neighbourhoodCodes = getLocationRepresentation(p, 5);
    else
      neighbourhoodCodes = getLocationRepresentation2(p, blocks == 12 ? 3 : 5);
    if (finder->isInteresting(neighbourhoodCodes))
      interestingMoves.push_back(p);
  }
}

void Goban::getInterestingMovesWithActiveFinder() const
{
  getInterestingMovesWithFinder(activeInterestingMoveFinder);
}

void Goban::getInterestingMovesWithSecondFinder() const
{
  getInterestingMovesWithFinder(secondInterestingMoveFinder);
}

// Scans directions from firstDirection up to endDirection, and a point may be listed several times
// with different weights. It can appear once for atari, once for capture, and once for the first
// passing test among border yose, hane, cut and second cut. A probability of 0.5 or less turns its
// test off.
void Goban::getInterestingMovesNearLastMoveWithProbas(int firstDirection, int endDirection) const
{
  const std::vector<double>& P = PlayoutSettings::probabilitiesOfinterestingMovesStatic;
  ZK_ASSERT_MSG(P.size() == 6, "probabilitiesOfinterestingMovesStatic.size()==6");
  auto entry = [&](Location p, double weight) {
    interestingMoves.push_back(p);
    interestingMovesProbabilities.push_back(weight);
  };
  for (int d = firstDirection; d < endDirection; d++) {
    const Location p = lastPlayedMove + direction(d);
    // Directions from 8 on may reach past the array, so only those are bounds-checked.
    if (d >= 8 && (p < firstLocation || p > lastLocation))
      continue;
    if (gobanState[p] != EMPTY || !isInRangeLocation(p) || locationInformation.isSelfAtari(p) != 0)
      continue;
    if (P[0] > 0.5 && locationInformation.getAtariMoveTarget(p) != 0)
      entry(p, P[0]);
    if (P[1] > 0.5 && locationInformation.isEatingMove(p))
      entry(p, P[1]);
    // A border point whose P[2] is 0.5 or less is not stopped here; it falls through to the hane
    // and cut tests.
    if (locationInformation.isOnBorder(p) && P[2] > 0.5) {
      if (locationInformation.isYoseOnSide(p, -1))
        entry(p, P[2]);
    } else if (P[3] > 0.5 && locationInformation.isHanePattern(p)) {
      entry(p, P[3]);
    } else if (P[4] > 0.5 && locationInformation.isCutPattern(p)) {
      entry(p, P[4]);
    } else if (P[5] > 0.5 && locationInformation.isCutPattern2(p)) {
      entry(p, P[5]);
    }
  }
}

// Draws among interestingMoves, accepting only moves that pass isNotUseless; false means none was
// accepted.
bool Goban::randomOutOneMoveFromInterestingMoves(Location& move) const
{
  return drawAcceptedCandidate(interestingMoves, [&](Location p) { return isNotUseless(p); }, move);
}

// When the filtered list gives nothing, it falls back to a draw that avoids self-atari, preferring
// captures only when eatingPreferedFallback is set.
Location Goban::drawFilteredOrFallback(LocationList*& list, int threshold, bool eatingPreferedFallback) const
{
  Location move = 0;
  if (randomOutOneMoveFromInterestingMoves(move))
    return move;
  if (eatingPreferedFallback)
    return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode44987(LocationList*& list, int threshold) const
{
  // coreOfRandomMode44 answers first: a non-negative result is the move, and a negative one hands
  // over to the filtered draw below. The other modes of this file follow the same pattern.
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  // The weighted list built from the six static probabilities, around the eight neighbours.
  getInterestingMovesNearLastMoveWithProbas(0, 8);
  Location move = 0;
  if (randomOutOneMoveFromInterestingMovesWithProbas(move))
    return move;
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

// Candidates come from getInterestingMovesNearLastMove, and every empty in-range neighbour already
// seen in an earlier call is appended as well. For example, the first time Location 50 is such a
// neighbour its count goes from 0 to 1 and nothing is added; from the second time on it is
// appended.
Location Goban::randomOutOneMoveMode44999(LocationList*& list, int threshold) const
{
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  getInterestingMovesNearLastMove(0, 8);
  {
    SeenNeighbours& seen = seenNeighbourCounts();
    // The lock covers only the table reads and increments; the draw after it runs unlocked.
    std::lock_guard<std::mutex> lock(seen.mutex);
    for (int d = 0; d < 8; d++) {
      const Location p = lastPlayedMove + direction(d);
      if (gobanState[p] != EMPTY || !isInRangeLocation(p) || p >= (int)seen.counts.size())
        continue;
      if (seen.counts[p] > 0)
        interestingMoves.push_back(p);
      seen.counts[p]++;
    }
  }
  return drawFilteredOrFallback(list, threshold, true);
}

Location Goban::randomOutOneMoveMode987654321(LocationList*& list, int threshold) const
{
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  // With 100 no filter is read, which is why playoutModeRefusal lets this mode run without one.
  // The draw avoids self-atari without preferring captures.
  if (PlayoutSettings::use25BlocksForGP == 100)
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  getInterestingMovesWithFinder(activeInterestingMoveFinder);
  return drawFilteredOrFallback(list, threshold, false);
}

Location Goban::randomOutOneMoveMode987654322(LocationList*& list, int threshold) const
{
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  // Same flow as the active-finder mode, but it reads the second filter and falls back with
  // captures preferred.
  getInterestingMovesWithFinder(secondInterestingMoveFinder);
  return drawFilteredOrFallback(list, threshold, true);
}

// Negative modes from -1 to -1000 arrive here with rule = -mode, keyed on the 3x3 codes, with
// liberties when useLibertiesForGP is set.
Location Goban::randomOutOneMoveModeNew(LocationList*& list, int threshold, int rule) const
{
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  if (PlayoutSettings::useLibertiesForGP)
    getInterestingMovesNewWithLiberties(nullptr, rule);
  else
    getInterestingMovesNew(nullptr, rule);
  return drawFilteredOrFallback(list, threshold, true);
}

Location Goban::randomOutOneMoveModeNew25(LocationList*& list, int threshold, int rule) const
{
  // The 24-point rules read colour codes only; playoutModeRefusal reports the same condition.
  ZK_ASSERT_MSG(!PlayoutSettings::useLibertiesForGP, "!useLibertiesForGP");
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  getInterestingMovesNew25(nullptr, rule);
  return drawFilteredOrFallback(list, threshold, true);
}

} // namespace Zelk
