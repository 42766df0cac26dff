// Policy 44 and its variants 27, 28, 29 and 45, the fast policies 30 to 36, and policies 42, 43,
// 51 and 444: an atari answer, then ataris, captures and shapes next to the last move.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout/shapetests_zk.h"

namespace Zelk {

namespace {

// How the interesting-point rule gives a point its shape entry.
enum ShapeRule {
  yoseOrHaneCut,     // first line: the edge endgame shape; else hane, cut or second cut
  haneCutOffEdge,    // first line: none; else hane, cut or second cut
  yoseOrHaneCutEdge, // first line: the edge endgame shape; else hane, cut, second cut or edge
};

// Policies of the policy-44 family.
enum Mode44Variant { mode44, mode27, mode28, mode29, mode45 };

using namespace ShapeTests;

// The shape tests of policies 30 to 35: second runs when first fails, or always when both.
struct FastShapes
{
  int first;
  int second;
  // With both set, the second tests run even after first passed, so p can be pushed once for each
  // test.
  bool both;
};

} // namespace

// Entries of the interesting-point rule for p: one per atari, capture and shape test passed.
// selfAtariLimit: the point is kept when isSelfAtari(p) is below it (1: no self-atari at all).
void Goban::appendInterestingPoint(Location p, bool rangeTest, int shapeRule, int selfAtariLimit,
                                   FastSmallVector<int, true>& candidates) const
{
  // Occupied points never qualify; rangeTest adds the isInRangeLocation bound.
  if (gobanState[p] != EMPTY || (rangeTest && !isInRangeLocation(p)))
    return;
  // With selfAtariLimit 1, any self-atari excludes the point; policy 29 passes its threshold
  // instead.
  if (locationInformation.isSelfAtari(p) >= selfAtariLimit)
    return;
  if (locationInformation.getAtariMoveTarget(p) != 0)
    candidates.push_back(p);
  if (locationInformation.isEatingMove(p))
    candidates.push_back(p);
  // On the first line only the edge endgame shape counts, and under haneCutOffEdge not even that.
  // Off the first line the hane and cut tests apply, plus the edge pattern under
  // yoseOrHaneCutEdge.
  if (locationInformation.isOnBorder(p)) {
    if (shapeRule != haneCutOffEdge && locationInformation.isYoseOnSide(p, -1))
      candidates.push_back(p);
  } else if (locationInformation.isHanePattern(p) || locationInformation.isCutPattern(p) ||
             locationInformation.isCutPattern2(p) ||
             (shapeRule == yoseOrHaneCutEdge && locationInformation.isEdgePattern(p))) {
    candidates.push_back(p);
  }
}

// Appends, without emptying, the interesting points at directions firstDirection through
// endDirection - 1 from the last move; a last move is required.
void Goban::getInterestingMovesNearLastMove(int firstDirection, int endDirection) const
{
  ZK_ASSERT(lastPlayedMove != 0);
  for (int d = firstDirection; d < endDirection; d++) {
    const Location p = lastPlayedMove + direction(d);
    // Direction offsets can leave the board array, so points outside firstLocation to lastLocation
    // are skipped.
    if (p < firstLocation || p > lastLocation)
      continue;
    appendInterestingPoint(p, true, yoseOrHaneCut, 1, interestingMoves);
  }
}

// Empties interestingMoves, fills it, and returns uniformUsefulDraw's pick, which is 0 when it
// finds none.
Location Goban::drawNearLastMove(int firstDirection, int endDirection) const
{
  emptyScratch(interestingMoves);
  getInterestingMovesNearLastMove(firstDirection, endDirection);
  return uniformUsefulDraw(interestingMoves);
}

// Boolean form of the interesting-point rule, with the range test, yoseOrHaneCut and no
// self-atari. It is used to recheck remembered points against the current board.
bool Goban::isInterestingMoveForMode444(Location p) const
{
  if (gobanState[p] != EMPTY || !isInRangeLocation(p) || locationInformation.isSelfAtari(p) != 0)
    return false;
  if (locationInformation.getAtariMoveTarget(p) != 0 || locationInformation.isEatingMove(p))
    return true;
  if (locationInformation.isOnBorder(p))
    return locationInformation.isYoseOnSide(p, -1);
  return locationInformation.isHanePattern(p) || locationInformation.isCutPattern(p) ||
         locationInformation.isCutPattern2(p);
}

// Runs the shared atari opening, then fills interestingMoves, and for policy 28 also
// farInterestingMoves, by the variant's rule. It draws from the near set, then for policy 28 from
// the far set, and otherwise falls back to the eating-preferring self-atari-avoiding draw. Only
// policy 44 passes true for the opening's two flags and sets list to the list holding the drawn
// point.
Location Goban::randomOutOneMoveMode44Family(LocationList*& list, int threshold, int variant) const
{
  Location move = 0;
  if (lastMoveAtariOpening(list, threshold, variant == mode44, variant == mode44, move))
    return move;
  ZK_ASSERT(lastPlayedMove != 0);
  emptyScratch(interestingMoves);
  emptyScratch(farInterestingMoves);
  switch (variant) {
  case mode44:
    getInterestingMovesNearLastMove(0, 8);
    break;
  case mode27:
  case mode45:
    // Policies 27 and 45 check the eight neighbours with no range test or bounds check, and differ
    // only in the edge shape rule.
    for (int d = 0; d < 8; d++)
      appendInterestingPoint(lastPlayedMove + direction(d), false,
                             variant == mode27 ? haneCutOffEdge : yoseOrHaneCutEdge, 1, interestingMoves);
    break;
  case mode28:
    // Policy 28 sends the first 8 directions to the near set and the other 12 to the far set, each
    // bounds-checked.
    for (int d = 0; d < 20; d++) {
      const Location p = lastPlayedMove + direction(d);
      if (p < firstLocation || p > lastLocation)
        continue;
      appendInterestingPoint(p, false, haneCutOffEdge, 1, d < 8 ? interestingMoves : farInterestingMoves);
    }
    break;
  case mode29:
    // Policy 29 keeps self-ataris below threshold instead of refusing all of them.
    for (int d = 0; d < 8; d++)
      appendInterestingPoint(lastPlayedMove + direction(d), false, haneCutOffEdge, threshold, interestingMoves);
    break;
  default:
    ZK_ASSERT(0);
  }
  Location m = uniformUsefulDraw(interestingMoves);
  if (m == 0 && variant == mode28)
    m = uniformUsefulDraw(farInterestingMoves);
  if (m != 0) {
    if (variant == mode44)
      list = getLocationListIncludingThisLocation(m);
    return m;
  }
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode44(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode44Family(list, threshold, mode44);
}

Location Goban::randomOutOneMoveMode27(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode44Family(list, threshold, mode27);
}

Location Goban::randomOutOneMoveMode28(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode44Family(list, threshold, mode28);
}

Location Goban::randomOutOneMoveMode29(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode44Family(list, threshold, mode29);
}

Location Goban::randomOutOneMoveMode45(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode44Family(list, threshold, mode45);
}

// ---- Fast policies 30 to 36 ----

namespace {

// Indexed by policy minus 30. Shapes are bit flags: second is tested flag by flag, so 0 runs no
// second test, while first is compared for equality and must be a single flag.
constexpr FastShapes fastShapes[6] = {
    {hane, cut, false}, // 30
    {cut, cut2, true},  // 31
    {hane, cut2, false}, // 32
    {hane, 0, false},   // 33
    {cut, 0, false},    // 34
    {cut2, 0, false},   // 35
};

} // namespace

// Collects from the 3x3 square around the last move, off the first line and without self-atari.
// Capture points go into eatingMoves, and atari moves and passing shapes into interestingMoves,
// before eatingThenInterestingDraw chooses. Returns the opening's move when lastMoveOpeningStep
// answers.
Location Goban::squareShapesAroundLastMove(LocationList*& list, bool captureFirst, int firstShape,
                                          int secondShapes, bool both) const
{
  Location opening = 0;
  if (lastMoveOpeningStep(list, captureFirst, true, opening))
    return opening;
  ZK_ASSERT(lastPlayedMove != 0);
  emptyScratch(interestingMoves);
  emptyScratch(eatingMoves);
  auto shapeHolds = [&](Location p, int shape) {
    return (shape == hane && locationInformation.isHanePattern(p)) ||
           (shape == cut && locationInformation.isCutPattern(p)) ||
           (shape == cut2 && locationInformation.isCutPattern2(p)) ||
           (shape == edge && locationInformation.isEdgePattern(p));
  };
  for (int dr = -1; dr <= 1; dr++)
    for (int dc = -1; dc <= 1; dc++) {
      // Rows are widthOfGoban + 2 apart in the board array; the centre point holds the last move
      // and is skipped as occupied.
      const Location p = lastPlayedMove + dr * (widthOfGoban + 2) + dc;
      if (gobanState[p] != EMPTY || !isInRangeLocation(p) || !isOffFirstLine(p) ||
          locationInformation.isSelfAtari(p) != 0)
        continue;
      if (locationInformation.isEatingLocation(p))
        eatingMoves.push_back(p);
      if (locationInformation.getAtariMoveTarget(p) != 0)
        interestingMoves.push_back(p);
      const bool first = shapeHolds(p, firstShape);
      if (first)
        interestingMoves.push_back(p);
      // Example: under policy 30 a hane point is not tested for cut, and a non-hane point is
      // tested for cut only. Under policy 31 cut2 is always tested.
      if (both || !first)
        for (int shape : {hane, cut, cut2, edge})
          if ((secondShapes & shape) && shapeHolds(p, shape))
            interestingMoves.push_back(p);
    }
  return eatingThenInterestingDraw(list);
}

// Policies 30 to 35 (index 0..5) and 36 (index 6).
Location Goban::randomOutOneMoveMode30Family(LocationList*& list, int index) const
{
  // Policy 36 uses the policy-37 family with hane, cut and edge.
  if (index == 6)
    return randomOutOneMoveMode37Family(list, hane | cut | edge, true);
  const FastShapes& shapes = fastShapes[index];
  return squareShapesAroundLastMove(list, true, shapes.first, shapes.second, shapes.both);
}

Location Goban::randomOutOneMoveMode30Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 0); }
Location Goban::randomOutOneMoveMode31Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 1); }
Location Goban::randomOutOneMoveMode32Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 2); }
Location Goban::randomOutOneMoveMode33Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 3); }
Location Goban::randomOutOneMoveMode34Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 4); }
Location Goban::randomOutOneMoveMode35Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 5); }
Location Goban::randomOutOneMoveMode36Fast(LocationList*& list) const { return randomOutOneMoveMode30Family(list, 6); }

// ---- Policies 42, 43, 51 and 444 ----

namespace {

// answered: move is set. noAtari: the last move put nothing in atari and no ladder attack was
// taken. notSaved: a string is in atari and saveLastMoveAtari found no move.
enum AtariAnswer { answered, noAtari, notSaved };

} // namespace

// Draws from the remembered points through drawAcceptedCandidate, accepting one only if it is not
// useless and still interesting on the current board.
bool Goban::randomOutOneMoveFromRememberedMoves(Location& move, FastSmallVector<int, true>& remembered) const
{
  return drawAcceptedCandidate(
      remembered, [&](Location p) { return isNotUseless(p) && isInterestingMoveForMode444(p); }, move);
}

namespace {

// The steps shared by policies 42, 43, 51 and 444 after the start: the atari answer and the
// ladder-like attack. Returns the kind of outcome; move is set when answered.
template <class G>
AtariAnswer atariAnswerAndLadderAttack(const G& g, Location& move, bool ladderAttack)
{
  // The scratch vector must be empty before isLastMoveAtari fills it.
  g.underAtariStringsFirstPosition.clear();
  if (g.locationInformation.isLastMoveAtari(g.underAtariStringsFirstPosition)) {
    if (g.saveLastMoveAtari(move))
      return answered;
    return notSaved;
  }
  // Runs only when nothing is in atari and shishoLikeMoveForced is set: it plays an atari on the
  // last move's string, kept when in range and legal.
  if (ladderAttack && PlayoutSettings::shishoLikeMoveForced) {
    Location atari = 0, other = 0;
    if (g.locationInformation.getAtariMoveOnLastMoveString(atari, other) && atari != 0 &&
        g.isInRangeLocation(atari) && g.isLegal(atari)) {
      move = atari;
      return answered;
    }
  }
  return noAtari;
}

} // namespace

// Policy 43 uses no ladder attack and treats a string in atari that cannot be saved like no atari,
// so the near draw still runs.
Location Goban::randomOutOneMoveMode43(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
  Location move = 0;
  if (atariAnswerAndLadderAttack(*this, move, false) == answered)
    return move;
  const Location m = drawNearLastMove(0, 8);
  if (m != 0)
    return m;
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

namespace {

// The common start of policies 42 and 444: policy 0's draw without a last move or when a string
// put in atari cannot be saved, the saving move or ladder attack when there is one. true when
// move is the answer; false when the last move put nothing in atari.
bool ladderAnswerOpening(const Goban& g, LocationList*& list, int threshold, Location& move)
{
  list = nullptr;
  // Without a last move, the opening goes straight to the fallback draw.
  if (g.lastPlayedMove != 0) {
    const AtariAnswer answer = atariAnswerAndLadderAttack(g, move, true);
    if (answer == answered)
      return true;
    if (answer == noAtari)
      return false;
  }
  // Reached with no last move, or with notSaved.
  move = g.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
  return true;
}

} // namespace

Location Goban::randomOutOneMoveMode42(LocationList*& list, int threshold) const
{
  Location move = 0;
  if (ladderAnswerOpening(*this, list, threshold, move))
    return move;
  // Directions 8 to 19 are tried only when the eight neighbours give nothing.
  Location m = drawNearLastMove(0, 8);
  if (m == 0)
    m = drawNearLastMove(8, 20);
  if (m != 0)
    return m;
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode444(LocationList*& list, int threshold) const
{
  Location move = 0;
  if (ladderAnswerOpening(*this, list, threshold, move))
    return move;
  emptyScratch(interestingMoves);
  getInterestingMovesNearLastMove(0, 8);
  // With at least two interesting points, all are appended to rememberedInterestingMoves, which is
  // not emptied here; later calls recheck them with isInterestingMoveForMode444.
  if (interestingMoves.size() >= 2)
    for (int i = 0; i < interestingMoves.size(); i++)
      rememberedInterestingMoves.push_back(interestingMoves[i]);
  const Location m = uniformUsefulDraw(interestingMoves);
  if (m != 0)
    return m;
  // When nothing near the last move is drawn, a remembered point is tried before the fallback
  // draw.
  if (randomOutOneMoveFromRememberedMoves(move, rememberedInterestingMoves))
    return move;
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

// Policy 51 runs the atari answer with ladder attack, the near draw only when nothing is in atari,
// captureStep, a wide draw, then the fallback.
Location Goban::randomOutOneMoveMode51(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
  Location move = 0;
  const AtariAnswer answer = atariAnswerAndLadderAttack(*this, move, true);
  if (answer == answered)
    return move;
  if (answer == noAtari) {
    const Location m = drawNearLastMove(0, 8);
    if (m != 0)
      return m;
  }
  const Location c = captureStep(list);
  if (c != 0)
    return c;
  emptyScratch(farInterestingMoves);
  // The eight neighbours are used without a bounds check; the outer twelve only within
  // firstLocation to lastLocation.
  for (int d = 0; d < 20; d++) {
    const Location p = lastPlayedMove + direction(d);
    if (d >= 8 && (p < firstLocation || p > lastLocation))
      continue;
    if (gobanState[p] == EMPTY && isInRangeLocation(p))
      farInterestingMoves.push_back(p);
  }
  // The wide draw runs only with more than 10 open points, accepting a point that is not useless
  // and whose self-atari is below threshold. list is set to the list holding it.
  if (farInterestingMoves.size() > 10) {
    auto keep = [&](Location p) { return isNotUseless(p) && locationInformation.isSelfAtari(p) < threshold; };
    Location drawn = 0;
    if (drawAcceptedCandidate(farInterestingMoves, keep, drawn)) {
      list = getLocationListIncludingThisLocation(drawn);
      return drawn;
    }
  }
  return randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(list, threshold);
}

} // namespace Zelk
