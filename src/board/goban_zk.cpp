// Goban data model and lifecycle: construction, copy, assignment, reset, resize; board settings and
// the statics defined with the class.
#include "board/goban_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Values 1 and 2 make each new board build and switch on its CFG, and 2 also keeps string
// information on. 0 leaves the CFG off. Any other value trips the assertion in initiateGoban.
int cfgMode = 0;
int uselessMode = 0;
int recheckEyeMode = 0;
int updateEatingLocations = 1;
bool showBigGobanStringNumber = false;
bool debugMode = false;
int slowScore = 0;
// When nonzero, copy construction and assignment carry closeLiberties over. When zero, assignment
// clears it and the copy constructor leaves it default-built.
int updateCloseLiberties = 0;
// hasOwnStoneNeighbour answers false for every point while this is zero.
int allowAttackInLadderWhenAdjacent = 0;
int thresholdRandomSwitch = 30;
int thresholdSelfAtari = 2;

// Shared by every board and filled by the first initiateGoban to run: 22 entries, starting at 1,
// each three times the last in uint32 arithmetic. Later boards skip the loop because the size
// already matches.
std::vector<std::uint32_t> Goban::powersOfThree;

// ---------------------------------------------------------------------------------------------
// Construction, copy and release

GobanLocationLists::GobanLocationLists(int boardArraySize)
  : freeLocation(boardArraySize), eyeLocation(boardArraySize), blackEatingLocation(boardArraySize),
    whiteEatingLocation(boardArraySize), blackSelfKillLocation(boardArraySize),
    whiteSelfKillLocation(boardArraySize), rangeLocation(boardArraySize), openingRangeLocation(boardArraySize)
{
}

// The state array carries a one-cell border ring, so a 9x9 board holds (9+2)*(9+2) = 121 cells.
// The CFG is created before initiateGoban, which calls initiateCFG when cfgMode is 1 or 2.
Goban::Goban(int height, int width)
  : heightOfGoban(height), widthOfGoban(width), gobanState((height + 2) * (width + 2), 0), koLocation(0),
    blackEatenStones(0), whiteEatenStones(0), playerColor(BLACK), gobanLists((height + 2) * (width + 2)),
    stringInformation(this), locationInformation(this), cfg(nullptr), directionTable{}, gobanKeyUpdated(false),
    lastPlayedMove(0), lastLastPlayedMove(0), lastLastLastPlayedMove(0), isGobanKeyMaintained(true),
    openingRangeMode(0), nbPlayedMoves(0), firstLocation(0), lastLocation(0), isCFGOn(false),
    isStringInformationOn(true), isOutsideStrange(false), recheckEyeMode(0), shishoLocations(441),
    attackShishoLocation(441), symmetryOffsets5x5{}, koUseState(0), koUseLocation(0)
{
  if (cfgMode > 0)
    createCFG();
  initiateGoban();
}

// cfg starts null so that copyCFG below builds this board's own graph instead of sharing other's.
Goban::Goban(const Goban& other)
  : heightOfGoban(other.heightOfGoban), widthOfGoban(other.widthOfGoban), gobanState(other.gobanState),
    koLocation(other.koLocation), blackEatenStones(other.blackEatenStones), whiteEatenStones(other.whiteEatenStones),
    playerColor(other.playerColor), gobanLists(other.gobanLists), stringInformation(other.stringInformation),
    locationInformation(other.locationInformation), cfg(nullptr), directionTable(other.directionTable),
    gobanKey(other.gobanKey), gobanKeyUpdated(other.gobanKeyUpdated), lastPlayedMove(other.lastPlayedMove),
    lastLastPlayedMove(other.lastLastPlayedMove), lastLastLastPlayedMove(other.lastLastLastPlayedMove),
    isGobanKeyMaintained(other.isGobanKeyMaintained), openingRangeMode(other.openingRangeMode),
    nbPlayedMoves(other.nbPlayedMoves), firstLocation(other.firstLocation), lastLocation(other.lastLocation),
    isCFGOn(other.isCFGOn), isStringInformationOn(other.isStringInformationOn),
    isOutsideStrange(other.isOutsideStrange), recheckEyeMode(other.recheckEyeMode),
    rememberedInterestingMoves(other.rememberedInterestingMoves), moveValuesBlack(other.moveValuesBlack),
    moveValuesWhite(other.moveValuesWhite), shishoLocations(other.shishoLocations),
    attackShishoLocation(other.attackShishoLocation), symmetryOffsets5x5(other.symmetryOffsets5x5),
    koUseState(other.koUseState), koUseLocation(other.koUseLocation)
{
  // closeLiberties is copied only under the global flag; otherwise it stays empty.
  if (Zelk::updateCloseLiberties)
    closeLiberties = other.closeLiberties;
  // The copied string and location records still point at other and at each other's copies inside
  // other, so all four back-pointers are aimed at this board.
  stringInformation.goban = this;
  stringInformation.locationInformation = &locationInformation;
  locationInformation.goban = this;
  locationInformation.stringInformation = &stringInformation;
  copyCFG(other);
}

// The self-assignment guard matters because copyCFG frees this board's graph before copying
// other's, which would free the graph it is copying from.
Goban& Goban::operator=(const Goban& other)
{
  if (this == &other)
    return *this;
  heightOfGoban = other.heightOfGoban;
  widthOfGoban = other.widthOfGoban;
  gobanState = other.gobanState;
  koLocation = other.koLocation;
  blackEatenStones = other.blackEatenStones;
  whiteEatenStones = other.whiteEatenStones;
  playerColor = other.playerColor;
  gobanLists = other.gobanLists;
  stringInformation = other.stringInformation;
  locationInformation = other.locationInformation;
  copyCFG(other); // frees the graph this board had
  directionTable = other.directionTable;
  gobanKey = other.gobanKey;
  gobanKeyUpdated = other.gobanKeyUpdated;
  lastPlayedMove = other.lastPlayedMove;
  lastLastPlayedMove = other.lastLastPlayedMove;
  lastLastLastPlayedMove = other.lastLastLastPlayedMove;
  isGobanKeyMaintained = other.isGobanKeyMaintained;
  openingRangeMode = other.openingRangeMode;
  nbPlayedMoves = other.nbPlayedMoves;
  firstLocation = other.firstLocation;
  lastLocation = other.lastLocation;
  isCFGOn = other.isCFGOn;
  isStringInformationOn = other.isStringInformationOn;
  isOutsideStrange = other.isOutsideStrange;
  recheckEyeMode = other.recheckEyeMode;
  rememberedInterestingMoves = other.rememberedInterestingMoves;
  moveValuesBlack = other.moveValuesBlack;
  moveValuesWhite = other.moveValuesWhite;
  shishoLocations = other.shishoLocations;
  attackShishoLocation = other.attackShishoLocation;
  symmetryOffsets5x5 = other.symmetryOffsets5x5;
  koUseState = other.koUseState;
  koUseLocation = other.koUseLocation;
  // The else branch drops entries left from the board's previous contents, which the copy
  // constructor never has.
  if (Zelk::updateCloseLiberties)
    closeLiberties = other.closeLiberties;
  else
    closeLiberties.clear();
  // The back-pointers are restored after the member-wise copies, which brought over other's
  // addresses.
  stringInformation.goban = this;
  stringInformation.locationInformation = &locationInformation;
  locationInformation.goban = this;
  locationInformation.stringInformation = &stringInformation;
  return *this;
}

Goban::~Goban()
{
  deleteCFG();
}

// Same dimensions return at once, so the shared location and bitmap tables are rebuilt only on a
// real change. Those tables are rebuilt from this board after the assignment has given it the new
// size.
void Goban::resize(int height, int width)
{
  if (height == heightOfGoban && width == widthOfGoban)
    return;
  Goban fresh(height, width);
  *this = fresh;
  GobanLocation::resize(*this);
  GobanBitmap::initiate(*this);
}

// ---------------------------------------------------------------------------------------------
// Initialisation and reset

void Goban::initiateDirections()
{
  // w is the row stride including the border. For a 9x9 board w = 11, so the first four entries
  // are -1, -11, 1 and 11, the next four are the diagonals -10, -12, 10 and 12, and the rest reach
  // two steps away.
  int w = widthOfGoban + 2;
  directionTable = {-1, -w, 1, w, -w + 1, -w - 1, w - 1, w + 1, -2, -2 * w,
                    2, 2 * w, -2 * w - 1, -2 * w + 1, -w + 2, w + 2, 2 * w + 1, 2 * w - 1, w - 2, -w - 2};
}

void Goban::initiateGoban()
{
  isGobanKeyMaintained = true;
  openingRangeMode = 0;
  isOutsideStrange = false;

  if (cfgMode == 0) {
    isCFGOn = false;
    isStringInformationOn = true;
  } else if (cfgMode == 1 || cfgMode == 2) {
    isCFGOn = true;
    initiateCFG();
    isStringInformationOn = cfgMode == 2;
  } else {
    ZK_ASSERT(0);
  }

  firstLocation = indexOnArray(0, 0);
  lastLocation = indexOnArray(heightOfGoban - 1, widthOfGoban - 1);
  ZK_ASSERT(widthOfGoban+2>=0);
  ZK_ASSERT(heightOfGoban+2>=0);

  int w = widthOfGoban + 2;
  // Marks the top row (0 to w-1) and the bottom row, which starts at w*(height+1). For 9x9 that is
  // cells 0-10 and 110-120.
  for (int c = 0; c < w; c++) {
    gobanState[c] = BORDER;
    gobanState[w * (heightOfGoban + 1) + c] = BORDER;
  }
  // Marks the first and last cell of each inner row: for 9x9 row 1 that is cells 11 and 21.
  for (int r = 1; r <= heightOfGoban; r++) {
    gobanState[r * w] = BORDER;
    gobanState[(r + 1) * w - 1] = BORDER;
  }

  koLocation = 0;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location location = indexOnArray(r, c);
      gobanState[location] = EMPTY;
      gobanLists.rangeLocation.addLocation(location);
    }

  initiateDirections();
  // clearGoban runs before the key is computed, so the key describes the empty board.
  clearGoban();
  gobanKey.clear();
  calculateGobanKey();

  if (powersOfThree.size() != 22) {
    powersOfThree.resize(22);
    std::uint32_t p = 1;
    for (int i = 0; i < 22; i++) {
      powersOfThree[i] = p;
      p *= 3u;
    }
  }

  initiateSymmetries();
  locationInformation.initiate();

  // The member shadows the global of the same name, so the global needs its namespace qualifier
  // here.
  recheckEyeMode = Zelk::recheckEyeMode;
  koUseState = 0;
  koUseLocation = 0;
}

// Resets play state only: dimensions, borders and directions stay. The free list is emptied by
// clearLocationLists and then refilled with every inner point.
void Goban::clearGoban()
{
  blackEatenStones = 0;
  whiteEatenStones = 0;
  nbPlayedMoves = 0;
  koLocation = 0;
  playerColor = BLACK;
  isOutsideStrange = false;
  shishoLocations.clear();
  attackShishoLocation.clear();
  stringInformation.clear();
  locationInformation.friendAdjacentStrings.clear();
  locationInformation.enemyAdjacentStrings.clear();
  locationInformation.deadAdjacentStrings.clear();
  locationInformation.freeAdjacentStrings.clear();
  locationInformation.reset();
  clearLocationLists();
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location location = indexOnArray(r, c);
      gobanState[location] = EMPTY;
      gobanLists.freeLocation.addLocation(location);
    }
  gobanKeyUpdated = false;
  lastPlayedMove = 0;
  lastLastPlayedMove = 0;
  lastLastLastPlayedMove = 0;
  if (openingRangeMode > 0)
    openingRangeLocationInitiation(2, true);
  if (isCFGOn)
    clearCFG();
  rememberedInterestingMoves.clear();
  closeLiberties.clear();
  koUseState = 0;
  koUseLocation = 0;
}

// Turning the CFG on asserts unless cfgMode is nonzero and it is already on. Switching it off is
// always allowed.
void Goban::setCFG(bool on)
{
  if (on && cfgMode == 0)
    ZK_ASSERT(0);
  if (on && !isCFGOn)
    ZK_ASSERT(0);
  isCFGOn = on;
}

const CFG& Goban::getCFG() const
{
  // Asserts a graph exists, which needs a board built while cfgMode was positive or copied from
  // one.
  ZK_ASSERT(cfg);
  return *cfg;
}

// ---------------------------------------------------------------------------------------------
// Small members

int Goban::getRecheckEyeMode()
{
  // Returns the global mode, not the per-board copy taken in initiateGoban.
  return Zelk::recheckEyeMode;
}

void Goban::setUselessMode(int mode)
{
  uselessMode = mode;
}

void Goban::setThresholdRandomSwitch(int value)
{
  thresholdRandomSwitch = value;
}

void Goban::setThresholdSelfAtari(int value)
{
  thresholdSelfAtari = value;
}

// No ko point means nothing to check. Otherwise, every on-board orthogonal neighbour of the ko
// point must belong to the side that just moved, taken as 3 - playerColor. Any neighbouring string
// in atari must be a single stone, and at most one may be. Two lone stones in atari give false.
bool Goban::isKoCorrect() const
{
  if (koLocation == 0)
    return true;
  StoneColor mover = 3 - playerColor;
  int inAtari = 0;
  for (int d = 0; d < 4; d++) {
    Location n = koLocation + direction(d);
    StoneColor c = gobanState[n];
    if (c == BORDER)
      continue;
    if (c != mover)
      return false;
    StringNumber s = stringInformation.stringNumber[n];
    if (stringInformation.stringLiberty[s] == 1) {
      if (stringInformation.stringLength[s] != 1)
        return false;
      inAtari++;
    }
  }
  return inAtari <= 1;
}

// location must hold a stone, since its string number is read. Scans each stone of that string and
// returns true at the first border neighbour found.
bool Goban::isStringOnBorder(Location location) const
{
  StringNumber s = stringInformation.stringNumber[location];
  const FastSmallVector<int, true>& stones = stringInformation.stringPositions[s];
  for (int i = 0; i < stones.size(); i++)
    for (int d = 0; d < 4; d++)
      if (gobanState[stones[i] + direction(d)] == BORDER)
        return true;
  return false;
}

bool Goban::hasStoneNeighbour(Location location) const
{
  for (int d = 0; d < 4; d++) {
    StoneColor c = gobanState[location + direction(d)];
    if (c == BLACK || c == WHITE)
      return true;
  }
  return false;
}

// Passes never count. With the global flag off the answer is always false; otherwise it checks for
// a neighbour of the side to move.
bool Goban::hasOwnStoneNeighbour(Location location) const
{
  if (location == PASSMOVE || !allowAttackInLadderWhenAdjacent)
    return false;
  for (int d = 0; d < 4; d++)
    if (gobanState[location + direction(d)] == playerColor)
      return true;
  return false;
}

// This method asserts on any call, so callers must not reach it.
void Goban::reCheckEatingLocation(LocationList&, StoneColor)
{
  ZK_ASSERT(0);
}

// This method asserts on any call; the return value only satisfies the signature.
Location Goban::getBiggestEatingLocation(const LocationList&)
{
  ZK_ASSERT(0);
  return 0;
}

// This method asserts on any call; the 0 returned after the assertion only satisfies the
// signature.
double Goban::scoreFast()
{
  ZK_ASSERT(0);
  return 0;
}

} // namespace Zelk
