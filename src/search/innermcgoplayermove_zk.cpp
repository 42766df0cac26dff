// InnerMCGoPlayer: move generation (mirror, book, first move, random opening, search, pass,
// resignation, final choice without repetition) and the root preparation of a search.
#include <cmath>

#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "players/playersettings_zk.h"
#include "players/scoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"
#include "tree/treesettings_zk.h"

namespace Zelk {

namespace {
// Shared by generateOneMove and safeSelectOneMove; on reaching it, both pass and clear the
// forbidden moves.
constexpr int maxRepetitionRefusals = 441; // refusals of repeating moves before the choice gives up
}

// lastSearchRootVisits stays -1 until getValueOfPosition fills it after a search. rootGoban is the
// copy that searchRootGoban works on.
void InnerMCGoPlayer::beginMove(const Goban& goban)
{
  resigned = false;
  lastSearchRootVisits = -1;
  SearchSettings::openingTestGameDecided.store(false);
  rootGoban = goban;
  initiateKomiModifier(goban);
  initiateStaticAnalysisOfBoard(goban);
}

void InnerMCGoPlayer::searchRootGoban(double time)
{
  // 0 is the Free state of the job slots, so no job of an earlier search survives.
  for (std::vector<int>& row : currentStateStack)
    std::fill(row.begin(), row.end(), 0);
  {
    std::lock_guard<std::mutex> lock(unstableNodesMutex);
    unstableNodes.clear();
  }
  // The search works on rootGoban, which carries the ladder lists of the check.
  if (shishoCheckMode)
    rootGoban.shishoCheck(shishoCheckMode, true);
  if (SearchSettings::useFastBoard)
    FastBoard::initiateReferenceBoard(rootGoban);
  // With a time or simulation budget, the multithreaded search runs; otherwise a single worker
  // runs selfTrain.
  if (time > 0 || nbTotalSimulations > 0) {
    if (!selfTrainMultithreads(rootGoban, 1000000000, time))
      GoTools::print("Warning: the search could not start its workers; the move is chosen without search.\n");
  } else {
    nbWorkersOfSearch = 1;
    selfTrain(rootGoban, 3000, 1.0, 0);
  }
}

// Tried in order: mirror play, opening book, fixed first move, random opening, GNU Go endgame,
// then search. After the search comes pass, resignation, then a legal choice that does not repeat.
// The guard below runs endNetworkMove on every return and on exceptions. finalizeNetwork merges
// worker counts only when the search is not followed by a pass or resignation.
Location InnerMCGoPlayer::generateOneMove(const Goban& goban, double time)
{
  beginMove(goban);
  initiateNetwork(goban, time, nbTotalSimulations);
  // Every move ends the workers' jobs, searched or not.
  struct NetworkMoveEnd
  {
    InnerMCGoPlayer& player;
    ~NetworkMoveEnd() { player.endNetworkMove(); }
  } networkMoveEnd{*this};

  const int asWhite = SearchSettings::imitateOnlyAsWhite;
  // 0 imitates for either colour, -1 only on Black's turn, 1 only on White's turn.
  if (asWhite == 0 || (asWhite == -1 && goban.isBlacksTurn()) || (asWhite == 1 && !goban.isBlacksTurn())) {
    Location move = 0;
    if (imitateMove(goban, move)) {
      GoTools::print("imitateMove played\n");
      return move;
    }
  }

  Location move = 0;
  if (chooseOpeningMove(goban, move, nullptr)) {
    GoTools::print("openingMove played (%i)\n", move);
    return move;
  }
  if (firstMove(SearchSettings::firstMoveFixed, goban, move))
    return move;
  if (goban.moveNumber() < SearchSettings::nbMovesRandomAtOpening)
    return goban.randomOutOneMove(10000);
  if (gnugoPlayer && goban.moveNumber() >= SearchSettings::movesEndWithGnugo) {
    Goban copy(goban);
    // A failed GNU Go child gives no move (-1): the search answers instead.
    const Location handedOver = gnugoPlayer->playOneMove(goban.lastPlayedMove, copy, 60.0);
    if (handedOver >= 0)
      return handedOver;
  }

  searchRootGoban(time);
  getValueOfPosition(goban, lastSearchRootVisits);

  showGobanUrgency(goban, mainSequence);

  if (goban.noMoreUsefulMove())
    return 0;
  const double rootValue = getRootValue(goban, mainSequence);
  // rootValue is the chosen child's mean from getRootValue; 0.5 below the minimum visit count
  // never triggers a resignation. On 19x19, 0.95 resigns whatever the threshold.
  if (rootValue >= PlayerSettings::resignThreshold || (goban.heightOfGoban == 19 && rootValue >= 0.95)) {
    resigned = true;
    return 0;
  }
  finalizeNetwork(goban);

  int refusals = 0;
  // Each refused move is forbidden and the choice repeats; the forbidden list is cleared on every
  // exit.
  for (;;) {
    GobanNode* root = playerTree.findNode(goban);
    ZK_ASSERT_MSG(root, "node");
    if (!root->isInitiated())
      initiateNodeUrgency(goban, root, mainSequence, false);
    move = playSelector->selectOneMove(root, goban, 0);
    if (!goban.isLegal(move)) {
      GoTools::print("An illegal move is proposed by Zelk, probably caused by little time left. Tell Orvel "
                     "please. Thanks.\n");
      playSelector->clearForbiddenMoves();
      return 0;
    }
    // A board restricted to a zone keeps empty points that are no candidates; the fast board's
    // descents do not know them: such a move is refused as a repetition is.
    bool refused = move != 0 && goban.getLocationListIncludingThisLocation(move) == nullptr;
    if (!refused) {
      Goban copy(goban);
      copy.playMoveOnGoban(move);
      // The repetition test here checks the game history only, not a tree path.
      refused = move != 0 && isSuperKo(copy, nullptr);
    }
    if (refused) {
      playSelector->addForbiddenMove(move);
      if (++refusals >= maxRepetitionRefusals) {
        GoTools::print("An infinite loop has occurred!!\n");
        playSelector->showForbiddenMoves();
        goban.textModeShowGoban(0, false, nullptr, false);
        playSelector->clearForbiddenMoves();
        return 0;
      }
      continue;
    }
    playSelector->clearForbiddenMoves();
    return move;
  }
}

// Imitation switches on at move 0 or 1 and stays on until a mirror is illegal or the move count
// passes imitateMoveNumber. The first move takes the centre, (9,9) on 19x19. Replies go through
// the centre point: (3,15) answers (15,3). Mode 2 shifts the reply by -1, 0 or 1 on each axis when
// that point is legal.
bool InnerMCGoPlayer::imitateMove(const Goban& goban, Location& move)
{
  if (imitateMode != 0 && goban.moveNumber() <= 1)
    imitateActive = true;
  if (imitateMode == 0 || !imitateActive || goban.moveNumber() > imitateMoveNumber)
    return false;
  GoTools::print("imitateMove tried. (%d,%d)\n", goban.moveNumber(), imitateMoveNumber);
  const int height = goban.heightOfGoban;
  const int width = goban.widthOfGoban;
  if (goban.moveNumber() == 0) {
    move = goban.indexOnArray(height / 2, width / 2);
    return true;
  }
  const Location last = goban.lastPlayedMove;
  // A pass has no mirror point, so it also ends imitation.
  if (last != 0 && (imitateMode == 1 || imitateMode == 2)) {
    const int mirrorRow = height - 1 - goban.row(last);
    const int mirrorColumn = width - 1 - goban.column(last);
    const Location mirror = goban.indexOnArray(mirrorRow, mirrorColumn);
    goban.textModeShowPosition(mirror);
    GoTools::print("\n");
    if (goban.isLegal(mirror)) {
      move = mirror;
      if (imitateMode == 2) {
        const int r = mirrorRow + GoTools::zelkRand(3) - 1;
        const int c = mirrorColumn + GoTools::zelkRand(3) - 1;
        if (r >= 0 && r < height && c >= 0 && c < width && goban.isLegal(goban.indexOnArray(r, c)))
          move = goban.indexOnArray(r, c);
      }
      return true;
    }
  }
  imitateActive = false;
  return false;
}

void InnerMCGoPlayer::initiateKomiModifier(const Goban& goban)
{
  const double share = double(goban.freeLocationCount()) / double(goban.heightOfGoban * goban.widthOfGoban);
  komiModifier = (addKomiMax - addKomiMin) * std::pow(share, addKomiAlpha) + addKomiMin;
  if (!goban.isBlacksTurn())
    komiModifier = -komiModifier;
  if (komiModifier != 0)
    GoTools::print("komiModifier : %f\n", komiModifier);
  autoKomiModifier.store(0);
  if (autoKomiMode == 1) {
    std::lock_guard<std::mutex> lock(autoKomiMutex);
    const int bins = autoKomiMax - autoKomiMin + 2;
    scoreDistributionSum.assign(bins > 0 ? bins : 0, 0.0);
    scoreDistributionTotal = 0;
    autoKomiIterations = 0;
  }
  loopDetected.store(false);
  stopSimulationNumber = 0;
}

// The root either stays the tree's root, becomes the new root of the reduced tree when found
// elsewhere and keeping is on, or a new tree starts. Job bookkeeping is cleared whenever the root
// changes. The search happens only when the height equals boardSize, set just after, so a change
// of board size always starts a new tree.
void InnerMCGoPlayer::initiateSelfTrain(const Goban& goban, NodeSequence& path, double time)
{
  totalSimulationLength.store(0);
  nbPlayouts.store(0);
  simulationPlayerPlayouts.store(0);
  treeSelector->setLastMoves(lastMoves);
  treeSelector->resetHistoryOfUpdatedNodes();
  // Every work area, not only those of this search's workers: the stamps and their bases start
  // again at 0 each move, so the bases never overflow.
  for (int t = 0; t < maxWorkers; t++) {
    std::fill(playoutFirstPlayed[t].begin(), playoutFirstPlayed[t].end(), 0);
    std::fill(treeFirstPlayed[t].begin(), treeFirstPlayed[t].end(), 0);
  }

  const std::vector<unsigned>& key = goban.getGobanKey();
  GobanNode* node = (goban.heightOfGoban == boardSize) ? playerTree.findNodeByKey(key) : nullptr;
  if (node && node == playerTree.rootNode()) {
    if (SearchSettings::reAllowMovesOutsideBitmapAtRoot)
      initiateRootUrgencies(goban);
  } else if (node && keepTreeIfPossible) {
    playerTree.reduceTreeToNewRoot(node);
    clearComputedGobans();
    maxSequenceSize.store(1);
    initiateNodeUrgency(goban, playerTree.rootNode(), path, false);
    if (SearchSettings::reAllowMovesOutsideBitmapAtRoot)
      initiateRootUrgencies(goban);
  } else {
    playerTree.setRoot(key);
    clearComputedGobans();
    initiateNodeUrgency(goban, playerTree.rootNode(), path, false);
    maxSequenceSize.store(1);
  }
  boardSize = goban.heightOfGoban;

  if (scoreEvaluator) {
    scoreEvaluator->setKomi(effectiveKomi()); // the zones evaluator tunes its estimates towards it
    if (scoreEvaluator->canEvaluate(goban, time))
      scoreEvaluator->loadRootGoban(goban, lastMoves);
  }
}

// In tenuki mode, and only at a root without fathers, free useful points outside the root bitmap
// with urgency 0 or below get 0.0001 so they can be chosen. The ladder steps then get no tree in
// tenuki mode and the player's tree otherwise.
void InnerMCGoPlayer::initiateRootUrgencies(const Goban& goban)
{
  if (!treeSelectorGlobal)
    return;
  GobanNode* root = playerTree.rootNode();
  if (!root)
    return;
  if (treeSelector->tenukiMode != 0) {
    if (root->nbFathers() > 0)
      return;
    if (root->isNodeBitmapCreated()) {
      const std::vector<int>& bitmap = root->bitmap();
      for (int r = 0; r < goban.heightOfGoban; r++)
        for (int c = 0; c < goban.widthOfGoban; c++) {
          const Location location = goban.indexOnArray(r, c);
          // Bitmap row r holds column c as bit c; rows past its end count as outside.
          const bool inside = r < (int)bitmap.size() && ((bitmap[r] >> c) & 1);
          if (!inside && root->nodeUrgency()[location] <= 0 && goban.isNotUseless(location))
            root->nodeUrgency()[location] = 0.0001f;
        }
    }
    if (shishoCheckMode && root->isDepthAtMost(shishoCheckMode - 2))
      goban.initiateNodeUrgencyForShisho(root, nullptr);
    if (shishoCheckModeNew && root->isDepthAtMost(shishoCheckModeNew - 1))
      goban.forbidShishoMoves(root, nullptr);
    return;
  }
  if (shishoCheckMode && root->isDepthAtMost(shishoCheckMode - 2))
    goban.initiateNodeUrgencyForShisho(root, &playerTree);
  if (shishoCheckModeNew && root->isDepthAtMost(shishoCheckModeNew - 1))
    goban.forbidShishoMoves(root, &playerTree);
}

GobanNode* InnerMCGoPlayer::rootNodeOf(const Goban& goban, NodeSequence& path)
{
  GobanNode* root = playerTree.findNode(goban);
  ZK_ASSERT_MSG(root, "node");
  if (!root->isInitiated())
    initiateNodeUrgency(goban, root, path, false);
  return root;
}

// The mean of the child that playSelector would pick, value cell 1 over visits. It is 0.5 below
// the resignation visit minimum, without that child, or without visits.
double InnerMCGoPlayer::getRootValue(const Goban& goban, NodeSequence& path)
{
  GobanNode* root = rootNodeOf(goban, path);
  if (root->numberOfSimulation() < SearchSettings::minNumberOfSimulationsOfResign)
    return 0.5;
  const Location move = safeSelectOneMove(playSelector, root, goban, path, false);
  GobanNode* child = root->childOfMove(move);
  if (!child)
    return 0.5;
  const int visits = child->numberOfSimulation();
  if (child->nodeValue().size() > 1 && visits > 0)
    return child->valueAt(1) / visits;
  return 0.5;
}

// An illegal choice dumps the boards and the urgencies and returns a pass. A repeating choice is
// forbidden and the choice is retried.
Location InnerMCGoPlayer::safeSelectOneMove(MoveSelector* selector, GobanNode* node, const Goban& goban,
                                            NodeSequence& path, bool keepPass)
{
  int refusals = 0;
  for (;;) {
    Goban trial(goban);
    const Location move = selector->selectOneMove(node, trial, keepPass ? -123 : 0);
    if (!goban.isLegal(move)) {
      GoTools::print("goban %d:\n", goban.isOutsideStrange ? 1 : 0);
      goban.textModeShowGoban(0, false, nullptr, false);
      GoTools::print("tmp goban %d:\n", trial.isOutsideStrange ? 1 : 0);
      trial.textModeShowGoban(0, false, nullptr, false);
      goban.textModeShowPosition(move);
      showGobanUrgency(goban, path);
      GoTools::print("\n");
      selector->clearForbiddenMoves();
      return 0;
    }
    trial.playMoveOnGoban(move);
    if (move != 0 && isSuperKo(trial, &path)) {
      selector->addForbiddenMove(move);
      if (++refusals >= maxRepetitionRefusals) {
        GoTools::print("An infinite loop has occurred (in safeSelectOneMove) !!\n");
        playSelector->showForbiddenMoves();
        goban.textModeShowGoban(0, false, nullptr, false);
        selector->clearForbiddenMoves();
        return 0;
      }
      continue;
    }
    selector->clearForbiddenMoves();
    return move;
  }
}

// Game history is checked first, then the ko-free keys of the path's nodes except its last: a path
// of 5 checks 4 nodes.
bool InnerMCGoPlayer::isSuperKo(const Goban& goban, const NodeSequence* path) const
{
  if (isInHistory(goban))
    return true;
  if (!path || path->size() < 2)
    return false;
  const std::vector<unsigned> key = historyKeyOf(goban);
  for (int i = 0; i < path->size() - 1; i++) {
    GobanNode* node = (*path)[i];
    if (node && node->getGobanKeyWithoutKo() == key)
      return true;
  }
  return false;
}

// Under the tree lock: the node's mean for Black, flipped on White's turn, 0.5 without visits. A
// missing node gives 0 and a count of 0.
double InnerMCGoPlayer::getValueOfPosition(const Goban& goban, int& nbSimulations)
{
  lockTree();
  double value = 0.0;
  GobanNode* node = playerTree.findNode(goban);
  if (!node) {
    nbSimulations = 0;
  } else {
    nbSimulations = node->numberOfSimulation();
    value = nbSimulations <= 0 ? 0.5 : node->valueAt(1) / nbSimulations;
    if (!goban.isBlacksTurn())
      value = 1 - value;
  }
  unlockTree();
  return value;
}

} // namespace Zelk
