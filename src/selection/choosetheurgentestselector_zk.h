#pragma once
// The selectors that choose straight from a node's urgencies rather than from its children:
// ChooseTheUrgentestSelector (the play selector of a player given none: the first most urgent
// point), ChooseAccordingToUrgencySelector (the tree selector of a player given none, which cannot
// choose: a player built without a tree selector stops at its first descent),
// ChooseTheBiggestValueSelector (the largest urgency, useless points at their own value) and
// UBC1Selector (UCB1 values of the children, then the biggest value). Owned by their player; a
// node's urgencies are written by the thread that owns the choice in it.

#include "selection/moveselector_zk.h"

namespace Zelk {

class ChooseTheUrgentestSelector : public MoveSelector
{
public:
  // The first board point of the largest urgency (ties: the earlier in row order); PASSMOVE when
  // that urgency is 0. The point must be legal and useful.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  MoveSelector* clone() const override { return new ChooseTheUrgentestSelector(*this); }
};

class ChooseAccordingToUrgencySelector : public MoveSelector
{
public:
  // Not available: ends the process.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  Location selectOneMoveAccordingToUrgency(GobanNode* node, const Goban& goban);
  // Every board point 10000 when useful, else 0; the pass entry kept.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban) override;
  // The two-argument form (the path is not read): the player initialises its root with it.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence) override;
  // The urgency of each path move becomes 1/n + exp(-v) of the child reached (a child not backed
  // up yet keeps its urgency).
  void updateUrgencyAlongSequence(const NodeSequence& currentSequence) override;
  MoveSelector* clone() const override { return new ChooseAccordingToUrgencySelector(*this); }
};

class ChooseTheBiggestValueSelector : public MoveSelector
{
public:
  // uselessValue: the urgency of useless points.
  explicit ChooseTheBiggestValueSelector(float uselessValue) : uselessValue(uselessValue) {}

  // The first board point of the largest urgency; PASSMOVE when that urgency is uselessValue.
  // The point must be legal and useful.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  // Urgency of location := uselessValue.
  void resetUrgencyOfUselessMove(GobanNode* node, const Location& location) override;
  MoveSelector* clone() const override { return new ChooseTheBiggestValueSelector(*this); }

  double uselessValue; // urgency of useless points
};

class UBC1Selector : public MoveSelector
{
public:
  // explorationConstant: C of the UCB1 term.
  explicit UBC1Selector(double explorationConstant)
      : biggestValueSelector(-1.0f), explorationConstant(explorationConstant)
  {
  }

  // UCB1 values into the urgencies when the node is not up to date, then the biggest value.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  // The embedded selector's initialisation (useless points -1, useful ones 10000).
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban) override;
  MoveSelector* clone() const override { return new UBC1Selector(*this); }
  // Each child's urgency := 1 - mean + C sqrt(0.2 ln N / n) (a child not backed up yet keeps
  // its urgency); the up-to-date flag is left as it is.
  void updateUrgency(GobanNode* node);

  ChooseTheBiggestValueSelector biggestValueSelector; // chooses from the UCB1 values
  double explorationConstant;                         // C
};

} // namespace Zelk
