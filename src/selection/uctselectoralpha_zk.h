#pragma once
// The final choices paired with the research back-ups: each picks the root child whose statistic
// (the value of the position for the side to move at the child) is smallest. UCTSelectorAlpha
// reads the exponentially weighted mean (value cell 3 of UCTUpdatorAlpha), UCTSelectorMixSmooth
// the smoothed value (cell 3 of MixUpdatorSmooth), UCTSelectorBeta the discounted result sum over
// the discounted count (cells 1 and 3 of UCTUpdatorBeta). Forbidden moves and children without
// a usable statistic are skipped; with none left the choice is the pass, with a warning.
// Owned by the player; used by the main thread on a tree no worker changes.

#include "selection/moveselector_zk.h"

namespace Zelk {

class UCTSelectorAlpha : public MoveSelector
{
public:
  // The move of the allowed child with the smallest value cell 3 (the earlier on ties).
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  MoveSelector* clone() const override { return new UCTSelectorAlpha(*this); }
  // Value cell 3 of node's first child for location; -1 when it has none.
  double valueOfLocation(const GobanNode* node, Location location) const override;
};

class UCTSelectorMixSmooth : public MoveSelector
{
public:
  // The move of the allowed child with the smallest value cell 3 (the earlier on ties).
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  MoveSelector* clone() const override { return new UCTSelectorMixSmooth(*this); }
  // Value cell 3 of node's first child for location; -1 when it has none.
  double valueOfLocation(const GobanNode* node, Location location) const override;
};

class UCTSelectorBeta : public MoveSelector
{
public:
  // The move of the allowed child with the smallest discounted mean (cell 1 over cell 3); a child
  // whose discounted count has decayed to 1e-50 or less has no usable mean.
  Location selectOneMove(GobanNode* node, const Goban& goban, int passRule) override;
  MoveSelector* clone() const override { return new UCTSelectorBeta(*this); }
  // The discounted mean of node's first child for location; -1 when it has none or none usable.
  double valueOfLocation(const GobanNode* node, Location location) const override;
};

} // namespace Zelk
