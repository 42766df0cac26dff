// MoveSelectorGlobal: first urgencies and priors of a new node (fast board, then Goban forms).
#include "selection/moveselectorglobal_zk.h"

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "players/scoreevaluator_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/treesettings_zk.h"

namespace Zelk {

// Gives a new node its first urgencies from the fast board. When a prior evaluator is set and
// equivalentSimulationsForInitialization is positive, the heuristic fills them; otherwise every
// point gets a flat floor or 0 according to its pattern value. Pass then gets 0.3, and for shallow
// nodes the shisho checks run last.
void MoveSelectorGlobal::initiateGobanNodeUrgencyWithFastBoard(GobanNode* node, const Goban& goban,
                                                               const FastBoard& board, const NodeSequence&,
                                                               GoGameTree* tree)
{
  const int height = GobanNode::height, width = GobanNode::width;
  // The urgency array covers the board plus a one-cell border on each side; a 19x19 board gives 21
  // * 21 = 441 cells.
  const int cells = (height + 2) * (width + 2);
  GobanUrgency& urgency = node->nodeUrgency();
  // Both sizes are printed before the assertion, so a size mismatch shows its numbers.
  if (urgency.size() != cells) {
    GoTools::print("%i %i\n", urgency.size(), cells);
    ZK_ASSERT(node->nodeUrgency().size()==(GobanNode::height+2)*(GobanNode::width+2));
  }
  // The default is set to the same 0.0001 floor that open points receive below.
  GobanUrgency::setDefaultUrgency(0.0001);
  // Clearing the flag makes the next selection recompute the node's values instead of trusting old
  // ones.
  node->upToDate.store(false, std::memory_order_relaxed);
  ZK_ASSERT_MSG(blockMode_ == 0, "block modes work only on the Goban road");

  ThreadState& state = threadState();
  const int e = equivalentSimulationsForInitialization;
  if (priorEvaluator && e > 0) {
    // The thread's prior-count discount starts at 0, so the fast-board priors count in full.
    state.priorCountDiscount = 0.0;
    const auto* heuristic = dynamic_cast<const SimpleHeuristicScoreEvaluator*>(priorEvaluator);
    ZK_ASSERT_MSG(heuristic, "the fast-board priors need a SimpleHeuristicScoreEvaluator");
    // The plain heuristic is used, with no distances, in four cases: distances are off, there is
    // no last move to measure from, a ko is active, or tenuki mode 1 applies at a node with no
    // father.
    const bool plain = useDistancesByBlock == 0 || board.lastPlayedMove == 0 || board.koLocation != 0 ||
                       (tenukiMode == 1 && node->nbFathers() == 0);
    if (plain) {
      heuristic->initialiseNodeUrgencyByFastBoard(board, node, double(e));
    } else {
      // The thread's first history-values buffer serves as scratch for the distances, so it must
      // hold one entry per location of the bordered array.
      double* distances = state.valuesForHistoryOfUpdatedNodes[0].data();
      board.computeDistancesByGroup(board.lastPlayedMove, distances);
      // Mode 2 adds the 5x5 patterns on top of the distances.
      if (useDistancesByBlock == 2)
        heuristic->initialiseNodeUrgencyByFastBoardAndDistancesAnd5x5(board, node, double(e), distances);
      else
        heuristic->initialiseNodeUrgencyByFastBoardAndDistances(board, node, double(e), distances);
    }
  } else {
    // Without priors, points whose pattern value is negative get urgency 0, and later loops skip
    // urgencies at or below 0. The value slot at 3 + location is cleared for every point.
    for (int row = 0; row < height; row++)
      for (int column = 0; column < width; column++) {
        // Board point to bordered index: on a 19-wide board, row 0 and column 0 give 1 * 21 + 1 =
        // 22.
        const Location location = (row + 1) * (width + 2) + column + 1;
        urgency.store(location, board.getPatternValue(location) >= 0 ? 0.0001f : 0.0f);
        node->setValueAt(3 + location, 0.0f);
      }
  }
  // Pass is written after the prior branches so none of them can overwrite it.
  urgency.store(PASSMOVE, 0.3f);

  // The old check covers nodes of depth at most mode - 2. The new check below reaches one level
  // deeper for the same mode value (mode - 1).
  if (shishoCheckMode != 0 && node->isDepthAtMost(shishoCheckMode - 2)) {
    ZK_ASSERT_MSG(shishoCheckMode <= 2, "InnerMCGoPlayer::shishoCheckMode<=2");
    goban.initiateNodeUrgencyForShisho(node, tree);
  }
  if (shishoCheckModeNew != 0 && node->isDepthAtMost(shishoCheckModeNew - 1)) {
    ZK_ASSERT_MSG(shishoCheckModeNew <= 2, "InnerMCGoPlayer::shishoCheckModeNew<=2");
    goban.forbidShishoMoves(node, tree);
  }
}

// While moveNumber is at most openingMoveNumber, openingMode 1 or 2 switches Goban's
// initialisation to mode 3 or 4; any other non-zero opening mode fails the assertion. Pass is put
// back to the default afterwards.
void MoveSelectorGlobal::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban)
{
  int mode = 0;
  if (openingMode != 0 && goban.moveNumber() <= openingMoveNumber) {
    if (openingMode == 1)
      mode = 3;
    else if (openingMode == 2)
      mode = 4;
    else
      ZK_ASSERT(0);
  }
  goban.initiateNodeUrgency(node, mode, nullptr);
  node->nodeUrgency().resetUrgencyToDefault(PASSMOVE);
  node->upToDate.store(false, std::memory_order_relaxed);
}

// Builds the Goban-form urgencies: the opening range may settle the node, else the block-mode or
// simple form runs. Priors then come from a per-move heuristic (modes 2, 6 and 10), from
// evaluateAll, or, without priors, from the grandfather's statistics.
void MoveSelectorGlobal::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban,
                                                  const NodeSequence& currentSequence)
{
  const int height = GobanNode::height, width = GobanNode::width;
  const int cells = (height + 2) * (width + 2);
  GobanUrgency& urgency = node->nodeUrgency();
  if (urgency.size() != cells) {
    GoTools::print("%i %i %i\n", urgency.size(), cells, goban.heightOfGoban);
    ZK_ASSERT(node->nodeUrgency().size()==(GobanNode::height+2)*(GobanNode::width+2));
  }
  GobanUrgency::setDefaultUrgency(0.0001);

  // When the opening range handles the node, it returns before pass urgency and priors are set.
  if (initiateByOpeningRange(node, goban))
    return;
  if (blockMode_ != 0)
    initiateGobanNodeUrgencyByBlockMode(node, goban, currentSequence);
  else
    initiateGobanNodeUrgency(node, goban);
  urgency.store(PASSMOVE, 0.3f);

  ThreadState& state = threadState();
  const int e = equivalentSimulationsForInitialization;
  if (priorEvaluator && e > 0) {
    // Once fewer free locations remain than stopUsingGlobal, priors are skipped and the discount
    // is set to 1.
    if (goban.freeLocationCount() < stopUsingGlobal) {
      state.priorCountDiscount = 1.0;
      return;
    }
    state.priorCountDiscount = 0.0;
    // Mode 1000 subtracts a territory penalty that is read from an ancestor holding statistics.
    GobanNode* territory = interestingMoveMode == 1000 ? territoryAncestor(node) : nullptr;
    const auto* heuristic = dynamic_cast<const SimpleHeuristicScoreEvaluator*>(priorEvaluator);
    if (heuristic && (heuristic->mode == 2 || heuristic->mode == 6 || heuristic->mode == 10)) {
      for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++) {
          const Location location = (row + 1) * (width + 2) + column + 1;
          if (urgency.load(location) <= 0)
            continue;
          double h = heuristic->evaluateMoveByHeuristic(goban, location);
          if (territory)
            h -= territoryPenalty(territory, location);
          // The score is clamped into (0, 1). With h = 1.3 and e = 50, the stored urgency is 0.99
          // * 50 + 0.0001 = 49.5001.
          if (h <= 0)
            h = 0.01;
          else if (h >= 1)
            h = 0.99;
          urgency.store(location, float(h * e + 0.0001));
        }
      return;
    }
    double weight = 1.0;
    // evaluateAll may lower weight, and the thread discount becomes 1 - weight. Values are in
    // black's view, row-major, and flipped for white: 0.7 becomes 0.3.
    const std::vector<double> values = priorEvaluator->evaluateAll(goban, &weight);
    ZK_ASSERT(int(values.size()) >= height * width);
    state.priorCountDiscount = 1 - weight;
    double largest = 0;
    for (int row = 0; row < height; row++)
      for (int column = 0; column < width; column++) {
        const Location location = (row + 1) * (width + 2) + column + 1;
        if (urgency.load(location) <= 0)
          continue;
        double v = values[row * width + column];
        if (!goban.isBlacksTurn())
          v = 1 - v;
        urgency.store(location, float(e * weight * v + 0.0001));
        if (v > largest)
          largest = v;
      }
    // Border cell 3 stores the largest prior value seen over the open points.
    urgency.store(3, float(largest));
    return;
  }

  // The grandfather fallback sets urgency to c * e / a. With c = 4, a = 2 and e = 10 that gives
  // 20; a missing or non-positive c or a gives 0.5 * e = 5. Size checks guard grandfathers with
  // shorter arrays.
  GobanNode* father = node->firstFather();
  GobanNode* grandFather = father ? father->firstFather() : nullptr;
  if (!initializeByGrandFather || !grandFather)
    return;
  const int grandFatherValues = grandFather->nodeValue().size();
  for (int row = 0; row < height; row++)
    for (int column = 0; column < width; column++) {
      const Location location = (row + 1) * (width + 2) + column + 1;
      if (urgency.load(location) <= 0)
        continue;
      const float c = grandFather->nodeUrgency().size() > location ? grandFather->nodeUrgency().load(location) : 0.0f;
      const float a = grandFatherValues > 3 + location ? grandFather->valueAt(3 + location) : 0.0f;
      urgency.store(location, c > 0 && a > 0 ? float(c * e / a) : float(0.5 * e));
    }
}

} // namespace Zelk
