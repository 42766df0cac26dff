// InnerMCGoPlayer: one simulation of the synchronous scheme 0. The worker descends the tree with the
// tree selector's selectOneMove on its working Goban (and fast board) under the tree mutex,
// creates one node, evaluates the leaf with the tree mutex released, and backs up under it again.
#include <mutex>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "players/scoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/treesettings_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

// Reports whether the position, ignoring the masked bits of the first key word, already occurred
// in the game history or earlier on the current path. The key is also returned to the caller
// through the scratch vector. An empty key never counts as a repeat.
bool InnerMCGoPlayer::repeatsPosition(const Goban& board, const NodeSequence& path, std::vector<unsigned>& key) const
{
  key = board.getGobanKey();
  if (key.empty())
    return false;
  key[0] &= 0xfff003ffu; // ko point and side to move are not part of a repetition
  if (historyKeys.find(key) != historyKeys.end())
    return true;
  // The path's last node is left out. Entries whose key length or masked first word differ are
  // rejected before the remaining words are compared.
  for (int i = 0; i + 1 < path.size(); i++) {
    const std::vector<unsigned>& other = path[i]->nodeGobanKey;
    if (other.size() != key.size() || (other[0] & 0xfff003ffu) != key[0])
      continue;
    if (std::equal(other.begin() + 1, other.end(), key.begin() + 1))
      return true;
  }
  return false;
}

// Runs one simulation for worker t. It holds thread mutex t and the tree mutex throughout, except
// while a move is chosen under unlockChooseMove and during the playout.
void InnerMCGoPlayer::selfTrainOneGame(const Goban& root, int t)
{
  const int multiThreadsIdentifier = t;
  // The stamp base rises by 100 for each simulation. Entries at or below the base read as unset,
  // so old first-play stamps need no clearing. Example: with base 300, a move first played at
  // depth 0 is stamped 302.
  treeFirstPlayed[t][0] += 100;
  const std::vector<unsigned>& gobanKey = root.getGobanKey();
  Goban& board = getThreadGoban(root);
  if (SearchSettings::useFastBoard)
    FastBoard::copyReferenceBoardForThread();

  lockThread(t);
  lockTree();

  // The policy of this simulation: one in mixRandomModeRatio plays the mix's second policy.
  const int ratio = SearchSettings::mixRandomModeRatio;
  // The counter is shared by all workers. Example: with ratio 4, counter values 3, 7, 11 and so on
  // use mode 2, and all other values use mode 1.
  if (ratio > 0)
    simulationPolicy[t] = policyMixCounter.fetch_add(1, std::memory_order_relaxed) % ratio == ratio - 1
                              ? SearchSettings::mixRandomMode2
                              : SearchSettings::mixRandomMode1;
  else
    simulationPolicy[t] = randomMode;

  NodeSequence& path = currentSequences[t];
  std::vector<int>& moves = currentSequenceMoves[t];
  path.clear();
  moves.clear();
  ZK_ASSERT(playerTree.isInTheTree(gobanKey));
  // Both the path and the move list start with one entry for the root: node with move -1, and the
  // root's last move. This keeps them the same length, as asserted before the back-up.
  path.push_back(playerTree.findNodeByKey(gobanKey), -1, 0);
  path.pushHighestValue(0, 0.0);
  moves.push_back(root.lastPlayedMove);
  treeSelector->clearForbiddenMoves();
  playoutMoves[t].clear();

  std::vector<int>& stamps = treeFirstPlayed[t];
  const int base = stamps[0];
  std::vector<unsigned>& savedKey = keyScratch[2 * t];
  const int hw = board.heightOfGoban * board.widthOfGoban;
  // depth counts accepted moves. securityCounter also counts rejected ones (superko repeats and
  // refused double passes), so repeated rejections still end the loop. On 19x19, hw is 361.
  int depth = 0, securityCounter = 0, passes = 0;
  while (depth < 2 * hw && securityCounter < 4 * hw) {
    ZK_ASSERT(playerTree.isInTheTree(board.getGobanKey()));
    GobanNode* node = playerTree.findNode(board);
    ZK_ASSERT_MSG(node, "node");
    if (!node->isInitiated())
      initiateNodeUrgency(board, node, path, false);
    // At the root, a type-2 server's moves handed to other machines are not chosen here.
    const bool splitRoot = depth == 0 && isServerOfType2();
    if (splitRoot)
      forbidMovesInComputation();

    Location move;
    // During selection the tree mutex is released, and only the node guard on choiceGuard is held.
    if (SearchSettings::unlockChooseMove) {
      unlockTree();
      {
        ScopedNodeGuard held(&choiceGuard, node);
        move = treeSelector->selectOneMove(node, board, depth);
      }
      lockTree();
    } else {
      move = treeSelector->selectOneMove(node, board, depth);
    }
    if (splitRoot)
      allowMovesInComputation();

    const int newPasses = move == PASSMOVE ? passes + 1 : 0;
    bool lastStep = false;
    if (newPasses >= 2) {
      // In mode 0, a second pass whose urgency is zero ends the descent unplayed. Otherwise pass
      // urgency is reset and the choice is retried with one pass counted. Mode 1 always ends
      // unplayed. Any other mode plays the pass and stops after this step.
      if (SearchSettings::allowDoublePassInTree == 0) {
        if (node->nodeUrgency().load(PASSMOVE) == 0) {
          passes = 2; // scored as it stands
          break;
        }
        treeSelector->resetUrgencyOfUselessMove(node, PASSMOVE);
        securityCounter++;
        passes = 1;
        continue;
      }
      if (SearchSettings::allowDoublePassInTree == 1) {
        passes = 2;
        break;
      }
      lastStep = true; // the second pass is played and ends the descent
    }

    // The key, plus the whole board when isOutsideStrange is set, is saved so that a move rejected
    // by the superko test can be undone.
    savedKey = board.getGobanKey();
    if (board.isOutsideStrange)
      savedGoban = board;
    board.playMoveOnGoban(move);
    if (SearchSettings::useFastBoard)
      FastBoard::playOwnBoardForThread(move);

    // On a repeat, the move is forbidden for the next choice at this node, the board is restored
    // and the fast board is replayed from the move list. The iteration is then retried without
    // advancing depth.
    if (move != PASSMOVE && SearchSettings::usesSuperKoInTree && repeatsPosition(board, path, keyScratch[2 * t + 1])) {
        treeSelector->addForbiddenMove(move);
        if (board.isOutsideStrange)
          board = savedGoban;
        else
          board.reloadByGobanKey(savedKey, false);
        if (SearchSettings::useFastBoard)
          FastBoard::replayMovesForThread(moves);
        securityCounter++;
        continue;
    }

    if (shishoCheckMode > depth + 2)
      board.shishoCheck(shishoCheckMode, false);
    treeSelector->clearForbiddenMoves();
    // Only a move's first play in this simulation is stamped, at base + depth + 2.
    if (move != PASSMOVE && stamps[move] <= base)
      stamps[move] = base + depth + 2;
    if (correlatedMode && depth == 0) {
      const GobanNode* next = playerTree.findNode(board);
      // The seed is the visit count of the child at depth 0, or 0 when the position is not in the
      // tree.
      GoTools::srandForThread(next ? next->numberOfSimulation() : 0);
    }

    // A position new to the tree gets exactly one new node, and the descent ends there.
    if (!playerTree.isInTheTree(board.getGobanKey())) {
      GobanNode* child = addChildProtected(board, node, move);
      if (treeUpdatorGlobal && !treeUpdatorGlobal->useMemoryEco())
        initiateNodeUrgency(board, child, path, false);
      path.push_back(child, -1, 0);
      moves.push_back(move);
      path.pushHighestValue(treeSelector->lastBestMove(), treeSelector->lastBestValue());
      break;
    }
    GobanNode* child = playerTree.findNode(board);
    // A position already in the tree may be reached through another parent, so the edge from this
    // node is added when it is missing.
    if (!node->hasChildMove(move))
      playerTree.addChildToNodeFromGoban(node, move, board);
    if (!child->isInitiated())
      initiateNodeUrgency(board, child, path, false);
    path.push_back(child, -1, 0);
    moves.push_back(move);
    path.pushHighestValue(treeSelector->lastBestMove(), treeSelector->lastBestValue());
    // The descent leaves the tree at a child with fewer than exitTreeNbSimulations visits.
    if (child->numberOfSimulation() < SearchSettings::exitTreeNbSimulations)
      break;
    depth++;
    securityCounter++;
    passes = newPasses;
    if (lastStep || passes == 2)
      break;
  }

  treeSelector->clearForbiddenMoves();
  // An over-deep or exhausted descent skips evaluation and back-up. The depth cutoff hw+60 is
  // lower than the loop bound 2*hw.
  if (depth >= hw + 60 || securityCounter >= 4 * hw) {
    reportTooDeepPath(board, path, moves, depth, securityCounter);
    path.clear();
    moves.clear();
    unlockTree();
    unlockThread(t);
    return;
  }

  double value;
  if (evaluationMode == 1) {
    GoTools::print("stupid mode!\n");
    ZK_ASSERT_MSG(scoreEvaluator, "evaluationMode 1 needs a score evaluator");
    value = scoreEvaluator->evaluate(board, nullptr, 0.0);
  } else if (passes < 2) {
    unlockTree();
    value = playoutAndGetScore(t, board, path, moves);
    lockTree();
  } else if (treeUpdatorGlobal && treeUpdatorGlobal->getUseEndTerritories()) {
    value = board.scoreWithOwnership(threadOwnership[t].data()); // the territory back-up reads it
  } else if (treeUpdatorGlobal && treeUpdatorGlobal->getUseEyes()) {
    value = board.scoreWithOwnershipStatistics(threadOwnershipStatisticsA[t].data(),
                                               threadOwnershipStatisticsB[t].data());
  } else {
    value = board.score();
  }
  const double k = effectiveKomi();
  if (value > k)
    nbBlackWinsSinceDisplay.fetch_add(1, std::memory_order_relaxed);

  // Each branch pairs with one scoring branch above, so the updator reads the arrays that were
  // filled.
  if (treeUpdatorGlobal && treeUpdatorGlobal->getUseEndTerritories()) {
    treeUpdatorGlobal->update(playerTree, path, threadOwnership[t], board, k, playoutMoves[t], playoutFirstPlayed[t],
                              treeFirstPlayed[t], moves);
  } else if (treeUpdatorGlobal && treeUpdatorGlobal->getUseEyes()) {
    treeUpdatorGlobal->updateWithNodeStats(playerTree, path, threadOwnershipStatisticsA[t],
                                           threadOwnershipStatisticsB[t], board, value, k, playoutMoves[t],
                                           playoutFirstPlayed[t], treeFirstPlayed[t], moves);
  } else {
    if (treeUpdatorGlobal)
      treeUpdatorGlobal->update(treeSelectorGlobal, playerTree, path, board, value, k, playoutMoves[t],
                                playoutFirstPlayed[t], treeFirstPlayed[t], moves);
    treeUpdator->update(playerTree, path, board, value, k);
  }
  updateAutoKomi(root, value);
  noteSequenceLength(path.size());
  treeSelector->updateUrgencyAlongSequence(path);
  ZK_ASSERT(currentSequences[multiThreadsIdentifier].size() == (int)currentSequenceMoves[multiThreadsIdentifier].size());
  // Network results are sent for every server type except 3.
  if (server && serverType != 3)
    treatNetwork(t, path, moves, value, k);

  path.clear();
  moves.clear();
  unlockTree();
  unlockThread(t);
}

void InnerMCGoPlayer::reportTooDeepPath(const Goban& board, const NodeSequence& path, const std::vector<int>& moves,
                                        int depth, int securityCounter)
{
  const int count = nbTooDeepSimulations.fetch_add(1) + 1;
  // Printing happens only on the 1st, 1001st, 2001st and later such occurrences.
  if ((count - 1) % 1000 != 0)
    return;
  GoTools::print("depth is too big. (depth=%i and securityCounter=%i). Occured %i times\n", depth, securityCounter,
                 count);
  treeSelector->showForbiddenMoves();
  for (int i = 0; i < path.size(); i++) {
    const Goban position(path[i]->gobanKey());
    position.textModeShowGoban(0, false, nullptr, false);
  }
  GoTools::printVector(moves);
  board.textModeShowGoban(0, false, nullptr, false);
  board.showLocationLists();
}

} // namespace Zelk
