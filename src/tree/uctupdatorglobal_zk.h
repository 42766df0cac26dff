// UCTUpdatorGlobal: the back-up of the main tree-search player. Besides the win-rate sums of
// UCTUpdator it keeps all-moves-as-first statistics in every node. Layout, every value seen from
// the side to play at the node: nodeValue()[1] result sum (numberOfSimulation() the divisor),
// [2] square sum (not kept by updateAllInOne), [3+L] all-moves-as-first count of location L,
// starting at the virtual count of the node's set-up; nodeUrgency()[L] the wins of those games,
// starting at the prior wins (an entry of 0 or less is never changed). The pass cells are
// pinned at urgency 0.5 and count 1. Border cells hold the tree policy's n-best list.
// Built once by the player builder, cloned by each factory and player that keeps it. One object
// serves all workers of a search; it keeps no per-call state (the stamps and move lists are the
// calling worker's), and every statistic is changed by an atomic add, so back-ups of several
// workers may run on the same nodes at once without a lock.
#pragma once

#include <atomic>
#include <vector>

#include "foundations/fastsmallvector_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

struct PathAmafBatches;
class FastBoard;
class MoveSelectorGlobal;

// What the back-up takes before it replaces a node's statistics rows or widens its zone bitmap:
// the protection that a move choice outside the tree lock holds on its node. The tree-search
// player provides it; without one (tests, a single thread) nothing is taken.
class NodeGuard
{
public:
  virtual ~NodeGuard() = default;
  // Waits until no choice works on node, then keeps choices out of it until release.
  virtual void hold(GobanNode* node) = 0;
  virtual void release(GobanNode* node) = 0;
};

// Holds a guard on a node for its scope; a null guard holds nothing.
class ScopedNodeGuard
{
public:
  ScopedNodeGuard(NodeGuard* guard, GobanNode* node) : guard(guard), node(node)
  {
    if (guard)
      guard->hold(node);
  }
  ~ScopedNodeGuard()
  {
    if (guard)
      guard->release(node);
  }
  ScopedNodeGuard(const ScopedNodeGuard&) = delete;
  ScopedNodeGuard& operator=(const ScopedNodeGuard&) = delete;

private:
  NodeGuard* guard;
  GobanNode* node;
};

class UCTUpdatorGlobal : public UCTUpdator
{
public:
  // --- construction --------------------------------------------------------------------------

  // The 24 settings in the builder's order; the three flags arrive as ints. Ends the process,
  // printing the reason, for a configuration that configurationError refuses.
  UCTUpdatorGlobal(int useNewTrainOneGame, double powUpdate, double alphaUpdate, int avoidAMAFPreventInTree,
                   int keepSequences, double discountBeta, int useEyes, double lambdaForAMAF2, double lambdaForAMAF,
                   int keepNodesOrdered, double coefTwice, double betaForTerritoryScore, double coefForTerritoryScore,
                   int equivalentSimulationsForInitialization, int updateFormula, int useEndTerritories,
                   int initializeByGrandFather, int globalPlayerUseMemoryEconomy, int keepDataForCorrelations,
                   int treeDepthAllAtFirstLimit, int simulationDepthAllAtFirstLimit, int updatorMode, int meanIndex,
                   int varianceIndex);
  // For the player builder at start-up: why these settings cannot be backed up by this build, or
  // null. Refused: updateFormula outside 0..12; useNewTrainOneGame outside 0..4; schemes 1
  // to 4 without memory economy, without avoidAMAFPreventInTree 1 or outside updatorMode 1;
  // schemes 1 to 3 with useEndTerritories or useEyes; scheme 0 with useEndTerritories or useEyes
  // and the fast board (its playout writes no ownership); schemes 1 and 2 with an updateFormula
  // other than 0, schemes 3 and 4 with formulas other than 0 and 1; formulas 3 and 9 to 12 beside
  // another writer of the node statistics rows (useEndTerritories, useEyes,
  // numUpdateFormulaeMoveSelector 21), formula 8 beside useEyes or urgency formula 21; formulas
  // 8, 9, 11 and 12 without the fast board; formula 4 beside useEndTerritories or useEyes, whose
  // back-ups give it no tree policy; formula 7 without urgency formula 19, which notes the
  // best moves it reads; an updatorMode or discountBeta that UCTUpdator refuses. useFastBoard and
  // numUpdateFormulaeMoveSelector at -1: not known, their checks are skipped.
  static const char* configurationError(int useNewTrainOneGame, int updateFormula, int avoidAMAFPreventInTree,
                                        int globalPlayerUseMemoryEconomy, double discountBeta, int updatorMode,
                                        int useEndTerritories = 0, int useEyes = 0, int useFastBoard = -1,
                                        int numUpdateFormulaeMoveSelector = -1);
  UCTUpdatorGlobal* clone() const override { return new UCTUpdatorGlobal(*this); }
  // The protection taken around changes of a node's rows and zone (not owned; null: none).
  void setNodeGuard(NodeGuard* guard) { nodeGuard = guard; }

  // --- node set-up ---------------------------------------------------------------------------

  // nodeValueInitiation(node, 0.0).
  void nodeValueInitiation(GobanNode* node) override;
  // Resets the value array to 3 cells {0, 0, 0}, then nodeValueInitiationFurther.
  void nodeValueInitiation(GobanNode* node, double priorCountDiscount);
  // Grows the value array to 3 + (height+2)*(width+2) cells (kept cells stay, new cells 0) and sets
  // every on-board count cell to equivalentSimulationsForInitialization * (1 - priorCountDiscount)
  // (0 when that setting is 0, or with initializeByGrandFather for a node without grandfather).
  // priorCountDiscount is 1 minus the weight of this node's own priors. Asserts a full urgency array.
  void nodeValueInitiationFurther(GobanNode* node, double priorCountDiscount);

  // --- back-up -------------------------------------------------------------------------------

  // Plain back-up: with useNewTrainOneGame set, updateNew. Otherwise the normalised result by
  // mode; nothing more for formulas 6, 7 and 12; with memory economy a last node of fewer than 3
  // cells gets 3 zero cells; then every node is counted and gains the result sums.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Plain back-up of schemes 1 and 2: counts and binary result sums (a score above komi wins).
  // Asserts a non-empty path, mode 1 and memory economy.
  virtual void updateNew(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                         double komi);
  // All-moves-as-first back-up of the classic schemes, before the plain update. With
  // useNewTrainOneGame set: updateNew. Otherwise r = 1 when score > komi, else 0, and the rule
  // of updateFormula: 0 updateAMAF2 with avoidAMAFPreventInTree set, else the playout record's
  // own-colour moves weighted lambdaForAMAF2^depth; 1 every playout move with the result of its
  // colour; 2 updateTwiceAllMovesAsFirst; 3 updateSequences; 4 updateAMAF3; 5 updateAMAF4; 6
  // updateAMAF5; 7 updateAMAF6; 8 updateAMAFCapture; 9 updateAMAFBlock; 10 updateAMAF2WithStats; 11
  // updateAMAFNotPlayed; 12 updateAMAFLocal. Rules 0 and 1 walk up from the deepest node (one
  // higher with memory economy) for at most treeDepthAllAtFirstLimit nodes. Asserts a formula of
  // this build.
  virtual void update(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                      const Goban& goban, double score, double komi, const FastSmallVector<int, true>& playoutMoves,
                      std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                      const std::vector<int>& treeMoves);
  // The all-moves-as-first back-up of schemes 1 and 2 (formula 0, avoidAMAFPreventInTree 1, both
  // asserted): from the deepest node (the last skipped under memory economy, its up-to-date flag
  // cleared) up for at most treeDepthAllAtFirstLimit nodes, each node credits v (its side's
  // result, a score equal to komi a loss) to the first occurrence after it of every tree move
  // played by its side and of every playout move of its sign, where its urgency is above 0; its
  // pass cells become 0.5 and 1, its up-to-date flag is cleared. The moveStamps counter rises by
  // 3 per node; tree moves are marked counter + 1. The selector, tree, goban and descentRecord are
  // not read. playoutMoves: first occurrences, +L black, -L white; treeMoves[k]: move into node k.
  virtual void updateNew(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                         const Goban& goban, double score, double komi, const FastSmallVector<int, true>& playoutMoves,
                         std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                         const std::vector<int>& treeMoves);
  // The back-up of scheme 4, one pass from the root: every node is counted and gains its side's
  // result in cell meanIndex (the square sum is not kept) and loses its up-to-date flag; every
  // node but the last gets its pass cells and all-moves-as-first credits for the later tree moves
  // and playout moves of its side to play, each location once (the worker's stamps), only where
  // the urgency is above 0. Formula 0 stops reading the playout record at two same-coloured
  // entries in a row. A score equal to komi is a loss. Asserts memory economy, formula 0 or 1
  // and avoidAMAFPreventInTree 1. playoutMoves: first occurrences, +L black, -L white; moveStamps:
  // at least one int per location, [0] the running counter; treeMoves[k]: the move into node k.
  // pathBatches, when given, collect the credits of path node i in its level i when that level
  // collects for that node, instead of the node's cells (the worker flushes them).
  virtual void updateAllInOne(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                              const Goban& goban, double score, double komi,
                              const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                              std::vector<int>& descentRecord, const std::vector<int>& treeMoves,
                              PathAmafBatches* pathBatches = nullptr);

  // --- classic all-moves-as-first formulas (useNewTrainOneGame 0; arguments as above, r the
  // result 1 or 0 for black). The walk of these formulas runs from the deepest node (one higher
  // with memory economy) up for at most treeDepthAllAtFirstLimit nodes; at each it sets the pass
  // cells to 0.5 and 1, raises the stamp counter by 3 to c, credits the later tree moves (each
  // location at its first occurrence, marked c + 1) played by the node's side and the playout
  // entries of its side not marked above c, where the urgency is above 0. The checked walks
  // assert wins below count + 0.1 around each credit and the square sum at most the count.

  // Formula 0 with avoidAMAFPreventInTree: the checked walk crediting the side view of r.
  void updateAMAF2(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double result,
                   const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                   std::vector<int>& descentRecord, const std::vector<int>& treeMoves);
  // updateAMAF2 with result; secondResult is not used.
  void updateAMAF2TwoScores(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double result,
                            double secondResult, const FastSmallVector<int, true>& playoutMoves,
                            std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                            const std::vector<int>& treeMoves);
  // Formula 5: the checked walk with tree credits weighted lambdaForAMAF (r from score and komi).
  void updateAMAF4(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                   const Goban& goban, double score, double komi, const FastSmallVector<int, true>& playoutMoves,
                   std::vector<int>& moveStamps, std::vector<int>& descentRecord, const std::vector<int>& treeMoves);
  // Formula 4: the checked walk with playout credits weighted lambdaForAMAF2^k (k-th node from the
  // bottom); a successor of a node with more than 10 simulations has its result sum corrected by
  // the predicted values (predictedAmafValue) scaled by coefForTerritoryScore and then loses
  // this simulation's side-view result and its square, which the plain back-up adds next. A
  // successor without simulation, or reached by a move the node excludes (no prediction), is not
  // corrected. Asserts a tree policy ("moveSelector").
  void updateAMAF3(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                   const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                   std::vector<int>& moveStamps, std::vector<int>& descentRecord, const std::vector<int>& treeMoves);
  // Formula 2: each node credits the playout record's moves of its side; each brother (another
  // child with more than 1 simulation and full arrays whose move the node's side played) credits
  // the opponent's moves with weight coefTwice and the opponent's view of r. No stamps.
  virtual void updateTwiceAllMovesAsFirst(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban,
                                          double result, double komi,
                                          const FastSmallVector<int, true>& playoutMoves);
  // Formula 6: counts, result sums and the checked walk of each node itself, bottom-up; stops
  // below the first node of more than 10 simulations unless a node of exactly 10 was passed or the
  // path holds at most 3 nodes. Under memory economy the last node is only counted.
  void updateAMAF5(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double result,
                   const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                   std::vector<int>& descentRecord, const std::vector<int>& treeMoves);
  // Formula 3: playout credits of each node's side weighted lambdaForAMAF2^k, and the node's pair
  // table (2 rows per location, made in one step on a node without rows): for each credited move
  // m and each later credited-side move l, row 2m cell l gains the side view of r, row 2m+1
  // cell l gains 1. No stamps, no tree moves.
  void updateSequences(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double result,
                       double komi, const FastSmallVector<int, true>& playoutMoves);
  // Formula 7: the checked walk, then counts and sums of the path, then each node's result sum
  // also gains the side view of its chain value: from the last node (r) upwards, the successor's
  // value where the move played was the best move noted in the path, else the noted value. Only
  // the nodes below the path's last noted move and within treeDepthAllAtFirstLimit of the bottom
  // get one. Asserts one noted pair per path node.
  void updateAMAF6(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                   const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                   std::vector<int>& moveStamps, std::vector<int>& descentRecord, const std::vector<int>& treeMoves);
  // Formula 9: updateAMAF2, then ownership statistics of the worker's fast board in rows 0 to 4 of
  // the first node (sums, neighbour products, mean neighbour correlation), shown every 100
  // simulations of that node. Asserts the worker's fast board ("board").
  void updateAMAFBlock(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                       const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                       std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                       const std::vector<int>& treeMoves);
  // Formula 10: updateAMAF2, then in rows 0 to 4 of the first node per point of its side the sums
  // of the result, of the move's position t in the simulation, t squared, result times t, and the
  // count.
  void updateAMAF2WithStats(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                            const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                            std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                            const std::vector<int>& treeMoves);
  // Formula 11: the walk (playout moves marked too) crediting v = coefTwice * d + 0.8 (r - 0.5) +
  // 0.5, d the skill difference of the moves played by the first node's side and the other;
  // while the first node has fewer than 100 simulations rows 0 and 1 sum v and count per point
  // not played; the history of d and own wins is shown every 50000 simulations. Asserts the
  // worker's fast board ("board").
  void updateAMAFNotPlayed(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                           const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                           std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                           const std::vector<int>& treeMoves);
  // Formula 12: the checked walk with tree credits from scoreForThisNode, then counts and sums.
  void updateAMAFLocal(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                       const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                       std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                       const std::vector<int>& treeMoves, double komi);

  // Formula 8: updateCaptureStats, then from the deepest node (one higher with memory economy)
  // up for at most treeDepthAllAtFirstLimit nodes the checked walk in which every later tree move
  // is stamped whoever played it and credited when played from a node of this node's side, and
  // every playout entry of the node's sign not marked above the counter is credited; a credit adds
  // v (1 - a) + Q a and 1, Q = captureEstimate, a = coefTwice for a node of at most
  // coefForTerritoryScore simulations, else 0. At the root rows 5 and 6 also sum Q and count the
  // credits. Asserts the worker's fast board ("board"). The selector, tree and descentRecord are
  // not read.
  void updateAMAFCapture(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                         const Goban& goban, double result, const FastSmallVector<int, true>& playoutMoves,
                         std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                         const std::vector<int>& treeMoves);
  // Formula 8's ownership table in every path node (the last one left out under memory economy):
  // rows grown to 11 (row 4 cells 3..height*(height+2)+1 set to 2.0 when rows were added); rows
  // 1, 3, 8 and 10 count the back-up in cell 0; per board point, the worker's fast board's owner
  // black adds v and 1 to rows 2 and 3, any other owner to rows 9 and 10 (v: result seen from the
  // node's side). Asserts the worker's fast board ("board").
  void updateCaptureStats(double result, const NodeSequence& currentSequence);

  // --- territory and eye statistics (classic scheme, under the player's tree lock) -----------

  // Territory back-up: path nodes from the next-to-last up with at least useEndTerritories
  // simulations record territory (+1 black, -1 white per point) in row 0 (discount
  // betaForTerritoryScore); the deepest of them with more than 5 records is the reference. The
  // score backed up is the sum over the board points of territory, mixed as (1 - c) own + c
  // reference average (c = coefForTerritoryScore) outside the zone bitmap of the deepest path
  // node that has one; then update(nullptr, ...) and the plain update with that score and komi.
  // estimatedBlackWins counts the estimated black wins since the last back-up without reference;
  // "Estimate the position as: %f for black" is printed at the root's 1000th record. territory
  // holds at least one int per location.
  virtual void update(GoGameTree& tree, const NodeSequence& currentSequence, const std::vector<int>& territory,
                      const Goban& goban, double komi, const FastSmallVector<int, true>& playoutMoves,
                      std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                      const std::vector<int>& treeMoves);
  // Eye back-up: path nodes from the next-to-last up with at least useEyes simulations record the
  // black eye counts in row 0 and the white ones in row 1 (discount 1); then update(nullptr, ...)
  // and the plain update with score and komi. The eye vectors hold at least one int per location.
  virtual void updateWithNodeStats(GoGameTree& tree, const NodeSequence& currentSequence,
                                   const std::vector<int>& blackEyes, const std::vector<int>& whiteEyes,
                                   const Goban& goban, double score, double komi,
                                   const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                   std::vector<int>& descentRecord, const std::vector<int>& treeMoves);
  double getEstimatedBlackWins() const { return estimatedBlackWins; }

  // --- move values read from the statistics (no lock; cells read once each) ------------------

  // values resized to node's urgency array (new cells 0) and filled on the board points. Mode 0:
  // wins / count + 1 / sqrt(count) of the node's all-moves-as-first cells, 0.5 without wins or
  // count. Modes 1 and 2: TreeUpdator's answer. Modes 3 and 4: row mode - 3 average of the first
  // node up the first-father chain (never a node without father) whose rows 0 and 1 both count
  // more than 10 records, where that node's urgency is above 0, else 0.5; pass and border 0.
  // Asserts a node and an urgency array of the board's size; another mode ends the process.
  void initializeMoveValues(int mode, GobanNode* node, std::vector<double>& values) const override;
  // The first node from node up the first-father chain, never one without father, whose
  // statistics row `row` exists and counts more than threshold records; null when none (also on
  // a cycle of first fathers).
  GobanNode* firstAncestorWithStats(GobanNode* node, int row, int threshold) const;
  // Formula 8's capture value of a later move at location by the side to play at node: 0.5 for
  // the pass and for a node of 10 statistics rows or fewer; else 1 when board (the worker's fast
  // board after the playout) still holds a stone of that side there, 0 when not.
  double captureEstimate(int location, const Goban& goban, const FastBoard* board, GobanNode* node) const;

  // --- diagnostics ---------------------------------------------------------------------------

  // Writes prefix + "_cla" and "_aaf" (per series index, the correlation of the Y and X series,
  // "-2 " when either holds 10 values or fewer) and "_claN" and "_aafN" (the mean of each N
  // series), one line each. false, writing nothing, when one of the files cannot be opened.
  bool saveCorrelationData(const char* prefix) const;

  // --- territory and helpers of the formulas -------------------------------------------------

  // Black's value to credit at node for the final position on the worker's fast board: inside
  // the window betaForTerritoryScore..coefForTerritoryScore of the node's simulations, the
  // learnt probability of winning given the ownership near the node's zone; else result. Learns
  // in rows 0 and 1 of the node; widens the zone by one ring when the two parts correlate above
  // alphaUpdate. Holds the node (the guard) throughout. Asserts the fast board ("board").
  double scoreForThisNode(const Goban& goban, GobanNode* node, double result, double komi) const;
  // 1 / (1 + exp(-lambdaForAMAF x)) and its derivative in x.
  double sigmoid(double x) const;
  double sigmoidDerivative(double x) const;
  // True when the node's zone bitmap is empty or holds a direct neighbour of location.
  bool isNextToNodeBitmap(const Goban& goban, GobanNode* node, int location) const;
  // x + alphaUpdate * (black's win rate at node - at the anchor), the anchor the first node from
  // step i (at most the last) up with at least coefForTerritoryScore simulations; x when there is
  // none, when node is met first or is the anchor, or when either has no simulation.
  double addGainOverAncestor(GobanNode* node, const NodeSequence& currentSequence, int i, double x) const;
  // The tree policy's predicted value of move at node: -1 when its win sum is below 1e-10 (weight
  // untouched), else 1 - the child's win rate (0.5 without child or simulation), weight 1.
  static double predictedAmafValue(GobanNode* node, GobanNode* child, int move, double& weight);
  // Simulations whose fast-board score disagreed with their result (scoreForThisNode).
  int getDisagreements() const { return disagreements.value.load(std::memory_order_relaxed); }

  // Sets the counter and every stamp to 0. The player calls it for each worker before a search;
  // updateAllInOne also calls it when the counter passes stampLimit.
  static void resetMoveStamps(std::vector<int>& moveStamps);
  static constexpr int stampLimit = 1 << 30; // counter value beyond which the stamps restart

  // --- queries -------------------------------------------------------------------------------

  bool getUseEyes() const { return useEyes != 0; }
  bool getUseEndTerritories() const { return useEndTerritories != 0; }
  int getAvoidAMAFPreventInTree() const { return avoidAMAFPreventInTree; }
  bool useMemoryEco() const { return globalPlayerUseMemoryEconomy; }
  int getUpdateFormula() const { return updateFormula; }
  int getTreeDepthAllAtFirstLimit() const { return treeDepthAllAtFirstLimit; }
  int getSimulationDepthAllAtFirstLimit() const { return simulationDepthAllAtFirstLimit; }
  int getEquivalentSimulationsForInitialization() const { return equivalentSimulationsForInitialization; }
  int getUseNewTrainOneGame() const { return useNewTrainOneGame; }

  // --- data (settings are only read during a search) -----------------------------------------

  int treeDepthAllAtFirstLimit;       // nodes walked by the classic all-moves-as-first back-up
  int simulationDepthAllAtFirstLimit; // playout moves the player's own all-moves-as-first pass reads
  // Correlation series (x values, y values, counts), for the diagnostic dumps; copied by clone.
  std::vector<std::vector<double>> claSeriesX, claSeriesY, claSeriesN;
  std::vector<std::vector<double>> aafSeriesX, aafSeriesY, aafSeriesN;
  bool keepDataForCorrelations;       // stored and copied only
  bool globalPlayerUseMemoryEconomy;  // nodes get their full arrays only when initiated
  bool initializeByGrandFather;       // virtual counts only for nodes with a grandfather
  int useEndTerritories;              // territory statistics from this many node simulations; 0 off
  int useEyes;                        // eye statistics from this many node simulations; 0 off
  int updateFormula;                  // all-moves-as-first back-up rule, 0 to 12
  int equivalentSimulationsForInitialization; // virtual games of a fully weighted prior
  double coefForTerritoryScore;       // territory score weight
  double betaForTerritoryScore;       // territory score exponent
  double coefTwice;                   // weight of the two-colour back-up
  double lambdaForAMAF;               // sigmoid slope of the score-based back-up
  double lambdaForAMAF2;              // per-level weight factor of formula 0 (classic scheme)
  int keepSequences;                  // stored and copied only
  int avoidAMAFPreventInTree;         // 1: tree moves credited with stamps (required by scheme 4)
  double powUpdate;                   // stored and copied only
  double alphaUpdate;                 // correlation threshold of the territory score
  int useNewTrainOneGame;             // simulation scheme: 0 classic, 1 and 2 updateNew, 3 and 4 updateAllInOne

private:
  // Credits of one node of the walk: the side-view value and count weight of a tree move and of
  // a playout move; markPlayout: a credited playout location is marked like a tree move.
  struct Credit
  {
    double treeValue, treeWeight;
    double playoutValue, playoutWeight;
    bool markPlayout;
  };
  // Rules of formulas 0 (avoidAMAFPreventInTree 0) and 1: the playout record alone, own colour
  // weighted lambdaForAMAF2^depth, or every move with its colour's result.
  void updatePlayoutRecord(const NodeSequence& currentSequence, double result,
                           const FastSmallVector<int, true>& playoutMoves);
  // The walk's step at path node f with the given credits; checked: the invariant assertions.
  void amafStep(int f, const NodeSequence& currentSequence, const FastSmallVector<int, true>& playoutMoves,
                std::vector<int>& moveStamps, const std::vector<int>& treeMoves, const Credit& credit,
                bool checked) const;
  // Index of the deepest node the walks process (the last, one higher with memory economy).
  int deepestWalked(const NodeSequence& currentSequence) const;
  // Memory economy: the last node gets three zero cells when it has fewer.
  void sizeLastNode(const NodeSequence& currentSequence);
  // The node's statistics rows grown to at least rows (new rows with discount), under the guard.
  void growRows(GobanNode* node, int rows, double discount = 1.0) const;
  // Asserts that the node's square-sum cell is at most its simulation count (results lie in [0, 1]).
  void checkSquareSum(const GobanNode* node) const
  {
    ZK_ASSERT_MSG(node->valueAt(varianceIndex) <= (double)node->numberOfSimulation(),
                  "node->nodeValue()[varianceIndex]<=(double)node->numberOfSimulation()");
  }
  // The calling worker's fast board, which the research formulas read after the playout (asserted).
  static FastBoard* workerBoard();

  // A counter that clones copy by value.
  struct CopyableCounter
  {
    CopyableCounter() = default;
    CopyableCounter(const CopyableCounter& other) : value(other.value.load()) {}
    CopyableCounter& operator=(const CopyableCounter& other)
    {
      value.store(other.value.load());
      return *this;
    }
    std::atomic<int> value{0};
  };

  NodeGuard* nodeGuard = nullptr;           // protection of a node against choices; not owned
  // Estimated black wins of the territory back-up since its last simulation without reference
  // node; written under the classic scheme's tree lock.
  double estimatedBlackWins = 0;
  mutable CopyableCounter disagreements;    // scoreForThisNode's samples whose score and result differ
  // Formula 11's history, restarted when the first node of the path changes; written only under
  // the classic scheme's tree lock.
  const GobanNode* historyNode = nullptr;
  std::vector<double> historySkill, historyOwnWin;
};

} // namespace Zelk
