// Tactical component of a Goban: the legality test with its string preview, the uselessness (eye)
// rules, the eye re-check, self-ataris, and the atari, capture and saving queries.
#include "board/goban_zk.h"
#include "board/locationinformation_zk.h"
#include "board/stringinformation_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Orthogonal neighbours are the first four direction entries (W, N, E, S); diagonals the next four.
const int FIRST_DIAGONAL = 4;

} // namespace

// Judges whether the side to play (goban->playerColor) may play at location. It returns 0 when it
// may, -8 for a BORDER point, -1 for an occupied point, -3 when stringPreview finds the stone
// would have no liberty, and -2 for a retake at goban->koLocation. Through stringPreview it leaves
// the four adjacency lists describing this point. uselessnessTest and
// StringInformation::updateAfterMove read those lists, so it has to run for the point about to be
// played.
int LocationInformation::basicTest(Location location)
{
  ZK_ASSERT(location!=0);
  // Cleared first, so that every return, refused or not, leaves no ko point from an earlier call.
  nextKoLocation = 0;
  const int state = goban->gobanState[location];
  if (state == BORDER)
    return -8;
  if (state == BLACK || state == WHITE)
    return -1;
  if (!stringPreview(location, goban->gobanState.data(), goban->directionTable.data(), goban->playerColor))
    return -3;
  // A capture of one lone stone that leaves the new stone without any other liberty: a ko shape.
  if (freeAdjacentStrings.size() == 0 && deadAdjacentStrings.size() == 1 && friendAdjacentStrings.size() == 0 &&
      stringInformation->stringLength[stringInformation->stringNumber[deadAdjacentStrings[0]]] == 1) {
    // A retake at the point the goban holds as the ko is refused.
    if (location == goban->koLocation)
      return -2;
    // Otherwise the lone captured stone's point is kept as the ko point this move creates. For
    // example, a stone that takes one stone and has enemy or BORDER on its three other sides sets
    // nextKoLocation to the taken stone's point.
    nextKoLocation = deadAdjacentStrings[0];
  }
  return 0;
}

// Sorts the four orthogonal neighbours of location into four lists: free (empty), friend, enemy,
// and dead (enemy strings with one liberty, which the move takes). It returns whether a stone of
// player there would have a liberty: an empty neighbour, a capture, or a friend string with at
// least two liberties, which keeps one after location is filled. The result is cached on location
// and player only. A repeat call with the same pair returns the earlier answer and leaves the
// lists untouched, even if the board changed in between.
bool LocationInformation::stringPreview(Location location, const int* gobanState, const int* direction,
                                        StoneColor player)
{
  if (location == lastStringPreviewLocation && player == lastStringPreviewPlayer)
    return previewResult;
  lastStringPreviewLocation = location;
  lastStringPreviewPlayer = player;
  friendAdjacentStrings.clear();
  enemyAdjacentStrings.clear();
  deadAdjacentStrings.clear();
  freeAdjacentStrings.clear();
  int friendsWithTwoLiberties = 0, friendsWithMoreLiberties = 0;
  // Colours are coded so that 3 minus one colour gives the other.
  const StoneColor opponent = 3 - player;
  const int* number = stringInformation->stringNumber.data;
  const int* liberty = stringInformation->stringLiberty.data;
  for (int d = 0; d < 4; d++) {
    Location neighbour = location + direction[d];
    int state = gobanState[neighbour];
    if (state == EMPTY) {
      freeAdjacentStrings.push_back(neighbour);
    } else if (state == player) {
      friendAdjacentStrings.push_back(neighbour);
      // A friend string with a single liberty is counted in no tally: that liberty is location
      // itself, so joining it gives the new stone nothing.
      int libs = liberty[number[neighbour]];
      if (libs == 2)
        friendsWithTwoLiberties++;
      else if (libs > 2)
        friendsWithMoreLiberties++;
    } else if (state == opponent) {
      // A string touching location on two sides is listed twice here; StringInformation's
      // decreaseEnemyStringLiberties and eraseCapturedStrings each skip the repeat.
      enemyAdjacentStrings.push_back(neighbour);
      if (liberty[number[neighbour]] == 1)
        deadAdjacentStrings.push_back(neighbour);
    } else if (state != BORDER) {
      // Any state other than empty, the two colours and BORDER means a corrupt board, so the
      // position is dumped before the assertion.
      showStringPreviewError(location, gobanState, direction, player, neighbour);
      ZK_ASSERT(0);
    }
  }
  // Example: three sides held by enemy strings with two or more liberties and the fourth by BORDER
  // leave no free or dead entry and zero tallies. The result is false, and basicTest returns -3.
  previewResult = deadAdjacentStrings.size() > 0 || friendsWithTwoLiberties > 0 || friendsWithMoreLiberties > 0 ||
                  freeAdjacentStrings.size() > 0;
  return previewResult;
}

// Returns 0 when the move is kept, and -6 or -4 when the rules of the current uselessMode call it
// useless. The orthogonal picture comes from the lists of the latest stringPreview, so this
// assumes basicTest was just run for the same location and side. The diagonal picture is counted
// here as b BORDER, o own, x opponent and m empty diagonals.
int LocationInformation::uselessnessTest(Location location) const
{
  ZK_ASSERT(location!=0);
  const int* state = goban->gobanState.data();
  const StoneColor P = goban->playerColor, O = 3 - P;
  const int F = freeAdjacentStrings.size(), E = enemyAdjacentStrings.size();
  const int R = friendAdjacentStrings.size(), D = deadAdjacentStrings.size();
  int b = 0, o = 0, x = 0, m = 0;
  for (int d = FIRST_DIAGONAL; d < FIRST_DIAGONAL + 4; d++) {
    int s = state[location + goban->direction(d)];
    if (s == BORDER) b++;
    else if (s == P) o++;
    else if (s == O) x++;
    else if (s == EMPTY) m++;
  }
  switch (uselessMode) {
  case 0:
  case 4:
  case 5: {
    // In modes 0, 4 and 5, a capture or two empty neighbours always keeps the move.
    if (D > 0 || F > 1)
      return 0;
    // Beside enemy stones, a friend neighbour, or an enemy string at two liberties that this move
    // would put in atari, also keeps it.
    if (E > 0) {
      if (R > 0)
        return 0;
      for (int i = 0; i < E; i++)
        if (stringInformation->stringLiberty[stringInformation->stringNumber[enemyAdjacentStrings[i]]] == 2)
          return 0;
    }
    if (F == 0) {
      // With no empty neighbour the diagonals decide. An edge point (b == 2) whose two inner
      // diagonals are own stones has o == 2 and gives -6. A centre point (b == 0) with two
      // opponent diagonals and at most two own ones gives 0.
      bool eye = (o >= 3 && b == 0) || (o == 2 && b == 2) || (o == 1 && b == 3) || (b == 0 && x <= 1) ||
                 (o == 1 && m == 1 && b == 2) || (b == 3 && m == 1);
      return eye ? -6 : 0;
    }
    // F == 1
    if (uselessMode == 4)
      return 0;
    // From here exactly one neighbour is empty; mode 4 keeps every such move, and modes 0 and 5
    // differ only in the code they return.
    const int useless = uselessMode == 0 ? -4 : -6;
    bool match;
    // Without enemy neighbours, the other sides are own stones or BORDER. With them there is no
    // friend neighbour, and each enemy string has three or more liberties, since the atari and
    // two-liberty cases already returned.
    if (E == 0)
      match = (b == 0 && x <= 1) || b == 1 || (b == 2 && x == 0) || (b == 3 && m != 1 && x != 1);
    else
      match = (x >= 3 && b == 0) || (b == 2 && m + x == 2) || (b == 3 && (x == 1 || m == 1));
    return match ? useless : 0;
  }
  // Modes 1 and 3 consider only points whose orthogonal neighbours are all own stones or BORDER,
  // and then count opponent diagonals. None gives -6, two or more give 0, and exactly one gives -6
  // only away from the edge.
  case 1:
  case 3: {
    if (D != 0 || F != 0 || E != 0)
      return 0;
    if (x >= 2)
      return 0;
    if (x == 0)
      return -6;
    // When isOutsideStrange is set, the edge is recognised by a BORDER point among all eight
    // neighbours rather than by coordinates.
    if (goban->isOutsideStrange) {
      for (int d = 0; d < 8; d++)
        if (state[location + goban->direction(d)] == BORDER)
          return 0;
      return -6;
    }
    // Otherwise a point on the first or last row or column counts as edge; xLocation_ is compared
    // with the height and yLocation_ with the width.
    int row = GobanLocation::xLocation_[location], column = GobanLocation::yLocation_[location];
    if (row == 0 || row == goban->heightOfGoban - 1 || column == 0 || column == goban->widthOfGoban - 1)
      return 0;
    return -6;
  }
  // Mode 2 asks for the same enclosure but reads the diagonals differently. A point with two or
  // more BORDER diagonals and an own diagonal is kept, and with one opponent diagonal any BORDER
  // diagonal keeps it. A corner point (three BORDER diagonals) whose inner diagonal is empty gives
  // -6.
  case 2:
    if (D != 0 || F != 0 || E != 0)
      return 0;
    if (x >= 2)
      return 0;
    if (b >= 2 && o >= 1)
      return 0;
    if (x == 0)
      return -6;
    if (b >= 1)
      return 0;
    return -6;
  default:
    // An unknown mode asserts and then falls through to 0.
    ZK_ASSERT(0);
  }
  return 0;
}

// Re-checks a point listed in gobanLists.eyeLocation (asserted). If a stone now occupies it, the
// board is dumped, the point dropped from the list and true returned. Otherwise the result is true
// when an own stone is met among the orthogonal neighbours before any opponent stone. Failing
// that, the diagonals decide: false with two own diagonals, or with one own and two BORDER
// diagonals (an edge point), and true otherwise.
bool LocationInformation::isStillEye(Location location) const
{
  const int* state = goban->gobanState.data();
  if (state[location] == BLACK || state[location] == WHITE) {
    goban->textModeShowGoban(0, false, nullptr, false);
    goban->textModeShowPosition(location);
    goban->showLocationLists();
    GoTools::print("is Still Eye BUG!!!\n");
    goban->gobanLists.eyeLocation.deleteLocation(location);
    return true;
  }
  ZK_ASSERT(goban->gobanLists.eyeLocation.isLocationIn(location));
  const StoneColor P = goban->playerColor, O = 3 - P;
  for (int d = 0; d < 4; d++) {
    int s = state[location + goban->direction(d)];
    if (s == P)
      return true;
    if (s == O)
      break;
  }
  int own = 0, edge = 0;
  for (int d = FIRST_DIAGONAL; d < FIRST_DIAGONAL + 4; d++) {
    int s = state[location + goban->direction(d)];
    // A diagonal state outside 0 to 3 means a corrupt board.
    if (s < 0 || s > 3)
      ZK_ASSERT(0);
    if (s == P) own++;
    else if (s == BORDER) edge++;
  }
  if (own >= 2 || (own >= 1 && edge >= 2))
    return false;
  return true;
}

// Returns 0 when playing location is not judged a self-atari, otherwise the number of stones left
// in atari: the new stone plus every joined friend string. More than one empty neighbour, a friend
// string with three or more liberties, or (below isSelfAtariMode 2) a capture rules it out.
// One-liberty friend strings lose their last liberty to this move and are always added.
// Two-liberty strings are added once each and kept in twoLibertyStrings for the checks below.
int LocationInformation::isSelfAtari(const Location& location) const
{
  const int* state = goban->gobanState.data();
  const int* number = stringInformation->stringNumber.data;
  const int* liberty = stringInformation->stringLiberty.data;
  const int* length = stringInformation->stringLength.data;
  const StoneColor P = goban->playerColor, O = 3 - P;
  int empties = 0;
  for (int d = 0; d < 4; d++)
    if (state[location + goban->direction(d)] == EMPTY)
      empties++;
  if (empties > 1)
    return 0;
  twoLibertyStrings.clear();
  // Starts at 1 for the new stone itself.
  int stones = 1;
  Location firstFreeLocation = 0;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    int s = state[n];
    if (s == EMPTY) {
      if (firstFreeLocation == 0)
        firstFreeLocation = n;
    } else if (s == P) {
      StringNumber str = number[n];
      int libs = liberty[str];
      if (libs > 2)
        return 0;
      if (libs == 1) {
        stones += length[str];
      } else if (libs == 2) {
        bool listed = false;
        for (int i = 0; i < twoLibertyStrings.size(); i++)
          if (twoLibertyStrings[i] == str)
            listed = true;
        if (!listed) {
          stones += length[str];
          twoLibertyStrings.push_back(str);
        }
      }
    } else if (s == O && liberty[number[n]] == 1) {
      // The first capturable opponent string ends the scan. Below mode 2 the move is kept; from
      // mode 2 it counts as a one-stone self-atari only when location has no empty neighbour.
      if (isSelfAtariMode < 2)
        return 0;
      return empties == 0 ? 1 : 0;
    }
  }
  // With no empty neighbour, the merged string's liberties are those of the two-liberty strings
  // other than location. It ends in atari only when all of them share the same two. Example:
  // strings of 2 and 3 stones, both with liberties location and q, return 1 + 2 + 3 = 6. Comparing
  // each listed string with the next covers all, since equal pairs chain.
  if (empties == 0) {
    for (int i = 0; i + 1 < twoLibertyStrings.size(); i++)
      if (!stringInformation->areTwoStringsSharingTheSameTwoLiberties(twoLibertyStrings[i], twoLibertyStrings[i + 1]))
        return 0;
    return stones;
  }
  // With one empty neighbour and no two-liberty friend, that empty point is the only liberty the
  // new string keeps.
  if (twoLibertyStrings.size() == 0)
    return stones;
  ZK_ASSERT(firstFreeLocation!=0);
  // Otherwise stones is returned as soon as the empty neighbour touches a listed string. That
  // point is then already that string's second liberty, so the merge gains no liberty there.
  for (int i = 0; i < twoLibertyStrings.size(); i++)
    for (int d = 0; d < 4; d++)
      if (number[firstFreeLocation + goban->direction(d)] == twoLibertyStrings[i])
        return stones;
  return 0;
}

// Rejects self-ataris; on a point isOnBorder accepts, the answer is left to isConnectionMove.
bool LocationInformation::isReasonableMove(const Location& location) const
{
  if (isSelfAtari(location) != 0)
    return false;
  if (isOnBorder(location))
    return isConnectionMove(location);
  return true;
}

namespace {

// Appends the orthogonal neighbours of center holding color whose string has exactly libs liberties.
void appendNeighboursWithLiberties(const Goban& goban, Location center, StoneColor color, int libs,
                                   FastSmallVector<int, true>& out)
{
  const StringInformation& strings = goban.stringInformation;
  for (int d = 0; d < 4; d++) {
    // A string touching center on two sides is appended twice, once per side.
    Location n = center + goban.direction(d);
    if (goban.gobanState[n] == color && strings.stringLiberty[strings.stringNumber[n]] == libs)
      out.push_back(n);
  }
}

} // namespace

// Lists the side to play's stones next to goban->lastPlayedMove whose string has one liberty. The
// vector must come in empty, and a lastPlayedMove of 0 is taken as no move.
bool LocationInformation::isLastMoveAtari(FastSmallVector<int, true>& underAtariStringsFirstPosition) const
{
  ZK_ASSERT(underAtariStringsFirstPosition.size() == 0);
  Location last = goban->lastPlayedMove;
  if (last == 0)
    return false;
  appendNeighboursWithLiberties(*goban, last, goban->playerColor, 1, underAtariStringsFirstPosition);
  return underAtariStringsFirstPosition.size() > 0;
}

// Same query around any location, with 0 again meaning nothing to look at.
bool LocationInformation::isAtariNear(Location location, FastSmallVector<int, true>& underAtariStringsFirstPosition) const
{
  ZK_ASSERT(underAtariStringsFirstPosition.size() == 0);
  if (location == 0)
    return false;
  appendNeighboursWithLiberties(*goban, location, goban->playerColor, 1, underAtariStringsFirstPosition);
  return underAtariStringsFirstPosition.size() > 0;
}

// Same as isAtariNear but for own strings with exactly two liberties, one move from atari.
bool LocationInformation::isBeforeAtariNear(Location location,
                                            FastSmallVector<int, true>& underAtariStringsFirstPosition) const
{
  ZK_ASSERT(underAtariStringsFirstPosition.size() == 0);
  if (location == 0)
    return false;
  appendNeighboursWithLiberties(*goban, location, goban->playerColor, 2, underAtariStringsFirstPosition);
  return underAtariStringsFirstPosition.size() > 0;
}

// Looks location up in the eating list of the colour not to play: the white list when black is to
// play, the black list otherwise.
bool LocationInformation::isEatingLocation(const Location& location) const
{
  LocationList& opponentEating =
      goban->playerColor == BLACK ? goban->gobanLists.whiteEatingLocation : goban->gobanLists.blackEatingLocation;
  return opponentEating.isLocationIn(location);
}

// For an empty location, an orthogonal opponent string with one liberty has location as that
// liberty, so playing there captures it.
bool LocationInformation::isEatingMove(const Location& location) const
{
  const StoneColor O = 3 - goban->playerColor;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] == O && stringInformation->stringLiberty[stringInformation->stringNumber[n]] == 1)
      return true;
  }
  return false;
}

// Returns the first orthogonal opponent stone whose string has two liberties, which the move would
// put in atari, or 0 when there is none.
Location LocationInformation::getAtariMoveTarget(const Location& location) const
{
  const StoneColor O = 3 - goban->playerColor;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] == O && stringInformation->stringLiberty[stringInformation->stringNumber[n]] == 2)
      return n;
  }
  return 0;
}

// Finds a string of color in atari next to an empty, non-ko location and stores its number in out.
// The liberty count comes from StringInformation when isStringInformationOn is set; the CFG tables
// are tried next when isCFGOn is set, and with both off the answer is false. Whenever
// isStringInformationOn is set, out holds a StringInformation number.
bool LocationInformation::getUnderAtariStringNumber(const Location& location, StoneColor color, StringNumber& out) const
{
  if (goban->gobanState[location] != EMPTY || location == goban->koLocation)
    return false;
  if (!goban->isStringInformationOn && !goban->isCFGOn)
    return false;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] != color)
      continue;
    if (goban->isStringInformationOn && stringInformation->stringLiberty[stringInformation->stringNumber[n]] == 1) {
      out = stringInformation->stringNumber[n];
      return true;
    }
    if (goban->isCFGOn && goban->cfgLibertiesAt(n) == 1) {
      out = goban->isStringInformationOn ? stringInformation->stringNumber[n] : goban->cfgStringNumberAt(n);
      return true;
    }
  }
  return false;
}

// Looks around every stone of the string holding stone, which must be a stone, for an adjacent
// enemy string in atari. On success it returns that string's length, with out set to its liberty,
// the capturing move. A capture whose liberty is goban->koLocation is skipped and the search goes
// on. out keeps the last liberty written, so it can hold the ko point when 0 is returned.
int LocationInformation::getEatingMoveToSaveStringSize(const Location& stone, Location& out) const
{
  const StringInformation& strings = *stringInformation;
  const StoneColor enemy = 3 - goban->gobanState[stone];
  const FastSmallVector<int, true>& stones = strings.stringPositions[strings.stringNumber[stone]];
  for (int i = 0; i < stones.size(); i++)
    for (int d = 0; d < 4; d++) {
      Location n = stones[i] + goban->direction(d);
      if (goban->gobanState[n] != enemy)
        continue;
      StringNumber s = strings.stringNumber[n];
      if (strings.stringLiberty[s] != 1)
        continue;
      out = strings.getOneLibertyOfString(n);
      if (out != goban->koLocation)
        return strings.stringLength[s];
    }
  return 0;
}

bool LocationInformation::getEatingMoveToSaveString(const Location& stone, Location& out) const
{
  return getEatingMoveToSaveStringSize(stone, out) > 0;
}

// Looks in the side to play's eating list for a capture next to the string at stone; an empty list
// gives false, and strings of one or two stones use the plain search. Entries where no opponent
// string is in atari are pruned from the list as they are met. The first capture adjacent to the
// saved string whose length doubled stays under the saved string's liberties wins. Example: with 5
// liberties, a 2-stone capture passes (4 < 5) and a 3-stone one does not (6). The plain search is
// the last resort.
bool LocationInformation::getEatingMoveToSaveLongString(const Location& stone, Location& out) const
{
  LocationList& own =
      goban->playerColor == BLACK ? goban->gobanLists.blackEatingLocation : goban->gobanLists.whiteEatingLocation;
  if (own.size() == 0)
    return false;
  StringNumber saved = stringInformation->stringNumber[stone];
  if (stringInformation->stringLength[saved] <= 2)
    return getEatingMoveToSaveString(stone, out);
  const StoneColor O = 3 - goban->playerColor;
  for (int i = 0; i < own.size();) {
    Location point = own[i];
    StringNumber capturable = 0;
    if (!getUnderAtariStringNumber(point, O, capturable)) {
      own.deleteLocation(point); // the last entry took its place
      continue;
    }
    if (2 * stringInformation->stringLength[capturable] < stringInformation->stringLiberty[saved] &&
        stringInformation->areTwoStringsAdjacent(capturable, saved)) {
      out = point;
      return true;
    }
    i++;
  }
  return getEatingMoveToSaveString(stone, out);
}

// Finds one stone of the side to play next to goban->lastPlayedMove whose string has one liberty.
bool LocationInformation::getOwnStringInAtariNextToLastMove(Location& out) const
{
  Location last = goban->lastPlayedMove;
  if (last == 0)
    return false;
  for (int d = 0; d < 4; d++) {
    Location n = last + goban->direction(d);
    if (goban->gobanState[n] == goban->playerColor &&
        stringInformation->stringLiberty[stringInformation->stringNumber[n]] == 1) {
      out = n;
      return true;
    }
  }
  return false;
}

// Returns that string's only liberty, or 0 when no such string exists.
Location LocationInformation::getSavingMoveAfterLastMoveAtari() const
{
  Location stone = 0;
  if (!getOwnStringInAtariNextToLastMove(stone))
    return 0;
  return stringInformation->getOneLibertyOfString(stone);
}

// When the string at goban->lastPlayedMove has two liberties, both orthogonal to that stone, this
// picks which to play; move is the chosen point and other the liberty left. escapeValue(y) scores
// y, ignoring lastPlayedMove: 1 per empty neighbour, each O string's liberties minus one, and 1
// per P string in atari. A liberty scoring at most 2 makes the other liberty a candidate. Example:
// a1 with two empty neighbours and nothing else scores 2, so a2 is a candidate.
bool LocationInformation::getAtariMoveOnLastMoveString(Location& move, Location& other) const
{
  const Location last = goban->lastPlayedMove;
  if (last == 0)
    return false;
  const int* state = goban->gobanState.data();
  const StringInformation& strings = *stringInformation;
  if (state[last] != BLACK && state[last] != WHITE)
    return false;
  if (strings.stringLiberty[strings.stringNumber[last]] != 2)
    return false;
  Location liberties[4];
  int nbLiberties = 0;
  for (int d = 0; d < 4; d++) {
    Location n = last + goban->direction(d);
    if (state[n] == EMPTY)
      liberties[nbLiberties++] = n;
  }
  // Both liberties must touch the last stone itself; otherwise nothing is proposed.
  if (nbLiberties != 2)
    return false;
  const StoneColor P = goban->playerColor, O = 3 - P;
  auto escapeValue = [&](Location y) {
    int value = 0;
    for (int d = 0; d < 4; d++) {
      Location n = y + goban->direction(d);
      if (n == last)
        continue;
      int s = state[n];
      if (s == EMPTY)
        value += 1;
      else if (s == O)
        value += strings.stringLiberty[strings.stringNumber[n]] - 1;
      else if (s == P && strings.stringLiberty[strings.stringNumber[n]] == 1)
        value += 1;
    }
    return value;
  };
  const Location a1 = liberties[0], a2 = liberties[1];
  Location candidates[2];
  int nbCandidates = 0;
  if (escapeValue(a1) <= 2)
    candidates[nbCandidates++] = a2;
  if (escapeValue(a2) <= 2)
    candidates[nbCandidates++] = a1;
  if (nbCandidates == 0)
    return false;
  // A single candidate is played, and other is the liberty whose escapeValue was low.
  if (nbCandidates == 1) {
    move = candidates[0];
    other = move == a1 ? a2 : a1;
    return true;
  }
  // With both as candidates, prefer the one with more empty neighbours. Next prefer the lower
  // liberty count of the own string seen last around it (100 when none), and finally a coin toss
  // from zelkRand(2).
  int k[2], w[2];
  for (int i = 0; i < 2; i++) {
    k[i] = 0;
    w[i] = 100;
    for (int d = 0; d < 4; d++) {
      Location n = candidates[i] + goban->direction(d);
      if (state[n] == EMPTY)
        k[i]++;
      else if (state[n] == P)
        w[i] = strings.stringLiberty[strings.stringNumber[n]];
    }
  }
  int chosen;
  if (k[0] != k[1])
    chosen = k[0] > k[1] ? 0 : 1;
  else if (w[0] != w[1])
    chosen = w[0] < w[1] ? 0 : 1;
  else
    chosen = GoTools::zelkRand(2);
  move = candidates[chosen];
  other = candidates[1 - chosen];
  return true;
}

// Returns the summed length of the first two distinct own strings touching location, or 0 when
// fewer than two distinct ones touch it; a third string is not added.
int LocationInformation::sizeOfConnectedStrings(const Location& location) const
{
  const StoneColor P = goban->playerColor;
  StringNumber first = 0;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] != P)
      continue;
    StringNumber s = stringInformation->stringNumber[n];
    if (first == 0)
      first = s;
    else if (s != first)
      return stringInformation->stringLength[first] + stringInformation->stringLength[s];
  }
  return 0;
}

// Debug dump called by stringPreview before its assertion, ending with every cell of the state
// array on its own line.
void LocationInformation::showStringPreviewError(Location location, const int* gobanState, const int* direction,
                                                 StoneColor player, Location neighbour) const
{
  goban->textModeShowPosition(location);
  goban->textModeShowPosition(neighbour);
  GoTools::print("%d %d\n", neighbour, location);
  GoTools::print("%d %d\n", gobanState[neighbour], stringInformation->stringNumber[neighbour]);
  goban->textModeShowGoban(0, false, nullptr, false);
  for (int i = 0; i < (int)goban->gobanState.size(); i++)
    GoTools::print("%i\n", gobanState[i]);
}

} // namespace Zelk
