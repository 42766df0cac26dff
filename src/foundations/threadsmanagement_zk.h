// ThreadsManagement: the registry of at most 9 threads that touch per-thread state (pools,
// random numbers, fast boards, work areas). Every per-thread array of the program has 9 entries
// indexed by getNumThread(). Static only, one registry per process. The main thread is slot 0;
// the workers of one search take slots 1..8 in the order they register.
// Threads: reset() only while no other registered thread runs; addThread() under threadsMutex;
// getNumThread() from any registered thread, lock-free.
#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "foundations/assert_zk.h"

namespace Zelk {

class ThreadsManagement
{
public:
  static constexpr int maxThreads = 9; // slots 0..8: the main thread and at most 8 workers

  // --- queries -------------------------------------------------------------------------------

  // The calling thread's slot, 0..8. 0 for every thread while nothing is registered
  // (nbThreads == 0). A thread that is not registered ends the process (assertion "0").
  static inline int getNumThread()
  {
    const int n = nbThreads.load(std::memory_order_acquire);
    if (n == 0)
      return 0;
    const pthread_t self = pthread_self();
    for (int i = 0; i < n; i++)
      if (pthread_equal(threadIds[i], self))
        return i;
    unregisteredThread();
  }

  // --- registration --------------------------------------------------------------------------

  // Registers the calling thread in the next slot (asserts "nbThreads<9"). Takes no lock itself:
  // a caller that can run beside other registering threads holds threadsMutex around it.
  static void addThread();

  // Empties the registry and registers the calling thread as slot 0 (nbThreads becomes 1).
  // Only while no other registered thread runs (at start-up, and by the searching thread before
  // it creates its workers).
  static void reset();

  // --- data ----------------------------------------------------------------------------------

  // Identity (pthread_self) of the thread in each slot; entries at and above nbThreads are stale.
  inline static pthread_t threadIds[maxThreads] = {};
  // Registered slots, 0..9. An entry is written before the count is raised (release), and
  // readers load the count with acquire, so a registered thread always finds its own entry.
  inline static std::atomic<int> nbThreads{0};
  // Guards registration and threadsStartFlag; the fast board also holds it while it changes its
  // board-size parameters. Use std::lock_guard / std::unique_lock (try_lock is available).
  inline static constinit std::mutex threadsMutex{};
  // Set when the workers of a search may start; written under threadsMutex, polled by workers.
  inline static std::atomic<char> threadsStartFlag{0};

private:
  [[noreturn]] static void unregisteredThread();
};

} // namespace Zelk
