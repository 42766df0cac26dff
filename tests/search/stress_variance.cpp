// A child's variance, read by choices outside the tree lock while back-ups add to the child, is
// never negative: a reader that meets a result in the sum also meets it in the square sum
// (under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "classic_helpers.h"
#include "foundations/threadsmanagement_zk.h"
#include "selection/moveselector1formulas_zk.h"

namespace ZelkTest {

// One worker backs up results of 1 into a child as the win-rate back-up does (count, then values)
// while two others read it: one as UCB1-Tuned reads a child's variance, one through formula 4
// itself. A sum read ahead of its square gives var = k/(k+1) - 1 < 0; with the father at one
// simulation (ln N = 0) formula 4 then ends the process with "value+confidence>=0.".
TEST(StressVariance, AReaderNeverSeesASumAheadOfItsSquare)
{
  startUp(9);
  const unsigned w0 = 9u | (9u << 5);
  GobanNode* node = GobanNode::create({w0, 91001u, 0x7a1u, 0, 0, 0});
  node->allocateChildArrays();
  node->setNumberOfSimulation(1);
  GobanNode* child = GobanNode::create({w0, 91002u, 0x7a2u, 0, 0, 0});
  child->growValueArray(3);
  const Location move = 12;
  node->addChild(move, child);
  MoveSelector1 formula4(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);

  constexpr int backUps = 200000;
  std::atomic<bool> done{false};
  std::atomic<int> negative{0};
  double worst = 0;
  // Registered: formula 4's report shows the node, which reads the calling thread's slot.
  auto registered = [] {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::addThread();
  };
  std::thread reader([&] {
    registered();
    while (!done.load(std::memory_order_acquire)) {
      const ChildStatistics c(node, 0);
      if (c.n <= 0)
        continue;
      const double var = c.variance();
      if (var < 0) {
        negative.fetch_add(1);
        worst = std::min(worst, var);
      }
    }
  });
  std::thread chooser([&] {
    registered();
    while (!done.load(std::memory_order_acquire))
      formula4.updateUrgencyFormula4(node);
  });
  for (int i = 0; i < backUps; i++) {
    child->addNumberOfSimulation(1);
    UCTUpdator::addResult(child, 1, 2, 1.0);
  }
  done.store(true, std::memory_order_release);
  reader.join();
  chooser.join();
  ThreadsManagement::reset();
  EXPECT_EQ(negative.load(), 0) << "most negative variance read: " << worst;
}

// The set-up that ended in "value+confidence>=0.": the default research triple (MoveSelector1
// formula 4, the win-rate back-up), four workers choosing outside the tree lock, a tree pruned
// at 2000 nodes and stopped at 3000. Searches are repeated to give the race its chances; a
// negative variance ends the process there.
TEST(StressVariance, FourWorkersChoosingOutsideTheTreeLockKeepEveryConfidencePositive)
{
  startUp(9);
  classicSettings(0, 4);
  SearchSettings::unlockChooseMove = 1;
  SearchSettings::useFastBoard = 0;
  SearchSettings::collectorLimitTreeSize = 2000;
  SearchSettings::limitTreeSize = 3000;
  ClassicStrategies strategies(0);
  for (int search = 0; search < 6; search++) {
    SCOPED_TRACE("search " + std::to_string(search));
    const Goban goban = search % 2 ? middleGame() : Goban(9, 9);
    auto player = strategies.player(goban);
    player->setNbTotalSimulations(3000);
    const Location move = player->generateOneMove(goban, 0.0);
    EXPECT_TRUE(goban.isLegal(move));
  }
  SearchSettings::unlockChooseMove = 0;
  presetSettings(1);
}

} // namespace ZelkTest
