// BadPositionDetector: a debugging aid between searches. Given the root of each search, it
// remembers the root's value and the position after the root's most simulated move, and when the
// value drops by more than 0.2 from one root to the next it says so and saves the earlier
// position as "badPosition_<n>" (SGF) in the working directory. Owned by its caller; one thread.
#pragma once

#include "board/goban_zk.h"

namespace Zelk {

class GobanNode;

class BadPositionDetector
{
public:
  // Records root (the node of the current search, read only) and its position. On the first call
  // with a new root: when the value recorded two roots back exceeds the last root's value by more
  // than 0.2, prints "bad position %f (%f)" (last, earlier), shows and saves the position reached
  // after the earlier root's most simulated move. A root's value is its result sum over its
  // simulations, 0.5 without simulation.
  void detectBadPosition(const GobanNode* root, const Goban& position);
  // Files saved so far (the number in the next file name).
  int nbSaved() const { return fileCounter; }

private:
  bool started = false;
  const GobanNode* lastRoot = nullptr; // the root of the previous call
  double previousValue = 0.5;          // value of the root before the last one
  double currentValue = 0.5;           // value of the last root, refreshed on every call
  Goban savedBoard{9, 9};              // position after the most simulated move of the root before the last
  Goban candidateBoard{9, 9};          // the same for the last root
  int fileCounter = 0;                 // number of the next "badPosition_" file
};

} // namespace Zelk
