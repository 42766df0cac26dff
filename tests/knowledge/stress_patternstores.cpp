// The two pattern stores read by several workers at once, each on its own board as in a search:
// the answers are those of one thread alone, and the stores are left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"

namespace Zelk {
namespace {

TEST(PatternStoresStress, WorkersQueryBothStoresAtOnce)
{
  // The thread registry is reset here and again at the end, so the four workers that register do
  // not carry over into other tests.
  ThreadsManagement::reset();
  Goban position(19, 19);
  GobanLocation::resize(position);
  for (auto [r, c] : std::vector<std::pair<int, int>>{{3, 3}, {15, 15}, {3, 15}, {2, 5}})
    ASSERT_TRUE(position.playMoveOnGoban(position.indexOnArray(r, c)));
  LocalPatternsDatabase corners(19, 7);
  corners.addMoveInPosition(position, position.indexOnArray(4, 2), 1.0);
  corners.addMoveInPosition(position, position.indexOnArray(15, 2), 1.0);
  // The pattern count is taken before the workers start, so the check at the end shows that their
  // reads stored nothing.
  const int stored = corners.nbStoredPatterns();
  SmallPatternsDatabase small;
  small.patterns.resize(1);
  // A store of one hand-made pattern with a single element is compiled into a tree before any
  // thread starts, so classify goes through the tree.
  small.patterns[0].addElement(0, 0, -1, "liberty");
  small.buildTreeFromPatterns();

  std::vector<double> weights;
  // The expected answers come from this thread alone, before the workers run.
  const std::vector<int> expectedMoves = corners.getAllMovesInPosition(position, weights);
  std::vector<bool> expectedSmall;
  for (int r = 0; r < 19; r++)
    for (int c = 0; c < 19; c++)
      expectedSmall.push_back(small.classify(position, position.indexOnArray(r, c)));

  std::atomic<int> failures{0};
  auto worker = [&]() {
    {
      // addThread is called under threadsMutex, since the four workers register at the same time.
      std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
      ThreadsManagement::addThread();
    }
    const Goban board(position); // each worker searches on its own board
    for (int i = 0; i < 200; i++) {
      std::vector<double> own;
      if (corners.getAllMovesInPosition(board, own) != expectedMoves)
        failures++;
      // The random move may be a pass; any other answer must be one of the expected moves.
      const Location one = corners.getOneRandomMoveInPosition(board);
      if (one != PASSMOVE && std::find(expectedMoves.begin(), expectedMoves.end(), one) == expectedMoves.end())
        failures++;
      // For example, i = 3 gives (3, 2). Index r * 19 + c follows the row-major order in which
      // expectedSmall was filled.
      const int r = i % 19, c = (i * 7) % 19;
      if (small.classify(board, board.indexOnArray(r, c)) != expectedSmall[r * 19 + c])
        failures++;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back(worker);
  for (auto& t : threads)
    t.join();
  ThreadsManagement::reset();
  // failures is atomic because all four workers increment it.
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(corners.nbStoredPatterns(), stored);
}

} // namespace
} // namespace Zelk
