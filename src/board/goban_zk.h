#pragma once
// Goban: one Go position as a freely copied value type (board array with a one-point border, ko, side to
// move, the eight location lists, the string table, the tactical component, the position key).
// A board is used by one thread at a time; its pool-backed buffers come from and go back to the pool of
// the thread that builds, copies or frees it. The members of other subsystems are declared here in their
// own marked sections and defined in their folders.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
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
class InterestingMoveFinder; // learned move filters (src/knowledge)
class GobanNode;  // search-tree section below
class GoGameTree; // search-tree section below

// ---- Program-wide board settings, named as their options. Written by the start-up on the main thread
// before any worker thread exists (a few between searches); only read afterwards. ----
extern int cfgMode;                          // 0 string table only, 1 common-fate graph only, 2 both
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
  // After the move: the incremental update when the key was current before it (keyWasCurrent),
  // else the full computation; only marks the key stale when keys are not maintained.
  void updateGobanKeyAfterMove(Location move, bool keyWasCurrent);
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
  // Loads a key into this board (on a board restricted to a zone, the points made border stay
  // border). Returns false, with a warning line and the board unchanged, for an invalid key.
  bool reloadByGobanKey(const std::vector<std::uint32_t>& gobanKey, bool onlyRange);
  // Whether a key read from outside describes a position of the current geometry: word count, sizes,
  // base-3 words, ko point on an empty point, no string without liberties. Prints a warning line when not.
  static bool isValidGobanKey(const std::vector<std::uint32_t>& gobanKey);
  // The same test without output: why the key is refused, or null when it is valid.
  static const char* gobanKeyProblem(const std::vector<std::uint32_t>& gobanKey);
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
  // ---- Section of the move, list, query, scoring, display and range members (board2) ----
  // Defined in gobanplay_zk.cpp, gobanlists_zk.cpp, gobanqueries_zk.cpp, gobanscore_zk.cpp,
  // gobandisplay_zk.cpp and gobanrange_zk.cpp. Diagnostics print through GoTools::print only, so the
  // print mode decides where they go (never standard output while the GTP front end owns it).

  // ---- Playing a move ----
  // Plays location for the side to play (0 passes); returns true. The move must be legal: an illegal
  // move prints a dump and ends the process. Every move taken from outside (GTP, the opening book, a
  // peer, a child engine) goes through isOnBoardLocation and isLegal first, or through playIfLegal.
  bool playMoveOnGoban(Location location);
  // playMoveOnGoban at (row, column), rows and columns from 0 at the top left.
  bool playMoveOnGoban(int row, int column);
  // A pass for the side to play: the ko point is freed, the turn changes, the key follows.
  void playPassMoveOnGoban();
  // For outside input: plays location when it is the pass or an on-board legal point and returns
  // true; otherwise returns false and leaves the board unchanged.
  bool playIfLegal(Location location);
  // location is 0 (the pass) or a point of this board's bordered array (border cells included).
  bool isOnBoardLocation(Location location) const {
    return location >= 0 && location < (int)gobanState.size();
  }
  // Legality code of location for the side to play (0 legal, -1 occupied, -2 ko, -3 suicide,
  // -8 border); list is the list holding location and may be moved to another list by the code.
  // Not for the pass.
  int basicTest(Location location, LocationList*& listIncludingLocation) const;
  // True for the pass and for a legal point; touches no list. location must be in the array.
  bool isLegal(Location location) const;
  // True for the pass; else legal and not useless (does not fill an own eye). Touches no list.
  bool isNotUseless(Location location) const;
  // The play proper with the string table alone, after the legality test of location; list held it.
  bool innerPlayMoveOnGoban(Location location, LocationList* list);
  // Records move (0 for a pass) as the last move; the two before it move back one place.
  void shiftLastMoves(Location move) {
    lastLastLastPlayedMove = lastLastPlayedMove;
    lastLastPlayedMove = lastPlayedMove;
    lastPlayedMove = move;
  }
  // Under option updateCloseLiberties: appends the empty neighbours of location without stone
  // neighbours to closeLiberties (before the stone is placed).
  void updateCloseLiberties(Location location);
  // Clears the board and places n handicap stones on the star points (white passes in between);
  // false, board unchanged, when the size has no such points or n < 1.
  bool setHandicap(int n);
  // The same, returning the points; also false when white is to play.
  bool setHandicap(int n, std::vector<int>& points);

  // ---- Location-list upkeep ----
  // The list that holds location (free, self-kill, eating, or eye moved back to free); null if none.
  LocationList* getLocationListIncludingThisLocation(Location location) const;
  // Moves location out of list for a ko (-2) or suicide (-3) code; list follows the point.
  void freeLocationUpdateAfterBasicTest(Location location, LocationList*& list, int code) const;
  // Uselessness code of location (0 useful, -6 own eye, -4 ...); after basicTest of the same point.
  // An eye (-6) moves from list to eyeLocation and list follows.
  int uselessnessTest(Location location, LocationList*& list) const;
  void freeLocationUpdateAfterUselessnessTest(Location location, LocationList*& list, int code) const;
  // After a stone: location leaves list; captured points of the range return to freeLocation.
  void freeLocationUpdateAfterPlayMoveOnGoban(Location location, LocationList* list);
  // After a capture by the side to play: its self-kill points next to its strings with liberties
  // become free again.
  void selfKillLocationUpdate() const;
  // The liberty of the string at stone (one liberty) becomes a free and eating point.
  void oneLibertyLocationUpdate(Location stone);
  // oneLibertyLocationUpdate for the strings in atari next to the move just played, and its own.
  void oneLibertyLocationUpdateAfterPlayMoveOnGoban(Location location);
  // Eating lists after the move just played (before the turn changes).
  void eatingLocationUpdateAfterPlayMoveOnGoban(Location location);
  // Re-checks the eye points diagonal to location; false when one went back to freeLocation.
  bool eyeLocationUpdateAfterPlayMoveOnGoban(Location location);
  // False when location, an eye point, is no longer an eye (it goes back to freeLocation).
  bool reCheckEyeLocation(Location location);
  // Empties every list but rangeLocation and openingRangeLocation.
  void clearLocationLists();
  // Rebuilds the lists from the board, testing every empty point once.
  void rebuildLocationLists();
  // After stones were written into gobanState directly: strings, lists (every empty point of the
  // range free) and key rebuilt, ko cleared.
  void recalculateGobanAfterForcedChangement();

  // ---- Move queries: forwards to the tactical component ----
  bool isYoseOnSide(const Location& location, int side) const;
  bool getEatingMoveToSaveString(const Location& stone, Location& move) const;
  bool isIsolatedLocation(const Location& location) const;
  bool isLastMoveNearStones() const;
  bool isLastMoveNearOwnStone() const;
  Location getSavingMoveAfterLastMoveAtari() const;
  // False for the pass.
  bool isEatingMove(const Location& location) const;
  Location getAtariMoveTarget(const Location& location) const;
  // Not a self-atari, and off the first line or a connection.
  bool isGoodConnection(const Location& location) const;
  bool isEatingLocation(const Location& location) const;
  bool hasNoOpponentNear(const Location& location) const;
  bool isCutPattern(const Location& location) const;
  bool isCutPattern2(const Location& location) const;
  bool isHanePattern(const Location& location) const;
  bool isOnBorder(const Location& location) const;
  bool isRejectedShapeMove(const Location& location) const;
  // Stones left in atari by the move, 0 when none; 0 for the pass.
  int isSelfAtari(const Location& location) const;
  bool isLastMoveAtariOwnString(Location& stone) const;
  bool isConnectionMove(const Location& location) const;
  bool isInterestingPatternMove(const Location& location) const;
  bool isOutsideBoard(const Location& location) const;
  bool isEdgePattern(const Location& location) const;
  bool getEatingMoveToSaveLongString(const Location& stone, Location& move) const;

  // ---- Move queries of their own ----
  // Total length of the first two different own strings next to the point; 0 with fewer.
  int sizeOfConnectedStrings(const Location& location) const;
  // The empty non-ko point captures an opponent string (either string engine).
  bool isEatingMoveWithString(Location location) const;
  // Surrounded by opponent stones and border, and playing there captures exactly one stone.
  bool isKoLikeCapture(Location location) const;
  // Some adjacent opponent string is in atari.
  bool isCaptureMove(const Location& location) const;
  // Stones of the adjacent opponent strings in atari, one term per neighbour.
  int captureSize(Location location) const;
  // The empty point captures a lone opponent stone that is off the first line.
  bool capturesLoneStone(Location location) const;
  // A stone of the longest string of colour 3 - color next to the point (or its string); 0 none.
  Location getLongestAdjacentString(Location location, StoneColor color) const;
  // Distance to the first stone of the nearest string minus 2, capped by the edge distances.
  double distanceToNearestString(Location location) const;
  // A neighbouring string of color touches the border.
  bool isNeighbourStringOnBorder(Location location, StoneColor color) const;
  // The empty point saves an own string in atari next to it.
  bool isSavingStoneMove(Location location) const;
  // 1 black only, 2 white only, 0 both or no stone among the orthogonal neighbours.
  int getUniqueNeighbourColour(Location location) const;
  // Candidate moves of the side to play (same as freeLocationCount).
  int nbCandidateMoves() const;
  // Both eating lists are empty.
  bool noEatingLocation() const;
  // Writes color at location (over a stone only when force); no other upkeep.
  void setStone(Location location, StoneColor color, bool force);
  // Stones of the first opponent string with two liberties next to the point; 0 none.
  int sizeOfStringPutInAtari(const Location& location) const;
  // Fewer than three empty neighbours: false; else isEatingMove.
  bool isEatingMoveWithFreeNeighbours(const Location& location) const;
  // freeLocation, blackSelfKillLocation and whiteSelfKillLocation are all empty.
  bool noCandidateLocation() const;
  // The point is in eyeLocation.
  bool isEyeLocation(Location location) const;
  // A uniform point of openingRangeLocation (must not be empty).
  Location randomOpeningRangeLocation() const;
  // Bitmap of the occupied points.
  void getStoneBitmap(Bitmap& bitmap) const;
  // Bitmap of the listed points.
  Bitmap locationsToBitmap(const std::vector<Location>& locations) const;
  // First stone of every live string, negated for white, in string-number order.
  std::vector<Location> getOneLocationPerString() const;
  void showStrings() const;

  // ---- Candidate lists (board order unless said) ----
  std::vector<Location> getNotUselessMoves() const;
  std::vector<Location> getLegalMoves() const;
  // freeLocation in its own order.
  std::vector<Location> getFreeLocations() const;
  // No board point is a useful move for the side to play.
  bool noMoreUsefulMove() const;
  void showNotUselessMoves() const;
  std::vector<Location> getYoseOnSideMoves() const;
  std::vector<Location> getCutPatternMoves() const;
  std::vector<Location> getCutPattern2Moves() const;
  std::vector<Location> getHanePatternMoves() const;
  std::vector<Location> getEdgePatternMoves() const;
  std::vector<Location> getSelfAtariMoves() const;
  // Answers to an atari made by the last move (repeats possible); buffer from the calling thread.
  FastSmallVector<int, true> getSavingMovesOfLastMoveAtari() const;
  // Empty, useful, non-self-atari points among the 8 neighbours of the last move.
  FastSmallVector<int, true> getSavingMoves() const;

  // ---- Scoring: black minus white, without komi ----
  // Whole board by option slowScore: 0 nearest stone, 1 area, other territory plus captures.
  double score() const;
  // Rows of the zone whose mask is not 0, points of rangeLocation, nearest-stone rule.
  double score(const Bitmap& zoneBitmap) const;
  // Strings in atari counted for the opponent.
  double scoreWithLiberties() const;

  // ---- Text displays and checks (through GoTools::print) ----
  void textModeShowPosition(Location location) const;
  void textModeShowPositions(const std::vector<Location>& locations) const;
  // The board diagram with its side panel and (up to 13 columns) the string-number board.
  void textModeShowGoban(Location markedLocation = 0, bool hideOutsideRange = false,
                         const Bitmap* bitmap = nullptr, bool showGroupNumbers = false) const;
  void textModeShowGobanValue(const std::vector<int>& values, Location markedLocation) const;
  void textModeShowGobanValue(const std::vector<double>& values, Location markedLocation) const;
  // The lists given and this board's ko point.
  void textModeShowLocationLists(const GobanLocationLists& lists) const;
  void showLocationLists() const;
  void showStringInformationAt(Location location) const;
  void showAllLocationInformation() const;
  void showOneLibertyStringsInGTPMode() const;
  // Whether one of the six candidate lists holds the point (named when verbose).
  bool showListsContaining(Location location, bool verbose) const;
  LocationList* findListContaining(Location location) const;
  // Prints every inconsistency of the string table; repairs nothing.
  void checkStringInformation() const;

  // ---- Simulation range, zones and opening range ----
  // Removes the points near the stone at location from openingRangeLocation.
  void openingRangeLocationUpdate(const Location& location) const;
  // The range becomes exactly the given points; the other lists restart from it.
  void setSimulationRange(const std::vector<int>& points);
  void setSimulationRange(const LocationList& points);
  // Every board point in the range again.
  void setSimulationRangeGlobal();
  void addLocationToRange(Location location);
  void removeLocationFromRange(Location location);
  // Points outside outer leave the range (and become border when makeBorder); points of outer
  // outside zone leave the range. Returns the points kept. Rebuilds the string table.
  int restrictToZone(const Bitmap& zone, const Bitmap& outer, bool makeBorder);
  int restrictToRange(const Bitmap& range, bool makeBorder);
  // Opening range: points at least distance from the edges, unless onlyDistance away from stones.
  void openingRangeLocationInitiation(const int& distance, bool onlyDistance) const;
  void setOpeningRangeMode(int mode);

  // ---- Range helpers without callers ----
  // Sets the bits of the listed points in bitmap and returns a copy of it.
  Bitmap markLocationsInBitmap(const std::vector<Location>& locations, Bitmap& bitmap) const;
  // Appends each liberty of the string at stone, except the point except, to list when absent;
  // nothing when stone holds no stone.
  void addStringLibertiesToList(Location stone, Location except, LocationList& list) const;
  // Diagnostic: the range becomes openingRangeLocation, the board is shown, then the whole board is
  // the range again (the other candidate lists restart from it).
  void showOpeningRange();
  // Every string with a stone on the rim of zone (its points next to a point outside it) has a
  // liberty in zone or in outside; prints each offending stone and both bitmaps, and returns false
  // when one has none.
  bool checkLiberties(const Bitmap& zone, const Bitmap& outside) const;
  // ---- End of the board2 section ----

  // ================= Playout policies (declared by the playout code) =================
  // Random-move policies of the playouts, selected by a policy number (mode). A policy is a const
  // member that returns an empty legal point for the side to play, or 0 (pass). Its out list is
  // set to the board list that holds the point (the move may then be played with the inner play
  // and that list) or left null (play through playMoveOnGoban). Policies write only the scratch
  // lists below and the membership of points in the board's lists. Defined in src/playout/.

  // ---- Dispatcher and playout loop ----
  // The move of policy mode; list null on entry; threshold: self-atari threshold; willBePlayed:
  // the caller plays the move. Modes of policies not in this build end the process.
  Location randomOutOneMove(int mode, LocationList*& list, int threshold, bool willBePlayed) const;
  // The move policy mode would play (threshold thresholdSelfAtari); the position is unchanged
  // apart from list upkeep.
  Location randomOutOneMove(int mode) const;
  // Draws a move with policy mode and plays it; returns it (0: a pass was played).
  Location playOneRandomMove(int mode, int threshold);
  // Plays the game to its end (two passes) with policy mode and returns black's score without
  // komi (zone score when zone is not null); the game is cut at 2*height*width moves (score 0).
  // *nbMoves (when not null) receives the moves played. Stops the key maintenance.
  double playOutAndScore(int mode, int* nbMoves, const Bitmap* zone);
  // Mode 9: policy 1 when the candidate count exceeds thresholdRandomSwitch, else policy 0.
  Location randomOutOneMoveMode9(LocationList*& list) const;
  // Mode 12: policy 1 when the candidate count is below thresholdRandomSwitch, else policy 0.
  Location randomOutOneMoveMode12(LocationList*& list) const;

  // ---- Base random draws ----
  // Policy 0: a uniform legal not-useless point of freeLocation and the opponent's self-kill list.
  Location randomOutOneNotUselessMove(LocationList*& list) const;
  // Policy 1: a capture of the side to play when there is one, else policy 0's draw.
  Location randomOutOneNotUselessMoveEatingPrefered(LocationList*& list) const;
  // Policy 2: a capture with probability 1 - 1/(captures + 2), else the uniform draw.
  Location randomOutOneNotUselessMoveEatingPreferedProba(LocationList*& list) const;
  // A random capture of the side to play; 0 when none.
  Location randomOutMoveEatingOnly(LocationList*& list) const;
  // Draws from candidates (rejected entries removed) a not-useless point that is no self-atari;
  // false when none is left.
  bool randomOutOneMoveFromList(Location& move, FastSmallVector<int, true>& candidates) const;
  // A random empty point among the 8 neighbours of the last move that is useful and no
  // self-atari; 0 when none or after a pass.
  Location randomEmptyNeighbourOfLastMove() const;
  // The string at stone (next to move) has at most two liberties, each other than move touching
  // move or an own string next to move.
  bool isSharedLibertyAtari(Location move, Location stone) const;

  // ---- Self-atari rule ----
  // True when playouts refuse p (not the pass) for the side to play, by avoidSelfAtariMode.
  bool avoidThisSelfAtariInSimulations(Location p, int threshold) const;
  // Policy 0's move that the self-atari rule allows; 0 when none. Lists keep their members.
  Location randomOutOneNotUselessAvoidingSelfAtari(LocationList*& list, int threshold) const;
  // The same operation under another name.
  Location randomOutOneNotUselessAvoidingSelfAtariSuicide(LocationList*& list, int threshold) const;
  // Policy 1's move that the self-atari rule allows; 0 when none. Lists keep their members.
  Location randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(LocationList*& list,
                                                                     int threshold) const;

  // ---- Atari answers and the 2015445 family ----
  // Saving move (in range) for the own strings listed in underAtariStringsFirstPosition (filled
  // by isLastMoveAtari), largest first; false when none.
  bool saveLastMoveAtari(Location& move) const;
  // The same; the number of stones of the saved string, 0 when none.
  int saveLastMoveAtariSize(Location& move) const;
  // A move saving an own string put in atari by the last move, without playout restrictions;
  // 0 when none.
  Location saveStringOnAtari() const;
  // Atari answer of the 2015xxx policies: the saving move, the fallback move when no string can
  // be saved or there is no last move, -10 when the last move put nothing in atari.
  Location coreOfRandomMode44(LocationList*& list, int threshold) const;
  Location coreOfRandomMode44_6(LocationList*& list, int threshold) const;
  // As coreOfRandomMode44 with the saved-size rule; without atari, the liberty of an own
  // two-liberty string next to the last move; -10 when nothing.
  Location coreOfRandomMode44_7(LocationList*& list, int threshold) const;
  // Saving move, -5 (no last move, or nothing saves), -10 (no atari); never the fallback.
  Location coreOfRandomMode44Small(LocationList*& list, int threshold) const;
  // Policies 2015445, 2015446, 2015447, 2015440 and 2015442.
  Location randomOutOneMoveMode2015445(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode2015446(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode2015447(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode2015440(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode2015442(LocationList*& list, int threshold) const;
  // Policy 1's move that the self-atari rule allows, refusing captures of fewer than
  // thresholdEatingMove stones; lists keep their members.
  Location randomOutOneNotUselessAvoidingSelfAtariBigEatsPrefered(LocationList*& list,
                                                                  int threshold) const;

  // ---- Answers to the last move: 201544 and its variants, 50 ----
  Location randomOutOneMoveMode201544(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10201544(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode4428(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10544(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10444(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10344(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10244(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10144(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode10044(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode1044(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode4044(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode50(LocationList*& list, int threshold) const;
  // Fills interestingMoves with the atari, capture and shape points of the whole board.
  void getInterestingMovesMode50() const;

  // ---- Policy 2015441 and dead strings ----
  Location randomOutOneMoveMode2015441(LocationList*& list, int threshold) const;
  // Ko step of policy 2015441 (koUseMode > 0); 0 when it has nothing to play.
  Location koStepOf2015441(LocationList*& list, int threshold) const;
  // A random atari on an opponent string of two liberties; 0 when none.
  Location randomAtariMove() const;
  // The atari answer or a 3x3 pattern move around the last move; 0 when none.
  Location randomOutNonRandomPartOf2015441(bool checkLiberties) const;
  // Plays nbSimulations playouts of policy mode on copies and lists the dead strings (stones in
  // row order), stringDeath[s] the probability that string s loses its points. True when every
  // stone's doubt is below threshold; false when no playout ended.
  bool retrieveDeadStrings(int mode, int nbSimulations, double threshold,
                           std::vector<double>& stringDeath,
                           std::vector<std::vector<int>>& deadStrings, double komi) const;
  // retrieveDeadStrings with policy 2015441 and a discarded death table.
  bool retrieveDeadStringsWrapper(int nbSimulations, double threshold,
                                  std::vector<std::vector<int>>& deadStrings, double komi) const;
  // Eye-rule area score (black minus white); adds +1/-1 per owned point to ownership[].
  double accumulateOwnership(int ownership[]) const;
  // Area score (black minus white) after removing the listed dead stones.
  double scoreWithDeadStrings(const std::vector<std::vector<int>>& deadStrings) const;
  // Eye-rule area score; owner[p] = +1 or -1 for every owned board point, 0 for a neutral one.
  double scoreWithOwnership(int owner[]) const;
  // Eye-rule area score; blackEyes/whiteEyes[stone] = one-colour empty points next to the stone.
  double scoreWithOwnershipStatistics(int blackEyes[], int whiteEyes[]) const;
  // Eye-rule score; adds the owned empty points to the two arrays (not cleared).
  double scoreAccumulatingTerritory(int blackTerritory[], int whiteTerritory[]) const;
  // Sets the bits of the string at location and appends its stones.
  void addStringToBitmap(Location location, Bitmap& bitmap, std::vector<int>& stones) const;
  // Liberties of the block of strings around location (empty points, may repeat; stops past 100).
  void collectBlockLiberties(Location location, std::vector<bool>& visitedStrings,
                             std::vector<int>& liberties) const;

  // ---- Ladder reading ----
  // Plays out the ladder of the string in atari next to p0 from p0; true when it works.
  bool shishoSimulator(Location p0, bool ownerToMove) const;
  // Ladder status of the string the last move put in atari: 0 none, 1 escapes, 2 works (escape
  // point in escape).
  int shishoAfterLastMove(Location& escape) const;
  // The same status for the string at stone (one liberty).
  int shishoForStringInAtari(Location stone, Location& escape) const;
  // For the two-liberty string at oneMoveOnString: the ladder atari and the liberty left; 0 or 2.
  int getShishoLikeMoveNew(Location oneMoveOnString, Location& atari, Location& liberty) const;
  // Updates shishoLocations and attackShishoLocation after the last move (attacks when mode > 1).
  void shishoCheck(int mode, bool report);

  // ---- Scratch lists of the fallbacks (empty in a copy; kept by assignment) ----
  mutable FastSmallVector<int, true> removedFreeLocations;     // points taken out of freeLocation
  mutable FastSmallVector<int, true> removedEatingLocations;   // out of the side's eating list
  mutable FastSmallVector<int, true> removedSelfKillLocations; // out of the opponent's self-kill list
  mutable FastSmallVector<int, true> bigEatsRemovedFree;       // the same three of the big-eats fallback
  mutable FastSmallVector<int, true> bigEatsRemovedEating;
  mutable FastSmallVector<int, true> bigEatsRemovedSelfKill;

private:
  // Helpers of the playout policies.
  GobanLocationLists& playoutLists() const { return const_cast<GobanLocationLists&>(gobanLists); }
  LocationList* opponentSelfKillList() const;
  LocationList* sideEatingList() const;
  static void emptyScratch(FastSmallVector<int, true>& v) { v.clear(); }
  static void emptyScratch(FastSmallVector<double, true>& v) { v.clear(); }
  void reportStaleFreeLocation(Location p, const char* message) const;
  void reportDrawCap() const;
  Location drawCandidate(int i, LocationList*& list, const char* staleMessage) const;
  // Sets list to freeLocation (a stale entry reported with staleMessage) or to the opponent's
  // self-kill list when capture point p is in it; false when p is in neither.
  bool listOfCapturePoint(Location p, LocationList*& list, const char* staleMessage) const;
  // Drawn point p passes the basic test and the uselessness test (useful, or useless only as -4).
  bool passesDrawTests(Location p, LocationList*& list) const;
  bool hasOwnOrthogonalStone(Location p) const;
  void setAsideRefusedPoint(Location m, LocationList* selfKill, LocationList* eating,
                            FastSmallVector<int, true>& removedFree,
                            FastSmallVector<int, true>& removedEating,
                            FastSmallVector<int, true>& removedSelfKill) const;
  void restoreRefusedPoints(LocationList* selfKill, LocationList* eating,
                            const FastSmallVector<int, true>& removedFree,
                            const FastSmallVector<int, true>& removedEating,
                            const FastSmallVector<int, true>& removedSelfKill) const;
  // Policy 0's draw (policy 1's when eatingPrefered) with the points that the self-atari rule
  // refuses at threshold set aside until a point passes; the lists are restored before returning.
  Location drawAvoidingSelfAtari(bool eatingPrefered, LocationList*& list, int threshold) const;
  int stringLengthAt(Location stone) const;
  int stringLibertiesAt(Location stone) const;
  void sortStringsInAtariBySize(FastSmallVector<int, true>& stones) const;
  int findSavingMoveForLastMoveAtari(Location& move, bool dumpOnIllegalCapture) const;
  Location unrestrictedSavingMove() const;
  // The saving move for the own strings listed in underAtariStringsFirstPosition, largest string
  // first: a capture that saves it, else its liberty when legal and reasonable; with rangeTest
  // only points of the simulation range. 0 when none.
  Location savingMoveOfStringsInAtari(bool rangeTest) const;
  Location patternMoveAroundLastMove(LocationList*& list, int threshold,
                                     bool selfAtariRuleOnCandidates, bool bigEatsFallback) const;
  // A random useful 3x3-pattern point next to the last move that is no self-atari (and, with
  // selfAtariRule, not refused by the playout self-atari rule at threshold 1); 0 when none.
  Location patternPointNextToLastMove(bool checkLiberties, bool selfAtariRule) const;
  bool matchesShape(Location p, int shapes) const;
  void appendAnswerCandidate(Location p, bool atari, bool capture, bool yoseOnFirstLine, int shapes,
                             FastSmallVector<int, true>& candidates) const;
  Location uniformUsefulDraw(FastSmallVector<int, true>& candidates) const;
  int atariSavingStep(bool rangeTest, Location& move) const;
  // The start of the answers to the last move: no last move or an atari that cannot be saved
  // give the self-atari-avoiding fallback, a saved atari its move (with its list when
  // reportsList). Sets move and returns true when one of them decides.
  bool lastMoveAtariOpening(LocationList*& list, int threshold, bool rangeTest, bool reportsList,
                            Location& move) const;
  Location answerLastMove(const struct LastMoveAnswerVariant& variant, LocationList*& list,
                          int threshold) const;
  Location firstMatchAnswer(bool withCapture, int shapes, bool reportsList, LocationList*& list,
                            int threshold) const;
  int eyeRuleOwner(Location p) const;
  void floodRegionFromLiveStone(Location p, StoneColor color, const std::vector<char>& dead,
                                std::vector<char>& visited, double& sum) const;
  int ladderStatusFromLiberty(Location stone, StoneColor owner, Location& escape) const;
  bool isLadderAttackAdjacentToOwnStone(Location p) const;

public:
  // Why playout mode `mode` cannot be played under the settings in force (updateCloseLiberties,
  // useLibertiesForGP, use25BlocksForGP, the filter slots), or null when it can.
  // treeFillsMoveValues: every playout of the policy is a leaf playout before which the tree-search
  // player fills moveValuesBlack/White (policies 201 and 202 need it). Read by the start-up after
  // the settings step and by set_random_mode. Any thread.
  static const char* playoutModeRefusal(int mode, bool treeFillsMoveValues = false);
  // playoutModeRefusal(mode, treeFillsMoveValues) is null.
  static bool isPlayoutModeUsable(int mode, bool treeFillsMoveValues = false);

public:
  // ================= Side-road playout policies (declared by the side-policy code) =================
  // Defined in src/playout/gobanlocalpolicies_zk.cpp, gobancapturecentre_zk.cpp,
  // gobanshapepolicies_zk.cpp, gobanrace_zk.cpp, gobanweightedpattern_zk.cpp,
  // gobanpreference_zk.cpp and gobanneighbourrules_zk.cpp. Same contract as the policies above.

  // ---- Local policies around the last move ----
  // Policies 4, 5, 6, 14 and 15, and the whole-board shape move; their moves leave with a null list.
  Location randomOutOneMoveMode4() const;
  Location randomOutOneMoveMode5() const;
  Location randomOutOneMoveMode6() const;
  Location randomOutOneMoveInterestingMovePreferedSlowVersion3() const;
  Location randomOutOneNotUselessMove15() const;
  Location randomOutOneShapeMoveOnWholeBoard() const;
  // Modes 10 and 11 with many candidates: atari, escape and shape points of the 3x3 square.
  Location randomOutOneMoveAroundLastMove(LocationList*& list) const;
  // Policies 16, 21, 22, 25, 26 and 37 to 41.
  Location randomOutOneNotUselessMove16(LocationList*& list) const;
  Location randomOutOneMoveMode21Fast(LocationList*& list) const;
  Location randomOutOneMoveMode22Fast(LocationList*& list) const;
  Location randomOutOneMoveMode25(LocationList*& list) const;
  Location randomOutOneMoveMode26(LocationList*& list) const;
  Location randomOutOneMoveMode37Fast(LocationList*& list) const;
  Location randomOutOneMoveMode38Fast(LocationList*& list) const;
  Location randomOutOneMoveMode39Fast(LocationList*& list) const;
  Location randomOutOneMoveMode40Fast(LocationList*& list) const;
  Location randomOutOneMoveMode41Fast(LocationList*& list) const;
  // Local-rule points of one random row off the first line; policy 0 when none. Needs 3 rows or more.
  Location randomOutOneMoveFromRandomRow(LocationList*& list) const;
  // The switched modes as operations of their own: each compares the candidate count with
  // thresholdRandomSwitch when called, as the dispatcher does.
  Location randomOutOneMoveMode10(LocationList*& list) const;
  Location randomOutOneMoveMode11(LocationList*& list) const;
  Location randomOutOneMoveMode13(LocationList*& list) const;
  Location randomOutOneMoveMode14(LocationList*& list) const;
  Location randomOutOneMoveMode18(LocationList*& list) const;
  // Mode 24: policy 1 without a last move, else a capture, else policy 21.
  Location randomOutOneMoveMode24(LocationList*& list) const;

  // ---- Capture, centre and pattern policies 7, 8, 17, 20, 23 ----
  Location randomOutOneMoveMode7Fast(LocationList*& list) const;
  // Policy 8: a capture at once; else the playable point nearest the centre among up to four drawn.
  Location randomOutOneNotUselessMoveEatingOrCenterPrefered(LocationList*& list) const;
  Location randomOutOneNotUselessMove17(LocationList*& list) const;
  Location randomOutOneMoveMode20Fast(LocationList*& list) const;
  Location randomOutOneMoveMode21FastFast(LocationList*& list) const;

  // ---- Policy 44, its variants, the fast policies 30 to 36, policies 42, 43, 51 and 444 ----
  Location randomOutOneMoveMode44(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode27(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode28(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode29(LocationList*& list, int threshold) const;
  // Policy 45: no mode number reaches it.
  Location randomOutOneMoveMode45(LocationList*& list, int threshold) const;
  // Appends to interestingMoves the entries of the interesting-point rule for the points
  // lastPlayedMove + direction(d), firstDirection <= d < endDirection. Needs a last move.
  void getInterestingMovesNearLastMove(int firstDirection, int endDirection) const;
  // A useful point drawn from those entries alone (interestingMoves emptied first); 0 when none.
  Location drawNearLastMove(int firstDirection, int endDirection) const;
  // The interesting-point rule for one point: it would get at least one entry.
  bool isInterestingMoveForMode444(Location location) const;
  Location randomOutOneMoveMode30Fast(LocationList*& list) const;
  Location randomOutOneMoveMode31Fast(LocationList*& list) const;
  Location randomOutOneMoveMode32Fast(LocationList*& list) const;
  Location randomOutOneMoveMode33Fast(LocationList*& list) const;
  Location randomOutOneMoveMode34Fast(LocationList*& list) const;
  Location randomOutOneMoveMode35Fast(LocationList*& list) const;
  Location randomOutOneMoveMode36Fast(LocationList*& list) const;
  Location randomOutOneMoveMode42(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode43(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode51(LocationList*& list, int threshold) const;
  // Policy 444: policy 42's local step, then the candidates remembered from earlier moves.
  Location randomOutOneMoveMode444(LocationList*& list, int threshold) const;
  // Draws from remembered a useful point that is still interesting (rejected entries removed,
  // the accepted one kept); false when the list runs empty.
  bool randomOutOneMoveFromRememberedMoves(Location& move, FastSmallVector<int, true>& remembered) const;

  // ---- Liberty races and policy 2015448 ----
  // One point per own race string touching the last move's string (2..raceForLibertiesThreshold
  // liberties, raceForLibertiesLengthThreshold stones or more); the list must be empty.
  int isLastMoveRaceFL(FastSmallVector<int, true>& underAtariStringsFirstPosition) const;
  // 1 with the move before the last in the empty list when its string is such a race string.
  int isLastLastMoveRaceFL(FastSmallVector<int, true>& underAtariStringsFirstPosition) const;
  // Over underAtariStringsFirstPosition: 1 with move set, 2 all strings clear and no move,
  // 0 some string unclear and no move.
  int saveLastMoveRaceFL(Location& move) const;
  // The race step: a race move (null list), the fallback's move, or -10 (no race move).
  Location raceForLiberties(LocationList*& list, int threshold) const;
  // Policy 2015448: policy 2015445 with the race step after the atari answer.
  Location randomOutOneMoveMode2015448(LocationList*& list, int threshold) const;
  // Liberties the own string S would have after color plays at the empty point next to it, minus
  // the liberties S has now; 0 when the move joins nothing, captures nothing and has no liberty.
  int raceLibertyPreview(StoneColor color, StringNumber string, Location location) const;
  // Some string of the points of weak has no closed liberty shared with S and fewer than two
  // illegal liberties.
  bool hasWeakStringWithoutSharedLiberty(StoneColor color, FastSmallVector<int, true>& weak,
                                         StringNumber string) const;
  // Draws a useful candidate of candidates that ataris the longest adjacent opponent string by
  // a shared liberty (rejected entries removed); false when none.
  bool chooseRaceMove(Location& move, FastSmallVector<int, true>& candidates) const;

  // ---- Weighted-pattern policy 3015445 ----
  // Weighted value of the empty point by PlayoutSettings::allPatternWeights; with
  // checkLiberties, 0 for a point failing failsLibertyComparison.
  int isInterestingMoveBy3015441(Location location, bool checkLiberties) const;
  // 3x3 shape features of an empty point, colours relative to the side to move; a corner
  // shape is two orthogonal neighbours at right angles (either order) and the diagonal between.
  bool touchesOpponentStone(Location location) const;
  bool touchesFriendlyStone(Location location) const;
  bool isCornerShapeEmptyOpponentFriend(Location location) const;
  bool isCornerShapeFriendOpponentEmpty(Location location) const;
  bool isBetweenFriendlyStones(Location location) const;
  bool isCornerShapeOpponentFriendFriend(Location location) const;
  bool isCornerShapeFriendFriendOpponent(Location location) const;
  bool isCornerShapeOpponentOpponentFriend(Location location) const;
  bool isBetweenOpponentStones(Location location) const;
  bool touchesFriendlyDiagonal(Location location) const;
  bool isBetweenOpponentDiagonals(Location location) const;
  bool isCornerShapeEmptyFriendFriend(Location location) const;
  bool isCornerShapeFriendFriendFriend(Location location) const;
  bool isCornerShapeOpponentFriendOpponent(Location location) const;
  // Policy 3015445: the atari answer, else the best-valued remembered point near earlier moves.
  Location randomOutOneMoveMode3015445(LocationList*& list, int threshold) const;

  // ---- Weighted draws and the policies 200 to 203 ----
  // variant 0 (policies 200 and 203), 1 (201) or 2 (202).
  Location randomOutOneMoveMode200Common(int variant, LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode200(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode201(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode202(LocationList*& list, int threshold) const;
  // Best of a few self-atari-rule moves by the variant's value; list always null.
  // Variants 1 and 2 need moveValuesBlack/White covering every Location.
  Location randomOutOneNotUselessAvoidingSelfAtariMovePreference(int variant, LocationList*& list,
                                                                 int threshold) const;
  // Roulette draw over interestingMoves weighted by interestingMovesProbabilities (useless
  // picks removed from both); false when none is left.
  bool randomOutOneMoveFromInterestingMovesWithProbas(Location& move) const;

  // ---- Hand-written neighbour rules ----
  // Rule mode (1..33 on 8 neighbour codes, 1001..1007 on 24) over neighbors; any other rule
  // number ends the process.
  bool isNewInterestingMoves(const std::vector<int>& neighbors, int mode) const;

private:
  // Helpers of the side-road policies.
  // Neither in the first nor the last row or column.
  bool isOffFirstLine(Location location) const;
  void appendLocalRuleCandidate(Location p, bool firstLineCondition) const;
  Location captureStep(LocationList*& list) const;
  // The steps that open the last-move policies (no last move, a capture when captureFirst, the
  // answer to an atari of the last move): sets move and returns true when one of them decides.
  bool lastMoveOpeningStep(LocationList*& list, bool captureFirst, bool strictAnswer, Location& move) const;
  // A useful point of eatingMoves, else of interestingMoves, else policy 0's eating-preferred move.
  Location eatingThenInterestingDraw(LocationList*& list) const;
  Location policyOneThroughDispatcher() const;
  Location randomOutOneMoveMode21Family(LocationList*& list, int variant) const;
  Location randomOutOneMoveMode37Family(LocationList*& list, int shapes, bool strictAnswer = false) const;
  Location randomOutOneMoveMode14Family(bool openingRangeLastResort) const;
  Location randomOutOneMoveMode7Family(LocationList*& list, bool captureFirst) const;
  Location randomOutOneMoveMode30Family(LocationList*& list, int index) const;
  // The 3x3 square around the last move: captures, ataris, the first shape test and the shapes of
  // the second mask (only when the first fails unless both); policies 7, 17 and 30 to 35.
  Location squareShapesAroundLastMove(LocationList*& list, bool captureFirst, int firstShape,
                                      int secondShapes, bool both) const;
  Location randomOutOneMoveMode44Family(LocationList*& list, int threshold, int variant) const;
  void appendInterestingPoint(Location p, bool rangeTest, int shapeRule, int selfAtariLimit,
                              FastSmallVector<int, true>& candidates) const;
  // Colour of the neighbour in direction dir relative to the side to move: 0 empty, 1 own,
  // 2 opponent, 3 border.
  int cornerShapeColour(Location location, int dir) const;
  // Some corner has sides sideA and sideB (either order) and the diagonal between them.
  bool hasCornerShape(Location location, int sideA, int sideB, int diagonal) const;
  // ---- End of the side-road section ----

public:
  // ================= Learning features and the policies of learned knowledge (declared by the playout code) =================
  // Defined in src/playout/gobanfeatures_zk.cpp, gobanfilteredpolicies_zk.cpp,
  // gobanpatterncodes_zk.cpp, gobandistances_zk.cpp, gobanopeningpolicies_zk.cpp and
  // gobanpatternvariants_zk.cpp. Same contract as the policies above. Colour codes relative to
  // the side to move: 0 empty, 1 own stone, 2 opponent stone, 3 off the board.

  // ---- Feature vectors over the eight board symmetries (each call allocates its result) ----
  // type 3: 8 colour codes, 8 liberty classes (liberties capped at 3), the distance class to the
  // last move (0 without one, else the Manhattan distance capped at 4); type 5: 24 + 24 + 1.
  // The neighbourhood is the smallest over the eight symmetries; another type asserts.
  std::vector<int> getLocationRepresentation(Location location, int type) const;
  // Whole board: h*w colour codes then h*w liberty counts in the lexicographically smallest of the
  // eight symmetric frames; sym receives the first symmetry reaching it.
  std::vector<int> getRepresentation3(int& sym) const;
  // In each of the eight symmetric frames of the board: the colour codes and liberty counts of the
  // size*size-1 other points of the size x size square around location (size odd), the row and
  // column of location, and the row and column differences to the last three moves (0 0 for a
  // missing one); the smallest of the eight.
  std::vector<int> getLocationRepresentation2(Location location, int size) const;

  // ---- Finder-filtered candidates and their policies ----
  // Candidate builders: append to interestingMoves (not emptied first) the empty, in-range,
  // non-self-atari points around the last move whose smallest code vector (neighbourhoodCodes)
  // the finder accepts, or, with a null finder, rule `rule` of isNewInterestingMoves accepts.
  // 8 neighbours with colour codes; needs a last move.
  void getInterestingMovesNew(const InterestingMoveFinder* finder, int rule) const;
  // 8 neighbours with liberty codes, only while interestingMoves is empty; then around the move
  // three plies back under useLastLastMove; under useDistanceInGPPatterns a rule keeps only the
  // points farthest from the side's previous move. Needs a last move.
  void getInterestingMovesNewWithLiberties(const InterestingMoveFinder* finder, int rule) const;
  // The 20 points around the last move with colour codes of their 24 neighbours.
  void getInterestingMovesNew25(const InterestingMoveFinder* finder, int rule) const;
  // The same with liberty codes.
  void getInterestingMovesNew25WithLiberties(const InterestingMoveFinder* finder, int rule) const;
  // The builder that use25BlocksForGP selects, with the finder (which must not be null).
  void getInterestingMovesWithFinder(const InterestingMoveFinder* finder) const;
  void getInterestingMovesWithActiveFinder() const;
  void getInterestingMovesWithSecondFinder() const;
  // Entries (weight, point) for the points lastPlayedMove + direction(d), firstDirection <= d <
  // endDirection, switched and weighted by probabilitiesOfinterestingMovesStatic (6 entries).
  void getInterestingMovesNearLastMoveWithProbas(int firstDirection, int endDirection) const;
  // Uniform draw of a useful point of interestingMoves (refused entries removed); false when none.
  bool randomOutOneMoveFromInterestingMoves(Location& move) const;
  // Policies 44987 (six probabilities), 44999 (neighbours seen before), 987654321 (active
  // finder; use25BlocksForGP 100 skips it) and 987654322 (second finder).
  Location randomOutOneMoveMode44987(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode44999(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode987654321(LocationList*& list, int threshold) const;
  Location randomOutOneMoveMode987654322(LocationList*& list, int threshold) const;
  // The negative modes: rule = -mode on 8 neighbours (-1000..-1) or on 24 (below -1000, which
  // needs useLibertiesForGP off).
  Location randomOutOneMoveModeNew(LocationList*& list, int threshold, int rule) const;
  Location randomOutOneMoveModeNew25(LocationList*& list, int threshold, int rule) const;

  // ---- 5x5 pattern codes and pattern statistics ----
  // Digits (colour codes) of the 25 points of the 5x5 square, row-major, first digit highest, in
  // the fixed orientation (symmetry row 0).
  unsigned long long pattern5x5Code(Location location) const;
  // codes := the codes of the eight symmetry rows; returns the smallest.
  unsigned long long pattern5x5CodesAllSymmetries(Location location, std::vector<unsigned long long>& codes) const;
  unsigned long long pattern5x5MinimalCode(Location location) const;
  // Row of the statistics tables for a point, by useGlobalPatterns (1: 0; 2: 1 on the first
  // line, else 0; otherwise the Location itself).
  int patternLocationClass(Location location) const;
  // One observation of pattern patternIndex at location; nothing when the tables have no entry
  // for it or its sightings reached maxPatternCount. One thread, while nobody reads the tables.
  void countPatternOccurrence(Location location, int patternIndex, bool success) const;
  // Success rate of the 3x3 pattern of location (not the pass, not a border point); -1 when the
  // tables have no entry for it or it was seen fewer than ten times.
  double successForLocation(Location location) const;
  // Program-wide pattern statistics: row = location class, column = 3x3 pattern index. Sized by
  // whoever fills them (loader, learning modes); empty at start. Written by one thread while no
  // playout reads them.
  static std::vector<std::vector<int>> nbSeenPattern;
  static std::vector<std::vector<int>> nbSuccessPattern;
  // Largest count of an entry: counting stops there and the statistics file refuses more.
  static constexpr int maxPatternCount = 1 << 30;

  // ---- Distances by groups (a string counts as one step) ----
  // Distance of every Location from ref (-1 unvisited, border always -1); all 1.0 when ref is 0.
  std::vector<double> distancesByGroups(Location ref) const;
  // Distances from ref1 (start 0) and ref2 (start offset >= 0) together; both must be points.
  std::vector<double> distanceByGroupsFromTwoReferences(Location ref1, Location ref2, double offset) const;
  // Weight in [0, 1) of the stones near the last move, own stones twice the opponent's; 0 without one.
  double distanceWeightFromLastMove() const;
  // Distance of target from ref; count := empty points at most as far. -1 without ref, -2 without target.
  double distanceByGroupsFromReference(Location target, Location ref, int& count) const;
  // The same from the last move, from the move before it, and from both (the second at offset).
  double distanceByGroups(Location target, int& count) const;
  double distanceByGroupsFromPreviousMove(Location target, int& count) const;
  double distanceByGroupsFromLastTwoMoves(Location target, int& count, double offset) const;

  // ---- Opening policies 10000 and 1000, policy 123456789 ----
  // Policy 10000: the atari answer, a 3x3 pattern move next to the last move, else the farthest
  // from every string of 1000 self-atari-avoiding draws. Reports no list.
  Location randomOutOneMoveMode10000(int threshold) const;
  // Policy 1000: a point maximising the mean liberties per string (pass when none); list null.
  Location randomOutOneMoveMode1000(LocationList*& list) const;
  // Policy 123456789: pattern and learned-success points next to the last move, else a fallback
  // move filtered by its learned success (retryForNonInterestingMoves redraws).
  Location randomOutOneMoveMode123456789(LocationList*& list, int threshold) const;
  // Change of the total liberties (dL) and of the number of strings (dN) if the side to move
  // played location; false when the stone would have no liberty and capture nothing.
  bool previewStringStatistics(Location location, int& dL, int& dN) const;

  // ---- Policies 20154459, 201544500, 20154458 and their lists ----
  // 2015445 with a draw among points joining two own strings of four stones or more in all.
  Location randomOutOneMoveMode20154459(LocationList*& list, int threshold) const;
  // 2015445 whose pattern step also takes the points the small pattern store accepts.
  Location randomOutOneMoveMode201544500(LocationList*& list, int threshold) const;
  // 2015445 whose fallback draws among the close liberties (needs updateCloseLiberties);
  // willBePlayed: the move leaves closeLiberties at once.
  Location randomOutOneMoveMode20154458(LocationList*& list, int threshold, bool willBePlayed) const;
  // A useful close liberty that the self-atari rule allows; pass when none. The list keeps its
  // points (but the drawn one when willBePlayed), not their order.
  Location randomOutOneNotUselessAvoidingSelfAtari20154458(LocationList*& list, int threshold,
                                                          bool willBePlayed) const;
  // Remove the first entry equal to location (ignored when absent), or entry index (the list must
  // not be empty); the last entry moves into the slot.
  void removeCloseLiberty(Location location) const;
  void removeCloseLibertyAt(int index) const;
  // Append to interestingMoves, in Location order, the empty points that atari an opponent string.
  void collectAtariMoves() const;
  // The same for the first-line points under a wall (isEdgePointUnderWall); returns the list size.
  int collectEdgePointsUnderWall() const;
  // Appends to out the empty orthogonal neighbours of every stone of the string at location, one
  // entry per contact.
  void appendLibertiesOfString(Location location, FastSmallVector<int, true>& out) const;
  // Empty, useful, non-self-atari points among the 8 neighbours of the last move (none after a pass).
  std::vector<Location> getNeighbourMovesOfLastMove() const;

private:
  // Colour code (withLiberties false) or liberty code (0 empty, own 1..3, opponent 4..6 by
  // liberties capped at 3, 7 off the board) of point q, which may lie outside the board array.
  int neighbourCode(Location q, bool withLiberties) const;
  // neighbourhoodCodes := the smallest over the eight symmetries of the codes of location's 8
  // (3x3) or 24 (5x5) neighbours.
  void smallestNeighbourhoodCodes(Location location, int nbNeighbours, bool withLiberties) const;
  // Appends location to interestingMoves when it is a candidate point (on the board array, empty,
  // in range, no self-atari) and its code vector passes the finder, or rule without one.
  void appendFilteredCandidate(Location location, int nbNeighbours, bool withLiberties,
                               const InterestingMoveFinder* finder, int rule) const;
  bool isFilterCandidate(Location location) const;
  // The uniform draw over interestingMoves, else the self-atari-avoiding fallback (policy 1's
  // when eatingPreferedFallback, else policy 0's).
  Location drawFilteredOrFallback(LocationList*& list, int threshold, bool eatingPreferedFallback) const;
  // The candidate draw of the 2015445 variants over interestingMoves (useful and no self-atari);
  // list follows the chosen point. 0 when none is left.
  Location variantCandidateDraw(LocationList*& list) const;
  // Colour code of a point for the feature vectors (0 empty, 1 own, 2 opponent, 3 border or
  // outside the array); another state asserts.
  int featureColour(Location q) const;
  int featureLiberties(Location q) const;
  // 5x5 code of location read through symmetry row `row`.
  unsigned long long pattern5x5CodeOfRow(Location location, int row) const;
  // Relaxation step of the distances: an empty point or a whole string at distance d (a point is
  // set once); queue is a max-heap of packed (distance, Location) keys.
  void visitForDistancesByGroups(Location location, double d, std::vector<double>& queue,
                                 std::vector<double>& distances) const;
  // Best-first spread from the points queued until the queue is empty.
  void spreadDistancesByGroups(std::vector<double>& queue, std::vector<double>& distances) const;
  // ---- End of the learned-knowledge section ----

public:


  // ================= 3x3 pattern values (declared by the fast-board code) =================
  // Defined in src/playout/goban3x3_zk.cpp. Pattern index of a point: 2 x (the colours of W, N, E,
  // S, NE, NW, SW, SE as base-4 digits, W most significant) + 1 when white is to move.
  // -1 for an occupied point; else bit 0 a shape (hane, cut, first-line endgame) matched and
  // bit 1 an opponent stone is orthogonally adjacent.
  int simplePatternValue(Location location) const;
  // location empty and (value odd, or 2 with an adjacent opponent string of two liberties), and
  // with checkLiberties the move's liberties reach the weakest adjacent opponent string's.
  // Reads and fills the shared memo table.
  bool isInterestingMoveBy3x3Pattern(Location location, bool checkLiberties) const;
  // Sets every entry of the shared memo table to -1 (unknown). Main thread, no search running.
  static void initiateMode2015441Tables();
  // The memo entry of a pattern index: -1 unknown, else the value 0..3. Any thread.
  static int getPatternMemo(int patternIndex);
  // Stores a value in the memo table. Any thread.
  static void setPatternMemo(int patternIndex, int value);
  // Pattern index of a point (occupied points too); 0 for the pass; a border point asserts.
  int patternRepresentation(Location location) const;
  // True when location is occupied, or the move's approximate liberties are fewer than the
  // weakest adjacent opponent string's liberties (always true with no adjacent opponent).
  bool failsLibertyComparison(Location location) const;
  // True when location is occupied, or an opponent string is adjacent and has more liberties
  // than the move would.
  bool hasLessLibertiesThanAdjacentEnemy(Location location) const;
  // location must be empty: an orthogonal neighbour holds a stone of the side to move.
  bool isLibertyOfFriend(Location location) const;
  // An empty first-line point with empty neighbours along the edge under a wall of three or
  // more stones of one colour.
  bool isEdgePointUnderWall(Location location) const;
  // |row difference| + |column difference|.
  int manhattanDistance(Location a, Location b) const;
  static constexpr int patternMemoSize = 131072; // entries of the shared 3x3 memo table
  // Sum of the positive liberty counts of the string table; nbStrings receives how many there are.
  int sumOfStringLiberties(int& nbStrings) const;

public:
  // ================= Node priors and ladder pruning (declared by the search-tree code, defined in src/tree/) =================
  // A node's first urgencies by prior mode 0..6 (another mode ends the process with "0"); modes 1
  // and 2 need a bitmap ("bitmap"). Every board entry of the node's urgency array gets the calling
  // thread's default urgency (move allowed) or 0; the pass entry is the caller's. Only mode 4
  // changes the position (its opening range). The node's array must have this board's size.
  void initiateNodeUrgency(GobanNode* node, int mode, const Bitmap* bitmap) const;
  // Default in range and not useless; then the ladder checks near the root.
  void initiateNodeUrgencyMode0(GobanNode* node) const;
  // Mode 0 restricted to the bitmap's points; then the ladder checks near the root.
  void initiateNodeUrgencyMode1(GobanNode* node, const Bitmap* bitmap) const;
  // Default in range and not useless (the bitmap is required but not read).
  void initiateNodeUrgencyMode2(GobanNode* node, const Bitmap* bitmap) const;
  // Opening test: interior points unless a rejected shape, edge points unless isolated.
  void initiateNodeUrgencyMode3(GobanNode* node) const;
  // Opening range (built once, mode 2 afterwards), then the near points of the last move.
  void initiateNodeUrgencyMode4(GobanNode* node) const;
  // Node bitmap: stones dilated twice (asserts the bitmap is not built yet); then mode 1 with it.
  void initiateNodeUrgencyMode5(GobanNode* node) const;
  // Node bitmap: stones dilated twice minus ring points next to own stones only; then mode 1.
  void initiateNodeUrgencyMode6(GobanNode* node) const;
  // Without a ko point: every ladder and ladder-attack point that captures nothing (and a pass
  // entry) gets urgency 0, and with a tree its child's sub-graph goes.
  void initiateNodeUrgencyForShisho(GobanNode* node, GoGameTree* tree) const;
  // Ladder reading on every string: futile escapes and futile ladder ataris get urgency 0, and
  // with a tree their child's sub-graph goes; reported ("Forbid ...") at a node without father.
  void forbidShishoMoves(GobanNode* node, GoGameTree* tree) const;
  // ---- End of the search-tree section ----

  // ================= Game record (defined in players/gobansgf_zk.cpp) =================
  // Writes fileName + ".sgf": a record whose moves rebuild this position; false when it cannot be
  // written (GoGame::saveSGF: the cause in *why, or without why in a warning).
  bool saveSGF(const std::string& fileName, const std::string& gameName, std::string* why = nullptr) const;
  // ---- End of the game-record section ----

  // ================= Common-fate graph upkeep (declared by the graph code, defined in src/cfg/gobancfg_zk.cpp) =================
  // The board reaches its graph (cfgMode 1 and 2) only through these members.
  // cfg := a new graph of this board; the old one is freed.
  void createCFG();
  // cfg := a copy of other's graph pointed at this board when other has one, else null.
  void copyCFG(const Goban& other);
  // Frees cfg (null afterwards).
  void deleteCFG();
  // Initiates the graph for this board's size, building it first when there is none.
  void initiateCFG();
  // Empties the graph's strings.
  void clearCFG();
  // Rebuilds the graph's strings from gobanState and forgets its preview.
  void recalculateCFG();
  // Forgets the graph's preview (after any change of the board or of the side to play).
  void resetCFGCache() const;
  // The graph's legality code of location for the side to play (0, -1, -2, -3, -8); keeps its preview.
  int cfgBasicTest(Location location) const;
  // The graph's uselessness code of location (-6 own eye, else 0).
  int cfgUselessnessTest(Location location) const;
  // The graph's last preview found friendly strings next to its point.
  bool cfgPreviewHasFriends() const;
  // The plays with both engines and with the graph alone, after the legality test; list held the point.
  bool innerPlayMoveOnGobanMix(Location location, LocationList* list);
  bool innerPlayMoveOnGobanCFG(Location location, LocationList* list);
  // The stones the last move captured, by the graph.
  const FastSmallVector<int, true>& cfgErasedLocations() const;
  // The graph's string number at a point (0 for none), and the liberties of its string at a stone.
  StringNumber cfgStringNumberAt(Location location) const;
  int cfgLibertiesAt(Location stone) const;
  // The graph's groups describe the current strings; the group number of a stone (0 for none).
  bool cfgGroupsUpToDate() const;
  int cfgGroupNumberAt(Location location) const;
  // Prints the graph's strings and groups.
  void showCFG() const;
  // Prints the stones of every graph string in atari.
  void cfgShowStringsInAtari() const;
  // Prints the first graph string found without liberties, with dumps; repairs nothing.
  void checkCFG() const;
  // Compares the two engines string by string (both must be on) and prints the differences.
  void checkStringNumbersCFGvsStringInformation() const;
  // ---- End of the graph section ----

  // ================= Data, in layout order =================
  int heightOfGoban;                   // rows, 1..19
  int widthOfGoban;                    // columns, 1..19
  std::vector<int> gobanState;         // StoneColor of every Location of the bordered array
  Location koLocation;                 // point the side to play may not take back, 0 for none
  int blackEatenStones;                // black stones captured so far
  int whiteEatenStones;                // white stones captured so far
  StoneColor playerColor;              // side to play, 1 or 2
  mutable GobanLocationLists gobanLists; // the eight location lists (const tests reclassify points: board2)
  StringInformation stringInformation; // string table; points at this board and at locationInformation
  mutable LocationInformation locationInformation; // tactical tests; points at this board and at stringInformation (preview cache: board2)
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
  mutable std::vector<int> neighbourhoodCodes; // code vector of one candidate for the learnt move filters (scratch)
  mutable int koUseState;              // ko step of the ko policy: 0 idle
  mutable Location koUseLocation;      // ko point where that step started
  mutable FastSmallVector<int, true> closeLiberties; // kept under option updateCloseLiberties (policy 20154458 takes its move out early)

  // ================= Program-wide statics =================
  static std::vector<std::uint32_t> powersOfThree; // 3^i modulo 2^32, 22 entries

private:
  // Rebuilds this board in place from a valid key (the key-constructor's body).
  void loadFromValidKey(const std::vector<std::uint32_t>& gobanKey);
  // Sets directionTable for this width.
  void initiateDirections();
};

} // namespace Zelk
