// Board unit tests of the zones of the common-fate graph and of the bitmaps.
#include "experiments/unittests_zk.h"

#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "cfg/cfg_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

using ExperimentModes::waitForKey;

// The board's graph, for the zone operations (ends the process by assertion when it has none).
CFG& graphOf(const Goban& goban)
{
  (void)goban.getCFG();
  // getCFG is called for its check only; the graph itself is then taken from the board's cfg
  // member.
  return *goban.cfg;
}

// Options of the zone tests, with their defaults.
struct ZoneOptions
{
  int distance1 = 1, distance2 = 1;
  int gobanSize = 9;
  int zoneDistance1 = 1, zoneDistance2 = 0;
  int zoneScoreBlockMode = 0;
  int freeLocationSize = 50;

  // Each option found on the command line overrides the default above; the ones not found keep it.
  ZoneOptions(int argc, char** argv)
  {
    GoExperiments::findIntOption(argc, argv, "distance1", distance1);
    GoExperiments::findIntOption(argc, argv, "distance2", distance2);
    GoExperiments::findIntOption(argc, argv, "gobanSize", gobanSize);
    GoExperiments::findIntOption(argc, argv, "zoneDistance1", zoneDistance1);
    GoExperiments::findIntOption(argc, argv, "zoneDistance2", zoneDistance2);
    GoExperiments::findIntOption(argc, argv, "zoneScoreBlockMode", zoneScoreBlockMode);
    GoExperiments::findIntOption(argc, argv, "freeLocationSize", freeLocationSize);
  }
};

// Plays copies of start with policy 7 until two passes in a row or 1000 moves (looked at after
// every fifth move); reports the playouts cut by the limit.
void playZonePlayouts(const Goban& start, int nbPlayouts)
{
  // Every playout runs on a copy, so the restricted start position is the same for each one.
  for (int playout = 0; playout < nbPlayouts; playout++) {
    Goban goban(start);
    int moves = 0;
    for (int passes = 0; passes < 2;) {
      const Location move = goban.playOneRandomMove(7, thresholdSelfAtari);
      passes = move == PASSMOVE ? passes + 1 : 0;
      // The limit is only tested at multiples of 5; 1000 is one, so a playout stops at its 1000th
      // move.
      if (++moves % 5 == 0 && moves >= 1000) {
        GoTools::print("infinit loop\n");
        break;
      }
    }
    if (playout % 1000 == 0)
      GoTools::print("n=%d\n", playout);
  }
}

} // namespace

bool UnitTests::testZone(int argc, char** argv)
{
  const ZoneOptions o(argc, argv);
  ExperimentModes::useBoardSize(o.gobanSize);
  for (int game = 0; game < 100; game++) {
    Goban goban(o.gobanSize, o.gobanSize);
    for (int i = 0; i < 30; i++)
      goban.playOneRandomMove(21, thresholdSelfAtari);
    goban.textModeShowGoban();
    // The zone is taken around the last played move, so a game whose 30th move was a pass is
    // skipped.
    const Location last = goban.lastPlayedMove;
    if (last == PASSMOVE) // no stone to take the zone around
      continue;
    Bitmap zone, range;
    GobanBitmap::clear(zone);
    GobanBitmap::clear(range);
    CFG& graph = graphOf(goban);
    graph.getZoneBitmap(last, o.zoneDistance1, o.zoneDistance2, zone, o.freeLocationSize, o.zoneScoreBlockMode,
                        nullptr, nullptr);
    // The zone built from the zone distances is then widened into range with distance1 and
    // distance2 before the board is restricted to both.
    graph.adjustZoneForRangeSimulation(last, o.distance1, o.distance2, zone, range, o.freeLocationSize, 1);
    goban.restrictToZone(zone, range, true);
    goban.textModeShowGoban(last, false, &zone, false);
    playZonePlayouts(goban, 2000);
    if (game % 20 == 0)
      GoTools::print("m=%d\n", game);
    waitForKey();
  }
  waitForKey();
  return true;
}

bool UnitTests::testCfg3(int argc, char** argv)
{
  const ZoneOptions o(argc, argv);
  ExperimentModes::useBoardSize(o.gobanSize);
  Goban goban(o.gobanSize, o.gobanSize);
  // One game of at most 200 moves, which ends the test at its first pass.
  for (int number = 0; number < 200; number++) {
    GoTools::print("===%d===\n", number);
    const Location move = goban.randomOutOneMove(7);
    goban.textModeShowPosition(move);
    GoTools::print("\n");
    goban.playMoveOnGoban(move);
    if (move == PASSMOVE)
      return true;
    GoTools::print("===\n");
    Bitmap zone;
    GobanBitmap::clear(zone);
    // After each move the zone around that move is computed again from the board's graph and shown
    // over the board.
    graphOf(goban).getZoneBitmap(move, o.zoneDistance1, o.zoneDistance2, zone, o.freeLocationSize,
                                 o.zoneScoreBlockMode, nullptr, nullptr);
    goban.textModeShowGoban(move, false, &zone, true);
    waitForKey();
  }
  return true;
}

bool UnitTests::testBitmap()
{
  const int size = GobanLocation::height;
  ExperimentModes::useBoardSize(size);
  GobanBitmap::showStatics();
  waitForKey();
  // Shows the row for each value from -10 to 9.
  for (int v = -10; v < 10; v++) {
    GoTools::print("%d  ", v);
    GobanBitmap::showRow(v);
  }
  Bitmap drawn;
  GobanBitmap::clear(drawn);
  // Three diagonal bits are set and shown before and after expand, so the effect of expand can be
  // seen on a known pattern.
  GobanBitmap::setBitValue(drawn, 12, 5, true);
  GobanBitmap::setBitValue(drawn, 11, 4, true);
  GobanBitmap::setBitValue(drawn, 10, 3, true);
  GobanBitmap::showBitmap(drawn);
  GobanBitmap::showValues(drawn);
  GobanBitmap::expand(drawn);
  GobanBitmap::showBitmap(drawn);
  GobanBitmap::showValues(drawn);

  for (int game = 0; game < 100000; game++) {
    Goban goban(size, size);
    for (int i = 0; i < 80; i++) {
      const Location move = goban.playOneRandomMove(7, thresholdSelfAtari);
      // A pass skips the zone work but still counts toward the 80 moves of the game.
      if (move == PASSMOVE) // no stone to take the zone around
        continue;
      CFG& graph = graphOf(goban);
      Bitmap zone, range;
      GobanBitmap::clear(zone);
      GobanBitmap::clear(range);
      graph.getZoneBitmap(move, 6, 2, zone, 50, 1, nullptr, nullptr);
      std::vector<Bitmap> zones;
      graph.partitionIntoZones(zones, 3);
      GobanBitmap::showBitmaps(zones);
      // The move's zone is put in front of the three-way partition, and logicalOR combines the
      // list into zone before the range is adjusted.
      zones.insert(zones.begin(), zone);
      GobanBitmap::logicalOR(zone, zones);
      graph.adjustZoneForRangeSimulation(move, 1, 2, zone, range, 30, 1);
      // Only a copy is restricted, so goban keeps the whole board for the next moves.
      Goban restricted(goban);
      restricted.restrictToZone(zone, range, true);
      goban.textModeShowGoban(move, false, &zone, false);
      restricted.textModeShowGoban(move, false, &zone, false);
      waitForKey();
    }
    if (game % 5000 == 0)
      GoTools::print("n= %d\n", game);
    // After the 80 moves a copy plays at most 100 more, stopping at its first pass, so goban is
    // never changed.
    Goban playout(goban);
    for (int i = 0; i < 100; i++)
      if (playout.playOneRandomMove(7, thresholdSelfAtari) == PASSMOVE)
        break;
  }
  return true;
}

} // namespace Zelk
