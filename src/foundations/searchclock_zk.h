// SearchClock: the two clocks the minimax player's timed search reads, the steady wall clock and the
// process CPU clock (all threads together). The real one is shared by every search; a test gives a
// search a stand-in whose time it sets, so that what the search decides does not hang on the
// machine's speed or load. The referee's games and the child engines' answers are not timed by it:
// they read the steady clock directly, and a deadline handed to them is a steady-clock time point.
// Reading it takes no lock; a stand-in belongs to its test.
#pragma once

#include <chrono>

namespace Zelk {

class SearchClock
{
public:
  virtual ~SearchClock() = default;

  // The steady clock's time.
  virtual std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
  // CPU seconds of the process so far (only differences mean anything).
  virtual double cpuSeconds() const;

  // The clocks of the machine.
  static const SearchClock& real();
};

} // namespace Zelk
