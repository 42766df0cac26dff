// Policy 10000 (the random opening moves of the tree-search player), policy 1000 (the best mean
// liberties per string) and policy 123456789 (pattern moves helped by learned pattern successes).
#include <atomic>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

// Neighbours of a last move that policy 123456789 took for their learned success; only the
// progress message reads it.
std::atomic<int> acceptedForSuccess{0};

// Draws of policy 10000's last step.
constexpr int openingDraws = 1000;

} // namespace

// Supplies three playout move choosers that work in stages. First comes a shared stage
// (coreOfRandomMode44 or coreOfRandomMode44_6), whose nonnegative result is returned at once. Next
// come moves picked next to the last move, and last come random moves that are not useless and
// avoid self-atari. Policy 10000 ends by keeping the draw with the largest
// distanceToNearestString. Policy 1000 scores every empty point by the mean liberties per string
// that previewStringStatistics predicts after playing there. Policy 123456789 favours neighbours
// of the last move by 3x3 pattern and by learned success. All three collect candidates in the
// shared interestingMoves scratch list.
Location Goban::randomOutOneMoveMode10000(int threshold) const
{
  LocationList* list = nullptr;
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  ZK_ASSERT_MSG(lastPlayedMove != 0, "lastPlayedMove != 0");
  const Location patternMove = patternPointNextToLastMove(true, false);
  if (patternMove != 0)
    return patternMove;
  Location best = 0;
  // Starting at -10 makes any first draw with a distance above -10 the best so far.
  double bestDistance = -10.0;
  for (int i = 0; i < openingDraws; i++) {
    const Location m = randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
    if (m == 0)
      return best; // the draws keep the lists: no move now means none later
    const double distance = distanceToNearestString(m);
    if (distance > bestDistance) {
      bestDistance = distance;
      best = m;
    }
  }
  return best;
}

// Sets dL to the predicted change in the total of string liberties and dN to the change in the
// number of strings if playerColor played at location. Both stay 0 when stringPreview refuses the
// point.
bool Goban::previewStringStatistics(Location location, int& dL, int& dN) const
{
  dL = 0;
  dN = 0;
  if (!locationInformation.stringPreview(location, gobanState.data(), directionTable.data(), playerColor))
    return false;
  // Distinct strings next to the point.
  StringNumber friends[4], deadOpponents[4];
  int nbFriends = 0, nbDead = 0;
  // Keeps each string once, so a string touching the point on two sides is counted once. Returns
  // whether s was new.
  auto addDistinct = [](StringNumber* strings, int& n, StringNumber s) {
    for (int i = 0; i < n; i++)
      if (strings[i] == s)
        return false;
    strings[n++] = s;
    return true;
  };
  for (int k = 0; k < 4; k++) {
    const Location n = location + direction(k);
    const int state = gobanState[n];
    if (state == EMPTY) {
      if (!isLibertyOfFriend(n))
        dL++;
    } else if (state == playerColor) {
      addDistinct(friends, nbFriends, stringInformation.stringNumber[n]);
    } else if (state == 3 - playerColor) {
      const StringNumber s = stringInformation.stringNumber[n];
      // An opponent string left with one liberty is captured, and its stones become liberties: a
      // three-stone string adds 3.
      if (stringInformation.stringLiberty[s] == 1 && addDistinct(deadOpponents, nbDead, s))
        dL += stringInformation.stringLength[s];
    }
  }
  // The new stone merges its nbFriends strings into one, so two friend strings give dN = -1. Each
  // friend string also counts one liberty less.
  dL -= nbFriends;
  dN = 1 - nbFriends;
  return true;
}

Location Goban::randomOutOneMoveMode1000(LocationList*& list) const
{
  list = nullptr;
  int nbStrings = 0;
  const int liberties = sumOfStringLiberties(nbStrings);
  emptyScratch(interestingMoves);
  double best = 0.0;
  for (Location p = 0; p < (int)gobanState.size(); p++) {
    if (gobanState[p] != EMPTY || !isNotUseless(p))
      continue;
    int dL = 0, dN = 0;
    if (!previewStringStatistics(p, dL, dN))
      continue;
    ZK_ASSERT_MSG(nbStrings + dN > 0, "nbStrings+changeNbStrings>0");
    // Example: 20 liberties over 5 strings, with dL=2 and dN=1 at this point, give 22/6 ≈ 3.67.
    // All points tied with the best are kept and drawn uniformly. Since best starts at 0, negative
    // scores never enter.
    const double value = (double)(liberties + dL) / (nbStrings + dN);
    if (value > best) {
      best = value;
      emptyScratch(interestingMoves);
      interestingMoves.push_back(p);
    } else if (value == best) {
      interestingMoves.push_back(p);
    }
  }
  if (interestingMoves.size() == 0)
    return 0;
  return interestingMoves[GoTools::zelkRand(interestingMoves.size())];
}

Location Goban::randomOutOneMoveMode123456789(LocationList*& list, int threshold) const
{
  const Location rc = coreOfRandomMode44_6(list, threshold);
  if (rc >= 0)
    return rc;
  emptyScratch(interestingMoves);
  for (int d = 0; d < 8; d++) {
    const Location n = lastPlayedMove + direction(d);
    if (n < 0 || n >= (int)gobanState.size() || gobanState[n] != EMPTY)
      continue;
    const double success = successForLocation(n);
    if (isInterestingMoveBy3x3Pattern(n, true))
      interestingMoves.push_back(n);
    // A neighbour passing both tests stands twice in the list, so it is drawn twice as often.
    if (success > PlayoutSettings::successThresholdForInterestingMoves) {
      const int count = acceptedForSuccess.fetch_add(1, std::memory_order_relaxed) + 1;
      if (count % 10000 == 0)
        GoTools::print("count = %i *10000\n", count / 10000);
      interestingMoves.push_back(n);
    }
  }
  Location move = 0;
  if (randomOutOneMoveFromList(move, interestingMoves))
    return move;
  // When retries are configured, this draw only shows that some move exists, because the loop
  // draws anew.
  move = randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  if (move == 0 || PlayoutSettings::retryForNonInterestingMoves <= 0)
    return move;
  for (int i = 0; i < PlayoutSettings::retryForNonInterestingMoves; i++) {
    move = randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
    if (move == 0)
      return 0;
    const double success = successForLocation(move);
    // A move with unknown success (-1) is accepted at once. Otherwise it is kept when a uniform
    // draw exceeds 3·s². For example, s=0.5 needs a draw above 0.75. The last retry's draw is
    // returned regardless.
    if (success < 0 || 3 * success * success < GoTools::zelkRandUniform())
      return move;
  }
  return move;
}

} // namespace Zelk
