#pragma once
// OpeningSelector1: a cut-down UCB tree selector with an opening-minded node initialisation: a new
// node opens only moves away from the edge (or near an opponent stone) that are useful and of an
// accepted shape, and the choice in a node follows UCB1-Tuned over its children. Built by one
// experiment mode as the tree selector of its player; owned by that player. A choice in a node
// runs while the caller serialises work in it.

#include "selection/moveselector_zk.h"

namespace Zelk {

class OpeningSelector1 : public MoveSelector
{
public:
  // The arguments as MoveSelector1's of the same names; formulaConstant and reservedCoefficient
  // are stored only.
  OpeningSelector1(int updateFormula, int urgencySelectorMode, double formulaConstant, int randomThreshold, double p1,
                   double p2, double firstPlayUrgency, double reservedCoefficient);

  // A playout-policy move while the node has fewer than randomThreshold simulations; else the
  // first most urgent point after formula 4 (when updateFormula is 4 and the node is not up to
  // date). A useless answer ends the process (any urgencySelectorMode but 0 does).
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  void resetUrgencyOfUselessMove(GobanNode* node, const Location& location) override;
  // Urgency of location := the calling thread's default urgency (firstPlayUrgency here).
  void resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location) override;
  // Legal points on the two outer lines without an opponent near, useless points and rejected
  // shapes get 0, the others firstPlayUrgency; illegal points are left alone; the pass 0.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban) override;
  // The classic scheme's initiation (the path is not read): every urgency 0, so that no occupied
  // or illegal point can be chosen, then the two-argument initialisation.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence&) override;
  // Formula 0: the urgency of each path move becomes 1/n + exp(-v) of the child reached; other
  // formulas: the up-to-date flag of every path node is cleared.
  void updateUrgencyAlongSequence(const NodeSequence& currentSequence) override;
  MoveSelector* clone() const override { return new OpeningSelector1(*this); }
  // The node's urgency of location (a location beyond the array ends the process).
  double valueOfLocation(const GobanNode* node, Location location) const override;
  // The pass and every board point by decreasing urgency (a later point before earlier equal
  // ones), at most number; preferedChilds must be null.
  std::vector<int> preferedMoves(GobanNode* node, const Goban& goban, int number,
                                 std::vector<GobanNode*>* preferedChilds) override;

  // Formula 4 when updateFormula is 4, else nothing.
  void updateUrgency(GobanNode* node);
  // UCB1-Tuned urgencies of the children (a child not backed up yet keeps its urgency); sets the
  // up-to-date flag.
  void updateUrgencyFormula4(GobanNode* node);
  // The first most urgent point; PASSMOVE when the pass is more urgent or the best urgency is 0.
  Location urgencySelectorMethod0(GobanNode* node, const Goban& goban);

  int updateFormula;          // 4: formula 4 in the choice; 0: the exponential path update
  int urgencySelectorMode;    // 0 is the only working value
  double formulaConstant;     // stored only
  int randomThreshold;        // below this many simulations a playout move is tried first
  double p1;                  // coefficient inside the confidence term
  double p2;                  // coefficient of the confidence term
  double firstPlayUrgency;    // urgency of an allowed unexplored move
  double reservedCoefficient; // stored only
};

} // namespace Zelk
