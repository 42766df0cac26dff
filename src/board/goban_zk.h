#pragma once
// Goban: one Go position as a freely copied value type (board array with a one-point border, ko, side to
// move, the eight location lists, the string table, the tactical component, the position key).
// A board is used by one thread at a time; its pool-backed buffers come from and go back to the pool of
// the thread that builds, copies or frees it. The members of other subsystems are declared here in their
// own marked sections and defined in their folders.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "board/locationinformation_zk.h"
#include "board/locationlist_zk.h"
#include "board/stringinformation_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

class CFG;

// ---- Program-wide board settings, named as their options. Written by the start-up on the main thread
// before any worker thread exists (a few between searches); only read afterwards. ----
extern int cfgMode;                          // 0 string table only; 1 and 2 (common-fate graph) are refused here
extern int uselessMode;                      // rule set of the uselessness test, 0..5
extern int recheckEyeMode;                   // copied into each board by initiateGoban
extern int updateEatingLocations;            // eating lists updated after each move when not 0
extern int isSelfAtariMode;                  // self-atari and connection test variant
extern bool showBigGobanStringNumber;        // board displays add the string-number table
extern bool debugMode;                       // extra consistency checks after each move
extern int slowScore;                        // scoring rule
extern int updateCloseLiberties;             // closeLiberties kept while playing and copied with the board
extern int allowAttackInLadderWhenAdjacent;  // switch of hasOwnStoneNeighbour
extern int thresholdRandomSwitch;            // playout parameter, default 30
extern int thresholdSelfAtari;               // playout parameter, default 2

// The eight location lists of a Goban.
class GobanLocationLists {
public:
  // All eight lists for a bordered array of boardArraySize cells.
  explicit GobanLocationLists(int boardArraySize);

  LongLocationList freeLocation;          // empty points of the range that are candidate moves
  LocationList eyeLocation;               // empty points found to be eyes
  LocationList blackEatingLocation;       // points where black captures
  LocationList whiteEatingLocation;       // points where white captures
  LocationList blackSelfKillLocation;     // empty points where black may not play
  LocationList whiteSelfKillLocation;     // empty points where white may not play
  LongLocationList rangeLocation;         // points that simulations may use
  mutable LongLocationList openingRangeLocation; // the opening range (rebuilt by a const routine)
};

class Goban {
public:
  // ================= Construction, copy and release =================
  // An empty board of height x width, black to play.
  Goban(int height, int width);
  // A board rebuilt from a position key. An invalid key (see isValidGobanKey) prints a warning and
  // leaves an empty board of the current geometry; callers with outside keys check first.
  explicit Goban(const std::vector<std::uint32_t>& gobanKey);
  // Full independent copy; work lists start empty.
  Goban(const Goban& other);
  // Assigns the position; the target's work lists keep their contents.
  Goban& operator=(const Goban& other);
  ~Goban();

  // Makes this an empty board of the new size (square: height x height when the two differ is not asked)
  // and sizes the program-wide geometry and bitmap statics to it.
  void resize(int height, int width);
  // Empties the board for a new game; keeps rangeLocation, the key words and the engine flags.
  void clearGoban();
  // (Re)initialises a constructed board: border, lists, key, tables.
  void initiateGoban();
  // Switches the graph off (or keeps it on); switching it on without a graph ends the process.
  void setCFG(bool on);
  // The board's graph; asserts there is one.
  const CFG& getCFG() const;

  // ================= Geometry =================
  Location indexOnArray(int row, int column) const {
    Location v = (row + 1) * (widthOfGoban + 2) + column + 1;
    ZK_ASSERT(v >= 0);
    return v;
  }
  // -1 for a point off the board.
  Location indexOnArrayChecked(int row, int column) const {
    if (row < 0 || column < 0 || row >= heightOfGoban || column >= widthOfGoban) return -1;
    return indexOnArray(row, column);
  }
  StoneColor getStateAt(int row, int column) const { return gobanState[indexOnArray(row, column)]; }
  // 3 for an index outside the array (only the flat index is bounded).
  StoneColor getStateAtOrBorder(int row, int column) const {
    int i = (row + 1) * (widthOfGoban + 2) + column + 1;
    if (i <= 0 || i >= (int)gobanState.size()) return BORDER;
    return gobanState[i];
  }
  double distanceToCenter(int row, int column) const {
    double dr = row - heightOfGoban / 2, dc = column - widthOfGoban / 2;
    return std::sqrt(dr * dr + dc * dc);
  }
  // Rows and columns differ by at most one.
  bool isNeighbourhood(Location a, Location b) const;
  // Side class of a point for this board's own size (see GobanLocation::getSide).
  int getSide(Location location) const;
  // Appends the Location of every point of the bitmap, computed from this board's width.
  void bitmapToLocations(const Bitmap& bitmap, std::vector<Location>& locations) const;
  // Restricts the board to zone with an emptied ring around it; returns what restrictToZone returns.
  int restrictToZoneWithFreeBorder(const Bitmap& zone, double flag);

  // ================= Small accessors =================
  int direction(int i) const { return directionTable[i]; }
  bool isBlacksTurn() const { return playerColor == BLACK; }
  int row(Location location) const { return location / (widthOfGoban + 2) - 1; }
  int column(Location location) const { return location % (widthOfGoban + 2) - 1; }
  void rowAndColumn(const Location& location, int& r, int& c) const { r = row(location); c = column(location); }
  // Candidate moves of the side to play: free points plus the opponent's self-kill points.
  int freeLocationCount() const {
    return gobanLists.freeLocation.size() +
           (playerColor == BLACK ? gobanLists.whiteSelfKillLocation.size() : gobanLists.blackSelfKillLocation.size());
  }
  Location getKoLocation() const { return koLocation; }
  bool hasKo() const { return koLocation != 0; }
  StoneColor getStateAt(Location location) const { return gobanState[location]; }
  const std::vector<int>& getGobanState() const { return gobanState; }
  bool isInRangeLocation(Location location) const { return gobanLists.rangeLocation.contains(location); }
  int moveNumber() const { return nbPlayedMoves; }
  int getBlackEatenStones() const { return blackEatenStones; }
  int getWhiteEatenStones() const { return whiteEatenStones; }
  LongLocationList& getOpeningRangeLocations() const { return gobanLists.openingRangeLocation; }
  const Location& getFirstLocation() const { return firstLocation; }
  const Location& getLastLocation() const { return lastLocation; }
  const FastSmallVector<int, true>& getLastEatenStones() const { return stringInformation.lastEatenStones; }
  void setStringInformation(bool on) { isStringInformationOn = on; }
  void setRecheckEyeMode(int mode) { recheckEyeMode = mode; }
  static int getRecheckEyeMode();
  static void setUselessMode(int mode);
  static void setThresholdRandomSwitch(int value);
  static void setThresholdSelfAtari(int value);
  // Gives the turn to the other side.
  void changePlayer() {
    if (playerColor == BLACK) playerColor = WHITE;
    else if (playerColor == WHITE) playerColor = BLACK;
    else ZK_ASSERT(0);
  }
  // The ko point is consistent with the position (see goban_zk.cpp).
  bool isKoCorrect() const;
  // Some stone of the string at the point touches the border.
  bool isStringOnBorder(Location location) const;
  // Some orthogonal neighbour holds a stone.
  bool hasStoneNeighbour(Location location) const;
  // Under allowAttackInLadderWhenAdjacent: some orthogonal neighbour holds a stone of the side to play.
  bool hasOwnStoneNeighbour(Location location) const;
  int zeroFeature1(Location) const { return 0; }
  int zeroFeature2(Location) const { return 0; }
  // Retired: each ends the process.
  void reCheckEatingLocation(LocationList& list, StoneColor color);
  Location getBiggestEatingLocation(const LocationList& list);
  double scoreFast();

  // ================= Position key =================
  // The key, recomputed first when stale.
  const std::vector<std::uint32_t>& getGobanKey() const;
  // The key with the ko point and the side to move cleared (bits 10-19 of word 0).
  std::vector<std::uint32_t> getGobanKeyWithoutKo() const;
  // Full computation of the key; sets gobanKeyUpdated.
  void calculateGobanKey() const;
  // Incremental update after a move (stone placed, captures removed, ko and side set).
  void updateGobanKey(Location move);
  // Adds the digit of the point's current state (the digit must have been 0).
  void updateGobanKeyAtLocation(Location location);
  // Makes the point's digit equal to its current state.
  void refreshGobanKeyAtLocation(Location location);
  // Adds the digit of color for the point to key.
  void addToGobanKey(Location location, std::vector<std::uint32_t>& key, StoneColor color) const;
  // The key after a quiet move of the side to play; false (key untouched) when the move captures.
  bool forwardGobanKeyIfNoEat(Location move, std::vector<std::uint32_t>& key) const;
  // Keys of the board mirrored top-bottom and turned by a quarter turn.
  std::vector<std::uint32_t> getMirroredGobanKey() const;
  std::vector<std::uint32_t> getRotatedGobanKey() const;
  // (r, c) -> (height-1-r, c); 0 stays 0.
  Location mirrorLocation(Location location) const;
  // (r, c) -> (height-1-c, r); 0 stays 0.
  Location rotateLocation(Location location) const;
  // Image of a point under symmetry k (k/2 quarter turns, then the mirror when k is odd).
  Location completeSymmetry(int numberOfSymetry, Location location) const;
  // Builds symmetryOffsets5x5.
  void initiateSymmetries();
  // Stones on the board.
  int nbStones() const;
  // Same size, side to move and points; prints the first difference.
  bool compare(const Goban& other) const;
  bool compare(const Goban* other) const { return compare(*other); }
  // Loads a key into this board. Returns false, with a warning line and the board unchanged, for an
  // invalid key.
  bool reloadByGobanKey(const std::vector<std::uint32_t>& gobanKey, bool onlyRange);
  // Whether a key read from outside describes a position of the current geometry: word count, sizes,
  // base-3 words, ko point on an empty point, no string without liberties. Prints a warning line when not.
  static bool isValidGobanKey(const std::vector<std::uint32_t>& gobanKey);
  // Number of words of a key for a board of height x width.
  static int gobanKeySize(int height, int width);
  void showGobanKey() const;

  // Key field helpers.
  static void setKoInKey(std::vector<std::uint32_t>& key, Location ko) {
    key[0] = (key[0] & ~(0x1ffu << 10)) | ((std::uint32_t)ko << 10);
  }
  static void setPlayerInKey(std::vector<std::uint32_t>& key, StoneColor player) {
    key[0] = (key[0] & ~(1u << 19)) | ((std::uint32_t)(player - 1) << 19);
  }
  // Integer power by repeated squaring.
  static std::uint32_t power(std::uint32_t base, int exponent) {
    std::uint32_t r = 1;
    while (exponent > 0) {
      if (exponent & 1) r *= base;
      base *= base;
      exponent >>= 1;
    }
    return r;
  }

  // ================= Playing moves, list upkeep, tests, queries, scoring, displays, ranges =================
  // (declarations added below by the engineer who builds them, in their own marked section)

  // ================= Playout policies (declared by the playout code) =================

  // ================= 3x3 pattern values (declared by the fast-board code) =================

  // ================= Data, in layout order =================
  int heightOfGoban;                   // rows, 1..19
  int widthOfGoban;                    // columns, 1..19
  std::vector<int> gobanState;         // StoneColor of every Location of the bordered array
  Location koLocation;                 // point the side to play may not take back, 0 for none
  int blackEatenStones;                // black stones captured so far
  int whiteEatenStones;                // white stones captured so far
  StoneColor playerColor;              // side to play, 1 or 2
  GobanLocationLists gobanLists;       // the eight location lists
  StringInformation stringInformation; // string table; points at this board and at locationInformation
  LocationInformation locationInformation; // tactical tests; points at this board and at stringInformation
  CFG* cfg;                            // common-fate graph, owned; null when cfgMode is 0
  std::array<int, 20> directionTable;  // neighbour offsets for this width, read through direction()
  mutable std::vector<std::uint32_t> gobanKey; // the position key
  mutable bool gobanKeyUpdated;        // gobanKey describes the current position
  Location lastPlayedMove;             // last move, 0 after a pass or when none
  Location lastLastPlayedMove;         // the move before it
  Location lastLastLastPlayedMove;     // the move before that
  bool isGobanKeyMaintained;           // the key follows every move (cleared on boards played out)
  mutable FastSmallVector<int, true> interestingMoves;                // playout work list
  mutable FastSmallVector<double, true> interestingMovesProbabilities; // probabilities beside it
  mutable FastSmallVector<int, true> eatingMoves;                     // second playout work list
  mutable int openingRangeMode;        // 0: opening range not maintained
  int nbPlayedMoves;                   // stones played since clearGoban (passes not counted)
  Location firstLocation;              // row 0, column 0: width+3
  Location lastLocation;               // row height-1, column width-1
  bool isCFGOn;                        // the graph is maintained and usable
  bool isStringInformationOn;          // stringInformation and locationInformation are maintained
  bool isOutsideStrange;               // restricted to a zone: points outside became border
  int recheckEyeMode;                  // this board's copy of option recheckEyeMode
  mutable FastSmallVector<int, true> underAtariStringsFirstPosition; // one stone per string of the atari tests
  mutable FastSmallVector<int, true> farInterestingMoves;            // third playout work list
  mutable FastSmallVector<int, true> rememberedInterestingMoves;     // candidates kept from move to move
  std::vector<double> moveValuesBlack; // move values for black of the preference policies
  std::vector<double> moveValuesWhite; // the same for white
  mutable LocationList shishoLocations;      // ladder points
  mutable LocationList attackShishoLocation; // ladder attack points
  std::array<std::array<int, 25>, 8> symmetryOffsets5x5; // 5x5 square offsets under the 8 symmetries
  mutable std::vector<int> tmpFeatures;      // feature buffer of the learnt move filters
  mutable int koUseState;              // ko step of the ko policy: 0 idle
  mutable Location koUseLocation;      // ko point where that step started
  FastSmallVector<int, true> closeLiberties; // kept under option updateCloseLiberties

  // ================= Program-wide statics =================
  static std::vector<std::uint32_t> powersOfThree; // 3^i modulo 2^32, 22 entries

private:
  // Rebuilds this board in place from a valid key (the key-constructor's body).
  void loadFromValidKey(const std::vector<std::uint32_t>& gobanKey);
  // Sets directionTable for this width.
  void initiateDirections();
};

} // namespace Zelk
