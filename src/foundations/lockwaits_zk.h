// LockWaits: how often, per kind of lock, a thread found a lock taken, and how long it waited for
// it (wall nanoseconds). The search takes its locks through lock() so that the speed benchmark
// shows where workers wait. Static only, one table per process.
// Threads: any; the counters are relaxed atomics, one cache line per kind, written only after a
// lock was found taken, so an uncontended lock costs one try_lock as before.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace Zelk {

// The counters of one kind of lock, alone on their cache line.
struct alignas(64) LockWaitCounter
{
  std::atomic<std::int64_t> waits{0};       // waits counted
  std::atomic<std::int64_t> nanoseconds{0}; // their total length
};

class LockWaits
{
public:
  enum Kind {
    treeTable,      // the tree's table mutex: look-up, creation and linking of nodes
    nodeSelection,  // a node's mutex around a move choice in the descent or the back-up
    nodeInitiation, // a node's mutex (or the player's initiation mutex) around its initiation
    initiationBusy, // a descent that found its next node under initiation and stopped there (no wait)
    worker,         // a worker's own mutex at the start of a simulation (held back by pruning)
    allWorkers,     // lockAllThreads collecting every worker mutex (pruning, displays, the end)
    nodePool,       // the recycling stack of tree nodes
    arrayPool,      // the exact-size array pools of the tree
    retireList,     // the list of nodes and arrays retired during a search
    nbKinds
  };

  // Takes m (a std::mutex or a std::shared_mutex alone); when it was taken by another thread,
  // counts one wait of kind and its length.
  template <class Mutex>
  static void lock(Mutex& m, Kind kind)
  {
    if (m.try_lock())
      return;
    const std::int64_t start = nowNanoseconds();
    // Most holders keep a lock for a short choice: spin a little before sleeping, since waking a
    // sleeping thread takes longer than the choice.
    bool taken = false;
    for (int i = 0; i < spinRounds && !taken; i++) {
      spinPause();
      taken = m.try_lock();
    }
    if (!taken)
      m.lock();
    add(kind, nowNanoseconds() - start);
  }
  // Takes m shared, counting a wait as lock does.
  static void lockShared(std::shared_mutex& m, Kind kind)
  {
    if (m.try_lock_shared())
      return;
    const std::int64_t start = nowNanoseconds();
    m.lock_shared();
    add(kind, nowNanoseconds() - start);
  }
  // Counts one wait of kind that lasted nanoseconds (for waits that spin instead of blocking).
  static void add(Kind kind, std::int64_t nanoseconds)
  {
    counters[kind].waits.fetch_add(1, std::memory_order_relaxed);
    counters[kind].nanoseconds.fetch_add(nanoseconds, std::memory_order_relaxed);
  }
  // Monotonic wall clock, nanoseconds.
  static std::int64_t nowNanoseconds();

  // Waits counted for kind since the last reset.
  static std::int64_t waits(Kind kind) { return counters[kind].waits.load(std::memory_order_relaxed); }
  // Total wait of kind since the last reset, seconds.
  static double seconds(Kind kind) { return counters[kind].nanoseconds.load(std::memory_order_relaxed) * 1e-9; }
  // The kind's name in the benchmark's table.
  static const char* name(Kind kind);
  // Zeroes every counter; while no search runs.
  static void reset();

private:
  static constexpr int spinRounds = 1000;
  static void spinPause()
  {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  inline static LockWaitCounter counters[nbKinds] = {};
};

} // namespace Zelk
