#pragma once
// FastBoard: one Go position of at most 19x19 in a single flat block of 32-bit ints (no pointer,
// no owned memory), copied whole at the start of every simulation, with its playout policy.
// One board per thread-registry slot (allBoards) plus the reference board of the search; a board
// is used by one thread at a time. The static tables and settings are written at start-up only.

#include <type_traits>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

class Goban;

// Colour code of a cell of the fast board (differs from StoneColor).
enum FastBoardColor : int { FB_WHITE = 0, FB_BLACK = 1, FB_EMPTY = 2, FB_BORDER = 3 };

class FastBoard
{
public:
  static constexpr int maxCells = FBS_handler::maxCells; // per-cell arrays
  static constexpr int maxPoints = 361;                  // free-list capacity
  static constexpr int patternTableSize = 131072;        // 2^17 pattern indexes
  static constexpr int nbThreadSlots = 9;                // slots of the thread registry
  static constexpr int scratchListStride = 1024;         // slot s uses scratch list s * 1024

  // --- block: emptying and moves -------------------------------------------------------------

  // Empties the board for the current FBS_handler size: black to move, komi 7, no ko.
  void clear();
  // Plays a stone of the side to move at p: 0 played, 2 refused (no liberty), 3 refused (ko),
  // 4 refused (not empty). A refusal leaves the position unchanged (stamps may rise).
  int play(Location p);
  // p empty, its four neighbours opponent stones or border; the stamp counters already raised.
  // 0 played (sets the ko point when exactly one stone is captured), 2 no liberty, 3 ko point.
  int playSurroundedMove(Location p);
  // p empty, not an opponent eye point; the stamp counters already raised. 0 played, 2 no liberty.
  int playMove(Location p);
  // playMove without its refusal test; p must be legal. Returns 0.
  int playUncheckedMove(Location p);
  // p empty and legal: raises the stamp counters, plays it; returns 0.
  int playLegalMove(Location p);
  // Pass: clears the ko point and the last move, toggles the side.
  void playPass();
  // Starts a stone move: both stamp counters become max(mergeStamp, captureStamp) + 1.
  inline void raiseStamps()
  {
    const int m = (mergeStamp > captureStamp ? mergeStamp : captureStamp) + 1;
    mergeStamp = m;
    captureStamp = m;
  }

  // --- block: queries ------------------------------------------------------------------------

  // Neighbourhood code of p recomputed from the colours (two bits per direction k at bit 2k).
  int getNeighborhood8(Location p) const;
  // The maintained code of the four orthogonal neighbours of p, 0..255.
  inline int getNeighborhood4(Location p) const { return neighborhood[p] & 255; }
  // Liberties of the string at p (100 for a border cell).
  inline int liberty(Location p) const { return liberties[stringId[p]]; }
  // Empty orthogonal neighbours of a four-neighbour code, 0..4.
  static inline int getFreeNeighborhood(int v4) { return precomputedValues4[v4] & 7; }
  // The four orthogonal neighbours of the code are stones of the opponent of side, or border.
  static inline bool isOpponentEye4(int v4, int side) { return (precomputedValues4[v4 + 256 * side] & 8) != 0; }
  // Ends the process after a message at the first cell whose code differs from its recomputation.
  void verifyNeighborhood() const;
  // Full check of the block (free list, rings, ids, liberty counts, stone counts, codes); returns
  // false after printing the first fault. Used by tests and debugging, never by play.
  bool verify() const;
  // Prints the board, a liberty grid and a colour grid, then verifies the codes.
  void showBoard() const;

  // --- per-thread and reference boards, conversions ------------------------------------------

  // The calling slot's board, null when it has none; allocates nothing.
  static FastBoard* getBoardForThread();
  // Allocates the calling slot's board if missing and copies the reference board into it.
  // The reference board must exist (initiateReferenceBoard).
  static FastBoard* copyReferenceBoardForThread();
  // Allocates the calling slot's board if missing and loads the position into it.
  static void initiateBoardForThread(const Goban& goban);
  // Allocates the reference board if missing and loads the root position into it.
  static void initiateReferenceBoard(const Goban& goban);
  // Sets the fast-board size from goban's height (under the registry mutex) and loads the position.
  static void initiateFromGoban(FastBoard& board, const Goban& goban);
  // A new board holding the position; the caller owns it.
  static FastBoard* createFromGoban(const Goban& goban);
  // Plays p (0 = pass) on the calling slot's board, which must exist; false when refused.
  static bool playOwnBoardForThread(Location p);
  // The same on a given board.
  static bool playOrPass(FastBoard& board, Location p);
  // The calling slot's board becomes the reference board, then moves[1..] are played
  // (0 a pass; refused moves are skipped). The reference board must exist.
  static void replayMovesForThread(const std::vector<int>& moves);
  // The position key in the Goban key format (size, ko point, side to move, stones).
  std::vector<unsigned> getGobanKey() const;
  // Rebuilds the position (stones, side to move, last move, ko point) on goban, of the same size.
  void copyToGoban(Goban& goban) const;

  // --- tactical queries (read-only; numThread is the caller's registry slot) -----------------

  // 0 when a stone of the side to move at empty p is no self-atari; otherwise the number of
  // stones the move leaves in atari, the new stone included.
  int isSelfAtari(Location p, int numThread) const;
  // isSelfAtari(p) < threshold.
  bool isAcceptableSelfAtari(Location p, int threshold, int numThread) const;
  // Both strings have exactly two liberties and they are the same two points.
  bool areTwoStringsSharingTheSameTwoLiberties(int pos1, int pos2) const;
  // One liberty of the string at stone (the first in ring order, directions W, N, E, S).
  Location getOneLibertyOfString(Location stone) const;
  // An opponent string in atari touches the string at stone and its liberty is not the ko
  // point: true with out = that liberty.
  bool findCaptureNextToString(Location stone, Location& out) const;
  // Appends the friendly stones in atari next to the last move; true when any.
  bool collectStringsInAtariNearLastMove(FastSmallVector<int, true>& list) const;
  // list: friendly stones in atari (reordered, biggest string first). True with out = a
  // capture or extension that saves one of them.
  bool findSavingMove(FastSmallVector<int, true>& list, Location& out, int numThread) const;
  // The extension test of findSavingMove for p; false for the ko point.
  bool isSavingExtension(Location p, int numThread) const;
  // A move saving a friendly string in atari next to the last move, 0 when none.
  Location getAtariSavingMoveNearLastMove(int numThread) const;
  // Table value odd, or 2 with an adjacent opponent string of exactly two liberties.
  bool isInterestingByPattern(Location p) const;
  // An orthogonal neighbour is an opponent stone whose string has exactly two liberties.
  bool isNextToOpponentStringWithTwoLiberties(Location p) const;
  // -1 for an occupied point, the ko point or a move without liberty; else the table value.
  int getPatternValue(Location p) const;
  // All neighbours opponent or border and the capturable strings around hold exactly one stone.
  bool isKoLikeCapture(Location p) const;
  // +1 black stone or black-owned empty point, -1 the same for white, 0 otherwise.
  int getOwner(Location p) const;
  // distances[x] = steps from startingPoint (> 0), a whole string counting as one step; -1 when
  // unreachable. distances holds at least numberOfCells entries.
  void computeDistancesByGroup(Location startingPoint, double* distances) const;
  // Pattern index of p: 2 * neighbourhood code + side bit.
  inline int getNumPattern(Location p) const { return 2 * neighborhood[p] + isBlackTurn; }
  // p empty and next to an opponent string in atari.
  bool isCaptureMove(Location p) const;
  // Stones captured by playing p (a string counted once per side it touches), 0 for occupied p.
  int nbCapturedStones(Location p) const;
  // The largest string captured by playing p, 0 for occupied p or when nothing is captured.
  int biggestCapturedString(Location p) const;
  // An orthogonal neighbour of p is border.
  bool isNextToBorder(Location p) const;
  // Orthogonal neighbours of p that are border, 0..4.
  int nbBorderNeighbours(Location p) const;
  // An orthogonal neighbour of p is a friendly stone whose string has two liberties or more.
  bool isNextToFriendNotInAtari(Location p) const;
  // A stone of the side to move at empty p would have no liberty (the refusal test of playMove).
  bool isSuicide(Location p) const;
  // An orthogonal neighbour of p is a stone of string id s.
  bool isAdjacentToString(Location p, int s) const;
  // After a playout: 1 when location holds no stone (a stone played there was captured and the
  // point stayed empty), 0 when a stone stands there. A point retaken by the other colour reads
  // 0: the caller compares color[location] with the colour that played it.
  int hasBeenCaptured(Location location) const;

  // --- playout policy and game ---------------------------------------------------------------

  // Plays the game out on the calling slot's board; 1 when black wins against komi, else 0.
  static int playGameForThread(int playoutMode, int threshold, std::vector<int>& firstPlayed,
                               FastSmallVector<int, true>& moveRecord, double komi);
  // Plays the game out on this board with policy playoutMode (only 3 exists); 1 black wins.
  // firstPlayed[0] is the caller's base stamp; first plays are marked and appended to moveRecord
  // (+p black, -p white).
  int playGame(int playoutMode, int threshold, std::vector<int>& firstPlayed,
               FastSmallVector<int, true>& moveRecord, double komi, int numThread);
  // One playout move with policy mode (only 3): the Location played, 0 for a pass.
  Location playOne(int mode, int threshold, int numThread);
  // Fast-board policies 1 and 2 do not exist: both end the process with a message naming them.
  [[noreturn]] Location playOne1();
  [[noreturn]] Location playOne2(int threshold);
  // Policy 3: atari answer, else pattern move near the last move, else random move.
  Location playOneMode3(int threshold, int numThread);
  // Saves a friendly string in atari next to the last move: the move played; -10 when no string
  // is in atari; a random move (or pass) when there is no last move or no saving move.
  Location playAtariAnswer(int threshold, int numThread);
  // A pattern move among the eight neighbours of the last move (not played), -1 when none.
  Location playOneInterestingMove(int numThread);
  // A random move avoiding self-atari of threshold stones or more; plays a pass (returns 0)
  // when nothing can be played.
  Location playRandomMove(int threshold, int numThread);
  // Black stones - white stones + empty points owned by black - those owned by white.
  int score() const;
  // Black stones - white stones.
  inline int stoneBalance() const { return nbStones[1] - nbStones[0]; }
  // Area score with weights growing from x on the edge; equals score() for x = 1 and on 4x4.
  double weightedScore(double x) const;
  // The pattern move's liberty test: true when the move's approximate liberties are fewer than
  // the weakest adjacent opponent string's (always true without an adjacent opponent stone).
  bool failsLibertyComparison(Location p) const;
  // The play-near filter of the random move.
  bool isAllowedByPlayNear(Location p) const;
  // The table refuses p (value below 0).
  inline bool isRefusedByPattern(Location p) const { return simplePatternDatabase[getNumPattern(p)] < 0; }

  // --- start-up, tables and test mode --------------------------------------------------------

  // Reads the fast board's options, builds the pattern tables when useFastBoard > 1, sets the
  // first size (option gobanSize). Main thread, once, before any worker exists.
  static void initiate(int argc, char** argv);
  // Fills the three tables (built-in data, or the learning run when initiateByFile is 0) and
  // sets the size to the board geometry's height.
  static void precomputeSimplePatternDatabase();
  // The precomputedValues4 rule for all 512 entries.
  static void computePrecomputedValues4(int* table);
  // Writes the built-in data into the three tables (generated code).
  static void initiateSimplePatternDatabaseFromFile(int* precomputedValues, int* precomputedValues4,
                                                    int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart2(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart3(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart4(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart5(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart6(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart7(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  static void initiateSimplePatternDatabasePart8(int* precomputedValues, int* precomputedValues4,
                                                 int* simplePatternDatabase);
  // Generated beside the fill routines; does nothing and has no caller.
  static void initiateSimplePatternDatabaseEmpty();
  // The learning run of the pattern table (initiateByFile 0); precomputeSimplePatternDatabase
  // installs FastBoardLearning::run when it is null.
  inline static void (*learningRun)() = nullptr;
  // Sizes the three scratch-list arrays (9,216 lists each); main thread, first start-up step.
  static void initiateScratchLists();
  // Experiment mode "testFastBoard": playout speed on empty 9x9; returns 0.
  static int testFastBoard(int argc, char** argv);

  // --- the block (3,899 ints, in this order) -------------------------------------------------

  int color[maxCells];         // FastBoardColor per cell
  int neighborhood[maxCells];  // neighbourhood code per on-board cell (border cells: unused)
  int freePosition[maxCells];  // index in freeLocations of an empty on-board point
  int nextStone[maxCells];     // next stone of the same string (one ring per string)
  int stringId[maxCells];      // representative stone of the string; empty/border: the cell
  int freeLocations[maxPoints]; // empty on-board points, entries 0..freeListSize-1
  int freeListSize;            // number of empty on-board points
  int freeListSizeBeforeMove;  // freeListSize when the current stone move started (ko)
  int nbStones[2];             // stones on the board: [0] white, [1] black
  int komi;                    // integer komi of the playout (truncated towards zero)
  int lastPlayedMove;          // last stone played, 0 after a pass or clear
  int liberties[maxCells];     // liberty count per string id; border cells 100
  int stamps[maxCells];        // marks of string ids and of empty points
  int mergeStamp;              // stamp counter of merges (marks empty points)
  int captureStamp;            // stamp counter of decrements and captures (marks string ids)
  int stringSize[maxCells];    // stones per string id
  int isBlackTurn;             // side to move: 1 black, 0 white
  int koLocation;              // point forbidden by ko for the side to move, 0 for none

  // --- static tables and settings ------------------------------------------------------------

  // 3x3 pattern value per pattern index: -1 never played, 0 plain, 1/3 interesting, 2
  // interesting next to an opponent string of two liberties.
  static int simplePatternDatabase[patternTableSize];
  static int precomputedValues[patternTableSize]; // always 0 once filled
  // Per four-neighbour code: empty count (bits 0-2), one-colour eye (bit 3), first empty
  // direction (bits 4-6, lower half only); [c] black side, [256 + c] white side.
  static int precomputedValues4[512];

  inline static int initiateByFile = 1;        // nonzero: built-in pattern data; 0: learning run
  inline static int playNearMode = 0;          // random moves next to stones: 1 always, 2 in range
  inline static int stopPlayNearMode = 100000; // play-near mode 2 up to this many stones
  inline static int startPlayNearMode = 0;     // play-near mode 2 from this many stones
  inline static int ignoreEndKo = 1;           // 0: two passes right after a ko do not end a game
  inline static int finishBoard = 0;           // nonzero: self-atari moves rather than a pass
  inline static int scoreMode = 0;             // 0 plain area score; else the weighted score
  inline static double factorForSide = 0.0;    // edge weight of the weighted score

  // Per-slot boards (never freed) and the reference board of the search under way.
  static std::vector<FastBoard*> allBoards;
  static FastBoard* referenceBoard;

  // Scratch lists; slot s uses entry s * 1024. Null until initiateScratchLists.
  static std::vector<FastSmallVector<int, true>>* selfAtariLists;
  static std::vector<FastSmallVector<int, true>>* interestingMoveLists;
  static std::vector<FastSmallVector<int, true>>* atariSavingLists;

private:
  void placeStone(Location p, int side);
  void updateCodesAround(Location p, int delta);
  void decrementNeighbourString(Location n, Location p);
  void removeString(Location t, int opp);
  void mergeStrings(Location k, Location r);
  bool passesRefusalTest(Location p) const;
  void loadPosition(const Goban& goban);
  Location scanRandomMove(int start, int threshold, bool usePlayNear, bool& skippedForSelfAtari,
                          bool& skippedByPlayNear, int numThread);
  static FastBoard*& slotBoard(int slot);
};

static_assert(std::is_trivially_copyable_v<FastBoard>, "a board is copied as one block");
static_assert(std::is_standard_layout_v<FastBoard>, "a board is one flat block");
static_assert(sizeof(FastBoard) == 3899 * sizeof(int), "the block is 3,899 ints");

} // namespace Zelk
