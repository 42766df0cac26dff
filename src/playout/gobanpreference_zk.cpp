// Policies 200 to 203 (atari answers and 3x3 pattern moves, else the best of a few random moves
// by a value table) and the roulette draw over the weighted candidate list.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// Three policies share one chooser that differs only in the value used to rank random moves. After
// a last move that puts strings in atari, a saving move is played if one exists. Otherwise a
// 3x3-pattern move next to the last move is tried. Failing both, the best of a few random moves by
// the variant's value is taken. A separate roulette draw picks from interestingMoves weighted by
// interestingMovesProbabilities, two lists that must stay parallel.
Location Goban::randomOutOneMoveMode200Common(int variant, LocationList*& list, int threshold) const
{
  list = nullptr;
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessAvoidingSelfAtariMovePreference(variant, list, threshold);
  emptyScratch(underAtariStringsFirstPosition);
  // isLastMoveAtari fills underAtariStringsFirstPosition, which savingMoveOfStringsInAtari then
  // reads, so the list is cleared first. In this branch the pattern stage is skipped.
  if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    const Location saving = savingMoveOfStringsInAtari(true);
    if (saving != 0) {
      list = getLocationListIncludingThisLocation(saving);
      return saving;
    }
    return randomOutOneNotUselessAvoidingSelfAtariMovePreference(variant, list, threshold);
  }
  const Location drawn = patternPointNextToLastMove(true, false);
  if (drawn != 0) {
    list = getLocationListIncludingThisLocation(drawn);
    return drawn;
  }
  return randomOutOneNotUselessAvoidingSelfAtariMovePreference(variant, list, threshold);
}

Location Goban::randomOutOneMoveMode200(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode200Common(0, list, threshold);
}

Location Goban::randomOutOneMoveMode201(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode200Common(1, list, threshold);
}

Location Goban::randomOutOneMoveMode202(LocationList*& list, int threshold) const
{
  return randomOutOneMoveMode200Common(2, list, threshold);
}

Location Goban::randomOutOneNotUselessAvoidingSelfAtariMovePreference(int variant, LocationList*& list,
                                                                      int threshold) const
{
  ZK_ASSERT_MSG(moveValuesBlack.size() == moveValuesWhite.size(), "moveValuesBlack.size()==moveValuesWhite.size()");
  ZK_ASSERT_MSG(variant >= 0 && variant <= 2, "0");
  const int samples = PlayoutSettings::random200Iterations;
  // n is the number of random samples. Variant 0 drops to one sample once the move number passes
  // the first table entry plus eatingSizePrefered. Variant 1 drops to one after move 250, and
  // variant 2 always takes every sample.
  int n = samples;
  if (variant == 0) {
    // Without tables (policy 200 gets none) there is no move-number reference: every sample is drawn.
    if (!moveValuesBlack.empty() && moveNumber() > (int)moveValuesBlack[0] + PlayoutSettings::eatingSizePrefered)
      n = 1;
  } else if (variant == 1) {
    if (moveNumber() > 250)
      n = 1;
  }
  list = nullptr;
  if (n <= 0)
    return 0;
  if (variant != 0)
    ZK_ASSERT_MSG((int)moveValuesBlack.size() >= (int)gobanState.size(),
                  "the move-value tables cover every Location");
  // Variant 0 ranks by distanceToNearestString, variant 1 by the table of the side to move, and
  // variant 2 by the sum of both tables. That is why variants 1 and 2 need tables covering every
  // location.
  auto valueOf = [&](Location c) {
    switch (variant) {
    case 0:
      return distanceToNearestString(c);
    case 1:
      return isBlacksTurn() ? moveValuesBlack[c] : moveValuesWhite[c];
    default:
      return moveValuesBlack[c] + moveValuesWhite[c];
    }
  };
  Location best = 0;
  double bestValue = -10;
  for (int i = 0; i < n; i++) {
    LocationList* sampleList = nullptr;
    const Location c = randomOutOneNotUselessAvoidingSelfAtari(sampleList, threshold);
    const double value = valueOf(c);
    // Strictly greater keeps the earliest of equal values, and the sample's own list is discarded.
    if (value > bestValue) {
      best = c;
      bestValue = value;
    }
  }
  list = nullptr;
  return best;
}

bool Goban::randomOutOneMoveFromInterestingMovesWithProbas(Location& move) const
{
  ZK_ASSERT_MSG(interestingMovesProbabilities.size() == interestingMoves.size(),
                "interestingMovesProbabilities.size()==interestingMoves.size()");
  if (interestingMoves.size() == 0)
    return false;
  // A lone candidate is taken without a draw, or refused when it is useless.
  if (interestingMoves.size() == 1) {
    if (!isNotUseless(interestingMoves[0]))
      return false;
    move = interestingMoves[0];
    return true;
  }
  double total = 0;
  for (int i = 0; i < interestingMovesProbabilities.size(); i++)
    total += interestingMovesProbabilities[i];
  for (;;) {
    const double x = GoTools::zelkRandUniform() * total;
    // Walks the weights until the remainder is spent. With weights 1 and 3 and x = 2.5, the
    // remainder goes 1.5, then -1.5, so index 1 is chosen.
    double rest = x;
    int index = 0;
    for (; index < interestingMovesProbabilities.size(); index++) {
      rest -= interestingMovesProbabilities[index];
      if (rest <= 0)
        break;
    }
    // Rounding of the running sum may leave a tiny remainder past the last weight.
    if (index == interestingMovesProbabilities.size() && rest <= 1e-9 * (total > 1 ? total : 1))
      index = interestingMovesProbabilities.size() - 1;
    ZK_ASSERT_MSG(index < (int)interestingMovesProbabilities.size(),
                  "index<(int)interestingMovesProbabilities.size()");
    const Location p = interestingMoves[index];
    if (isNotUseless(p)) {
      move = p;
      return true;
    }
    // A useless pick leaves both lists by swapping in the last entry, and its weight comes off
    // total. So the loop ends after at most as many draws as there were candidates.
    total -= interestingMovesProbabilities[index];
    const int last = interestingMoves.size() - 1;
    interestingMoves[index] = interestingMoves[last];
    interestingMovesProbabilities[index] = interestingMovesProbabilities[last];
    interestingMoves.pop_back();
    interestingMovesProbabilities.pop_back();
    if (interestingMoves.size() == 0)
      return false;
  }
}

} // namespace Zelk
