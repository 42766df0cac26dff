// InnerMCGoPlayer: simulation schemes 1 and 2 (fast descent under the tree mutex, evaluation and
// back-up without it), the descent they share with the job master, and the path utilities.
#include <mutex>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/treesettings_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

// Resets thread t's path and moves to the root alone. The root enters without a child index and
// with a highest value of (0, 0.0). moves starts with the root's last played move, so moves[k] is
// the move that led to path[k] and the two lists keep equal lengths. The root must already be in
// the tree.
void InnerMCGoPlayer::selfTrainOneGameNewInitiate(const Goban& root, int t)
{
  if (SearchSettings::useFastBoard)
    FastBoard::copyReferenceBoardForThread();
  NodeSequence& path = currentSequences[t];
  path.clear();
  currentSequenceMoves[t].clear();
  ZK_ASSERT_MSG(playerTree.isInTheTree(root.getGobanKey()), "playerTree.isInTheTree(goban.getGobanKey())");
  path.push_back(playerTree.findNode(root), -1, 0);
  path.pushHighestValue(0, 0.0);
  currentSequenceMoves[t].push_back(root.lastPlayedMove);
  treeSelector->clearForbiddenMoves();
  playoutMoves[t].clear();
}

// Walks down from node, letting selector choose, playing each choice on board (and on the thread's
// fast board when onFastBoard), and growing path and moves together. It stops after a second pass
// in a row, which is neither played nor recorded. It also stops at a child for which
// connectToTreeFromGoban returns true, at a child with fewer than exitTreeNbSimulations
// simulations, or after 2 * hw steps. The result counts only the children passed through, not the
// final leaf.
int InnerMCGoPlayer::descendNew(MoveSelectorGlobal* selector, Goban& board, int t, GobanNode* node, int& passes,
                                bool onFastBoard)
{
  NodeSequence& path = currentSequences[t];
  std::vector<int>& moves = currentSequenceMoves[t];
  std::vector<int>& stamps = treeFirstPlayed[t];
  // Stamps above base belong to this descent. descendUnderTreeLock raises stamps[0] by 100 before
  // each descent, so marks from earlier descents read as old.
  const int base = stamps[0];
  const int hw = board.heightOfGoban * board.widthOfGoban;
  // The job master chooses without the tree mutex: the node's mutex keeps its choices apart from
  // the slaves' (replays of tree sequences, choices made by back-ups).
  const bool lockNodes = SearchSettings::useNewTrainOneGame == 3;
  int depth = 0;
  while (depth < 2 * hw) {
    int childIndex = -1;
    if (lockNodes)
      node->mutex().lock();
    const Location move = selector->selectOneMoveNew(node, board, childIndex, 0);
    if (lockNodes)
      node->mutex().unlock();
    if (move == PASSMOVE) {
      if (++passes >= 2)
        break;
    } else {
      passes = 0;
    }
    board.playMoveOnGoban(move);
    if (onFastBoard && SearchSettings::useFastBoard)
      FastBoard::playOwnBoardForThread(move);
    // Ladder checks run only near the top: with shishoCheckMode 4 they run at depths 0 and 1.
    if (shishoCheckMode > depth + 2)
      board.shishoCheck(shishoCheckMode, false);
    treeSelector->clearForbiddenMoves();
    // A point keeps the stamp of its first play in this descent: a move at depth 3 gets base + 5,
    // and a later replay of that point leaves it.
    if (move != PASSMOVE && stamps[move] <= base)
      stamps[move] = base + depth + 2;

    GobanNode* child = nullptr;
    // On a true return the child enters the path without a child index or a highest value, and the
    // descent ends there.
    if (playerTree.connectToTreeFromGoban(node, board, move, childIndex, child, false)) {
      path.push_back(child, -1, 0);
      moves.push_back(move);
      break;
    }
    ZK_ASSERT_MSG(child, "node");
    // A child still short of exitTreeNbSimulations becomes the leaf, with its index and the
    // selector's last best move and value.
    if (child->numberOfSimulation() < SearchSettings::exitTreeNbSimulations) {
      path.push_back(child, childIndex, 0);
      moves.push_back(move);
      path.pushHighestValue(selector->lastBestMove(), selector->lastBestValue());
      break;
    }
    // Only children the descent goes through are initiated here; a leaf it stops at is pushed as
    // it is.
    if (!child->isInitiated())
      initiateNodeUrgency(board, child, path, true);
    path.push_back(child, childIndex, 0);
    moves.push_back(move);
    path.pushHighestValue(selector->lastBestMove(), selector->lastBestValue());
    depth++;
    node = child;
  }
  return depth;
}

// Runs the descent with the tree mutex held and resets the thread's playout policy to randomMode.
// On true it returns with thread t's lock still held, and the caller must evaluate, back up and
// call unlockThread. On false the path is cleared and both locks are released.
bool InnerMCGoPlayer::descendUnderTreeLock(const Goban& root, Goban& board, int t, GobanNode* rootNode, int& passes)
{
  treeFirstPlayed[t][0] += 100;
  ZK_ASSERT_MSG(treeSelectorGlobal, "simulationMoveSelectorTmp");
  simulationPolicy[t] = randomMode;
  lockThread(t);
  lockTree();
  selfTrainOneGameNewInitiate(root, t);
  passes = 0;
  const int depth = descendNew(treeSelectorGlobal, board, t, rootNode, passes, true);
  treeSelector->clearForbiddenMoves();
  unlockTree();
  // Descents of hw + 60 steps or more are dropped: on 9x9 (hw 81) a descent can run to 162 steps,
  // and any of 141 or more is discarded.
  if (depth < board.heightOfGoban * board.widthOfGoban + 60)
    return true;
  currentSequences[t].clear();
  currentSequenceMoves[t].clear();
  unlockThread(t);
  return false;
}

// Scheme 1: one evaluation of the leaf with the tree mutex free, then a back-up and the clearing
// of the path in selfTrainOneGameNewFinish. A descent ended by two passes is scored on the board
// as it stands.
void InnerMCGoPlayer::selfTrainOneGameNew(const Goban& root, int t, GobanNode* rootNode)
{
  Goban& board = getThreadGoban(root);
  int passes = 0;
  if (!descendUnderTreeLock(root, board, t, rootNode, passes))
    return;
  const double value = passes < 2 ? playoutAndGetScore(t, board, currentSequences[t], currentSequenceMoves[t])
                                  : board.score();
  if (value > effectiveKomi())
    nbBlackWinsSinceDisplay.fetch_add(1, std::memory_order_relaxed);
  selfTrainOneGameNewFinish(root, value, board, t);
  unlockThread(t);
}

// Scheme 2: after each back-up it probes the tree mutex. If the mutex is free the loop stops; if
// another worker holds it, the same leaf is evaluated again, up to three evaluations in all, each
// backed up along the same path.
void InnerMCGoPlayer::selfTrainOneGameNew2(const Goban& root, int t, GobanNode* rootNode)
{
  Goban& board = getThreadGoban(root);
  int passes = 0;
  if (!descendUnderTreeLock(root, board, t, rootNode, passes))
    return;
  NodeSequence& path = currentSequences[t];
  std::vector<int>& moves = currentSequenceMoves[t];
  for (int evaluation = 1;; evaluation++) {
    const double value = passes < 2 ? playoutAndGetScore(t, board, path, moves) : board.score();
    if (value > effectiveKomi())
      nbBlackWinsSinceDisplay.fetch_add(1, std::memory_order_relaxed);
    backUpNew(root, value, board, t);
    // A pure probe: the mutex is released at once, so nothing is held past this point.
    if (treeMutex.try_lock()) {
      treeMutex.unlock();
      break;
    }
    // The tree is busy: one more playout from the same leaf instead of waiting for it.
    ZK_ASSERT_MSG(SearchSettings::useFastBoard, "0");
    // The fast board restarts from board and the playout record is emptied, so the next playout
    // does not inherit the last one's moves.
    FastBoard::initiateBoardForThread(board);
    playoutMoves[t].clear();
    treeFirstPlayed[t][0] += 100;
    if (evaluation == 3)
      break;
  }
  path.clear();
  moves.clear();
  unlockThread(t);
}

// Backs one result up along thread t's path in this order: the global updator (fed with the
// playout and tree stamps and move records), then treeUpdator, the auto komi, the sequence-length
// record and the urgencies. The asserts require an updator that uses neither end territories nor
// eyes.
void InnerMCGoPlayer::backUpNew(const Goban& root, double value, const Goban& board, int t)
{
  ZK_ASSERT_MSG(treeUpdatorGlobal, "treeUpdatorTmp");
  ZK_ASSERT_MSG(!treeUpdatorGlobal->getUseEndTerritories(), "!treeUpdatorTmp->getUseEndTerritories()");
  ZK_ASSERT_MSG(!treeUpdatorGlobal->getUseEyes(), "!treeUpdatorTmp->getUseEyes()");
  NodeSequence& path = currentSequences[t];
  const double k = effectiveKomi();
  {
    // Another worker's descent may be initiating the last node, which replaces its value array.
    GobanNode* last = path[path.size() - 1];
    // Deferred so the initiation mutex is taken only for a leaf not yet initiated, and released at
    // the end of the block.
    std::unique_lock<std::mutex> lock(nodeInitiationMutex, std::defer_lock);
    if (!last->isInitiated())
      lock.lock();
    treeUpdatorGlobal->update(treeSelectorGlobal, playerTree, path, board, value, k, playoutMoves[t],
                              playoutFirstPlayed[t], treeFirstPlayed[t], currentSequenceMoves[t]);
    treeUpdator->update(playerTree, path, board, value, k);
  }
  updateAutoKomi(root, value);
  noteSequenceLength(path.size());
  treeSelector->updateUrgencyAlongSequence(path);
}

// The equal-length assert holds because every node pushed in descendNew comes with its move.
void InnerMCGoPlayer::selfTrainOneGameNewFinish(const Goban& root, double value, const Goban& board, int t)
{
  backUpNew(root, value, board, t);
  const int multiThreadsIdentifier = t;
  ZK_ASSERT(currentSequences[multiThreadsIdentifier].size() == (int)currentSequenceMoves[multiThreadsIdentifier].size());
  currentSequences[t].clear();
  currentSequenceMoves[t].clear();
}

// ===== Path utilities ==========================================================================

bool InnerMCGoPlayer::isNodeInSequence(const NodeSequence& path, GobanNode* node) const
{
  for (int i = 0; i < path.size(); i++)
    if (path[i] == node)
      return true;
  return false;
}

// The node of board must already be in the tree. If it is not initiated, it is initiated against a
// copy of path, which leaves path unchanged.
bool InnerMCGoPlayer::isPositionInSequence(const Goban& board, const NodeSequence& path)
{
  GobanNode* node = playerTree.findNode(board);
  ZK_ASSERT_MSG(node, "node");
  if (!node->isInitiated()) {
    NodeSequence copy(path);
    initiateNodeUrgency(board, node, copy, true);
  }
  return isNodeInSequence(path, node);
}

// Prints the move between each node and the next; a negative moveOfChild result prints nothing.
void InnerMCGoPlayer::showSequenceMoves(const NodeSequence& path) const
{
  for (int i = 0; i + 1 < path.size(); i++) {
    const int move = path[i]->moveOfChild(path[i + 1]);
    if (move >= 0)
      GobanNode::showLocation(move);
  }
  GoTools::print("\n");
}

void InnerMCGoPlayer::showTrainingProgress(CPUTimer& timer, const NodeSequence& path, int)
{
  // The counter is shared by all callers, so one call in 30 prints, whichever thread makes it; the
  // printed 30 is that period, and the timer then restarts.
  if ((nbTrainingProgressCalls.fetch_add(1) + 1) % 30 != 0)
    return;
  GoTools::print("%d games trained!time used : %f\n", 30, timer.getTime());
  showSequenceMoves(path);
  playerTree.showDot(0);
  timer = CPUTimer();
}

} // namespace Zelk
