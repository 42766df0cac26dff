// TreeUpdator: the back-up strategy that writes the result of one simulation into the nodes of
// its path, and the three single-purpose strategies that others embed (simulation counts, signed
// result sums, the last node's value). A strategy is passed by pointer and each keeper owns its
// own clone(). One object serves every worker of a search: it keeps no per-call state, and node
// statistics are changed through the node's atomic operations only.
#pragma once

#include <vector>

#include "tree/nodesequence_zk.h"

namespace Zelk {

class Goban;
class GobanNode;
class GoGameTree;

class TreeUpdator
{
public:
  virtual ~TreeUpdator() = default;

  // Backs up one simulation: score is black's board score before komi, komi the komi in force;
  // goban gives the board size. Writes the statistics of the path's nodes.
  virtual void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
                      double komi) = 0;
  // Gives a node the value cells this strategy needs; the base does nothing.
  virtual void nodeValueInitiation(GobanNode* node);
  // A new strategy of the same class and settings, owned by the caller.
  virtual TreeUpdator* clone() const = 0;
  // Selects the score normalisation; strategies without modes end the process (assertion "0").
  virtual void changeMode(int mode);
  // values resized to the node's urgency size (added cells 0.0); each board point gets 1.0 when
  // its urgency is above 0, else 0.0. Pass and border cells are left alone. Asserts a node.
  virtual void initializeMoveValues(int mode, GobanNode* node, std::vector<double>& values) const;

  // Resizes node's value array to exactly n cells: kept cells copied, new cells 0; an array that
  // already has capacity n only changes its size. The replaced array goes back to the float pool.
  static void sizeValueArray(GobanNode* node, int n);

protected:
  TreeUpdator() = default;
  TreeUpdator(const TreeUpdator&) = default;
  TreeUpdator& operator=(const TreeUpdator&) = default;
};

// Counts one simulation on every node of the path; reorder 1 also keeps each path node's
// children ordered by simulations, which moves child links: only where back-ups run one at a
// time (the classic scheme, under the player's tree lock). score and komi are not used.
class NumberOfSimulationUpdator : public TreeUpdator
{
public:
  explicit NumberOfSimulationUpdator(int reorder) : reorder(reorder) {}
  // Every path node's count grows by 1; then, with reorder 1, node i+1 is moved left among the
  // children of node i past the run of less-visited children before it.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  NumberOfSimulationUpdator* clone() const override { return new NumberOfSimulationUpdator(*this); }

  int reorder; // 1: keep children ordered by simulations; any other value: leave the order alone
};

// Signed sums of an unnormalised score: +score where black is to play, -score elsewhere.
class MeanAndVarianceUpdator : public TreeUpdator
{
public:
  MeanAndVarianceUpdator(int meanIndex, int varianceIndex) : meanIndex(meanIndex), varianceIndex(varianceIndex) {}
  // Every path node: cell meanIndex gains +score (black to play) or -score; cell varianceIndex
  // gains score squared.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  MeanAndVarianceUpdator* clone() const override { return new MeanAndVarianceUpdator(*this); }

  int meanIndex;     // value cell of the signed sum
  int varianceIndex; // value cell of the square sum
};

// Writes the score into one cell of the last node, seen from its side to play.
class LastNodeUpdator : public TreeUpdator
{
public:
  explicit LastNodeUpdator(int valueIndex) : valueIndex(valueIndex) {}
  // Asserts a non-empty path; the last node's cell valueIndex becomes +score (black to play) or -score.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  LastNodeUpdator* clone() const override { return new LastNodeUpdator(*this); }

  int valueIndex; // value cell written in the last node
};

} // namespace Zelk
