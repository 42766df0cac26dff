// InnerMCGoPlayer: the replay of tree sequences before fast-board playouts (option
// useSequencesInTree, schemes 3 and 4) and the small path operations of the classic schemes.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

// Once 10 nodes are held, recordUnstableNodes adds no more.
constexpr int unstableNodesCapacity = 10;
constexpr int replayMinimumSimulations = 100; // an unstable node replays from 100 simulations on
constexpr int replayChildSimulations = 50;    // the replay follows children above this count

} // namespace

int InnerMCGoPlayer::replayTreeSequences(int t, NodeSequence& path)
{
  // The replay fills this thread's playout records before the path is scanned. The return value is
  // the number of moves in the path.
  playSequenceFromUnstableNode(t);
  return recordUnstableNodes(t, path);
}

void InnerMCGoPlayer::playSequenceFromUnstableNode(int t)
{
  // Only the random pick happens under the lock. The chosen node is walked afterwards without that
  // lock.
  GobanNode* node = nullptr;
  {
    std::lock_guard<std::mutex> lock(unstableNodesMutex);
    if (unstableNodes.empty())
      return;
    node = unstableNodes[GoTools::zelkRand(int(unstableNodes.size()))];
  }
  if (node->numberOfSimulation() < replayMinimumSimulations)
    return;
  std::vector<int>& stamps = playoutFirstPlayed[t];
  // stamps[0] is this playout's base. A location whose stamp is at or below it has not been played
  // yet in this playout, so only the first play of each location is recorded.
  const int base = stamps[0];
  FastSmallVector<int, true>& record = playoutMoves[t];
  FastBoard* board = SearchSettings::useFastBoard ? FastBoard::getBoardForThread() : nullptr;
  // A cycle of well-visited nodes would replay for ever: no replay is longer than the board.
  const int longest = rootGoban.heightOfGoban * rootGoban.widthOfGoban;
  // On a 9x9 board the replay takes at most 81 steps. Each step selects a move under the node's
  // choice lock, plays it on the thread's fast board if one is used, and descends only into an
  // initiated child with more than 50 simulations.
  for (int step = 0; step < longest; step++) {
    int childIndex = -1;
    lockChoice(node);
    const Location move = treeSelectorGlobal->selectOneMoveNew(node, rootGoban, childIndex, 1);
    unlockChoice(node);
    // The move counts for the side that plays it on the fast board.
    const bool blackPlays = board ? board->isBlackTurn != 0 : node->isBlackToPlay;
    if (board && !FastBoard::playOwnBoardForThread(move))
      return;
    if (move != PASSMOVE && stamps[move] <= base) {
      // The stamp is the base plus 2 for Black or plus 1 for White. In the record, Black moves are
      // kept as positive values and White moves as negative values.
      stamps[move] = base + (blackPlays ? 2 : 1);
      record.push_back(blackPlays ? move : -move);
    }
    if (childIndex < 0)
      return;
    GobanNode* child = node->childNode()[childIndex];
    if (child->numberOfSimulation() <= replayChildSimulations || !child->isInitiated())
      return;
    node = child;
  }
}

int InnerMCGoPlayer::recordUnstableNodes(int, const NodeSequence& path)
{
  // The last node of the path is skipped. Below 100 simulations a node's current mean is stored in
  // slot 0 as its reference. From 100 on, the reference no longer changes. A reference of 0.5
  // against a mean of 0.62 differs by 0.12, which is above 0.1, so the node becomes unstable.
  for (int i = 0; i + 1 < path.size(); i++) {
    GobanNode* node = path[i];
    const int n = node->numberOfSimulation();
    if (n <= 0)
      continue;
    const double mean = node->valueAt(1) / n;
    if (n < replayMinimumSimulations) {
      node->setValueAt(0, float(mean));
      continue;
    }
    if (std::fabs(mean - node->valueAt(0)) <= 0.1)
      continue;
    std::lock_guard<std::mutex> lock(unstableNodesMutex);
    if (int(unstableNodes.size()) < unstableNodesCapacity &&
        std::find(unstableNodes.begin(), unstableNodes.end(), node) == unstableNodes.end())
      unstableNodes.push_back(node);
  }
  return path.size() - 1;
}

// ===== Small path operations ===================================================================

GobanNode* InnerMCGoPlayer::addChildProtected(const Goban& board, GobanNode* node, Location move)
{
  ScopedNodeGuard held(&choiceGuard, node); // holds only under unlockChooseMove
  return playerTree.addChildToNodeFromGoban(node, move, board);
}

// When the tree yields no child, false is returned and this thread's node and move lists are left
// unchanged.
bool InnerMCGoPlayer::connectAndPushNode(const Goban& board, GobanNode* node, Location move, int t)
{
  GobanNode* child = nullptr;
  playerTree.connectToTreeFromGoban(node, board, move, -1, child, true);
  if (!child)
    return false;
  currentSequences[t].push_back(child, -1, 0);
  currentSequenceMoves[t].push_back(move);
  return true;
}

void InnerMCGoPlayer::initiateNodeWithSequence(const Goban& board, GobanNode* node, const NodeSequence& path)
{
  // The child arrays exist before the selector sets the node's urgencies.
  node->allocateChildArrays();
  treeSelector->initiateGobanNodeUrgency(node, board, path);
}

void InnerMCGoPlayer::growNodeValues(GobanNode* node)
{
  ZK_ASSERT_MSG(treeUpdatorGlobal, "treeUpdatorTmp");
  // Without a global selector the prior count discount is 0.
  treeUpdatorGlobal->nodeValueInitiationFurther(node, treeSelectorGlobal ? treeSelectorGlobal->priorCountDiscount() : 0.0);
}

Location InnerMCGoPlayer::getMoveFromCurrentSequence(const NodeSequence&, int n,
                                                     const std::vector<int>& currentSequenceMove) const
{
  ZK_ASSERT(n<(int)currentSequenceMove.size());
  return currentSequenceMove[n];
}

} // namespace Zelk
