// ZonesScoreEvaluator: the division of a root into zones, their estimates, and the scoring of a
// simulation's end position zone by zone.
#include "players/zonesscoreevaluator_zk.h"

#include <cmath>

#include "board/goban_zk.h"
#include "cfg/cfg_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/playersettings_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

// rootLoaded starts false, so simulation queries are refused until loadRootGoban runs.
ZonesScoreEvaluator::ZonesScoreEvaluator()
    : outsideScore(0), randomMode(7), nbEvaluations(0), nbZoneSimulations(0), totalZoneSimulationLength(0),
      nbPlainEvaluations(0), zP1(3), zP2(2), zoneMode(0), zoneScoreBlockMode(3), timeForZones(0), rootLoaded(false)
{
}

// Atomics cannot be copied, so each counter is copied through load(). The zones, ranges and scores
// are copied too, so a clone keeps the current division.
ZonesScoreEvaluator::ZonesScoreEvaluator(const ZonesScoreEvaluator& o)
    : ScoreEvaluator(o), zones(o.zones), ranges(o.ranges), zoneScores(o.zoneScores), zoneLengths(o.zoneLengths),
      zoneLocations(o.zoneLocations), outside(o.outside), outsideScore(o.outsideScore), randomMode(o.randomMode),
      nbEvaluations(o.nbEvaluations.load()), nbZoneSimulations(o.nbZoneSimulations.load()),
      totalZoneSimulationLength(o.totalZoneSimulationLength.load()),
      nbPlainEvaluations(o.nbPlainEvaluations.load()), zP1(o.zP1), zP2(o.zP2), zoneMode(o.zoneMode),
      zoneScoreBlockMode(o.zoneScoreBlockMode), timeForZones(o.timeForZones), rootLoaded(o.rootLoaded.load())
{
}

// Nothing is checked here. zoneMode is only checked when loadRootGoban dispatches on it.
void ZonesScoreEvaluator::setParameters(int zoneMode_, int zoneScoreBlockMode_, int randomMode_, int zP1_, int zP2_)
{
  zoneMode = zoneMode_;
  zoneScoreBlockMode = zoneScoreBlockMode_;
  randomMode = randomMode_;
  zP1 = zP1_;
  zP2 = zP2_;
}

// --- queries -----------------------------------------------------------------------------------

bool ZonesScoreEvaluator::canEvaluate(const Goban& goban, double time)
{
  const int moveNumber = goban.moveNumber();
  const bool beforeStop = moveNumber < PlayerSettings::zoneModeStopNumber;
  // A simulation query needs a loaded root before the stop move. zoneMode 1 accepts any such root.
  // Other modes also need at least two zones and a move number no more than the area minus 100,
  // which is 261 on 19x19.
  if (time == simulationQueryTime) {
    if (!rootLoaded.load(std::memory_order_acquire) || !beforeStop)
      return false;
    return zoneMode == 1 ||
           (zones.size() >= 2 && moveNumber <= goban.heightOfGoban * goban.widthOfGoban - 100);
  }
  bool load;
  // Mode 1 remembers the latest real budget (not -1) given before the stop move. A later call with
  // -1 reuses it. On 19x19 a root loads only with at least 15 seconds, so a budget of 10 is
  // refused. Other board sizes always load before the stop move.
  if (zoneMode == 1) {
    if (time != -1.0 && beforeStop)
      timeForZones = time;
    load = beforeStop && (goban.heightOfGoban != 19 || timeForZones >= 15);
  } else {
    // The root's own division decides the simulations; the previous root's does not.
    load = beforeStop && moveNumber <= goban.heightOfGoban * goban.widthOfGoban - 100;
  }
  // Clearing rootLoaded on refusal stops simulations from being scored with a previous root's
  // zones.
  if (!load)
    rootLoaded.store(false, std::memory_order_release);
  return load;
}

double ZonesScoreEvaluator::evaluate(const Goban&, double*, double)
{
  GoTools::print("ZonesScoreEvaluator uses evaluate with currentSequence!\n");
  ZK_ASSERT_MSG(0, "ZonesScoreEvaluator scores a simulation's end position with its path only");
  return 0;
}

// --- the division of a root --------------------------------------------------------------------

void ZonesScoreEvaluator::loadRootGoban(const Goban& goban, Location lastMove)
{
  loadRootGoban(goban, std::vector<int>{lastMove});
}

// rootLoaded is set before anything else. With no moves, or a last move of 0, every zone table is
// cleared. evaluate then sees fewer than two zones and plays whole-board playouts.
void ZonesScoreEvaluator::loadRootGoban(const Goban& goban, const std::vector<int>& moves)
{
  ZK_ASSERT_MSG(goban.moveNumber() < PlayerSettings::zoneModeStopNumber, "zoneModeStopNumber");
  rootLoaded.store(true, std::memory_order_release);
  if (moves.empty() || moves.back() == 0) {
    zones.clear();
    ranges.clear();
    zoneLengths.clear();
    zoneScores.clear();
    zoneLocations.clear();
    return;
  }
  // The average length is reported only when more than 100 zone simulations ran since the previous
  // root. Then the counters restart.
  if (nbZoneSimulations > 100)
    GoTools::print("average length during last simulations: %d\n",
                   totalZoneSimulationLength.load() / nbZoneSimulations.load());
  nbZoneSimulations = 0;
  totalZoneSimulationLength = 0;

  zones.clear();
  ranges.clear();
  zoneLocations.clear();
  // Any zoneMode outside 1..6 stops at the assertion.
  switch (zoneMode) {
  case 1:
    divideAroundLastMoves(goban, moves);
    break;
  case 2:
    divideByPartition(goban);
    break;
  case 3:
    divideAroundLastMove(goban, moves.back());
    break;
  case 4:
  case 5:
  case 6:
    divideAroundEveryMove(goban, moves);
    break;
  default:
    ZK_ASSERT_MSG(0, "zoneMode must be 1..6");
  }
  // finishDivision must run before scoring. It removes empty zones and sizes zoneScores to the
  // remaining ones.
  finishDivision();

  // In modes 1 to 3 each zone's score is the mean of 2500 confined playouts from the root, and the
  // outside is counted directly. Modes 4 to 6 leave every zone score at 0.
  if (zoneMode >= 1 && zoneMode <= 3) {
    for (int i = 0; i < int(zones.size()); i++)
      zoneScores[i] = zoneSimulationMean(goban, i, 2500);
    outsideScore = countOutsideScore(goban);
    printScores("\n");
    // In mode 1 with two zones, the zone and range maps are printed. The second zone's score is
    // then pulled towards komi.
    if (zoneMode == 1 && zones.size() >= 2) {
      goban.textModeShowGoban(moves.back(), false, &zones[0]);
      goban.textModeShowGoban(moves.back(), false, &ranges[0]);
      tuneTowardsKomi();
      printScores("(score tuned)\n");
    }
  }
  GoTools::print("(%d,%d)\n", nbPlainEvaluations.load(), nbEvaluations.load());
  nbPlainEvaluations = 0;
  nbEvaluations = 0;
  nbZoneSimulations = 0;
  totalZoneSimulationLength = 0;
}

// Zone 0 grows around the last move, joined by a zone around the move before when there is one.
// The second zone is the complement of the joined range. Only this division fills zoneLocations,
// which confine reads in mode 1.
void ZonesScoreEvaluator::divideAroundLastMoves(const Goban& goban, const std::vector<int>& moves)
{
  const Location last = moves.back();
  CFG& graph = *goban.cfg;
  Bitmap zone, range;
  CFG::growZone(goban, last, 4, 2, zone, 50, zoneScoreBlockMode);
  graph.adjustZoneForRangeSimulation(last, 1, 2, zone, range, 30, 5);
  if (moves.size() >= 2 && moves[moves.size() - 2] != 0) {
    Bitmap before, beforeRange;
    CFG::growZone(goban, moves[moves.size() - 2], 4, 2, before, 50, zoneScoreBlockMode);
    graph.adjustZoneForRangeSimulation(last, 1, 2, before, beforeRange, 30, 5);
    GobanBitmap::logicalOR(zone, before);
    GobanBitmap::logicalOR(range, beforeRange);
  }
  Bitmap rest = range, restRange;
  GobanBitmap::inversion(rest);
  graph.adjustZoneForRangeSimulation(last, 1, 2, rest, restRange, 30, 1);
  zones = {zone, rest};
  ranges = {range, restRange};
  for (const Bitmap& z : zones) {
    zoneLocations.emplace_back();
    GobanBitmap::getLocations(z, zoneLocations.back());
  }
}

void ZonesScoreEvaluator::divideByPartition(const Goban& goban)
{
  CFG& graph = *goban.cfg;
  // Zones come from the graph's partition with parameter zP1, and each gets one range.
  graph.partitionIntoZones(zones, zP1);
  ranges.assign(zones.size(), Bitmap());
  for (int i = 0; i < int(zones.size()); i++)
    graph.adjustZoneForRangeSimulation(0, zP1, zP2, zones[i], ranges[i], 30, 1);
}

void ZonesScoreEvaluator::divideAroundLastMove(const Goban& goban, Location last)
{
  CFG& graph = *goban.cfg;
  Bitmap zone, range;
  // Makes the same two-zone shape as mode 1, but around the last move only and with zP1 and zP2.
  CFG::growZone(goban, last, zP1, zP2, zone, 50, zoneScoreBlockMode);
  graph.adjustZoneForRangeSimulation(last, zP1, zP2, zone, range, 30, 2);
  Bitmap rest = range, restRange;
  GobanBitmap::inversion(rest);
  graph.adjustZoneForRangeSimulation(last, zP1, zP2, rest, restRange, 30, 2);
  zones = {zone, rest};
  ranges = {range, restRange};
}

void ZonesScoreEvaluator::divideAroundEveryMove(const Goban& goban, const std::vector<int>& moves)
{
  struct Limits
  {
    int grow, range, rangeMode;
  };
  static const Limits limits[] = {{500, 300, 2}, {30, 30, 3}, {30, 30, 4}}; // modes 4, 5, 6
  // The limits table is indexed by zoneMode - 4, so it covers only modes 4 to 6. Mode 4 allows far
  // larger zones (500 and 300) than modes 5 and 6 (30 and 30).
  const Limits& l = limits[zoneMode - 4];
  CFG& graph = *goban.cfg;
  // Moves are walked newest first. A move already inside an earlier zone grows no zone, so each
  // zone belongs to the newest move not yet covered.
  for (int k = int(moves.size()) - 1; k >= 0; k--) {
    const Location move = moves[k];
    if (move == 0)
      continue;
    bool inZone = false;
    for (const Bitmap& z : zones)
      inZone = inZone || GobanBitmap::getBitValue(z, move);
    if (inZone)
      continue;
    Bitmap zone, range;
    CFG::growZone(goban, move, zP1, zP2, zone, l.grow, zoneScoreBlockMode);
    graph.adjustZoneForRangeSimulation(move, zP1, zP2, zone, range, l.range, l.rangeMode);
    zones.push_back(zone);
    ranges.push_back(range);
  }
  // Zones inside another one go, with their ranges.
  const int n = int(zones.size());
  std::vector<bool> included(n, false);
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      // For each pair the earlier zone is tested first, and at most one of the two is marked per
      // test. The compaction below keeps the survivors in their order, with their ranges.
      if (GobanBitmap::isIncluded(zones[i], zones[j], false))
        included[i] = true;
      else if (GobanBitmap::isIncluded(zones[j], zones[i], false))
        included[j] = true;
    }
  int kept = 0;
  for (int i = 0; i < n; i++)
    if (!included[i]) {
      zones[kept] = zones[i];
      ranges[kept] = ranges[i];
      kept++;
    }
  zones.resize(kept);
  ranges.resize(kept);
}

void ZonesScoreEvaluator::finishDivision()
{
  zoneLengths.clear();
  for (const Bitmap& z : zones)
    zoneLengths.push_back(GobanBitmap::getSize(z));
  // An empty zone is replaced by the last zone, so the order changes. i is not advanced, so the
  // zone swapped in is checked too. zoneLocations is swapped only where entries exist, which is
  // mode 1.
  for (int i = 0; i < int(zones.size());) {
    if (zoneLengths[i] > 0) {
      i++;
      continue;
    }
    zones[i] = zones.back();
    ranges[i] = ranges.back();
    zoneLengths[i] = zoneLengths.back();
    zones.pop_back();
    ranges.pop_back();
    zoneLengths.pop_back();
    if (i < int(zoneLocations.size())) {
      zoneLocations[i] = zoneLocations.back();
      zoneLocations.pop_back();
    }
  }
  // outside is the complement of the union of the zones. With no zones it is the whole board.
  GobanBitmap::clear(outside);
  if (!zones.empty())
    GobanBitmap::logicalOR(outside, zones);
  GobanBitmap::inversion(outside);
  // The scores are those of this root's zones only.
  zoneScores.assign(zones.size(), 0.0);
}

double ZonesScoreEvaluator::countOutsideScore(const Goban& goban) const
{
  double score = 0;
  // The count is black-positive. A stone counts ±1. An empty point counts for a colour only when
  // its four neighbours touch that colour alone. An empty point touching both colours, or neither,
  // adds nothing.
  GobanBitmap::forEachLocation(outside, [&](Location p) {
    const StoneColor c = goban.getStateAt(p);
    if (c == BLACK || c == WHITE) {
      score += c == BLACK ? 1 : -1;
      return;
    }
    bool black = false, white = false;
    for (int d = 0; d < 4; d++) {
      const StoneColor n = goban.getStateAt(p + goban.direction(d));
      black = black || n == BLACK;
      white = white || n == WHITE;
    }
    if (black != white)
      score += black ? 1 : -1;
  });
  return score;
}

void ZonesScoreEvaluator::tuneTowardsKomi()
{
  // The caller guarantees at least two zones. a is zone 0's mean, b the outside, and c the total.
  const double a = zoneScores[0], b = outsideScore;
  const double c = a + b + zoneScores[1];
  // Beyond a 2-point band around komi, only 30% of the excess is kept. Example: komi 7.5, a 10, b
  // 5, zone 1 at 2 give c 17. The new zone 1 is 0.3 x 7.5 + 9.5 - 15 = -3.25, so the total becomes
  // 11.75. A total within ±2 of komi is left unchanged.
  if (c - komi > 2)
    zoneScores[1] = 0.3 * (c - (komi + 2)) + (komi + 2) - a - b;
  else if (c - komi < -2)
    zoneScores[1] = 0.3 * (c - (komi - 2)) + (komi - 2) - a - b;
}

void ZonesScoreEvaluator::printScores(const char* end) const
{
  for (double s : zoneScores)
    GoTools::print("%5.3f ", s);
  GoTools::print("||%5.3f%s", outsideScore, end);
}

// --- zone simulations --------------------------------------------------------------------------

void ZonesScoreEvaluator::confine(Goban& board, int i) const
{
  // Mode 1 limits moves to the zone's stored locations. Other modes restrict play to the zone and
  // its range.
  if (zoneMode == 1)
    board.setSimulationRange(zoneLocations[i]);
  else
    board.restrictToZone(zones[i], ranges[i], true);
}

double ZonesScoreEvaluator::playZone(Goban& board, int i)
{
  int moves = 0, passes = 0;
  // Play stops after two passes in a row or after as many moves as the zone has points. Any
  // non-pass resets the pass count. A 12-point zone gets at most 12 moves.
  while (passes < 2 && moves < zoneLengths[i]) {
    passes = board.playOneRandomMove(randomMode, thresholdSelfAtari) == PASSMOVE ? passes + 1 : 0;
    moves++;
  }
  totalZoneSimulationLength += moves;
  nbZoneSimulations++;
  if (zoneMode != 1)
    return board.score();
  // A per-thread buffer is reused for the ownership map, so concurrent playouts do not share it.
  thread_local std::vector<int> ownership;
  ownership.assign(board.getGobanState().size(), 0);
  return board.scoreWithOwnership(ownership.data());
}

double ZonesScoreEvaluator::zoneSimulationMean(const Goban& goban, int i, int n)
{
  double sum = 0;
  for (int k = 0; k < n; k++) {
    // Each playout runs on a fresh copy with CFG off, so the given board is unchanged. With n 0
    // the result is 0.
    Goban board(goban);
    board.setCFG(false);
    confine(board, i);
    sum += playZone(board, i);
  }
  return n > 0 ? sum / n : 0.0;
}

double ZonesScoreEvaluator::evaluateZone(Goban& goban, int i)
{
  // Unlike zoneSimulationMean, this plays on the caller's board and changes it.
  goban.setCFG(false);
  confine(goban, i);
  return playZone(goban, i);
}

// --- scoring a simulation ----------------------------------------------------------------------

double ZonesScoreEvaluator::evaluate(Goban& goban, NodeSequence& path)
{
  // With fewer than two zones the whole board is played out. Mode 1 plays out zone 0 only and adds
  // the stored outside and zone-1 scores. The other modes count the path's moves in each zone,
  // skipping the final entry. A zone with more than one move gets a fresh playout from this board.
  // Every other zone keeps its stored score. Example: three zones with 2, 0 and 1 moves replay
  // only zone 0.
  ZK_ASSERT_MSG(goban.moveNumber() < PlayerSettings::zoneModeStopNumber, "zoneModeStopNumber");
  nbEvaluations++;
  if (zones.size() < 2) {
    goban.setCFG(false);
    nbPlainEvaluations++;
    return goban.playOutAndScore(randomMode, nullptr, nullptr);
  }
  if (zoneMode == 1) {
    goban.setSimulationRange(zoneLocations[0]);
    nbPlainEvaluations++;
    return playZone(goban, 0) + outsideScore + zoneScores[1];
  }
  thread_local std::vector<int> movesInZone;
  movesInZone.assign(zones.size(), 0);
  for (int k = 0; k + 1 < path.size(); k++) {
    const Location move = path.getNextMove(k);
    if (move == 0)
      continue;
    // A move counts only in the first zone that contains it.
    for (int i = 0; i < int(zones.size()); i++)
      if (GobanBitmap::getBitValue(zones[i], move)) {
        movesInZone[i]++;
        break;
      }
  }
  double score = outsideScore;
  int replayed = 0;
  for (int i = 0; i < int(zones.size()); i++) {
    if (movesInZone[i] > 1) {
      score += zoneSimulationMean(goban, i, 1);
      replayed++;
    } else {
      score += zoneScores[i];
    }
  }
  // A score that replayed exactly one zone is counted with the plain evaluations, in the same
  // counter as the whole-board playouts.
  if (replayed == 1)
    nbPlainEvaluations++;
  return score;
}

// --- diagnostics -------------------------------------------------------------------------------

void ZonesScoreEvaluator::showZones() const
{
  // Zones and ranges are shown in pairs, followed by the scores.
  if (zones.empty()) {
    GoTools::print("no zone division for the current goban.\n");
    return;
  }
  std::vector<Bitmap> shown;
  for (int i = 0; i < int(zones.size()); i++) {
    shown.push_back(zones[i]);
    shown.push_back(ranges[i]);
  }
  GobanBitmap::showBitmaps(shown);
  printScores("\n");
}

void ZonesScoreEvaluator::checkZones(const Goban& goban) const
{
  // The zones are shown once, at the first zone whose liberties check fails.
  for (int i = 0; i < int(zones.size()); i++)
    if (!goban.checkLiberties(zones[i], ranges[i])) {
      showZones();
      return;
    }
}

void ZonesScoreEvaluator::mergeZones()
{
  bool merged = true;
  // After each merge the scan restarts from the beginning. It ends only when no two zones overlap.
  // The later zone and its range are folded into the earlier one.
  while (merged) {
    merged = false;
    for (int i = 0; i < int(zones.size()) && !merged; i++)
      for (int j = i + 1; j < int(zones.size()) && !merged; j++) {
        Bitmap common = zones[i];
        GobanBitmap::logicalAND(common, zones[j]);
        if (GobanBitmap::isEmpty(common))
          continue;
        GobanBitmap::logicalOR(zones[i], zones[j]);
        GobanBitmap::logicalOR(ranges[i], ranges[j]);
        zones.erase(zones.begin() + j);
        ranges.erase(ranges.begin() + j);
        merged = true;
      }
  }
  zoneLengths.clear();
  for (const Bitmap& z : zones)
    zoneLengths.push_back(GobanBitmap::getSize(z));
  GobanBitmap::clear(outside);
  if (!zones.empty())
    GobanBitmap::logicalOR(outside, zones);
  GobanBitmap::inversion(outside);
  // resize keeps the existing scores by index and gives any new slot 0. zoneLocations is not
  // touched here.
  zoneScores.resize(zones.size(), 0.0);
  showZones();
}

} // namespace Zelk
