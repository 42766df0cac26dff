// Several registered threads play Goban playouts at once, each on its own copies, as the players
// and evaluators do: the shared 3x3 memo table and the string death table are read (and the memo
// written) by all of them. Also built and run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {
namespace {

TEST(PlayoutStress, ConcurrentPlayoutsOnOwnCopies)
{
  ThreadsManagement::reset();
  Goban::initiateMode2015441Tables();
  Goban root(9, 9);
  GobanLocation::resize(root);
  for (Location p : {root.indexOnArray(2, 2), root.indexOnArray(6, 6), root.indexOnArray(2, 6)})
    ASSERT_TRUE(root.playMoveOnGoban(p));
  PlayoutSettings::stringDeathTable.assign(64, 0.5);

  constexpr int nbWorkers = 4;
  std::atomic<int> failures{0};
  auto worker = [&](int playouts) {
    {
      std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
      ThreadsManagement::addThread();
    }
    const Goban mine(root);
    for (int i = 0; i < playouts; i++) {
      Goban copy(mine);
      int nbMoves = 0;
      const int mode = i % 3 == 0 ? 2015445 : (i % 3 == 1 ? 2015442 : 201544);
      const double score = copy.playOutAndScore(mode, &nbMoves, nullptr);
      if (nbMoves <= 0 || nbMoves > 162 || score < -81 || score > 81)
        failures++;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < nbWorkers; t++)
    threads.emplace_back(worker, 12);
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(failures.load(), 0);
  PlayoutSettings::stringDeathTable.clear();
  ThreadsManagement::reset();
}

} // namespace
} // namespace Zelk
