// MoveSelectorGlobal: settings, configuration check, per-thread state, dispatch, node list.
#include "selection/moveselectorglobal_zk.h"

#include <algorithm>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

// Each option is stored as given. The block modes' flag belongs to the base class, so it is set in
// the body rather than in the initialiser list.
MoveSelectorGlobal::MoveSelectorGlobal(
    int useDistancesByBlock, double powStarCountDown, int nBestSize, int startCountDown,
    int maxRandomOptimizeSelectMove, int useBitmapNeighborhood, int useNewTrainOneGame, int avoidDeltaForRoot,
    double deltaPow, double delta, double nbEqEstimator2, double bias2, double coefBonusAMAF, double biasInAMAFCoef,
    double powTerritoriesBonus, double movingConstantSpeed, int movingConstantMode, int keepBonusNbSimulations,
    int historySizeForPrecomputed, int optimizeSelectMove, double bias, double limitInterestingMoveCoef,
    int passOnlyIfNoChoice, double powForLogReplacement, int interestingMoveMode, double minInterestingMoves,
    double powInterestingMoves, double coefInterestingMoves, int hardLocalFirst, int randomModeInTree,
    int nbSimulationsRandomInTree, int equivalentSimulationsForInitialization, ScoreEvaluator* priorEvaluator,
    bool initiateGobanNodeUrgencyWhenAsked, int localFirst, int maxDepth, double territoriesLimit,
    bool initializeByGrandFather, int stopUsingGlobal, double explorationParam, double explorationParam2,
    double coefParam, double coefPow, int numUpdateFormulaeMoveSelector, int urgencySelectorMode, double p2)
    : useDistancesByBlock(useDistancesByBlock), powStarCountDown(powStarCountDown), nBestSize(nBestSize),
      startCountDown(startCountDown), maxRandomOptimizeSelectMove(maxRandomOptimizeSelectMove),
      useBitmapNeighborhood(useBitmapNeighborhood), useNewTrainOneGame(useNewTrainOneGame),
      avoidDeltaForRoot(avoidDeltaForRoot), deltaPow(deltaPow), delta(delta), nbEqEstimator2(nbEqEstimator2),
      bias2(bias2), coefBonusAMAF(coefBonusAMAF), biasInAMAFCoef(biasInAMAFCoef),
      powTerritoriesBonus(powTerritoriesBonus), movingConstantSpeed(movingConstantSpeed),
      movingConstantMode(movingConstantMode), keepBonusNbSimulations(keepBonusNbSimulations),
      historySizeForPrecomputed(historySizeForPrecomputed), optimizeSelectMove(optimizeSelectMove), bias(bias),
      limitInterestingMoveCoef(limitInterestingMoveCoef), passOnlyIfNoChoice(passOnlyIfNoChoice),
      powForLogReplacement(powForLogReplacement), interestingMoveMode(interestingMoveMode),
      minInterestingMoves(minInterestingMoves), powInterestingMoves(powInterestingMoves),
      coefInterestingMoves(coefInterestingMoves), hardLocalFirst(hardLocalFirst), randomModeInTree(randomModeInTree),
      nbSimulationsRandomInTree(nbSimulationsRandomInTree),
      equivalentSimulationsForInitialization(equivalentSimulationsForInitialization), priorEvaluator(priorEvaluator),
      localFirst(localFirst), maxDepth(maxDepth), territoriesLimit(territoriesLimit),
      initializeByGrandFather(initializeByGrandFather), stopUsingGlobal(stopUsingGlobal),
      explorationParam(explorationParam), explorationParam2(explorationParam2), coefParam(coefParam),
      coefPow(coefPow), numUpdateFormulaeMoveSelector(numUpdateFormulaeMoveSelector),
      urgencySelectorMode(urgencySelectorMode), p2(p2)
{
  this->initiateGobanNodeUrgencyWhenAsked = initiateGobanNodeUrgencyWhenAsked;
  // A non-positive history size gives every thread empty history rows.
  const int k = historySizeForPrecomputed > 0 ? historySizeForPrecomputed : 0;
  // Every thread slot gets k zeroed value rows of valuesArraySize cells, k empty history entries,
  // a candidate buffer reserved to valuesArraySize and a zeroed bonus row. The descent later
  // indexes these rows without resizing them.
  for (ThreadState& state : perThread) {
    state.valuesForHistoryOfUpdatedNodes.assign(k, std::vector<double>(valuesArraySize, 0.0));
    state.historyOfUpdatedNodes.assign(k, nullptr);
    state.candidates.reserve(valuesArraySize);
    state.bonus.assign(valuesArraySize, 0.0);
  }
}

// The clone copies all options and the per-thread state of other, including its histories and
// bonus rows.
MoveSelectorGlobal::MoveSelectorGlobal(const MoveSelectorGlobal& other)
    : MoveSelector(other), useDistancesByBlock(other.useDistancesByBlock),
      powStarCountDown(other.powStarCountDown), nBestSize(other.nBestSize), startCountDown(other.startCountDown),
      maxRandomOptimizeSelectMove(other.maxRandomOptimizeSelectMove),
      useBitmapNeighborhood(other.useBitmapNeighborhood), useNewTrainOneGame(other.useNewTrainOneGame),
      avoidDeltaForRoot(other.avoidDeltaForRoot), deltaPow(other.deltaPow), delta(other.delta),
      nbEqEstimator2(other.nbEqEstimator2), bias2(other.bias2), coefBonusAMAF(other.coefBonusAMAF),
      biasInAMAFCoef(other.biasInAMAFCoef), powTerritoriesBonus(other.powTerritoriesBonus),
      movingConstantSpeed(other.movingConstantSpeed), movingConstantMode(other.movingConstantMode),
      keepBonusNbSimulations(other.keepBonusNbSimulations), historySizeForPrecomputed(other.historySizeForPrecomputed),
      optimizeSelectMove(other.optimizeSelectMove), bias(other.bias),
      limitInterestingMoveCoef(other.limitInterestingMoveCoef), passOnlyIfNoChoice(other.passOnlyIfNoChoice),
      powForLogReplacement(other.powForLogReplacement), interestingMoveMode(other.interestingMoveMode),
      minInterestingMoves(other.minInterestingMoves), powInterestingMoves(other.powInterestingMoves),
      coefInterestingMoves(other.coefInterestingMoves), hardLocalFirst(other.hardLocalFirst),
      randomModeInTree(other.randomModeInTree), nbSimulationsRandomInTree(other.nbSimulationsRandomInTree),
      equivalentSimulationsForInitialization(other.equivalentSimulationsForInitialization),
      priorEvaluator(other.priorEvaluator), localFirst(other.localFirst), maxDepth(other.maxDepth),
      territoriesLimit(other.territoriesLimit), initializeByGrandFather(other.initializeByGrandFather),
      stopUsingGlobal(other.stopUsingGlobal), explorationParam(other.explorationParam),
      explorationParam2(other.explorationParam2), coefParam(other.coefParam), coefPow(other.coefPow),
      numUpdateFormulaeMoveSelector(other.numUpdateFormulaeMoveSelector),
      urgencySelectorMode(other.urgencySelectorMode), p2(other.p2), perThread(other.perThread)
{
  // The candidate buffers are reserved again because a vector copy need not keep capacity. Each
  // slot's descentNode is cleared so that the clone's first descent does not link to a node of the
  // original's descent.
  for (ThreadState& state : perThread) {
    state.candidates.reserve(valuesArraySize);
    state.descentNode = nullptr;
  }
  // The node list of other can grow from other threads, so it is copied under other's lock; the
  // const_cast is needed only to take the mutex of a const object.
  std::lock_guard<std::mutex> guard(const_cast<MoveSelectorGlobal&>(other).nodeListMutex);
  nodeList = other.nodeList;
}

MoveSelectorGlobal::~MoveSelectorGlobal() {}

// Checks the option combinations in a fixed order and returns the message of the first broken
// rule, or nullptr when every rule holds.
const char* MoveSelectorGlobal::configurationError(const Choices& c)
{
  const int n = c.numUpdateFormulaeMoveSelector;
  // The new descent (non-zero useNewTrainOneGame) knows only formulas 15 to 17, and formula 17
  // also needs a non-empty n-best list.
  if (c.useNewTrainOneGame != 0) {
    if (n < 15 || n > 17)
      return "numUpdateFormulaeMoveSelector: the descent of a non-zero useNewTrainOneGame knows formulas 15, 16 "
             "and 17 (10 to 25 are the urgency formulas of the classic descent, useNewTrainOneGame 0)";
    if (n == 17 && c.nBestSize < 1)
      return "nBestSize: must be at least 1";
  } else {
    if (n < 10 || n > 25)
      return "numUpdateFormulaeMoveSelector: the classic descent (useNewTrainOneGame 0) knows urgency formulas 10 "
             "to 25";
    if (c.urgencySelectorMode != 0)
      return "urgencySelectorMode: must be 0 (the other modes choose no move)";
    if (c.nbSimulationsRandomInTree > 0 && c.randomModeInTree != 0 && c.randomModeInTree != 1)
      return "randomModeInTree: must be 0 or 1 when nbSimulationsRandomInTree is positive";
    if (n == 21 && (c.updateFormula == 3 || (c.updateFormula >= 8 && c.updateFormula <= 12) ||
                    c.useEndTerritories != 0 || c.useEyes != 0))
      return "numUpdateFormulaeMoveSelector: 21 keeps its free-move list as the node's only statistics row, which "
             "the back-up of updateFormula 3 or 8 to 12, useEndTerritories or useEyes also writes";
  }
  // The remaining rules apply to both descents.
  if (c.useBitmapNeighborhood != 0 && c.useNewTrainOneGame > 3 &&
      (c.innerMCGoPlayerStaticV1 < 1 || c.innerMCGoPlayerStaticV1 > 3))
    return "useBitmapNeighborhood: the asynchronous descent widens a node's bitmap while choosing in it, which "
           "needs a lock around each choice (innerMCGoPlayerStaticV1 1, 2 or 3)";
  if (c.useBitmapNeighborhood != 0 && c.useNewTrainOneGame == 0 && c.unlockChooseMove != 0 && c.blockMode != 0)
    return "useBitmapNeighborhood: with blockMode and unlockChooseMove a node would be widened outside the tree "
           "lock while the initialisation of its child reads its bitmap";
  if (c.localFirst > 0 && c.useBitmapNeighborhood == 0)
    return "localFirst: needs useBitmapNeighborhood (the widening builds the node bitmaps it tests)";
  if (c.blockMode != 0 && c.useNewTrainOneGame > 3)
    return "blockMode: the block modes initialise nodes on the Goban road (useNewTrainOneGame 0 to 3), not "
           "on the fast board";
  if (c.interestingMoveMode == 1000 && c.useEndTerritories == 0)
    return "interestingMoveMode: 1000 lowers moves by the territory statistics of the back-up, which it keeps only "
           "with useEndTerritories (set useEndTerritories)";
  if (c.useDistancesByBlock < 0 || c.useDistancesByBlock > 2)
    return "useDistancesByBlock: must be 0, 1 or 2";
  if (c.historySizeForPrecomputed < 1)
    return "historySizeForPrecomputed: must be at least 1";
  if (c.optimizeSelectMove > 0 && c.maxRandomOptimizeSelectMove < 1)
    return "maxRandomOptimizeSelectMove: must be at least 1 when optimizeSelectMove is positive";
  if (c.equivalentSimulationsForInitialization > 0 && c.useRLInitializor == 1)
    return "useRLInitializor: 1 is the reinforcement-learning stub, which values no move, so the node priors "
           "(equivalentSimulationsForInitialization above 0) need the heuristic evaluator (useRLInitializor 2 or "
           "more)";
  if (c.shishoCheckMode > 2)
    return "shishoCheckMode: must be at most 2";
  if (c.shishoCheckModeNew > 2)
    return "shishoCheckModeNew: must be at most 2";
  if (c.openingMode < 0 || c.openingMode > 2)
    return "openingMode: must be 0, 1 or 2";
  return nullptr;
}

// --- MoveSelector ------------------------------------------------------------------------------

Location MoveSelectorGlobal::selectOneMove(GobanNode* node, const Goban& goban, int)
{
  // Any non-zero useNewTrainOneGame takes the new descent as a choice inside a descent
  // (outsideDescent 0); the chosen child index is discarded.
  if (useNewTrainOneGame != 0) {
    int childIndex = -1;
    return selectOneMoveNew(node, goban, childIndex, 0);
  }
  // The bitmap is widened before the urgencies are updated, so that the update sees the new
  // points.
  if (useBitmapNeighborhood != 0)
    extendBitmap(goban, node);
  updateUrgency(node, goban);
  // A non-zero urgencySelectorMode answers -1; configurationError refuses such a mode for this
  // descent.
  return urgencySelectorMode == 0 ? urgencySelectorMethod0(node, goban) : -1;
}

// Overrides the base values 0 and 10000 with the urgency table's own zero and default, which the
// base initiateGobanNodeUrgency then uses.
void MoveSelectorGlobal::resetUrgencyOfUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgencyToZero(location);
}

void MoveSelectorGlobal::resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgencyToDefault(location);
}

MoveSelector* MoveSelectorGlobal::clone() const { return new MoveSelectorGlobal(*this); }

std::vector<int> MoveSelectorGlobal::preferedMoves(GobanNode* node, const Goban&, int number,
                                                   std::vector<GobanNode*>* preferedChilds)
{
  return mostVisitedMoves(node, number, preferedChilds);
}

// Clears the histories of every thread slot, not only the caller's: the history entries, the last
// updated node and both history indices.
void MoveSelectorGlobal::resetHistoryOfUpdatedNodes()
{
  for (ThreadState& state : perThread) {
    for (GobanNode*& node : state.historyOfUpdatedNodes)
      node = nullptr;
    state.updatedUrgencyNode = nullptr;
    state.nextKForHistoryOfUpdatedNodes = 0;
    state.lastKForHistoryOfUpdatedNodes = -1;
  }
}

// --- descent -----------------------------------------------------------------------------------

Location MoveSelectorGlobal::selectOneMoveNew(GobanNode* node, const Goban& goban, int& childIndex,
                                              int outsideDescent)
{
  using DescentFormula = Location (MoveSelectorGlobal::*)(GobanNode*, const Goban&, int&, int);
  // The formula number selects its method in this table: 15 gives index 0, 16 gives 1, 17 gives 2.
  static constexpr DescentFormula formulas[] = {&MoveSelectorGlobal::selectOneMove15New,
                                                &MoveSelectorGlobal::selectOneMove16New,
                                                &MoveSelectorGlobal::selectOneMove17New};
  const int f = numUpdateFormulaeMoveSelector - 15;
  ZK_ASSERT_MSG(f >= 0 && f < 3, "formulas other than 15, 16 and 17 are refused at start-up");
  // A choice outside a descent meets the node in no known position: it widens nothing built.
  const bool widen = useBitmapNeighborhood != 0 && (outsideDescent == 0 || node->bitmap().empty());
  if (widen) {
    const NodeMoves moves = descentMoves(node, goban);
    extendBitmapAround(goban, node, moves.lastMove, moves.moveBeforeLast, moves.koPoint);
    // Only a descent records its node and last move, which descentMoves reads one level lower to
    // find the move before the last.
    if (outsideDescent == 0) {
      ThreadState& state = threadState();
      state.descentNode = node;
      state.descentLastMove = moves.lastMove;
    }
  }
  return (this->*formulas[f])(node, goban, childIndex, 0);
}

// writesNothing is true only for the length of the evaluation and is reset to false before
// returning.
Location MoveSelectorGlobal::choiceFromStatistics(GobanNode* node, const Goban& goban, int& childIndex)
{
  ZK_ASSERT_MSG(numUpdateFormulaeMoveSelector >= 15 && numUpdateFormulaeMoveSelector <= 17,
                "formulas other than 15, 16 and 17 are refused at start-up");
  const int numThread = ThreadsManagement::getNumThread();
  ThreadState& state = perThread[numThread];
  state.writesNothing = true;
  Location chosen;
  if (numUpdateFormulaeMoveSelector == 15) {
    chosen = fullEvaluation15(node, goban, childIndex);
  } else {
    // The prior weight depends on the node's simulations. The thread's fast board is fetched only
    // when the weight is positive, and is then required.
    const double k = priorWeightAt(node->numberOfSimulation());
    FastBoard* board = k > 0 ? FastBoard::getBoardForThread() : nullptr;
    ZK_ASSERT_MSG(k <= 0 || board, "the prior term needs the thread's fast board");
    // Row 0, cell 0 of the thread's history gets the pass value before the evaluation reads it.
    state.valuesForHistoryOfUpdatedNodes[0][0] = passValue;
    // Formula 17 without its n-best list is formula 16's evaluation.
    chosen = fullEvaluation17(node, goban, childIndex, 4 * bias * bias, k, board, numThread, 0);
  }
  state.writesNothing = false;
  return chosen;
}

MoveSelectorGlobal::NodeMoves MoveSelectorGlobal::descentMoves(GobanNode* node, const Goban& goban)
{
  NodeMoves moves;
  // The fast board is used only for useNewTrainOneGame above 3; otherwise, or when the thread has
  // no board, the Goban's last two moves and ko point are taken.
  const FastBoard* board = useNewTrainOneGame > 3 ? FastBoard::getBoardForThread() : nullptr;
  if (!board) {
    moves.lastMove = goban.lastPlayedMove;
    moves.moveBeforeLast = goban.lastLastPlayedMove;
    moves.koPoint = goban.getKoLocation();
    return moves;
  }
  moves.lastMove = board->lastPlayedMove;
  moves.koPoint = board->koLocation;
  const ThreadState& state = threadState();
  // When this node is the child, reached by the board's last move, of the node this thread chose
  // at last, the move before the last is the last move noted at that choice.
  if (state.descentNode && moves.lastMove != 0 && state.descentNode->childOfMove(moves.lastMove) == node)
    moves.moveBeforeLast = state.descentLastMove; // one step below the thread's previous choice
  else if (moves.lastMove == goban.lastPlayedMove)
    moves.moveBeforeLast = goban.lastLastPlayedMove; // the root of the descent
  return moves;
}

Location MoveSelectorGlobal::localityCentre(const Goban& goban) const
{
  // Same source rule as descentMoves: the fast board's last move for useNewTrainOneGame above 3
  // when the thread has a board, else the Goban's.
  if (useNewTrainOneGame > 3)
    if (const FastBoard* board = FastBoard::getBoardForThread())
      return board->lastPlayedMove;
  return goban.lastPlayedMove;
}

// Null when treeUpdator is null or is not a UCTUpdatorGlobal.
UCTUpdatorGlobal* MoveSelectorGlobal::updator() const { return dynamic_cast<UCTUpdatorGlobal*>(treeUpdator); }

// --- per-thread state --------------------------------------------------------------------------

MoveSelectorGlobal::ThreadState& MoveSelectorGlobal::threadState()
{
  return perThread[ThreadsManagement::getNumThread()];
}

double MoveSelectorGlobal::priorCountDiscount() const
{
  return perThread[ThreadsManagement::getNumThread()].priorCountDiscount;
}

// --- node list ---------------------------------------------------------------------------------

namespace {

// Waits by retrying try_lock in a busy loop instead of sleeping in lock.
void spinLock(std::mutex& m)
{
  while (!m.try_lock()) {
  }
}

} // namespace

void MoveSelectorGlobal::addNodeToList(GobanNode* node)
{
  spinLock(nodeListMutex);
  nodeList.push_back(node);
  nodeListMutex.unlock();
}

// Searches and appends under one hold of the lock, so two threads cannot both add the same node.
// Returns true when the node was already there and therefore not added.
bool MoveSelectorGlobal::addNodeToListIfAbsent(GobanNode* node)
{
  spinLock(nodeListMutex);
  const bool present = std::find(nodeList.begin(), nodeList.end(), node) != nodeList.end();
  if (!present)
    nodeList.push_back(node);
  nodeListMutex.unlock();
  return present;
}

// A linear search, so its cost grows with the list.
bool MoveSelectorGlobal::isNodeInList(GobanNode* node)
{
  spinLock(nodeListMutex);
  const bool present = std::find(nodeList.begin(), nodeList.end(), node) != nodeList.end();
  nodeListMutex.unlock();
  return present;
}

} // namespace Zelk
