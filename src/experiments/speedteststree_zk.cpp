// The tree tests of the speed tests: shared children of random games, fathers of a searched graph.
#include "experiments/speedtests_zk.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctupdatoradvanced_zk.h"

namespace Zelk {

namespace {

// The nodes reached from root through child links, root included, each once.
std::vector<GobanNode*> nodesBelow(GobanNode* root)
{
  std::vector<GobanNode*> nodes;
  if (!root)
    return nodes;
  std::unordered_set<GobanNode*> seen{root};
  nodes.push_back(root);
  for (size_t i = 0; i < nodes.size(); i++) {
    const int nbChildren = nodes[i]->childNode().size();
    for (int c = 0; c < nbChildren; c++) {
      GobanNode* child = nodes[i]->childNode()[c];
      if (child && seen.insert(child).second)
        nodes.push_back(child);
    }
  }
  return nodes;
}

} // namespace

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

bool SpeedTests::testFatherNodes(double seconds)
{
  ExperimentModes::useBoardSize(9);
  Goban goban(9, 9);
  MoveSelector1 treeSelector(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
  UCTSelector1 playSelector(0);
  UCTUpdatorAdvanced updator(1, 1, 2);
  InnerMCGoPlayer player(goban, &treeSelector, &playSelector, &updator, 0.0);
  player.randomMode = 1;
  player.randomMode2 = 1;
  for (int i = 0; i < 60; i++)
    goban.playOneRandomMove(1, thresholdSelfAtari);
  goban.textModeShowGoban();
  player.generateOneMove(goban, seconds);
  // Counter 19 counts the nodes of 19 fathers or more.
  int counts[20] = {};
  for (GobanNode* node : nodesBelow(player.getTree().rootNode()))
    counts[std::min(node->nbFathers(), 19)]++;
  for (int fathers = 0; fathers < 20; fathers++)
    GoTools::print("%d nodes have %d father nodes\n", counts[fathers], fathers);
  return true;
}

} // namespace Zelk
