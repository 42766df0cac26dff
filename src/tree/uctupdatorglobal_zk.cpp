// UCTUpdatorGlobal: settings, node set-up, the plain back-ups and the classic all-moves-as-first
// rules.
#include "tree/uctupdatorglobal_zk.h"

#include <cstdlib>
#include <iterator>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// Research formulas read this board after the playout, so a thread without a board fails here
// rather than later.
FastBoard* UCTUpdatorGlobal::workerBoard()
{
  FastBoard* board = FastBoard::getBoardForThread();
  ZK_ASSERT_MSG(board, "board");
  return board;
}

UCTUpdatorGlobal::UCTUpdatorGlobal(int useNewTrainOneGame, double powUpdate, double alphaUpdate,
                                   int avoidAMAFPreventInTree, int keepSequences, double discountBeta, int useEyes,
                                   double lambdaForAMAF2, double lambdaForAMAF, int keepNodesOrdered, double coefTwice,
                                   double betaForTerritoryScore, double coefForTerritoryScore,
                                   int equivalentSimulationsForInitialization, int updateFormula,
                                   int useEndTerritories, int initializeByGrandFather,
                                   int globalPlayerUseMemoryEconomy, int keepDataForCorrelations,
                                   int treeDepthAllAtFirstLimit, int simulationDepthAllAtFirstLimit, int updatorMode,
                                   int meanIndex, int varianceIndex)
    : UCTUpdator(discountBeta, updatorMode, meanIndex, varianceIndex, keepNodesOrdered),
      treeDepthAllAtFirstLimit(treeDepthAllAtFirstLimit),
      simulationDepthAllAtFirstLimit(simulationDepthAllAtFirstLimit),
      keepDataForCorrelations(keepDataForCorrelations != 0),
      globalPlayerUseMemoryEconomy(globalPlayerUseMemoryEconomy != 0),
      initializeByGrandFather(initializeByGrandFather != 0), useEndTerritories(useEndTerritories),
      useEyes(useEyes), updateFormula(updateFormula),
      equivalentSimulationsForInitialization(equivalentSimulationsForInitialization),
      coefForTerritoryScore(coefForTerritoryScore), betaForTerritoryScore(betaForTerritoryScore),
      coefTwice(coefTwice), lambdaForAMAF(lambdaForAMAF), lambdaForAMAF2(lambdaForAMAF2),
      keepSequences(keepSequences), avoidAMAFPreventInTree(avoidAMAFPreventInTree), powUpdate(powUpdate),
      alphaUpdate(alphaUpdate), useNewTrainOneGame(useNewTrainOneGame)
{
  // useFastBoard and numUpdateFormulaeMoveSelector take their defaults of -1, so the checks that
  // need them are skipped at construction.
  const char* error = configurationError(useNewTrainOneGame, updateFormula, avoidAMAFPreventInTree,
                                         globalPlayerUseMemoryEconomy, discountBeta, updatorMode, useEndTerritories,
                                         useEyes);
  // A refused configuration fails as an assertion carrying the reason text.
  if (error)
    assertionFailed("configurationError(...)==nullptr", error, __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

// The rules are tried in order and the first one that fails names the reason, so a setting
// breaking several rules reports only the earliest.
const char* UCTUpdatorGlobal::configurationError(int useNewTrainOneGame, int updateFormula,
                                                 int avoidAMAFPreventInTree, int globalPlayerUseMemoryEconomy,
                                                 double discountBeta, int updatorMode, int useEndTerritories,
                                                 int useEyes, int useFastBoard, int numUpdateFormulaeMoveSelector)
{
  // The base updator's checks of discountBeta and updatorMode come first.
  if (const char* error = UCTUpdator::configurationError(discountBeta, updatorMode))
    return error;
  if (updateFormula < 0 || updateFormula > 12)
    return "updateFormula: must be from 0 to 12";
  if (useNewTrainOneGame < 0 || useNewTrainOneGame > 4)
    return "useNewTrainOneGame: must be from 0 to 4";
  // These requirements are shared by every scheme from 1 to 4.
  if (useNewTrainOneGame >= 1) {
    if (!globalPlayerUseMemoryEconomy)
      return "globalPlayerUseMemoryEconomy: must be 1 under useNewTrainOneGame 1 to 4";
    if (avoidAMAFPreventInTree != 1)
      return "avoidAMAFPreventInTree: must be 1 under useNewTrainOneGame 1 to 4";
    if (updatorMode != 1)
      return "updatorMode: must be 1 under useNewTrainOneGame 1 to 4";
  }
  if (useNewTrainOneGame >= 1 && useNewTrainOneGame <= 3) {
    if (useEndTerritories != 0)
      return "useEndTerritories: must be 0 under useNewTrainOneGame 1 to 3";
    if (useEyes != 0)
      return "useEyes: must be 0 under useNewTrainOneGame 1 to 3";
  }
  if ((useNewTrainOneGame == 1 || useNewTrainOneGame == 2) && updateFormula != 0)
    return "updateFormula: useNewTrainOneGame 1 and 2 back up with formula 0 only (give --updateFormula 0)";
  if (useNewTrainOneGame >= 3 && updateFormula > 1)
    return "updateFormula: useNewTrainOneGame 3 and 4 back up with formula 0 or 1 only";
  // Formulas 3 and 9 to 12 store their tables in the node statistics rows, so no other writer of
  // those rows may be active.
  const bool keepsRows = updateFormula == 3 || updateFormula >= 9;
  if (keepsRows && useEndTerritories != 0)
    return "useEndTerritories: writes the node statistics rows that updateFormula 3 and 9 to 12 keep";
  if (keepsRows && useEyes != 0)
    return "useEyes: writes the node statistics rows that updateFormula 3 and 9 to 12 keep";
  if (keepsRows && numUpdateFormulaeMoveSelector == 21)
    return "numUpdateFormulaeMoveSelector: 21 keeps its free-move list in the node statistics rows that "
           "updateFormula 3 and 9 to 12 keep";
  // Only the classic scheme is checked here; useFastBoard at -1 (not known) or 0 skips this block.
  if (useNewTrainOneGame == 0 && useFastBoard > 0) {
    if (useEndTerritories != 0)
      return "useEndTerritories: reads the ownership of the Goban playout, which the fast-board playout "
             "(useFastBoard) does not write";
    if (useEyes != 0)
      return "useEyes: reads the eye counts of the Goban playout, which the fast-board playout (useFastBoard) "
             "does not write";
  }
  if (updateFormula == 8 && useEyes != 0)
    return "useEyes: writes rows 0 and 1 of the node statistics rows, where updateFormula 8 keeps its capture "
           "table";
  if (updateFormula == 8 && numUpdateFormulaeMoveSelector == 21)
    return "numUpdateFormulaeMoveSelector: 21 keeps its free-move list in the node statistics rows, where "
           "updateFormula 8 keeps its capture table";
  // Only an explicit 0 refuses; -1 (not known) passes.
  if ((updateFormula == 8 || updateFormula == 9 || updateFormula == 11 || updateFormula == 12) && useFastBoard == 0)
    return "updateFormula: 8, 9, 11 and 12 read the worker's fast board after the playout, which needs useFastBoard";
  // The territory and eye back-ups call the formula without a tree policy.
  if (updateFormula == 4 && (useEndTerritories != 0 || useEyes != 0))
    return "updateFormula: 4 needs the tree policy, which the back-ups of useEndTerritories and useEyes do not "
           "pass on";
  // -1 (not known) passes, as does urgency formula 19.
  if (updateFormula == 7 && numUpdateFormulaeMoveSelector != -1 && numUpdateFormulaeMoveSelector != 19)
    return "updateFormula: 7 reads the best moves that only numUpdateFormulaeMoveSelector 19 notes in the path";
  return nullptr;
}

// --- node set-up -------------------------------------------------------------------------------

void UCTUpdatorGlobal::nodeValueInitiation(GobanNode* node) { nodeValueInitiation(node, 0.0); }

void UCTUpdatorGlobal::nodeValueInitiation(GobanNode* node, double priorCountDiscount)
{
  // The first three cells are zeroed even where they were kept, so a re-initiated node restarts
  // its sums.
  sizeValueArray(node, 3);
  for (int i = 0; i < 3; i++)
    node->setValueAt(i, 0.0f);
  nodeValueInitiationFurther(node, priorCountDiscount);
}

void UCTUpdatorGlobal::nodeValueInitiationFurther(GobanNode* node, double priorCountDiscount)
{
  // Layout: cell 3 + L holds location L = row * (width + 2) + column. On 9x9 the array has 3 + 121
  // = 124 cells, and point (1, 1) is L = 12, cell 15.
  const int height = GobanNode::height;
  const int width = GobanNode::width;
  sizeValueArray(node, 3 + (height + 2) * (width + 2));
  // Both sizes are printed before the assertion so that a mismatch shows its numbers.
  if (node->nodeUrgency().size() != (height + 2) * (width + 2)) {
    GoTools::print("%i %i\n", node->nodeUrgency().size(), (height + 2) * (width + 2));
    ZK_ASSERT(node->nodeUrgency().size()==(GobanNode::height+2)*(GobanNode::width+2));
  }
  const int eq = equivalentSimulationsForInitialization;
  bool counted = eq > 0;
  // With this flag only nodes that have a grandfather through first fathers get the virtual count;
  // a root or a child of the root gets 0.
  if (initializeByGrandFather) {
    GobanNode* father = node->firstFather();
    counted = counted && father && father->firstFather();
  }
  // For example, eq 20 with priorCountDiscount 0.25 gives a count of 15.0 on every point.
  const float count = counted ? float(eq * (1.0 - priorCountDiscount)) : 0.0f;
  // Only on-board points are set; border and pass cells keep what sizeValueArray left them.
  for (int row = 1; row <= height; row++)
    for (int column = 1; column <= width; column++) {
      const int location = row * (width + 2) + column + 3; // value cell of the point
      node->setValueAt(location, count);
      // Without memory economy, each on-board urgency is asserted to be below 0.1 when its count
      // is set.
      if (!globalPlayerUseMemoryEconomy)
        ZK_ASSERT(node->nodeUrgency()[location-3]<0.1);
    }
}

// --- plain back-ups ----------------------------------------------------------------------------

void UCTUpdatorGlobal::update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                              double komi)
{
  if (useNewTrainOneGame != 0) {
    updateNew(tree, currentSequence, goban, score, komi);
    return;
  }
  ZK_ASSERT(currentSequence.size()>0);
  const double r = normalisedResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  // Formulas 6, 7 and 12 count and sum the path inside their own all-moves-as-first back-up, so
  // the plain update adds nothing more for them.
  if (updateFormula == 6 || updateFormula == 7 || updateFormula == 12)
    return;
  sizeLastNode(currentSequence);
  // Counts are raised before the result sums are added.
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void UCTUpdatorGlobal::updateNew(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban,
                                 double score, double komi)
{
  ZK_ASSERT(currentSequence.size()>0);
  ZK_ASSERT(mode==1);
  // The mode is fixed at 1, as asserted just above, so the result is a win or loss against komi.
  const double r = normalisedResult(1, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  ZK_ASSERT(useMemoryEco());
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void UCTUpdatorGlobal::sizeLastNode(const NodeSequence& currentSequence)
{
  // Nothing is done without memory economy or on an empty path.
  if (!useMemoryEco() || currentSequence.size() == 0)
    return;
  GobanNode* last = currentSequence[currentSequence.size() - 1];
  // Only a node that has fewer than 3 cells is touched; a node with a full array is left as it is.
  if (last->nodeValue().size() < 3) {
    sizeValueArray(last, 3);
    for (int i = 0; i < 3; i++)
      last->setValueAt(i, 0.0f);
  }
}

void UCTUpdatorGlobal::growRows(GobanNode* node, int rows, double discount) const
{
  NodeStats& stats = node->getStats();
  ZK_ASSERT_MSG(stats.getStride() > 0, "size>0");
  // The row count is checked first without the guard, so the guard is taken only when rows must
  // actually grow.
  if (stats.getNbStats() >= rows)
    return;
  // The guard is released when held leaves scope, after the rows have grown.
  ScopedNodeGuard held(nodeGuard, node);
  stats.growRows(rows, discount);
}

// --- the formula dispatcher --------------------------------------------------------------------

namespace {

// The arguments of one all-moves-as-first back-up; result is r, 1 or 0 for black.
struct BackUp
{
  // The members are references to the caller's arguments, so a BackUp is valid only inside the
  // update call that builds it.
  MoveSelectorGlobal* selector;
  GoGameTree& tree;
  const NodeSequence& path;
  const Goban& goban;
  double score, komi, result;
  const FastSmallVector<int, true>& playoutMoves;
  std::vector<int>& stamps;
  std::vector<int>& descent;
  const std::vector<int>& treeMoves;
};

using Formula = void (*)(UCTUpdatorGlobal&, const BackUp&);

} // namespace

// The formulas by updateFormula; 0 and 1 reach their rules through the updator's own entry.
void UCTUpdatorGlobal::update(MoveSelectorGlobal* moveSelector, GoGameTree& tree, const NodeSequence& currentSequence,
                              const Goban& goban, double score, double komi,
                              const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                              std::vector<int>& descentRecord, const std::vector<int>& treeMoves)
{
  if (useNewTrainOneGame != 0) {
    updateNew(moveSelector, tree, currentSequence, goban, score, komi, playoutMoves, moveStamps, descentRecord,
              treeMoves);
    return;
  }
  // Entry i is the rule of formula i, and the 13 entries cover 0 to 12 in the order
  // configurationError accepts.
  static constexpr Formula formulas[] = {
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        // Formula 0 picks the stamped walk or the playout record alone according to
        // avoidAMAFPreventInTree.
        if (u.avoidAMAFPreventInTree != 0)
          u.updateAMAF2(a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent, a.treeMoves);
        else
          u.updatePlayoutRecord(a.path, a.result, a.playoutMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) { u.updatePlayoutRecord(a.path, a.result, a.playoutMoves); },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateTwiceAllMovesAsFirst(a.tree, a.path, a.goban, a.result, a.komi, a.playoutMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateSequences(a.tree, a.path, a.goban, a.result, a.komi, a.playoutMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAF3(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                      a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAF4(a.selector, a.tree, a.path, a.goban, a.score, a.komi, a.playoutMoves, a.stamps, a.descent,
                      a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAF5(a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent, a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAF6(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                      a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAFCapture(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                            a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAFBlock(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                          a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAF2WithStats(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                               a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAFNotPlayed(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                              a.treeMoves);
      },
      [](UCTUpdatorGlobal& u, const BackUp& a) {
        u.updateAMAFLocal(a.selector, a.tree, a.path, a.goban, a.result, a.playoutMoves, a.stamps, a.descent,
                          a.treeMoves, a.komi);
      },
  };
  // An index outside the table fails the assertion before the table is read.
  const bool known = updateFormula >= 0 && updateFormula < (int)std::size(formulas) && formulas[updateFormula];
  ZK_ASSERT_MSG(known, "0");
  // A score equal to komi counts as a loss. For example, score 7.5 with komi 7.5 gives result 0,
  // while score 8 gives 1.
  const BackUp args{moveSelector, tree,       currentSequence, goban,       score, komi, score > komi ? 1.0 : 0.0,
                    playoutMoves, moveStamps, descentRecord,   treeMoves};
  formulas[updateFormula](*this, args);
}

} // namespace Zelk
