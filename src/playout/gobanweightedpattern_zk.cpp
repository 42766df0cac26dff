// The weighted value of a point (tactical class plus 3x3 shape features, each times its weight in
// PlayoutSettings::allPatternWeights) and policy 3015445, which plays the best-valued point among
// those remembered near earlier moves.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

// Relative colours of the shape features.
enum Relative { emptyPoint, friendly, opponent, other };

// The four corners of the square around a point: two orthogonal directions at right angles and
// the diagonal between them (direction table indexes).
constexpr int corners[4][3] = {{0, 1, 5}, {1, 2, 4}, {2, 3, 7}, {3, 0, 6}};

} // namespace

// Maps the point in direction dir from location to a colour relative to playerColor. With
// playerColor 1 the opponent is 3 - 1 = 2. Any value that is neither EMPTY nor one of the two
// player colours gives other.
int Goban::cornerShapeColour(Location location, int dir) const
{
  const StoneColor c = gobanState[location + direction(dir)];
  if (c == EMPTY)
    return emptyPoint;
  if (c == playerColor)
    return friendly;
  if (c == 3 - playerColor)
    return opponent;
  return other;
}

// Tries the four corners in turn and answers true at the first one whose diagonal point has
// exactly the colour diagonal and whose two side points hold sideA and sideB in either order. For
// example, sides (opponent, empty) with a friendly diagonal match sideA empty, sideB opponent.
bool Goban::hasCornerShape(Location location, int sideA, int sideB, int diagonal) const
{
  for (const auto& corner : corners) {
    const int a = cornerShapeColour(location, corner[0]);
    const int b = cornerShapeColour(location, corner[1]);
    if (cornerShapeColour(location, corner[2]) != diagonal)
      continue;
    if ((a == sideA && b == sideB) || (a == sideB && b == sideA))
      return true;
  }
  return false;
}

bool Goban::touchesOpponentStone(Location location) const
{
  // Only directions 0 to 3 count here; stones at 4 to 7 are seen by touchesFriendlyDiagonal alone.
  for (int k = 0; k < 4; k++)
    if (cornerShapeColour(location, k) == opponent)
      return true;
  return false;
}

bool Goban::touchesFriendlyStone(Location location) const
{
  for (int k = 0; k < 4; k++)
    if (cornerShapeColour(location, k) == friendly)
      return true;
  return false;
}

bool Goban::touchesFriendlyDiagonal(Location location) const
{
  for (int k = 4; k < 8; k++)
    if (cornerShapeColour(location, k) == friendly)
      return true;
  return false;
}

bool Goban::isBetweenFriendlyStones(Location location) const
{
  // Needs both points of one opposite pair (0 and 2, or 1 and 3); friendly stones at 0 and 1 alone
  // give false.
  return (cornerShapeColour(location, 0) == friendly && cornerShapeColour(location, 2) == friendly) ||
         (cornerShapeColour(location, 1) == friendly && cornerShapeColour(location, 3) == friendly);
}

bool Goban::isBetweenOpponentStones(Location location) const
{
  return (cornerShapeColour(location, 0) == opponent && cornerShapeColour(location, 2) == opponent) ||
         (cornerShapeColour(location, 1) == opponent && cornerShapeColour(location, 3) == opponent);
}

bool Goban::isBetweenOpponentDiagonals(Location location) const
{
  // NE (4) faces SW (6); NW (5) faces SE (7).
  return (cornerShapeColour(location, 4) == opponent && cornerShapeColour(location, 6) == opponent) ||
         (cornerShapeColour(location, 5) == opponent && cornerShapeColour(location, 7) == opponent);
}

bool Goban::isCornerShapeEmptyOpponentFriend(Location location) const
{
  return hasCornerShape(location, emptyPoint, opponent, friendly);
}

bool Goban::isCornerShapeFriendOpponentEmpty(Location location) const
{
  return hasCornerShape(location, friendly, opponent, emptyPoint);
}

bool Goban::isCornerShapeOpponentFriendFriend(Location location) const
{
  return hasCornerShape(location, opponent, friendly, friendly);
}

bool Goban::isCornerShapeFriendFriendOpponent(Location location) const
{
  return hasCornerShape(location, friendly, friendly, opponent);
}

bool Goban::isCornerShapeOpponentOpponentFriend(Location location) const
{
  return hasCornerShape(location, opponent, opponent, friendly);
}

bool Goban::isCornerShapeEmptyFriendFriend(Location location) const
{
  return hasCornerShape(location, emptyPoint, friendly, friendly);
}

bool Goban::isCornerShapeFriendFriendFriend(Location location) const
{
  return hasCornerShape(location, friendly, friendly, friendly);
}

bool Goban::isCornerShapeOpponentFriendOpponent(Location location) const
{
  return hasCornerShape(location, opponent, friendly, opponent);
}

int Goban::isInterestingMoveBy3015441(Location location, bool checkLiberties) const
{
  // Index 0 to 3 are the base classes and 4 to 19 the sixteen features, so fewer than 20 weights
  // would read past the end.
  const std::vector<int>& w = PlayoutSettings::allPatternWeights;
  ZK_ASSERT_MSG(w.size() >= 20, "allPatternWeights.size()>=20");
  int base = 0;
  // Each later class overwrites base rather than adding to it, so an atari target outranks hane or
  // cut, which outrank the border yose. A hane point that also ataris gets w[3], not w[1] + w[3];
  // a point of no class starts at 0.
  if (locationInformation.isOnBorder(location) && locationInformation.isYoseOnSide(location, -1))
    base = w[0];
  if (locationInformation.isHanePattern(location))
    base = w[1];
  else if (locationInformation.isCutPattern(location))
    base = w[2];
  if (locationInformation.getAtariMoveTarget(location) != 0)
    base = w[3];
  const bool features[16] = {
      touchesOpponentStone(location),                // 4
      touchesFriendlyStone(location),                // 5
      isCornerShapeEmptyOpponentFriend(location),    // 6
      isCornerShapeFriendOpponentEmpty(location),    // 7
      isBetweenFriendlyStones(location),             // 8
      isCornerShapeOpponentFriendFriend(location),   // 9
      isCornerShapeFriendFriendOpponent(location),   // 10
      isCornerShapeOpponentOpponentFriend(location), // 11
      isBetweenOpponentStones(location),             // 12
      touchesFriendlyDiagonal(location),             // 13
      isBetweenOpponentDiagonals(location),          // 14
      zeroFeature1(location) != 0,                   // 15
      zeroFeature2(location) != 0,                   // 16
      isCornerShapeEmptyFriendFriend(location),      // 17
      isCornerShapeFriendFriendFriend(location),     // 18
      isCornerShapeOpponentFriendOpponent(location), // 19
  };
  int value = base;
  // Feature k adds w[k + 4]. For example, a hane point that touches both an opponent and a
  // friendly stone, with no other feature, is w[1] + w[4] + w[5]. Negative weights can bring the
  // total to 0 or below.
  for (int k = 0; k < 16; k++)
    if (features[k])
      value += w[k + 4];
  // The liberty test comes after the sum and overrides it: a failing point returns 0 whatever its
  // weights, and the policy below drops any value under 1.
  if (checkLiberties && failsLibertyComparison(location))
    return 0;
  return value;
}

Location Goban::randomOutOneMoveMode3015445(LocationList*& list, int threshold) const
{
  // A non-negative result of the core is played as it stands; only negative codes go on to the
  // remembered points.
  const Location m = coreOfRandomMode44Small(list, threshold);
  if (m >= 0)
    return m;
  emptyScratch(interestingMoves);
  // Codes below -5 first add every empty point in the eight directions around the last move to the
  // remembered candidates.
  if (m < -5)
    for (int k = 0; k < 8; k++) {
      const Location p = lastPlayedMove + direction(k);
      if (gobanState[p] == EMPTY)
        rememberedInterestingMoves.push_back(p);
    }
  int best = 0;
  int i = 0;
  // i advances only for a kept entry. A dropped one is overwritten by the last entry, which is
  // then examined at the same index, so the list's order is not kept.
  while (i < rememberedInterestingMoves.size()) {
    const Location p = rememberedInterestingMoves[i];
    int value = 0;
    if (gobanState[p] == EMPTY)
      value = isInterestingMoveBy3015441(p, true);
    // A candidate that is occupied, worth less than 1, useless or a self-atari leaves
    // rememberedInterestingMoves for good, not just for this call.
    if (gobanState[p] != EMPTY || value < 1 || !isNotUseless(p) || isSelfAtari(p) != 0) {
      rememberedInterestingMoves[i] = rememberedInterestingMoves[rememberedInterestingMoves.size() - 1];
      rememberedInterestingMoves.pop_back();
      continue;
    }
    // Neighbours of the last move get 10000 extra, so while weighted values stay under 10000 any
    // such neighbour beats every other candidate (10003 over 250). There is no bonus when
    // lastPlayedMove is 0.
    if (lastPlayedMove != 0)
      for (int k = 0; k < 8; k++)
        if (p == lastPlayedMove + direction(k)) {
          value += 10000;
          break;
        }
    // Kept values are at least 1 and best starts at 0, so the first kept candidate always starts
    // the tie list; equal values join it.
    if (value > best) {
      emptyScratch(interestingMoves);
      interestingMoves.push_back(p);
      best = value;
    } else if (value == best && best > 0) {
      interestingMoves.push_back(p);
    }
    i++;
  }
  if (interestingMoves.size() > 0) {
    // Uniform draw among the tied best points; a single point needs no random number.
    const int index = interestingMoves.size() == 1 ? 0 : GoTools::zelkRand(interestingMoves.size());
    const Location move = interestingMoves[index];
    ZK_ASSERT(isNotUseless(move));
    list = getLocationListIncludingThisLocation(move);
    return move;
  }
  // No candidate survived, so the plain policy chooses; list is reset first for it to fill.
  list = nullptr;
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

} // namespace Zelk
