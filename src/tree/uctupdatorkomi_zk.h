// UCTUpdatorKomi: the win-rate back-up in which the side to play at the root must win by
// komiDelta more points: its results are judged against komi + komiDelta for black and
// komi - komiDelta for white, whoever is to play at the root. Ownership and threads as for every
// TreeUpdator: settings only, node cells changed by atomic operations.
#pragma once

#include "tree/treeupdator_zk.h"

namespace Zelk {

class UCTUpdatorKomi : public TreeUpdator
{
public:
  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1").
  UCTUpdatorKomi(int mode, double komiDelta, int meanIndex, int varianceIndex);
  UCTUpdatorKomi* clone() const override { return new UCTUpdatorKomi(*this); }

  // With N = 2*height*width and x = score/N+0.5: mode 1 gives b = 1 when x > (komi+D)/N+0.5 and
  // w = 1 when x <= (komi-D)/N+0.5 (else 0); mode 0 the linear b = (score-komi-D)/N+0.5 and
  // w = 0.5-(score-komi+D)/N, each clamped to [0, 1]. h = b when black is to play at the root,
  // else 1-w. Sizes the last node, counts the path, meanAndVarianceUpdate(path, h, 1-h).
  // An empty path ends the process ("i<(int)nodeAddress.size()").
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Three value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Both values in [0, 1] (asserted); every node gains scoreBlack where black is to play, else
  // scoreWhite, in the mean cell and its square in the variance cell.
  void meanAndVarianceUpdate(const NodeSequence& currentSequence, double scoreBlack, double scoreWhite);

  NumberOfSimulationUpdator numberOfSimulationUpdator; // reorder 0
  int meanIndex;                                       // value cell of the result sum
  int varianceIndex;                                   // value cell of the square sum
  int mode;                                            // 0: linear results, 1: wins and losses
  double komiDelta;                                    // points the root's side must win by, beyond komi
};

} // namespace Zelk
