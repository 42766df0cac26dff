// InnerMCGoPlayer: statistics lines, root displays, the static analysis of the root and the
// automatic komi.
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "players/playersettings_zk.h"
#include "playout/playoutsettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {
constexpr int maxVariationLength = 10; // moves of the principal variation of a statistics line
}

// ===== Statistics line ========================================================================

void InnerMCGoPlayer::printTreeStatistics(const Goban& goban, NodeSequence& path, Location move, int)
{
  if (dontDisplay)
    return;
  // The tree lock is held for the whole display. Every return below releases it.
  lockTree();
  GobanNode* root = playerTree.findNode(goban);
  if (!root) {
    unlockTree();
    return;
  }
  if (!root->isInitiated())
    initiateNodeUrgency(goban, root, path, false);
  // A move of -1 means the play selector picks the displayed move.
  if (move == -1)
    move = safeSelectOneMove(playSelector, root, goban, path, true);
  const std::vector<int> pref = treeSelector->preferedMoves(root, goban, 5, nullptr);

  // k is the index of the displayed move among the root's children. best is the child of the tree
  // selector's first preferred move, with visits a, and b is the visit count of its second
  // preferred move.
  int k = -1;
  GobanNode* best = nullptr;
  int a = 0, b = 0;
  const int nbChildren = root->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const int childMove = root->childMove()[i];
    GobanNode* child = root->childNode()[i];
    if (childMove == move)
      k = i;
    if (!pref.empty() && childMove == pref[0]) {
      best = child;
      a = child->numberOfSimulation();
    }
    if (pref.size() > 1 && childMove == pref[1])
      b = child->numberOfSimulation();
  }
  int c = 0;
  double v = 0;
  // c is the visit count of best's most visited reply, and v is one minus that reply's mean. Both
  // stay 0 when best has no visited reply.
  if (best) {
    GobanNode* reply = nullptr;
    const int nbReplies = best->childNode().size();
    for (int i = 0; i < nbReplies; i++) {
      const int n = best->childNode()[i]->numberOfSimulation();
      if (n > 0 && n > c) {
        c = n;
        reply = best->childNode()[i];
      }
    }
    if (reply)
      v = 1 - reply->valueAt(1) / c;
  }
  // With a = 400 and b = 100 the ratio is 0.25, printed as 25%. It is 10 when best is missing or
  // has no visits.
  secondMoveRatio = a > 0 ? double(b) / a : 10.0;
  const int wins = nbBlackWinsSinceDisplay.load(std::memory_order_relaxed);
  // With 1500 wins the figure is 30 when Black is to move and 70 when White is to move.
  const double w = goban.isBlacksTurn() ? 0.02 * wins : 100 - 0.02 * wins;

  if (k == -1) {
    goban.textModeShowPosition(move);
    GoTools::print("is not in the root node. No sequence prefered.\n");
    unlockTree();
    return;
  }
  GobanNode* chosen = root->childNode()[k];
  const int nm = chosen->numberOfSimulation();
  const int total = root->numberOfSimulation();
  GoTools::print("%f(%2.f%%) || %6d/%6d(%2.f%%)(%2.f%%)(%2.f%%/%0.2f) ||", 1 - playSelector->meanValueOfLocation(root, move),
                 w, nm, total, total > 0 ? 100.0 * nm / total : 0.0, 100 * secondMoveRatio,
                 nm > 0 ? 100.0 * c / nm : 0.0, v);
  GoTools::print("%6d |%2d || ", playerTree.nbSharedChildren(), maxSequenceSize.load());

  // The variation follows the chosen move from each node and stops at a missing child, at a leaf,
  // or after 10 moves. Each next move is picked by the play selector on a board rebuilt from the
  // node's key. A strange outside goban reloads the key into a copy of itself instead.
  int depth = 0;
  GobanNode* node = root;
  for (;;) {
    goban.textModeShowPosition(move);
    GobanNode* child = node->childOfMove(move);
    if (!child)
      break;
    node = child;
    depth++;
    if (node->childNode().size() == 0 || depth == maxVariationLength)
      break;
    ZK_ASSERT(node->nodeGobanKey.size() > 0);
    if (goban.isOutsideStrange) {
      Goban board(goban);
      board.reloadByGobanKey(node->gobanKey(), false);
      move = safeSelectOneMove(playSelector, node, board, path, true);
    } else {
      Goban board(node->gobanKey());
      move = safeSelectOneMove(playSelector, node, board, path, true);
    }
  }
  // Short variations are padded, 4 blanks per move above height 9 and 3 otherwise, so the columns
  // line up.
  for (int i = depth; i < maxVariationLength; i++)
    GoTools::print(goban.heightOfGoban > 9 ? "    " : "   ");
  GoTools::print("||SSP:");
  goban.textModeShowPositions(pref);
  GoTools::print("||PSP:");
  goban.textModeShowPositions(playSelector->preferedMoves(root, goban, 5, nullptr));
  GoTools::print("\n");
  unlockTree();
}

void InnerMCGoPlayer::showTreeStatistics(const Goban& goban, Location move, int depth)
{
  printTreeStatistics(goban, mainSequence, move, depth);
}

void InnerMCGoPlayer::showPreferedSequences(const Goban& goban, int number)
{
  // A goban missing from the tree prints both labels with empty move lists.
  GobanNode* node = playerTree.findNode(goban);
  std::vector<int> treeMoves, playMoves;
  if (node) {
    treeMoves = treeSelector->preferedMoves(node, goban, number, nullptr);
    playMoves = playSelector->preferedMoves(node, goban, number, nullptr);
  }
  GoTools::print("||SSP:");
  goban.textModeShowPositions(treeMoves);
  GoTools::print("||PSP:");
  goban.textModeShowPositions(playMoves);
}

void InnerMCGoPlayer::gameFinished(double score)
{
  // The summary prints only when earlyCut is at least 1. Both percentages print 0 when their
  // budget is zero.
  if (PlayerSettings::earlyCut < 1)
    return;
  GoTools::print("game finished (score %f)\n", score);
  GoTools::print("time used %4.2f, nbSimulations %lli, nbMoves %i\n", timeUsedTotal, simulationsTotal, nbMovesCounted);
  GoTools::print("instead of: time %4.2f (%4.2f%%), nbSimulations %lli (%4.2f%%)\n", timeBudgetTotal,
                 timeBudgetTotal != 0 ? 100 * timeUsedTotal / timeBudgetTotal : 0.0, nbTotalSimulationsSum,
                 nbTotalSimulationsSum != 0 ? 100.0 * simulationsTotal / nbTotalSimulationsSum : 0.0);
}

// ===== Root displays ==========================================================================

void InnerMCGoPlayer::showGobanUrgency(const Goban& root, const NodeSequence& path)
{
  if (dontDisplay)
    return;
  GobanNode* node = playerTree.findNode(root);
  if (!node) {
    GoTools::print("showGobanUrgency: The root is not in the tree (bug). Tell Orvel please.\nOr, you are running "
                   "the MCGoPlayer mode? Then this warning is normal but should not be very often.\n");
    return;
  }
  if (!node->isInitiated()) {
    NodeSequence copy(path);
    initiateNodeUrgency(root, node, copy, false);
  }
  // The root's urgencies are overwritten only for display and are restored from this copy at the
  // end. upToDate is cleared first.
  GobanUrgency saved(node->nodeUrgency());
  GobanUrgency& urgency = node->nodeUrgency();
  node->upToDate.store(false);
  const int width = root.widthOfGoban;
  if (treeSelectorGlobal && node->nodeValue().size() > 3) {
    for (int r = 0; r < root.heightOfGoban; r++)
      for (int c = 0; c < width; c++) {
        // Locations sit on a board padded by one on each side. With width 9, row 0, column 0 maps
        // to 1 * 11 + 1 = 12.
        const int location = (r + 1) * (width + 2) + c + 1;
        const float count = node->valueAt(3 + location);
        // A location's urgency is divided by its count in value slot 3 + location, then 2 is
        // added. A zero count shows as 2.
        urgency[location] = (count != 0 ? urgency[location] / count : 0.0f) + 2;
      }
  }
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const int location = node->childMove()[i];
    GobanNode* child = node->childNode()[i];
    // Children whose location already shows 0 keep it. The others show one minus the child's mean,
    // and an exact 0 becomes 0.0001 so it stays apart from the zeroed locations.
    if (urgency[location] == 0)
      continue;
    const int n = child->numberOfSimulation();
    double value = n > 0 ? 1 - child->valueAt(1) / n : 0.0;
    if (value == 0)
      value = 0.0001;
    urgency[location] = float(value);
  }
  // A location whose bit is clear in the node's row bitmap, or whose row lies beyond the bitmap,
  // is shown as 0.
  if (node->isNodeBitmapCreated()) {
    const std::vector<int>& bitmap = node->bitmap();
    for (int r = 0; r < root.heightOfGoban; r++)
      for (int c = 0; c < width; c++)
        if (r >= (int)bitmap.size() || !((bitmap[r] >> c) & 1))
          urgency[(r + 1) * (width + 2) + c + 1] = 0;
  }
  urgency.textModeShowUrgencyWithGoban(root);
  if (treeUpdatorGlobal && treeUpdatorGlobal->getUseEndTerritories() && node->getStats().getStride() > 0 &&
      node->getStats().getNbStats() >= 1) {
    NodeStats& stats = node->getStats();
    for (int r = 0; r < root.heightOfGoban; r++)
      for (int c = 0; c < width; c++) {
        const int location = (r + 1) * (width + 2) + c + 1;
        // This map shows statistic 0 at the location divided by statistic 0 at index 0, plus 0.5.
        // The 1e-10 avoids division by zero.
        urgency[location] = float(stats.at(0, location) / (stats.at(0, 0) + 1e-10) + 0.5);
      }
    urgency.textModeShowUrgencyWithGoban(root);
  }
  urgency = saved;
}

void InnerMCGoPlayer::showCurrentSequence(const Goban&, const NodeSequence& path) const
{
  GoTools::print("Show current sequence in details, length: %d.\nBeginning goban:", path.size());
  ZK_ASSERT(path.size()>0);
  for (int i = 0; i < path.size(); i++) {
    GobanNode* node = path[i];
    node->showNodeInformation();
    if (i + 1 >= path.size())
      break;
    GobanNode* next = path[i + 1];
    // Each move is the index of the next node among its parent's children. A broken link prints
    // the next goban and asserts.
    const int index = node->childNode().size() > 0 ? GoTools::find(node->childNode(), next) : -1;
    if (index < 0) {
      GoTools::print("Goban of next node: ");
      next->showGoban(0);
      ZK_ASSERT(0);
    }
    GoTools::print("\nmove %d: ", index);
    GobanNode::showLocation(node->childMove()[index]);
    GoTools::print("\n");
  }
  GoTools::print("End of current sequence show.\n");
}

// ===== Static analysis of the root ===========================================================

void InnerMCGoPlayer::initiateStaticAnalysisOfBoard(const Goban& root)
{
  // Mode 0 does nothing. Mode 1 looks for dead strings on a copy of the root. Modes 2 to 5
  // estimate pattern values; for example, mode 3 uses learning type 5 with 2000 playouts. Mode 6
  // sets randomMode from the stone count compared with autoKomiMode. Mode 100 shows the playout
  // board. Any other mode only resets the pattern tables.
  const int mode = initiateStaticAnalysisOfBoardMode;
  if (mode == 0)
    return;
  if (mode == 1) {
    Goban copy(root);
    std::vector<std::vector<int>> deadStrings;
    copy.retrieveDeadStrings(0, 1000, 0.0, PlayoutSettings::stringDeathTable, deadStrings, effectiveKomi());
    return;
  }
  GeneticProgramming::resetPatternTables(root.heightOfGoban, root.widthOfGoban);
  // Learning type and playouts of the pattern estimates, modes 2 to 5.
  static constexpr int estimates[4][2] = {{0, 5000}, {5, 2000}, {6, 5000}, {7, 5000}};
  if (mode >= 2 && mode <= 5)
    GeneticProgramming::estimatePatternValues(root, 0.5, true, estimates[mode - 2][0], estimates[mode - 2][1], 1000,
                                              1000);
  else if (mode == 6)
    randomMode = root.nbStones() <= autoKomiMode ? 123456789 : 2015441;
  else if (mode == 100)
    showPlayoutOwnership(root);
}

void InnerMCGoPlayer::showPlayoutOwnership(const Goban& root) const
{
  // The ownership counts of the playout are not gathered: both maps show zeros.
  Goban copy(root);
  copy.setCFG(false);
  const int nbLocations = (root.heightOfGoban + 2) * (root.widthOfGoban + 2);
  // The random playout stops after two passes in a row or after one move per padded location,
  // which is 121 on 9x9.
  for (int moves = 0, passes = 0; moves < nbLocations && passes < 2; moves++)
    passes = copy.playOneRandomMove(2015445, 5) == PASSMOVE ? passes + 1 : 0;
  copy.textModeShowGoban();
  const float savedDefault = GobanUrgency::getDefaultUrgency(); // the maps' constructor changes it
  for (int map = 0; map < 2; map++) {
    GobanUrgency owners(root.heightOfGoban, root.widthOfGoban, 10000.0);
    owners.resetAllUrgencies(0.0);
    owners.textModeShowUrgencyWithGoban(root);
  }
  GobanUrgency::setDefaultUrgency(savedDefault);
}

// ===== Automatic komi =========================================================================

void InnerMCGoPlayer::updateAutoKomi(const Goban& root, double score)
{
  if (autoKomiMode != 1)
    return;
  std::lock_guard<std::mutex> lock(autoKomiMutex);
  const int nbBins = (int)scoreDistributionSum.size();
  ZK_ASSERT(nbBins >= 2);
  // The margin is counted for the side to move.
  const double margin = root.isBlacksTurn() ? score - komi : komi - score;
  scoreDistributionTotal += 1;
  int bin;
  // Bin 0 holds margins below autoKomiMin, and the last bin holds margins at or above autoKomiMax.
  // Bin j between them covers [autoKomiMin + j - 1, autoKomiMin + j). With a minimum of -10, a
  // margin of 3.5 lands in bin int(13.5) + 1 = 14.
  if (margin < autoKomiMin)
    bin = 0;
  else if (margin >= autoKomiMax)
    bin = nbBins - 1;
  else {
    bin = int(margin - autoKomiMin) + 1;
    ZK_ASSERT(bin<(int)scoreDistributionSum.size()-1);
  }
  ZK_ASSERT(bin<(int)scoreDistributionSum.size());
  scoreDistributionSum[bin] += 1;

  autoKomiIterations++;
  // The komi is changed once every iterationsBeforeModifyKomi scores. A value below 1 never
  // changes it.
  if (iterationsBeforeModifyKomi < 1 || autoKomiIterations % iterationsBeforeModifyKomi != 0)
    return;
  const double total = scoreDistributionTotal;
  double chosen;
  bool found = false;
  // Shares are accumulated from the top bin downward. The first bin whose cumulative share exceeds
  // winLimitIncreaseKomi is chosen, or one with a lower bound at or below 0 whose share exceeds
  // winLimitDecreaseKomi. With a minimum of -10, j = 14 gives 3, the share of margins of at least
  // 3. The top bin alone gives autoKomiMax, bin 0 gives autoKomiMin, and the sign is flipped for
  // White.
  double running = scoreDistributionSum[nbBins - 1];
  if (running / total > winLimitIncreaseKomi) {
    chosen = autoKomiMax;
    found = true;
  } else {
    chosen = 0;
    for (int j = nbBins - 2; j >= 0; j--) {
      running += scoreDistributionSum[j];
      const double value = autoKomiMin + j - 1;
      if (running / total > winLimitIncreaseKomi || (value <= 0 && running / total > winLimitDecreaseKomi)) {
        chosen = j == 0 ? autoKomiMin : value;
        found = true;
        break;
      }
    }
  }
  // When no bin qualifies (a limit of 1 or more) the modifier keeps its value.
  if (found)
    autoKomiModifier.store(root.isBlacksTurn() ? chosen : -chosen, std::memory_order_relaxed);
  // Every 50 modification periods, the normalised distribution and the modifier are printed.
  if (autoKomiIterations % (50 * iterationsBeforeModifyKomi) == 0) {
    std::vector<double> normalised(scoreDistributionSum);
    for (double& x : normalised)
      x /= total;
    GoTools::printVector(normalised);
    GoTools::print("autoKomiModifier %f (%i)\n", autoKomiModifier.load(), autoKomiIterations);
  }
}

} // namespace Zelk
