// Goban: counting a position from black's side (black minus white, no komi).
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"

namespace Zelk {

namespace {

// A stone counts for its colour; an empty point for the colour of its first stone neighbour (W N E S).
inline int nearestStoneValue(const int* state, const Goban& goban, Location p)
{
  int s = state[p];
  if (s == BLACK) return 1;
  if (s == WHITE) return -1;
  // Any other non-empty value, such as border, counts 0.
  if (s != EMPTY) return 0;
  for (int d = 0; d < 4; d++) {
    int n = state[p + goban.direction(d)];
    if (n == BLACK) return 1;
    if (n == WHITE) return -1;
  }
  return 0;
}

// An empty point whose stone neighbours are all of one colour counts for it.
inline int emptyAreaValue(const int* state, const Goban& goban, Location p)
{
  bool black = false, white = false;
  for (int d = 0; d < 4; d++) {
    int n = state[p + goban.direction(d)];
    if (n == BLACK) black = true;
    else if (n == WHITE) white = true;
  }
  // An empty point with no stone neighbour, or with both colours next to it, counts 0.
  if (black && !white) return 1;
  if (white && !black) return -1;
  return 0;
}

} // namespace

// slowScore 0 gives each point its nearestStoneValue. slowScore 1 counts stones plus empty points
// touched by one colour only. Any other value counts only those empty points and adds the capture
// difference instead of stones. For example, an empty point with white to the west and black to
// the north counts -1 under slowScore 0, since west is read first, but 0 in the other modes.
double Goban::score() const
{
  const int* state = gobanState.data();
  int total = 0;
  if (slowScore == 0) {
    for (int r = 0; r < heightOfGoban; r++) {
      Location p = indexOnArray(r, 0);
      for (int c = 0; c < widthOfGoban; c++, p++)
        total += nearestStoneValue(state, *this, p);
    }
    return total;
  }
  const bool countStones = slowScore == 1;
  for (int r = 0; r < heightOfGoban; r++) {
    Location p = indexOnArray(r, 0);
    for (int c = 0; c < widthOfGoban; c++, p++) {
      int s = state[p];
      if (s == EMPTY)
        total += emptyAreaValue(state, *this, p);
      else if (countStones && s == BLACK)
        total += 1;
      else if (countStones && s == WHITE)
        total -= 1;
    }
  }
  // Adds whiteEatenStones minus blackEatenStones to the empty-point count.
  if (!countStones)
    total += whiteEatenStones - blackEatenStones;
  return total;
}

double Goban::score(const Bitmap& zoneBitmap) const
{
  ZK_ASSERT((int)zoneBitmap.size() == heightOfGoban);
  const int* state = gobanState.data();
  int total = 0;
  for (int r = 0; r < heightOfGoban; r++) {
    // A row whose bitmap word is zero is skipped whole; in other rows, membership in rangeLocation
    // chooses the points, not the individual bits.
    if (zoneBitmap[r] == 0)
      continue;
    Location p = indexOnArray(r, 0);
    for (int c = 0; c < widthOfGoban; c++, p++)
      if (gobanLists.rangeLocation.contains(p))
        total += nearestStoneValue(state, *this, p);
  }
  return total;
}

// Needs the string table. A stone whose string has fewer than two liberties counts for the other
// colour, otherwise for its own. An empty point takes the first neighbour string in atari (counted
// for that string's opponent) or with three or more liberties (counted for its owner), passing
// over two-liberty strings. For example, an empty point next to a black string with one liberty
// counts -1.
double Goban::scoreWithLiberties() const
{
  const int* state = gobanState.data();
  const int* number = stringInformation.stringNumber.data;
  const int* liberty = stringInformation.stringLiberty.data;
  int total = 0;
  for (int r = 0; r < heightOfGoban; r++) {
    Location p = indexOnArray(r, 0);
    for (int c = 0; c < widthOfGoban; c++, p++) {
      int s = state[p];
      if (s == BLACK) {
        total += liberty[number[p]] < 2 ? -1 : 1;
      } else if (s == WHITE) {
        total += liberty[number[p]] < 2 ? 1 : -1;
      } else if (s == EMPTY) {
        for (int d = 0; d < 4; d++) {
          Location n = p + direction(d);
          // The liberty is read for every neighbour but only used when that neighbour is a stone.
          int libs = liberty[number[n]];
          if (state[n] == BLACK && libs == 1) { total -= 1; break; }
          if (state[n] == BLACK && libs >= 3) { total += 1; break; }
          if (state[n] == WHITE && libs == 1) { total += 1; break; }
          if (state[n] == WHITE && libs >= 3) { total -= 1; break; }
        }
      }
    }
  }
  return total;
}

} // namespace Zelk
