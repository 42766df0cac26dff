// The block of a FastBoard: emptying it, playing stones and passes with merges, captures and ko
// kept incrementally, and the consistency checks.

#include "fastboard/fastboard_zk.h"

#include "board/goban_zk.h"

#include "foundations/gotools_zk.h"

namespace Zelk {

// The pattern tables hold 2^17 = 131072 entries, one per getNumPattern index: a 16-bit
// eight-neighbour code below 65536, doubled, plus the side bit.
int FastBoard::simplePatternDatabase[FastBoard::patternTableSize];
int FastBoard::precomputedValues[FastBoard::patternTableSize];
int FastBoard::precomputedValues4[512];
// Nine null entries, one per thread-registry slot, which stay null until a slot gets a board.
std::vector<FastBoard*> FastBoard::allBoards(FastBoard::nbThreadSlots, nullptr);
FastBoard* FastBoard::referenceBoard = nullptr;

namespace {
// For a neighbour in direction k of a point p, the weight of the two bits that describe p in
// the neighbour's code (p lies in the opposite direction seen from there).
constexpr int backWeight[8] = {16, 64, 1, 4, 4096, 16384, 256, 1024};

// Cell x is on the board when its row x / w and its column x % w, each minus one, fall in
// 0..size-1, so row 0 and column 0 of the grid are border. For example, with w = 20 and size 19, x
// = 21 is point (0,0) and x = 40 is border (column -1).
inline bool isOnBoard(int x)
{
  const int w = FBS_handler::rowStride;
  if (x < w + 1 || x >= FBS_handler::numberOfCells)
    return false;
  const int r = x / w - 1, c = x % w - 1;
  return r >= 0 && r < FBS_handler::size && c >= 0 && c < FBS_handler::size;
}
} // namespace

std::vector<FastSmallVector<int, true>>* FastBoard::selfAtariLists = nullptr;
std::vector<FastSmallVector<int, true>>* FastBoard::interestingMoveLists = nullptr;
std::vector<FastSmallVector<int, true>>* FastBoard::atariSavingLists = nullptr;

namespace {
// 9 slots times 1024 gives 9,216 lists per array.
constexpr int nbScratchLists = FastBoard::nbThreadSlots * FastBoard::scratchListStride;

// The arrays live until the process ends: their buffers belong to the memory pools, which may
// be gone by the time static destructors run.
void sizeScratchLists(std::vector<FastSmallVector<int, true>>*& lists)
{
  // The vector is allocated on the first call only, and later calls reuse it.
  if (lists == nullptr)
    lists = new std::vector<FastSmallVector<int, true>>;
  FastSmallVector<int, true> model;
  // resize only appends copies of the empty model up to 9,216 entries, and lists already present
  // keep their contents.
  lists->resize(nbScratchLists, model);
}
} // namespace

void FastBoard::initiateScratchLists()
{
  sizeScratchLists(selfAtariLists);
  sizeScratchLists(interestingMoveLists);
  sizeScratchLists(atariSavingLists);
}

// For each of the 256 four-neighbour codes (two bits per direction k at bit 2k), the lower half
// stores empties + 8 when every neighbour is black or border + 16 times the first empty direction
// (4 when there is none). The upper half stores empties + 8 when every neighbour is white or
// border. For example, all four black gives c = 85 and 0 + 8 + 64 = 72.
void FastBoard::computePrecomputedValues4(int* table)
{
  for (int c = 0; c < 256; c++) {
    int empties = 0, first = 4;
    bool allBlack = true, allWhite = true;
    for (int k = 0; k < 4; k++) {
      const int field = (c >> (2 * k)) & 3;
      if (field == FB_EMPTY) {
        empties++;
        if (first == 4)
          first = k;
      }
      if (field != FB_BLACK && field != FB_BORDER)
        allBlack = false;
      if (field != FB_WHITE && field != FB_BORDER)
        allWhite = false;
    }
    // White (side 0) reads the black-surrounded half and black reads the white-surrounded half at
    // v4 + 256, so isOpponentEye4 tests bit 3 for the opponent's colour.
    table[c] = empties + 8 * (allBlack ? 1 : 0) + 16 * first;
    table[256 + c] = empties + 8 * (allWhite ? 1 : 0);
  }
}

// Every cell starts as border with 100 liberties, then each on-board cell turns empty and is
// appended to the free list in increasing cell order, so freeListSize ends at size times size.
void FastBoard::clear()
{
  komi = 7;
  nbStones[0] = nbStones[1] = 0;
  freeListSize = 0;
  freeListSizeBeforeMove = 0;
  koLocation = 0;
  mergeStamp = 0;
  captureStamp = 0;
  const int n = FBS_handler::numberOfCells;
  for (int x = 0; x < n; x++) {
    color[x] = FB_BORDER;
    nextStone[x] = x;
    stringId[x] = x;
    // 100 liberties keep border cells out of every atari and capture test, since those compare
    // counts with 0 or 1.
    liberties[x] = 100;
    stringSize[x] = 0;
    stamps[x] = 0;
    // Border cells are never read, but every move next to them adds to their code: start it at 0
    // so that it stays small instead of drifting from whatever the memory held.
    neighborhood[x] = 0;
    if (isOnBoard(x)) {
      color[x] = FB_EMPTY;
      freePosition[x] = freeListSize;
      freeLocations[freeListSize++] = x;
    }
  }
  // A second pass is needed because getNeighborhood8 reads all eight neighbours, whose colours
  // must already be final.
  for (int i = 0; i < freeListSize; i++)
    neighborhood[freeLocations[i]] = getNeighborhood8(freeLocations[i]);
  lastPlayedMove = 0;
  isBlackTurn = 1;
}

int FastBoard::getNeighborhood8(Location p) const
{
  int code = 0;
  for (int k = 0; k < 8; k++)
    code |= color[p + FBS_handler::directions[k]] << (2 * k);
  return code;
}

// p is swap-removed from the free list: the last entry q moves into p's slot, so removal takes
// constant time. For example, p at slot 3 of 10 entries receives the point from slot 9, and when p
// is itself last, q is p.
void FastBoard::placeStone(Location p, int side)
{
  nbStones[side]++;
  color[p] = side;
  freeListSize--;
  const int q = freeLocations[freeListSize];
  const int slot = freePosition[p];
  freeLocations[slot] = q;
  freePosition[q] = slot;
  stringId[p] = p;
  // The new stone starts as a one-stone string whose liberties are its empty orthogonal
  // neighbours, and the merges and captures of the move adjust this count.
  liberties[p] = getFreeNeighborhood(getNeighborhood4(p));
  stringSize[p] = 1;
  lastPlayedMove = p;
}

// Adds delta (new colour - old colour of p) to the codes of p's eight neighbours.
void FastBoard::updateCodesAround(Location p, int delta)
{
  // delta (for example -1 for empty to black, +2 for white to empty) times p's weight in each
  // neighbour's code changes only p's two bits there.
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 8; k++)
    neighborhood[p + d[k]] += delta * backWeight[k];
}

// The string at neighbour n (a stone) loses the liberty p, once per move.
void FastBoard::decrementNeighbourString(Location n, Location p)
{
  const int s = stringId[n];
  // The stamp keeps a string touching p on two sides from losing two liberties, and the id test
  // spares the string the new stone has already joined.
  if (s != stringId[p] && stamps[s] < captureStamp) {
    stamps[s] = captureStamp;
    liberties[s]--;
  }
}

void FastBoard::removeString(Location t, int opp)
{
  // The first pass empties every stone and resets its id, so the second pass never mistakes a
  // captured stone for a neighbouring string.
  int x = t;
  do {
    nbStones[opp]--;
    color[x] = FB_EMPTY;
    freePosition[x] = freeListSize;
    freeLocations[freeListSize++] = x;
    stringId[x] = x;
    x = nextStone[x];
  } while (x != t);

  const int* d = FBS_handler::directions;
  x = t;
  do {
    const int next = nextStone[x];
    // Each emptied stone gets a fresh stamp, so a neighbouring string gains one liberty per point
    // even when it touches that point from two sides.
    captureStamp++;
    updateCodesAround(x, FB_EMPTY - opp);
    for (int k = 0; k < 4; k++) {
      const int n = x + d[k];
      if (color[n] < FB_EMPTY) {
        const int s = stringId[n];
        if (stamps[s] < captureStamp) {
          liberties[s]++;
          stamps[s] = captureStamp;
        }
      }
    }
    // The ring link is cut only after next was read, so the walk still comes back to t.
    nextStone[x] = x;
    x = next;
  } while (x != t);
}

// The string of r is relabelled into the string of k (k's id kept) and the rings are joined.
void FastBoard::mergeStrings(Location k, Location r)
{
  // For each stone of r, every unstamped empty neighbour that touches no stone of K is a new
  // liberty of K. A point touching both strings was already counted, and the fresh mergeStamp
  // counts each point once.
  const int* d = FBS_handler::directions;
  const int K = stringId[k];
  stringSize[K] += stringSize[stringId[r]];
  mergeStamp++;
  int x = r;
  do {
    if (getFreeNeighborhood(getNeighborhood4(x)) > 0) {
      for (int j = 0; j < 4; j++) {
        const int e = x + d[j];
        if (color[e] == FB_EMPTY && stamps[e] < mergeStamp) {
          bool touchesK = false;
          for (int i = 0; i < 4; i++) {
            const int f = e + d[i];
            if (color[f] < FB_EMPTY && stringId[f] == K) {
              touchesK = true;
              break;
            }
          }
          if (!touchesK)
            liberties[K]++;
          stamps[e] = mergeStamp;
        }
      }
    }
    // Relabelling early hides nothing: a point next to an already relabelled stone was stamped
    // when that stone was scanned.
    stringId[x] = K;
    x = nextStone[x];
  } while (x != r);
  // Swapping the two successors splices the rings: k, then r's old successor round to r, then k's
  // old successor round back to k.
  const int tmp = nextStone[k];
  nextStone[k] = nextStone[r];
  nextStone[r] = tmp;
}

// A stone at p would have a liberty: an empty neighbour, a friendly string with two liberties
// or more, or an opponent string in atari (border cells have 100 liberties).
bool FastBoard::passesRefusalTest(Location p) const
{
  const int* d = FBS_handler::directions;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    const int c = color[n];
    if (c == FB_EMPTY)
      return true;
    const int lib = liberties[stringId[n]];
    // c == isBlackTurn picks friendly strings. Border colour 3 matches neither side, and its 100
    // liberties never equal 1.
    if (c == isBlackTurn) {
      if (lib >= 2)
        return true;
    } else if (lib == 1)
      return true;
  }
  return false;
}

int FastBoard::play(Location p)
{
  // The stamps rise even when the move is refused, and a refusal changes nothing else.
  raiseStamps();
  if (color[p] != FB_EMPTY)
    return 4;
  // An opponent eye point is playable only as a capture and is subject to ko, so it takes the
  // separate path.
  if (isOpponentEye4(getNeighborhood4(p), isBlackTurn))
    return playSurroundedMove(p);
  return playMove(p);
}

int FastBoard::playMove(Location p)
{
  if (!passesRefusalTest(p))
    return 2;
  return playUncheckedMove(p);
}

int FastBoard::playUncheckedMove(Location p)
{
  const int* d = FBS_handler::directions;
  const int side = isBlackTurn;
  const int opp = 1 - side;
  freeListSizeBeforeMove = freeListSize;
  // A move outside an opponent eye leaves no ko point.
  koLocation = 0;
  placeStone(p, side);
  // For each neighbour, the string loses p as a liberty, and a friendly string is merged keeping
  // the larger string's id so fewer stones are relabelled.
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    const int c = color[n];
    if (c < FB_EMPTY)
      decrementNeighbourString(n, p);
    // A neighbour already joined through an earlier direction now shares p's id and is skipped.
    if (c == side && stringId[n] != stringId[p]) {
      if (stringSize[stringId[p]] < stringSize[stringId[n]])
        mergeStrings(n, p);
      else
        mergeStrings(p, n);
    }
    neighborhood[n] += (side - FB_EMPTY) * backWeight[k];
  }
  for (int k = 4; k < 8; k++)
    neighborhood[p + d[k]] += (side - FB_EMPTY) * backWeight[k];
  // Captures come after all merges, so the liberties that removeString frees are credited to the
  // merged id.
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == opp && liberties[stringId[n]] == 0)
      removeString(n, opp);
  }
  isBlackTurn = opp;
  return 0;
}

int FastBoard::playSurroundedMove(Location p)
{
  const int* d = FBS_handler::directions;
  if (p == koLocation)
    return 3;
  bool capturesSomething = false;
  for (int k = 0; k < 4; k++)
    if (liberties[stringId[p + d[k]]] <= 1) {
      capturesSomething = true;
      break;
    }
  if (!capturesSomething)
    return 2;
  const int side = isBlackTurn;
  const int opp = 1 - side;
  freeListSizeBeforeMove = freeListSize;
  placeStone(p, side);
  // There is no friendly neighbour, so the stone stays a one-stone string and needs no merge.
  updateCodesAround(p, side - FB_EMPTY);
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] < FB_EMPTY)
      decrementNeighbourString(n, p);
  }
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    if (color[n] == opp && liberties[stringId[n]] == 0)
      removeString(n, opp);
  }
  // Equal sizes mean exactly one stone was captured, and it was pushed at index
  // freeListSizeBeforeMove - 1. For example, 40 entries become 39 after placing and 40 after one
  // capture, so the ko point sits at index 39; two captures give 41 and no ko.
  if (freeListSize == freeListSizeBeforeMove)
    koLocation = freeLocations[freeListSizeBeforeMove - 1];
  else
    koLocation = 0;
  isBlackTurn = opp;
  return 0;
}

// The emptiness and refusal checks are skipped, but eye points still go through
// playSurroundedMove, so ko is still tracked.
int FastBoard::playLegalMove(Location p)
{
  raiseStamps();
  if (isOpponentEye4(getNeighborhood4(p), isBlackTurn))
    return playSurroundedMove(p);
  return playUncheckedMove(p);
}

void FastBoard::playPass()
{
  // A pass leaves the stamps alone, since only stone moves raise them.
  koLocation = 0;
  isBlackTurn = 1 - isBlackTurn;
  lastPlayedMove = 0;
}

void FastBoard::verifyNeighborhood() const
{
  const int n = FBS_handler::numberOfCells;
  for (int x = 0; x < n; x++) {
    // Border codes change with adjacent moves and are never compared.
    if (!isOnBoard(x))
      continue;
    const int v = getNeighborhood8(x);
    if (v != neighborhood[x]) {
      Goban goban(FBS_handler::size, FBS_handler::size);
      goban.textModeShowPosition(x);
      GoTools::print("v %i, neighborhood %i\n", neighborhood[x], v);
      ZK_ASSERT(v == neighborhood[x]);
    }
  }
}

bool FastBoard::verify() const
{
  const int n = FBS_handler::numberOfCells;
  const int* d = FBS_handler::directions;
  int empties = 0, stones[2] = {0, 0};
  for (int x = 0; x < n; x++) {
    if (!isOnBoard(x)) {
      // Border cells must keep their colour and the 100 liberties that the play tests rely on.
      if (color[x] != FB_BORDER || liberties[x] != 100) {
        GoTools::print("verify: border cell %i altered\n", x);
        return false;
      }
      continue;
    }
    if (neighborhood[x] != getNeighborhood8(x)) {
      GoTools::print("verify: code of %i is %i, should be %i\n", x, neighborhood[x], getNeighborhood8(x));
      return false;
    }
    const int c = color[x];
    if (c == FB_EMPTY) {
      empties++;
      const int i = freePosition[x];
      if (i < 0 || i >= freeListSize || freeLocations[i] != x) {
        GoTools::print("verify: empty point %i not in the free list\n", x);
        return false;
      }
      continue;
    }
    if (c != FB_WHITE && c != FB_BLACK) {
      GoTools::print("verify: bad colour %i at %i\n", c, x);
      return false;
    }
    stones[c]++;
    const int s = stringId[x];
    if (s < 0 || s >= n || color[s] != c) {
      GoTools::print("verify: bad string id %i at %i\n", s, x);
      return false;
    }
    // Only the representative checks its string, so each string is checked once.
    if (s != x)
      continue;
    // x represents its string: walk the ring, flood the string, count its liberties.
    std::vector<int> ring;
    int y = x;
    do {
      // The size guard stops a ring that never returns to x.
      if (color[y] != c || stringId[y] != s || (int)ring.size() > n) {
        GoTools::print("verify: broken ring of string %i at %i\n", s, y);
        return false;
      }
      ring.push_back(y);
      y = nextStone[y];
    } while (y != x);
    // A flood fill over same-coloured stones gives the true string and its distinct empty
    // neighbours, against which the ring, stringSize and liberties are checked.
    std::vector<char> inString(n, 0), isLiberty(n, 0);
    std::vector<int> stack{x};
    inString[x] = 1;
    int size = 0, libs = 0;
    while (!stack.empty()) {
      const int z = stack.back();
      stack.pop_back();
      size++;
      for (int k = 0; k < 4; k++) {
        const int e = z + d[k];
        if (color[e] == c && !inString[e]) {
          inString[e] = 1;
          stack.push_back(e);
        } else if (color[e] == FB_EMPTY && !isLiberty[e]) {
          isLiberty[e] = 1;
          libs++;
        }
      }
    }
    for (int z : ring)
      if (!inString[z]) {
        GoTools::print("verify: ring of string %i holds foreign stone %i\n", s, z);
        return false;
      }
    if (size != (int)ring.size() || size != stringSize[s]) {
      GoTools::print("verify: string %i has %i stones, ring %i, size %i\n", s, size, (int)ring.size(),
                     stringSize[s]);
      return false;
    }
    // A string with no liberty should have been removed by the move that took its last one.
    if (libs != liberties[s] || libs == 0) {
      GoTools::print("verify: string %i has %i liberties, counted %i\n", s, libs, liberties[s]);
      return false;
    }
  }
  if (empties != freeListSize || stones[0] != nbStones[0] || stones[1] != nbStones[1]) {
    GoTools::print("verify: counts empty %i/%i white %i/%i black %i/%i\n", empties, freeListSize, stones[0],
                   nbStones[0], stones[1], nbStones[1]);
    return false;
  }
  for (int x = 0; x < n; x++)
    if (isOnBoard(x) && color[x] != FB_EMPTY && stringId[stringId[x]] != stringId[x]) {
      GoTools::print("verify: string id %i of %i is no representative\n", stringId[x], x);
      return false;
    }
  // 0 means there is no ko point, and any other value must be an empty cell of the grid.
  if (koLocation != 0 && (koLocation < 0 || koLocation >= n || color[koLocation] != FB_EMPTY)) {
    GoTools::print("verify: ko point %i is not empty\n", koLocation);
    return false;
  }
  return true;
}

} // namespace Zelk
