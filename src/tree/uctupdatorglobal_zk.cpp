// UCTUpdatorGlobal: settings, node set-up, the plain back-ups and the classic all-moves-as-first
// rules.
#include "tree/uctupdatorglobal_zk.h"

#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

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
  const char* error = configurationError(useNewTrainOneGame, updateFormula, avoidAMAFPreventInTree,
                                         globalPlayerUseMemoryEconomy, discountBeta, updatorMode, useEndTerritories,
                                         useEyes);
  if (error)
    assertionFailed("configurationError(...)==nullptr", error, __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

const char* UCTUpdatorGlobal::configurationError(int useNewTrainOneGame, int updateFormula,
                                                 int avoidAMAFPreventInTree, int globalPlayerUseMemoryEconomy,
                                                 double discountBeta, int updatorMode, int useEndTerritories,
                                                 int useEyes)
{
  if (const char* error = UCTUpdator::configurationError(discountBeta, updatorMode))
    return error;
  if (updateFormula != 0 && updateFormula != 1)
    return "updateFormula must be 0 or 1: the other back-up formulas are not available in this build";
  if (useNewTrainOneGame < 0 || useNewTrainOneGame > 4)
    return "useNewTrainOneGame must be from 0 to 4";
  if (useNewTrainOneGame >= 1) {
    if (!globalPlayerUseMemoryEconomy)
      return "useNewTrainOneGame 1 to 4 needs globalPlayerUseMemoryEconomy 1";
    if (avoidAMAFPreventInTree != 1)
      return "useNewTrainOneGame 1 to 4 needs avoidAMAFPreventInTree 1";
    if (updatorMode != 1)
      return "useNewTrainOneGame 1 to 4 needs updatorMode 1";
  }
  if (useNewTrainOneGame >= 1 && useNewTrainOneGame <= 3) {
    if (useEndTerritories != 0)
      return "useNewTrainOneGame 1 to 3 needs useEndTerritories 0";
    if (useEyes != 0)
      return "useNewTrainOneGame 1 to 3 needs useEyes 0";
  }
  if ((useNewTrainOneGame == 1 || useNewTrainOneGame == 2) && updateFormula != 0)
    return "useNewTrainOneGame 1 and 2 back up with updateFormula 0 only (give --updateFormula 0)";
  if (useNewTrainOneGame == 0 && updateFormula == 0 && avoidAMAFPreventInTree != 0)
    return "updateFormula 0 with avoidAMAFPreventInTree set needs a back-up not available in this build";
  return nullptr;
}

// --- node set-up -------------------------------------------------------------------------------

void UCTUpdatorGlobal::nodeValueInitiation(GobanNode* node) { nodeValueInitiation(node, 0.0); }

void UCTUpdatorGlobal::nodeValueInitiation(GobanNode* node, double priorCountDiscount)
{
  sizeValueArray(node, 3);
  for (int i = 0; i < 3; i++)
    node->setValueAt(i, 0.0f);
  nodeValueInitiationFurther(node, priorCountDiscount);
}

void UCTUpdatorGlobal::nodeValueInitiationFurther(GobanNode* node, double priorCountDiscount)
{
  const int height = GobanNode::height;
  const int width = GobanNode::width;
  sizeValueArray(node, 3 + (height + 2) * (width + 2));
  if (node->nodeUrgency().size() != (height + 2) * (width + 2)) {
    GoTools::print("%i %i\n", node->nodeUrgency().size(), (height + 2) * (width + 2));
    ZK_ASSERT(node->nodeUrgency().size()==(GobanNode::height+2)*(GobanNode::width+2));
  }
  const int eq = equivalentSimulationsForInitialization;
  bool counted = eq > 0;
  if (initializeByGrandFather) {
    GobanNode* father = node->firstFather();
    counted = counted && father && father->firstFather();
  }
  const float count = counted ? float(eq * (1.0 - priorCountDiscount)) : 0.0f;
  for (int row = 1; row <= height; row++)
    for (int column = 1; column <= width; column++) {
      const int location = row * (width + 2) + column + 3; // value cell of the point
      node->setValueAt(location, count);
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
  if (updateFormula == 6 || updateFormula == 7 || updateFormula == 12)
    return;
  if (useMemoryEco()) {
    GobanNode* last = currentSequence[currentSequence.size() - 1];
    if (last->nodeValue().size() < 3) {
      sizeValueArray(last, 3);
      for (int i = 0; i < 3; i++)
        last->setValueAt(i, 0.0f);
    }
  }
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

void UCTUpdatorGlobal::updateNew(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban,
                                 double score, double komi)
{
  ZK_ASSERT(currentSequence.size()>0);
  ZK_ASSERT(mode==1);
  const double r = normalisedResult(1, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  ZK_ASSERT(useMemoryEco());
  numberOfSimulationUpdator.update(tree, currentSequence, goban, score, komi);
  meanAndVarianceUpdate(currentSequence, r, 1.0);
}

// --- classic all-moves-as-first rules ----------------------------------------------------------

namespace {

// Asserts that node carries the full all-moves-as-first arrays.
inline void checkFullArrays(const GobanNode* node, int nbLocations)
{
  ZK_ASSERT_MSG(node->nodeValue().size() >= 3 + nbLocations && node->nodeUrgency().size() == nbLocations,
                "all-moves-as-first back-up through a node that was not initiated");
}

// Credits location of node with result and weight, checking the win sum against the count.
inline void credit(GobanNode* node, int location, double result, double weight)
{
  ZK_ASSERT_MSG(node->nodeUrgency().load(location) < node->valueAt(location + 3) + 0.1,
                "node->nodeUrgency()[location]<node->nodeValue()[location+3]+0.1");
  node->nodeUrgency().add(location, float(result * weight));
  node->addToValue(location + 3, float(weight));
  ZK_ASSERT_MSG(node->nodeUrgency().load(location) < node->valueAt(location + 3) + 0.1,
                "node->nodeUrgency()[location]<node->nodeValue()[location+3]+0.1");
}

} // namespace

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
  const double result = score > komi ? 1.0 : 0.0;
  const int nbLocations = (GobanNode::height + 2) * (GobanNode::width + 2);
  int n = currentSequence.size() - 1;
  if (useMemoryEco())
    n--;
  if (n < 0 || treeDepthAllAtFirstLimit < 1)
    return;
  double weight = 1.0;
  for (int depth = 0; n >= 0 && depth < treeDepthAllAtFirstLimit; depth++, n--) {
    GobanNode* node = currentSequence[n];
    checkFullArrays(node, nbLocations);
    node->nodeUrgency().store(0, 0.5f);
    node->setValueAt(3, 1.0f);
    for (int e : playoutMoves) {
      const int location = std::abs(e);
      ZK_ASSERT_MSG(location > 0 && location < nbLocations, "playout record entry outside the board");
      if (node->nodeUrgency().load(location) <= 0)
        continue;
      if (updateFormula == 1)
        credit(node, location, e > 0 ? result : 1 - result, 1.0);
      else if (node->isBlackToPlay && e > 0)
        credit(node, location, result, weight);
      else if (!node->isBlackToPlay && e < 0)
        credit(node, location, 1 - result, weight);
    }
    ZK_ASSERT_MSG(node->valueAt(varianceIndex) <= (double)node->numberOfSimulation(),
                  "node->nodeValue()[varianceIndex]<=(double)node->numberOfSimulation()");
    weight *= lambdaForAMAF2;
  }
}

} // namespace Zelk
