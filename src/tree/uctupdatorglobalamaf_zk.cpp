// UCTUpdatorGlobal: the classic all-moves-as-first walks. One step (amafStep) serves updateNew,
// updateAMAF2 and the formulas that weight it (4, 5) or count the simulation themselves (6);
// the playout-record rules of formulas 0 and 1.
#include <cstdlib>

#include "foundations/assert_zk.h"
#include "tree/amafcells_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace AmafCells;

// Index of the node each walk starts from: the last node of the path, or the one above it when
// useMemoryEco() is on. A path of 5 nodes gives 4, or 3 with memory economy. An empty path gives
// -1 or -2, so the callers' loops on f >= 0 run no step.
int UCTUpdatorGlobal::deepestWalked(const NodeSequence& currentSequence) const
{
  return currentSequence.size() - 1 - (useMemoryEco() ? 1 : 0);
}

// Credits node f first with the tree moves played below it, then with its side's playout moves.
// Credit gives the value and weight for each kind and says whether playout moves are stamped. With
// markPlayout false, as every caller here passes, a location repeated in the playout record is
// credited at each repetition.
void UCTUpdatorGlobal::amafStep(int f, const NodeSequence& currentSequence,
                                const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                const std::vector<int>& treeMoves, const Credit& credit, bool checked) const
{
  GobanNode* node = currentSequence[f];
  checkFullArrays(node);
  const int n = nbLocations();
  ZK_ASSERT_MSG((int)moveStamps.size() >= n, "stamp array smaller than the board");
  ZK_ASSERT_MSG((int)treeMoves.size() == currentSequence.size(), "one tree move per path node");
  setPassCells(node);
  // Each step takes a fresh counter c, and a location is taken in this step only when its stamp is
  // c + 1. Stamps left by earlier steps are at most the old c + 1, which is c - 2. For example,
  // the counter goes from 12 to 15, and a location stamped 13 by the previous step reads as free.
  // Cell 0 holds the counter, so no location stamp ever lives there.
  const int c = (moveStamps[0] += 3);
  const bool black = node->isBlackToPlay;
  GobanUrgency& urgency = node->nodeUrgency();

  // Later tree moves: each location once, at its first occurrence, credited when the node's side
  // played it.
  for (int k = f + 1; k < (int)treeMoves.size(); k++) {
    const int location = treeMoves[k];
    // A zero entry carries no location and is neither stamped nor credited.
    if (location == 0)
      continue;
    ZK_ASSERT_MSG(location > 0 && location < n, "tree move outside the board");
    // Only the first occurrence of a location below f counts; a later repeat is ignored.
    if (moveStamps[location] > c)
      continue;
    // The stamp is set even when the move is not credited, so the playout loop skips any location
    // played in the tree below f, whichever side played it.
    moveStamps[location] = c + 1;
    // treeMoves[k] is taken as played by the side to move at node k - 1. Locations the node's
    // urgency holds at zero or below are never credited.
    if (currentSequence[k - 1]->isBlackToPlay == black && urgency.load(location) > 0) {
      add(node, location, credit.treeValue, credit.treeWeight);
      if (checked)
        checkWins(node, location);
    }
  }

  // Playout moves of the node's side that did not occur in the tree after it.
  for (int e : playoutMoves) {
    // The sign of a playout entry gives its colour: positive is black. The other side's entries
    // are skipped.
    if ((e > 0) != black)
      continue;
    const int location = std::abs(e);
    ZK_ASSERT_MSG(location > 0 && location < n, "playout record entry outside the board");
    if (urgency.load(location) <= 0 || moveStamps[location] > c)
      continue;
    if (checked)
      checkedAdd(node, location, credit.playoutValue, credit.playoutWeight);
    else
      add(node, location, credit.playoutValue, credit.playoutWeight);
    // Stamping here would let each location earn playout credit once per step.
    if (credit.markPlayout)
      moveStamps[location] = c + 1;
  }
  // In checked mode the square sum is verified once per node, after all its adds.
  if (checked)
    checkSquareSum(node);
}

// --- formula 0 (updateAMAF2) and its two-score form --------------------------------------------

void UCTUpdatorGlobal::updateAMAF2(GoGameTree&, const NodeSequence& currentSequence, const Goban&, double result,
                                   const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                   std::vector<int>&, const std::vector<int>& treeMoves)
{
  // The walk climbs from the deepest node towards the root, covering at most
  // treeDepthAllAtFirstLimit nodes. With a limit of 3 on a 6-node path without memory economy, f
  // takes 5, 4, 3.
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    const double v = sideView(currentSequence[f], result);
    // The same value and weight 1 go to tree and playout moves, and playout moves are not stamped.
    amafStep(f, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{v, 1, v, 1, false}, true);
  }
}

void UCTUpdatorGlobal::updateAMAF2TwoScores(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban,
                                            double result, double, const FastSmallVector<int, true>& playoutMoves,
                                            std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                                            const std::vector<int>& treeMoves)
{
  // The second score is dropped; only result reaches formula 0.
  updateAMAF2(tree, currentSequence, goban, result, playoutMoves, moveStamps, descentRecord, treeMoves);
}

// --- schemes 1 and 2 ---------------------------------------------------------------------------

void UCTUpdatorGlobal::updateNew(MoveSelectorGlobal*, GoGameTree&, const NodeSequence& currentSequence, const Goban&,
                                 double score, double komi, const FastSmallVector<int, true>& playoutMoves,
                                 std::vector<int>& moveStamps, std::vector<int>&, const std::vector<int>& treeMoves)
{
  // A tie counts as a loss for black: score 7.5 with komi 6.5 gives 1, and score 6.5 gives 0.
  const double blackResult = score > komi ? 1.0 : 0.0;
  ZK_ASSERT_MSG(updateFormula == 0, "updateFormula==0");
  ZK_ASSERT_MSG(getAvoidAMAFPreventInTree() == 1, "getAvoidAMAFPreventInTree()==1");
  const int size = currentSequence.size();
  // Under memory economy the last node is left out of the walk but is still flagged as not up to
  // date.
  if (useMemoryEco() && size > 0)
    currentSequence[size - 1]->upToDate.store(false, std::memory_order_relaxed);
  // Returning here also skips the stamp reset below.
  if (treeDepthAllAtFirstLimit <= 0 || deepestWalked(currentSequence) < 0)
    return;
  // Stamps only compare with the counter: restarting both at 0 keeps every rule intact.
  if (moveStamps[0] > stampLimit)
    resetMoveStamps(moveStamps);
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    GobanNode* node = currentSequence[f];
    const double v = sideView(node, blackResult);
    // This is the unchecked form: no win or square-sum checks run, and node arrays are not checked
    // before the adds.
    amafStep(f, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{v, 1, v, 1, false}, false);
    // Each walked node is flagged after its credits, not before.
    node->upToDate.store(false, std::memory_order_relaxed);
  }
}

// --- formula 5 ---------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAF4(MoveSelectorGlobal*, GoGameTree&, const NodeSequence& currentSequence,
                                   const Goban&, double score, double komi,
                                   const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                   std::vector<int>&, const std::vector<int>& treeMoves)
{
  const double result = score > komi ? 1.0 : 0.0;
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    const double v = sideView(currentSequence[f], result);
    // Tree moves carry weight lambdaForAMAF and playout moves weight 1.
    amafStep(f, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{v, lambdaForAMAF, v, 1, false}, true);
  }
}

// --- formula 4 ---------------------------------------------------------------------------------

double UCTUpdatorGlobal::predictedAmafValue(GobanNode* node, GobanNode* child, int move, double& weight)
{
  // Returns -1 for a move the node's urgency holds below 1e-10, and leaves weight untouched in
  // that case. Otherwise the rate is 1 - valueAt(1) / n of the child, or 0.5 without a child or
  // simulation. For example, a child with 20 simulations and valueAt(1) of 12 gives 0.4.
  if (node->nodeUrgency().load(move) < 1e-10)
    return -1;
  double rate = 0.5;
  if (child) {
    const int n = child->numberOfSimulation();
    if (n > 0)
      rate = 1 - child->valueAt(1) / n;
  }
  weight = 1.0;
  return rate;
}

void UCTUpdatorGlobal::updateAMAF3(MoveSelectorGlobal* moveSelector, GoGameTree&, const NodeSequence& currentSequence,
                                   const Goban&, double result, const FastSmallVector<int, true>& playoutMoves,
                                   std::vector<int>& moveStamps, std::vector<int>&, const std::vector<int>& treeMoves)
{
  ZK_ASSERT_MSG(moveSelector, "moveSelector");
  const int size = currentSequence.size();
  // m is the number of nodes the walk can reach, so f starts at m - 1.
  const int m = deepestWalked(currentSequence) + 1;
  // Successors corrected in the first pass, which therefore lose this result in the second.
  thread_local std::vector<char> corrected;
  // One flag per path index; the thread_local buffer is reused across calls.
  corrected.assign(size, 0);
  // w weights the playout credit as 1, then lambdaForAMAF2, then its square, and so on. previous
  // is the prediction made one step deeper, 0.5 before the first step.
  double w = 1.0, previous = 0.5;
  for (int f = m - 1, done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    GobanNode* node = currentSequence[f];
    checkFullArrays(node);
    setPassCells(node);
    double weight = 1.0;
    GobanNode* successor = f + 1 < size ? currentSequence[f + 1] : nullptr;
    const int move = successor ? treeMoves[f + 1] : 0;
    const double predicted = predictedAmafValue(node, successor, move, weight);
    // A node below m - 2 with more than 10 simulations corrects its successor, unless the move
    // is one the node excludes (no prediction) or the successor has no simulation to rescale.
    if (f < m - 2 && node->numberOfSimulation() > 10 && predicted > -1 && successor->numberOfSimulation() > 0) {
      // f < m - 2 keeps f + 1 at most size - 2, so the successor exists here.
      const double n = successor->numberOfSimulation();
      const double sum = successor->valueAt(meanIndex);
      // The mean sum is shifted by the prediction gap and scaled to n + 1 simulations. For
      // example, with n 4, sum 2, previous 0.5, predicted 0.4 and weight and coefficient 1, the
      // result is (2 - 0.1) * 5 / 4 = 2.375.
      successor->setValueAt(meanIndex,
                            float((sum - (1 - previous - predicted) * weight * coefForTerritoryScore) * (n + 1) / n));
      corrected[f + 1] = 1;
    }
    const double v = sideView(node, result);
    amafStep(f, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{v, 1, v, w, false}, true);
    w *= lambdaForAMAF2;
    // An excluded move passes 0.5 upward, as at the start.
    previous = predicted > -1 ? predicted : 0.5;
  }
  // The plain back-up adds this simulation to every node next: a corrected successor loses it
  // here, so its mean becomes the corrected one.
  for (int j = 1; j < size; j++) {
    if (!corrected[j])
      continue;
    GobanNode* successor = currentSequence[j];
    const double x = sideView(successor, result);
    // Taken out: sum before square (see addResultAndSquare).
    successor->addToValue(meanIndex, float(-x));
    successor->addToValue(varianceIndex, float(-x * x));
  }
}

// --- formula 6 ---------------------------------------------------------------------------------

void UCTUpdatorGlobal::updateAMAF5(GoGameTree&, const NodeSequence& currentSequence, const Goban&, double result,
                                   const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                                   std::vector<int>&, const std::vector<int>& treeMoves)
{
  const int size = currentSequence.size();
  // With memory economy the last node is not walked, but it is sized and counts this simulation
  // here.
  if (useMemoryEco() && size > 0) {
    sizeLastNode(currentSequence);
    GobanNode* last = currentSequence[size - 1];
    last->addNumberOfSimulation(1);
    last->addToValue(meanIndex, float(sideView(last, result)));
  }
  bool fullWalk = false;
  // The walk stops at the first node with more than 10 simulations, counted before this one. A
  // node with exactly 10, or a path of at most 3 nodes, lets the rest of the walk go on to the
  // limit. For example, deepest-first counts 4, 10, 50 are all updated, while 4, 11, 50 updates
  // only the first.
  for (int k = deepestWalked(currentSequence), done = 0; k >= 0 && done < treeDepthAllAtFirstLimit; k--, done++) {
    GobanNode* node = currentSequence[k];
    const int n = node->numberOfSimulation();
    if (n == 10 || size <= 3)
      fullWalk = true;
    else if (!fullWalk && n > 10)
      break;
    const double o = sideView(node, result);
    // The simulation is counted and its value added before the AMAF credits of this node.
    node->addNumberOfSimulation(1);
    node->addToValue(meanIndex, float(o));
    amafStep(k, currentSequence, playoutMoves, moveStamps, treeMoves, Credit{o, 1, o, 1, false}, true);
  }
}

// --- formulas 0 (avoidAMAFPreventInTree 0) and 1 -----------------------------------------------

void UCTUpdatorGlobal::updatePlayoutRecord(const NodeSequence& currentSequence, double result,
                                           const FastSmallVector<int, true>& playoutMoves)
{
  // There are no stamps or tree moves here, so every playout entry, repeats included, is credited
  // at every walked node.
  const int n = nbLocations();
  double weight = 1.0;
  for (int f = deepestWalked(currentSequence), done = 0; f >= 0 && done < treeDepthAllAtFirstLimit; f--, done++) {
    GobanNode* node = currentSequence[f];
    checkFullArrays(node);
    setPassCells(node);
    for (int e : playoutMoves) {
      const int location = std::abs(e);
      ZK_ASSERT_MSG(location > 0 && location < n, "playout record entry outside the board");
      if (node->nodeUrgency().load(location) <= 0)
        continue;
      // Formula 1 credits both colours at weight 1: black entries get result and white entries get
      // 1 - result. Formula 0 credits only the node's side, with the decaying weight.
      if (updateFormula == 1)
        checkedAdd(node, location, e > 0 ? result : 1 - result, 1.0);
      else if (node->isBlackToPlay == (e > 0))
        checkedAdd(node, location, sideView(node, result), weight);
    }
    checkSquareSum(node);
    // The decay affects only formula 0; formula 1 always adds weight 1.
    weight *= lambdaForAMAF2;
  }
}

} // namespace Zelk
