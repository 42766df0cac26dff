#pragma once
// ZonesScoreEvaluator: the score evaluator of the zone mode. At each new root it divides the board
// into zones with the root's common-fate graph, estimates each zone's score once by simulations
// confined to it, and counts the area outside all zones; a simulation's end position is then
// scored zone by zone (a zone the simulation's path played in twice or more is played out again,
// the others keep their root estimate). Built by the player builder (option zoneMode) and shared
// by the factory's players, or owned by the zone player.
// Threads: the division is written by loadRootGoban and canEvaluate's root query while no search
// runs; during a search the workers only read it (canEvaluate's simulation query, evaluate), each
// on its own board; the counters are atomic.

#include <atomic>
#include <vector>

#include "board/gobanbitmap_zk.h"
#include "players/scoreevaluator_zk.h"

namespace Zelk {

class ZonesScoreEvaluator : public ScoreEvaluator
{
public:
  ZonesScoreEvaluator();
  ZonesScoreEvaluator(const ZonesScoreEvaluator& other);
  ZonesScoreEvaluator& operator=(const ZonesScoreEvaluator&) = delete;

  // Stores the division mode (1..6), the zone kind of the graph (1..3), the playout policy of the
  // zone simulations and the two size parameters.
  void setParameters(int zoneMode, int zoneScoreBlockMode, int randomMode, int zP1, int zP2);

  // --- ScoreEvaluator -----------------------------------------------------------------------
  // Root query (time: the move's budget, -1.0 keeps the last one): whether to load this root.
  // Zone mode 1: before move zoneModeStopNumber, and on 19 rows only with 15 s or more; other
  // modes: before that move and at most height x width - 100 moves. A root refused is not loaded,
  // so the simulations of its search are not scored by zones.
  // Simulation query (time simulationQueryTime): changes nothing; whether the last root was
  // loaded and its division scores this position (modes 2 to 6: two zones or more).
  bool canEvaluate(const Goban& goban, double time) override;
  // Divides goban (the root, with its graph) by zoneMode; moves: the game's moves, the last one
  // last. An empty list or a final pass leaves no zone. Estimates the zones' scores (modes 1 to
  // 3; mode 1 tunes them towards the komi given by setKomi) and prints them.
  void loadRootGoban(const Goban& goban, const std::vector<int>& moves) override;
  void loadRootGoban(const Goban& goban, Location lastMove) override;
  // Black's area minus white's of a simulation's end position (komi not counted), zone by zone
  // along the simulation's path; goban is played on (its graph switched off).
  double evaluate(Goban& goban, NodeSequence& path) override;
  // Not supported: ends the process with a message.
  double evaluate(const Goban& goban, double* second, double time) override;
  ScoreEvaluator* clone() const override { return new ZonesScoreEvaluator(*this); }

  // --- diagnostics and experiments ----------------------------------------------------------
  // Confines goban to zone i as a zone simulation does and returns one zone simulation of it.
  double evaluateZone(Goban& goban, int i);
  // Prints the zones and ranges side by side with the zone scores and the outside score.
  void showZones() const;
  // Liberty check of every zone with its range; prints the zones when one fails.
  void checkZones(const Goban& goban) const;
  // Merges every two overlapping zones (with their ranges), then the lengths and outside again.
  void mergeZones();
  // Zone mode 1: with a total a + b + c of zone 0, outside and zone 1 more than 2 points from the
  // komi, zone 1's score moves so that the total's excess over those 2 points shrinks to 0.3 of it.
  void tuneTowardsKomi();

  // --- data ---------------------------------------------------------------------------------
  std::vector<Bitmap> zones;              // zones of the current root
  std::vector<Bitmap> ranges;             // per zone, the region its simulations may play in
  std::vector<double> zoneScores;         // per zone, its estimated score (black minus white area)
  std::vector<int> zoneLengths;           // per zone, its points: the longest zone simulation
  std::vector<std::vector<int>> zoneLocations; // zone mode 1: the points of each of its two zones
  Bitmap outside;                         // points in no zone
  double outsideScore;                    // black minus white area on outside
  int randomMode;                         // playout policy of the zone simulations
  std::atomic<int> nbEvaluations;         // simulation scorings since the last root
  std::atomic<int> nbZoneSimulations;     // zone simulations since the last report
  std::atomic<int> totalZoneSimulationLength; // moves of those zone simulations
  std::atomic<int> nbPlainEvaluations;    // scorings by one playout or one re-played zone
  int zP1;                                // first size parameter of the zone operations
  int zP2;                                // second size parameter
  int zoneMode;                           // how the board is divided, 1..6
  int zoneScoreBlockMode;                 // zone kind of the graph's zone growing
  double timeForZones;                    // zone mode 1: the last time of a root query, seconds
  std::atomic<bool> rootLoaded;           // the division belongs to the root of the search

private:
  // Modes of loadRootGoban's division.
  void divideAroundLastMoves(const Goban& goban, const std::vector<int>& moves);
  void divideByPartition(const Goban& goban);
  void divideAroundLastMove(const Goban& goban, Location last);
  void divideAroundEveryMove(const Goban& goban, const std::vector<int>& moves);
  // Lengths from the zones (empty zones removed), outside, and scores of 0.
  void finishDivision();
  // Black minus white area of the outside points.
  double countOutsideScore(const Goban& goban) const;
  // One zone simulation of zone i on board (already confined); counts it.
  double playZone(Goban& board, int i);
  // The average of n zone simulations of zone i from goban.
  double zoneSimulationMean(const Goban& goban, int i, int n);
  // Confines board to zone i (zone mode 1: its points as the range; else zone i and range i,
  // the rest made border).
  void confine(Goban& board, int i) const;
  void printScores(const char* end) const;
};

} // namespace Zelk
