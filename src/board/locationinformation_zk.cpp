// Tactical component of a Goban: 3x3 shapes and neighbourhood tests.
#include "board/locationinformation_zk.h"

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// A single value shared by every LocationInformation; setIsSelfAtariMode writes it and
// isConnectionMove reads it.
int isSelfAtariMode = 0;

namespace {

// Direction-table index of each cell of the unrotated 3x3 window (-1: the point itself).
const int cellDirection[9] = {5, 1, 4, 0, -1, 2, 6, 3, 7};
// Cell placed at each window position under the eight symmetries.
const int symmetryCells[8][9] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8}, // identity
    {2, 1, 0, 5, 4, 3, 8, 7, 6}, // mirror left-right
    {0, 3, 6, 1, 4, 7, 2, 5, 8}, // transpose
    {2, 5, 8, 1, 4, 7, 0, 3, 6}, // quarter turn
    {6, 7, 8, 3, 4, 5, 0, 1, 2}, // mirror top-bottom
    {8, 7, 6, 5, 4, 3, 2, 1, 0}, // half turn
    {8, 5, 2, 7, 4, 1, 6, 3, 0}, // anti-transpose
    {6, 3, 0, 7, 4, 1, 8, 5, 2}, // quarter turn the other way
};

} // namespace

// The window table stays zeroed here, so the shape tests need initiate() once the owner's
// direction table exists.
LocationInformation::LocationInformation(Goban* owner)
  : nextKoLocation(0), goban(owner), stringInformation(owner ? &owner->stringInformation : nullptr),
    lastStringPreviewLocation(-1), previewResult(false), directionTRotation{}, rotationIndex{0, 3, 5, 7}
{
  // Each preview list starts with four zero entries rather than empty.
  friendAdjacentStrings.currentSize = 4;
  enemyAdjacentStrings.currentSize = 4;
  deadAdjacentStrings.currentSize = 4;
  freeAdjacentStrings.currentSize = 4;
  for (int i = 0; i < 4; i++)
    friendAdjacentStrings.data[i] = enemyAdjacentStrings.data[i] = deadAdjacentStrings.data[i] =
        freeAdjacentStrings.data[i] = 0;
}

// Under symmetry s, window position k reads cell symmetryCells[s][k] of the unrotated window,
// turned into a direction offset; the centre maps to offset 0. For example, position 1 (top
// middle) reads direction(1) under s=0, direction(2) under s=3, direction(3) under s=5 and
// direction(0) under s=7, which is why rotationIndex holds 0, 3, 5, 7.
void LocationInformation::initiate()
{
  for (int s = 0; s < 8; s++)
    for (int k = 0; k < 9; k++) {
      int d = cellDirection[symmetryCells[s][k]];
      directionTRotation[s][k] = d < 0 ? 0 : goban->direction(d);
    }
  // The same values the constructor sets.
  rotationIndex[0] = 0;
  rotationIndex[1] = 3;
  rotationIndex[2] = 5;
  rotationIndex[3] = 7;
}

void LocationInformation::reset()
{
  lastStringPreviewLocation = -1;
  previewResult = false;
}

void LocationInformation::setIsSelfAtariMode(int mode)
{
  isSelfAtariMode = mode;
}

int LocationInformation::windowColor(const Location& location, int s, int k) const
{
  return goban->gobanState[location + directionTRotation[s][k]];
}

bool LocationInformation::isCutPattern(const Location& location) const
{
  const int* state = goban->gobanState.data();
  // Stones are 1 and 2, so 3 - P gives the other stone colour.
  StoneColor P = goban->playerColor, O = 3 - P;
  int n[4];
  for (int d = 0; d < 4; d++)
    n[d] = state[location + goban->direction(d)];
  // First test: own stones on two opposite sides and opponent stones on the other two.
  for (int i = 0; i < 4; i++)
    if (n[i] == P && n[(i + 2) % 4] == P && n[(i + 1) % 4] == O && n[(i + 3) % 4] == O)
      return true;
  // Second test, tried in four rotations: top and top-left have colours summing to 3, and left
  // equals top. The shape is excluded when the diagonal string is in atari, or when the top colour
  // recurs on the right with bottom empty, or on the bottom with right empty.
  for (int r = 0; r < 4; r++) {
    int s = rotationIndex[r];
    int c0 = windowColor(location, s, 0), c1 = windowColor(location, s, 1), c3 = windowColor(location, s, 3);
    int c5 = windowColor(location, s, 5), c7 = windowColor(location, s, 7);
    if (!opposed(c1, c0) || c3 != c1)
      continue;
    StringNumber corner = stringInformation->stringNumber[location + directionTRotation[s][0]];
    if (stringInformation->stringLiberty[corner] == 1)
      continue;
    if (c5 == c1 && c7 == 0)
      continue;
    if (c7 == c1 && c5 == 0)
      continue;
    return true;
  }
  return false;
}

bool LocationInformation::isHanePattern(const Location& location) const
{
  const int* state = goban->gobanState.data();
  // Counts the four neighbours that are not empty; border counts as occupied.
  int k = 0;
  for (int d = 0; d < 4; d++)
    if (state[location + goban->direction(d)] != 0)
      k++;
  if (k == 0 || k > 2)
    return false;
  // With two occupied neighbours, the first symmetry with empty right and bottom cells and top
  // plus top-left summing to 3 decides. It is a hane unless left repeats top.
  if (k == 2) {
    for (int s = 0; s < 8; s++) {
      int c0 = windowColor(location, s, 0), c1 = windowColor(location, s, 1);
      if (windowColor(location, s, 5) == 0 && windowColor(location, s, 7) == 0 && opposed(c1, c0))
        return windowColor(location, s, 3) != c1;
    }
    return false;
  }
  // With one occupied neighbour, the first symmetry with a non-empty top whose colour sums to 3
  // with top-left decides. A non-empty top-right unlike top-left makes it a hane only when the
  // side to play is not the top colour.
  for (int s = 0; s < 8; s++) {
    int c0 = windowColor(location, s, 0), c1 = windowColor(location, s, 1);
    if (c1 != 0 && opposed(c1, c0)) {
      int c2 = windowColor(location, s, 2);
      if (c2 != c0 && c2 != 0)
        return goban->playerColor != c1;
      return true;
    }
  }
  return false;
}

bool LocationInformation::isCutPattern2(const Location& location) const
{
  const int* state = goban->gobanState.data();
  // West-east or north-south neighbours summing to 3 rule the shape out at once.
  if (opposed(state[location + goban->direction(0)], state[location + goban->direction(2)]))
    return false;
  if (opposed(state[location + goban->direction(1)], state[location + goban->direction(3)]))
    return false;
  // Only symmetries 0, 2, 4 and 6 are tried. They need equal left and right cells, a top summing
  // to 3 with them, and none of the three bottom cells equal to them.
  for (int s = 0; s < 8; s += 2) {
    int c3 = windowColor(location, s, 3);
    if (windowColor(location, s, 5) != c3 || !opposed(windowColor(location, s, 1), c3))
      continue;
    if (windowColor(location, s, 6) == c3 || windowColor(location, s, 7) == c3 || windowColor(location, s, 8) == c3)
      continue;
    return true;
  }
  return false;
}

bool LocationInformation::isEdgePattern(const Location& location) const
{
  const int* state = goban->gobanState.data();
  // The neighbour values must add up to exactly 3, for instance one black and one white neighbour
  // with two empty ones.
  int sum = 0;
  for (int d = 0; d < 4; d++)
    sum += state[location + goban->direction(d)];
  if (sum != 3)
    return false;
  // Then some symmetry must show top and left summing to 3, empty top-left and right cells, and
  // top-right holding 3 - c1.
  for (int s = 0; s < 8; s++) {
    int c1 = windowColor(location, s, 1), c3 = windowColor(location, s, 3);
    if (opposed(c1, c3) && windowColor(location, s, 0) == 0 && windowColor(location, s, 5) == 0 &&
        windowColor(location, s, 2) == 3 - c1)
      return true;
  }
  return false;
}

bool LocationInformation::isExtraPatternMove(const Location& location) const
{
  StoneColor P = goban->playerColor, O = 3 - P;
  // Three shapes, any of which suffices. First, an own top stone with empty left and right and no
  // opponent in the top corners. Second, equal non-empty top and left with an empty top-left.
  // Third, an opponent top stone with an opponent in a top corner and no own stone in the top
  // corners, left or right.
  for (int s = 0; s < 8; s += 2) {
    int c0 = windowColor(location, s, 0), c2 = windowColor(location, s, 2);
    if (windowColor(location, s, 3) == 0 && windowColor(location, s, 5) == 0 && windowColor(location, s, 1) == P &&
        c0 != O && c2 != O)
      return true;
  }
  for (int s = 0; s < 8; s++) {
    int c1 = windowColor(location, s, 1);
    if (c1 == windowColor(location, s, 3) && c1 != 0 && windowColor(location, s, 0) == 0)
      return true;
  }
  for (int s = 0; s < 8; s += 2) {
    int c0 = windowColor(location, s, 0), c2 = windowColor(location, s, 2);
    int c3 = windowColor(location, s, 3), c5 = windowColor(location, s, 5);
    if (windowColor(location, s, 1) == O && (c0 == O || c2 == O) && c0 != P && c2 != P && c3 != P && c5 != P)
      return true;
  }
  return false;
}

bool LocationInformation::isInterestingPatternMove(const Location& location) const
{
  if (isCutPattern(location) || isCutPattern2(location) || isHanePattern(location))
    return true;
  StoneColor O = 3 - goban->playerColor;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] == O && stringInformation->stringLiberty[stringInformation->stringNumber[n]] == 2)
      return true;
  }
  return isEatingLocation(location);
}

bool LocationInformation::isRejectedShapeMove(const Location& location) const
{
  const std::vector<int>& state = goban->gobanState;
  StoneColor P = goban->playerColor, O = 3 - P;
  // Boards 9 lines high use an 8-neighbour count. For example, two own and no opponent stones
  // reject the point at once, while one own and one opponent stone go on to the pattern tests.
  // There, an interesting pattern keeps the point, and failing that, an extra pattern rejects it.
  if (goban->heightOfGoban == 9) {
    int own = 0, opp = 0;
    for (int d = 0; d < 8; d++) {
      int c = state[location + goban->direction(d)];
      own += (c == P);
      opp += (c == O);
    }
    if (own > opp + 1 || (own >= 1 && opp == 0))
      return true;
    if (isInterestingPatternMove(location))
      return false;
    return isExtraPatternMove(location);
  }
  // On other sizes, an adjacent opponent string with two liberties always keeps the point.
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (state[n] == O && stringInformation->stringLiberty[stringInformation->stringNumber[n]] == 2)
      return false;
  }
  int own8 = 0, opp8 = 0, own2 = 0, opp2 = 0;
  for (int d = 0; d < 8; d++) {
    int c = state[location + goban->direction(d)];
    own8 += (c == P);
    opp8 += (c == O);
  }
  // Directions 8 to 11 add the four points two steps away.
  for (int d = 8; d < 12; d++) {
    Location n = location + goban->direction(d);
    // Two steps beyond the top or bottom row lie outside the array: border.
    int c = (n < 0 || n >= (int)state.size()) ? BORDER : state[n];
    own2 += (c == P);
    opp2 += (c == O);
  }
  // With an opponent nearby, the interesting-pattern check runs only when the four points two
  // steps away hold no stones; otherwise isExtraPatternMove alone decides. With no opponent near,
  // any own stone among the twelve points rejects the point.
  if (opp8 + opp2 > 0) {
    if (own2 + opp2 == 0 && isInterestingPatternMove(location))
      return false;
    return isExtraPatternMove(location);
  }
  return own8 + own2 > 0;
}

bool LocationInformation::isOnBorder(const Location& location) const
{
  // After a restriction the zone edge need not be the board edge, so nearness to a border value is
  // tested instead of coordinates.
  if (goban->isOutsideStrange) {
    for (int d = 0; d < 8; d++)
      if (goban->gobanState[location + goban->direction(d)] == BORDER)
        return true;
    return false;
  }
  int r = GobanLocation::xLocation_[location], c = GobanLocation::yLocation_[location];
  // Negative coordinates mark points that are not on the board, and those are not first-line
  // points.
  if (r < 0 || c < 0)
    return false;
  return r == 0 || r == goban->heightOfGoban - 1 || c == 0 || c == goban->widthOfGoban - 1;
}

bool LocationInformation::isOutsideBoard(const Location& location) const
{
  if (location < 0 || location >= (int)GobanLocation::xLocation_.size())
    return true;
  return GobanLocation::xLocation_[location] == -1 || GobanLocation::yLocation_[location] == -1;
}

bool LocationInformation::isIsolatedLocation(const Location& location) const
{
  Location first = goban->firstLocation, last = goban->lastLocation;
  // The 20 offsets are clipped to firstLocation..lastLocation; border points inside that span hold
  // no stone and do not count.
  for (int d = 0; d < 20; d++) {
    Location n = location + goban->direction(d);
    if (n < first || n > last)
      continue;
    int c = goban->gobanState[n];
    if (c == BLACK || c == WHITE)
      return false;
  }
  return true;
}

bool LocationInformation::isLastMoveNearStones() const
{
  Location last = goban->lastPlayedMove;
  // A lastPlayedMove of 0 gives false without looking at the board.
  if (last == 0)
    return false;
  return !isIsolatedLocation(last);
}

bool LocationInformation::isLastMoveNearOwnStone() const
{
  Location last = goban->lastPlayedMove;
  if (last == 0)
    return false;
  Location first = goban->firstLocation, end = goban->lastLocation;
  for (int d = 0; d < 20; d++) {
    Location n = last + goban->direction(d);
    if (n < first || n > end)
      continue;
    if (goban->gobanState[n] == goban->playerColor)
      return true;
  }
  return false;
}

bool LocationInformation::hasOnlyOwnStonesNear(const Location& location) const
{
  StoneColor P = goban->playerColor, O = 3 - P;
  bool own = false;
  for (int d = 0; d < 8; d++) {
    int c = goban->gobanState[location + goban->direction(d)];
    if (c == O)
      return false;
    if (c == P)
      own = true;
  }
  return own;
}

bool LocationInformation::hasNoOpponentNear(const Location& location) const
{
  StoneColor O = 3 - goban->playerColor;
  for (int d = 0; d < 8; d++)
    if (goban->gobanState[location + goban->direction(d)] == O)
      return false;
  return true;
}

bool LocationInformation::isConnectionMove(const Location& location) const
{
  // isSelfAtariMode is read on every call, so a change through setIsSelfAtariMode applies to the
  // next test.
  bool flag = isSelfAtariMode > 0;
  StringNumber s = 0;
  for (int d = 0; d < 4; d++) {
    Location n = location + goban->direction(d);
    if (goban->gobanState[n] != goban->playerColor)
      continue;
    StringNumber number = stringInformation->stringNumber[n];
    // The first own neighbour whose string has two or more liberties becomes s; own strings in
    // atari seen before it are ignored, but once s is set, any other own string counts. For
    // example, with W in string A (atari), N in string B (3 liberties) and E in A, s becomes B and
    // E returns true; one string on all sides returns false.
    if (s == 0) {
      if (stringInformation->stringLiberty[number] > 1) {
        s = number;
        if (flag)
          return true;
      }
    } else if (number != s) {
      return true;
    }
  }
  return false;
}

bool LocationInformation::isYoseOnSide(const Location& location, int side) const
{
  // A side of -1 is replaced by goban->getSide(location), and values above 3 give false.
  if (side == -1)
    side = goban->getSide(location);
  if (side > 3)
    return false;
  ZK_ASSERT(side>=0);
  int s = rotationIndex[side];
  const int* directionTRotationI = directionTRotation[s];
  // Position 1 of the rotated window must be border; otherwise the board, the point and the side
  // are printed before the assert fails.
  if (goban->gobanState[location + directionTRotationI[1]] != BORDER) {
    goban->textModeShowGoban(0, false, nullptr, false);
    goban->textModeShowPosition(location);
    GoTools::print("side number:%d\n", side);
  }
  ZK_ASSERT(goban->gobanState[location+directionTRotationI[1]] == 3);
  StoneColor P = goban->playerColor, O = 3 - P;
  int c3 = windowColor(location, s, 3), c5 = windowColor(location, s, 5);
  int c6 = windowColor(location, s, 6), c8 = windowColor(location, s, 8);
  // a is position 7, the cell inward from the point; c3 and c5 lie along the edge line, and c6 and
  // c8 lie inward from them.
  int a = windowColor(location, s, 7);
  // With position 7 empty, the point counts when both edge neighbours are empty and the two inner
  // corners sum to 3. It also counts when an edge neighbour and the cell inward from it sum to 3.
  if (a == 0)
    return (c3 == 0 && c5 == 0 && opposed(c6, c8)) || opposed(c3, c6) || opposed(c5, c8);
  if ((opposed(a, c5) || opposed(a, c3)) && !opposed(c3, c5))
    return true;
  if (opposed(a, c8) && (a == P || c5 != O || c3 == P))
    return true;
  if (opposed(a, c6)) {
    if (a == P)
      return true;
    if (c3 == O)
      return c5 == P;
    return true;
  }
  return false;
}

// Prints the previewed point, then each list's size and its entries, shown with
// textModeShowPosition.
void LocationInformation::showLastStringPreview() const
{
  GoTools::print("\nlastStringPreviewLocation:");
  if (lastStringPreviewLocation >= 0)
    goban->textModeShowPosition(lastStringPreviewLocation);
  const FastSmallVector<int, true>* lists[4] = {&friendAdjacentStrings, &enemyAdjacentStrings, &deadAdjacentStrings,
                                                &freeAdjacentStrings};
  const char* formats[4] = {"\n%d friendAdjacentStrings:", "\n%d enemyAdjacentStrings:", "\n%d deadAdjacentStrings:",
                            "\n%d freeAdjacentStrings:"};
  for (int i = 0; i < 4; i++) {
    GoTools::print(formats[i], lists[i]->size());
    for (int j = 0; j < lists[i]->size(); j++)
      goban->textModeShowPosition((*lists[i])[j]);
  }
  GoTools::print("\n");
}

} // namespace Zelk
