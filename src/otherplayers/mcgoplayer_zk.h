// MCGoPlayer: hands the opening to one tree-search player (its time capped at 25 s) and the rest
// of the game, from the first request that finds ten or more points taken, to another. Both
// players stay their owner's and are shared by clones. Caller's thread only.
#pragma once

#include <string>

#include "players/goplayer_zk.h"

namespace Zelk {

class InnerMCGoPlayer;

class MCGoPlayer : public GoPlayer
{
public:
  // innerPlayer is required ("innerPlayer"); without an opening player the opening is over at once.
  MCGoPlayer(const Goban& goban, InnerMCGoPlayer* innerPlayer, InnerMCGoPlayer* openingPlayer);

  // The active player's move (see isOpening; the opening player gets at most 25 s).
  Location generateOneMove(const Goban& goban, double time) override;
  // The two-argument form; lastMove is dropped.
  Location generateOneMove(Location lastMove, const Goban& goban, double time) override;
  // The same choice of player and time, then that player's playOneMove.
  Location playOneMove(Location lastMove, Goban& goban, double time) override;
  // The opening player plays again (when there is one); the history stays.
  void restart() override;
  // A copy sharing both players.
  GoPlayer* clone() const override { return new MCGoPlayer(*this); }
  std::string getName() const override { return "ZelkOpen"; }
  // Stores komi; neither player is told.
  void setKomi(double newKomi) override { komi = newKomi; }

  // Displays of the active player: tree statistics, urgencies; the inner player's tree size.
  void showStatistics(const Goban& goban);
  void showGobanUrgency(const Goban& goban);
  void showTreeSize();
  bool isOpeningFinished() const { return openingFinished; }
  // Prints the board's points and candidate moves ("%d %d\n"); true while fewer than 10 points
  // are taken.
  bool isOpening(const Goban& goban) const;

  InnerMCGoPlayer* openingPlayer; // plays the opening; may be null; not owned
  InnerMCGoPlayer* innerPlayer;   // plays after the opening; not owned
  bool openingFinished;           // innerPlayer is active
  double komi;                    // the inner player's komi at construction, then setKomi's

private:
  // The active player for goban and its share of time (switches to the inner player for good).
  InnerMCGoPlayer* activePlayer(const Goban& goban, double& time);
};

} // namespace Zelk
