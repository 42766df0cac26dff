// UCTUpdator: the win-rate back-up. It turns a simulation's score into a result r in [0, 1] (by
// its mode), counts the simulation on every path node and adds r, seen from each node's side to
// play, and its square to the node's result sums. Base of UCTUpdatorGlobal. Ownership and
// threads as for every TreeUpdator: settings only, node cells changed by atomic operations;
// update resizes the last node's value array, so it serves back-ups that run one at a time.
#pragma once

#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/treeupdator_zk.h"

namespace Zelk {

class UCTUpdator : public TreeUpdator
{
public:
  // --- construction --------------------------------------------------------------------------

  // Asserts mode -1..2 ("mode==0 || mode==1 || mode==2 || mode==-1") and discountBeta in [0, 1].
  UCTUpdator(double discountBeta, int mode, int meanIndex, int varianceIndex, int reorder);
  // For the player builder: why these settings cannot build a UCTUpdator, or null.
  static const char* configurationError(double discountBeta, int mode);
  UCTUpdator* clone() const override { return new UCTUpdator(*this); }

  // --- back-up -------------------------------------------------------------------------------

  // Asserts a non-empty path; sizes the last node (virtual nodeValueInitiation), counts the path,
  // then meanAndVarianceUpdate with the normalised result.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Three value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Stores the mode as given: below -1 it normalises as mode 0, above 2 as mode 2.
  void changeMode(int newMode) override { mode = newMode; }
  // Requires 0 <= score <= scoreMax. discountBeta 1: every node gains c and c squared in the two
  // cells (c = score where black is to play, scoreMax - score elsewhere). Below 1: only the mean
  // cell, which becomes n times the discounted mean of the node's results (n its count, already
  // raised for this simulation).
  void meanAndVarianceUpdate(const NodeSequence& currentSequence, double score, double scoreMax);

  // --- results -------------------------------------------------------------------------------

  // The result of score against komi on a height x width board under mode (N = 2*height*width):
  // -1: e = (score-komi)/N, 0.95+0.05e for e > 0 else 0.05+0.05e, clamped to [0, 1];
  // 0: score/N+0.5 clamped to [0, 1]; 1: 1 when score/N+0.5 > komi/N+0.5 else 0; 2: score in [0, 1], else 0.5.
  // Modes 0..2 read a score of -1000 or less as a ready result offset by -10000.
  static double normalisedResult(int mode, double score, double komi, int height, int width);
  // The result of the research back-ups, which have no offset rule (N = 2*height*width): mode 0
  // score/N+0.5 clamped to [0, 1]; any other mode 1 when score/N+0.5 > komi/N+0.5, else 0.
  static double researchResult(int mode, double score, double komi, int height, int width);
  // What a node adds for result score out of scoreMax: score where black is to play, scoreMax -
  // score elsewhere.
  static inline double sideToPlayValue(const GobanNode* node, double score, double scoreMax);
  // Asserts 0 <= score <= scoreMax ("score >= 0.", then "score <= scoreMax").
  static void checkResultRange(double score, double scoreMax);
  // Asserts that node's value array holds cells meanIndex and varianceIndex.
  static inline void checkCells(const GobanNode* node, int meanIndex, int varianceIndex);
  // Cell meanIndex of node gains c and cell varianceIndex c squared (asserts both cells exist).
  static void addResult(GobanNode* node, int meanIndex, int varianceIndex, double c);

  // --- data ----------------------------------------------------------------------------------

  NumberOfSimulationUpdator numberOfSimulationUpdator; // counts simulations, with the reorder flag
  int meanIndex;       // value cell of the result sum (1 in every builder)
  int varianceIndex;   // value cell of the square sum (2 in every builder)
  int mode;            // score normalisation, -1..2 at construction
  double discountBeta; // 1: plain sums; below 1: discounted mean in the mean cell
};

inline void UCTUpdator::checkCells(const GobanNode* node, int meanIndex, int varianceIndex)
{
  ZK_ASSERT_MSG(meanIndex >= 0 && meanIndex < node->nodeValue().size() && varianceIndex >= 0 &&
                    varianceIndex < node->nodeValue().size(),
                "value cell outside the node's array");
}

inline double UCTUpdator::sideToPlayValue(const GobanNode* node, double score, double scoreMax)
{
  return node->isBlackToPlay ? score : scoreMax - score;
}

} // namespace Zelk
