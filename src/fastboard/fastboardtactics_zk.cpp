// Read-only tactical queries of a FastBoard: self-atari, saving strings in atari, pattern
// values, ownership and distances by group. Scratch lists are per thread slot.

#include "fastboard/fastboard_zk.h"

namespace Zelk {

namespace {
// Same slot spacing as the playout lists: slot numThread uses entry numThread × scratchListStride.
inline FastSmallVector<int, true>& scratchList(std::vector<FastSmallVector<int, true>>* lists, int numThread)
{
  ZK_ASSERT_MSG(lists != nullptr, "FastBoard::initiateScratchLists must run first");
  ZK_ASSERT(numThread >= 0 && numThread < FastBoard::nbThreadSlots);
  return (*lists)[numThread * FastBoard::scratchListStride];
}
} // namespace

// Returns the stone count of the string the stone at p would form when it is left with one
// liberty, or 0 when the move is not a self-atari. Two free neighbours, an own neighbour string
// with more than two liberties, or a capturable opponent string each return 0 at once. Example: no
// free neighbour and one own neighbour string of 3 stones with 2 liberties give 4.
int FastBoard::isSelfAtari(Location p, int numThread) const
{
  if (getFreeNeighborhood(getNeighborhood4(p)) >= 2)
    return 0;
  FastSmallVector<int, true>& list = scratchList(selfAtariLists, numThread);
  list.clear();
  const int* d = FBS_handler::directions;
  int count = 1;
  int empty = 0;
  Location firstFreeLocation = 0;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    const int c = color[n];
    if (c == FB_EMPTY) {
      if (empty == 1)
        return 0;
      empty = 1;
      firstFreeLocation = n;
    } else if (c == isBlackTurn) {
      const int s = stringId[n];
      const int lib = liberties[s];
      if (lib > 2)
        return 0;
      if (lib == 1)
        count += stringSize[s];
      else {
        // Strings with two liberties are listed once, so a string touching p on two sides is
        // counted once.
        bool listed = false;
        for (int i = 0; i < list.size(); i++)
          if (list[i] == s) {
            listed = true;
            break;
          }
        if (!listed) {
          count += stringSize[s];
          list.push_back(s);
        }
      }
    } else if (c == 1 - isBlackTurn && liberties[stringId[n]] == 1)
      return 0;
  }
  // With one free neighbour the merged stone keeps that point. Any own 2-liberty string must then
  // have it as its other liberty, which is accepted as soon as one listed string touches it.
  if (empty == 1) {
    if (list.size() == 0)
      return count;
    ZK_ASSERT(firstFreeLocation!=0);
    for (int k = 0; k < 4; k++) {
      const int f = firstFreeLocation + d[k];
      if (color[f] < FB_EMPTY)
        for (int i = 0; i < list.size(); i++)
          if (stringId[f] == list[i])
            return count;
    }
    return 0;
  }
  // With no free neighbour, a single 2-liberty string leaves its other liberty as the only one.
  // Several such strings must all share the same two liberties, which is checked pair by pair
  // along the list.
  if (list.size() == 1)
    return count;
  for (int k = 0; k + 1 < list.size(); k++)
    if (!areTwoStringsSharingTheSameTwoLiberties(list[k], list[k + 1]))
      return 0;
  return count;
}

bool FastBoard::isAcceptableSelfAtari(Location p, int threshold, int numThread) const
{
  // True when the self-atari size is below threshold; a point with no self-atari passes any
  // positive threshold.
  return isSelfAtari(p, numThread) < threshold;
}

// Walks the smaller string's stones around the nextStone ring. Each free neighbour found must
// touch the other string. Because both strings have exactly two liberties, as the assertions
// require, finding two distinct such points proves they share the pair.
bool FastBoard::areTwoStringsSharingTheSameTwoLiberties(int pos1, int pos2) const
{
  ZK_ASSERT(liberty(pos1) == 2);
  ZK_ASSERT(liberty(pos2) == 2);
  const int* d = FBS_handler::directions;
  int walked = stringId[pos1], other = stringId[pos2];
  if (stringSize[other] < stringSize[walked]) {
    const int t = walked;
    walked = other;
    other = t;
  }
  int liberty = 0;
  Location lastFound = 0;
  int x = walked;
  do {
    for (int k = 0; k < 4; k++) {
      const int e = x + d[k];
      // lastFound makes the first liberty be skipped when a later stone meets it again.
      if (color[e] != FB_EMPTY || e == lastFound)
        continue;
      bool touchesOther = false;
      for (int j = 0; j < 4; j++) {
        const int f = e + d[j];
        if (color[f] < FB_EMPTY && stringId[f] == other) {
          touchesOther = true;
          break;
        }
      }
      if (!touchesOther)
        return false;
      lastFound = e;
      liberty++;
      if (liberty == 2)
        return true;
    }
    x = nextStone[x];
  } while (x != walked);
  ZK_ASSERT(liberty == 2);
  return false;
}

Location FastBoard::getOneLibertyOfString(Location stone) const
{
  int x = stone;
  do {
    // Bits 4 to 6 of the precomputedValues4 entry hold a direction index of a free neighbour, or 4
    // or more when there is none.
    const int first = (precomputedValues4[getNeighborhood4(x)] >> 4) & 7;
    if (first < 4)
      return x + FBS_handler::directions[first];
    x = nextStone[x];
  } while (x != stone);
  ZK_ASSERT_MSG(0, "string without liberty");
  return 0;
}

bool FastBoard::findCaptureNextToString(Location stone, Location& out) const
{
  const int* d = FBS_handler::directions;
  // The stone's own colour fixes the opponent. The first adjacent opponent string in atari whose
  // liberty is not the ko point gives the capture.
  const int other = 1 - color[stone];
  int x = stone;
  do {
    for (int k = 0; k < 4; k++) {
      const int n = x + d[k];
      if (color[n] == other && liberties[stringId[n]] == 1) {
        out = getOneLibertyOfString(n);
        if (out != koLocation)
          return true;
      }
    }
    x = nextStone[x];
  } while (x != stone);
  return false;
}

bool FastBoard::collectStringsInAtariNearLastMove(FastSmallVector<int, true>& list) const
{
  if (lastPlayedMove == 0)
    return false;
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 4; k++) {
    const int n = lastPlayedMove + d[k];
    // Only strings of the side to move, in atari and next to the last move, are collected; a
    // string touching that move twice is pushed twice.
    if (color[n] == isBlackTurn && liberties[stringId[n]] == 1)
      list.push_back(n);
  }
  return list.size() > 0;
}

bool FastBoard::isSavingExtension(Location p, int numThread) const
{
  if (p == koLocation)
    return false;
  const int* d = FBS_handler::directions;
  bool nextToBorder = false;
  for (int k = 0; k < 4; k++)
    if (color[p + d[k]] == FB_BORDER)
      nextToBorder = true;
  // Away from the edge the extension is accepted, if it is not a self-atari, when a neighbour is
  // free, an own string with two or more liberties, or an opponent string that gets captured.
  if (!nextToBorder) {
    for (int k = 0; k < 4; k++) {
      const int n = p + d[k];
      const int c = color[n];
      if (c == FB_EMPTY || (c == isBlackTurn && liberties[stringId[n]] >= 2) ||
          (c == 1 - isBlackTurn && liberties[stringId[n]] == 1))
        return isSelfAtari(p, numThread) == 0;
    }
  }
  // Next to the border only a connection to an own string with two or more liberties counts.
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == isBlackTurn && liberties[stringId[n]] >= 2)
      return isSelfAtari(p, numThread) == 0;
  }
  return false;
}

bool FastBoard::findSavingMove(FastSmallVector<int, true>& list, Location& out, int numThread) const
{
  const int n = list.size();
  // Sorts the strings by size, largest first, so the biggest string in atari is tried first.
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (stringSize[stringId[list[i]]] < stringSize[stringId[list[j]]]) {
        const int t = list[i];
        list[i] = list[j];
        list[j] = t;
      }
  for (int i = 0; i < n; i++) {
    const Location stone = list[i];
    out = 0;
    // A capture next to the string is preferred; otherwise the string's liberty is tried as an
    // extension, unless it is the ko point. When nothing works, false is returned and out holds
    // the last point tried.
    if (findCaptureNextToString(stone, out))
      return true;
    out = getOneLibertyOfString(stone);
    if (out == koLocation)
      continue;
    if (isSavingExtension(out, numThread))
      return true;
  }
  return false;
}

Location FastBoard::getAtariSavingMoveNearLastMove(int numThread) const
{
  // This is the same search as playAtariAnswer without playing: 0 when there is no last move, no
  // own string in atari next to it, or no saving move.
  if (lastPlayedMove == 0)
    return 0;
  FastSmallVector<int, true>& list = scratchList(atariSavingLists, numThread);
  list.clear();
  collectStringsInAtariNearLastMove(list);
  Location out = 0;
  if (list.size() > 0 && findSavingMove(list, out, numThread))
    return out;
  return 0;
}

bool FastBoard::isNextToOpponentStringWithTwoLiberties(Location p) const
{
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == 1 - isBlackTurn && liberties[stringId[n]] == 2)
      return true;
  }
  return false;
}

bool FastBoard::isInterestingByPattern(Location p) const
{
  // -1 (not learned) and 0 are never interesting, odd values always are, and even positive values
  // are interesting only next to an opponent string with two liberties.
  const int v = simplePatternDatabase[getNumPattern(p)];
  if (v <= 0)
    return false;
  if (v & 1)
    return true;
  return isNextToOpponentStringWithTwoLiberties(p);
}

int FastBoard::getPatternValue(Location p) const
{
  // Returns -1 for an occupied point, the ko point, and a point the refusal test rejects.
  if (color[p] != FB_EMPTY || p == koLocation || !passesRefusalTest(p))
    return -1;
  return simplePatternDatabase[getNumPattern(p)];
}

bool FastBoard::isKoLikeCapture(Location p) const
{
  // True only when every neighbour is an opponent stone or border and the adjacent opponent
  // strings in atari total exactly one stone.
  const int* d = FBS_handler::directions;
  int captured = 0;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    const int c = color[n];
    if (c == FB_EMPTY || c == isBlackTurn)
      return false;
    if (c == 1 - isBlackTurn && liberties[stringId[n]] == 1)
      captured += stringSize[stringId[n]];
  }
  return captured == 1;
}

int FastBoard::getOwner(Location p) const
{
  // A stone belongs to its colour. A free point goes to the side whose 4-neighbour flag is set
  // (the 8 bit, same halves as score()), else 0.
  const int c = color[p];
  if (c == FB_BLACK)
    return 1;
  if (c == FB_WHITE)
    return -1;
  const int v4 = getNeighborhood4(p);
  if (precomputedValues4[v4] & 8)
    return 1;
  if (precomputedValues4[256 + v4] & 8)
    return -1;
  return 0;
}

// Breadth-first distances in which a whole string counts as one step: reaching any stone gives
// every stone of its string the same distance. Example: starting on a free point next to a 5-stone
// string gives those 5 stones distance 1 and the free points beyond them 2. Points never reached
// keep -1, and border cells are never entered.
void FastBoard::computeDistancesByGroup(Location startingPoint, double* distances) const
{
  const int n = FBS_handler::numberOfCells;
  for (int x = 0; x < n; x++)
    distances[x] = -1.0;
  ZK_ASSERT(startingPoint>0);
  const int* d = FBS_handler::directions;
  int queue[maxCells]; // each cell enters at most once
  int head = 0, tail = 0;
  auto visit = [&](Location q, double dist) {
    const int c = color[q];
    if (c == FB_EMPTY) {
      if (distances[q] < 0) {
        distances[q] = dist;
        queue[tail++] = q;
      }
    } else if (c < FB_EMPTY) {
      int x = q;
      do {
        if (distances[x] < 0) {
          distances[x] = dist;
          queue[tail++] = x;
        }
        x = nextStone[x];
      } while (x != q);
    }
  };
  visit(startingPoint, 0);
  while (head < tail) {
    const int x = queue[head++];
    const double dist = distances[x] + 1;
    for (int k = 0; k < 4; k++)
      visit(x + d[k], dist);
  }
}

bool FastBoard::isCaptureMove(Location p) const
{
  if (color[p] != FB_EMPTY)
    return false;
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == 1 - isBlackTurn && liberties[stringId[n]] == 1)
      return true;
  }
  return false;
}

int FastBoard::nbCapturedStones(Location p) const
{
  // Sums every adjacent opponent string in atari; a string touching p twice is counted twice.
  if (color[p] != FB_EMPTY)
    return 0;
  const int* d = FBS_handler::directions;
  int total = 0;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == 1 - isBlackTurn && liberties[stringId[n]] == 1)
      total += stringSize[stringId[n]];
  }
  return total;
}

// Returns the largest single opponent string in atari next to p, or 0 when p is occupied or
// captures nothing.
int FastBoard::biggestCapturedString(Location p) const
{
  if (color[p] != FB_EMPTY)
    return 0;
  const int* d = FBS_handler::directions;
  int biggest = 0;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == 1 - isBlackTurn && liberties[stringId[n]] == 1 && stringSize[stringId[n]] > biggest)
      biggest = stringSize[stringId[n]];
  }
  return biggest;
}

int FastBoard::nbBorderNeighbours(Location p) const
{
  const int* d = FBS_handler::directions;
  int borders = 0;
  for (int k = 0; k < 4; k++)
    if (color[p + d[k]] == FB_BORDER)
      borders++;
  return borders;
}

bool FastBoard::isNextToBorder(Location p) const
{
  return nbBorderNeighbours(p) > 0;
}

bool FastBoard::isNextToFriendNotInAtari(Location p) const
{
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == isBlackTurn && liberties[stringId[n]] >= 2)
      return true;
  }
  return false;
}

bool FastBoard::isSuicide(Location p) const
{
  // Here suicide means failing the refusal test.
  return !passesRefusalTest(p);
}

bool FastBoard::isAdjacentToString(Location p, int s) const
{
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] < FB_EMPTY && stringId[n] == s)
      return true;
  }
  return false;
}

int FastBoard::hasBeenCaptured(Location location) const
{
  // Reports only whether the point is empty now, whatever stood there before.
  return color[location] == FB_EMPTY ? 1 : 0;
}

} // namespace Zelk
