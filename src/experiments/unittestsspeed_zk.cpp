// The playout speed test "speed1" and the random games shown move by move.
#include "experiments/unittests_zk.h"

#include <cstdlib>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "players/gogame_zk.h"
#include "players/mmscoreevaluator_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

bool UnitTests::testSpeed1(int argc, char** argv)
{
  int nbTotalSimulations = 100000, randomMode = 0;
  double komi = 7.5;
  GoExperiments::findIntOption(argc, argv, "nbTotalSimulations", nbTotalSimulations);
  GoExperiments::findIntOption(argc, argv, "randomMode", randomMode);
  GoExperiments::findDoubleOption(argc, argv, "komi", komi);
  GoTools::print("Number of simulations:%d\n", nbTotalSimulations);
  CPUTimer timer;
  const int size = GobanLocation::height;
  ExperimentModes::useBoardSize(size);
  // moveLimit is 5·size²/2 in integer arithmetic: 202 moves on 9x9, 902 on 19x19.
  const int moveLimit = 5 * size * size / 2;
  int wins = 0;
  long long lengthSum = 0;
  for (int game = 0; game < nbTotalSimulations; game++) {
    Goban goban(size, size);
    int moves = 0;
    for (int passes = 0;;) {
      moves++;
      const Location move = goban.randomOutOneMove(randomMode);
      goban.playMoveOnGoban(move);
      // The limit is checked after the move is played, so a game cut by it has exactly moveLimit
      // moves and prints its index.
      if (moves >= moveLimit) {
        GoTools::print("loop infinite! i=%d\n", game);
        break;
      }
      passes = move == PASSMOVE ? passes + 1 : 0;
      // With earlyStop set, a game also ends once the two capture counts differ by more than
      // stopDifference.
      if (SearchSettings::earlyStop &&
          std::abs(goban.getBlackEatenStones() - goban.getWhiteEatenStones()) > SearchSettings::stopDifference)
        break;
      if (passes >= 2)
        break;
    }
    // A game counts as a win when score() exceeds komi; the printed ratio divides by game + 1, the
    // number of games played so far.
    if (goban.score() > komi)
      wins++;
    if (game % 5000 == 0)
      GoTools::print("score %f/%i\n", double(wins) / (game + 1), game);
    lengthSum += moves;
  }
  ExperimentModes::printSpeedReport(nbTotalSimulations, lengthSum, timer.getTime(), true);
  return true;
}

bool UnitTests::testLocal()
{
  ExperimentModes::useBoardSize(9);
  const int nbGames = 100000;
  GoTools::print("Number of simulations:%d\n", nbGames);
  CPUTimer timer;
  const Goban empty(9, 9);
  // Rows and columns 2 to 6 give the 25 central points used as the simulation range of every game.
  std::vector<int> centre;
  for (int row = 2; row <= 6; row++)
    for (int column = 2; column <= 6; column++)
      centre.push_back(empty.indexOnArray(row, column));
  StupidCenterOpeningEvaluator evaluator(0, 9, 9);
  long long lengthSum = 0;
  for (int game = 0; game < nbGames; game++) {
    Goban goban(empty);
    goban.setSimulationRange(centre);
    // playTimedGame returns the game's length, which is summed for the speed report.
    lengthSum += ExperimentModes::playTimedGame(goban, 1, game);
    if (game % 10000 == 0)
      GoTools::print("%d\n", game);
    // Every game is shown and then waits for a key, so the games run only as fast as keys are
    // pressed.
    goban.textModeShowGoban();
    goban.showLocationLists();
    GoTools::print("Score:%5.2f\n", evaluator.evaluate(goban, nullptr, 0.0));
    ExperimentModes::waitForKey();
  }
  ExperimentModes::printSpeedReport(nbGames, lengthSum, timer.getTime(), true);
  return true;
}

bool UnitTests::testRandomGames()
{
  ExperimentModes::useBoardSize(9);
  GoTools::print("Number of simulations:%d", 10);
  CPUTimer timer;
  int totalMoves = 0;
  for (int game = 0; game < 10; game++) {
    // Each game is recorded move by move and saved as SGF under the names game0 to game9.
    GoGame record(9);
    Goban goban(9, 9);
    for (int passes = 0; passes < 2;) {
      totalMoves++;
      const Location move = goban.randomOutOneMove(1);
      record.addMove(move);
      goban.playMoveOnGoban(move);
      GoTools::print("after move:");
      goban.textModeShowPosition(move);
      GoTools::print("goban:\n");
      goban.textModeShowGoban(move);
      goban.showLocationLists();
      ExperimentModes::waitForKey();
      passes = move == PASSMOVE ? passes + 1 : 0;
    }
    record.saveSGF("game" + std::to_string(game), "");
  }
  // Dividing by the 10 games gives the mean length printed here.
  GoTools::print("average game length:%4.2f\n", double(totalMoves / 10));
  GoTools::print("Time used:%f seconds\n", timer.getTime());
  return true;
}

} // namespace Zelk
