// RandomGoPlayer answers with the move of one playout policy; RandomGoPlayerNear plays inside a
// small square window around a centre move (the last move given, or its own last move). Neither
// searches. Owned by their creator (a factory, a referee); one thread at a time, no locks.
#pragma once

#include <string>
#include <vector>

#include "players/goplayer_zk.h"

namespace Zelk {

class QScoreEvaluatorFromSimpleHeuristic;

class RandomGoPlayer : public GoPlayer
{
public:
  // randomMode: the playout policy (Goban::randomOutOneMove); negative: the player only passes.
  RandomGoPlayer(int randomMode, double komi);

  // The policy's move for the side to play of a copy of goban (pass with a negative policy).
  Location generateOneMove(const Goban& goban, double time) override;
  // The policy's move asked of goban itself, then played on it (pass with a negative policy).
  Location playOneMove(Location lastMove, Goban& goban, double time) override;
  GoPlayer* clone() const override { return new RandomGoPlayer(*this); }
  std::string getName() const override { return "RandomGoPlayer"; }
  void setKomi(double newKomi) override { komi = newKomi; }
  void setRandomMode(int mode, const Goban&) override { randomMode = mode; }

  double komi;    // stored, not used by the move choice
  int randomMode; // playout policy number; negative: pass only
};

class RandomGoPlayerNear : public GoPlayer
{
public:
  // patternSize must be odd (3, 5, 7, ...): the side of the window. evaluator (may be null, shared,
  // never deleted here) weighs the window points; without one every usable point weighs 1.
  RandomGoPlayerNear(int thresholdRandom, int patternSize, bool stableRegion, bool useFirstMove,
                     bool chooseNearestFromCenter, QScoreEvaluatorFromSimpleHeuristic* evaluator, double komi);

  // The window move around the board's last move (see the three-argument form); a pass or no
  // last move centres on the player's remembered move.
  Location generateOneMove(const Goban& goban, double time) override;
  // The window move around lastMove (negative: the remembered centre), not played: a legal, useful
  // point of the window drawn by weight, the one nearest the board centre with
  // chooseNearestFromCenter, or the move of playout policy 1 when the count of candidate moves
  // calls for pure random play, there is no centre, or no window point is usable.
  Location generateOneMove(Location lastMove, const Goban& goban, double time) override;
  // Clears the history, then setLastMove(lastMove).
  void setGoban(const Goban& goban, Location lastMove) override;
  GoPlayer* clone() const override { return new RandomGoPlayerNear(*this); }
  std::string getName() const override { return "RandomGoPlayerNear"; }
  void setKomi(double newKomi) override { komi = newKomi; }
  // The centre of the next window: move when useFirstMove, else none (-1).
  virtual void setLastMove(Location move);

  double komi;                          // stored, not used by the move choice
  Location lastMove;                    // centre of the next window; -1 none
  int patternSize;                      // side of the window, odd
  std::vector<double> windowValues;     // weights of the last window, row-major; centre always 0
  std::vector<Location> windowLocations;// points of the last window, row-major
  int thresholdRandom;                  // >= 0: pure random play at or below that many candidate
                                        // moves; < 0: above minus that many
  bool stableRegion;                    // the player's own move does not move the window
  bool useFirstMove;                    // setLastMove keeps the move it is given
  bool chooseNearestFromCenter;         // the usable window point nearest the board centre
  QScoreEvaluatorFromSimpleHeuristic* evaluator; // weights of the window points; may be null; shared

private:
  // Playout policy 1's move, which also becomes the centre.
  Location policyMove(const Goban& goban);
};

} // namespace Zelk
