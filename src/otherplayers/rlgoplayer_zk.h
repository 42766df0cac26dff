// RLGoPlayer: the player stub of an outside reinforcement-learning engine. It holds that engine's
// opaque handle (never dereferenced) and always passes. Owned by its creator; one thread at a time.
#pragma once

#include <string>

#include "players/goplayer_zk.h"

namespace Zelk {

class RLGoPlayer : public GoPlayer
{
public:
  // rlZelkWrapper: the outside engine's handle, shared and never released here; komi 7.5.
  explicit RLGoPlayer(void* rlZelkWrapper);

  // Pass; asserts the handle ("rlZelkWrapper").
  Location generateOneMove(const Goban& goban, double time) override;
  // The two-argument move (a playout-policy move if it were illegal), played on goban.
  Location playOneMove(Location lastMove, Goban& goban, double time) override;
  GoPlayer* clone() const override { return new RLGoPlayer(*this); }
  std::string getName() const override { return "RLGoPlayer"; }
  void setKomi(double newKomi) override { komi = newKomi; }
  void setRandomMode(int, const Goban&) override {}

  double komi;         // stored only
  void* rlZelkWrapper; // the outside engine's handle
};

} // namespace Zelk
