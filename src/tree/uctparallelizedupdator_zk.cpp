// UCTParallelizedUpdator: the checked merge of a batch of remote results along a path.
#include "tree/uctparallelizedupdator_zk.h"

#include <mutex>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

UCTParallelizedUpdator::UCTParallelizedUpdator(int meanIndex, int varianceIndex)
    : meanIndex(meanIndex), varianceIndex(varianceIndex), resultSumBlack(0), squareSumBlack(0), resultSumWhite(0),
      squareSumWhite(0), nbSimulations(0)
{
}

void UCTParallelizedUpdator::init(double blackSum, double whiteSum, double blackSquareSum, double whiteSquareSum,
                                  int count)
{
  // Black and white sums are kept apart because each node takes the sums for its own side to play.
  // The simulation count is shared by both colours.
  resultSumBlack = blackSum;
  resultSumWhite = whiteSum;
  squareSumBlack = blackSquareSum;
  squareSumWhite = whiteSquareSum;
  nbSimulations = count;
}

void UCTParallelizedUpdator::update(GoGameTree&, const NodeSequence& currentSequence, const Goban&, double, double)
{
  updateFromBatch(currentSequence);
}

void UCTParallelizedUpdator::nodeValueInitiation(GobanNode* node)
{
  // A node of the main search carries its all-moves-as-first cells after the first three: they
  // stay, so the array only ever grows here.
  std::lock_guard<std::mutex> lock(node->mutex());
  // The size test and the resize run under the node's mutex, so no other holder of that mutex can
  // come between them.
  if (node->nodeValue().size() < 3)
    sizeValueArray(node, 3);
}

bool UCTParallelizedUpdator::meanAndVarianceCheck(double n, double s, double q)
{
  // For n 4, s 3, q 3 the variance is 0.75 - 0.5625 = 0.1875, which passes. For s 3, q 2 it is 0.5
  // - 0.5625, which fails: results in [0, 1] cannot have a square sum below s*s/n.
  const double variance = q / n - s * s / (n * n);
  // Comparisons written so that a NaN (0/0 on an empty node) passes.
  return !(s < 0) && !(s > n) && !(q < 0) && !(variance < 0);
}

bool UCTParallelizedUpdator::updateFromBatch(const NodeSequence& currentSequence)
{
  const int size = currentSequence.size();
  ZK_ASSERT(size > 0);
  // The last node is sized before the check loop, so a freshly added leaf passes the cell test.
  nodeValueInitiation(currentSequence[size - 1]);

  for (int i = 0; i < size; i++) {
    GobanNode* node = currentSequence[i];
    const int cells = node->nodeValue().size();
    if (meanIndex < 0 || varianceIndex < 0 || meanIndex >= cells || varianceIndex >= cells) {
      GoTools::print("Warning: cluster batch dropped: node %i of %i has %i value cells\n", i, size, cells);
      return false;
    }
    const double n = node->numberOfSimulation();
    const double s = node->valueAt(meanIndex);
    const double q = node->valueAt(varianceIndex);
    const double addedS = node->isBlackToPlay ? resultSumBlack : resultSumWhite;
    const double addedQ = node->isBlackToPlay ? squareSumBlack : squareSumWhite;
    // If neither the node nor the batch has simulations, after is 0 and the batch is rejected
    // here. The statistics check alone would let the resulting 0/0 NaN pass.
    const double after = n + nbSimulations;
    // Take a black-to-play node with n 10, s 6, q 6 and a batch of 4 with black sum 3 and black
    // square sum 3. Before: 0.6 - 0.36 >= 0. After: n 14, s 9, q 9, and 9/14 - 81/196 ≈ 0.23, so
    // the batch merges.
    if (!(after > 0) || !meanAndVarianceCheck(n, s, q) || !meanAndVarianceCheck(after, s + addedS, q + addedQ)) {
      GoTools::print("Warning: cluster batch dropped: node %i of %i would be inconsistent: %i/%i, %f, %f, %f, %f, "
                     "sum %f, square sum %f\n",
                     i, size, nbSimulations, int(n), resultSumBlack, resultSumWhite, squareSumBlack, squareSumWhite,
                     s, q);
      return false;
    }
  }

  // Counts are raised along the whole path before any sum changes, so the assertion in
  // updateNbSimulations fires before any cell is written.
  updateNbSimulations(currentSequence);
  for (int i = 0; i < size; i++) {
    GobanNode* node = currentSequence[i];
    // Each node receives the batch sums for its own side to play, narrowed to float.
    node->addResultAndSquare(meanIndex, varianceIndex, float(node->isBlackToPlay ? resultSumBlack : resultSumWhite),
                             float(node->isBlackToPlay ? squareSumBlack : squareSumWhite));
  }
  return true;
}

void UCTParallelizedUpdator::updateNbSimulations(const NodeSequence& currentSequence)
{
  for (int i = 0; i < currentSequence.size(); i++) {
    currentSequence[i]->addNumberOfSimulation(nbSimulations);
    // The assertion runs after adding. A negative nbSimulations passes as long as the count stays
    // above 0.
    ZK_ASSERT(currentSequence[i]->numberOfSimulation() > 0);
  }
}

} // namespace Zelk
