// CFGString: the graph's string table, its full rebuild, move tests, update after a move and territories.
#include "cfg/cfg_zk.h"

#include <algorithm>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Adds an empty stone list so that stones keeps one slot per string number, parallel to liberties
// and adjacentStrNbs.
void appendEmptyStones(FastSmallVector<FastSmallVector<int, true>, false>& stones)
{
  stones.push_back(FastSmallVector<int, true>());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and reset

CFGString::CFGString()
  : maxNumberOfString(0), lastPreviewLocation(-1), lastPreviewResult(false), previewFreeOrCapture(false),
    previewNotSingleCapture(false), singleCapturePoint(0), maxTerritoryNumber(0)
{
  // stringNumber stays empty until resize sizes it to the board array.
  clear();
}

// Slot 0 of each table is reserved for 'no string', so real strings are numbered from 1 and a
// stringNumber of 0 marks a point with no stone.
void CFGString::clear()
{
  adjacentStrNbs.clear();
  liberties.clear();
  stones.clear();
  maxNumberOfString = 0;
  adjacentStrNbs.push_back(LocationList());
  liberties.push_back(LocationList());
  appendEmptyStones(stones);
  for (int i = 0; i < stringNumber.size(); i++)
    stringNumber[i] = 0;
  resetCache();
}

// stringNumber is indexed by Location, so n must cover every location the board array uses.
void CFGString::resize(int n)
{
  FastSmallVector<int, true> sized(n);
  stringNumber = sized;
  maxNumberOfString = 0;
  clear();
}

void CFGString::clearTmpLists()
{
  tmpAdjacentFriendStrNbs.clear();
  tmpAdjacentEnemyStrNbs.clear();
  tmpAdjacentFreeLocations.clear();
}

// ---------------------------------------------------------------------------------------------
// Full rebuild

void CFGString::calculateFromGobanState(const Goban* goban, const GobanState& state)
{
  clear();
  // The board array has one border column on each side, so row r, column c sits at (r + 1) * w + c
  // + 1. On a 9x9 board w is 11 and the top-left point is 12.
  const int w = goban->widthOfGoban + 2;
  for (int r = 0; r < goban->heightOfGoban; r++)
    for (int c = 0; c < goban->widthOfGoban; c++) {
      Location p = (r + 1) * w + c + 1;
      if (stringNumber[p] == 0 && (state[p] == BLACK || state[p] == WHITE))
        calculateOneFromGobanState(goban, p);
    }
  // Adjacency runs only after every stone is numbered, because it reads the string numbers of
  // neighbouring stones.
  calculateAdjacentStringNumbers(state, goban->directionTable);
}

void CFGString::calculateOneFromGobanState(const Goban* goban, Location location)
{
  maxNumberOfString++;
  adjacentStrNbs.push_back(LocationList());
  liberties.push_back(LocationList());
  appendEmptyStones(stones);
  iterateCalculateOneFromGobanState(goban, location, goban->gobanState[location], goban->gobanState);
}

// Recursive flood fill over four directions. It stops at any point that is not of color or is
// already numbered n; otherwise it records each empty neighbour as a liberty, numbers the point
// and recurses. Recursion depth can reach the number of stones in the string.
void CFGString::iterateCalculateOneFromGobanState(const Goban* goban, Location location, StoneColor color,
                                                  const GobanState& state)
{
  ZK_ASSERT(maxNumberOfString >= 0);
  // String n must be the newest slot, which keeps maxNumberOfString and the table sizes in step.
  ZK_ASSERT(maxNumberOfString == (int)liberties.size()-1);
  const int n = maxNumberOfString;
  if (state[location] != color || stringNumber[location] == n)
    return;
  for (int d = 0; d < 4; d++) {
    Location y = location + goban->direction(d);
    if (state[y] == EMPTY)
      liberties[n].addLocation(y);
  }
  stringNumber[location] = n;
  stones[n].push_back(location);
  for (int d = 0; d < 4; d++)
    iterateCalculateOneFromGobanState(goban, location + goban->direction(d), color, state);
}

void CFGString::calculateAdjacentStringNumbers(const GobanState& state, const std::array<int, 20>& offsets)
{
  for (StringNumber s = 1; s <= maxNumberOfString; s++) {
    if (stones[s].size() == 0)
      continue;
    // Each stone checks its first four directions for the opposite colour and records that
    // string's number as adjacent.
    const StoneColor opp = 3 - state[stones[s][0]];
    for (int i = 0; i < stones[s].size(); i++)
      for (int d = 0; d < 4; d++) {
        Location y = stones[s][i] + offsets[d];
        if (state[y] == opp)
          adjacentStrNbs[s].addLocation(stringNumber[y]);
      }
  }
}

// Despite the name, this picks the friendly string with the most stones; on a tie the earlier one
// in the list wins. The list must be non-empty, and the location is unused.
StringNumber CFGString::getBiggestLibertiesStrNumber(const Location&, const LocationList* adjacentFriendStrNbs) const
{
  ZK_ASSERT(adjacentFriendStrNbs->size());
  StringNumber best = (*adjacentFriendStrNbs)[0];
  for (int i = 1; i < adjacentFriendStrNbs->size(); i++) {
    StringNumber s = (*adjacentFriendStrNbs)[i];
    if (stones[s].size() > stones[best].size())
      best = s;
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Move tests

bool CFGString::stringPreview(Location location, const GobanState& board, const std::array<int, 20>& offsets,
                              const int& colour)
{
  // The cache is keyed on location alone. A repeat call for the same point returns the stored
  // result without refilling the tmp lists or touching the preview flags, whatever board or colour
  // is passed.
  if (location == lastPreviewLocation)
    return lastPreviewResult;
  tmpAdjacentFriendStrNbs.clear();
  tmpAdjacentEnemyStrNbs.clear();
  tmpAdjacentFreeLocations.clear();
  bool result = false;
  // All four neighbours are always scanned so the tmp lists are complete. The result turns true on
  // an empty neighbour, on a friendly string with at least two liberties, or on an enemy string in
  // atari, which this stone would capture.
  for (int d = 0; d < 4; d++) {
    Location y = location + offsets[d];
    const int v = board[y];
    // Any empty neighbour sets both flags true, overriding whatever an earlier friend or enemy
    // set; otherwise the first qualifying friend or enemy in direction order decides them.
    // Example: with no empty neighbour and a lone enemy stone in atari found first,
    // previewNotSingleCapture is false and previewFreeOrCapture is true. When the result stays
    // false, the flags keep their earlier values.
    if (v == EMPTY) {
      tmpAdjacentFreeLocations.push_back(y);
      previewNotSingleCapture = true;
      previewFreeOrCapture = true;
      result = true;
    } else if (v == colour) {
      StringNumber s = stringNumber[y];
      tmpAdjacentFriendStrNbs.addLocation(s);
      if (!result && liberties[s].size() >= 2) {
        previewNotSingleCapture = true;
        previewFreeOrCapture = false;
        result = true;
      }
    } else if (v == 3 - colour) {
      StringNumber s = stringNumber[y];
      tmpAdjacentEnemyStrNbs.addLocation(s);
      if (!result && liberties[s].size() == 1) {
        previewNotSingleCapture = stones[s].size() > 1;
        previewFreeOrCapture = true;
        result = true;
      }
    }
  }
  lastPreviewLocation = location;
  lastPreviewResult = result;
  return result;
}

// Return codes are -1 for an occupied point, -8 for border, -2 for the ko point, -3 for no liberty
// or capture, and 0 otherwise. singleCapturePoint is reset first, so it is non-zero only when this
// call finds the shape tested below.
int CFGString::basicTest(const Goban* goban, Location location)
{
  ZK_ASSERT(location!=0);
  singleCapturePoint = 0;
  const GobanState& board = goban->gobanState;
  if (board[location] == BLACK || board[location] == WHITE)
    return -1;
  if (board[location] == BORDER)
    return -8;
  if (location == goban->koLocation)
    return -2;
  const StoneColor colour = goban->playerColor;
  if (!stringPreview(location, board, goban->directionTable, colour))
    return -3;
  if (previewNotSingleCapture)
    return 0;
  // This is reached only when the first reason found was a lone enemy stone in atari and no
  // neighbour is empty. The point is recorded only if every neighbour is an enemy or border and
  // exactly one single-stone enemy string is in atari. A friendly neighbour, a larger string in
  // atari or a second capture leaves it at 0.
  Location candidate = 0;
  for (int d = 0; d < 4; d++) {
    Location y = location + goban->direction(d);
    const int v = board[y];
    if (v == colour || v == EMPTY)
      return 0;
    if (v == 3 - colour && liberties[stringNumber[y]].size() == 1) {
      if (stones[stringNumber[y]].size() > 1 || candidate != 0)
        return 0;
      candidate = y;
    }
  }
  if (candidate != 0)
    singleCapturePoint = candidate;
  return 0;
}

int CFGString::uselessnessTest(const Goban* goban, Location location)
{
  ZK_ASSERT(location!=0);
  // Depends on previewFreeOrCapture from the stringPreview of this same point, so it must follow
  // basicTest or stringPreview for location.
  if (previewFreeOrCapture)
    return 0;
  const GobanState& board = goban->gobanState;
  const StoneColor c = goban->playerColor, opp = 3 - c;
  // Any neighbour that is neither an own stone nor border means the point is not surrounded, and
  // the move is kept.
  for (int d = 0; d < 4; d++) {
    const int v = board[location + goban->direction(d)];
    if (v != c && v != BORDER)
      return 0;
  }
  // Directions 4 to 7 are counted here. No opponent there gives -6, one gives -6 only when the
  // point is not on the border, and two or more keep the move.
  int diagonalOpponents = 0;
  for (int d = 4; d < 8; d++)
    if (board[location + goban->direction(d)] == opp)
      diagonalOpponents++;
  if (diagonalOpponents > 1)
    return 0;
  if (diagonalOpponents == 0)
    return -6;
  return goban->isOnBorder(location) ? 0 : -6;
}

// ---------------------------------------------------------------------------------------------
// Update after a move

void CFGString::updateStringNumber(Goban* goban, const Location& location, const LocationList* friends,
                                   const LocationList* enemies, const FastSmallVector<int, true>& freeNeighbours)
{
  // Must run while location is still EMPTY on the board, as the temporary set-and-restore below
  // shows. The new stone either joins its friends' merged string or starts a new one; then each
  // adjacent enemy loses this liberty and is captured at zero.
  StringNumber n;
  // Every other friend is merged into the chosen one, whose number survives. A merged string's
  // slot is emptied but its number is not reused, which is why loops elsewhere skip strings with
  // no stones.
  if (friends->size() > 0) {
    const StringNumber best = getBiggestLibertiesStrNumber(location, friends);
    for (int i = 0; i < friends->size(); i++) {
      const StringNumber s = (*friends)[i];
      if (s != best) {
        LocationList& around = adjacentStrNbs[s];
        for (int j = 0; j < around.size(); j++) {
          const StringNumber a = around[j];
          adjacentStrNbs[best].addLocation(a);
          // Neighbours of the merged string are rewired to point at best instead of s.
          adjacentStrNbs[a].deleteLocation(s);
          adjacentStrNbs[a].addLocation(best);
        }
        for (int j = 0; j < liberties[s].size(); j++)
          liberties[best].addLocation(liberties[s][j]);
        for (int j = 0; j < stones[s].size(); j++) {
          const Location x = stones[s][j];
          stones[best].push_back(x);
          stringNumber[x] = best;
        }
        liberties[s].clear();
        stones[s].clear();
        around.clear(); // dead from now on
      }
      // The new stone's point was a liberty of each friend and now holds a stone, so it is removed
      // from the merged liberties.
      liberties[best].deleteLocation(location);
    }
    for (int i = 0; i < freeNeighbours.size(); i++)
      liberties[best].addLocation(freeNeighbours[i]);
    n = best;
  } else {
    // With no friend, a new string takes the next number, liberties.size(), which must equal
    // maxNumberOfString after the increment; its adjacency starts as the enemy list.
    const StringNumber strNb = liberties.size();
    maxNumberOfString++;
    ZK_ASSERT(maxNumberOfString == strNb);
    adjacentStrNbs.push_back(*enemies);
    LocationList libs;
    for (int i = 0; i < freeNeighbours.size(); i++)
      libs.addLocation(freeNeighbours[i], true);
    liberties.push_back(libs);
    ZK_ASSERT((int)liberties.size() == strNb+1);
    appendEmptyStones(stones);
    ZK_ASSERT((int)stones.size() == strNb+1);
    n = strNb;
  }

  stringNumber[location] = n;
  stones[n].push_back(location);
  for (int i = 0; i < enemies->size(); i++) {
    const StringNumber e = (*enemies)[i];
    // Every adjacent enemy must list this point as a liberty; otherwise the tables are dumped and
    // the assertion fails.
    if (!listHas(liberties[e], location)) {
      GoTools::print("enemyStrNb: %d", e);
      GobanLocation::textModeShowPosition(location);
      GoTools::print("\n");
      show();
      goban->textModeShowGoban(0, false, nullptr, false);
      GobanLocation::textModeShowPosition(location);
      ZK_ASSERT_MSG(listHas(liberties[e], location), "the opponent string does not list the point as a liberty");
    }
    liberties[e].deleteLocation(location);
    adjacentStrNbs[n].addLocation(e);
    adjacentStrNbs[e].addLocation(n);
    // An enemy left with no liberties is captured. The mover's colour is put on location for the
    // call, so the freed points are also credited as liberties to the new stone's string, whose
    // number was set above. The point is then put back to EMPTY.
    if (liberties[e].size() == 0) {
      goban->gobanState[location] = goban->playerColor;
      updateErasingString(goban, e);
      goban->gobanState[location] = EMPTY;
    }
  }
}

void CFGString::updateErasingString(Goban* goban, const StringNumber& e)
{
  GobanState& board = goban->gobanState;
  // color is the capturer: the opposite of the captured stones' colour while they are still on the
  // board.
  StoneColor color = 3 - board[stones[e][0]];
  if (board[stones[e][0]] == EMPTY) {
    // The stones are already off the board (the string table played first): the capturing colour is
    // the first stone colour met around them.
    color = EMPTY;
    for (int i = 0; i < stones[e].size() && color == EMPTY; i++)
      for (int d = 0; d < 4; d++) {
        const int v = board[stones[e][i] + goban->direction(d)];
        if (v == BLACK || v == WHITE) {
          color = v;
          break;
        }
      }
    ZK_ASSERT(color == 1 || color == 2);
  }
  // Each captured point becomes a liberty of every capturing string beside it. Its string number
  // is cleared and it is queued in erasedLocations; the board point itself is set EMPTY by
  // freeLocationUpdateAfterPlayMoveOnGoban.
  for (int i = 0; i < stones[e].size(); i++) {
    const Location x = stones[e][i];
    for (int j = 0; j < 4; j++) {
      const Location y = x + goban->direction(j);
      if (board[y] != color)
        continue;
      if (stringNumber[y] == 0) {
        GobanLocation::textModeShowPosition(y);
        ZK_ASSERT_MSG(stringNumber[y] != 0, "stringNumber[location+goban->direction(j)] != 0");
      }
      liberties[stringNumber[y]].addLocation(x);
    }
    stringNumber[x] = 0;
    erasedLocations.push_back(x);
  }
  // Removes e from its neighbours' adjacency before its own lists are emptied; liberties[e] is
  // already empty, since capture needed zero liberties.
  for (int i = 0; i < adjacentStrNbs[e].size(); i++)
    adjacentStrNbs[adjacentStrNbs[e][i]].deleteLocation(e);
  stones[e].clear();
  adjacentStrNbs[e].clear();
}

void CFGString::freeLocationUpdateAfterPlayMoveOnGoban(Goban* goban, Location location, GobanLocationLists& lists,
                                                       LocationList* locationListIncludingThisLocation)
{
  // The played point leaves the given list. Every erased point becomes EMPTY on the board and is
  // added to freeLocation only when it lies inside rangeLocation.
  ZK_ASSERT(locationListIncludingThisLocation);
  locationListIncludingThisLocation->deleteLocation(location);
  for (int i = 0; i < erasedLocations.size(); i++) {
    const Location x = erasedLocations[i];
    if (lists.rangeLocation.contains(x))
      lists.freeLocation.addLocation(x);
    goban->gobanState[x] = EMPTY;
  }
}

void CFGString::selfKillLocationUpdate(Goban&, const GobanState& board, GobanLocationLists& lists,
                                       const StoneColor& colour, const std::array<int, 20>& offsets)
{
  LocationList* selfKill = nullptr;
  if (colour == BLACK)
    selfKill = &lists.blackSelfKillLocation;
  else if (colour == WHITE)
    selfKill = &lists.whiteSelfKillLocation;
  else
    ZK_ASSERT(0);
  int i = 0;
  // A point moves to freeLocation once a friendly neighbour in the first four directions has at
  // least two liberties and the point is in range. The index advances only when nothing was
  // deleted, so whatever entry the deletion leaves at that index is still checked.
  while (i < selfKill->size()) {
    const Location p = (*selfKill)[i];
    bool moved = false;
    for (int d = 0; d < 4 && !moved; d++) {
      const Location y = p + offsets[d];
      if (board[y] != colour || liberties[stringNumber[y]].size() < 2)
        continue;
      ZK_ASSERT(!lists.freeLocation.contains(p));
      if (lists.rangeLocation.contains(p)) {
        lists.freeLocation.addLocation(p);
        selfKill->deleteLocation(p);
        moved = true;
      }
    }
    if (!moved)
      i++;
  }
}

void CFGString::updateLastLibertyLocations(const Goban* goban, Location location, const GobanState&,
                                           GobanLocationLists& lists)
{
  const StoneColor mover = goban->playerColor;
  // tmpAdjacentEnemyStrNbs comes from the stringPreview of this move, so that call must come
  // first. Captured enemies have zero liberties and are skipped, and the mover's own string is
  // checked last.
  for (int i = 0; i < tmpAdjacentEnemyStrNbs.size(); i++) {
    const StringNumber e = tmpAdjacentEnemyStrNbs[i];
    if (liberties[e].size() == 1)
      updateLastLibertyLocation(goban, e, 3 - mover, lists);
  }
  const StringNumber s = stringNumber[location];
  if (liberties[s].size() == 1)
    updateLastLibertyLocation(goban, s, mover, lists);
}

void CFGString::updateLastLibertyLocation(const Goban*, StringNumber s, StoneColor colour, GobanLocationLists& lists)
{
  // The string must have exactly one liberty, and nothing changes when that liberty lies outside
  // rangeLocation. Otherwise the point stops being an eye, becomes free and becomes an eating
  // point for the other colour, leaving that colour's self-kill list. For example, a black string
  // in atari gives white the point.
  const Location p = liberties[s][0];
  if (!lists.rangeLocation.contains(p))
    return;
  lists.eyeLocation.deleteLocation(p);
  lists.freeLocation.addLocation(p);
  if (colour == BLACK) {
    lists.whiteSelfKillLocation.deleteLocation(p);
    lists.whiteEatingLocation.addLocation(p);
  } else {
    lists.blackSelfKillLocation.deleteLocation(p);
    lists.blackEatingLocation.addLocation(p);
  }
}

void CFGString::updateAtariLocations(const Goban* goban, Location location, GobanLocationLists& lists)
{
  // The mover's string in atari gives the opponent an eating point, and each adjacent enemy string
  // in atari gives the mover one. Only points inside rangeLocation are added.
  const bool blackMoved = goban->playerColor == BLACK;
  LocationList& mine = blackMoved ? lists.blackEatingLocation : lists.whiteEatingLocation;
  LocationList& theirs = blackMoved ? lists.whiteEatingLocation : lists.blackEatingLocation;
  const StringNumber s = stringNumber[location];
  if (liberties[s].size() == 1 && lists.rangeLocation.contains(liberties[s][0]))
    theirs.addLocation(liberties[s][0]);
  for (int i = 0; i < tmpAdjacentEnemyStrNbs.size(); i++) {
    const StringNumber e = tmpAdjacentEnemyStrNbs[i];
    if (liberties[e].size() == 1 && lists.rangeLocation.contains(liberties[e][0]))
      mine.addLocation(liberties[e][0]);
  }
}

// ---------------------------------------------------------------------------------------------
// Territories

void CFGString::calculateTerritories(const Goban* goban)
{
  // territoryNumber is matched to stringNumber's size, which is what showTerritoryMap checks. Slot
  // 0 of each table is reserved, so regions are numbered from 1.
  const int n = stringNumber.size();
  if ((int)territoryNumber.size() == n)
    std::fill(territoryNumber.begin(), territoryNumber.end(), 0);
  else
    territoryNumber.assign(n, 0);
  maxTerritoryNumber = 0;
  territoryAdjacentStrNbs.clear();
  territoryAdjacentStrNbs.push_back(LocationList());
  territoryLocations.clear();
  territoryLocations.push_back(LocationList());
  territoryOwnerColor.assign(1, 0);
  // Every array location is scanned, border included, but only unnumbered EMPTY points start a
  // region.
  for (Location i = 0; i < n; i++)
    if (goban->gobanState[i] == EMPTY && territoryNumber[i] == 0)
      calculateOneTerritory(goban, i);
}

void CFGString::calculateOneTerritory(const Goban* goban, Location location)
{
  maxTerritoryNumber++;
  territoryAdjacentStrNbs.push_back(LocationList());
  territoryLocations.push_back(LocationList());
  ZK_ASSERT((int)territoryAdjacentStrNbs.size() == maxTerritoryNumber+1);
  ZK_ASSERT((int)territoryLocations.size() == maxTerritoryNumber+1);
  territoryOwnerColor.push_back(0);
  ZK_ASSERT((int)territoryOwnerColor.size() == maxTerritoryNumber+1);
  iterateOneTerritory(goban, location, maxTerritoryNumber);
}

void CFGString::iterateOneTerritory(const Goban* goban, Location location, int terriNb)
{
  // Depth-first from the point; a stack keeps deep regions off the call stack, in the same order.
  struct Frame { Location point; int next; };
  // In each frame, next is the next direction to try, from 0 to 3; when it reaches 4 the point is
  // finished and popped.
  std::vector<Frame> stack;
  // visit numbers an unvisited empty point and returns true so the point is explored. A stone
  // instead records its string and updates the owner. The first string seen sets the owner to its
  // colour, and a stone of the other colour resets it to 0 for good, because from then on the list
  // holds more than one entry. Example: black string 3 gives owner 1, white string 7 then gives 0,
  // and black string 3 again leaves it at 0.
  auto visit = [&](Location p) -> bool {
    const int v = goban->gobanState[p];
    if (v == EMPTY) {
      if (territoryNumber[p] != 0)
        return false;
      territoryNumber[p] = terriNb;
      territoryLocations[terriNb].addLocation(p, true);
      return true;
    }
    if (v == BORDER)
      return false;
    territoryAdjacentStrNbs[terriNb].addLocation(stringNumber[p]);
    int& owner = territoryOwnerColor[terriNb];
    if (owner != 0 && owner != v) {
      ZK_ASSERT_MSG((owner == 1 && v == 2) || (owner == 2 && v == 1),
                    "(territoryOwnerColor[terriNb] == 1 && goban->gobanState[location] == 2) || "
                    "(territoryOwnerColor[terriNb] == 2 && goban->gobanState[location] == 1)");
      owner = 0;
    } else if (owner == 0 && territoryAdjacentStrNbs[terriNb].size() == 1) {
      owner = v;
    }
    return false;
  };
  if (!visit(location))
    return;
  stack.push_back({location, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == 4) {
      stack.pop_back();
      continue;
    }
    const Location y = f.point + goban->direction(f.next++);
    if (visit(y))
      stack.push_back({y, 0});
  }
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

void CFGString::addStonesToBitmap(StringNumber s, Bitmap& bitmap) const
{
  // Sets the bit of each stone of string s, leaving other bits as they were.
  for (int i = 0; i < stones[s].size(); i++)
    GobanBitmap::setBitValue(bitmap, stones[s][i], true);
}

// Sets the bits of the liberties of s in the same way; bits already set stay set.
void CFGString::addLibertiesToBitmap(StringNumber s, Bitmap& bitmap) const
{
  for (int i = 0; i < liberties[s].size(); i++)
    GobanBitmap::setBitValue(bitmap, liberties[s][i], true);
}

} // namespace Zelk
