// LockWaits (lockwaits_zk.h).
#include "foundations/lockwaits_zk.h"

#include <chrono>

namespace Zelk {

// Reads the steady clock, so the difference of two readings never goes negative; lock() takes one
// reading before waiting and one after. Only such differences mean anything.
std::int64_t LockWaits::nowNanoseconds()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char* LockWaits::name(Kind kind)
{
  // Entries follow the order of Kind, so a new kind needs its name inserted at the same position
  // here.
  static const char* const names[nbKinds] = {"tree table",
                                             "node selection",
                                             "node initiation",
                                             "descent stopped at a node under initiation",
                                             "worker",
                                             "all workers",
                                             "node pool",
                                             "array pool",
                                             "retire list"};
  // A kind outside 0..nbKinds-1 gets "?" instead of a read past the array.
  return kind >= 0 && kind < nbKinds ? names[kind] : "?";
}

void LockWaits::reset()
{
  // Relaxed stores: a lock() running meanwhile could add to a counter just zeroed, hence the rule
  // that no search runs.
  for (LockWaitCounter& c : counters) {
    c.waits.store(0, std::memory_order_relaxed);
    c.nanoseconds.store(0, std::memory_order_relaxed);
  }
}

} // namespace Zelk
