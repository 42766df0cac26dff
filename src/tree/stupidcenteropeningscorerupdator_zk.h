// StupidCenterOpeningScorerUpdator: the back-up of the opening player, whose simulations are
// scored by a position evaluator: the score already is black's value in [0, 1] and is summed as
// it is. Ownership and threads as for every TreeUpdator: settings only.
#pragma once

#include "tree/treeupdator_zk.h"

namespace Zelk {

class StupidCenterOpeningScorerUpdator : public TreeUpdator
{
public:
  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1").
  StupidCenterOpeningScorerUpdator(int mode, int meanIndex, int varianceIndex);
  StupidCenterOpeningScorerUpdator* clone() const override { return new StupidCenterOpeningScorerUpdator(*this); }

  // Sizes the last node, then meanAndVarianceUpdate(path, score, 1); the komi is not used.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Three value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // A score outside [0, scoreMax] is printed ("%f\n") and ends the process. Every node's count
  // grows by 1; the mean cell gains the side-to-play value, the variance cell its square.
  void meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax);

  int meanIndex;     // value cell of the result sum
  int varianceIndex; // value cell of the square sum
  int mode;          // checked and kept; the back-up does not normalise
};

} // namespace Zelk
