// Several workers share one heuristic evaluator and write the priors of their own nodes from their
// own fast boards at once, as the search does: every node gets the single-thread priors.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/scoreevaluator_zk.h"
#include "tree/gobannode_zk.h"
#include "players_fixture.h"

using namespace Zelk;

namespace {

constexpr int nbWorkers = 4;
constexpr int rounds = 50;

using PlayersFixture::at;
using PlayersFixture::initiatedNode;

// Collects, in location order, the urgency and then the value at 3 + l for each location whose x
// and y are not negative, so one vector comparison checks both the wins and the games priors. The
// 11 x 11 span is the 9x9 board plus its border, as in at().
std::vector<float> priorsOf(GobanNode* node)
{
  std::vector<float> cells;
  for (int l = 0; l < 11 * 11; l++)
    if (GobanNode::xLocation(l) >= 0 && GobanNode::yLocation(l) >= 0) {
      cells.push_back(node->nodeUrgency().load(l));
      cells.push_back(node->valueAt(3 + l));
    }
  return cells;
}

} // namespace

TEST(PriorsStress, WorkersInitialiseTheirNodesAtOnce)
{
  // The program-wide geometry, bitmaps, cells and pattern tables must be set up before any fast
  // board is created from the Goban.
  PlayersFixture::registerMainThreadAndScratchLists();
  Goban board(9, 9);
  GobanLocation::resize(board);
  GobanBitmap::initiate(board);
  FBS_handler::changeSize(9);
  FastBoard::initiateByFile = 1;
  FastBoard::precomputeSimplePatternDatabase();
  // A black stone in atari after white's last move, and stones to fight over.
  for (Location m : {at(4, 4), at(3, 4), at(2, 2), at(4, 3), at(6, 6), at(4, 5)})
    board.playMoveOnGoban(m);
  const SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.3, 50, 4.0, 0.2, 1.0);

  // The expected priors come from one thread, before any worker starts.
  std::unique_ptr<FastBoard> reference(FastBoard::createFromGoban(board));
  GobanNode* referenceNode = initiatedNode(board);
  evaluator.initialiseNodeUrgencyByFastBoard(*reference, referenceNode, 15);
  const std::vector<float> expected = priorsOf(referenceNode);

  std::vector<std::unique_ptr<FastBoard>> boards;
  std::vector<GobanNode*> nodes;
  for (int t = 0; t < nbWorkers; t++) {
    // Each worker gets its own copy of the reference fast board and its own node, so the evaluator
    // is the only object they share.
    boards.emplace_back(new FastBoard(*reference));
    nodes.push_back(initiatedNode(board));
  }
  std::vector<std::vector<float>> results(nbWorkers);
  std::vector<std::thread> workers;
  for (int t = 0; t < nbWorkers; t++)
    workers.emplace_back([&, t] {
      {
        // Each worker registers itself under the threads mutex before it touches its fast board.
        std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
        ThreadsManagement::addThread();
      }
      // Fifty rounds on the same node: the final priors must still equal the single-pass ones.
      for (int i = 0; i < rounds; i++) {
        std::lock_guard<std::mutex> lock(nodes[t]->mutex());
        evaluator.initialiseNodeUrgencyByFastBoard(*boards[t], nodes[t], 15);
      }
      // Each worker writes only its own slot, and the slots are read after every join.
      results[t] = priorsOf(nodes[t]);
    });
  for (std::thread& w : workers)
    w.join();
  ThreadsManagement::reset();
  for (int t = 0; t < nbWorkers; t++)
    EXPECT_EQ(results[t], expected) << "worker " << t;
}
