// InnerMCGoPlayer: the leaf evaluation of the classic schemes 0, 1 and 2: the choice between an
// evaluator, a range-first playout, one playout or several; the playout's policy, stamps and tree
// move values; the playout itself on the fast board or on the Goban; its start along the tree.
#include <algorithm>
#include <cstdlib>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "cfg/cfg_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"
#include "players/scoreevaluator_zk.h"
#include "playout/playoutsettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

constexpr int rangeFirstMoves = 200;     // policy moves inside the zone before the whole-board playout
constexpr int startSimulationMinFree = 15; // fewer free points: no more moves from the tree

} // namespace

// Returns score unchanged when noiseLevel is 0. Otherwise it adds up to noiseLevel either way and
// clamps into [-points, points]: with points 81, score 80 and a draw of +4 the result is 81.
double InnerMCGoPlayer::noisyScore(double score, int points) const
{
  if (noiseLevel == 0)
    return score;
  // The score stays within the board's points: the back-ups normalise it into [0, 1].
  const double noisy = score + (GoTools::zelkRandUniform() - 0.5) * 2 * noiseLevel;
  return std::min(double(points), std::max(-double(points), noisy));
}

// Chooses the leaf evaluation in a fixed order: score evaluator, range-first playout (block mode
// on, board not 9x9, fillRangeFirstMode set), one playout, or nbSimulationsForEachNode playouts on
// copies. The last branch returns the fraction of won playouts rather than a score.
double InnerMCGoPlayer::playoutAndGetScore(int t, Goban& board, NodeSequence& path, const std::vector<int>& pathMoves)
{
  if (cfgMode == 2)
    board.setCFG(false);
  if (scoreEvaluator && scoreEvaluator->canEvaluate(board, 100.0))
    return scoreEvaluator->evaluate(board, path);
  if (treeSelector->blockMode_ > 0 && !(board.heightOfGoban == 9 && board.widthOfGoban == 9) &&
      SearchSettings::fillRangeFirstMode)
    return fillRangeFirstAndGetOneScore(t, board, path, pathMoves);
  if (nbSimulationsForEachNode == 1)
    return selfTrainFastToEndAndGetOneScore(t, board, path, pathMoves);

  const int k = nbSimulationsForEachNode;
  const int longest = 2 * board.heightOfGoban * board.widthOfGoban;
  const double komiInForce = effectiveKomi();
  GoPlayer* simulationPlayer = simulationPlayerOf(t);
  int wins = 0;
  for (int playout = 0; playout < k; playout++) {
    Goban copy(board);
    copy.isGobanKeyMaintained = false;
    countPlayout(simulationPlayer);
    if (simulationPlayer)
      simulationPlayer->setGoban(copy, -1);
    // The policy is chosen once per playout from the copy's free points: fewer than
    // thresholdRandomSwitch switches to randomMode2.
    const int policy = copy.freeLocationCount() < thresholdRandomSwitch ? randomMode2 : simulationPolicy[t];
    int passes = 0;
    int step = 0;
    for (; passes < 2 && step < longest; step++) {
      const Location move = simulationPlayer ? simulationPlayer->playOneMove(-1, copy, 0.0)
                                             : copy.playOneRandomMove(policy, thresholdSelfAtari);
      passes = move == PASSMOVE ? passes + 1 : 0;
    }
    // A cut game still counts in the divisor k: with k 4, one cut game and two wins, the result is
    // 0.5.
    if (passes < 2)
      continue; // a game cut at the move limit counts nothing
    if (noisyScore(copy.score(), board.heightOfGoban * board.widthOfGoban) > komiInForce)
      wins++;
  }
  return double(wins) / k;
}

void InnerMCGoPlayer::countPlayout(const GoPlayer* simulationPlayer)
{
  nbPlayouts.fetch_add(1, std::memory_order_relaxed);
  if (simulationPlayer)
    simulationPlayerPlayouts.fetch_add(1, std::memory_order_relaxed);
}

// Prepares and plays one playout from board. A value stored for the position's key is returned at
// once. Otherwise the local pattern store's moves come first, and the policy and self-atari
// threshold adapt to the free points. The global updator's stamps are renewed and the last tree
// moves recorded, the value-driven policies get their move values from the tree, and oneSimulation
// plays and scores.
double InnerMCGoPlayer::selfTrainFastToEndAndGetOneScore(int t, Goban& board, NodeSequence& path,
                                                         const std::vector<int>& pathMoves)
{
  // A value another machine computed for this position replaces the playout.
  double computed;
  if (server && serverType != 3 && takeAlreadyComputedGoban(board.getGobanKey(), computed))
    return computed;
  // The corner store's moves come first, as long as it knows one (bounded like a playout).
  if (localPatternsDatabase != nullptr && localDatabaseModePlayer == 1) {
    const int limit = 2 * board.heightOfGoban * board.widthOfGoban;
    for (int i = 0; i < limit; i++) {
      const Location m = localPatternsDatabase->getOneRandomMoveInPosition(board);
      if (m == PASSMOVE)
        break;
      board.playMoveOnGoban(m);
    }
  }
  const int free = board.freeLocationCount();
  board.isGobanKeyMaintained = false;
  int threshold = thresholdSelfAtari;
  // Near the end of the game the self-atari threshold rises by 2 when randomMode2 is -1. Otherwise
  // the thread's policy switches to randomMode2 and keeps it for the thread's later playouts until
  // reset.
  if (free < thresholdRandomSwitch) {
    if (randomMode2 == -1)
      threshold += 2;
    else
      simulationPolicy[t] = randomMode2;
  }
  const int policy = simulationPolicy[t];

  int base = 0, maxMarked = 0, scoreType = 0;
  bool markMoves = false;
  if (treeUpdatorGlobal) {
    // 1 scores with end territories, 2 with eye statistics, 0 plainly; oneSimulation switches on
    // it.
    scoreType = treeUpdatorGlobal->getUseEndTerritories() ? 1 : treeUpdatorGlobal->getUseEyes() ? 2 : 0;
    std::vector<int>& stamps = playoutFirstPlayed[t];
    // Each playout raises the base by 3 and marks white moves base + 1 and black ones base + 2, so
    // every mark of an earlier playout is at most the new base. From stamps[0] 30, base 33 gives
    // marks 34 and 35, and the next base, 36, makes them old.
    base = (stamps[0] += 3);
    maxMarked = treeUpdatorGlobal->getSimulationDepthAllAtFirstLimit();
    if (!treeUpdatorGlobal->getAvoidAMAFPreventInTree()) {
      // The last tree moves count as moves of the playout, the earliest occurrence keeping its mark.
      FastSmallVector<int, true>& record = playoutMoves[t];
      const int limit = treeUpdatorGlobal->getTreeDepthAllAtFirstLimit();
      // Walks the path moves from the leaf upward, at most limit entries, never reaching moves[0]
      // (the root's last move); passes use up the count too. A shallower occurrence overwrites a
      // deeper one's stamp. The side comes from the node the move was played from, and the record
      // holds black moves positive and white moves negative.
      for (int k = int(pathMoves.size()) - 1, counted = 0; k >= 1 && counted < limit; k--, counted++) {
        const Location move = pathMoves[k];
        if (move == PASSMOVE)
          continue;
        const bool black = path[k - 1]->isBlackToPlay;
        stamps[move] = base + (black ? 2 : 1);
        record.push_back(black ? move : -move);
      }
    }
    markMoves = true;
  }

  // Move values of the value-driven policies, from the tree.
  std::vector<double>& black = board.moveValuesBlack;
  std::vector<double>& white = board.moveValuesWhite;
  const int size = path.size();
  // Values from the first two path nodes, each given to the colour that moves there; with a path
  // of two nodes or fewer both arrays are emptied.
  if (policy == 200 || PlayoutSettings::avoidSelfAtariMode == 10001) {
    if (size > 2) {
      const bool firstIsBlack = path[0]->isBlackToPlay;
      treeUpdator->initializeMoveValues(0, path[firstIsBlack ? 0 : 1], black);
      treeUpdator->initializeMoveValues(0, path[firstIsBlack ? 1 : 0], white);
    } else {
      black.clear();
      white.clear();
    }
  } else if ((policy == 201 || policy == 202) && size >= 2) {
    const int firstMode = policy == 201 ? 1 : 3;
    treeUpdator->initializeMoveValues(firstMode, path[size - 2], black);
    treeUpdator->initializeMoveValues(firstMode + 1, path[size - 2], white);
  } else if (policy == 203) {
    int deepest = 0;
    for (int i = size - 2; i > 0; i--)
      if (path[i]->numberOfSimulation() > SearchSettings::imitateOnlyAsWhite) {
        deepest = i;
        break;
      }
    treeUpdator->initializeMoveValues(0, path[deepest], black);
    treeUpdator->initializeMoveValues(0, path[deepest], white);
    black[0] = white[0] = board.moveNumber();
  }
  return oneSimulation(board, t, base, threshold, markMoves, maxMarked, scoreType);
}

// Plays one game to its end from board. On the fast board only the winner comes back, as komi plus
// or minus 10, so a caller comparing with komi reads a win or a loss. On the Goban the game ends
// at two passes and is scored by scoreType, or at 2 * hw steps with komi itself, which is not a
// black win. It can also end early with plus or minus hw when the capture difference passes
// stopDifference.
double InnerMCGoPlayer::oneSimulation(Goban& board, int t, int stampBase, int threshold, bool markMoves,
                                      int maxMarkedMoves, int scoreType)
{
  ZK_ASSERT_MSG(SearchSettings::useLibEgoTest == 0, "useLibEgoTest");
  const double komiInForce = effectiveKomi();
  FastSmallVector<int, true>& record = playoutMoves[t];
  if (SearchSettings::useFastBoard) {
    // Only moves appended by this playout count into the total length.
    const int recorded = record.size();
    const int blackWins = FastBoard::playGameForThread(SearchSettings::useFastBoard, threshold, playoutFirstPlayed[t],
                                                       record, komiInForce);
    totalSimulationLength.fetch_add(record.size() - recorded, std::memory_order_relaxed);
    return blackWins ? komiInForce + 10 : komiInForce - 10;
  }

  // With mode 2, eye rechecking is off during the playout; the saved mode is restored before
  // scoring at the two-pass end.
  const int savedRecheckEyeMode = board.recheckEyeMode;
  if (recheckEyeMode == 2)
    board.setRecheckEyeMode(0);
  const int blackCapturedAtStart = board.getBlackEatenStones();
  const int whiteCapturedAtStart = board.getWhiteEatenStones();
  const int policy = simulationPolicy[t];
  GoPlayer* simulationPlayer = simulationPlayerOf(t);
  countPlayout(simulationPlayer);
  const int hw = board.heightOfGoban * board.widthOfGoban;
  std::vector<int>& stamps = playoutFirstPlayed[t];
  GobanNode* startNode = nullptr;
  int restarts = 0;
  // While fromTree holds, each step first asks the tree for a move. A 0 from startSimulation lets
  // the policy play this step only, and -1 ends tree moves for the rest of the game.
  bool fromTree = startSimulationMode != 0;
  bool marking = markMoves;
  int passes = 0;
  for (int step = 1;; step++) {
    Location move = 0;
    bool played = false;
    if (fromTree) {
      const Location taken = startSimulation(board, startNode, restarts);
      if (taken > 0) {
        move = taken;
        played = true;
      } else if (taken == -1) {
        fromTree = false;
      }
    }
    if (!played)
      move = simulationPlayer ? simulationPlayer->playOneMove(-1, board, 0.0) : board.playOneRandomMove(policy, threshold);

    if (move == PASSMOVE) {
      passes++;
    } else {
      passes = 0;
      // Marks only within the first maxMarkedMoves steps and, unless allAllMovesAtFirst, only a
      // point not yet marked in this playout. The side is read after the move, so a board no
      // longer at black's turn means black played.
      if (marking && step <= maxMarkedMoves && (SearchSettings::allAllMovesAtFirst || stamps[move] <= stampBase)) {
        const bool blackPlayed = !board.isBlacksTurn();
        stamps[move] = stampBase + (blackPlayed ? 2 : 1);
        record.push_back(blackPlayed ? move : -move);
      }
    }
    if (step >= 2 * hw) {
      totalSimulationLength.fetch_add(step, std::memory_order_relaxed);
      return komiInForce;
    }
    const int blackLost = board.getBlackEatenStones() - blackCapturedAtStart;
    const int whiteLost = board.getWhiteEatenStones() - whiteCapturedAtStart;
    // Captured stones are counted from the playout's start, and the side with the larger count
    // takes the full loss: on 9x9 the result is -81 when blackLost is the larger.
    if (SearchSettings::earlyStop && std::abs(blackLost - whiteLost) > SearchSettings::stopDifference) {
      totalSimulationLength.fetch_add(step, std::memory_order_relaxed);
      return blackLost > whiteLost ? -hw : hw;
    }
    // Once total captures pass the limit, marking stops for the rest of the game.
    if (SearchSettings::stopAMAFOnBigCaptures > 0 && blackLost + whiteLost > SearchSettings::stopAMAFOnBigCaptures)
      marking = false;
    if (passes < 2)
      continue;

    totalSimulationLength.fetch_add(step, std::memory_order_relaxed);
    board.setRecheckEyeMode(savedRecheckEyeMode);
    switch (scoreType) {
    case 0:
      return noisyScore(board.score(), hw);
    case 1:
      return board.scoreWithOwnership(threadOwnership[t].data());
    case 2:
      return board.scoreWithOwnershipStatistics(threadOwnershipStatisticsA[t].data(),
                                                threadOwnershipStatisticsB[t].data());
    default:
      ZK_ASSERT(0);
    }
  }
}

// Offers a move from the tree's well-visited part: a positive move already played on board, 0 to
// let the policy play this step, or -1 to stop asking. node follows the tree between calls, and a
// null or under-visited node makes the next call restart at the root. The first call already
// counts as a restart, so mode 1 allows a single walk from the root.
Location InnerMCGoPlayer::startSimulation(Goban& board, GobanNode*& node, int& restarts)
{
  if (board.freeLocationCount() < startSimulationMinFree)
    return -1;
  const int n = startSimulationNbSimulations;
  GobanNode* root = playerTree.rootNode();
  if (!node || node->numberOfSimulation() < n) {
    restarts++;
    node = root;
  }
  if (restarts > std::abs(startSimulationMode) || root->numberOfSimulation() < n)
    return -1;
  const int nbChildren = node->childNode().size();
  // Setting node to null makes the next call restart at the root.
  if (node->numberOfSimulation() < n || nbChildren == 0) {
    node = nullptr;
    return 0;
  }
  const int candidates = std::min(startSimulationNbNodes, nbChildren);
  // The board is not in the node's position: a child's move may be illegal on it.
  const auto playable = [&](Location move) {
    return board.isLegal(move) && board.isNotUseless(move) && board.isSelfAtari(move) == 0;
  };

  // Positive mode: one child among the first candidates at random, and node moves to it even when
  // its move is refused. A pass, a child whose side to move matches the board's (tree and board
  // out of step) or an unplayable move gives 0.
  if (startSimulationMode > 0) {
    if (candidates <= 0)
      return 0;
    const int i = GoTools::zelkRand(candidates);
    GobanNode* child = node->childNode()[i];
    const Location move = node->childMove()[i];
    node = child;
    if (move == PASSMOVE || child->isBlackToPlay == board.isBlacksTurn() || !playable(move))
      return 0;
    board.playMoveOnGoban(move);
    return move;
  }

  ZK_ASSERT(startSimulationMode<0);
  // Negative mode: scans children in stored order, stops at the first under-visited one, and takes
  // each with probability one half. A pass reached ends the tree walk.
  if (node->isBlackToPlay != board.isBlacksTurn())
    return 0;
  for (int i = 0; i < candidates; i++) {
    GobanNode* child = node->childNode()[i];
    if (child->numberOfSimulation() < n)
      break;
    if (GoTools::zelkRand(1000) < 500)
      continue;
    const Location move = node->childMove()[i];
    if (move == PASSMOVE) {
      node = nullptr;
      return 0;
    }
    if (!playable(move))
      continue;
    node = child;
    board.playMoveOnGoban(move);
    return move;
  }
  node = nullptr;
  return 0;
}

// Plays up to 200 policy moves inside the zone of the path's deepest node with a usable bitmap,
// then a full playout from there.
double InnerMCGoPlayer::fillRangeFirstAndGetOneScore(int t, Goban& board, NodeSequence& path,
                                                     const std::vector<int>& pathMoves)
{
  board.isGobanKeyMaintained = false;
  restrictToSequenceZone(board, path);
  for (int i = 0; i < rangeFirstMoves; i++)
    if (board.playOneRandomMove(simulationPolicy[t], thresholdSelfAtari) == PASSMOVE)
      break;
  return selfTrainFastToEndAndGetOneScore(t, board, path, pathMoves);
}

// The deepest node with a created bitmap whose row count matches the board sets the zone, adjusted
// through the common-fate graph; with none, the board is left unrestricted.
void InnerMCGoPlayer::restrictToSequenceZone(Goban& board, const NodeSequence& path)
{
  for (int i = path.size() - 1; i >= 0; i--) {
    GobanNode* node = path[i];
    if (!node->isNodeBitmapCreated() || int(node->bitmap().size()) != board.heightOfGoban)
      continue;
    ZK_ASSERT_MSG(board.cfg, "the range-first playout needs the common-fate graph");
    Bitmap zone = node->bitmap();
    Bitmap range;
    board.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone, range, 30, 4);
    board.restrictToZone(zone, range, true);
    return;
  }
}

// Plays only inside the leaf's expanded bitmap, for at most 10 moves per point of the restricted
// range (20 points give 200 moves) or until two passes, and returns the raw score.
double InnerMCGoPlayer::selfTrainFastToEndAndGetOneScoreRangeVersion(Goban& board, NodeSequence& path)
{
  ZK_ASSERT_MSG(board.isCFGOn, "_currentGoban.isCFGFunctionOn()");
  Bitmap range = path[path.size() - 1]->bitmap();
  GobanBitmap::expand(range);
  const int n = board.restrictToRange(range, true);
  int passes = 0;
  for (int step = 0; step < 10 * n && passes < 2; step++)
    passes = board.playOneRandomMove(randomMode, thresholdSelfAtari) == PASSMOVE ? passes + 1 : 0;
  return board.score();
}

// Keeps the points off the two outer lines, rows and columns 2 to size - 3: 25 points on 9x9.
void InnerMCGoPlayer::setInnerSimulationRange(Goban& board)
{
  std::vector<int> points;
  for (int row = 2; row <= board.heightOfGoban - 3; row++)
    for (int column = 2; column <= board.widthOfGoban - 3; column++)
      points.push_back(board.indexOnArray(row, column));
  board.setSimulationRange(points);
}

// Mean score of nbSimulationsForEachNode random games. Any game reaching 2 * hw moves makes the
// whole call return komi, and zero playouts give 0.
double InnerMCGoPlayer::meanScoreOfPlayouts(Goban& board)
{
  const int longest = 2 * board.heightOfGoban * board.widthOfGoban;
  double sum = 0;
  for (int playout = 0; playout < nbSimulationsForEachNode; playout++) {
    Goban copy(board);
    int passes = 0;
    for (int step = 0; passes < 2; step++) {
      if (step >= longest)
        return effectiveKomi();
      const Location move = copy.randomOutOneMove(randomMode);
      copy.playMoveOnGoban(move);
      passes = move == PASSMOVE ? passes + 1 : 0;
    }
    sum += copy.score();
  }
  return nbSimulationsForEachNode > 0 ? sum / nbSimulationsForEachNode : 0.0;
}

// Same choice as selfTrainOneGameNew: after two passes the game is over and scored as it stands.
double InnerMCGoPlayer::playoutOrScore(int passes, Goban& board, int t)
{
  if (passes < 2)
    return playoutAndGetScore(t, board, currentSequences[t], currentSequenceMoves[t]);
  return board.score();
}

} // namespace Zelk
