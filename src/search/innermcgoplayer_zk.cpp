// InnerMCGoPlayer: construction, work areas, setters, the simple GoPlayer operations and locks.
#include "search/innermcgoplayer_zk.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>

#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/lockwaits_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/playersettings_zk.h"
#include "players/rlscoreevaluator_zk.h"
#include "players/scoreevaluator_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/choosetheurgentestselector_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/negamaxupdator_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

// ===== Construction ===========================================================================

InnerMCGoPlayer::InnerMCGoPlayer(const Goban& goban, MoveSelector* treeSelectorIn, MoveSelector* playSelectorIn,
                                 TreeUpdator* updator, double komiIn)
    : playerTree(goban), savedGoban(9, 9), rootGoban(9, 9)
{
  // Starts with no evaluator and no ownership, so the destructor deletes nothing until
  // setScoreEvaluator hands one over.
  scoreEvaluator = nullptr;
  ownsScoreEvaluator = false;
  komi = komiIn;

  // Without a tree selector the player cannot descend: its first descent stops the process.
  treeSelector = treeSelectorIn ? treeSelectorIn->clone() : new ChooseAccordingToUrgencySelector();
  // Clones keep the player's strategies independent of the caller's objects; the destructor frees
  // exactly these three.
  playSelector = playSelectorIn ? playSelectorIn->clone() : new ChooseTheUrgentestSelector();
  treeUpdator = updator ? updator->clone() : new NegaMaxUpdator();
  // The tree selector backs up through this player's own updator clone, never the caller's
  // updator.
  treeSelector->treeUpdator = treeUpdator;
  // Each cast gives null when the strategy is of another class; the global-only paths test these
  // pointers instead of casting again.
  treeSelectorGlobal = dynamic_cast<MoveSelectorGlobal*>(treeSelector);
  treeUpdatorGlobal = dynamic_cast<UCTUpdatorGlobal*>(treeUpdator);
  // Gives the updator the same node protection as choices made outside the tree lock, so a back-up
  // cannot change a node under such a choice.
  if (treeUpdatorGlobal)
    treeUpdatorGlobal->setNodeGuard(&choiceGuard);

  maxSequenceSize.store(1);
  randomMode = 1;
  randomMode2 = 1;
  correlatedMode = false;
  nbSimulationsForEachNode = 1;
  noiseLevel = 0;
  evaluationMode = 0;
  spareParameter = 0;
  nbTotalSimulations = -1;
  keepTreeIfPossible = false;
  resigned = false;
  // Only the height is kept as boardSize; a non-square board merely prints a warning.
  boardSize = goban.heightOfGoban;
  nbWorkersOfSearch = 1;
  preparationTime = 0;
  policyMixCounter.store(0);
  if (goban.heightOfGoban != goban.widthOfGoban)
    GoTools::print("warning! goban is not squared.\n");

  server = nullptr;
  parallelizedUpdator = nullptr;
  nbChildsAlreadyDone = 0;
  nbMessagesSent = 0;
  nbAlreadyComputedGobans = 0;
  imitateMode = 0;
  imitateMoveNumber = 40;
  imitateActive = false;
  addingOwnSimulations = 1000;
  multiplyingOwnSimulations = 0;
  simpleServerVersion1 = true;
  simpleServerVersion2 = false;

  // Sizes every per-worker area before the root node is initiated at the end of the constructor.
  initiateThreadData();

  reducingTree.store(false);
  localPatternsDatabase = nullptr;
  localDatabaseModePlayer = 0;
  addKomiMax = 0;
  addKomiMin = 0;
  komiModifier = 0;
  addKomiAlpha = 1.0;
  autoKomiMode = 0;
  winLimitIncreaseKomi = 0;
  winLimitDecreaseKomi = 0;
  autoKomiMin = 0;
  autoKomiMax = 0;
  iterationsBeforeModifyKomi = 0;
  autoKomiIterations = 0;
  autoKomiModifier.store(0);
  scoreDistributionTotal = 0;
  startSimulationMode = 0;
  startSimulationNbSimulations = 0;
  startSimulationNbNodes = 0;
  initiateStaticAnalysisOfBoardMode = 0;
  serverType = -1;
  timeUsedTotal = 0;
  timeBudgetTotal = 0;
  nbTotalSimulationsSum = 0;
  simulationsTotal = 0;
  nbMovesCounted = 0;
  rootSimulationsAtStart = 0;
  stopThinking.store(false);
  searchStarted.store(false);
  stopSimulationNumber = 0;
  memoryPerNode = 0;
  memoryLimitBoardSize = 0;
  memoryLimitTreeSize = 1073741824;
  loopDetected.store(false);
  secondMoveRatio = 10.0;
  nbBlackWinsSinceDisplay.store(0);
  totalSimulationLength.store(0);
  nbPlayouts.store(0);
  simulationPlayerPlayouts.store(0);
  gnugoPlayer = nullptr;
  // The child exists only when movesEndWithGnugo is below 1000 and a maker was installed;
  // otherwise it stays null and setKomi and setGoban skip it.
  if (SearchSettings::movesEndWithGnugo < 1000 && endGamePlayerMaker)
    gnugoPlayer = endGamePlayerMaker();

  // No worker exists yet, so the root is initiated on mainSequence without the initiation lock.
  initiateNodeUrgency(goban, playerTree.rootNode(), mainSequence, false);
}

RlScoreEvaluator* InnerMCGoPlayer::getRlScoreEvaluator() const
{
  // Null when the tree selector is not a MoveSelectorGlobal, or when its prior evaluator is not an
  // RlScoreEvaluator.
  return treeSelectorGlobal ? dynamic_cast<RlScoreEvaluator*>(treeSelectorGlobal->priorEvaluator) : nullptr;
}

void InnerMCGoPlayer::initiateThreadData()
{
  treeLocked.store(false);
  allThreadsWanted.store(0);
  // resize keeps entries that already exist, while the assign calls below reset every worker's
  // area to zeros.
  currentSequences.resize(maxWorkers);
  currentSequenceMoves.resize(maxWorkers);
  playoutFirstPlayed.assign(maxWorkers, WorkerArea<std::vector<int>>(workAreaSize, 0));
  treeFirstPlayed.assign(maxWorkers, WorkerArea<std::vector<int>>(workAreaSize, 0));
  playoutMoves.resize(maxWorkers);
  pathAmafBatches.resize(maxWorkers);
  // Setting currentSize to allocatedSize makes each push_back start at the buffer's end and grow
  // it, until room for 1000 moves exists. The record is then emptied with its capacity kept, so
  // playouts never grow it.
  for (FastSmallVector<int, true>& record : playoutMoves) {
    while (record.allocatedSize < workAreaSize) {
      record.currentSize = record.allocatedSize; // grow() copies the elements in use
      record.push_back(0);
    }
    record.currentSize = workAreaSize;
    record.clear();
  }
  threadOwnership.assign(maxWorkers, std::vector<int>(workAreaSize, 0));
  threadOwnershipStatisticsA.assign(maxWorkers, std::vector<int>(workAreaSize, 0));
  threadOwnershipStatisticsB.assign(maxWorkers, std::vector<int>(workAreaSize, 0));
  simulationPolicy.fill(1);
  keyScratch.assign(2 * maxWorkers, std::vector<unsigned>());
  // A stackSizePerThread of 0 or below gives empty job rows and no job slots.
  const int stackSize = SearchSettings::stackSizePerThread > 0 ? SearchSettings::stackSizePerThread : 0;
  // With commonStack all workers share one row of stackSize x 9 slots; otherwise each worker has
  // its own row. With stackSize 4 that is one row of 36 slots against nine rows of 4;
  // stackSequences holds 36 paths either way.
  if (SearchSettings::commonStack) {
    currentStateStack.assign(1, std::vector<int>(stackSize * maxWorkers, 0));
    currentOrderStack.assign(1, std::vector<int>(stackSize * maxWorkers, 0));
  } else {
    currentStateStack.assign(maxWorkers, std::vector<int>(stackSize, 0));
    currentOrderStack.assign(maxWorkers, std::vector<int>(stackSize, 0));
  }
  stackSequences.assign(stackSize * maxWorkers, NodeSequence());
  stackSequenceMoves.assign(stackSize * maxWorkers, std::vector<int>());
}

InnerMCGoPlayer::~InnerMCGoPlayer()
{
  delete treeUpdator;
  delete treeSelector;
  delete playSelector;
  // An evaluator installed with owns 0 stays alive; simulationPlayers are freed by their
  // unique_ptr.
  if (ownsScoreEvaluator)
    delete scoreEvaluator;
  delete parallelizedUpdator;
  clearComputedGobans();
  delete gnugoPlayer;
}

GoPlayer* InnerMCGoPlayer::clone() const
{
  // The copy's tree starts from an empty board of the size the tree is built for: rootGoban is a
  // 9x9 placeholder until the first move is generated, and a node of another size would resize
  // the tree nodes of every player.
  InnerMCGoPlayer* copy =
      new InnerMCGoPlayer(Goban(boardSize, boardSize), treeSelector, playSelector, treeUpdator, komi);
  // Copies only the GoPlayer part; the copy's tree, work areas and locks remain those built by its
  // constructor.
  static_cast<GoPlayer&>(*copy) = static_cast<const GoPlayer&>(*this);
  // The copy shares the evaluator but never owns it, so only the original deletes it; an owned
  // evaluator lives only as long as the original.
  copy->scoreEvaluator = scoreEvaluator;
  copy->ownsScoreEvaluator = false;
  copy->correlatedMode = correlatedMode;
  copy->randomMode = randomMode;
  copy->randomMode2 = randomMode2;
  copy->nbSimulationsForEachNode = nbSimulationsForEachNode;
  copy->noiseLevel = noiseLevel;
  copy->evaluationMode = evaluationMode;
  copy->spareParameter = spareParameter;
  copy->nbTotalSimulations = nbTotalSimulations;
  copy->keepTreeIfPossible = keepTreeIfPossible;
  copy->setImitateMode(imitateMode, imitateMoveNumber);
  copy->setServerParameters(addingOwnSimulations, multiplyingOwnSimulations, simpleServerVersion1,
                            simpleServerVersion2);
  copy->localPatternsDatabase = localPatternsDatabase;
  copy->localDatabaseModePlayer = localDatabaseModePlayer;
  copy->addKomiMax = addKomiMax;
  copy->addKomiMin = addKomiMin;
  copy->addKomiAlpha = addKomiAlpha;
  copy->setAutoKomi(autoKomiMode, winLimitIncreaseKomi, winLimitDecreaseKomi, autoKomiMin, autoKomiMax,
                    iterationsBeforeModifyKomi);
  copy->startSimulationMode = startSimulationMode;
  copy->startSimulationNbSimulations = startSimulationNbSimulations;
  copy->startSimulationNbNodes = startSimulationNbNodes;
  copy->initiateStaticAnalysisOfBoardMode = initiateStaticAnalysisOfBoardMode;
  // Goes through setServer, so the copy gets its own server type and, for types 1 and 2, its own
  // parallelized updator. Its simulation players are not copied: it has none.
  copy->setServer(server);
  return copy;
}

// ===== Setters ================================================================================

void InnerMCGoPlayer::setSimulationPlayer(GoPlayer* player)
{
  // Setting worker 0's current player again must return here; clearing first would destroy the
  // very player being installed. Null clears every worker's player.
  if (player == simulationPlayerOf(0))
    return;
  simulationPlayers.clear();
  if (player)
    simulationPlayers.emplace_back(player);
}

void InnerMCGoPlayer::prepareSimulationPlayers(int workers)
{
  if (simulationPlayers.empty())
    return;
  // Clones only worker 0's player and keeps entries that already exist beyond workers.
  while (int(simulationPlayers.size()) < workers)
    simulationPlayers.emplace_back(simulationPlayers[0]->clone());
}

void InnerMCGoPlayer::setScoreEvaluator(ScoreEvaluator* evaluator, int owns)
{
  // The old evaluator is deleted only when it was owned and differs from the new one. Passing the
  // same pointer again just updates the ownership flag.
  if (ownsScoreEvaluator && scoreEvaluator != evaluator)
    delete scoreEvaluator;
  scoreEvaluator = evaluator;
  ownsScoreEvaluator = owns != 0;
}

void InnerMCGoPlayer::setImitateMode(int mode, int moveNumber)
{
  imitateMode = mode;
  imitateMoveNumber = moveNumber;
}

void InnerMCGoPlayer::setServerParameters(int adding, int multiplying, bool version1, bool version2)
{
  addingOwnSimulations = adding;
  multiplyingOwnSimulations = multiplying;
  simpleServerVersion1 = version1;
  simpleServerVersion2 = version2;
}

void InnerMCGoPlayer::setAutoKomi(int mode, double winLimitIncrease, double winLimitDecrease, int min, int max,
                                  int iterations)
{
  autoKomiMode = mode;
  winLimitIncreaseKomi = winLimitIncrease;
  winLimitDecreaseKomi = winLimitDecrease;
  autoKomiMin = min;
  autoKomiMax = max;
  iterationsBeforeModifyKomi = iterations;
}

bool InnerMCGoPlayer::getValueAndNbSimulations(const std::vector<unsigned>& key, double& valueSum, int& nbSimulations)
{
  GobanNode* node = playerTree.findNodeByKey(key);
  if (!node)
    return false;
  // The result sum is entry 1 of the node's values; a node with fewer than 2 entries reports 0.0
  // while still giving its visits.
  valueSum = node->nodeValue().size() > 1 ? node->valueAt(1) : 0.0;
  nbSimulations = node->numberOfSimulation();
  return true;
}

// ===== GoPlayer operations ====================================================================

void InnerMCGoPlayer::setKomi(double newKomi)
{
  komi = newKomi;
  if (gnugoPlayer)
    gnugoPlayer->setKomi(newKomi + komiModifier + autoKomiModifier.load());
}

void InnerMCGoPlayer::setBoardSize(int size)
{
  if (size == boardSize)
    return;
  // A new size discards the tree for an empty board. Paths and computed positions of the old size
  // no longer apply, hence maxSequenceSize back to 1; boardSize changes last.
  Goban empty(size, size);
  playerTree.setRootFromGoban(empty);
  clearComputedGobans();
  maxSequenceSize.store(1);
  boardSize = size;
}

void InnerMCGoPlayer::setGoban(const Goban& goban, Location lastMove)
{
  // The tree is resized before the base class stores the new position.
  setBoardSize(goban.heightOfGoban);
  GoPlayer::setGoban(goban, lastMove);
  if (gnugoPlayer) {
    gnugoPlayer->setGoban(goban, lastMove);
    gnugoPlayer->setKomi(komi + komiModifier + autoKomiModifier.load());
  }
  timeUsedTotal = 0;
  timeBudgetTotal = 0;
  nbTotalSimulationsSum = 0;
  simulationsTotal = 0;
  nbMovesCounted = 0;
}

void InnerMCGoPlayer::setRandomMode(int mode, const Goban& goban)
{
  randomMode = mode;
  // Rebuilds the tree from goban even when mode is unchanged.
  playerTree.setRootFromGoban(goban);
  clearComputedGobans();
  initiateNodeUrgency(goban, playerTree.rootNode(), mainSequence, false);
  maxSequenceSize.store(1);
  playerTree.showStatistics();
}

// ===== Locks ==================================================================================

void InnerMCGoPlayer::pauseWhileWaiting(int tries)
{
  // Attempts 0 to 63 only yield the processor; from attempt 64 on, each pause sleeps 50
  // microseconds.
  if (tries < 64)
    sched_yield();
  else
    usleep(50);
}

void InnerMCGoPlayer::lockThread(int i)
{
  // A worker that took its mutex back at once after each simulation could keep lockAllThreads
  // waiting for ever: it waits while someone wants all the mutexes.
  if (allThreadsWanted.load(std::memory_order_acquire) == 0 && threadMutexes[i].try_lock())
    return;
  const std::int64_t start = LockWaits::nowNanoseconds();
  for (int tries = 0;; tries++) {
    pauseWhileWaiting(tries);
    if (allThreadsWanted.load(std::memory_order_acquire) == 0 && threadMutexes[i].try_lock())
      break;
  }
  LockWaits::add(LockWaits::worker, LockWaits::nowNanoseconds() - start);
}

void InnerMCGoPlayer::lockTree()
{
  // Spins with try_lock and pauses instead of blocking on the mutex.
  for (int tries = 0; !treeMutex.try_lock(); tries++)
    pauseWhileWaiting(tries);
  // Set after the mutex is taken and cleared before it is released, so the flag is not left true
  // once unlockTree has run.
  treeLocked.store(true, std::memory_order_relaxed);
}

void InnerMCGoPlayer::unlockTree()
{
  treeLocked.store(false, std::memory_order_relaxed);
  treeMutex.unlock();
}

std::mutex& InnerMCGoPlayer::initiationMutexOf(GobanNode* node)
{
  // A node's own mutex only when the scheme number is above 3 and the lock mode is 3; in every
  // other combination all nodes share one initiation mutex.
  if (SearchSettings::useNewTrainOneGame > 3 && SearchSettings::innerMCGoPlayerStaticV1 == 3)
    return node->mutex();
  return nodeInitiationMutex;
}

namespace {

// Lock modes 1 and 2 choose under the tree mutex (except in the job scheme); every other choice
// outside the descent takes the node's mutex.
bool choiceUnderTreeMutex()
{
  const int lockMode = SearchSettings::innerMCGoPlayerStaticV1;
  // Scheme 3 chooses under node mutexes even in lock modes 1 and 2.
  return (lockMode == 1 || lockMode == 2) && SearchSettings::useNewTrainOneGame != 3;
}

} // namespace

void InnerMCGoPlayer::lockChoice(GobanNode* node)
{
  // lockChoice and unlockChoice take the same branch only while these two settings stay unchanged
  // between the calls. The node-mutex branch records its waiting time under the node-selection
  // statistic.
  if (choiceUnderTreeMutex())
    lockTree();
  else
    LockWaits::lock(node->mutex(), LockWaits::nodeSelection);
}

void InnerMCGoPlayer::unlockChoice(GobanNode* node)
{
  if (choiceUnderTreeMutex())
    unlockTree();
  else
    node->mutex().unlock();
}

Location InnerMCGoPlayer::selectOneMoveInTree(GobanNode* node, const Goban& goban, int passRule)
{
  return treeSelector->selectOneMove(node, goban, passRule);
}

void InnerMCGoPlayer::initiateNodeValues(GobanNode* node) { treeUpdator->nodeValueInitiation(node); }

Goban& InnerMCGoPlayer::getThreadGoban(const Goban& goban)
{
  // One board per thread slot, shared by every player in the process. It is created on the slot's
  // first call and reassigned on later calls, so a second call on the same thread overwrites the
  // board returned before.
  static Goban* threadGobans[ThreadsManagement::maxThreads] = {};
  const int slot = ThreadsManagement::getNumThread();
  if (!threadGobans[slot])
    threadGobans[slot] = new Goban(goban);
  else
    *threadGobans[slot] = goban;
  return *threadGobans[slot];
}

} // namespace Zelk
