// The tree test of the speed tests: shared children of random games.
#include "experiments/speedtests_zk.h"

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"

namespace Zelk {

bool SpeedTests::testTreeSharing()
{
  ExperimentModes::useBoardSize(9);
  GoTools::srandByTime();
  GoTools::srand(1);
  const Goban empty(9, 9);
  GoGameTree tree(empty);
  CPUTimer timer;
  for (int game = 0; game < 1000; game++) {
    Goban goban(empty);
    GobanNode* node = tree.rootNode();
    int moves = 0;
    for (int passes = 0; passes < 2; moves++) {
      const Location move = goban.randomOutOneMove(1);
      goban.playMoveOnGoban(move);
      passes = move == PASSMOVE ? passes + 1 : 0;
      // A move already linked under the node by an earlier game leads to its child.
      if (moves < 4) {
        if (node->childNode().allocatedSize == 0) // linked for the first time
          node->allocateChildArrays();
        GobanNode* child = nullptr;
        tree.connectToTreeFromGoban(node, goban, move, -1, child, false);
        node = child;
      }
    }
  }
  tree.showStatistics();
  GoTools::print("\n Shared children number: %d\n", tree.nbSharedChildren());
  tree.showDot(-1);
  GoTools::print("time : %f\n", timer.getTime());
  return true;
}

} // namespace Zelk
