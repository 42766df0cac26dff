// AtomicFloat: addition to a float that other threads add to as well (the tree's statistics).
// Threads: any; the cell is only ever accessed atomically while threads share it.
#pragma once

#include <atomic>

namespace Zelk {

class AtomicFloat
{
public:
  // cell += delta as one atomic step (a compare-and-swap loop). The line is first asked for
  // with write intent: the loop's read would otherwise take it shared, and the swap take it a
  // second time, from every other core that wrote it since.
  static inline void add(float& cell, float delta, std::memory_order order)
  {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(cell));
#endif
    std::atomic_ref<float>(cell).fetch_add(delta, order);
  }
};

} // namespace Zelk
