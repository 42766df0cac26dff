// The incremental string table of a Goban.
#include "board/stringinformation_zk.h"

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Gives v an (empty-content) buffer of at least n elements; its elements are not kept.
template <class T, bool plain>
void ensureCapacity(FastSmallVector<T, plain>& v, int n)
{
  // Grows by repeated factors of five from the current capacity; for instance, a capacity of 10
  // needing 441 goes 50, 250, 1250. The old contents are discarded, so callers set currentSize and
  // fill the elements themselves.
  if (v.allocatedSize >= n)
    return;
  int size = v.allocatedSize;
  while (size < n)
    size *= 5;
  QuickMemoryManagement<T>::free(v.data, v.allocatedSize);
  v.data = QuickMemoryManagement<T>::quickMalloc(size);
  v.allocatedSize = size;
}

// One liberty more for each distinct string next to the emptied point, string skip aside.
inline void addLibertyToNeighbourStrings(StringInformation& strings, const Goban& goban, Location point,
                                         StringNumber skip)
{
  // The emptied point held a stone, so it was no liberty of any neighbour string. Each distinct
  // neighbour string (number at least 1, other than skip) therefore gains exactly one liberty,
  // however many sides it touches.
  StringNumber counted[4];
  int nbCounted = 0;
  for (int d = 0; d < 4; d++) {
    const StringNumber other = strings.stringNumber.data[point + goban.direction(d)];
    if (other < 1 || other == skip)
      continue;
    bool seen = false;
    for (int k = 0; k < nbCounted; k++)
      seen = seen || counted[k] == other;
    if (seen)
      continue;
    counted[nbCounted++] = other;
    strings.stringLiberty.data[other]++;
  }
}

} // namespace

// Leaves goban and locationInformation null; only the Goban form below sizes stringNumber.
StringInformation::StringInformation() : maxNumberOfString(0), goban(nullptr), locationInformation(nullptr) {}

// stringNumber covers the whole bordered array, for instance 21 by 21 = 441 cells for a 19 by 19
// board, and 0 everywhere means no string.
StringInformation::StringInformation(Goban* owner)
  : maxNumberOfString(0), goban(owner), locationInformation(&owner->locationInformation)
{
  int cells = (owner->heightOfGoban + 2) * (owner->widthOfGoban + 2);
  ensureCapacity(stringNumber, cells);
  stringNumber.currentSize = cells;
  for (int i = 0; i < cells; i++)
    stringNumber.data[i] = 0;
}

// Slot 0 is the no-string entry with 0 liberties and length 0, so looking up the number of a point
// without a stone reads zeros. Real numbers start at 1, and maxNumberOfString stays equal to the
// table size minus one.
void StringInformation::initiateStringTables()
{
  maxNumberOfString = 0;
  ensureCapacity(stringLiberty, 50);
  ensureCapacity(stringLength, 50);
  ensureCapacity(stringPositions, 50);
  stringLiberty.currentSize = 1;
  stringLiberty.data[0] = 0;
  stringLength.currentSize = 1;
  stringLength.data[0] = 0;
  stringPositions.currentSize = 1;
  ensureCapacity(stringPositions.data[0], 50);
  stringPositions.data[0].currentSize = 0;
}

// Zeroes the numbers of the playable points only, then resets the tables.
void StringInformation::clear()
{
  for (int r = 0; r < goban->heightOfGoban; r++)
    for (int c = 0; c < goban->widthOfGoban; c++) {
      Location location = goban->indexOnArray(r, c);
      ZK_ASSERT(location>=0);
      ZK_ASSERT(location<(int)stringNumber.size());
      stringNumber.data[location] = 0;
    }
  initiateStringTables();
}

// Zeroes the whole bordered array, border included.
void StringInformation::clearStringNumbers()
{
  for (int i = 0; i < stringNumber.currentSize; i++)
    stringNumber.data[i] = 0;
}

// Takes the next number with zero counts and an empty position list. The outer stringPositions is
// grown by hand, assigning each existing inner vector into the larger buffer, and an inner slot
// reused from an earlier string keeps its buffer.
void StringInformation::createStringFromLocation()
{
  maxNumberOfString++;
  stringLiberty.push_back(0);
  stringLength.push_back(0);
  if (stringPositions.currentSize >= stringPositions.allocatedSize) {
    int newSize = stringPositions.allocatedSize * 5;
    FastSmallVector<int, true>* newData = QuickMemoryManagement<FastSmallVector<int, true> >::quickMalloc(newSize);
    for (int i = 0; i < stringPositions.currentSize; i++)
      newData[i] = stringPositions.data[i];
    QuickMemoryManagement<FastSmallVector<int, true> >::free(stringPositions.data, stringPositions.allocatedSize);
    stringPositions.data = newData;
    stringPositions.allocatedSize = newSize;
  }
  FastSmallVector<int, true>& slot = stringPositions.data[stringPositions.currentSize++];
  ensureCapacity(slot, 50);
  slot.currentSize = 0;
}

// Adds one liberty to s for each empty neighbour of location that no stone of s touches yet. It
// must run before location itself is numbered s; afterwards every empty neighbour would touch s
// through location and none would be counted. Example: empty neighbours a and b, with a already
// next to s, adds 1.
void StringInformation::addNewLiberties(Location location, StringNumber s)
{
  const int* state = goban->gobanState.data();
  const int* number = stringNumber.data;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (state[n] != EMPTY)
      continue;
    bool touches = false;
    for (int e = 0; e < 4; e++)
      if (number[n + goban->direction(e)] == s) {
        touches = true;
        break;
      }
    if (!touches)
      stringLiberty.data[s]++;
  }
}

// Flood fill that gives every stone of color connected to location the newest number, counting
// length, positions and new liberties as it goes. A stone already holding that number stops the
// walk, and the recursion depth can reach the string's length.
void StringInformation::iterateCalculateOneFromGobanState(Location location, StoneColor color)
{
  int n = maxNumberOfString;
  ZK_ASSERT(maxNumberOfString >= 0);
  ZK_ASSERT(maxNumberOfString == (int)stringLiberty.size()-1);
  if (goban->gobanState[location] != color || stringNumber.data[location] == n)
    return;
  addNewLiberties(location, n);
  stringNumber.data[location] = n;
  stringLength.data[n]++;
  stringPositions.data[n].push_back(location);
  for (int d = 0; d < 4; d++) {
    Location next = location + goban->direction(d);
    if (goban->gobanState[next] == color)
      iterateCalculateOneFromGobanState(next, color);
  }
}

// Rebuilds every string by scanning firstLocation to lastLocation and starting a new number at
// each unnumbered stone.
void StringInformation::calculateAllFromGobanState()
{
  initiateStringTables();
  for (Location location = goban->firstLocation; location <= goban->lastLocation; location++) {
    StoneColor color = goban->gobanState[location];
    if (stringNumber.data[location] != 0 || (color != BLACK && color != WHITE))
      continue;
    createStringFromLocation();
    iterateCalculateOneFromGobanState(location, color);
    int s = maxNumberOfString;
    // A string with no liberty can only occur with isOutsideStrange (asserted), and it is lifted
    // off the board; its number is kept with zero counts rather than reused. Neighbour strings not
    // yet numbered are skipped by the liberty update and count the emptied points later, when
    // their own fill sees them empty.
    if (stringLiberty.data[s] != 0)
      continue;
    ZK_ASSERT(maxNumberOfString == (int)stringLiberty.size()-1);
    ZK_ASSERT(goban->isOutsideStrange);
    FastSmallVector<int, true>& stones = stringPositions.data[s];
    for (int i = 0; i < stones.currentSize; i++) {
      Location stone = stones.data[i];
      goban->gobanState[stone] = EMPTY;
      addLibertyToNeighbourStrings(*this, *goban, stone, s);
      stringNumber.data[stone] = 0;
      if (goban->isInRangeLocation(stone))
        goban->gobanLists.freeLocation.addLocation(stone);
    }
    stones.currentSize = 0;
    stringLiberty.data[s] = 0;
    stringLength.data[s] = 0;
  }
}

// Full rebuild after the board was changed outside updateAfterMove.
void StringInformation::recalculateGobanAfterForcedChangement()
{
  initiateStringTables();
  clearStringNumbers();
  calculateAllFromGobanState();
}

// Applies the move at location for goban->playerColor, using the lists stringPreview filled for
// this point. Enemy liberties drop first; then the strings in deadAdjacentStrings are removed, and
// their points are returned as liberties to the strings around them. Only then is the new stone
// placed, so its addNewLiberties skips captured points that a friend string was already credited
// with.
void StringInformation::updateAfterMove(Location location)
{
  decreaseEnemyStringLiberties();
  eraseCapturedStrings();
  if (lastEatenStones.currentSize > 0) {
    recountLiberties();
    if (Zelk::updateCloseLiberties)
      for (int i = 0; i < lastEatenStones.currentSize; i++)
        goban->closeLiberties.push_back(lastEatenStones.data[i]);
    addEatenStones();
  }
  updateFriendString(location);
}

// A string listed several times in enemyAdjacentStrings loses only one liberty, the point
// location.
void StringInformation::decreaseEnemyStringLiberties()
{
  const FastSmallVector<int, true>& enemies = locationInformation->enemyAdjacentStrings;
  for (int i = 0; i < enemies.currentSize; i++) {
    StringNumber s = stringNumber.data[enemies.data[i]];
    bool seen = false;
    for (int j = 0; j < i; j++)
      if (stringNumber.data[enemies.data[j]] == s) {
        seen = true;
        break;
      }
    if (!seen)
      stringLiberty.data[s]--;
  }
}

// lastEatenStones is reset here and refilled with every captured stone. A repeat entry in
// deadAdjacentStrings finds its stone already emptied and is skipped.
void StringInformation::eraseCapturedStrings()
{
  lastEatenStones.currentSize = 0;
  const FastSmallVector<int, true>& dead = locationInformation->deadAdjacentStrings;
  for (int i = 0; i < dead.currentSize; i++) {
    Location stone = dead.data[i];
    StringNumber s = stringNumber.data[stone];
    if (s == 0 || goban->gobanState[stone] == EMPTY)
      continue; // already removed with an earlier entry
    stringLiberty.data[s] = 0;
    stringLength.data[s] = 0;
    iterateEraseStone(stone);
  }
}

// Walks the stored position list rather than the board, then empties that list so the number holds
// nothing.
void StringInformation::iterateEraseStone(Location location)
{
  StringNumber s = stringNumber.data[location];
  FastSmallVector<int, true>& positions = stringPositions.data[s];
  ZK_ASSERT(positions.size() > 0);
  for (int i = 0; i < positions.currentSize; i++) {
    Location stone = positions.data[i];
    goban->gobanState[stone] = EMPTY;
    stringNumber.data[stone] = 0;
    lastEatenStones.push_back(stone);
  }
  positions.currentSize = 0;
}

void StringInformation::recountLiberties()
{
  for (int i = 0; i < lastEatenStones.currentSize; i++)
    addLibertyToNeighbourStrings(*this, *goban, lastEatenStones.data[i], 0);
}

// Stones taken while black plays go into whiteEatenStones, and the reverse.
void StringInformation::addEatenStones()
{
  if (goban->playerColor == BLACK)
    goban->whiteEatenStones += lastEatenStones.currentSize;
  else
    goban->blackEatenStones += lastEatenStones.currentSize;
}

// Places the new stone. With no friend neighbour it gets a fresh number; otherwise the longest
// friend string (first in list order on a tie) keeps its number and absorbs the others. Example:
// friends numbered 7 (3 stones) and 2 (5 stones) join as 2, with 9 stones counting the new one,
// and 7 is left empty.
void StringInformation::updateFriendString(Location location)
{
  const FastSmallVector<int, true>& friends = locationInformation->friendAdjacentStrings;
  StringNumber b;
  if (friends.currentSize == 0) {
    createStringFromLocation();
    b = maxNumberOfString;
  } else {
    b = 0;
    int bestLength = 0;
    for (int i = 0; i < friends.currentSize; i++) {
      StringNumber s = stringNumber.data[friends.data[i]];
      if (stringLength.data[s] > bestLength) {
        bestLength = stringLength.data[s];
        b = s;
      }
    }
    // No positive length found means the numbering is broken; an impossible number forces the dump
    // and the assertion.
    if (b == 0)
      b = maxNumberOfString + 1;
    if (b > maxNumberOfString)
      dumpInconsistency(location, b);
    ZK_ASSERT_MSG(b <= maxNumberOfString, "strNumber<=maxNumberOfString");
    ZK_ASSERT_MSG(stringLength[b] == (int)stringPositions[b].size(),
                  "stringLength[strNumber]==(int)stringPositions[strNumber].size()");
    // location was a liberty of b and is about to be filled.
    stringLiberty.data[b]--;
    for (int i = 0; i < friends.currentSize; i++) {
      StringNumber m = stringNumber.data[friends.data[i]];
      // A string reached again through a second side already carries b and is skipped.
      if (m == b)
        continue;
      ZK_ASSERT(stringPositions.size()==stringLength.size());
      ZK_ASSERT_MSG(b < (int)stringPositions.size(), "strNumber<(int)stringPositions.size()");
      ZK_ASSERT_MSG(stringLength[b] == (int)stringPositions[b].size(),
                  "stringLength[strNumber]==(int)stringPositions[strNumber].size()");
      FastSmallVector<int, true>& target = stringPositions.data[b];
      FastSmallVector<int, true>& tmp = stringPositions.data[m];
      for (int j = 0; j < tmp.currentSize; j++)
        target.push_back(tmp.data[j]);
      stringLength.data[b] += stringLength.data[m];
      ZK_ASSERT_MSG(stringLength[b] == (int)stringPositions[b].size(),
                  "stringLength[strNumber]==(int)stringPositions[strNumber].size()");
      stringLiberty.data[m] = 0;
      stringLength.data[m] = 0;
      // Each absorbed stone gains liberties before being renumbered, so points already next to b,
      // including location, are not counted twice.
      for (int j = 0; j < tmp.currentSize; j++) {
        addNewLiberties(tmp.data[j], b);
        stringNumber.data[tmp.data[j]] = b;
        ZK_ASSERT(goban->gobanState[tmp[j]]==goban->playerColor);
      }
      tmp.currentSize = 0;
    }
  }
  ZK_ASSERT_MSG(stringLength[b] == (int)stringPositions[b].size(),
                  "stringLength[strNumber]==(int)stringPositions[strNumber].size()");
  // location is still empty in gobanState here; its empty neighbours not yet touching b become new
  // liberties.
  addNewLiberties(location, b);
  goban->gobanState[location] = goban->playerColor;
  stringNumber.data[location] = b;
  stringPositions.data[b].push_back(location);
  stringLength.data[b]++;
  ZK_ASSERT_MSG(stringLength[b] == (int)stringPositions[b].size(),
                  "stringLength[strNumber]==(int)stringPositions[strNumber].size()");
}

// Prints the board, the strings and the last preview before the assertion in updateFriendString.
void StringInformation::dumpInconsistency(Location location, StringNumber chosen)
{
  goban->textModeShowGoban(0, false, nullptr, false);
  goban->textModeShowPosition(location);
  showStrings();
  locationInformation->showLastStringPreview();
  GoTools::print("(%d,%d)", (int)goban->isCFGOn, (int)goban->isCFGOn);
  const FastSmallVector<int, true>& friends = locationInformation->friendAdjacentStrings;
  for (int i = 0; i < friends.currentSize; i++) {
    goban->textModeShowPosition(friends.data[i]);
    GoTools::print("gobanState color %d,%d\n", goban->gobanState[friends.data[i]], stringNumber.data[friends.data[i]]);
  }
  GoTools::print("%d,%d\n", chosen, maxNumberOfString);
}

// Returns the first empty neighbour met over the string's stones in position order; a string with
// no liberty means a broken table and asserts.
Location StringInformation::getOneLibertyOfString(Location location) const
{
  StringNumber s = stringNumber.data[location];
  const FastSmallVector<int, true>& stones = stringPositions.data[s];
  for (int i = 0; i < stones.currentSize; i++)
    for (int d = 0; d < 4; d++) {
      Location n = stones.data[i] + goban->direction(d);
      if (goban->gobanState[n] == EMPTY)
        return n;
    }
  goban->textModeShowGoban(0, false, nullptr, false);
  goban->textModeShowPosition(location);
  ZK_ASSERT(0);
  return 0;
}

// Returns the first stone of the string that touches a liberty.
Location StringInformation::getHeadOfOneLibertyString(Location location) const
{
  StringNumber s = stringNumber.data[location];
  const FastSmallVector<int, true>& stones = stringPositions.data[s];
  for (int i = 0; i < stones.currentSize; i++)
    for (int d = 0; d < 4; d++)
      if (goban->gobanState[stones.data[i] + goban->direction(d)] == EMPTY)
        return stones.data[i];
  ZK_ASSERT(0);
  return 0;
}

// True when a stone of another string, of either colour, touches the string at location and has
// one liberty; an empty location gives false.
bool StringInformation::isNeighbourOfAtariString(Location location)
{
  StringNumber s = stringNumber.data[location];
  if (s == 0)
    return false;
  const FastSmallVector<int, true>& stones = stringPositions.data[s];
  for (int i = 0; i < stones.currentSize; i++)
    for (int d = 0; d < 4; d++) {
      Location n = stones.data[i] + goban->direction(d);
      StoneColor c = goban->gobanState[n];
      if ((c == BLACK || c == WHITE) && stringNumber.data[n] != s && stringLiberty.data[stringNumber.data[n]] == 1)
        return true;
    }
  return false;
}

// Walks the shorter string and checks its neighbours for the other's number.
bool StringInformation::areTwoStringsAdjacent(StringNumber a, StringNumber b)
{
  StringNumber walked = stringLength.data[a] < stringLength.data[b] ? a : b;
  StringNumber other = walked == a ? b : a;
  const FastSmallVector<int, true>& stones = stringPositions.data[walked];
  for (int i = 0; i < stones.currentSize; i++)
    for (int d = 0; d < 4; d++)
      if (stringNumber.data[stones.data[i] + goban->direction(d)] == other)
        return true;
  return false;
}

// Both strings must have two liberties. The shorter one's liberties are walked, and the first one
// the other string does not touch returns false. lastLiberty skips a repeat of the liberty counted
// just before, and the walk stops once two are counted.
bool StringInformation::areTwoStringsSharingTheSameTwoLiberties(StringNumber strNb1, StringNumber strNb2) const
{
  ZK_ASSERT(stringLiberty[strNb1] == 2);
  ZK_ASSERT(stringLiberty[strNb2] == 2);
  StringNumber walked = stringLength.data[strNb1] < stringLength.data[strNb2] ? strNb1 : strNb2;
  StringNumber other = walked == strNb1 ? strNb2 : strNb1;
  const FastSmallVector<int, true>& stones = stringPositions.data[walked];
  int liberty = 0;
  Location lastLiberty = -1;
  for (int i = 0; i < stones.currentSize && liberty < 2; i++)
    for (int d = 0; d < 4 && liberty < 2; d++) {
      Location n = stones.data[i] + goban->direction(d);
      if (goban->gobanState[n] != EMPTY || n == lastLiberty)
        continue;
      bool touches = false;
      for (int e = 0; e < 4; e++)
        if (stringNumber.data[n + goban->direction(e)] == other)
          touches = true;
      if (!touches)
        return false;
      lastLiberty = n;
      liberty++;
    }
  ZK_ASSERT(liberty == 2);
  return true;
}

// Flood fill over the points sharing location's state, either an empty region or one colour's
// stones, collecting the string number of every stone of the other state on its edge. BORDER stops
// the fill. Numbers repeat once per contact, and membership in visited is a linear search.
void StringInformation::iterateRegion(Location location, LocationList* visited, std::vector<int>* out)
{
  if (visited->isLocationIn(location))
    return;
  visited->addLocation(location);
  StoneColor own = goban->gobanState[location];
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    StoneColor c = goban->gobanState[n];
    if (c == own)
      iterateRegion(n, visited, out);
    else if (c == BLACK || c == WHITE)
      out->push_back(stringNumber.data[n]);
  }
}

std::vector<int> StringInformation::getStringNumbersAroundRegion(Location location)
{
  LocationList visited;
  std::vector<int> out;
  iterateRegion(location, &visited, &out);
  return out;
}

bool StringInformation::isLocationNextToString(Location location, StringNumber number)
{
  for (int d = 0; d < 4; d++)
    if (stringNumber.data[location + goban->direction(d)] == number)
      return true;
  return false;
}

// True when no side is empty and no own string beside it has more than one liberty. Opponent
// strings are not looked at, so a capturing move still reports true.
bool StringInformation::isSuicideWithoutCapture(Location location, StoneColor color)
{
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    StoneColor c = goban->gobanState[n];
    if (c == EMPTY)
      return false;
    if (c == color && stringLiberty.data[stringNumber.data[n]] > 1)
      return false;
  }
  return true;
}

// True when every own neighbour string has at most two liberties and at least one has exactly two.
// Liberties 1 and 2 give true; only 1s, or no own neighbour, give false.
bool StringInformation::areFriendNeighboursShortOfLiberties(Location location, StoneColor color)
{
  bool two = false;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] != color)
      continue;
    int liberties = stringLiberty.data[stringNumber.data[n]];
    if (liberties > 2)
      return false;
    if (liberties == 2)
      two = true;
  }
  return two;
}

void StringInformation::showString(StringNumber number)
{
  GoTools::print("stringNumber:%3d || stringLiberty:%3d | stringLength:%3d ", number, stringLiberty.data[number],
                 stringLength.data[number]);
}

// Shows numbers 0 to maxNumberOfString that hold stones, skipping slot 0 and numbers emptied by
// merges or captures.
void StringInformation::showStrings()
{
  for (int s = 0; s <= maxNumberOfString; s++)
    if (stringLength.data[s] > 0) {
      showString(s);
      GoTools::print("\n");
    }
}

} // namespace Zelk
