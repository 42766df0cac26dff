#pragma once
// MoveSelectorGlobal: the tree policy of the main player. At each tree node on the way down it
// picks the child or not-yet-expanded location to follow (formula 17: tree win rate mixed with
// the all-moves-as-first rate and an optional prior, an n-best list and a countdown), gives new
// nodes their priors, and values locations for the rest of the search.
// One object (a player's clone) serves all worker threads: settings are read-only after
// construction, per-thread state is indexed by the registry slot, and a choice in a node runs
// while the caller holds that node's mutex.

#include <array>
#include <mutex>
#include <vector>

#include "selection/moveselector_zk.h"

namespace Zelk {

class FastBoard;
class GoGameTree;
class ScoreEvaluator;
class UCTUpdatorGlobal;

class MoveSelectorGlobal : public MoveSelector
{
public:
  static constexpr int nbThreadSlots = 9;    // slots of the thread registry
  static constexpr int valuesArraySize = 1000; // cells of one values array, one per Location

  // --- construction --------------------------------------------------------------------------

  // Stores the 46 settings unchanged (see the data section), builds the per-thread state for
  // every slot and an empty node list. priorEvaluator is shared, never owned.
  MoveSelectorGlobal(int useDistancesByBlock, double powStarCountDown, int nBestSize, int startCountDown,
                     int maxRandomOptimizeSelectMove, int useBitmapNeighborhood, int useNewTrainOneGame,
                     int avoidDeltaForRoot, double deltaPow, double delta, double nbEqEstimator2, double bias2,
                     double coefBonusAMAF, double biasInAMAFCoef, double powTerritoriesBonus,
                     double movingConstantSpeed, int movingConstantMode, int keepBonusNbSimulations,
                     int historySizeForPrecomputed, int optimizeSelectMove, double bias,
                     double limitInterestingMoveCoef, int passOnlyIfNoChoice, double powForLogReplacement,
                     int interestingMoveMode, double minInterestingMoves, double powInterestingMoves,
                     double coefInterestingMoves, int hardLocalFirst, int randomModeInTree,
                     int nbSimulationsRandomInTree, int equivalentSimulationsForInitialization,
                     ScoreEvaluator* priorEvaluator, bool initiateGobanNodeUrgencyWhenAsked, int localFirst,
                     int maxDepth, double territoriesLimit, bool initializeByGrandFather, int stopUsingGlobal,
                     double explorationParam, double explorationParam2, double coefParam, double coefPow,
                     int numUpdateFormulaeMoveSelector, int urgencySelectorMode, double p2);
  // Every setting, the per-thread state and the node list copied; a new unlocked mutex.
  MoveSelectorGlobal(const MoveSelectorGlobal& other);
  ~MoveSelectorGlobal() override;

  // For the player builder at start-up: why these options cannot run in this build, or null.
  // Refused: the descent without useNewTrainOneGame, formulas other than 17, useBitmapNeighborhood,
  // localFirst, the block modes on the fast board (blockMode != 0 with useNewTrainOneGame above 3),
  // interestingMoveMode 1000, the 5x5 prior variant (useDistancesByBlock 2), nBestSize below 1,
  // historySizeForPrecomputed below 1, a reuse draw without range (optimizeSelectMove > 0 with
  // maxRandomOptimizeSelectMove < 1), node priors (equivalentSimulationsForInitialization above 0)
  // from the reinforcement-learning stub (useRLInitializor 1), ladder-check depths above 2 and an
  // openingMode other than 0, 1 or 2.
  static const char* configurationError(int useNewTrainOneGame, int numUpdateFormulaeMoveSelector,
                                        int useBitmapNeighborhood, int localFirst, int blockMode,
                                        int interestingMoveMode, int useDistancesByBlock, int nBestSize,
                                        int historySizeForPrecomputed, int optimizeSelectMove,
                                        int maxRandomOptimizeSelectMove, int useRLInitializor,
                                        int equivalentSimulationsForInitialization, int shishoCheckMode,
                                        int shishoCheckModeNew, int openingMode);

  // --- MoveSelector --------------------------------------------------------------------------

  // With useNewTrainOneGame: selectOneMoveNew (the child index is dropped). The caller holds the
  // node's mutex.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  // Urgency of location := 0.
  void resetUrgencyOfUselessMove(GobanNode* node, const Location& location) override;
  // Urgency of location := the calling thread's default urgency.
  void resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location) override;
  // Board node-prior mode 0 (3 or 4 in the opening by openingMode), then the pass at the default
  // urgency; clears the up-to-date flag.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban) override;
  // First urgencies and priors on the Goban road; currentSequence is the path to the father. The
  // caller serialises initiations; the node's arrays are fully sized. Leaves the discount of the
  // priors for the back-up's node set-up in priorCountDiscount().
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence) override;
  MoveSelector* clone() const override;
  // Children by visits, most first, at most number; empty without children.
  std::vector<int> preferedMoves(GobanNode* node, const Goban& goban, int number,
                                 std::vector<GobanNode*>* preferedChilds) override;
  // Empties every slot's history (values arrays kept).
  void resetHistoryOfUpdatedNodes() override;

  // --- descent -------------------------------------------------------------------------------

  // The location to play at node by formula numUpdateFormulaeMoveSelector; childIndex := its
  // child index, -1 when it has none yet. The last int is ignored. Caller holds the node's mutex.
  virtual Location selectOneMoveNew(GobanNode* node, const Goban& goban, int& childIndex, int);
  // The player's back-up strategy as a UCTUpdatorGlobal; null when none or of another kind.
  virtual UCTUpdatorGlobal* updator() const;

  // Formula 17 (see selectOneMoveNew).
  Location selectOneMove17New(GobanNode* node, const Goban& goban, int& childIndex, int);
  // Best of the node's n-best entries re-valued; pass with childIndex -1 and nothing cached when
  // the list is empty; a full evaluation when no entry is worth anything.
  Location chooseBest17FromNBest(GobanNode* node, const Goban& goban, int& childIndex, double fourBiasSquare,
                                 double priorWeight, FastBoard* board, int numThread, Location savingMove);
  // Value of the child at childIndex: -1 for a missing child, 0 for an unvisited one.
  double greedyValueForMoveWithChild(GobanNode* node, const Goban& goban, int childIndex, double fourBiasSquare,
                                     double priorWeight, FastBoard* board, int numThread, Location savingMove);
  // Value of a location without child: -1 when the locality tests exclude it, 1000 when its
  // all-moves-as-first count is below 0.5.
  double greedyValueForMoveWithoutChild(GobanNode* node, const Goban& goban, Location loc, int row, int column,
                                        double fourBiasSquare, double priorWeight, FastBoard* board,
                                        int numThread, Location savingMove);

  // --- node initialisation on the fast board -------------------------------------------------

  // Priors of a node whose value array holds 3 + (height+2)(width+2) cells, from the calling
  // worker's fast board in the node's position (goban: the same position); ladder checks near
  // the root with tree. Caller holds the node's mutex. currentSequence is not read.
  void initiateGobanNodeUrgencyWithFastBoard(GobanNode* node, const Goban& goban, const FastBoard& board,
                                             const NodeSequence& currentSequence, GoGameTree* tree);
  // Discount of the priors set by the calling thread's last node initialisation (1: the priors
  // carry no weight); the player hands it to the back-up's node set-up.
  double priorCountDiscount() const;

  // --- prior value of a location, RAVE weight ------------------------------------------------

  // Prior score of loc on the calling thread's fast board (in the node's position); savingMove
  // is the caller's cache of the atari-saving move, -1 when not filled yet.
  double fastInterestingMoveValue(GobanNode* node, const Goban& goban, FastBoard* board, Location loc,
                                  int numThread, Location* savingMove);
  // Prior score of loc on the Goban, by interestingMoveMode.
  double interestingMoveValue(GobanNode* node, const Goban& goban, const Location& loc);
  // Stores value in the node's kept values when it has them; returns it.
  double saveValueForInterestingMoveValue(GobanNode* node, const Goban& goban, Location loc, double value);
  // RAVE weight of the all-moves-as-first rate (rate amafRate over amafCount games) against the
  // tree rate (treeRate over treeCount); 0 when both counts are 0.
  double computeBeta(double amafRate, double amafCount, double treeRate, double treeCount) const;
  // Tree rate of loc at node for an all-moves-as-first back-up (0.5 without a visited child),
  // *weight := 1; -1 (weight untouched) when the node's all-moves-as-first wins at loc are ~0.
  double amafUpdateValue(GobanNode* node, GobanNode* child, Location loc, double* weight);

  // --- node list -----------------------------------------------------------------------------

  void addNodeToList(GobanNode* node);
  // True when node was already listed; otherwise appends it and returns false.
  bool addNodeToListIfAbsent(GobanNode* node);
  bool isNodeInList(GobanNode* node);

  // --- per-thread state (slot s used only by the thread of registry slot s) ------------------

  struct alignas(64) ThreadState
  {
    std::vector<std::vector<double>> valuesForHistoryOfUpdatedNodes; // historySize arrays of 1000
    std::vector<GobanNode*> historyOfUpdatedNodes; // node whose values array k holds; null: none
    int nextKForHistoryOfUpdatedNodes = 0;         // next entry to overwrite
    int lastKForHistoryOfUpdatedNodes = -1;        // entry of the node being chosen in
    GobanNode* updatedUrgencyNode = nullptr;       // node being chosen in
    double priorCountDiscount = 0.0;               // of the last node this thread initialised
  };
  // The calling thread's state.
  ThreadState& threadState();
  const ThreadState& threadState(int slot) const { return perThread[slot]; }

  // --- settings (constructor order; read-only after construction) ---------------------------

  int useDistancesByBlock;              // distance variant of the priors: 0 plain, 1 distances
  double powStarCountDown;              // exponent of the n-best countdown
  int nBestSize;                        // n-best capacity (kept below the board height)
  int startCountDown;                   // factor of the n-best countdown
  int maxRandomOptimizeSelectMove;      // cap of the draw deciding reuse of a cached choice
  int useBitmapNeighborhood;            // widening and restriction to the node bitmap
  int useNewTrainOneGame;               // non-zero: the new descent (selectOneMoveNew)
  int avoidDeltaForRoot;                // formulas 11 and 15
  double deltaPow;                      // formulas 11 and 15
  double delta;                         // formulas 11 and 15
  double nbEqEstimator2;                // urgency formulas
  double bias2;                         // urgency formulas
  double coefBonusAMAF;                 // urgency formulas
  double biasInAMAFCoef;                // urgency formulas
  double powTerritoriesBonus;           // exponent of the territory penalty
  double movingConstantSpeed;           // urgency formulas
  int movingConstantMode;               // urgency formulas
  int keepBonusNbSimulations;           // visits from which a node keeps its prior scores; -1 always
  int historySizeForPrecomputed;        // values arrays per thread
  int optimizeSelectMove;               // reuse of a cached choice: -1 while up to date; > 0 by draw
  double bias;                          // RAVE bias
  double limitInterestingMoveCoef;      // a prior weight below it counts as 0
  int passOnlyIfNoChoice;               // urgency selection
  double powForLogReplacement;          // exponent in the prior of interestingMoveMode > 9999
  int interestingMoveMode;              // kind of prior score of interestingMoveValue
  double minInterestingMoves;           // added to every weighted prior
  double powInterestingMoves;           // exponent of the prior weight
  double coefInterestingMoves;          // coefficient of the prior weight; <= 0: no prior term
  int hardLocalFirst;                   // visits below which far locations are excluded
  int randomModeInTree;                 // urgency selection
  int nbSimulationsRandomInTree;        // urgency selection
  int equivalentSimulationsForInitialization; // virtual games of the priors per point (E)
  ScoreEvaluator* priorEvaluator;       // evaluator of new nodes' priors; shared, may be null
  int localFirst;                       // visits below which locations must be in the node bitmap
  int maxDepth;                         // urgency formulas
  double territoriesLimit;              // coefficient of the territory penalty
  bool initializeByGrandFather;         // Goban-road priors from the grandfather without evaluator
  int stopUsingGlobal;                  // fewer candidate moves than this: no priors
  double explorationParam;              // urgency formulas
  double explorationParam2;             // urgency formulas
  double coefParam;                     // widening and urgency formulas
  double coefPow;                       // widening and urgency formulas
  int numUpdateFormulaeMoveSelector;    // formula number (17 on the new descent)
  int urgencySelectorMode;              // urgency selection method
  double p2;                            // urgency formulas

private:
  // Formula 17's full scan of children and board points; rebuilds the n-best list.
  Location fullEvaluation17(GobanNode* node, const Goban& goban, int& childIndex, double fourBiasSquare,
                            double priorWeight, FastBoard* board, int numThread, int capacity);
  // Value of a visited child at loc (nc visits).
  double childValue(GobanNode* node, const Goban& goban, GobanNode* child, Location loc, int nc,
                    double fourBiasSquare, double priorWeight, FastBoard* board, int numThread,
                    Location* savingMove);
  // Value of loc without child (no locality test).
  double locationValue(GobanNode* node, const Goban& goban, Location loc, double priorWeight, FastBoard* board,
                       int numThread, Location* savingMove);
  // Prior term F(loc).
  double priorTerm(GobanNode* node, const Goban& goban, Location loc, double priorWeight, FastBoard* board,
                   int numThread, Location* savingMove);
  // Prior weight k at n visits (0 when the prior term is off).
  double priorWeightAt(int n) const;
  // The locality tests of a location without child.
  bool passesLocality(GobanNode* node, const Goban& goban, Location loc, int row, int column, int n) const;
  // The kept score of loc when the node keeps scores and has one; else -10 (absent).
  double keptValue(GobanNode* node, Location loc);
  // n-best capacity for the current board size; 0: no list.
  int nBestCapacity() const;

  std::array<ThreadState, nbThreadSlots> perThread; // per registry slot
  std::vector<GobanNode*> nodeList;                 // see addNodeToList
  std::mutex nodeListMutex;                         // guards nodeList
};

} // namespace Zelk
