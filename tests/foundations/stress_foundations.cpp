// Concurrency stress of the foundations, also run under ThreadSanitizer: the thread registry with
// the start protocol of a search, per-thread pools and small vectors (buffers migrating between
// slots), the shared exact-size pools, publication of appended elements, per-slot random numbers,
// concurrent printing to one file and the one-time permutation table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundations/fastsmallvector_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/vectormemorypool_zk.h"
#include "scratchfolder.h"

using namespace Zelk;

namespace {

constexpr int nbWorkers = 8;

// One search as the tree-search player runs it: reset, clear the start flag, create
// the workers (each registers under the mutex and polls the flag), set the flag, join.
// body(worker index, slot) runs in every worker once released.
void runSearch(int n, const std::function<void(int, int)>& body)
{
  ThreadsManagement::reset();
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::threadsStartFlag = 0;
  }
  std::vector<std::thread> workers;
  for (int i = 0; i < n; i++)
    workers.emplace_back([i, &body] {
      {
        std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
        ThreadsManagement::addThread();
      }
      for (;;) {
        std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
        if (ThreadsManagement::threadsStartFlag)
          break;
      }
      body(i, ThreadsManagement::getNumThread());
    });
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::threadsStartFlag = 1;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(10));
  for (std::thread& t : workers)
    t.join();
}

// A cheap per-thread generator for the test's own choices (not the one under test).
struct Lcg
{
  explicit Lcg(unsigned seed) : s(seed * 2654435761u + 1) {}
  int next(int n)
  {
    s = s * 1664525u + 1013904223u;
    return int((s >> 8) % unsigned(n));
  }
  unsigned s;
};

// A board-like value: a few pool-backed vectors whose contents say who made them (sizes below 1000).
struct FakeBoard
{
  explicit FakeBoard(int tag, int size) : tag(tag)
  {
    for (int i = 0; i < size; i++) {
      stones.push_back(tag * 1000 + i);
      values.push_back(tag + i * 0.5);
    }
    for (int s = 0; s < 5; s++) {
      FastSmallVector<int, true> str;
      for (int i = 0; i <= s * 7; i++)
        str.push_back(tag + s + i);
      strings.push_back(str);
    }
  }
  bool intact() const
  {
    for (int i = 0; i < stones.size(); i++)
      if (stones[i] != tag * 1000 + i || values[i] != tag + i * 0.5)
        return false;
    if (strings.size() != 5)
      return false;
    for (int s = 0; s < 5; s++) {
      if (strings[s].size() != s * 7 + 1)
        return false;
      for (int i = 0; i <= s * 7; i++)
        if (strings[s][i] != tag + s + i)
          return false;
    }
    return true;
  }
  int tag;
  FastSmallVector<int, true> stones;
  FastSmallVector<double, true> values;
  FastSmallVector<FastSmallVector<int, true>, false> strings;
};

} // namespace

TEST(StressFoundations, SearchesRegisterDistinctSlotsAndReuseThemRoundAfterRound)
{
  GoTools::srand(33);
  GoTools::setFastRand(true);
  for (int round = 0; round < 20; round++) {
    std::atomic<unsigned> slotMask{0};
    std::atomic<int> failures{0};
    int draws[ThreadsManagement::maxThreads] = {};
    GoTools::srand(33 + round);
    runSearch(nbWorkers, [&](int worker, int slot) {
      if (slot < 1 || slot > nbWorkers || (slotMask.fetch_or(1u << slot) & (1u << slot)))
        failures++;
      Lcg lcg(round * 100 + worker);
      for (int iter = 0; iter < 300; iter++) {
        FakeBoard board(worker * 1000 + iter, 1 + lcg.next(400));
        FakeBoard copy(board);
        FakeBoard other(worker, 3);
        other = board; // assignment into a smaller board
        if (!copy.intact() || !other.intact())
          failures++;
        int size = 1 + lcg.next(3000);
        int* raw = QuickMemoryManagement<int>::quickMalloc(size);
        raw[0] = raw[size - 1] = worker;
        QuickMemoryManagement<int>::free(raw, size);
        for (int d = 0; d < 20; d++) {
          const int r = GoTools::zelkRand(361);
          if (r < 0 || r >= 361)
            failures++;
        }
        draws[slot] += 20;
        if (ThreadsManagement::getNumThread() != slot)
          failures++;
      }
    });
    EXPECT_EQ(failures, 0) << "round " << round;
    EXPECT_EQ(slotMask, 0x1FEu) << "round " << round; // slots 1..8
    EXPECT_EQ(ThreadsManagement::nbThreads, nbWorkers + 1);
    EXPECT_EQ(ThreadsManagement::getNumThread(), 0);
    for (int slot = 1; slot <= nbWorkers; slot++) // each slot drew from its own counter
      EXPECT_EQ(GoTools::randomCounters[slot * GoTools::randomCounterStride], draws[slot]);
  }
  GoTools::setFastRand(false);
}

TEST(StressFoundations, BoardsMadeByOneThreadAreDestroyedByAnother)
{
  // Buffers migrate: a copy made in one slot is released in whichever slot destroys it.
  std::mutex queueMutex;
  std::deque<FakeBoard*> queue;
  std::atomic<int> failures{0};
  std::atomic<int> destroyed{0};
  constexpr int perWorker = 2000;
  runSearch(nbWorkers, [&](int worker, int) {
    Lcg lcg(worker + 7);
    for (int i = 0; i < perWorker; i++) {
      FakeBoard* b = new FakeBoard(worker * 10000 + i, 1 + lcg.next(300));
      FakeBoard* victim = nullptr;
      {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(b);
        if (queue.size() > 16) {
          victim = queue.front();
          queue.pop_front();
        }
      }
      if (victim) {
        if (!victim->intact())
          failures++;
        delete victim;
        destroyed++;
      }
    }
  });
  for (FakeBoard* b : queue) { // the searching thread destroys the rest
    if (!b->intact())
      failures++;
    delete b;
    destroyed++;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(destroyed, nbWorkers * perWorker);
}

TEST(StressFoundations, SharedExactSizePoolsNeverHandOutAnArrayTwice)
{
  const int sizes[] = {1, 82, 121, 362, 363};
  std::mutex handoffMutex;
  std::vector<std::pair<int*, int>> handoff; // arrays released by another thread than their taker
  std::atomic<int> failures{0};
  runSearch(nbWorkers, [&](int worker, int) {
    Lcg lcg(worker + 99);
    std::vector<std::pair<int*, int>> held;
    for (int iter = 0; iter < 3000; iter++) {
      // Node value arrays: construct, fill, resize, check, release.
      const int n = sizes[lcg.next(5)];
      VectorMemoryPool<float> values(n);
      for (int i = 0; i < n; i++)
        values[i] = float(worker * 1000 + i);
      const int m = sizes[lcg.next(5)];
      values.reallocate(m);
      for (int i = 0; i < std::min(n, m); i++)
        if (values[i] != float(worker * 1000 + i))
          failures++;
      // Raw int arrays, stamped with their holder, some released by another worker.
      const int k = sizes[lcg.next(5)];
      int* a = QuickMemoryManagementAllSizes<int>::quickMalloc(k);
      std::fill(a, a + k, worker);
      held.emplace_back(a, k);
      if (held.size() > 8) {
        const size_t j = lcg.next((int)held.size());
        auto [p, s] = held[j];
        held.erase(held.begin() + j);
        for (int i = 0; i < s; i++)
          if (p[i] != worker)
            failures++;
        if (lcg.next(2)) {
          QuickMemoryManagementAllSizes<int>::free(p, s);
        } else {
          std::lock_guard<std::mutex> lock(handoffMutex);
          handoff.emplace_back(p, s);
        }
      }
      std::pair<int*, int> foreign{nullptr, 0};
      {
        std::lock_guard<std::mutex> lock(handoffMutex);
        if (!handoff.empty()) {
          foreign = handoff.back();
          handoff.pop_back();
        }
      }
      QuickMemoryManagementAllSizes<int>::free(foreign.first, foreign.second);
    }
    for (auto [p, s] : held)
      QuickMemoryManagementAllSizes<int>::free(p, s);
  });
  for (auto [p, s] : handoff)
    QuickMemoryManagementAllSizes<int>::free(p, s);
  EXPECT_EQ(failures, 0);
}

TEST(StressFoundations, AppendedChildrenArePublishedWithTheirSize)
{
  // A tree node appends children (move and prior written, then the sizes raised) while other
  // workers scan the children up to the size they read, without the node's lock. Written
  // elements are never overwritten while readers may scan them.
  constexpr int capacity = 20000;
  VectorMemoryPool<int> moves(capacity);
  VectorMemoryPool<float> priors(capacity);
  moves.setSize(0);
  priors.setSize(0);
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::atomic<long> scanned{0};
  std::mutex nodeMutex; // taken by the writer, as the node mutex of subsystem 6
  runSearch(4, [&](int worker, int) {
    if (worker == 0) {
      for (int i = 0; i < capacity; i++) {
        std::lock_guard<std::mutex> lock(nodeMutex);
        moves.push_backElementWithoutSize(3 * i + 1);
        priors.push_backElementWithoutSize(float(i));
        moves.setSize(i + 1);
        priors.setSize(i + 1);
      }
      done = true;
      return;
    }
    while (!done) {
      const int n = priors.size();
      for (int i = std::max(0, n - 50); i < n; i++) {
        if (moves[i] != 3 * i + 1 || priors[i] != float(i))
          failures++;
        scanned++;
      }
    }
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(moves.size(), capacity);
}

TEST(StressFoundations, ConcurrentPrintsToOneFileOpenItOnceAndKeepLinesWhole)
{
  const Testing::ScratchFolder scratch("stress_print");
  const std::string file = scratch.file("print.txt");
  GoTools::setOutputFile(file, false);
  GoTools::setPrintMode(1);
  constexpr int lines = 200;
  runSearch(nbWorkers, [&](int worker, int slot) {
    for (int i = 0; i < lines; i++)
      GoTools::print("worker %d slot %d line %d end\n", worker, slot, i);
  });
  GoTools::setPrintMode(3);
  GoTools::setOutputFile("outputZelk", false);
  std::ifstream in(file);
  std::string line;
  int count = 0;
  int whole = 0;
  while (std::getline(in, line)) {
    count++;
    if (line.rfind("worker ", 0) == 0 && line.size() > 4 && line.substr(line.size() - 4) == " end")
      whole++;
  }
  EXPECT_EQ(count, nbWorkers * lines);
  EXPECT_EQ(whole, count);
}

TEST(StressFoundations, PermutationTableIsBuiltOnceWhenFirstAskedByManyThreads)
{
  GoTools::srand(5);
  GoTools::setFastRand(true);
  std::atomic<int> failures{0};
  runSearch(nbWorkers, [&](int, int) {
    for (int i = 0; i < 200; i++) {
      const std::vector<int>& p = GoTools::randomPermutation();
      int mask = 0;
      for (int x : p)
        mask |= 1 << x;
      if (p.size() != 8 || mask != 0xFF)
        failures++;
    }
  });
  GoTools::setFastRand(false);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(GoTools::permutations.size(), 40320u);
}
