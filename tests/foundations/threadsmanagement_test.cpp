// Thread registry: slots, lookup, registration limits, reuse after a search.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "foundations/threadsmanagement_zk.h"
#include "slot_helpers.h"

using Zelk::ThreadsManagement;
using ZelkTest::SlotWorker;

TEST(ThreadsManagement, EmptyRegistryGivesSlotZeroToEveryThread)
{
  // With nbThreads at 0, lookups do not consult the registry: every thread, registered or not,
  // gets 0.
  ThreadsManagement::nbThreads = 0;
  int other = -1;
  std::thread t([&] { other = ThreadsManagement::getNumThread(); });
  t.join();
  EXPECT_EQ(ThreadsManagement::getNumThread(), 0);
  EXPECT_EQ(other, 0);
}

TEST(ThreadsManagement, ResetMakesTheCallerSlotZero)
{
  // reset registers the calling thread as slot 0 and leaves a count of 1.
  ThreadsManagement::reset();
  EXPECT_EQ(ThreadsManagement::nbThreads, 1);
  EXPECT_EQ(ThreadsManagement::getNumThread(), 0);
}

TEST(ThreadsManagement, UnregisteredThreadEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Once the registry is in use, a thread that never registered fails the lookup assertion and the
  // process ends.
  EXPECT_DEATH(
      {
        ThreadsManagement::reset();
        std::thread t([] { ThreadsManagement::getNumThread(); });
        t.join();
      },
      "Assertion failed: 0 .*getNumThread");
}

TEST(ThreadsManagement, EightWorkersTakeSlotsOneToEightInRegistrationOrder)
{
  ThreadsManagement::reset();
  std::vector<std::unique_ptr<SlotWorker>> workers;
  // SlotWorkers built one after another after reset take slots 1 to 8 in creation order.
  for (int i = 1; i <= 8; i++) {
    workers.push_back(std::make_unique<SlotWorker>());
    EXPECT_EQ(workers.back()->slot(), i);
  }
  EXPECT_EQ(ThreadsManagement::nbThreads, 9);
  EXPECT_EQ(ThreadsManagement::getNumThread(), 0);
  // Each worker still finds its own slot once all are registered.
  for (int i = 0; i < 8; i++) {
    int seen = -1;
    // The lookup runs on the worker's own thread, so it reflects that thread's entry rather than
    // the caller's.
    workers[i]->run([&] { seen = ThreadsManagement::getNumThread(); });
    EXPECT_EQ(seen, i + 1);
  }
}

TEST(ThreadsManagement, NinthWorkerEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The registry holds at most nine threads including slot 0, so the ninth worker's registration
  // fails the assertion nbThreads<9.
  EXPECT_DEATH(
      {
        ThreadsManagement::reset();
        std::vector<std::unique_ptr<SlotWorker>> workers;
        for (int i = 0; i < 9; i++)
          workers.push_back(std::make_unique<SlotWorker>());
      },
      "Assertion failed: nbThreads<9");
}

TEST(ThreadsManagement, AfterJoinTheSearcherKeepsSlotZeroAndANewSearchReusesSlots)
{
  ThreadsManagement::reset();
  {
    std::vector<std::unique_ptr<SlotWorker>> workers;
    for (int i = 0; i < 3; i++)
      workers.push_back(std::make_unique<SlotWorker>());
  } // joined
  // Joined workers keep their entries, and the searcher still resolves to slot 0.
  EXPECT_EQ(ThreadsManagement::nbThreads, 4); // not shrunk until the next reset
  EXPECT_EQ(ThreadsManagement::getNumThread(), 0);

  // After a new reset, numbering starts again at 1.
  ThreadsManagement::reset();
  std::set<int> slots;
  std::vector<std::unique_ptr<SlotWorker>> workers;
  for (int i = 0; i < 3; i++) {
    workers.push_back(std::make_unique<SlotWorker>());
    slots.insert(workers.back()->slot());
  }
  EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
}

TEST(ThreadsManagement, StartProtocolReleasesWorkersWithTheFlag)
{
  // The searching thread's protocol: reset, clear the flag, create the workers
  // (each registers, then polls the flag under the mutex), set the flag, join.
  ThreadsManagement::reset();
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    // The flag is cleared under the mutex before any worker exists, so no worker can pass its poll
    // early.
    ThreadsManagement::threadsStartFlag = 0;
  }
  constexpr int n = 4;
  int slotOf[n] = {};
  std::vector<std::thread> workers;
  for (int i = 0; i < n; i++)
    workers.emplace_back([&, i] {
      {
        std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
        ThreadsManagement::addThread();
      }
      // The flag is polled under the same mutex the main thread holds when it sets it, so every
      // read is ordered with that write.
      for (;;) {
        std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
        if (ThreadsManagement::threadsStartFlag)
          break;
      }
      // Each worker writes only its own element, and the elements are read only after join.
      slotOf[i] = ThreadsManagement::getNumThread();
    });
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::threadsStartFlag = 1;
  }
  for (std::thread& t : workers)
    t.join();
  std::set<int> slots(slotOf, slotOf + n);
  EXPECT_EQ(slots, (std::set<int>{1, 2, 3, 4}));
}
