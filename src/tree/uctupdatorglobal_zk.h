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

#include <vector>

#include "foundations/fastsmallvector_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

class MoveSelectorGlobal;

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
  // null. Refused: updateFormula other than 0 and 1; useNewTrainOneGame outside 0..4; schemes 1 to
  // 4 without memory economy, without avoidAMAFPreventInTree 1 or outside updatorMode 1; schemes
  // 1 to 3 with useEndTerritories or useEyes; schemes 1 and 2 with updateFormula 1; scheme 0 with
  // formula 0 and avoidAMAFPreventInTree set; an updatorMode or discountBeta that UCTUpdator refuses.
  static const char* configurationError(int useNewTrainOneGame, int updateFormula, int avoidAMAFPreventInTree,
                                        int globalPlayerUseMemoryEconomy, double discountBeta, int updatorMode,
                                        int useEndTerritories = 0, int useEyes = 0);
  UCTUpdatorGlobal* clone() const override { return new UCTUpdatorGlobal(*this); }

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
  // useNewTrainOneGame set: updateNew. Otherwise formula 0 credits each node's own-colour playout
  // moves with weights lambdaForAMAF2^depth, formula 1 every playout move with the result of its
  // colour; both walk up from the deepest node (one higher with memory economy) for at most
  // treeDepthAllAtFirstLimit nodes.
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
  virtual void updateAllInOne(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                              const Goban& goban, double score, double komi,
                              const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                              std::vector<int>& descentRecord, const std::vector<int>& treeMoves);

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
  int useEndTerritories;              // territory statistics (read by the tree policy)
  int useEyes;                        // eye statistics (read by the player)
  int updateFormula;                  // all-moves-as-first back-up rule, 0 or 1 in this build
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
};

} // namespace Zelk
