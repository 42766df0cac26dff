// Policies that answer the opponent's last move: 201544 (the move genmove plays when almost no
// time is left), its variants 10201544, 4428, 10044 to 10544, 1044, 4044, and policy 50.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout/shapetests_zk.h"

namespace Zelk {

// The shapes of a variant are tried in the order hane, cut, cut2, with at most one append.
using namespace ShapeTests;

// One row of the answer table: how a policy gathers its candidates around the last move.
struct LastMoveAnswerVariant
{
  bool savingRange;     // range test of the atari-saving step
  bool orthogonalOnly;  // only W, N, E, S of the last move
  bool appendAtari;     // a point that ataris an opponent string
  bool appendCapture;   // a point that captures
  bool yoseOnFirstLine; // first-line points: yose test (else no shape append)
  int shapes;           // shape tests off the first line
  // When set, a chosen move also sets list through getLocationListIncludingThisLocation; otherwise
  // list is only what the opening or the fallback set.
  bool reportsList;
};

namespace {

// Fields in order: savingRange, orthogonalOnly, appendAtari, appendCapture, yoseOnFirstLine,
// shapes, reportsList. Only 201544 reports its list, only 4044 is orthogonal, only 10044 drops the
// atari append, and only 10244 gives first-line points no yose entry.
constexpr LastMoveAnswerVariant variant201544{true, false, true, false, true, hane | cut, true};
constexpr LastMoveAnswerVariant variant10544{true, false, true, true, true, hane | cut, false};
constexpr LastMoveAnswerVariant variant10444{true, false, true, true, true, hane | cut2, false};
constexpr LastMoveAnswerVariant variant10344{true, false, true, true, true, cut | cut2, false};
constexpr LastMoveAnswerVariant variant10244{true, false, true, true, false, hane | cut | cut2, false};
constexpr LastMoveAnswerVariant variant10144{true, false, true, false, true, hane | cut | cut2, false};
constexpr LastMoveAnswerVariant variant10044{true, false, false, true, true, hane | cut | cut2, false};
constexpr LastMoveAnswerVariant variant4044{true, true, true, true, true, hane | cut | cut2, false};

} // namespace

bool Goban::matchesShape(Location p, int shapes) const
{
  // Short-circuits: the first selected shape that matches ends the test, so a point gets one shape
  // entry however many shapes it fits.
  return ((shapes & hane) && locationInformation.isHanePattern(p)) ||
         ((shapes & cut) && locationInformation.isCutPattern(p)) ||
         ((shapes & cut2) && locationInformation.isCutPattern2(p));
}

// Appends p to candidates once per test it passes (atari, capture, one shape).
void Goban::appendAnswerCandidate(Location p, bool atari, bool capture, bool yoseOnFirstLine,
                                  int shapes, FastSmallVector<int, true>& candidates) const
{
  // Each passed test adds one more entry, weighting the uniform draw: a point off the border that
  // ataris, captures and matches a shape appears three times.
  if (atari && locationInformation.getAtariMoveTarget(p) != 0)
    candidates.push_back(p);
  if (capture && locationInformation.isEatingMove(p))
    candidates.push_back(p);
  // Border points never get a shape entry; with yoseOnFirstLine clear they get only atari or
  // capture entries.
  if (locationInformation.isOnBorder(p)) {
    if (yoseOnFirstLine && locationInformation.isYoseOnSide(p, -1))
      candidates.push_back(p);
  } else if (matchesShape(p, shapes)) {
    candidates.push_back(p);
  }
}

Location Goban::uniformUsefulDraw(FastSmallVector<int, true>& candidates) const
{
  Location move = 0;
  // move stays 0 unless drawAcceptedCandidate reports a candidate that isNotUseless accepted, so 0
  // means nothing fit.
  return drawAcceptedCandidate(candidates, [&](Location p) { return isNotUseless(p); }, move) ? move : 0;
}

int Goban::atariSavingStep(bool rangeTest, Location& move) const
{
  // Cleared before it is handed to isLastMoveAtari. Result: 0 when the last move was no atari, 2
  // when it was but savingMoveOfStringsInAtari found nothing, 1 with move set to the saving move.
  emptyScratch(underAtariStringsFirstPosition);
  if (!locationInformation.isLastMoveAtari(underAtariStringsFirstPosition))
    return 0;
  const Location saving = savingMoveOfStringsInAtari(rangeTest);
  if (saving == 0)
    return 2;
  move = saving;
  return 1;
}

bool Goban::lastMoveAtariOpening(LocationList*& list, int threshold, bool rangeTest,
                                 bool reportsList, Location& move) const
{
  // list is cleared first so it stays null unless set below or by the fallback; true means move is
  // final, false lets the caller go on to its local scan.
  list = nullptr;
  // No last move (0) is handled like an atari with no saving move, so the random fallback plays.
  const int saving = lastPlayedMove == 0 ? 2 : atariSavingStep(rangeTest, move);
  if (saving == 1) {
    if (reportsList)
      list = getLocationListIncludingThisLocation(move);
    return true;
  }
  if (saving == 2) {
    move = randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
    return true;
  }
  return false;
}

Location Goban::answerLastMove(const LastMoveAnswerVariant& v, LocationList*& list, int threshold) const
{
  Location move = 0;
  if (lastMoveAtariOpening(list, threshold, v.savingRange, v.reportsList, move))
    return move;
  emptyScratch(interestingMoves);
  // The first four directions are W, N, E, S (see orthogonalOnly); the next four complete the
  // eight neighbours.
  const int nbNeighbours = v.orthogonalOnly ? 4 : 8;
  for (int k = 0; k < nbNeighbours; k++) {
    Location p = lastPlayedMove + direction(k);
    if (!isInRangeLocation(p) || gobanState[p] != 0 || locationInformation.isSelfAtari(p) != 0)
      continue;
    appendAnswerCandidate(p, v.appendAtari, v.appendCapture, v.yoseOnFirstLine, v.shapes,
                          interestingMoves);
  }
  const Location p = uniformUsefulDraw(interestingMoves);
  if (p != 0) {
    if (v.reportsList)
      list = getLocationListIncludingThisLocation(p);
    return p;
  }
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

// 10201544 and 1044: the neighbours of the last move in one random order, the first that
// passes a test is played.
Location Goban::firstMatchAnswer(bool withCapture, int shapes, bool reportsList,
                                 LocationList*& list, int threshold) const
{
  Location move = 0;
  if (lastMoveAtariOpening(list, threshold, false, reportsList, move))
    return move;
  // order holds direction indices in random order; unlike answerLastMove there is no range test
  // here, and the atari-saving step runs without one.
  const auto& order = GoTools::randomPermutation();
  for (int k = 0; k < 8; k++) {
    Location p = lastPlayedMove + direction(order[k]);
    if (gobanState[p] != 0 || locationInformation.isSelfAtari(p) != 0)
      continue;
    bool decided = false;
    // Tests in order: an atari always counts, a capture only with withCapture, then a border point
    // needs yose or is skipped, and an inner point needs a shape.
    if (locationInformation.getAtariMoveTarget(p) != 0)
      decided = true;
    else if (withCapture && locationInformation.isEatingMove(p))
      decided = true;
    else if (locationInformation.isOnBorder(p)) {
      if (!locationInformation.isYoseOnSide(p, -1))
        continue;
      decided = true;
    } else if (matchesShape(p, shapes))
      decided = true;
    // A point that passes a test but is useless is passed over and the scan goes on; the first
    // point passing both is played, with no weighting.
    if (decided && isNotUseless(p)) {
      if (reportsList)
        list = getLocationListIncludingThisLocation(p);
      return p;
    }
  }
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode201544(LocationList*& list, int threshold) const
{
  return answerLastMove(variant201544, list, threshold);
}

Location Goban::randomOutOneMoveMode10544(LocationList*& list, int threshold) const
{
  return answerLastMove(variant10544, list, threshold);
}

Location Goban::randomOutOneMoveMode10444(LocationList*& list, int threshold) const
{
  return answerLastMove(variant10444, list, threshold);
}

Location Goban::randomOutOneMoveMode10344(LocationList*& list, int threshold) const
{
  return answerLastMove(variant10344, list, threshold);
}

Location Goban::randomOutOneMoveMode10244(LocationList*& list, int threshold) const
{
  return answerLastMove(variant10244, list, threshold);
}

Location Goban::randomOutOneMoveMode10144(LocationList*& list, int threshold) const
{
  return answerLastMove(variant10144, list, threshold);
}

Location Goban::randomOutOneMoveMode10044(LocationList*& list, int threshold) const
{
  return answerLastMove(variant10044, list, threshold);
}

Location Goban::randomOutOneMoveMode4044(LocationList*& list, int threshold) const
{
  return answerLastMove(variant4044, list, threshold);
}

Location Goban::randomOutOneMoveMode10201544(LocationList*& list, int threshold) const
{
  return firstMatchAnswer(false, hane | cut, true, list, threshold);
}

Location Goban::randomOutOneMoveMode1044(LocationList*& list, int threshold) const
{
  return firstMatchAnswer(true, hane | cut | cut2, false, list, threshold);
}

Location Goban::randomOutOneMoveMode4428(LocationList*& list, int threshold) const
{
  Location move = 0;
  if (lastMoveAtariOpening(list, threshold, false, false, move))
    return move;
  emptyScratch(interestingMoves);
  emptyScratch(farInterestingMoves);
  for (int k = 0; k < 8; k++) {
    Location p = lastPlayedMove + direction(k);
    // Only the board bounds are tested here, not isInRangeLocation.
    if (p < getFirstLocation() || p > getLastLocation() || gobanState[p] != 0 ||
        locationInformation.isSelfAtari(p) != 0)
      continue;
    // The first four neighbours go to interestingMoves, the other four to farInterestingMoves; the
    // far list is drawn only when the near one yields nothing.
    appendAnswerCandidate(p, true, true, true, hane | cut | cut2,
                          k < 4 ? interestingMoves : farInterestingMoves);
  }
  Location p = uniformUsefulDraw(interestingMoves);
  if (p == 0)
    p = uniformUsefulDraw(farInterestingMoves);
  // A local move is returned with list left null, as this policy never reports it.
  if (p != 0)
    return p;
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

void Goban::getInterestingMovesMode50() const
{
  // A point present in both lists can be appended from each, doubling its entries.
  const LocationList* lists[2] = {opponentSelfKillList(), &playoutLists().freeLocation};
  for (const LocationList* source : lists)
    for (int i = 0; i < source->size(); i++) {
      Location p = (*source)[i];
      if (gobanState[p] != 0 || !isInRangeLocation(p) || locationInformation.isSelfAtari(p) != 0)
        continue;
      appendAnswerCandidate(p, true, true, true, hane | cut | cut2, interestingMoves);
    }
}

Location Goban::randomOutOneMoveMode50(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
  // Same clearing as in atariSavingStep; when an atari is reported, saveLastMoveAtari decides and
  // a failure falls back to the random move.
  emptyScratch(underAtariStringsFirstPosition);
  if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    Location move = 0;
    if (saveLastMoveAtari(move))
      return move;
    return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
  }
  // With shishoLikeMoveForced the atari on the last move's string is played if in range and legal,
  // with no self-atari test.
  if (PlayoutSettings::shishoLikeMoveForced) {
    Location atari = 0, other = 0;
    if (locationInformation.getAtariMoveOnLastMoveString(atari, other) && isInRangeLocation(atari) &&
        isLegal(atari))
      return atari;
  }
  // Emptied here because getInterestingMovesMode50 only appends to it.
  emptyScratch(interestingMoves);
  getInterestingMovesMode50();
  const Location p = uniformUsefulDraw(interestingMoves);
  if (p != 0)
    return p;
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

} // namespace Zelk
