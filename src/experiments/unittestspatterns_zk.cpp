// Board unit tests of the pattern move lists and the ownership map, and the hash-map timing.
#include "experiments/unittests_zk.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Shows the list when its size changed since last shown and exceeds minimum; true when shown.
bool showChangedList(const Goban& goban, Location move, const char* title, const std::vector<Location>& list,
                     int minimum, int& shownSize)
{
  if (int(list.size()) == shownSize || int(list.size()) <= minimum)
    return false;
  goban.textModeShowGoban(move);
  GoTools::print("%s", title);
  goban.textModeShowPositions(list);
  GoTools::print("\n");
  ExperimentModes::waitForKey();
  shownSize = int(list.size());
  return true;
}

} // namespace

bool UnitTests::testCut()
{
  const int size = GobanLocation::height;
  ExperimentModes::useBoardSize(size);
  GoTools::print("testCutMoves\n");
  const Goban empty(size, size);
  for (int game = 0; game < 10000; game++) {
    Goban goban(empty);
    int cutShown = 0, edgeShown = 0;
    // A game also ends at two passes in a row: once no useful move is left the lists stop changing.
    for (int passes = 0; passes < 2;) {
      const Location move = goban.playOneRandomMove(1, thresholdSelfAtari);
      passes = move == PASSMOVE ? passes + 1 : 0;
      showChangedList(goban, move, "cutMoves:\n", goban.getCutPatternMoves(), 10, cutShown);
      if (showChangedList(goban, move, "yoseOnSideMoves:\n", goban.getYoseOnSideMoves(), 5, edgeShown) &&
          move == PASSMOVE)
        break;
    }
  }
  return true;
}

bool UnitTests::testInterest()
{
  ExperimentModes::useBoardSize(9);
  Goban start(9, 9);
  for (int i = 0; i < 20; i++)
    start.playOneRandomMove(1, thresholdSelfAtari);
  std::vector<double> values(121, 0.0);
  for (int playout = 0; playout < 10000; playout++) {
    Goban goban(start);
    for (int passes = 0; passes < 2;)
      passes = goban.playOneRandomMove(1, thresholdSelfAtari) == PASSMOVE ? passes + 1 : 0;
    for (int row = 0; row < 9; row++)
      for (int column = 0; column < 9; column++) {
        const Location point = goban.indexOnArray(row, column);
        const StoneColor stone = goban.getStateAt(point);
        const int owner = stone == EMPTY ? goban.getUniqueNeighbourColour(point) : stone;
        values[point] += owner == BLACK ? 1.0 : owner == WHITE ? -1.0 : 0.0;
      }
  }
  for (double& value : values)
    value *= 0.0001;
  start.textModeShowGobanValue(values, 0);
  return true;
}

bool UnitTests::testHashMap()
{
  CPUTimer timer;
  std::unordered_map<int, int> map(100);
  for (std::uint32_t key = 0; key < 1000000; key++)
    map[int(key)] = int(key * key + 89);
  GoTools::print("time : %f\n", timer.getTime());
  return true;
}

} // namespace Zelk
