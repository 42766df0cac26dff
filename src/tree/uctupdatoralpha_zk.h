// UCTUpdatorAlpha and UCTUpdatorBeta: research back-ups whose means forget old results.
// UCTUpdatorAlpha keeps, beside the plain result sums, an exponentially weighted mean and
// variance whose step is 1/sqrt(n+1) at a node of n simulations; UCTUpdatorBeta discounts every
// cell of a node by beta before adding a result, so result sum over discounted count is a
// discounted mean. Their final choices are UCTSelectorAlpha and UCTSelectorBeta.
// Ownership and threads as for every TreeUpdator: settings only (the weight of a step lives in the
// call); UCTUpdatorBeta rewrites whole nodes, so it serves back-ups that run one at a time (the
// classic scheme's tree lock), as the tree policies that read these cells require.
#pragma once

#include "tree/treeupdator_zk.h"

namespace Zelk {

class UCTUpdatorAlpha : public TreeUpdator
{
public:
  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1").
  UCTUpdatorAlpha(double alpha, int mode, int meanIndex, int varianceIndex, int alphaMeanIndex,
                  int alphaVarianceIndex);
  UCTUpdatorAlpha* clone() const override { return new UCTUpdatorAlpha(*this); }

  // r by the research normalisation; sizes the last node; meanAndVarianceUpdate(path, r, 1).
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Five value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Requires 0 <= score <= scoreMax. Every node, root first, with n its count before this result,
  // w = 1/sqrt(n+1) and c the side-to-play value: the plain sums gain c and c squared; the weighted
  // mean m becomes (1-w)m + wc and the weighted variance (1-w)v + w(c-m)^2 (m before this step);
  // then the count grows by 1.
  void meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax);

  double alpha;           // the option's value, stored and copied; no result depends on it
  int meanIndex;          // value cell of the result sum
  int varianceIndex;      // value cell of the square sum
  int alphaMeanIndex;     // value cell of the weighted mean
  int alphaVarianceIndex; // value cell of the weighted variance
  int mode;               // 0: linear result, 1: win or loss against komi
};

class UCTUpdatorBeta : public TreeUpdator
{
public:
  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1").
  UCTUpdatorBeta(double beta, int mode, int betaMeanIndex, int betaVarianceIndex, int betaSumExpIndex);
  UCTUpdatorBeta* clone() const override { return new UCTUpdatorBeta(*this); }

  // r by the research normalisation; asserts a non-empty path ("currentSequence.size() > 0");
  // sizes the last node; meanAndVarianceUpdate(node, r, 1) on every node, root first.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Asserts a node ("node"); four value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Asserts 0 <= score <= scoreMax, a node of at least 4 cells and the three cells inside it.
  // Every cell from 1 on is multiplied by beta; then the mean cell gains the side-to-play value c,
  // the variance cell c squared and the discounted count cell 1; the node's count grows by 1.
  void meanAndVarianceUpdate(GobanNode* node, double score, double scoreMax);

  double beta;           // discount of a node's cells at each result through it
  int betaMeanIndex;     // value cell of the discounted result sum
  int betaVarianceIndex; // value cell of the discounted square sum
  int betaSumExpIndex;   // value cell of the discounted count
  int mode;              // 0: linear result, 1: win or loss against komi
};

} // namespace Zelk
