// MCGoEvaluator: the value of a position as the mean score of games two players play from it (one
// object may play both colours). The players stay their owner's. Caller's thread only.
#pragma once

#include "board/gobanlocation_zk.h"
#include "players/goevaluator_zk.h"

namespace Zelk {

class Goban;
class GoPlayer;

class MCGoEvaluator : public GoEvaluator
{
public:
  // Both players are required ("black", "white"); each is announced on standard output, before
  // and after they are stored.
  MCGoEvaluator(GoPlayer* black, GoPlayer* white);

  // One game from position until two passes in a row or more than 2 x height x width moves:
  // black's score before komi (Goban::score of the end). NaN when a player gave no move.
  double oneSimulation(const Goban& position) const;
  // The mean of simuNumber games (>= 0, "simuNumber>=0"); 0.0 for none.
  double scoreEstimation(const Goban& position, int simuNumber) const;
  // Plays simuNumber games and keeps nothing.
  void playGames(const Goban& position, int simuNumber) const;

  GoPlayer* black; // not owned
  GoPlayer* white; // not owned; may be black
};

} // namespace Zelk
