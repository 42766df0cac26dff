// CPUTimer: stopwatch of the process CPU clock (all threads together), so a time budget is CPU
// seconds summed over threads. Plain value type, copied freely; construct it again to restart.
// Ticks are microseconds in 64 bits (clock_gettime(CLOCK_PROCESS_CPUTIME_ID)): no wrap-around.
// Threads: a timer object belongs to one thread at a time; the clock itself counts every thread.
#pragma once

#include <cstdint>

namespace Zelk {

class CPUTimer
{
public:
  // The process CPU time of all threads, in microseconds.
  static std::int64_t clockTicks();

  // Starts running from zero.
  CPUTimer();
  ~CPUTimer() {}

  // CPU seconds since construction, less the paused intervals; frozen while stopped or paused.
  double getTime() const;
  // Running -> stopped (the reading freezes). Otherwise nothing.
  void stop();
  // Running -> paused (the reading freezes until resume). Otherwise nothing.
  void pause();
  // Paused or stopped -> running; the interval since the pause (or stop) is left out.
  // A running timer is left alone.
  void resume();

  // --- data (microseconds) -------------------------------------------------------------------
  std::int64_t start;       // clock when constructed
  std::int64_t stopTicks;   // clock when stopped or paused; -1 while running
  std::int64_t totalPaused; // paused time summed over all pauses
  std::int64_t pauseStart;  // clock when the last pause began
  int state;                // 1 running, 0 stopped, 2 paused
};

} // namespace Zelk
