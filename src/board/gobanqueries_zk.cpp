// Goban: move queries (forwards to the tactical component, capture and saving tests of its own) and
// the candidate lists.
#include <cmath>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// The points at least margin lines in from the edge that pass keep, in board order.
template <class Keep>
std::vector<Location> pointsWhere(const Goban& goban, int margin, Keep keep)
{
  std::vector<Location> moves;
  for (int r = margin; r < goban.heightOfGoban - margin; r++)
    for (int c = margin; c < goban.widthOfGoban - margin; c++) {
      const Location p = goban.indexOnArray(r, c);
      if (keep(p))
        moves.push_back(p);
    }
  return moves;
}

} // namespace

// ---- Forwards ----

bool Goban::isYoseOnSide(const Location& location, int side) const
{
  return locationInformation.isYoseOnSide(location, side);
}

bool Goban::getEatingMoveToSaveString(const Location& stone, Location& move) const
{
  return locationInformation.getEatingMoveToSaveString(stone, move);
}

bool Goban::isIsolatedLocation(const Location& location) const
{
  return locationInformation.isIsolatedLocation(location);
}

bool Goban::isLastMoveNearStones() const { return locationInformation.isLastMoveNearStones(); }

bool Goban::isLastMoveNearOwnStone() const { return locationInformation.isLastMoveNearOwnStone(); }

Location Goban::getSavingMoveAfterLastMoveAtari() const
{
  return locationInformation.getSavingMoveAfterLastMoveAtari();
}

bool Goban::isEatingMove(const Location& location) const
{
  // A pass is answered here without asking locationInformation.
  if (location == PASSMOVE)
    return false;
  return locationInformation.isEatingMove(location);
}

Location Goban::getAtariMoveTarget(const Location& location) const
{
  return locationInformation.getAtariMoveTarget(location);
}

// This forwards to isReasonableMove.
bool Goban::isGoodConnection(const Location& location) const { return locationInformation.isReasonableMove(location); }

bool Goban::isEatingLocation(const Location& location) const { return locationInformation.isEatingLocation(location); }

bool Goban::hasNoOpponentNear(const Location& location) const { return locationInformation.hasNoOpponentNear(location); }

bool Goban::isCutPattern(const Location& location) const { return locationInformation.isCutPattern(location); }

bool Goban::isCutPattern2(const Location& location) const { return locationInformation.isCutPattern2(location); }

bool Goban::isHanePattern(const Location& location) const { return locationInformation.isHanePattern(location); }

bool Goban::isOnBorder(const Location& location) const { return locationInformation.isOnBorder(location); }

bool Goban::isRejectedShapeMove(const Location& location) const
{
  return locationInformation.isRejectedShapeMove(location);
}

int Goban::isSelfAtari(const Location& location) const
{
  if (location == PASSMOVE)
    return 0;
  return locationInformation.isSelfAtari(location);
}

bool Goban::isLastMoveAtariOwnString(Location& stone) const
{
  return locationInformation.getOwnStringInAtariNextToLastMove(stone);
}

bool Goban::isConnectionMove(const Location& location) const { return locationInformation.isConnectionMove(location); }

bool Goban::isInterestingPatternMove(const Location& location) const
{
  return locationInformation.isInterestingPatternMove(location);
}

bool Goban::isOutsideBoard(const Location& location) const { return locationInformation.isOutsideBoard(location); }

bool Goban::isEdgePattern(const Location& location) const { return locationInformation.isEdgePattern(location); }

bool Goban::getEatingMoveToSaveLongString(const Location& stone, Location& move) const
{
  return locationInformation.getEatingMoveToSaveLongString(stone, move);
}

// ---- Tests of their own ----

int Goban::sizeOfConnectedStrings(const Location& location) const
{
  return locationInformation.sizeOfConnectedStrings(location);
}

bool Goban::isEatingMoveWithString(Location location) const
{
  // Occupied points and the ko point can't capture.
  if (gobanState[location] != EMPTY || location == koLocation)
    return false;
  // Opponent colour: 3 - 1 = 2 and 3 - 2 = 1.
  const StoneColor O = 3 - playerColor;
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    if (gobanState[n] != O)
      continue;
    // Either engine may report the neighbouring string in atari; each is asked only when it is on.
    if (isStringInformationOn && stringInformation.stringLiberty[stringInformation.stringNumber[n]] == 1)
      return true;
    if (isCFGOn && cfgLibertiesAt(n) == 1)
      return true;
  }
  return false;
}

bool Goban::isKoLikeCapture(Location location) const
{
  const StoneColor O = 3 - playerColor;
  int captured = 0;
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    int s = gobanState[n];
    if (s == BORDER)
      continue;
    // Any empty or own-colour neighbour ends the test with false; border sides are skipped.
    if (s != O)
      return false;
    StringNumber str = stringInformation.stringNumber[n];
    if (stringInformation.stringLiberty[str] == 1)
      captured += stringInformation.stringLength[str];
  }
  // True only when exactly one stone would be captured: a lone opponent stone in atari gives 1,
  // while an atari string of two stones gives 2 and false.
  return captured == 1;
}

int Goban::captureSize(Location location) const
{
  const StoneColor O = 3 - playerColor;
  int size = 0;
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    if (gobanState[n] != O)
      continue;
    StringNumber str = stringInformation.stringNumber[n];
    // Adds the length of each neighbouring opponent string with one liberty, that is, the stones
    // this move takes; 0 means nothing is captured.
    if (stringInformation.stringLiberty[str] == 1)
      size += stringInformation.stringLength[str];
  }
  return size;
}

bool Goban::isCaptureMove(const Location& location) const { return captureSize(location) != 0; }

bool Goban::capturesLoneStone(Location location) const
{
  if (gobanState[location] != EMPTY)
    return false;
  const StoneColor O = 3 - playerColor;
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    if (gobanState[n] != O)
      continue;
    StringNumber str = stringInformation.stringNumber[n];
    // Only single-stone strings in atari count.
    if (stringInformation.stringLiberty[str] != 1 || stringInformation.stringLength[str] != 1)
      continue;
    // A lone stone has no neighbour of its own colour, so only a border neighbour shelters it: the
    // capture counts only for a stone off the first line.
    bool sheltered = false;
    for (int e = 0; e < 4; e++) {
      int s = gobanState[n + direction(e)];
      if (s == O || s == BORDER)
        sheltered = true;
    }
    if (!sheltered)
      return true;
  }
  return false;
}

Location Goban::getLongestAdjacentString(Location location, StoneColor color) const
{
  // The strings looked at have the colour opposite to color: BLACK searches white strings.
  const StoneColor C = 3 - color;
  Location best = 0;
  int bestLength = 0;
  auto consider = [&](Location center) {
    for (int d = 0; d < 4; d++) {
      Location n = center + direction(d);
      if (gobanState[n] != C)
        continue;
      int length = stringInformation.stringLength[stringInformation.stringNumber[n]];
      // Only a strictly longer string wins, so ties keep the first one found; best is one stone of
      // it, or 0 when there is none.
      if (best == 0 || length > bestLength) {
        best = n;
        bestLength = length;
      }
    }
  };
  if (gobanState[location] == EMPTY) {
    consider(location);
  } else {
    // For a stone, the neighbours of every stone of its string are scanned.
    const FastSmallVector<int, true>& stones = stringInformation.stringPositions[stringInformation.stringNumber[location]];
    for (int i = 0; i < stones.size(); i++)
      consider(stones[i]);
  }
  return best;
}

double Goban::distanceToNearestString(Location location) const
{
  const int s = widthOfGoban + 2;
  // The start value is larger than any distance on the board.
  double d = 100000;
  for (StringNumber str = 1; str <= stringInformation.maxNumberOfString; str++) {
    if (stringInformation.stringLength[str] <= 0)
      continue;
    Location first = stringInformation.stringPositions[str][0];
    int dr = location / s - first / s, dc = location % s - first % s;
    // Each string is measured from its first stone only, minus 2: an adjacent stone gives 1 - 2 =
    // -1, and a stone three points away on the same row gives 3 - 2 = 1.
    d = std::min(d, std::sqrt((double)(dr * dr + dc * dc)) - 2);
  }
  const int row = location / s - 1, column = location % s - 1;
  // The edge terms cap the result, so a point far from every string still gets its distance to an
  // edge.
  d = std::min(d, (double)std::abs(row));
  d = std::min(d, (double)std::abs(row - widthOfGoban));
  d = std::min(d, (double)std::abs(column));
  d = std::min(d, (double)std::abs(column - heightOfGoban));
  return d;
}

bool Goban::isNeighbourStringOnBorder(Location location, StoneColor color) const
{
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    if (gobanState[n] == color && isStringOnBorder(n))
      return true;
  }
  return false;
}

bool Goban::isSavingStoneMove(Location location) const
{
  // This is the shared underAtariStringsFirstPosition buffer, which each call here and in
  // getSavingMovesOfLastMoveAtari overwrites, so its contents can't be kept across calls.
  FastSmallVector<int, true>& strings = underAtariStringsFirstPosition;
  strings.clear();
  locationInformation.isAtariNear(location, strings);
  for (int i = 0; i < strings.size(); i++) {
    Location savingMove = 0;
    // The first choice is a capture that frees the string, accepted only if it is this very point
    // and inside the range.
    if (locationInformation.getEatingMoveToSaveString(strings[i], savingMove)) {
      ZK_ASSERT(isLegal(savingMove));
      if (isInRangeLocation(savingMove) && savingMove == location)
        return true;
    }
    // Otherwise the string's liberty, which the assertion requires to be location, is accepted if
    // it is in range, legal and reasonable.
    savingMove = stringInformation.getOneLibertyOfString(strings[i]);
    ZK_ASSERT(savingMove==location);
    if (isInRangeLocation(location) && isLegal(location) && locationInformation.isReasonableMove(location))
      return true;
  }
  return false;
}

int Goban::getUniqueNeighbourColour(Location location) const
{
  bool black = false, white = false;
  for (int d = 0; d < 4; d++) {
    int s = gobanState[location + direction(d)];
    if (s == BLACK) black = true;
    else if (s == WHITE) white = true;
  }
  if (black && !white) return BLACK;
  if (white && !black) return WHITE;
  // 0 when there are no stone neighbours or both colours are present.
  return 0;
}

int Goban::nbCandidateMoves() const { return freeLocationCount(); }

bool Goban::noEatingLocation() const
{
  return gobanLists.blackEatingLocation.size() == 0 && gobanLists.whiteEatingLocation.size() == 0;
}

void Goban::setStone(Location location, StoneColor color, bool force)
{
  int s = gobanState[location];
  // Border cells are never overwritten, and a stone only with force.
  if (s == EMPTY || ((s == BLACK || s == WHITE) && force)) {
    gobanState[location] = color;
    // The strings, lists and key no longer describe the board until it is recalculated.
    gobanKeyUpdated = false;
    locationInformation.reset();
  }
}

int Goban::sizeOfStringPutInAtari(const Location& location) const
{
  const StoneColor O = 3 - playerColor;
  for (int d = 0; d < 4; d++) {
    Location n = location + direction(d);
    if (gobanState[n] != O)
      continue;
    StringNumber str = stringInformation.stringNumber[n];
    // Gives the length of the first opponent neighbour string with exactly two liberties, which
    // this move leaves in atari, not of the largest such string.
    if (stringInformation.stringLiberty[str] == 2)
      return stringInformation.stringLength[str];
  }
  return 0;
}

bool Goban::isEatingMoveWithFreeNeighbours(const Location& location) const
{
  if (location == PASSMOVE)
    return false;
  int empties = 0;
  for (int d = 0; d < 4; d++)
    if (gobanState[location + direction(d)] == EMPTY)
      empties++;
  // Three or more empty neighbours leave at most one stone neighbour, so any capture involves that
  // single adjacent string.
  if (empties < 3)
    return false;
  return locationInformation.isEatingMove(location);
}

bool Goban::noCandidateLocation() const
{
  // The self-kill lists count as candidates too.
  return gobanLists.freeLocation.size() == 0 && gobanLists.blackSelfKillLocation.size() == 0 &&
         gobanLists.whiteSelfKillLocation.size() == 0;
}

bool Goban::isEyeLocation(Location location) const { return gobanLists.eyeLocation.isLocationIn(location); }

Location Goban::randomOpeningRangeLocation() const
{
  const LongLocationList& range = gobanLists.openingRangeLocation;
  ZK_ASSERT(range.size() > 0);
  return range[GoTools::zelkRand(range.size())];
}

void Goban::getStoneBitmap(Bitmap& bitmap) const
{
  GobanBitmap::clear(bitmap);
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      int s = getStateAt(r, c);
      if (s == BLACK || s == WHITE)
        GobanBitmap::setBitValue(bitmap, r, c, true);
    }
}

Bitmap Goban::locationsToBitmap(const std::vector<Location>& locations) const
{
  Bitmap bitmap;
  GobanBitmap::clear(bitmap);
  for (Location p : locations)
    GobanBitmap::setBitValue(bitmap, row(p), column(p), true);
  return bitmap;
}

std::vector<Location> Goban::getOneLocationPerString() const
{
  std::vector<Location> result;
  for (StringNumber s = 1; s <= stringInformation.maxNumberOfString; s++) {
    const FastSmallVector<int, true>& stones = stringInformation.stringPositions[s];
    // Skips empty slots and slots whose first stone now carries another string number.
    if (stones.size() == 0 || stringInformation.stringNumber[stones[0]] != s)
      continue;
    int color = gobanState[stones[0]];
    // The sign encodes the colour: black strings as +Location and white strings as -Location.
    if (color == BLACK)
      result.push_back(stones[0]);
    else if (color == WHITE)
      result.push_back(-stones[0]);
    else
      ZK_ASSERT(0);
  }
  return result;
}

// showStrings is not const on StringInformation, hence the cast.
void Goban::showStrings() const { const_cast<StringInformation&>(stringInformation).showStrings(); }

// ---- Candidate lists ----

std::vector<Location> Goban::getNotUselessMoves() const
{
  return pointsWhere(*this, 0, [&](Location p) { return isNotUseless(p); });
}

std::vector<Location> Goban::getLegalMoves() const
{
  return pointsWhere(*this, 0, [&](Location p) { return isLegal(p); });
}

std::vector<Location> Goban::getFreeLocations() const
{
  const LongLocationList& free = gobanLists.freeLocation;
  // Copies the first size() entries of the list's storage.
  return std::vector<Location>(free.locationList.data, free.locationList.data + free.size());
}

bool Goban::noMoreUsefulMove() const
{
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++)
      if (isNotUseless(indexOnArray(r, c)))
        return false;
  return true;
}

void Goban::showNotUselessMoves() const
{
  std::vector<Location> moves = getNotUselessMoves();
  GoTools::print("%d legal and no-useless moves:", (int)moves.size());
  for (Location p : moves)
    textModeShowPosition(p);
  GoTools::print("\n");
}

std::vector<Location> Goban::getYoseOnSideMoves() const
{
  std::vector<Location> moves;
  auto consider = [&](int r, int c, int side) {
    Location p = indexOnArray(r, c);
    if (isNotUseless(p) && locationInformation.isYoseOnSide(p, side))
      moves.push_back(p);
  };
  // Corners are left out; side numbers follow getSide: 0 top, 1 right, 2 bottom, 3 left.
  for (int c = 1; c <= widthOfGoban - 2; c++) {
    consider(0, c, 0);
    consider(heightOfGoban - 1, c, 2);
  }
  for (int r = 1; r <= heightOfGoban - 2; r++) {
    consider(r, widthOfGoban - 1, 1);
    consider(r, 0, 3);
  }
  return moves;
}

std::vector<Location> Goban::getCutPatternMoves() const
{
  // Moves that put the mover's own stones in atari are dropped.
  return pointsWhere(*this, 0, [&](Location p) {
    return isNotUseless(p) &&
           locationInformation.isSelfAtari(p) == 0 &&
           locationInformation.isCutPattern(p);
  });
}

std::vector<Location> Goban::getCutPattern2Moves() const
{
  return pointsWhere(*this, 0, [&](Location p) {
    return isNotUseless(p) &&
           locationInformation.isSelfAtari(p) == 0 &&
           locationInformation.isCutPattern2(p);
  });
}

std::vector<Location> Goban::getHanePatternMoves() const
{
  // Margin 1 leaves out the first line.
  return pointsWhere(*this, 1, [&](Location p) {
    return isNotUseless(p) && locationInformation.isHanePattern(p);
  });
}

std::vector<Location> Goban::getEdgePatternMoves() const
{
  return pointsWhere(*this, 1, [&](Location p) {
    return isNotUseless(p) &&
           locationInformation.isSelfAtari(p) == 0 &&
           locationInformation.isEdgePattern(p);
  });
}

std::vector<Location> Goban::getSelfAtariMoves() const
{
  // There is no legality filter: every point that the tactical test flags is returned.
  return pointsWhere(*this, 0, [&](Location p) { return locationInformation.isSelfAtari(p) != 0; });
}

FastSmallVector<int, true> Goban::getSavingMovesOfLastMoveAtari() const
{
  FastSmallVector<int, true> result;
  // 0 means the last move was a pass or no move has been played.
  if (lastPlayedMove == 0)
    return result;
  FastSmallVector<int, true>& strings = underAtariStringsFirstPosition;
  strings.clear();
  if (!locationInformation.isLastMoveAtari(strings))
    return result;
  for (int i = 0; i < strings.size(); i++) {
    Location move = 0;
    // A capturing escape comes first; otherwise the string's liberty, if it is legal and
    // reasonable.
    if (locationInformation.getEatingMoveToSaveString(strings[i], move)) {
      result.push_back(move);
      continue;
    }
    Location liberty = stringInformation.getOneLibertyOfString(strings[i]);
    if (isLegal(liberty) && locationInformation.isReasonableMove(liberty))
      result.push_back(liberty);
  }
  return result;
}

FastSmallVector<int, true> Goban::getSavingMoves() const
{
  FastSmallVector<int, true> result;
  if (lastPlayedMove == 0)
    return result;
  // Looks at the first eight direction offsets around the last move.
  for (int d = 0; d < 8; d++) {
    Location p = lastPlayedMove + direction(d);
    if (gobanState[p] == EMPTY && isNotUseless(p) && locationInformation.isSelfAtari(p) == 0)
      result.push_back(p);
  }
  return result;
}

} // namespace Zelk
