#pragma once
// MoveSelectorGlobal: the tree policy of the main player. At each tree node on the way down it
// picks the child or not-yet-expanded location to follow, gives new nodes their priors, and values
// locations for the rest of the search. Two descents: the new one (selectOneMoveNew, descent
// formulas 15, 16 and 17: tree win rate mixed with the all-moves-as-first rate and an optional
// prior) and the classic one (selectOneMove without useNewTrainOneGame: urgency formulas 6 to 21
// fill a values array kept in a per-thread history, then a move is picked from it). Either may
// widen the node's bitmap first (useBitmapNeighborhood).
// One object (a player's clone) serves all worker threads: settings are read-only after
// construction, per-thread state is indexed by the registry slot, and a choice in a node runs
// while the caller holds that node (its mutex, its protection or the tree lock).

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
  static constexpr double passValue = 0.001;    // value of pass, which every move must reach (15, 17)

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

  // The options that decide whether a configuration can run (their option names; defaults are
  // the builder's).
  struct Choices
  {
    int useNewTrainOneGame = 0;            // simulation scheme; 0: the classic descent
    int numUpdateFormulaeMoveSelector = 4; // formula number
    int urgencySelectorMode = 0;
    int randomModeInTree = 0;
    int nbSimulationsRandomInTree = -1;
    int useBitmapNeighborhood = 0;
    int localFirst = 0;
    int blockMode = 0;
    int interestingMoveMode = 0;
    int useDistancesByBlock = 0;
    int nBestSize = 4;
    int historySizeForPrecomputed = 10;
    int optimizeSelectMove = -1;
    int maxRandomOptimizeSelectMove = 30;
    int useRLInitializor = 0;
    int equivalentSimulationsForInitialization = 0;
    int shishoCheckMode = 0;
    int shishoCheckModeNew = 0;
    int openingMode = 0;
    int updateFormula = 0;            // the back-up's (it writes statistics rows for some values)
    int useEndTerritories = 0;        // the back-up keeps rows of end territories
    int useEyes = 0;                  // the back-up keeps rows of eye statistics
    int innerMCGoPlayerStaticV1 = 0;  // lock mode of the asynchronous descent
    int unlockChooseMove = 0;         // the classic descent chooses outside the tree lock
  };
  // For the start-up: why these options cannot run in this build (naming the option), or null.
  // The new descent knows formulas 15 to 17, the classic one (scheme 0) urgency formulas 10 to 25.
  static const char* configurationError(const Choices& c);
  // --- MoveSelector --------------------------------------------------------------------------

  // With useNewTrainOneGame: selectOneMoveNew (the child index is dropped). Otherwise the classic
  // descent in node, goban being the node's position: widening, the urgency formula, the pick from
  // its values (urgencySelectorMethod0). The caller holds the node.
  Location selectOneMove(GobanNode* node, const Goban& goban, int depth) override;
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

  // The location to play at node by formula numUpdateFormulaeMoveSelector (15, 16, 17); childIndex
  // := its child index, -1 when it has none yet. goban is the root on the asynchronous descent
  // (useNewTrainOneGame above 3: the worker's fast board holds the node's position), else the
  // node's position. outsideDescent non-zero: a choice made outside a descent (back-up, replay),
  // which widens no bitmap that exists. Caller holds the node.
  virtual Location selectOneMoveNew(GobanNode* node, const Goban& goban, int& childIndex, int outsideDescent);
  // The same node's choice by the formula's full evaluation, for a worker that finds another one
  // choosing there: reads the node's statistics only and writes nothing into the node (no cached
  // choice, n-best list, best plain value or kept prior). Asynchronous descent (fast board).
  Location choiceFromStatistics(GobanNode* node, const Goban& goban, int& childIndex);
  // The player's back-up strategy as a UCTUpdatorGlobal; null when none or of another kind.
  virtual UCTUpdatorGlobal* updator() const;

  // Formula 17 (see selectOneMoveNew).
  Location selectOneMove17New(GobanNode* node, const Goban& goban, int& childIndex, int);
  // Formula 16: formula 17's full evaluation at every choice, without the n-best list.
  Location selectOneMove16New(GobanNode* node, const Goban& goban, int& childIndex, int);
  // Formula 15: exploration bonus for little-visited children (delta), the best plain value in
  // urgency cell 3. A cached child index above height*width ends the process.
  Location selectOneMove15New(GobanNode* node, const Goban& goban, int& childIndex, int);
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
  // value less the territory penalty of interestingMoveMode 1000 (value itself in other modes).
  double withTerritoryPenalty(GobanNode* node, Location loc, double value);
  // RAVE weight of the all-moves-as-first rate (rate amafRate over amafCount games) against the
  // tree rate (treeRate over treeCount); 0 when both counts are 0.
  double computeBeta(double amafRate, double amafCount, double treeRate, double treeCount) const;
  // Tree rate of loc at node for an all-moves-as-first back-up (0.5 without a visited child),
  // *weight := 1; -1 (weight untouched) when the node's all-moves-as-first wins at loc are ~0.
  double amafUpdateValue(GobanNode* node, GobanNode* child, Location loc, double* weight);

  // --- classic descent: value history, dispatch, choice (moveselectorglobalurgency_zk.cpp) -----

  // The calling thread's values array to fill for node (one double per location), or null when
  // the array it last filled for node still holds (node up to date, or the reuse draw); node
  // becomes the thread's current node either way.
  double* precomputedValuesFor(GobanNode* node);
  // Runs urgency formula numUpdateFormulaeMoveSelector - 4 over node (10..25; others: nothing).
  void updateUrgency(GobanNode* node, const Goban& goban);
  // The move picked from the thread's current values array of node (filled by updateUrgency):
  // the formula's choice or the best value not forbidden; PASSMOVE when its value is about 0.
  Location urgencySelectorMethod0(GobanNode* node, const Goban& goban);

  // --- urgency formulas (numUpdateFormulaeMoveSelector N runs formula N - 4) -----------------
  // Each fills the thread's values array of node (goban: node's position) and sets the node's
  // up-to-date flag; none when the history still holds node's values.

  // RAVE family (moveselectorglobalrave_zk.cpp). 12: the reference; 6: prior weighted by the
  // AMAF count; 11: totals pulled toward the previous best value (urgency cells 3 and 4); 13:
  // inverse-variance mix; 16: formula 12 again with a bias scaled by the best value.
  void updateUrgencyFormula6(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula11(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula12(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula13(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula16(GobanNode* node, const Goban& goban);
  // Formula 12 on values with the given bias (pass value 0.001 after a pass, no bitmap test).
  void updateUrgencyFormulaLike12(double, double bias, double* values, GobanNode* node, const Goban& goban);
  // Weights of tree rate, AMAF rate and prior (counts as given), summing to 1.
  void inverseVarianceWeights(double treeCount, double amafCount, double priorCount, double& wTree, double& wAmaf,
                              double& wPrior) const;
  // Formula 15 (moveselectorglobalurgency_zk.cpp): RAVE, then a random candidate in place of a
  // weak choice; notes the choice for the calling thread (lastBestMove).
  void updateUrgencyFormula15(GobanNode* node, const Goban& goban);

  // Exploration-bonus family (moveselectorglobalexploration_zk.cpp); they choose no best (entry 1
  // of the values array is left as it was).
  void updateUrgencyFormula7(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula8(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula9(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula10(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula14(GobanNode* node, const Goban& goban);
  // Auxiliaries of the family (no formula calls them).
  // delta / (1 + x), or delta * (1 + x)^-deltaPow.
  double deltaWeight(double x) const;
  // c without use; else g * b + (1 - g) * (c + (b - 1) * a), g = deltaWeight(d).
  double deltaShrink(double a, double b, double c, double d, bool use) const;
  // value times the moving-constant factor at count visits.
  double applyMovingConstant(double value, int count) const;
  // AMAF wins over AMAF counts of loc and its eight surrounding board points (the wins alone
  // when the counts sum to 0).
  double pooledAmafRate3x3(const Location& loc, const Goban& goban, GobanNode* node) const;
  // Keeps the best value/count ratio in (bestValue, bestCount) and appends loc once to candidates
  // when it is close enough to it.
  void collectCandidateMove(double& bestValue, double& bestCount, double value, double count, Location loc,
                            std::vector<int>& candidates, double alpha, double beta) const;

  // Node-statistics family (moveselectorglobalnodestats_zk.cpp). 17: RAVE over the free-move
  // list of the node's only statistics row; 18 to 21: RAVE plus a bonus map from the rows a
  // back-up wrote (0 without them).
  void updateUrgencyFormula17(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula18(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula19(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula20(GobanNode* node, const Goban& goban);
  void updateUrgencyFormula21(GobanNode* node, const Goban& goban);
  // The bonus maps of formulas 18 to 21 added into bonus (one double per location, all 0 at the
  // start); nothing without the rows they read.
  void bonusMap18(GobanNode* node, const Goban& goban, double* bonus);
  void bonusMap19(GobanNode* node, const Goban& goban, double* bonus);
  void bonusMap20(GobanNode* node, const Goban& goban, double* bonus);
  void bonusMap21(GobanNode* node, const Goban& goban, double* bonus);

  // --- free-move list, widening, statistics display (moveselectorglobalwidening_zk.cpp) ------

  // The node's first statistics row becomes the list of its points of positive urgency (asserts
  // that it had no row).
  void computeAndStoreFreePossibleMoves(GobanNode* node);
  // Removes entry i (the last entry takes its place). The list must be the node's only row.
  void removeFreePossibleMove(GobanNode* node, int i);
  // Removes the first entry holding loc; nothing when absent.
  void removeFreePossibleLocation(GobanNode* node, Location loc);
  // Removes entry i when it holds loc, else the entry holding loc.
  void removeFreePossibleComplete(GobanNode* node, int i, Location loc);
  // Widens node's bitmap around goban's last moves (goban: the node's position); a new bitmap
  // starts around the last two moves, or covers the board after a pass, with a ko, or at a root
  // kept whole by tenukiMode. A node visited n times holds about coefParam * n^coefPow points.
  void extendBitmap(const Goban& goban, GobanNode* node);
  // The same with the node's last moves and ko point given (goban: any board of the tree's size).
  void extendBitmapAround(const Goban& goban, GobanNode* node, Location lastMove, Location moveBeforeLast,
                          Location koPoint);
  // At exactly 1000 visits, prints for every candidate move the extreme ratios of the node's pair
  // table (updateFormula 3 rows); nothing without the table. Never reads input.
  void displayStatsOnNode(GobanNode* node, const Goban& goban);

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
    std::vector<int> candidates;                   // urgency formula 15's candidate list
    std::vector<double> bonus;                     // bonus map of urgency formulas 18 to 21, one per location
    GobanNode* descentNode = nullptr;              // node of the thread's last descent choice
    Location descentLastMove = 0;                  // the last move into that node
    bool writesNothing = false;                    // a choiceFromStatistics is under way
  };
  // The calling thread's state.
  ThreadState& threadState();
  const ThreadState& threadState(int slot) const { return perThread[slot]; }

  // --- settings (constructor order; read-only after construction) ---------------------------

  int useDistancesByBlock;              // variant of the priors: 0 plain, 1 distances, 2 distances and 5x5 patterns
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
  // Position facts of the node being chosen in: its last moves and ko point.
  struct NodeMoves
  {
    Location lastMove = 0;       // 0: none or a pass
    Location moveBeforeLast = 0; // 0: none or a pass
    Location koPoint = 0;        // 0: none
  };
  // The node's moves on the new descent: from the worker's fast board on the asynchronous
  // descent (goban is the root there; the move before last is the one noted at the thread's
  // previous choice when that was in the node's father), else from goban.
  NodeMoves descentMoves(GobanNode* node, const Goban& goban);
  // The last move around which locality test 2 keeps a young node's moves (see descentMoves).
  Location localityCentre(const Goban& goban) const;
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
  // The locality tests of a location without child: 1 (localFirst), 2 (hardLocalFirst, around
  // lastMove), and 3 (useBitmapNeighborhood) when bitmapTest.
  bool passesLocality(GobanNode* node, Location lastMove, Location loc, int row, int column, int n,
                      bool bitmapTest) const;
  // The kept score of loc when the node keeps scores and has one; else -10 (absent).
  double keptValue(GobanNode* node, Location loc);
  // interestingMoveMode 1000: the nearest ancestor of node with territory statistics (asserts a
  // back-up that keeps them), or null; and how much a settled point of it lowers loc's value,
  // territoriesLimit * |average owner - 0.5| ^ powTerritoriesBonus.
  GobanNode* territoryAncestor(GobanNode* node) const;
  double territoryPenalty(GobanNode* ancestor, Location loc) const;
  // n-best capacity for the current board size; 0: no list.
  int nBestCapacity() const;
  // --- frame of the urgency formulas ---
  // Pass value of an urgency formula: 0.3, or 0.001 after a pass (goban without last move) when
  // afterPass counts.
  static double urgencyPassValue(const Goban& goban, bool afterPass);
  // Prior term F(loc) with weight k: k * interestingMoveValue + minInterestingMoves; 0 for the
  // pass or when k <= 0.
  double goPriorTerm(GobanNode* node, const Goban& goban, Location loc, double k);
  // The locality tests of an urgency formula around goban's last move (test 3 when bitmapTest).
  bool urgencyLocality(GobanNode* node, const Goban& goban, Location loc, int row, int column, bool bitmapTest) const;
  // Formula 12's values (after its values array is taken): pass value passValue, RAVE bias
  // raveBias, locality test 3 when bitmapTest, plus weight * bonus[loc] when bonus is given; the
  // choice in values[1]; sets the up-to-date flag.
  void raveUrgencies(GobanNode* node, const Goban& goban, double* values, double raveBias, double passValue,
                     bool bitmapTest, const double* bonus, double weight);
  // The thread's current values array, which must belong to node (formulas 14 and 16).
  double* currentValuesOf(GobanNode* node);
  // Depth factor D, moving-constant factor M(n) and S (sum of the AMAF counts of the points
  // with wins) of the exploration formulas.
  double depthFactor(GobanNode* node, int freeMoves) const;
  double movingConstant(int n) const;
  static double amafCountSum(GobanNode* node);
  // Formulas 9 and 14 after their factors: E exploration scale, tree values raised to at least
  // their tree term when atLeastTree (14).
  void exploration9(GobanNode* node, const Goban& goban, double* values, double e, int freeMoves, bool atLeastTree);

  // Formulas 18 to 21: formula 12's values plus the bonus map's weighted bonus.
  using BonusMap = void (MoveSelectorGlobal::*)(GobanNode*, const Goban&, double*);
  void bonusUrgencies(GobanNode* node, const Goban& goban, BonusMap map);

  // Formula 15's evaluation of every child and board point.
  Location fullEvaluation15(GobanNode* node, const Goban& goban, int& childIndex);
  // The reuse rule of the new descent: the cached move when it still holds, else PASSMOVE;
  // childIndex := the cached child index either way.
  Location reusedChoice(GobanNode* node, int& childIndex);

  std::array<ThreadState, nbThreadSlots> perThread; // per registry slot
  std::vector<GobanNode*> nodeList;                 // see addNodeToList
  std::mutex nodeListMutex;                         // guards nodeList
};

} // namespace Zelk
