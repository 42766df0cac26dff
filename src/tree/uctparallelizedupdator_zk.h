// UCTParallelizedUpdator: the back-up strategy that merges a batch of results computed elsewhere
// (a cluster worker's playouts) into every node of a path: the batch's simulation count into each
// node's count, its result and square sums for the colour to play into the node's two cells.
// Owned by the tree-search player that joined a cluster; init and the back-up that follows are
// one step on one thread (the player's cluster code). The merged nodes may receive concurrent
// back-ups from search workers: every change goes through the node's atomic operations.
#pragma once

#include "tree/treeupdator_zk.h"

namespace Zelk {

class UCTParallelizedUpdator : public TreeUpdator
{
public:
  // Cell indices of the result sum and the square sum (the player uses 1 and 2); empty batch.
  UCTParallelizedUpdator(int meanIndex, int varianceIndex);
  UCTParallelizedUpdator* clone() const override { return new UCTParallelizedUpdator(*this); }

  // Loads one batch, replacing the previous one. For counted wins the callers pass (black wins,
  // white wins, black wins, white wins, black + white wins).
  void init(double resultSumBlack, double resultSumWhite, double squareSumBlack, double squareSumWhite,
            int nbSimulations);
  // The interface's back-up: updateFromBatch(currentSequence); tree, board, score and komi unused.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Gives a node with fewer than 3 value cells its 3 cells (a node's larger array is kept whole).
  // Takes the node's mutex.
  void nodeValueInitiation(GobanNode* node) override;
  // Sizes the path's last node, then merges the batch into every node of the path (asserts a
  // non-empty path). The whole path is checked first: when any node would be left without
  // simulations or with statistics that are not those of results in [0, 1]
  // (meanAndVarianceCheck), nothing merges, a "Warning" line names the node and the result is false.
  bool updateFromBatch(const NodeSequence& currentSequence);
  // Adds nbSimulations to every node's count and requires every count to be positive afterwards
  // (assertion).
  void updateNbSimulations(const NodeSequence& currentSequence);

  // Whether n simulations with result sum s and square sum q are those of results in [0, 1]:
  // s >= 0, s <= n, q >= 0 and q / n - s * s / (n * n) >= 0, each failing only when definitely
  // false (a node without simulations and empty cells passes).
  static bool meanAndVarianceCheck(double n, double s, double q);

  int meanIndex;          // value cell of the result sum
  int varianceIndex;      // value cell of the square sum
  double resultSumBlack;  // batch results seen from black, added where black is to play
  double squareSumBlack;  // their squares
  double resultSumWhite;  // batch results seen from white, added where white is to play
  double squareSumWhite;  // their squares
  int nbSimulations;      // simulations of the batch
};

} // namespace Zelk
