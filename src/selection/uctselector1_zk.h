#pragma once
// UCTSelector1: the final choice at the root once the search has stopped; ranks the root's
// children by a value read from their statistics (smaller is better) and replaces a chosen pass
// by a safe move. Owned by the player; used by the main thread on a tree no worker changes.

#include "selection/moveselector_zk.h"

namespace Zelk {

class UCTSelector1 : public MoveSelector
{
public:
  // --- construction --------------------------------------------------------------------------

  // selectorMode 0 (lowest opponent win rate), 1 (lowest pessimistic bound) or 2 (most visits).
  explicit UCTSelector1(int selectorMode);
  // For the player builder at start-up: why selectorMode cannot be used as the final choice, or
  // null. updatorKeepsSquareSums: the back-up writes the result square sums (entry 2) that mode 1
  // reads; the main back-up does not.
  static const char* configurationError(int selectorMode, bool updatorKeepsSquareSums);
  // The warning of a final choice without any child to choose (the answer is then PASSMOVE).
  static void printNoChildWarning();

  // --- MoveSelector --------------------------------------------------------------------------

  // The move of the best child not forbidden; PASSMOVE with a warning when there is none. A best
  // pass is replaced by the first preferred move that is no self-atari or captures, unless
  // passRule is -123.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  MoveSelector* clone() const override;
  // valueOfLocation of node's first child for location; -1 when there is none.
  double valueOfLocation(const GobanNode* node, Location location) const override;
  // meanValueOfNode of node's first child for location; -1 when there is none.
  double meanValueOfLocation(const GobanNode* node, Location location) const override;
  // PASSMOVE (ranked by its own child, or key 0) and the children not forbidden, best first, at
  // most number; preferedChilds (when given) receives the matching children, null for the pass.
  std::vector<int> preferedMoves(GobanNode* node, const Goban& goban, int number,
                                 std::vector<GobanNode*>* preferedChilds) override;

  // --- values of a child ---------------------------------------------------------------------

  // Ranking value by selectorMode: -1 for null, 1 for an unvisited child (a mode outside 0..2
  // ends the process).
  virtual double valueOfLocation(const GobanNode* child) const;
  // The child's mean result (seen by the side to move at the child): -1 null, 1 unvisited.
  virtual double meanValueOfNode(const GobanNode* child) const;

  // --- data ----------------------------------------------------------------------------------

  int selectorMode; // 0, 1 or 2
};

} // namespace Zelk
