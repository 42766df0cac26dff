// The search speed test of "speed" and "speed2": short searches on a board cut down to a zone.
#include "experiments/unittests_zk.h"

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "cfg/cfg_zk.h"
#include "experiments/experimentmode_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

bool UnitTests::testSpeed(double seconds)
{
  ExperimentModes::useBoardSize(9);
  for (int search = 0; search < 10; search++) {
    Goban goban(9, 9);
    MoveSelector1 treeSelector(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
    UCTSelector1 playSelector(0);
    UCTUpdator updator(1.0, 1, 1, 2, 0);
    const Location move = goban.playOneRandomMove(7, thresholdSelfAtari);
    if (move == PASSMOVE) // no stone to take the zone around
      continue;
    (void)goban.getCFG(); // ends the process when the board keeps no graph
    CFG& graph = *goban.cfg;
    Bitmap zone, range;
    GobanBitmap::clear(zone);
    GobanBitmap::clear(range);
    graph.getZoneBitmap(move, 2, 2, zone, 50, 2, nullptr, nullptr);
    graph.adjustZoneForRangeSimulation(move, 2, 2, zone, range, 50, 1);
    goban.restrictToZone(zone, range, true);
    goban.textModeShowGoban(move, false, &zone, false);
    InnerMCGoPlayer player(goban, &treeSelector, &playSelector, &updator, 0.0);
    (void)player.generateOneMove(goban, seconds);
  }
  return true;
}

} // namespace Zelk
