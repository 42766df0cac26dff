// Concurrency tests of the classic simulation schemes 0 to 3: one, two and eight workers search a
// 9x9 middle game with a simulation budget (under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "classic_helpers.h"

namespace ZelkTest {

namespace {

struct StressCase
{
  const char* name;
  int scheme;
  int workers;
  int fastBoard;   // 0: Goban playouts
  int commonStack; // job scheme: one row for all slaves
};

} // namespace

// Every scheme returns a legal move, and no back-up is lost: the root (on every path) counts
// exactly the back-ups the updator made.
TEST(StressClassic, EverySchemeAndWorkerCountBacksUpEverySimulation)
{
  const StressCase cases[] = {
      {"scheme 0, 1 worker", 0, 1, 3, 0},   {"scheme 0, 2 workers", 0, 2, 3, 0},
      {"scheme 0, 8 workers", 0, 8, 0, 0},  {"scheme 1, 1 worker", 1, 1, 3, 0},
      {"scheme 1, 2 workers", 1, 2, 0, 0},  {"scheme 1, 8 workers", 1, 8, 3, 0},
      {"scheme 2, 1 worker", 2, 1, 3, 0},   {"scheme 2, 2 workers", 2, 2, 3, 0},
      {"scheme 2, 8 workers", 2, 8, 3, 0},  {"scheme 3, 1 worker", 3, 1, 3, 0},
      {"scheme 3, 2 workers", 3, 2, 3, 0},  {"scheme 3, 8 workers", 3, 8, 3, 0},
      {"scheme 3, 8 workers, one job row", 3, 8, 3, 1},
  };
  for (const StressCase& c : cases) {
    SCOPED_TRACE(c.name);
    startUp(9);
    classicSettings(c.scheme, c.workers);
    SearchSettings::useFastBoard = c.fastBoard;
    SearchSettings::commonStack = c.commonStack;
    SearchSettings::stackSizePerThread = 5; // few slots: the master also plays jobs out itself
    ClassicStrategies strategies(c.scheme);
    const Goban goban = middleGame();
    auto player = strategies.player(goban);
    player->setNbTotalSimulations(c.fastBoard ? 150 : 40);
    const Location move = player->generateOneMove(goban, 0.0);
    EXPECT_TRUE(goban.isLegal(move));
    GobanNode* root = player->getTree().findNode(goban);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(strategies.backUps.load(), 0);
    EXPECT_EQ(root->numberOfSimulation(), strategies.backUps.load());
  }
  SearchSettings::commonStack = 0;
  SearchSettings::stackSizePerThread = 50;
  presetSettings(1);
}

// Slaves of scheme 3 waiting for jobs hold their worker mutexes; a thread that wants every worker
// mutex (the master's statistics display, a pruning) gets them: the waiting slaves give way. Slaves
// that did not would block that thread for as long as the search runs, so it runs beside the test,
// which waits for its rounds with a deadline of its own and then stops the search.
TEST(StressClassic, WaitingJobSlavesGiveWayWhenEveryWorkerMutexIsWanted)
{
  startUp(9);
  classicSettings(3, 3);
  ClassicStrategies strategies(3);
  const Goban goban = middleGame();
  auto player = strategies.player(goban);
  player->nbWorkersOfSearch = 3;
  player->stopThinking.store(false);
  player->searchStarted.store(true);
  std::vector<std::thread> slaves;
  for (int t = 1; t <= 2; t++)
    slaves.emplace_back([&player, &goban, t] { player->selfTrainNewSlave(goban, 0, 0.0, t); });
  constexpr int rounds = 20;
  std::atomic<int> roundsDone{0};
  std::thread wanting([&player, &roundsDone] {
    for (int round = 0; round < rounds; round++) {
      player->lockAllThreads();
      player->unlockAllThreads();
      roundsDone.fetch_add(1);
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (roundsDone.load() < rounds && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(roundsDone.load(), rounds) << "the waiting slaves kept their worker mutexes for 60 s: every worker mutex "
                                          "was wanted and not given";
  // A stopped search ends the slaves, which lets a blocked lockAllThreads finish too.
  player->stopThinking.store(true);
  wanting.join();
  for (std::thread& slave : slaves)
    slave.join();
  player->stopThinking.store(false);
  player->searchStarted.store(false);
  EXPECT_EQ(strategies.backUps.load(), 0);
  presetSettings(1);
}

// Scheme 3 with a pruning after each master simulation once the tree is large: the slaves leave
// their slots to the pruning, which clears them, and the search ends with every back-up counted.
TEST(StressClassic, JobSchemeSurvivesPruning)
{
  startUp(9);
  classicSettings(3, 4);
  SearchSettings::exitTreeNbSimulations = 0; // every descent creates a node: the tree grows fast
  SearchSettings::collectorLimitTreeSize = 2800;
  ClassicStrategies strategies(3);
  const Goban goban = middleGame();
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(3200);
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_LT(player->getTree().size(), SearchSettings::limitTreeSize);
  EXPECT_EQ(player->getTree().findNode(goban)->numberOfSimulation(), strategies.backUps.load());
  presetSettings(1);
}

} // namespace ZelkTest
