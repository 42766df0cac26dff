// Position key of a Goban: full and incremental computation, symmetric keys, point maps, the board
// rebuilt from a key, and the board symmetries.
#include <string>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Weight of the first point's digit in word 0. That digit sits in bits 20 and up, above the height
// (bits 0–4), the width (bits 5–9), the ko location (bits 10–18) and the side-to-move bit (bit
// 19).
const std::uint32_t firstPointUnit = 1u << 20;

// Key digit of a point state: border inside the board (restricted boards) counts as empty.
inline std::uint32_t digitOf(StoneColor state)
{
  // Any other state, border included, gives digit 0, so a key never records border points and
  // cannot tell them apart from empty ones.
  return (state == BLACK || state == WHITE) ? (std::uint32_t)state : 0u;
}

// Calls visit(k, digit) for the points k = 0 .. points - 1 of a key, in row order, with each
// point's digit (0 empty, 1 black, 2 white).
template <class Visit>
void forEachKeyDigit(const std::vector<std::uint32_t>& key, int points, Visit visit)
{
  std::uint32_t word = 0;
  // digits starts at 20 so that the first point after k = 0 loads key[1] before any digit is read.
  int wordIndex = 0, digits = 20;
  for (int k = 0; k < points; k++) {
    int digit;
    if (k == 0) {
      // Point 0 sits alone in the top bits of word 0. The other points are base-3 digits, 20 per
      // word, least significant first, so on 9x9 point 21 is the lowest digit of word 2.
      digit = key[0] >> 20;
    } else {
      if (digits == 20) {
        word = key[++wordIndex];
        digits = 0;
      }
      digit = word % 3;
      word /= 3;
      digits++;
    }
    visit(k, digit);
  }
}

// Why a key describes no position of the current geometry; null when it does.
const char* keyProblem(const std::vector<std::uint32_t>& key)
{
  if (key.empty())
    return "empty key";
  // Height is bits 0–4 and width is bits 5–9; e.g. key[0] = 9 + 32*9 = 297 gives a 9x9 board.
  int height = key[0] % 32, width = key[0] % 1024 / 32;
  if (height < 1 || height > 19 || width < 1 || width > 19)
    return "board size out of 1..19";
  // A GobanLocation height of 0 means no geometry is set yet, so any size in 1..19 passes here.
  if (GobanLocation::height != 0 && (height != GobanLocation::height || width != GobanLocation::width))
    return "board size differs from the current board";
  if ((int)key.size() != Goban::gobanKeySize(height, width))
    return "wrong number of words for the board size";
  // Values above 2 cannot be a point digit; the shift keeps all bits from 20 up, so stray high
  // bits fail here too.
  if ((key[0] >> 20) > 2)
    return "bad digit in word 0";
  int points = height * width;
  for (int i = 1; i < (int)key.size(); i++) {
    // Word i holds the digits of points 20(i-1)+1 to 20i, capped at the last point. On 5x5 (25
    // points) word 1 holds 20 digits and word 2 holds 4, so word 2 must stay below 3^4 = 81.
    int held = points - 1 - 20 * (i - 1);
    if (held > 20)
      held = 20;
    std::uint64_t limit = 1;
    for (int j = 0; j < held; j++)
      limit *= 3;
    // A value at or above 3^held would put a nonzero digit past the last point or past the word's
    // 20 digits.
    if ((std::uint64_t)key[i] >= limit)
      return "word out of range";
  }
  // Decode onto a bordered array.
  int w2 = width + 2;
  // The ring of BORDER cells around the board lets the ko check and the flood fill read neighbours
  // without bounds tests.
  std::vector<int> state((height + 2) * w2, BORDER);
  forEachKeyDigit(key, points,
                  [&](int k, int digit) { state[(k / width + 1) * w2 + k % width + 1] = digit; });
  // The ko field is a bordered-array index, so it is decoded with stride width + 2; on 9x9, index
  // 12 is row 0, column 0.
  int ko = (key[0] >> 10) & 0x1ff;
  if (ko != 0) {
    int r = ko / w2 - 1, c = ko % w2 - 1;
    if (r < 0 || r >= height || c < 0 || c >= width)
      return "ko point off the board";
    if (state[ko] != EMPTY)
      return "ko point on a stone";
  }
  // Every string needs a liberty.
  const int offsets[4] = {-1, -w2, 1, w2};
  // Each string is flood-filled once from its first unseen stone; seen marks the stones already
  // grouped, so later stones of the same string are skipped.
  std::vector<char> seen(state.size(), 0);
  std::vector<int> stack;
  for (int p = 0; p < (int)state.size(); p++) {
    if ((state[p] != BLACK && state[p] != WHITE) || seen[p])
      continue;
    bool liberty = false;
    stack.assign(1, p);
    seen[p] = 1;
    while (!stack.empty()) {
      int q = stack.back();
      stack.pop_back();
      for (int d = 0; d < 4; d++) {
        int n = q + offsets[d];
        // Any empty neighbour of any stone gives the whole string a liberty. Border cells neither
        // give liberties nor spread the fill.
        if (state[n] == EMPTY)
          liberty = true;
        else if (state[n] == state[p] && !seen[n]) {
          seen[n] = 1;
          stack.push_back(n);
        }
      }
    }
    if (!liberty)
      return "string without liberties";
  }
  // Null means every check passed. Bit 19 is not examined, since both of its values name a player.
  return nullptr;
}

// Board size for the key constructor: the key's own when its size fields are usable, else the
// current geometry (9x9 before any).
int keyBoardSize(const std::vector<std::uint32_t>& key, bool wantHeight)
{
  if (!key.empty()) {
    // These are the same size checks keyProblem makes first, so a key refused for its size never
    // sets the board's size.
    int height = key[0] % 32, width = key[0] % 1024 / 32;
    bool usable = height >= 1 && height <= 19 && width >= 1 && width <= 19 &&
                  (GobanLocation::height == 0 || (height == GobanLocation::height && width == GobanLocation::width));
    if (usable)
      return wantHeight ? height : width;
  }
  if (GobanLocation::height != 0)
    return wantHeight ? GobanLocation::height : GobanLocation::width;
  return 9;
}

} // namespace

int Goban::gobanKeySize(int height, int width)
{
  int n = height * width;
  // Point 0 lives in word 0, and the other n - 1 points need ceil((n - 1) / 20) words. For 9x9, 81
  // % 20 = 1, so 81 / 20 + 1 = 5 words; for 5x5, 25 / 20 + 2 = 3.
  return (n % 20 == 0 || n % 20 == 1) ? n / 20 + 1 : n / 20 + 2;
}

const char* Goban::gobanKeyProblem(const std::vector<std::uint32_t>& gobanKey) { return keyProblem(gobanKey); }

bool Goban::isValidGobanKey(const std::vector<std::uint32_t>& gobanKey)
{
  // Callers get only yes or no; the reason goes to the printed warning.
  const char* problem = keyProblem(gobanKey);
  if (problem == nullptr)
    return true;
  GoTools::print("Warning: position key refused (%s)\n", problem);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Computation

const std::vector<std::uint32_t>& Goban::getGobanKey() const
{
  // The key is rebuilt lazily, so code that marks it stale pays nothing until a caller asks for
  // it.
  if (!gobanKeyUpdated)
    calculateGobanKey();
  return gobanKey;
}

std::vector<std::uint32_t> Goban::getGobanKeyWithoutKo() const
{
  std::vector<std::uint32_t> key = getGobanKey();
  // The mask spans bits 10 through 19, so both the ko field and the bit-19 player flag are zeroed.
  key[0] &= ~(0x3ffu << 10);
  return key;
}

void Goban::calculateGobanKey() const
{
  int length = gobanKeySize(heightOfGoban, widthOfGoban);
  gobanKey.resize(length);
  // koLocation must stay below 512 to fit its 9 bits; a 19x19 bordered array has 21*21 = 441
  // indices.
  gobanKey[0] = heightOfGoban + 32 * widthOfGoban + 1024 * koLocation;
  // Bit 19 holds playerColor - 1: 0 for black and 1 for white, the same way loadFromValidKey reads
  // it back.
  gobanKey[0] += (std::uint32_t)(playerColor - 1) << 19;
  gobanKey[0] += digitOf(gobanState[firstLocation]) * firstPointUnit;
  // Word 1 is zeroed here and each later word when it is first reached, so the += below starts
  // from 0 even though resize kept old contents.
  if (length > 1)
    gobanKey[1] = 0;
  int word = 1, digits = 0;
  // p is the weight of the next digit, 3^digits. After 20 digits it reaches 3^20, which still fits
  // in 32 bits, and it is reset when the next word starts.
  std::uint32_t p = 1;
  bool first = true;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      // Point 0 was already stored in word 0.
      if (first) {
        first = false;
        continue;
      }
      if (digits == 20) {
        word++;
        gobanKey[word] = 0;
        p = 1;
        digits = 0;
      }
      gobanKey[word] += digitOf(gobanState[indexOnArray(r, c)]) * p;
      p *= 3;
      digits++;
    }
  gobanKeyUpdated = true;
}

void Goban::updateGobanKeyAfterMove(Location move, bool keyWasCurrent)
{
  // Without upkeep the key is only marked stale, and getGobanKey recomputes it in full on demand.
  if (!isGobanKeyMaintained) {
    gobanKeyUpdated = false;
    return;
  }
  // A key left stale (cleared board, stones set by hand) cannot be updated incrementally.
  if (keyWasCurrent)
    updateGobanKey(move);
  else
    calculateGobanKey();
  gobanKeyUpdated = true;
}

void Goban::addToGobanKey(Location location, std::vector<std::uint32_t>& key, StoneColor color) const
{
  // k is the point's row-major number on the board. On 9x9, k = 21 goes to word 1 + 20 / 20 = 2
  // with weight 3^0, and k = 20 goes to word 1 with weight 3^19.
  int k = row(location) * widthOfGoban + column(location);
  // Adding keeps the key right only when the point's digit is 0 beforehand, as for a just-played
  // point or a zeroed key.
  if (k == 0)
    key[0] += (std::uint32_t)color * firstPointUnit;
  else
    key[1 + (k - 1) / 20] += (std::uint32_t)color * powersOfThree[(k - 1) % 20];
}

void Goban::updateGobanKeyAtLocation(Location location)
{
  // Used for the point just played, which was empty before, so adding its new digit is enough.
  addToGobanKey(location, gobanKey, digitOf(gobanState[location]));
}

void Goban::refreshGobanKeyAtLocation(Location location)
{
  int k = row(location) * widthOfGoban + column(location);
  std::uint32_t state = digitOf(gobanState[location]);
  if (k == 0) {
    // Keeps the low 20 bits (size, ko, player) and replaces only the top digit.
    gobanKey[0] = (gobanKey[0] & 0xfffffu) + state * firstPointUnit;
    return;
  }
  std::uint32_t p = powersOfThree[(k - 1) % 20];
  std::uint32_t& word = gobanKey[1 + (k - 1) / 20];
  // (word % 3p) / p reads the current digit. E.g. with p = 9 and digit 2 there, a capture (state
  // 0) subtracts 18. Any unsigned wrap in the middle cancels out, since the final value fits.
  word = word + state * p - ((word % (3 * p)) / p) * p;
}

void Goban::updateGobanKey(Location move)
{
  // The stone is added first, then the ko field and player bit are overwritten, and last the
  // captured stones are reset to empty.
  updateGobanKeyAtLocation(move);
  setKoInKey(gobanKey, koLocation);
  setPlayerInKey(gobanKey, playerColor);
  // Captured stones come from whichever capture tracker is on; with neither tracker on, the assert
  // fires.
  if (isStringInformationOn) {
    const FastSmallVector<int, true>& eaten = stringInformation.lastEatenStones;
    for (int i = 0; i < eaten.size(); i++)
      refreshGobanKeyAtLocation(eaten[i]);
  } else if (isCFGOn) {
    const FastSmallVector<int, true>& eaten = cfgErasedLocations();
    for (int i = 0; i < eaten.size(); i++)
      refreshGobanKeyAtLocation(eaten[i]);
  } else {
    ZK_ASSERT(0);
  }
}

bool Goban::forwardGobanKeyIfNoEat(Location move, std::vector<std::uint32_t>& key) const
{
  // 3 - playerColor swaps 1 and 2, that is, black and white.
  StoneColor opponent = 3 - playerColor;
  // An adjacent enemy string on its last liberty would be captured. An additive key update cannot
  // express a capture, so the prediction is refused.
  for (int d = 0; d < 4; d++) {
    Location n = move + direction(d);
    if (gobanState[n] == opponent &&
        (isStringInformationOn ? stringInformation.stringLiberty[stringInformation.stringNumber[n]] : cfgLibertiesAt(n)) == 1)
      return false;
  }
  // The prediction starts from the stored key, so that key must be current.
  ZK_ASSERT(gobanKeyUpdated);
  key = gobanKey;
  addToGobanKey(move, key, playerColor);
  // With no capture there can be no ko, so the ko field is cleared.
  setKoInKey(key, 0);
  setPlayerInKey(key, opponent);
  return true;
}

void Goban::showGobanKey() const
{
  const std::vector<std::uint32_t>& key = getGobanKey();
  for (std::uint32_t word : key)
    GoTools::print("%d ", (int)word);
  GoTools::print("\n");
}

int Goban::nbStones() const
{
  int count = 0;
  // Only on-board points are read, so the border ring is never counted.
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      StoneColor s = gobanState[indexOnArray(r, c)];
      if (s == BLACK || s == WHITE)
        count++;
    }
  return count;
}

// ---------------------------------------------------------------------------------------------
// Symmetries

Location Goban::mirrorLocation(Location location) const
{
  if (location == PASSMOVE)
    return PASSMOVE;
  int w = widthOfGoban + 2;
  // location % w is the bordered column and location / w is the bordered row; the row becomes
  // height + 1 - row. On 9x9 (w = 11), location 12 (row 1, column 1) maps to 1 + 11*9 = 100 (row
  // 9, column 1).
  Location v = location % w + w * (heightOfGoban - location / w + 1);
  ZK_ASSERT(v>=0);
  return v;
}

Location Goban::rotateLocation(Location location) const
{
  if (location == PASSMOVE)
    return PASSMOVE;
  int w = widthOfGoban + 2;
  // Bordered row r and column c go to row height + 1 - c and column r, with the same stride w for
  // both. On 9x9, location 13 (row 1, column 2) becomes 1 + 11*8 = 89 (row 8, column 1).
  Location v = location / w + w * (heightOfGoban - location % w + 1);
  ZK_ASSERT(v>=0);
  return v;
}

Location Goban::completeSymmetry(int numberOfSymetry, Location location) const
{
  ZK_ASSERT(numberOfSymetry>=0);
  ZK_ASSERT(numberOfSymetry<8);
  // Symmetry n is n / 2 quarter turns followed, for odd n, by the mirror. So n = 5 is a half turn
  // then a mirror, and n = 0 is the identity.
  for (int i = 0; i < numberOfSymetry / 2; i++)
    location = rotateLocation(location);
  if (numberOfSymetry % 2 == 1)
    location = mirrorLocation(location);
  return location;
}

void Goban::initiateSymmetries()
{
  int h2 = heightOfGoban / 2, w2 = widthOfGoban / 2;
  Location centre = indexOnArray(h2, w2);
  for (int dr = -2; dr <= 2; dr++)
    for (int dc = -2; dc <= 2; dc++) {
      // i numbers the 5x5 window row by row: corner (-2, -2) is 0 and the centre is 12.
      int i = 5 * (dr + 2) + (dc + 2);
      Location q = indexOnArray(h2 + dr, w2 + dc);
      Location image = q;
      // Entry 2j holds the image after j quarter turns, and entry 2j + 1 holds that image
      // mirrored. This matches completeSymmetry's numbering, with every offset taken from the
      // centre.
      for (int j = 0; j < 4; j++) {
        symmetryOffsets5x5[2 * j][i] = image - centre;
        symmetryOffsets5x5[2 * j + 1][i] = mirrorLocation(image) - centre;
        image = rotateLocation(image);
      }
    }
}

std::vector<std::uint32_t> Goban::getMirroredGobanKey() const
{
  // The key starts all zero so that addToGobanKey can add each stone at its image; empty points
  // need no digit.
  std::vector<std::uint32_t> key(gobanKeySize(heightOfGoban, widthOfGoban), 0);
  key[0] = heightOfGoban + 32 * widthOfGoban + 1024 * mirrorLocation(koLocation);
  key[0] += (std::uint32_t)(playerColor - 1) << 19;
  // Each stone is added once, so the visiting order does not change the sum.
  for (int r = heightOfGoban - 1; r >= 0; r--)
    for (int c = 0; c < widthOfGoban; c++) {
      Location p = indexOnArray(r, c);
      std::uint32_t digit = digitOf(gobanState[p]);
      if (digit)
        addToGobanKey(mirrorLocation(p), key, digit);
    }
  return key;
}

std::vector<std::uint32_t> Goban::getRotatedGobanKey() const
{
  std::vector<std::uint32_t> key(gobanKeySize(heightOfGoban, widthOfGoban), 0);
  key[0] = heightOfGoban + 32 * widthOfGoban + 1024 * rotateLocation(koLocation);
  key[0] += (std::uint32_t)(playerColor - 1) << 19;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location p = indexOnArray(r, c);
      std::uint32_t digit = digitOf(gobanState[p]);
      if (digit)
        addToGobanKey(rotateLocation(p), key, digit);
    }
  return key;
}

// ---------------------------------------------------------------------------------------------
// Rebuilding from a key

Goban::Goban(const std::vector<std::uint32_t>& key) : Goban(keyBoardSize(key, true), keyBoardSize(key, false))
{
  if (isValidGobanKey(key))
    loadFromValidKey(key);
}

void Goban::loadFromValidKey(const std::vector<std::uint32_t>& key)
{
  // Same layout as calculateGobanKey writes: ko in bits 10–18 and the side to move in bit 19.
  koLocation = (key[0] >> 10) & 0x1ff;
  playerColor = (key[0] & (1u << 19)) ? WHITE : BLACK;
  forEachKeyDigit(key, heightOfGoban * widthOfGoban, [&](int k, int digit) {
    const Location location = indexOnArray(k / widthOfGoban, k % widthOfGoban);
    if (k > 0)
      ZK_ASSERT(gobanLists.freeLocation.isLocationIn(location));
    gobanState[location] = digit;
    if (digit != EMPTY) {
      gobanLists.freeLocation.deleteLocation(location);
      // nbPlayedMoves becomes the number of stones, since a key keeps no move history.
      nbPlayedMoves++;
    }
  });
  // String and CFG data are rebuilt only after every point is placed, since they are computed from
  // the whole board state.
  if (isStringInformationOn)
    stringInformation.calculateAllFromGobanState();
  if (isCFGOn)
    recalculateCFG();
  // The key is stored as given and marked current, so no recomputation follows.
  gobanKey = key;
  gobanKeyUpdated = true;
}

bool Goban::reloadByGobanKey(const std::vector<std::uint32_t>& key, bool onlyRange)
{
  if (!isValidGobanKey(key))
    return false;
  // keyProblem compares sizes against the shared GobanLocation geometry; this compares against
  // this board's own size.
  if ((int)(key[0] % 32) != heightOfGoban || (int)(key[0] % 1024 / 32) != widthOfGoban) {
    GoTools::print("Warning: position key refused (board size differs from the board)\n");
    return false;
  }
  // On a plain board the position is rebuilt wholesale through the key constructor, keeping only
  // the move count.
  if (!isOutsideStrange) {
    int saved = nbPlayedMoves;
    *this = Goban(key);
    nbPlayedMoves = saved;
    return true;
  }
  // With isOutsideStrange, points already BORDER inside the board must survive, so the board is
  // updated in place instead.
  locationInformation.reset();
  gobanLists.freeLocation.clear();
  gobanLists.eyeLocation.clear();
  gobanLists.blackEatingLocation.clear();
  gobanLists.whiteEatingLocation.clear();
  gobanLists.blackSelfKillLocation.clear();
  gobanLists.whiteSelfKillLocation.clear();
  koLocation = (key[0] >> 10) & 0x1ff;
  playerColor = (key[0] & (1u << 19)) ? WHITE : BLACK;
  ZK_ASSERT(key.size()>1);
  forEachKeyDigit(key, heightOfGoban * widthOfGoban, [&](int k, int digit) {
    const Location location = indexOnArray(k / widthOfGoban, k % widthOfGoban);
    const bool inRange = isInRangeLocation(location);
    // The key holds no border: the outside of a zone stays border.
    if ((onlyRange && !inRange) || gobanState[location] == BORDER)
      return;
    gobanState[location] = digit;
    // Only in-range empty points become free again; the eye, eating and self-kill lists stay empty
    // after the clears above.
    if (digit == EMPTY && inRange)
      gobanLists.freeLocation.addLocation(location);
  });
  if (isStringInformationOn) {
    stringInformation.clear();
    stringInformation.calculateAllFromGobanState();
    locationInformation.reset();
  }
  if (isCFGOn)
    recalculateCFG();
  gobanKey = key;
  gobanKeyUpdated = true;
  koUseState = 0;
  koUseLocation = 0;
  // Each free point with a stone beside it is appended to closeLiberties.
  if (Zelk::updateCloseLiberties) {
    for (int i = 0; i < gobanLists.freeLocation.size(); i++) {
      Location location = gobanLists.freeLocation[i];
      if (hasStoneNeighbour(location))
        closeLiberties.push_back(location);
    }
  }
  return true;
}

bool Goban::compare(const Goban& other) const
{
  // Only size, side to move and on-board states are compared; the ko location is not.
  if (heightOfGoban != other.heightOfGoban) {
    GoTools::print("height is not the same!(%d %d)\n", heightOfGoban, other.heightOfGoban);
    return false;
  }
  if (widthOfGoban != other.widthOfGoban)
    return false;
  if (playerColor != other.playerColor) {
    GoTools::print("playerColor is not the same(%d %d)\n", playerColor, other.playerColor);
    return false;
  }
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location location = indexOnArray(r, c);
      if (gobanState[location] != other.gobanState[location]) {
        GoTools::print("gobanState is not the same at");
        textModeShowPosition(location);
        GoTools::print("\n");
        textModeShowGoban(0, false, nullptr, false);
        other.textModeShowGoban(0, false, nullptr, false);
        return false;
      }
    }
  return true;
}

} // namespace Zelk
