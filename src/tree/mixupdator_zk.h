// MixUpdator and MixUpdatorSmooth: research back-ups that move a node's value from its mean result
// towards the minimax value of its children as its simulations grow. MixUpdator switches at
// mixThreshold simulations: above it the result sums are rewritten from the best child's mean;
// MixUpdatorSmooth keeps the plain sums and blends the two into a third cell, by
// tanh(n/mixThreshold). Both walk the path from its last node up, so each node sees its child
// already updated. Ownership and threads as for every TreeUpdator: settings only; children's
// cells may be read while another back-up writes them (either value will do).
#pragma once

#include "tree/treeupdator_zk.h"

namespace Zelk {

class MixUpdator : public TreeUpdator
{
public:
  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1").
  MixUpdator(int mixThreshold, int mode, int meanIndex, int varianceIndex);
  MixUpdator* clone() const override { return new MixUpdator(*this); }

  // r by the research normalisation; sizes the last node, counts the path, then
  // meanAndVarianceUpdate(path, r, 1).
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Three value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Requires 0 <= score <= scoreMax. Every node from the last up, n its count (this simulation
  // counted): above mixThreshold, with m the smallest of scoreMax and the means of its children
  // that have simulations, the mean cell becomes (scoreMax-m)n and the variance cell
  // (scoreMax-m)^2 n; otherwise the cells gain the side-to-play value and its square.
  void meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax);

  NumberOfSimulationUpdator numberOfSimulationUpdator; // reorder 0
  int meanIndex;                                       // value cell of the result sum
  int varianceIndex;                                   // value cell of the square sum
  int mode;                                            // 0: linear result, 1: win or loss against komi
  int mixThreshold;                                    // simulations above which the minimax value rules
};

class MixUpdatorSmooth : public TreeUpdator
{
public:
  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1") and a positive threshold.
  MixUpdatorSmooth(int mixThreshold, int mode, int meanIndex, int varianceIndex, int smoothIndex);
  // Why mixThreshold cannot build a MixUpdatorSmooth (a weight outside [0, 1]), or null.
  static const char* configurationError(int mixThreshold);
  MixUpdatorSmooth* clone() const override { return new MixUpdatorSmooth(*this); }

  // r by the research normalisation; sizes the last node; meanAndVarianceUpdate(path, r, 1).
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Four value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Requires 0 <= score <= scoreMax. Every node from the last up: the count grows by 1 (n the new
  // count); the cells gain the side-to-play value and its square; with m as in MixUpdator and
  // T = tanh(n/mixThreshold) the smooth cell becomes (1-T) mean + T (scoreMax-m).
  void meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax);

  int meanIndex;     // value cell of the result sum
  int varianceIndex; // value cell of the square sum
  int smoothIndex;   // value cell of the blended value
  int mode;          // 0: linear result, 1: win or loss against komi
  int mixThreshold;  // simulations at which the blend weighs the minimax value tanh(1)
};

} // namespace Zelk
