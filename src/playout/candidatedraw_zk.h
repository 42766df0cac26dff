// The random draw of the playout policies over a candidate work list: entries are drawn one at
// a time and each refused entry is removed. Free function, no state; callers own the list (a
// Goban's mutable scratch list, so one thread per Goban).
#pragma once

#include "board/gobanlocation_zk.h"
#include "foundations/fastsmallvector_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Draws entries of candidates at random (no random number for a single entry), removing each
// one that keep(p) refuses, until keep accepts one: sets move to it and returns true; false
// when the list is empty.
template <class Keep>
inline bool drawAcceptedCandidate(FastSmallVector<int, true>& candidates, Keep keep, Location& move)
{
  while (candidates.size() > 0) {
    const int i = candidates.size() == 1 ? 0 : GoTools::zelkRand(candidates.size());
    const Location p = candidates[i];
    if (keep(p)) {
      move = p;
      return true;
    }
    candidates[i] = candidates[candidates.size() - 1];
    candidates.pop_back();
  }
  return false;
}

} // namespace Zelk
