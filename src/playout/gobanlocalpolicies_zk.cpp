// Playout policies that answer the last move with local tactics and 3x3 shapes: policies 4, 5,
// 6, 14, 15, 16, 21, 22, 25, 26, 37 to 41, the move around the last move of modes 10 and 11, the
// random-row move, the whole-board shape move, and the switched modes as operations.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/shapetests_zk.h"

namespace Zelk {

namespace {

using namespace ShapeTests;

// Passed to randomOutOneMoveMode21Family as its int variant: 0, 1 and 2 in declaration order.
enum Mode21Variant { eightNeighbours, twentyNeighbours, longestStringFirst };

// Offsets of the 3x3 square around a point, row by row, centre included (index 4).
void squareOffsets(int width, int offsets[9])
{
  int k = 0;
  for (int dr = -1; dr <= 1; dr++)
    for (int dc = -1; dc <= 1; dc++)
      offsets[k++] = dr * (width + 2) + dc;
}

// Uniform pick with no test: a random number is drawn even for a single entry.
Location randomPick(const FastSmallVector<int, true>& candidates)
{
  // Precondition: candidates is not empty; every caller checks size() first.
  return candidates[GoTools::zelkRand(candidates.size())];
}

// One entry for each of the cut, second-cut and hane shapes at p, in that order.
inline void appendShapeEntries(const LocationInformation& info, Location p,
                               FastSmallVector<int, true>& candidates)
{
  if (info.isCutPattern(p))
    candidates.push_back(p);
  if (info.isCutPattern2(p))
    candidates.push_back(p);
  if (info.isHanePattern(p))
    candidates.push_back(p);
}

} // namespace

bool Goban::isOffFirstLine(Location location) const
{
  const int r = row(location), c = column(location);
  // True for rows 1 to height-2 and columns 1 to width-2; on 9x9 that is 1 to 7 each way.
  return r > 0 && r < heightOfGoban - 1 && c > 0 && c < widthOfGoban - 1;
}

// The local rule: on an empty point that is no self-atari, one entry for an atari, one for a
// capture, and one for a hane or a cut shape (off the first line when firstLineCondition).
void Goban::appendLocalRuleCandidate(Location p, bool firstLineCondition) const
{
  if (gobanState[p] != EMPTY || (p != 0 && locationInformation.isSelfAtari(p) != 0))
    return;
  // A point can get up to three entries, one per passed test, which weights the uniform draw.
  if (locationInformation.getAtariMoveTarget(p) != 0)
    interestingMoves.push_back(p);
  if (p != 0 && locationInformation.isEatingMove(p))
    interestingMoves.push_back(p);
  if ((!firstLineCondition || !locationInformation.isOnBorder(p)) &&
      (locationInformation.isHanePattern(p) || locationInformation.isCutPattern(p) ||
       locationInformation.isCutPattern2(p)))
    interestingMoves.push_back(p);
}

// A capture of the side to play when its eating list is not empty; 0 (list null) otherwise.
Location Goban::captureStep(LocationList*& list) const
{
  list = nullptr;
  if (sideEatingList()->size() == 0)
    return 0;
  const Location c = randomOutMoveEatingOnly(list);
  // When randomOutMoveEatingOnly returns 0 its list is cleared as well, so callers see null with
  // every 0.
  if (c == 0)
    list = nullptr;
  return c;
}

bool Goban::lastMoveOpeningStep(LocationList*& list, bool captureFirst, bool strictAnswer,
                                Location& move) const
{
  list = nullptr;
  // true means move is final. No last move gives the eating-preferred random move.
  if (lastPlayedMove == 0) {
    move = randomOutOneNotUselessMoveEatingPrefered(list);
    return true;
  }
  // With captureFirst any capture for the side to play comes before the atari answer.
  if (captureFirst) {
    move = captureStep(list);
    if (move != 0)
      return true;
  }
  const Location s = locationInformation.getSavingMoveAfterLastMoveAtari();
  // No saving move, or one out of range, gives false so the caller scans around the last move
  // instead.
  if (s == 0 || !isInRangeLocation(s))
    return false;
  // strictAnswer requires no self-atari and a point off the border or connecting; otherwise
  // isReasonableMove decides. A rejected answer still ends the step, with the random move played
  // instead.
  const bool answers =
      isLegal(s) && (strictAnswer ? locationInformation.isSelfAtari(s) == 0 &&
                                        (!locationInformation.isOnBorder(s) ||
                                         locationInformation.isConnectionMove(s))
                                  : locationInformation.isReasonableMove(s));
  move = answers ? s : randomOutOneNotUselessMoveEatingPrefered(list);
  return true;
}

Location Goban::eatingThenInterestingDraw(LocationList*& list) const
{
  // Captures come before local shapes; the caller must have filled both scratch lists.
  Location m = uniformUsefulDraw(eatingMoves);
  if (m != 0)
    return m;
  m = uniformUsefulDraw(interestingMoves);
  if (m != 0)
    return m;
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

// Policy 1's move through the dispatcher; its list is dropped.
Location Goban::policyOneThroughDispatcher() const
{
  // local only receives the dispatcher's list so callers need none.
  LocationList* local = nullptr;
  return randomOutOneMove(1, local, thresholdSelfAtari, false);
}

Location Goban::randomOutOneMoveMode21Family(LocationList*& list, int variant) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  // longestStringFirst answers any atari of the last move with unrestrictedSavingMove; the other
  // variants look only at an own string in atari next to the last move.
  if (variant == longestStringFirst) {
    emptyScratch(underAtariStringsFirstPosition);
    if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
      const Location saving = unrestrictedSavingMove();
      if (saving != 0)
        return saving;
      return randomOutOneNotUselessMoveEatingPrefered(list);
    }
  } else {
    Location stone = 0;
    if (locationInformation.getOwnStringInAtariNextToLastMove(stone)) {
      Location savingMove = 0;
      // A capture that saves the string is asserted legal; otherwise the string's liberty is
      // played if legal and reasonable, else the random move.
      if (locationInformation.getEatingMoveToSaveString(stone, savingMove)) {
        ZK_ASSERT(isLegal(savingMove));
        return savingMove;
      }
      Location liberty = stringInformation.getOneLibertyOfString(stone);
      if (isLegal(liberty) && locationInformation.isReasonableMove(liberty))
        return liberty;
      return randomOutOneNotUselessMoveEatingPrefered(list);
    }
  }
  emptyScratch(interestingMoves);
  // twentyNeighbours reads direction(0) to direction(19), the other variants the first eight; the
  // bounds test drops points outside the array.
  const int nbDirections = variant == twentyNeighbours ? 20 : 8;
  for (int k = 0; k < nbDirections; k++) {
    const Location p = lastPlayedMove + direction(k);
    if (p < firstLocation || p > lastLocation)
      continue;
    // firstLineCondition true: border points get no shape entry.
    appendLocalRuleCandidate(p, true);
  }
  const Location m = uniformUsefulDraw(interestingMoves);
  if (m != 0)
    return m;
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

Location Goban::randomOutOneMoveMode21Fast(LocationList*& list) const
{
  return randomOutOneMoveMode21Family(list, eightNeighbours);
}

Location Goban::randomOutOneMoveMode26(LocationList*& list) const
{
  return randomOutOneMoveMode21Family(list, twentyNeighbours);
}

Location Goban::randomOutOneMoveMode25(LocationList*& list) const
{
  return randomOutOneMoveMode21Family(list, longestStringFirst);
}

Location Goban::randomOutOneMoveMode22Fast(LocationList*& list) const
{
  list = nullptr;
  // The random-row move needs a row off the first line; smaller boards take its own fallback.
  auto rowMoveOrPolicy0 = [&]() {
    list = nullptr;
    if (heightOfGoban < 3)
      return randomOutOneNotUselessMove(list);
    return randomOutOneMoveFromRandomRow(list);
  };
  // Without a last move, a capture first, then the row move.
  if (lastPlayedMove == 0) {
    const Location c = captureStep(list);
    if (c != 0)
      return c;
    return rowMoveOrPolicy0();
  }
  Location stone = 0;
  if (locationInformation.getOwnStringInAtariNextToLastMove(stone)) {
    Location savingMove = 0;
    // The saving capture is tested for legality here, where randomOutOneMoveMode21Family asserts
    // it.
    if (locationInformation.getEatingMoveToSaveString(stone, savingMove) && isLegal(savingMove))
      return savingMove;
    Location liberty = stringInformation.getOneLibertyOfString(stone);
    if (isLegal(liberty) && locationInformation.isReasonableMove(liberty))
      return liberty;
    return rowMoveOrPolicy0();
  }
  emptyScratch(interestingMoves);
  // The eight neighbours are taken without a bounds test, and a capture is tried only after this
  // local scan.
  for (int k = 0; k < 8; k++)
    appendLocalRuleCandidate(lastPlayedMove + direction(k), true);
  const Location m = uniformUsefulDraw(interestingMoves);
  if (m != 0)
    return m;
  const Location c = captureStep(list);
  if (c != 0)
    return c;
  return rowMoveOrPolicy0();
}

Location Goban::randomOutOneMoveFromRandomRow(LocationList*& list) const
{
  list = nullptr;
  ZK_ASSERT_MSG(heightOfGoban >= 3, "the random-row move needs a board of three rows or more");
  // Row drawn from 1 to height-2: for height 9, zelkRand(7) + 1 gives 1 to 7.
  const int r = GoTools::zelkRand(heightOfGoban - 2) + 1;
  emptyScratch(interestingMoves);
  // Columns 1 to width-3 are scanned, for width 9 columns 1 to 6, so the whole row segment is off
  // the border and firstLineCondition is false.
  for (int c = 1; c <= widthOfGoban - 3; c++)
    appendLocalRuleCandidate(indexOnArray(r, c), false);
  const Location m = uniformUsefulDraw(interestingMoves);
  if (m != 0)
    return m;
  return randomOutOneNotUselessMove(list);
}

Location Goban::randomOutOneNotUselessMove16(LocationList*& list) const
{
  Location opening = 0;
  // Capture first with the strict answer; a false opening (no saving move in range) leaves the
  // eating-preferred random move.
  if (lastMoveOpeningStep(list, true, true, opening))
    return opening;
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

// Policies 20 and 36 to 41: strictAnswer takes the atari answer of policy 36 (no self-atari, off
// the edge or connecting) instead of any reasonable one.
Location Goban::randomOutOneMoveMode37Family(LocationList*& list, int shapes, bool strictAnswer) const
{
  Location opening = 0;
  // A true opening is final; when it is false lastPlayedMove is non-zero, so the scan below has a
  // centre.
  if (lastMoveOpeningStep(list, true, strictAnswer, opening))
    return opening;
  emptyScratch(interestingMoves);
  emptyScratch(eatingMoves);
  for (int k = 0; k < 8; k++) {
    const Location p = lastPlayedMove + direction(k);
    if (gobanState[p] != EMPTY)
      continue;
    // Atari and capture entries are taken before the border and self-atari test, so such points
    // can still enter through them; captures must also be reasonable and go to eatingMoves, drawn
    // first.
    if (locationInformation.getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
    if (locationInformation.isEatingLocation(p) && locationInformation.isReasonableMove(p))
      eatingMoves.push_back(p);
    if (locationInformation.isOnBorder(p) || locationInformation.isSelfAtari(p) != 0)
      continue;
    // With oneEntry a point gets a single shape entry whichever selected shapes match; without it,
    // one entry per matching shape.
    if (shapes & oneEntry) {
      if (((shapes & hane) && locationInformation.isHanePattern(p)) ||
          ((shapes & cut) && locationInformation.isCutPattern(p)) ||
          ((shapes & cut2) && locationInformation.isCutPattern2(p)) ||
          ((shapes & edge) && locationInformation.isEdgePattern(p)))
        interestingMoves.push_back(p);
      continue;
    }
    if ((shapes & hane) && locationInformation.isHanePattern(p))
      interestingMoves.push_back(p);
    if ((shapes & cut) && locationInformation.isCutPattern(p))
      interestingMoves.push_back(p);
    if ((shapes & cut2) && locationInformation.isCutPattern2(p))
      interestingMoves.push_back(p);
    if ((shapes & edge) && locationInformation.isEdgePattern(p))
      interestingMoves.push_back(p);
  }
  return eatingThenInterestingDraw(list);
}

Location Goban::randomOutOneMoveMode37Fast(LocationList*& list) const
{
  return randomOutOneMoveMode37Family(list, cut | cut2 | edge);
}

Location Goban::randomOutOneMoveMode38Fast(LocationList*& list) const
{
  return randomOutOneMoveMode37Family(list, hane | cut2 | edge);
}

Location Goban::randomOutOneMoveMode39Fast(LocationList*& list) const
{
  return randomOutOneMoveMode37Family(list, hane | edge);
}

Location Goban::randomOutOneMoveMode40Fast(LocationList*& list) const
{
  return randomOutOneMoveMode37Family(list, cut | edge);
}

Location Goban::randomOutOneMoveMode41Fast(LocationList*& list) const
{
  return randomOutOneMoveMode37Family(list, cut2 | edge);
}

Location Goban::randomOutOneMoveAroundLastMove(LocationList*& list) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  const Location c = captureStep(list);
  if (c != 0)
    return c;
  int offsets[9];
  squareOffsets(widthOfGoban, offsets);
  emptyScratch(interestingMoves);
  // The eight points around the last move; index 4 is the last move itself.
  for (int k = 0; k < 9; k++) {
    if (k == 4)
      continue;
    const Location p = lastPlayedMove + offsets[k];
    if (gobanState[p] != EMPTY || locationInformation.isSelfAtari(p) != 0)
      continue;
    // Any atari counts, even on the first line; the other tests apply only off it.
    if (locationInformation.getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
    if (!isOffFirstLine(p))
      continue;
    if (locationInformation.isEatingLocation(p))
      interestingMoves.push_back(p);
    // A hane gives one entry and rules out the cut entries for that point.
    if (locationInformation.isHanePattern(p)) {
      interestingMoves.push_back(p);
    } else {
      if (locationInformation.isCutPattern(p))
        interestingMoves.push_back(p);
      if (locationInformation.isCutPattern2(p))
        interestingMoves.push_back(p);
    }
  }
  // Draw without replacement: a useless pick is swapped with the last entry and dropped, so each
  // entry is tested at most once and the loop ends when the list is empty.
  while (interestingMoves.size() > 0) {
    const int i = GoTools::zelkRand(interestingMoves.size());
    const Location p = interestingMoves[i];
    if (isNotUseless(p))
      return p;
    interestingMoves[i] = interestingMoves[interestingMoves.size() - 1];
    interestingMoves.pop_back();
  }
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

Location Goban::randomOutOneMoveMode4() const
{
  // No last move: the policy-1 move as it stands.
  if (lastPlayedMove == 0)
    return policyOneThroughDispatcher();
  // With captures available, the policy-1 move is kept only when it captures; otherwise the local
  // scan runs.
  if (sideEatingList()->size() > 0) {
    const Location m = policyOneThroughDispatcher();
    if (m != 0 && isEatingMoveWithString(m))
      return m;
  }
  int offsets[9];
  squareOffsets(widthOfGoban, offsets);
  emptyScratch(interestingMoves);
  for (int k = 0; k < 9; k++) {
    if (k == 4)
      continue;
    const Location p = lastPlayedMove + offsets[k];
    // isNotUseless is tested while gathering, so the pick needs no test afterwards.
    if (gobanState[p] != EMPTY || !isNotUseless(p) || locationInformation.isSelfAtari(p) != 0)
      continue;
    if (locationInformation.getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
    if (!isOffFirstLine(p))
      continue;
    if (locationInformation.isEatingLocation(p))
      interestingMoves.push_back(p);
    appendShapeEntries(locationInformation, p, interestingMoves);
  }
  if (interestingMoves.size() > 0)
    return randomPick(interestingMoves);
  // policyOneThroughDispatcher draws again here; the earlier result is not reused.
  return policyOneThroughDispatcher();
}

Location Goban::randomOutOneMoveMode5() const
{
  const GobanLocationLists& lists = gobanLists;
  // Any capture for either colour, no last move, or 29 free points or fewer hands over to policy
  // 1.
  if (lists.blackEatingLocation.size() > 0 || lists.whiteEatingLocation.size() > 0 ||
      lastPlayedMove == 0 || freeLocationCount() <= 29)
    return policyOneThroughDispatcher();
  int offsets[9];
  squareOffsets(widthOfGoban, offsets);
  emptyScratch(interestingMoves);
  for (int k = 0; k < 9; k++) {
    // The centre, the last move's own point, stays in the loop and is dropped by the EMPTY test.
    const Location p = lastPlayedMove + offsets[k];
    if (gobanState[p] != EMPTY || !isNotUseless(p) || locationInformation.isOnBorder(p))
      continue;
    appendShapeEntries(locationInformation, p, interestingMoves);
  }
  if (interestingMoves.size() > 0)
    return randomPick(interestingMoves);
  return policyOneThroughDispatcher();
}

Location Goban::randomOutOneMoveMode6() const
{
  const Location m = policyOneThroughDispatcher();
  // A missing, capturing or border policy-1 move is returned unchanged; otherwise a shape in the
  // 3x3 around it, m itself included, can replace it.
  if (m == 0 || isEatingMoveWithString(m) || locationInformation.isOnBorder(m))
    return m;
  int offsets[9];
  squareOffsets(widthOfGoban, offsets);
  FastSmallVector<int, true> shapes;
  for (int k = 0; k < 9; k++) {
    const Location g = m + offsets[k];
    // Only isSelfAtari values above 5 exclude a point; smaller non-zero values still pass.
    if (g == 0 || gobanState[g] != EMPTY || !isNotUseless(g) || locationInformation.isSelfAtari(g) > 5)
      continue;
    appendShapeEntries(locationInformation, g, shapes);
  }
  if (shapes.size() > 0)
    return randomPick(shapes);
  return m;
}

// Policies 14 and 15; openingRangeLastResort picks from the opening range where 14 plays policy 1.
Location Goban::randomOutOneMoveMode14Family(bool openingRangeLastResort) const
{
  auto lastResort = [&]() {
    if (openingRangeLastResort && gobanLists.openingRangeLocation.size() > 0)
      return randomOpeningRangeLocation();
    return policyOneThroughDispatcher();
  };
  // No last move returns the policy-1 move as it is; with captures pending it is returned only if
  // it captures.
  if (sideEatingList()->size() > 0 || lastPlayedMove == 0) {
    const Location m = policyOneThroughDispatcher();
    if (lastPlayedMove == 0 || (m != 0 && isEatingMoveWithString(m)))
      return m;
  }
  const Location s = locationInformation.getSavingMoveAfterLastMoveAtari();
  if (s != 0) {
    // The same strict answer as lastMoveOpeningStep; a rejected answer goes straight to
    // lastResort, not to the local scan.
    if (isLegal(s) && locationInformation.isSelfAtari(s) == 0 &&
        (!locationInformation.isOnBorder(s) || locationInformation.isConnectionMove(s)))
      return s;
    return lastResort();
  }
  emptyScratch(interestingMoves);
  emptyScratch(eatingMoves);
  for (int k = 0; k < 8; k++) {
    const Location p = lastPlayedMove + direction(k);
    if (gobanState[p] != EMPTY || locationInformation.isOnBorder(p) || !isNotUseless(p) ||
        locationInformation.isSelfAtari(p) != 0)
      continue;
    // After the first capture point, later points are only checked for capture, and interesting
    // entries gathered earlier are never drawn, because eatingMoves is drawn first.
    if (locationInformation.isEatingLocation(p)) {
      eatingMoves.push_back(p);
      continue;
    }
    if (eatingMoves.size() > 0)
      continue;
    if (locationInformation.getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
    appendShapeEntries(locationInformation, p, interestingMoves);
  }
  if (eatingMoves.size() > 0)
    return randomPick(eatingMoves);
  if (interestingMoves.size() > 0)
    return randomPick(interestingMoves);
  return lastResort();
}

Location Goban::randomOutOneMoveInterestingMovePreferedSlowVersion3() const
{
  return randomOutOneMoveMode14Family(false);
}

Location Goban::randomOutOneNotUselessMove15() const
{
  return randomOutOneMoveMode14Family(true);
}

Location Goban::randomOutOneShapeMoveOnWholeBoard() const
{
  // Any capture on the board for either colour hands over to policy 1.
  if (gobanLists.blackEatingLocation.size() > 0 || gobanLists.whiteEatingLocation.size() > 0)
    return policyOneThroughDispatcher();
  FastSmallVector<int, true> shapes;
  // Every point is scanned, border included, and each matching shape adds an entry.
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      if (gobanState[p] != EMPTY || !isNotUseless(p))
        continue;
      appendShapeEntries(locationInformation, p, shapes);
    }
  if (shapes.size() > 0)
    return randomPick(shapes);
  return policyOneThroughDispatcher();
}

// ---- The switched modes as operations ----

Location Goban::randomOutOneMoveMode10(LocationList*& list) const
{
  list = nullptr;
  // Above thresholdRandomSwitch free points the local move, otherwise the plain random move;
  // equality counts as below.
  if (freeLocationCount() > thresholdRandomSwitch)
    return randomOutOneMoveAroundLastMove(list);
  return randomOutOneNotUselessMove(list);
}

Location Goban::randomOutOneMoveMode11(LocationList*& list) const
{
  list = nullptr;
  if (freeLocationCount() > thresholdRandomSwitch)
    return randomOutOneMoveAroundLastMove(list);
  // Same switch as mode 10, with the eating-preferred random move below the threshold.
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

Location Goban::randomOutOneMoveMode13(LocationList*& list) const
{
  list = nullptr;
  // The test is reversed here: fewer than thresholdRandomSwitch free points plays policy 4, and at
  // exactly the threshold the random move.
  if (freeLocationCount() < thresholdRandomSwitch)
    return randomOutOneMoveMode4();
  return randomOutOneNotUselessMove(list);
}

Location Goban::randomOutOneMoveMode14(LocationList*& list) const
{
  list = nullptr;
  if (freeLocationCount() > thresholdRandomSwitch)
    return randomOutOneMoveInterestingMovePreferedSlowVersion3();
  return randomOutOneNotUselessMove(list);
}

Location Goban::randomOutOneMoveMode24(LocationList*& list) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  // Capture first, then policy 21 around the last move, which clears list again.
  const Location c = captureStep(list);
  if (c != 0)
    return c;
  return randomOutOneMoveMode21Fast(list);
}

} // namespace Zelk
