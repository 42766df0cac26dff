// NegaMaxUpdator: the tree-search player's default back-up. It counts the simulation, adds the
// signed result (+1 black wins by board score, else -1) to every node's sums, writes it into the
// last node's cell 0 and gives every other path node its negamax value in cell 0.
// Ownership and threads as for every TreeUpdator; cell 0 of a child may be read while another
// back-up writes it (either value is acceptable).
#pragma once

#include "tree/treeupdator_zk.h"

namespace Zelk {

class NegaMaxUpdator : public TreeUpdator
{
public:
  NegaMaxUpdator();
  NegaMaxUpdator* clone() const override { return new NegaMaxUpdator(*this); }

  // Sizes the last node, counts the path, backs up x = +1 (score > 0) or -1 into cells 1 and 2
  // and the last node's cell 0, then sets cell 0 of nodes size-2 .. 0 by updateNegaMaxValue.
  // The komi is not used.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // nodeValueSize cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Cell 0 of node: its mean cell 1 / count below 10*height*width simulations; otherwise minus the
  // smallest of 10000000 and its children's cell 0, or -10000000 without children.
  static void updateNegaMaxValue(GobanNode* node);

  NumberOfSimulationUpdator numberOfSimulationUpdator; // reorder 0
  MeanAndVarianceUpdator meanAndVarianceUpdator;       // cells 1 and 2
  LastNodeUpdator lastNodeUpdator;                     // cell 0
  int nodeValueSize;                                   // value cells given to a node: 3
};

} // namespace Zelk
