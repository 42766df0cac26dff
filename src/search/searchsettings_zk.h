// SearchSettings: the program-wide settings of the tree-search player, named as their options.
// Written by the start-up on the main thread before any search (readOptions, or the player
// builder directly); only read while workers run. The settings shared with the GTP front end
// (resignThreshold, securityThreads, earlyCut) live in PlayerSettings.
#pragma once

#include <atomic>
#include <string>

namespace Zelk {

struct SearchSettings
{
  // --- threads and simulation scheme ---------------------------------------------------------
  static inline int nbThreads = 1;          // workers of one search, 1..8
  // simulation scheme: 0 synchronous, 1 and 2 fast descent, 3 master and slaves, 4 asynchronous
  static inline int useNewTrainOneGame = 0;
  static inline int useFastBoard = 0;       // playout mode of the fast board (0: Goban playouts); schemes 2 to 4 need it
  static inline int useLibEgoTest = 0;      // only 0 is supported
  // lock mode of the descent: 1 tree mutex for the whole descent, 2 tree mutex around each
  // selection, 3 node mutex around each selection, other values no lock
  static inline int innerMCGoPlayerStaticV1 = 0;
  static inline int innerMCGoPlayerStaticV2 = 0; // end offset of the extra selection pass of a back-up
  static inline int moveSelectionByUpdate = 0;   // 1: a back-up precomputes the next move of path nodes
  static inline int exitTreeNbSimulations = 0;   // visits a node needs before a descent goes through it
  static inline int useSequencesInTree = 0;      // replay of tree sequences before fast-board playouts (schemes 3, 4)
  static inline int stackSizePerThread = 50;     // job slots per worker (job scheme)
  static inline int commonStack = 0;             // 1: one job row for all workers (job scheme)

  // --- move generation ----------------------------------------------------------------------
  static inline int imitateOnlyAsWhite = 0;     // mirror moves: 0 both colours, -1 black only, 1 white only
  static inline int firstMoveFixed = 0;         // rule of GoPlayer::firstMove
  static inline int nbMovesRandomAtOpening = 0; // earlier moves are random moves of policy 10000
  static inline int movesEndWithGnugo = 10000;  // from this move number on a GNU Go child answers
  static inline int minNumberOfSimulationsOfResign = 10000; // root visits before the root value counts
  static inline int reAllowMovesOutsideBitmapAtRoot = 0;    // reopen root points after re-rooting
  static inline int openingTestMode = 0;        // classic loop only
  static inline double openingTestThreshold = 0.1;
  static inline int accelerateMode = 0;         // classic loop only

  // --- synchronous simulation (classic schemes, stored for them) ----------------------------
  static inline bool earlyStop = false;          // a simulation stops once the captured-stone
                                                 // difference exceeds stopDifference
  static inline int stopDifference = 30;         // captured stones
  static inline int allowDoublePassInTree = 0;   // pass handling inside the tree
  static inline bool fillRangeFirstMode = false; // off 9x9: the playout first fills the simulation range
  static inline bool allAllMovesAtFirst = false; // every move of a simulation counts for all-moves-as-first
  static inline int stopAMAFOnBigCaptures = -1;  // > 0: all-moves-as-first stops after bigger captures (stones)
  static inline int unlockChooseMove = 0;        // the descent releases the tree lock while choosing
  static inline int usesSuperKoInTree = 1;       // tree moves that repeat a position are refused
  static inline bool useLockSafer = false;       // stored only; nothing reads it
  // Policy mix of scheme 0, written by the player builder when mixRandomModeRatio > 0: one
  // simulation in mixRandomModeRatio plays policy mixRandomMode2, the others mixRandomMode1.
  static inline int mixRandomModeRatio = 0;
  static inline int mixRandomMode1 = 1;
  static inline int mixRandomMode2 = 1;

  // --- stop rules and tree limits -----------------------------------------------------------
  static inline double earlyCutRatioFirstMove = 0.3;    // share of root child visits of the best child
  static inline double earlyCutRatioVSSecondMove = 2.0; // best over second-best child visits
  static inline int limitTreeSize = 400000;             // node count at which a search stops
  static inline int collectorLimitTreeSize = -1;        // node count at which the tree is pruned; <= 0 never
  static inline double limitMemoryUsed = 500.0;         // heap (1e6 bytes) above which the tree is pruned;
                                                        // <= 0 selects the node-count limits

  // Smallest pruning threshold that lets a pruning cut something: the tree only cuts when it
  // exceeds 7/8 of its size + 1100 nodes, so below this every simulation would stop all workers
  // and cut nothing.
  static constexpr int minCollectorLimitTreeSize = 10000;

  // Set by a search in opening-test mode when the game is decided; cleared by each move
  // generation; read by the match referee.
  static inline std::atomic<bool> openingTestGameDecided{false};

  // Reads the settings above (and resignThreshold, securityThreads, earlyCut of PlayerSettings)
  // from the option pairs; an absent or unparsable pair gives the setting its default, except
  // limitTreeSize, which keeps its current value when the option is refused. Main thread.
  static void readOptions(int argc, char** argv);

  // Corrects the values the search cannot use as they are, printing one line for each on
  // standard error: nbThreads into 1..8, a positive collectorLimitTreeSize below
  // minCollectorLimitTreeSize raised to it, a negative innerMCGoPlayerStaticV1 raised to 0 when
  // moveSelectionByUpdate is on. Main thread, before any search.
  static void clampSettings();

  // Why the settings cannot run a search in this build, or "" when they can: a simulation scheme
  // outside 0..4, useFastBoard 0 in schemes 2 to 4, useLibEgoTest set. For the start-up, once the settings are read.
  static std::string configurationError();
};

} // namespace Zelk
