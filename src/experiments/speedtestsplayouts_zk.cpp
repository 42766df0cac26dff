// The timed and the watched playout tests.
#include "experiments/speedtests_zk.h"

#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

using ExperimentModes::waitForKey;

// Number of games in testCfg and testForced, and the game count both pass to printSpeedReport, so
// the reported speeds divide by this count.
const int nbTimedGames = 100000;

// Stones written at random can leave strings without liberties, which no position holds (the
// board's rebuild refuses them): such strings are lifted, in scan order, as the rebuild of a
// restricted board does, so later strings see the freed points as liberties.
void liftStringsWithoutLiberties(Goban& goban)
{
  // One flag per entry of the board's state array, indexed directly by Location, so border points
  // have a flag too; flagging a stone when it is pushed keeps each string walked once.
  std::vector<char> seen(goban.gobanState.size(), 0);
  std::vector<Location> string, stack;
  for (Location start = goban.getFirstLocation(); start <= goban.getLastLocation(); start++) {
    const StoneColor color = goban.getStateAt(start);
    // A flagged stone belongs to a string already walked; empty and off-board points start no
    // string.
    if (seen[start] || (color != BLACK && color != WHITE))
      continue;
    string.clear();
    stack.assign(1, start);
    seen[start] = 1;
    bool hasLiberty = false;
    // Depth-first flood fill over same-coloured neighbours: string gathers every stone, and an
    // empty neighbour of any of them gives the string a liberty.
    while (!stack.empty()) {
      const Location stone = stack.back();
      stack.pop_back();
      string.push_back(stone);
      for (int d = 0; d < 4; d++) {
        const Location next = stone + goban.direction(d);
        const StoneColor state = goban.getStateAt(next);
        // Only an EMPTY neighbour counts; a stone of the other colour or an off-board point gives
        // none.
        hasLiberty = hasLiberty || state == EMPTY;
        if (state == color && !seen[next]) {
          seen[next] = 1;
          stack.push_back(next);
        }
      }
    }
    if (!hasLiberty)
      for (Location stone : string)
        goban.setStone(stone, EMPTY, true);
  }
}

} // namespace

// Ten progress lines are printed, at games 0, 10000, …, 90000; each game is a fresh 9x9 board
// played by playTimedGame with policy 7, and the summed lengths feed the report.
bool SpeedTests::testCfg()
{
  ExperimentModes::useBoardSize(9);
  cfgMode = 1;
  Goban::setUselessMode(1);
  GoTools::print("Number of simulations:%d\n", nbTimedGames);
  CPUTimer timer;
  long long lengthSum = 0;
  for (int game = 0; game < nbTimedGames; game++) {
    Goban goban(9, 9);
    lengthSum += ExperimentModes::playTimedGame(goban, 7, game);
    if (game % 10000 == 0)
      GoTools::print("%d\n", game);
  }
  ExperimentModes::printSpeedReport(nbTimedGames, lengthSum, timer.getTime(), true);
  return true;
}

// Each game plays 60 policy-4 moves, then writes 60 stones at random points (Black when k is even,
// else White, possibly over other stones), lifts dead strings, rebuilds, and plays up to 200 more
// moves, stopping at the first pass.
bool SpeedTests::testForced()
{
  ExperimentModes::useBoardSize(9);
  CPUTimer timer;
  for (int game = 0; game < nbTimedGames; game++) {
    Goban goban(9, 9);
    for (int i = 0; i < 60; i++)
      goban.playOneRandomMove(4, thresholdSelfAtari);
    for (int k = 0; k < 60; k++) {
      const int row = GoTools::zelkRand(9);
      const int column = GoTools::zelkRand(9);
      goban.setStone(goban.indexOnArray(row, column), k % 2 == 0 ? BLACK : WHITE, true);
    }
    // Must run before the rebuild, which refuses strings without liberties.
    liftStringsWithoutLiberties(goban);
    goban.recalculateGobanAfterForcedChangement();
    for (int moves = 0; moves < 200; moves++)
      if (goban.playOneRandomMove(4, thresholdSelfAtari) == PASSMOVE)
        break;
    if (game % 5000 == 0)
      GoTools::print("n=%d\n", game);
  }
  // No game lengths are summed here, so the length sum is 0 and the last flag is false.
  ExperimentModes::printSpeedReport(nbTimedGames, 0, timer.getTime(), false);
  return true;
}

bool SpeedTests::testKnowledge()
{
  const int height = GobanLocation::height, width = GobanLocation::width;
  for (int game = 0; game < 1000; game++) {
    Goban goban(height, width);
    // move starts at -1 so the loop is entered; the pass is still played and shown before the loop
    // ends.
    for (Location move = -1; move != PASSMOVE;) {
      move = goban.randomOutOneMove(7);
      goban.playMoveOnGoban(move);
      goban.textModeShowGoban(move);
      waitForKey();
    }
  }
  return true;
}

bool SpeedTests::testKo()
{
  ExperimentModes::useBoardSize(9);
  for (int game = 0; game < 10000; game++) {
    Goban goban(9, 9);
    bool koSeen = false;
    for (Location move = -1; move != PASSMOVE;) {
      move = goban.randomOutOneMove(1);
      goban.playMoveOnGoban(move);
      // Latched: once a ko has appeared in a game, every later move of that game is shown, even
      // after the ko is gone.
      koSeen = koSeen || goban.hasKo();
      if (!koSeen)
        continue;
      goban.textModeShowGoban(move);
      goban.showLocationLists();
      waitForKey();
    }
  }
  return true;
}

bool SpeedTests::testSeed()
{
  ExperimentModes::useBoardSize(9);
  const Goban empty(9, 9);
  std::vector<Goban> boards{empty};
  boards[0].textModeShowGoban(boards[0].playOneRandomMove(1, thresholdSelfAtari));
  boards.push_back(empty);
  boards[1].textModeShowGoban(boards[1].playOneRandomMove(1, thresholdSelfAtari));
  waitForKey();
  for (Goban& goban : boards) {
    // Both boards get the same seed before their playouts, so the random sequence starts at the
    // same point for each.
    GoTools::srand(1);
    for (Location move = goban.playOneRandomMove(1, thresholdSelfAtari); move != PASSMOVE;
         move = goban.playOneRandomMove(1, thresholdSelfAtari))
      goban.textModeShowPosition(move);
    goban.textModeShowGoban();
  }
  return true;
}

bool SpeedTests::testCopiedLists()
{
  ExperimentModes::useBoardSize(9);
  GoTools::setPrintMode(3);
  for (int game = 0; game < 10000; game++) {
    Goban goban(9, 9);
    for (int passes = 0; passes < 2;) {
      const Location move = goban.randomOutOneMove(1);
      goban.playMoveOnGoban(move);
      // Any non-pass resets the count, so a game ends only at two passes in a row.
      passes = move == PASSMOVE ? passes + 1 : 0;
      if (goban.noEatingLocation())
        continue;
      goban.showLocationLists();
      const Goban copy(goban);
      copy.showLocationLists();
      waitForKey();
    }
    GoTools::print("%d\n", game);
  }
  return true;
}

} // namespace Zelk
