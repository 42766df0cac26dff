// MoveSelectorGlobal: prior score of a location (fast board and Goban forms, kept per node), the
// RAVE weight and the tree rate asked by all-moves-as-first back-ups.
#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "players/scoreevaluator_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

// A kept score at or below this is absent.
constexpr float absentLimit = -5.0f;

} // namespace

// Returns the stored score for loc, or -10, meaning absent, until the node reaches
// keepBonusNbSimulations. The first call after that allocates the store with every cell set to
// -10.
double MoveSelectorGlobal::keptValue(GobanNode* node, Location loc)
{
  // -10 lies below absentLimit (-5), so callers treat this as no stored score and compute one.
  if (keepBonusNbSimulations > node->numberOfSimulation())
    return -10.0;
  VectorMemoryPool<float>& kept = node->interestingMoveValues;
  const int cells = (GobanNode::height + 2) * (GobanNode::width + 2);
  if (kept.size() == 0) {
    kept.resize(cells);
    for (int i = 0; i < cells; i++)
      kept[i] = -10.0f;
  }
  ZK_ASSERT(loc >= 0 && loc < kept.size());
  return kept[loc];
}

// Scores a move on the fast board: self-atari -1, the atari-saving move near the last move 3, a
// pattern match 1, anything else 0. The score is stored unless this thread's worker writes
// nothing.
double MoveSelectorGlobal::fastInterestingMoveValue(GobanNode* node, const Goban& goban, FastBoard* board,
                                                    Location loc, int numThread, Location* savingMove)
{
  const bool keeps = !perThread[numThread].writesNothing;
  if (keeps) {
    const double kept = keptValue(node, loc);
    if (kept > absentLimit)
      return kept;
  }
  ZK_ASSERT(board);
  // The caller keeps savingMove across calls; a negative value means it has not been searched yet.
  if (*savingMove < 0)
    *savingMove = board->getAtariSavingMoveNearLastMove(numThread);
  double score;
  if (board->isSelfAtari(loc, numThread) != 0)
    score = -1.0;
  else if (loc == *savingMove)
    score = 3.0;
  else if (board->isInterestingByPattern(loc))
    score = 1.0;
  else
    score = 0.0;
  if (!keeps) // another worker may be filling the kept scores
    return withTerritoryPenalty(node, loc, score);
  return saveValueForInterestingMoveValue(node, goban, loc, score);
}

// Scores a move by interestingMoveMode through an ordered ladder where the first test that fires
// decides. In mode 8, for example, a self-atari that also puts a string in atari scores 0.9, not
// -1.
double MoveSelectorGlobal::interestingMoveValue(GobanNode* node, const Goban& goban, const Location& loc)
{
  const int m = interestingMoveMode;
  // Mode 1 with an evaluator returns the value at index row * width + column on black's turn and 0
  // on white's, and bypasses the stored scores.
  if (m == 1 && priorEvaluator) {
    if (!goban.isBlacksTurn())
      return 0;
    const std::vector<double> values = priorEvaluator->evaluateAll(goban, nullptr);
    const int index = goban.row(loc) * goban.widthOfGoban + goban.column(loc);
    ZK_ASSERT(index >= 0 && index < (int)values.size());
    return values[index];
  }
  const double kept = keptValue(node, loc);
  if (kept > absentLimit)
    return kept;
  return saveValueForInterestingMoveValue(node, goban, loc, [&]() -> double {
    if (m == 2 && goban.isEatingMove(loc))
      return 1.0;
    if (m == 8) {
      if (goban.isSelfAtari(loc))
        return goban.getAtariMoveTarget(loc) != 0 ? 0.9 : -1.0;
      if (goban.saveStringOnAtari() == loc)
        return 3.0;
      return goban.isInterestingMoveBy3x3Pattern(loc, false) ? 1.0 : 0.0;
    }
    if (goban.isSelfAtari(loc))
      return -1.0;
    if (m == 11 || m == 12) {
      if (goban.saveStringOnAtari() == loc)
        return 3.0;
      return goban.isInterestingMoveBy3x3Pattern(loc, m == 12) ? 1.0 : 0.0;
    }
    if (m == 4 && goban.hasLessLibertiesThanAdjacentEnemy(loc))
      return 0.0;
    if (m == 3 && goban.isEatingMove(loc))
      return 1.0;
    if (m == 13 && goban.getKoLocation() != 0 && goban.getAtariMoveTarget(loc) != 0)
      return 10.0;
    // Above 9999, t = m - 10000 and c is 1 for a capture. With m = 10000 a capture scores 1^p + 1
    // = 2, and a non-capture 0^p + 1 = 1 for a positive power.
    if (m > 9999) {
      const int t = m - 10000;
      const int c = goban.isCaptureMove(loc) ? 1 : 0;
      if (t <= c)
        return std::pow(double(c - t), powForLogReplacement) + 1.0;
    }
    // Mode 7 skips the atari bonus and falls through to the later tests.
    if (m != 7 && goban.getAtariMoveTarget(loc) != 0)
      return 1.0;
    if (m == 6)
      return 0.0;
    if (goban.saveStringOnAtari() == loc)
      return 2.0;
    if (m == 5)
      return 0.0;
    if (m == 100 && goban.isSavingStoneMove(loc))
      return 3.0;
    if (goban.isOnBorder(loc) && goban.isYoseOnSide(loc, -1))
      return 1.0;
    if (goban.isHanePattern(loc) || goban.isCutPattern(loc))
      return 1.0;
    if (m == 10 && goban.capturesLoneStone(loc))
      return 1.0;
    if (m == 101)
      return 1.0; // the playout policy's weighted pattern value does not enter the score
    return 0.0;
  }());
}

// Finds an ancestor with statistics rows; asserts that the updator keeps end territories.
GobanNode* MoveSelectorGlobal::territoryAncestor(GobanNode* node) const
{
  const UCTUpdatorGlobal* global = updator();
  ZK_ASSERT_MSG(global && global->getUseEndTerritories(), "updator()->getUseEndTerritories()");
  return global->firstAncestorWithStats(node, 0, 10);
}

double MoveSelectorGlobal::territoryPenalty(GobanNode* ancestor, Location loc) const
{
  const NodeStats& rows = ancestor->getStats();
  const double share = rows.load(0, loc) / (rows.load(0, 0) + 1e-10);
  return territoriesLimit * std::pow(std::fabs(share - 0.5), powTerritoriesBonus);
}

// Applies the territory penalty, then stores the result only if the node's store is allocated
// large enough; otherwise it only returns the result.
double MoveSelectorGlobal::saveValueForInterestingMoveValue(GobanNode* node, const Goban&, Location loc,
                                                            double value)
{
  value = withTerritoryPenalty(node, loc, value);
  VectorMemoryPool<float>& kept = node->interestingMoveValues;
  if (kept.size() > loc)
    kept[loc] = float(value);
  return value;
}

double MoveSelectorGlobal::withTerritoryPenalty(GobanNode* node, Location loc, double value)
{
  if (interestingMoveMode == 1000)
    if (GobanNode* ancestor = territoryAncestor(node))
      value -= territoryPenalty(ancestor, loc);
  return value;
}

// With bias >= 0, beta = na / (na + nt + 4b^2 nt na); b = 0 with na = nt = 100 gives 0.5. A
// negative bias switches to variance estimates, each capped at 0.25, and the bias enters only
// squared.
double MoveSelectorGlobal::computeBeta(double amafRate, double amafCount, double treeRate, double treeCount) const
{
  const double b = bias;
  if (b >= 0) {
    const double denominator = amafCount + treeCount + 4 * b * b * treeCount * amafCount;
    return denominator > 0 ? amafCount / denominator : 0;
  }
  const double vA = std::min(0.25, amafRate * (1 - amafRate) + 1 / std::sqrt(amafCount + 1));
  const double vT = std::min(0.25, treeRate * (1 - treeRate) + 1 / std::sqrt(treeCount + 1));
  const double denominator = vT * amafCount + vA * treeCount + b * b * amafCount * treeCount;
  return denominator > 0 ? vT * amafCount / denominator : 0;
}

// The weight is passed by value to the updator's prediction, so this call never changes *weight.
double MoveSelectorGlobal::amafUpdateValue(GobanNode* node, GobanNode* child, Location loc, double* weight)
{
  return UCTUpdatorGlobal::predictedAmafValue(node, child, loc, *weight);
}

} // namespace Zelk
