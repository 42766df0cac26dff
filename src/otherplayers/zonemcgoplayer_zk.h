// ZoneMCGoPlayer: a player that divides the board into zones with a ZonesScoreEvaluator and lets
// one tree-search player think inside them: mode 0 searches every zone with each side moving
// first and plays in the zone where moving first is worth most; mode 1 plays in the first zone.
// The inner player and the evaluator are shared by the clones and owned by the factory. Runs on
// the calling thread; the inner player starts and joins its own workers inside each search.
#pragma once

#include <memory>
#include <string>

#include "otherplayers/goplayerfactory_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk {

class InnerMCGoPlayer;
class ZonesScoreEvaluator;

class ZoneMCGoPlayer : public GoPlayer
{
public:
  // Neither pointer is owned; mode 0.
  ZoneMCGoPlayer(InnerMCGoPlayer* innerPlayer, ZonesScoreEvaluator* zonesEvaluator);

  // Mode 0: generateOneMoveByZones; mode 1: generateOneMoveInZone. The program-wide dontDisplay
  // is the caller's again on return.
  Location generateOneMove(const Goban& goban, double time) override;
  GoPlayer* clone() const override { return new ZoneMCGoPlayer(*this); }
  std::string getName() const override { return "ZoneMCGoPlayer"; }
  // The game's komi: the whole-board searches use it, a zone search its share by zone size.
  void setKomi(double komi) override { gameKomi = komi; }
  // 0 or 1 (the start-up refuses other values).
  void setMode(int newMode) { mode = newMode; }

  // Every zone searched twice (time / (2 x zones) each), the zone's value (first mean - (1 -
  // second mean)) x size; the best zone's move, lower zone on equal values. A move illegal on the
  // whole board is replaced as in mode 1. No zone: the whole-board search.
  Location generateOneMoveByZones(const Goban& goban, double time);
  // Whole board when the position has more candidate moves than points or no zone; else the
  // search of zone 0, replaced by the inner policy's move when illegal on the whole board.
  Location generateOneMoveInZone(const Goban& goban, double time);

  InnerMCGoPlayer* innerPlayer;       // the searching player, shared
  ZonesScoreEvaluator* zonesEvaluator; // the zone division, shared
  int mode;                           // 0 every zone, 1 the first zone
  double gameKomi;                    // the game's komi in points, 7.5 until given

private:
  // Recomputes the division when the evaluator accepts the position.
  void loadZones(const Goban& goban);
  // The inner player's move on goban under komi, from an empty tree: restricted boards of one
  // position may share its key, and a node kept from another zone's search would offer moves
  // outside this one.
  Location innerSearch(const Goban& goban, double komi, double time);
  // The inner player's move on the whole board under the game's komi.
  Location wholeBoardMove(const Goban& goban, double time);
  // The zone's restricted copy of goban, displayed with the zone marked.
  Goban restrictedCopy(const Goban& goban, int zone) const;
  // Result mean of the inner tree's node of goban; 0.5 when the search left no node or no visit.
  double innerMean(const Goban& goban);
  // move when legal on goban; else the message, the board and the inner policy's move.
  Location checkedMove(const Goban& goban, Location move);
};

// Builds ZoneMCGoPlayers over one inner tree-search player and one zones evaluator; both are
// released with the last of the factory's copies (the players only borrow them).
class ZoneMCGoPlayerFactory : public GoPlayerFactory
{
public:
  // Takes both objects; mode 0.
  ZoneMCGoPlayerFactory(InnerMCGoPlayer* innerPlayer, ZonesScoreEvaluator* zonesEvaluator);
  GoPlayer* createPlayer() override;
  GoPlayerFactory* clone() const override { return new ZoneMCGoPlayerFactory(*this); }
  void setMode(int newMode) { mode = newMode; }

  InnerMCGoPlayer* innerPlayer;       // shared with the created players
  ZonesScoreEvaluator* zonesEvaluator; // shared with the created players
  int mode;                           // given to each created player

private:
  std::shared_ptr<GoPlayer> ownedPlayer;                // innerPlayer, released with the last copy
  std::shared_ptr<ZonesScoreEvaluator> ownedEvaluator;  // zonesEvaluator, likewise
};

} // namespace Zelk
