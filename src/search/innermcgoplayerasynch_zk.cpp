// InnerMCGoPlayer: one simulation of the asynchronous scheme on the worker's fast board, node
// initiation, and the playout-and-back-up step.

#include <algorithm>
#include <cstdint>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/lockwaits_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

// Runs one simulation on worker t, descending from the root node when no node is given. When the
// core drops the simulation it has already cleared the path and unlocked the thread, so this
// returns at once. Otherwise the back-up runs, then the thread lock the core took is released and
// the path is cleared for the next simulation.
void InnerMCGoPlayer::selfTrainOneGameAsynch(int, const Goban& root, int t, GobanNode* node)
{
  if (!node)
    node = playerTree.rootNode();
  ZK_ASSERT_MSG(treeSelectorGlobal, "simulationMoveSelectorTmp");
  int passCount = 0;
  double score = 0.0;
  if (!selfTrainOneGameAsynchCore(treeSelectorGlobal, root, t, t, node, passCount, score))
    return;
  // The core sets passCount to 3 only when it finds a repeated node, and it sets the ±100 score at
  // the same time; that score is backed up without a playout. In every other case the playout
  // continues on the fast board as the descent left it, so keepFastBoard is 1 and no moves are
  // replayed.
  if (passCount < 3)
    slaveOneOperation(root, currentSequences[t], currentSequenceMoves[t], t, 1);
  else
    updateTreeWithScore(score, root, currentSequences[t], currentSequenceMoves[t], t);
  unlockThread(t);
  currentSequences[t].clear();
  currentSequenceMoves[t].clear();
}

// Locks thread t (and, in mode 1, the whole tree until the return), resets the path to the root
// node, then plays the chosen moves on the thread's fast board. The descent ends at a newly
// connected child, a repeated node, a child with few visits, a node whose initiation is busy, two
// passes in a row, or after 2*hw steps. It returns false and drops the simulation when the descent
// went too deep.
bool InnerMCGoPlayer::selfTrainOneGameAsynchCore(MoveSelectorGlobal* selector, const Goban& root, int t, int,
                                                 GobanNode* node, int& passCount, double& score)
{
  ZK_ASSERT_MSG(SearchSettings::useFastBoard, "useFastBoard");
  ZK_ASSERT_MSG(treeUpdatorGlobal, "treeUpdatorTmp");
  // Mode 1 holds the tree lock for the whole descent, mode 2 takes it for each choice, and mode 3
  // takes only the node's mutex for each choice; any other value chooses without waiting.
  const int lockMode = SearchSettings::innerMCGoPlayerStaticV1;
  NodeSequence& path = currentSequences[t];
  std::vector<int>& moves = currentSequenceMoves[t];

  lockThread(t);
  if (lockMode == 1)
    lockTree();
  startSequenceForThread(root, t, node);

  // A pass is move 0. When the root position came from a pass, this starts at 1, so one pass in
  // the descent already makes two in a row and ends it at the passCount check.
  passCount = root.lastPlayedMove == 0 ? 1 : 0;
  const int hw = root.heightOfGoban * root.widthOfGoban;
  int depth = 0;
  if (2 * hw > 0) {
    // The step cap is twice the board area: 162 steps on 9x9.
    while (depth < 2 * hw) {
      int childIndex = -1;
      Location move;
      if (lockMode == 1 || lockMode == 2 || lockMode == 3) {
        if (lockMode == 2)
          lockTree();
        else if (lockMode == 3)
          LockWaits::lock(node->mutex(), LockWaits::nodeSelection);
        move = selector->selectOneMoveNew(node, root, childIndex, 0);
        if (lockMode == 3)
          node->mutex().unlock();
        else if (lockMode == 2)
          unlockTree();
      } else {
        move = chooseWithoutWaiting(selector, node, root, childIndex);
      }
      FastBoard::playOwnBoardForThread(move);
      passCount = move == 0 ? passCount + 1 : 0;

      GobanNode* child = nullptr;
      // A true result means a new child was connected, and the callee has already pushed it onto
      // the path, so the descent ends without pushing it again.
      if (selfTrainOneGameAsynchInTree(node, move, t, childIndex, child, 0))
        break;
      ZK_ASSERT_MSG(child, "node");
      // This check runs only after some earlier descent was dropped as too deep. A child already
      // on the path is treated as a finished game: +100 if black is to play there, -100 otherwise.
      if (loopDetected.load(std::memory_order_relaxed)) {
        bool onPath = false;
        for (int i = 0; i < path.size() && !onPath; i++)
          onPath = path[i] == child;
        if (onPath) {
          passCount = 3;
          score = child->isBlackToPlay ? 100.0 : -100.0;
          break;
        }
      }
      // A child with fewer visits than the exit threshold is a leaf, and the playout starts from
      // its position.
      if (child->numberOfSimulation() < SearchSettings::exitTreeNbSimulations) {
        path.push_back(child, childIndex, 0);
        moves.push_back(move);
        break;
      }
      // A node that another worker is initiating ends the descent as a leaf would: waiting would
      // idle this worker, and by the end of the playout the initiation is mostly done.
      if (!child->isInitiated() &&
          !tryInitiateNodeOnce(selector, root, FastBoard::getBoardForThread(), child, path)) {
        path.push_back(child, childIndex, 0);
        moves.push_back(move);
        break;
      }
      path.push_back(child, childIndex, 0);
      moves.push_back(move);
      depth++;
      if (passCount > 1)
        break;
      node = child;
    }
  }

  // With the 2*hw cap, a 9x9 descent is kept only below 141 steps (hw + 60), so depths 141 to 162
  // are dropped; on 19x19 the limit is 421 against a cap of 722.
  if (depth < hw + 60 && depth < 4 * hw) {
    if (lockMode == 1)
      unlockTree();
    return true;
  }

  // Raising this flag turns on the repeated-node check for every later descent.
  loopDetected.store(true, std::memory_order_relaxed);
  // fetch_add returns the earlier count, so dropped is this drop's own number; the report prints
  // on every 1000th drop.
  const int dropped = nbDroppedSimulations.fetch_add(1) + 1;
  if (dropped % 1000 == 0 && !dontDisplay) {
    GoTools::print("EXIT !!! %i %i (%i)\n", depth, depth, dropped);
    for (int j = 0; j < path.size(); j++)
      GoTools::print("node(%i)=%i\n", j, int(reinterpret_cast<std::uintptr_t>(path[j]) & 0x7fffffff));
  }
  path.clear();
  moves.clear();
  if (lockMode == 1)
    unlockTree();
  unlockThread(t);
  return false;
}

// try_to_lock means this worker never blocks here. When the lock is won, the full choice runs
// under the node's mutex, and that mutex is released on return.
Location InnerMCGoPlayer::chooseWithoutWaiting(MoveSelectorGlobal* selector, GobanNode* node, const Goban& root,
                                               int& childIndex)
{
  std::unique_lock<std::mutex> lock(node->mutex(), std::try_to_lock);
  if (!lock.owns_lock()) {
    // The choice under way rebuilds the node's cached choice (and n-best list): that cache may be
    // an exploration step or stale, so this worker values the node's statistics afresh.
    return selector->choiceFromStatistics(node, root, childIndex);
  }
  return selector->selectOneMoveNew(node, root, childIndex, 0);
}

bool InnerMCGoPlayer::selfTrainOneGameAsynchInTree(GobanNode* node, Location move, int t, int childIndex,
                                                   GobanNode*& child, int)
{
  // A non-negative childIndex means the selector picked an existing child, which is taken straight
  // from the node's child array.
  if (childIndex >= 0) {
    ZK_ASSERT(childIndex<(int)node->childNode().size());
    child = node->childNode()[childIndex];
    return false;
  }
  // The move was already played on the thread's board, so this key describes the child's position.
  const std::vector<unsigned> key = FastBoard::getBoardForThread()->getGobanKey();
  if (!playerTree.connectToTree(node, key, move, childIndex, child, true))
    return false;
  currentSequences[t].push_back(child, -1, 0);
  currentSequenceMoves[t].push_back(move);
  return true;
}

double InnerMCGoPlayer::selfTrainFastToEndAndGetOneScoreNew3(int row, NodeSequence& path, const std::vector<int>&)
{
  if (SearchSettings::useSequencesInTree)
    replayTreeSequences(row, path);
  playoutFirstPlayed[row][0] += 3;
  ZK_ASSERT_MSG(SearchSettings::useLibEgoTest == 0, "useLibEgoTest");
  ZK_ASSERT_MSG(SearchSettings::useFastBoard, "useFastBoard");
  const double k = effectiveKomi();
  const int blackWins = FastBoard::playGameForThread(SearchSettings::useFastBoard, thresholdSelfAtari,
                                                     playoutFirstPlayed[row], playoutMoves[row], k);
  // This sum is correct only if the playout move list was cleared before the playout, as both
  // callers do.
  totalSimulationLength.fetch_add(playoutMoves[row].size(), std::memory_order_relaxed);
  return blackWins ? k + 10 : k - 10;
}

void InnerMCGoPlayer::updateTreeWithScore(double score, const Goban& root, NodeSequence& path,
                                          std::vector<int>& moves, int row)
{
  ZK_ASSERT_MSG(treeUpdatorGlobal, "treeUpdatorTmp");
  const double k = effectiveKomi();
  if (score > k)
    nbBlackWinsSinceDisplay.fetch_add(1, std::memory_order_relaxed);

  PathAmafBatches* batches = pathBatchesOf(row, path);
  // A last node under another worker's initiation takes the back-up as well (see addToValue).
  treeUpdatorGlobal->updateAllInOne(treeSelectorGlobal, playerTree, path, root, score, k, playoutMoves[row],
                                    playoutFirstPlayed[row], treeFirstPlayed[row], moves, batches);
  // A batch's lag stays below a 64th of its node's visits per worker, at most 16 back-ups.
  if (batches)
    batches->flushDue(stopThinking.load(std::memory_order_acquire));

  updateAutoKomi(root, score);

  noteSequenceLength(path.size());

  if (SearchSettings::moveSelectionByUpdate && treeSelectorGlobal) {
    int childIndex = -1;
    // Worked example with V1 = 0, V2 = 0 and a 10-node path: end is 7, so nodes 0 to 7 choose
    // again. With V2 = -5, end is 12 and last is capped at 9.
    const int first = std::max(0, SearchSettings::innerMCGoPlayerStaticV1);
    // The pass ends V2 + 3 nodes before the path's end; a V2 below -2 reaches no further than the
    // last node.
    const std::int64_t end = std::int64_t(path.size()) - SearchSettings::innerMCGoPlayerStaticV2 - 3;
    const int last = int(std::min<std::int64_t>(end, path.size() - 1));
    for (int i = first; i <= last; i++) {
      GobanNode* pathNode = path[i];
      if (!pathNode->isInitiated()) // the last node may still wait for its initiation
        continue;
      // The descents choose in the same nodes meanwhile (the job master too).
      lockChoice(pathNode);
      treeSelectorGlobal->selectOneMoveNew(pathNode, root, childIndex, 1);
      unlockChoice(pathNode);
    }
  }
}

// A batch is used only with at least two workers, scheme 4 and a path of two or more nodes; each
// worker t reuses its own batch object, which follows the new path.
PathAmafBatches* InnerMCGoPlayer::pathBatchesOf(int t, const NodeSequence& path)
{
  if (nbWorkersOfSearch < 2 || SearchSettings::useNewTrainOneGame != 4 || path.size() < 2)
    return nullptr;
  PathAmafBatches& batches = pathAmafBatches[t];
  batches.follow(path);
  return &batches;
}

// On failure, compare_exchange_weak reloads longest. The loop ends once the stored maximum reaches
// length or the store succeeds, and spurious failures simply retry.
void InnerMCGoPlayer::noteSequenceLength(int length)
{
  int longest = maxSequenceSize.load(std::memory_order_relaxed);
  while (length > longest && !maxSequenceSize.compare_exchange_weak(longest, length))
    ;
}

// keepFastBoard 0 rebuilds the thread's board by replaying the path's moves; the asynchronous
// caller passes 1 because its board already holds them.
void InnerMCGoPlayer::slaveOneOperation(const Goban& root, NodeSequence& path, std::vector<int>& moves, int row,
                                        int keepFastBoard)
{
  if (keepFastBoard == 0) {
    ZK_ASSERT_MSG(SearchSettings::useLibEgoTest == 0, "0");
    if (SearchSettings::useFastBoard)
      FastBoard::replayMovesForThread(moves);
  }
  playoutMoves[row].clear();
  const double value = selfTrainFastToEndAndGetOneScoreNew3(row, path, moves);
  updateTreeWithScore(value, root, path, moves, row);
}

// The path starts with the root node paired with the root's last move, so moves[i] is always the
// move that led to path[i].
void InnerMCGoPlayer::startSequenceForThread(const Goban& root, int t, GobanNode* rootNode)
{
  if (SearchSettings::useFastBoard)
    FastBoard::copyReferenceBoardForThread();
  currentSequences[t].clear();
  currentSequenceMoves[t].clear();
  currentSequences[t].push_back(rootNode, -1, 0);
  currentSequenceMoves[t].push_back(root.lastPlayedMove);
  playoutMoves[t].clear();
}

// ===== Node initiation ========================================================================

void InnerMCGoPlayer::initiateNodeUrgency(const Goban& goban, GobanNode* node, NodeSequence& path, bool locked)
{
  // The global-selector branch initiates on the fast board under the node's own initiation mutex.
  // The other branch takes the shared initiation mutex only when locked is true, checking
  // isInitiated again after taking it so that two callers do not both initiate.
  if (node->isInitiated())
    return;
  // Another tree selector than the global one (a player given none) initialises on the Goban.
  if (SearchSettings::useNewTrainOneGame > 3 && treeSelectorGlobal) {
    ZK_ASSERT_MSG(treeUpdatorGlobal, "treeUpdatorTmp");
    FastBoard::initiateBoardForThread(goban);
    initiateNodeOnce(treeSelectorGlobal, treeUpdatorGlobal, goban, FastBoard::getBoardForThread(), node, path);
    return;
  }
  std::unique_lock<std::mutex> lock(nodeInitiationMutex, std::defer_lock);
  if (locked) {
    lock.lock();
    if (node->isInitiated())
      return;
  }
  initiateNodeWithSequence(goban, node, path);
  if (treeUpdatorGlobal && treeSelectorGlobal) {
    // A node backed up before its initiation (the last node of a path under memory economy)
    // keeps its result sums: only the all-moves-as-first cells are added.
    if (node->numberOfSimulation() > 0)
      growNodeValues(node);
    else
      treeUpdatorGlobal->nodeValueInitiation(node, treeSelectorGlobal->priorCountDiscount());
  } else {
    treeUpdator->nodeValueInitiation(node);
  }
  // The flag is set only after the values are in place.
  node->setInitiated(true);
}

void InnerMCGoPlayer::initiateNodeOnce(MoveSelectorGlobal* selector, UCTUpdatorGlobal*, const Goban& goban,
                                       FastBoard* board, GobanNode* node, const NodeSequence& path)
{
  // This wait is counted under nodeInitiation; adopt_lock then hands the already held mutex to the
  // guard, which releases it on return.
  LockWaits::lock(initiationMutexOf(node), LockWaits::nodeInitiation);
  std::lock_guard<std::mutex> lock(initiationMutexOf(node), std::adopt_lock);
  initiateNodeLocked(selector, goban, board, node, path);
}

bool InnerMCGoPlayer::tryInitiateNodeOnce(MoveSelectorGlobal* selector, const Goban& goban, FastBoard* board,
                                          GobanNode* node, const NodeSequence& path)
{
  // When another worker holds the node's initiation mutex, this counts a busy event and returns
  // false without waiting, and the descent then stops at this node.
  std::unique_lock<std::mutex> lock(initiationMutexOf(node), std::try_to_lock);
  if (!lock.owns_lock()) {
    LockWaits::add(LockWaits::initiationBusy, 0);
    return false;
  }
  initiateNodeLocked(selector, goban, board, node, path);
  return true;
}

void InnerMCGoPlayer::initiateNodeLocked(MoveSelectorGlobal* selector, const Goban& goban, FastBoard* board,
                                         GobanNode* node, const NodeSequence& path)
{
  // A worker that was blocked while another initiated the node finds it done here.
  if (node->isInitiated())
    return;
  initiateNodeWithFastBoard(selector, goban, board, node, path);
  node->setInitiated(true);
}

void InnerMCGoPlayer::initiateNodeWithFastBoard(MoveSelectorGlobal* selector, const Goban& goban, FastBoard* board,
                                                GobanNode* node, const NodeSequence& path)
{
  node->allocateChildArrays();
  // The array has one cell for each point of the board with a one-point border, plus 3: 21*21+3 =
  // 444 on 19x19.
  const int size = (GobanNode::height + 2) * (GobanNode::width + 2) + 3;
  if (node->nodeValue().size() != size)
    node->growValueArray(size); // the old array goes to the retire list during a search
  selector->initiateGobanNodeUrgencyWithFastBoard(node, goban, *board, path, &playerTree);
}

GobanNode* InnerMCGoPlayer::getNode(const Goban& goban, const NodeSequence& path, bool initiate, bool)
{
  // The position must already be in the tree. Initiation works on a copy of the path and without
  // the shared lock.
  GobanNode* node = playerTree.findNode(goban);
  ZK_ASSERT_MSG(node, "node");
  if (initiate && !node->isInitiated()) {
    NodeSequence copy(path);
    initiateNodeUrgency(goban, node, copy, false);
  }
  return node;
}

} // namespace Zelk

namespace Zelk {

void InnerMCGoPlayer::protectNode(GobanNode* node)
{
  std::unique_lock<std::mutex> lock(protectedNodesMutex);
  // The mutex is released during each pause so that the current holder can unprotect the node;
  // this returns once no other holder has the node listed.
  for (int tries = 0; GoTools::find(protectedNodes, node) >= 0; tries++) {
    lock.unlock();
    pauseWhileWaiting(tries);
    lock.lock();
  }
  protectedNodes.push_back(node);
}

void InnerMCGoPlayer::ChoiceGuard::hold(GobanNode* node)
{
  if (SearchSettings::unlockChooseMove)
    player->protectNode(node);
}

void InnerMCGoPlayer::ChoiceGuard::release(GobanNode* node)
{
  if (SearchSettings::unlockChooseMove)
    player->unProtectedNode(node);
}

// Swap-and-pop removal does not keep the list's order. The node must be in the list, as
// protectNode guarantees for every holder.
void InnerMCGoPlayer::unProtectedNode(GobanNode* node)
{
  std::lock_guard<std::mutex> lock(protectedNodesMutex);
  const int index = GoTools::find(protectedNodes, node);
  ZK_ASSERT_MSG(index >= 0, "GoTools::find(protectedNodes, node)>=0");
  protectedNodes[index] = protectedNodes.back();
  protectedNodes.pop_back();
}

} // namespace Zelk
