// The 3x3 pattern value of a point, its shared memo table and the small liberty comparisons of
// the playout policies (Goban members).

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "board/goban_zk.h"
#include "board/stringinformation_zk.h"
#include "playout/goban3x3_zk.h"

namespace Zelk {

namespace {
// One value per pattern index, shared by every thread without a lock: each entry is read and
// written whole; two threads may compute the same entry and both store it.
struct PatternMemo
{
  // Values are simplePatternValue results 0 to 3 (bit 0 a shape, bit 1 an adjacent opponent
  // stone); -1 marks an index not computed yet.
  std::atomic<int> entries[Goban::patternMemoSize];
  // Every entry starts at -1, so the first lookup of each index computes its value.
  PatternMemo()
  {
    for (auto& e : entries)
      e.store(-1, std::memory_order_relaxed);
  }
};
PatternMemo patternMemo;
} // namespace

// Sets every entry back to -1, dropping values computed earlier; isInterestingMoveBy3x3Pattern
// then refills entries one by one.
void Goban::initiateMode2015441Tables()
{
  for (auto& e : patternMemo.entries)
    e.store(-1, std::memory_order_relaxed);
}

int Goban::getPatternMemo(int patternIndex)
{
  return patternMemo.entries[patternIndex].load(std::memory_order_relaxed);
}

void Goban::setPatternMemo(int patternIndex, int value)
{
  patternMemo.entries[patternIndex].store(value, std::memory_order_relaxed);
}

// Each of the eight neighbour states becomes one base-4 digit, directionTable[0]'s the most
// significant, then the code is doubled and 1 is added when white is to move: a point whose only
// stone neighbour is at directionTable[7] with state 2, white to move, gives code 2 and index 5.
int Goban::patternRepresentation(Location location) const
{
  if (location == 0)
    return 0;
  ZK_ASSERT(gobanState[location]!=3);
  int code = 0;
  for (int k = 0; k < 8; k++)
    code = code * 4 + gobanState[location + directionTable[k]];
  return 2 * code + (playerColor == WHITE ? 1 : 0);
}

namespace {
// Approximate liberties of a move of the side to move at the empty point, and the fewest
// liberties among the adjacent opponent strings (1000 when there is none).
inline void libertyEstimates(const Goban& goban, Location location, int& own, int& weakestOpponent)
{
  const StoneColor player = goban.playerColor;
  const StoneColor opponent = 3 - player;
  const StringInformation& strings = goban.stringInformation;
  own = 0;
  weakestOpponent = 1000;
  // own counts an empty neighbour as 1 and a friendly string as its liberties less the one the
  // move fills, so two empty neighbours and one friendly string of 3 liberties give 4.
  for (int k = 0; k < 4; k++) {
    const Location n = location + goban.direction(k);
    const StoneColor c = goban.gobanState[n];
    if (c == EMPTY)
      own++;
    else if (c == player)
      own += strings.stringLiberty[strings.stringNumber[n]] - 1;
    else if (c == opponent) {
      const int lib = strings.stringLiberty[strings.stringNumber[n]];
      if (lib < weakestOpponent)
        weakestOpponent = lib;
    }
  }
}

// An orthogonally adjacent opponent string has exactly two liberties (the move ataris it).
inline bool hasAtariTarget(const Goban& goban, Location location)
{
  const StoneColor opponent = 3 - goban.playerColor;
  const StringInformation& strings = goban.stringInformation;
  for (int k = 0; k < 4; k++) {
    const Location n = location + goban.direction(k);
    if (goban.gobanState[n] == opponent && strings.stringLiberty[strings.stringNumber[n]] == 2)
      return true;
  }
  return false;
}
} // namespace

// Bit 0 comes from a side yose point on the border or a hane or cut shape, bit 1 from an
// orthogonally adjacent opponent stone; -1 only for an occupied point. The cut check runs only
// when hane fails.
int Goban::simplePatternValue(Location location) const
{
  if (gobanState[location] != EMPTY)
    return -1;
  const StoneColor opponent = 3 - playerColor;
  bool enemyAdjacent = false;
  for (int k = 0; k < 4; k++)
    if (gobanState[location + directionTable[k]] == opponent)
      enemyAdjacent = true;
  int shapeCount = 0;
  if (locationInformation.isOnBorder(location) && locationInformation.isYoseOnSide(location, -1))
    shapeCount = 1;
  if (locationInformation.isHanePattern(location))
    shapeCount++;
  else if (locationInformation.isCutPattern(location))
    shapeCount++;
  if (shapeCount > 0)
    return enemyAdjacent ? 3 : 1;
  return enemyAdjacent ? 2 : 0;
}

bool Goban::isInterestingMoveBy3x3Pattern(Location location, bool checkLiberties) const
{
  if (gobanState[location] != EMPTY)
    return false;
  const int index = patternRepresentation(location);
  const int v = getPatternMemo(index);
  // A stored 2 (opponent adjacent, no shape) is decided by hasAtariTarget on each query, since
  // liberties are not part of the index; a stored 0 is never interesting.
  if (v >= 0) {
    const bool interesting = (v & 1) || (v == 2 && hasAtariTarget(*this, location));
    if (!interesting)
      return false;
    return !checkLiberties || !failsLibertyComparison(location);
  }
  // The liberty test runs before the value is stored, so a point that fails it leaves its index at
  // -1 and the next query recomputes it.
  if (checkLiberties && failsLibertyComparison(location))
    return false;
  const int value = simplePatternValue(location);
  setPatternMemo(index, value);
  // For value 0 there is no adjacent opponent stone, so hasAtariTarget is false, as on the memo
  // path.
  return (value & 1) || hasAtariTarget(*this, location);
}

bool Goban::failsLibertyComparison(Location location) const
{
  if (gobanState[location] != EMPTY)
    return true;
  int own, weakest;
  libertyEstimates(*this, location, own, weakest);
  // With no adjacent opponent string weakest stays 1000, so such a point fails whenever own is
  // below 1000; own 2 against an opponent string of 3 liberties fails as well.
  return own < weakest;
}

bool Goban::hasLessLibertiesThanAdjacentEnemy(Location location) const
{
  if (gobanState[location] != EMPTY)
    return true;
  int own, weakest;
  libertyEstimates(*this, location, own, weakest);
  // Requires an adjacent opponent string (weakest at most 999) before comparing.
  return weakest <= 999 && own < weakest;
}

bool Goban::isLibertyOfFriend(Location location) const
{
  ZK_ASSERT(gobanState[location]==0);
  const StoneColor own = isBlacksTurn() ? BLACK : WHITE;
  for (int k = 0; k < 4; k++)
    if (gobanState[location + directionTable[k]] == own)
      return true;
  return false;
}

bool Goban::isEdgePointUnderWall(Location location) const
{
  int emptyPairs = 0, borders = 0, blacks = 0, whites = 0;
  if (gobanState[location + directionTable[0]] == EMPTY && gobanState[location + directionTable[2]] == EMPTY)
    emptyPairs++;
  if (gobanState[location + directionTable[1]] == EMPTY && gobanState[location + directionTable[3]] == EMPTY)
    emptyPairs++;
  for (int k = 0; k < 4; k++)
    if (gobanState[location + directionTable[k]] == BORDER)
      borders++;
  for (int k = 0; k < 8; k++) {
    const StoneColor c = gobanState[location + directionTable[k]];
    if (c == BLACK)
      blacks++;
    else if (c == WHITE)
      whites++;
  }
  // Needs an empty pair (directions 0 and 2, or 1 and 3), a border among the first four neighbours
  // and more than two stones of one colour among all eight.
  return emptyPairs > 0 && borders > 0 && (blacks > 2 || whites > 2);
}

int Goban::sumOfStringLiberties(int& nbStrings) const
{
  const FastSmallVector<int, true>& liberties = stringInformation.stringLiberty;
  // String numbers start at 1; the scan stops at maxNumberOfString or the list's last index,
  // whichever is smaller, and skips strings without liberties.
  const int last = stringInformation.maxNumberOfString < liberties.size() ? stringInformation.maxNumberOfString
                                                                           : liberties.size() - 1;
  int sum = 0;
  nbStrings = 0;
  for (int s = 1; s <= last; s++)
    if (liberties[s] > 0) {
      sum += liberties[s];
      nbStrings++;
    }
  return sum;
}

int Goban::manhattanDistance(Location a, Location b) const
{
  return std::abs(row(a) - row(b)) + std::abs(column(a) - column(b));
}

long double packValueAndIndex(int index, double value)
{
  // Value 3.5 and index 7 give 36.5 x 1024 = 37376 plus 7/1024; unpackValue returns 40 -
  // 37376/1024 = 3.5 and unpackIndex 7. Values off the 1/1024 grid come back rounded up to it.
  return std::floor((40.0L - value) * 1024.0L) + index / 1024.0L;
}

long double unpackValue(double key)
{
  return 40.0L - std::floor(key) / 1024.0L;
}

int unpackIndex(double key)
{
  return (int)std::floor((key - std::floor(key)) * 1024.0);
}

} // namespace Zelk
