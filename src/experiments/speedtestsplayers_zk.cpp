// The speed tests that build players, selectors and evaluators.
#include "experiments/speedtests_zk.h"

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/mmscoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

bool SpeedTests::testMm()
{
  // The board size is set to 9 before the 9x9 Goban is built.
  ExperimentModes::useBoardSize(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(4, 4);
  goban.playMoveOnGoban(4, 3);
  goban.playMoveOnGoban(3, 4);
  MMScoreEvaluator evaluator(3, 9, 9, 9);
  (void)evaluator.evaluate(goban, nullptr, 0.0);
  return true;
}

bool SpeedTests::testScores()
{
  ExperimentModes::useBoardSize(5);
  RandomGoPlayer player(1, 7.5);
  for (int game = 0; game < 1000; game++) {
    Goban goban(5, 5);
    // The loop body is empty: each call plays one move on goban, and the game stops at the first
    // PASSMOVE the player returns.
    while (player.playOneMove(-1, goban, 60.0) != PASSMOVE) {
    }
    goban.textModeShowGoban();
    goban.showLocationLists();
    GoTools::print("score: %4.1f, scoreBeta: %4.1f\n", goban.score(), goban.scoreWithLiberties());
    ExperimentModes::waitForKey();
  }
  return true;
}

bool SpeedTests::testSelectorConstruction()
{
  // These objects are only built and then destroyed at the end of scope; nothing is called on
  // them.
  const MoveSelector1 treeSelector(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
  const UCTSelector1 playSelector(0);
  const UCTUpdator updator(1.0, 0, 1, 2, 0);
  return true;
}

bool SpeedTests::testPlayerConstruction()
{
  ExperimentModes::useBoardSize(9);
  MoveSelector1 treeSelector(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
  UCTSelector1 playSelector(0);
  // This updator differs from the one in testSelectorConstruction only in its second argument, 1
  // instead of 0.
  UCTUpdator updator(1.0, 1, 1, 2, 0);
  const Goban goban(9, 9);
  const RandomGoPlayer randomPlayer(1, 7.5);
  // The player keeps pointers to the selectors and the updator; as locals declared before it, they
  // are destroyed after it, so the pointers stay valid for its whole life.
  InnerMCGoPlayer player(goban, &treeSelector, &playSelector, &updator, 0.0);
  // The random modes are set on the player after construction and are not used by this test.
  player.randomMode = 1;
  player.randomMode2 = 1;
  return true;
}

} // namespace Zelk
