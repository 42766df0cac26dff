// CPU stopwatch: process CPU time over all threads, pauses left out.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <vector>

#include "foundations/cputimer_zk.h"

using Zelk::CPUTimer;

namespace {

// Burns CPU in the calling thread until it has used the given seconds of its own CPU time.
void burnThreadCpu(double seconds)
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  const double start = ts.tv_sec + ts.tv_nsec * 1e-9;
  volatile unsigned sink = 0;
  for (;;) {
    for (int i = 0; i < 10000; i++)
      sink = sink * 1664525u + 1013904223u;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    if (ts.tv_sec + ts.tv_nsec * 1e-9 - start >= seconds)
      return;
  }
}

} // namespace

TEST(CPUTimer, RunningTimerCountsBusyTime)
{
  CPUTimer timer;
  EXPECT_EQ(timer.state, 1);
  EXPECT_EQ(timer.stopTicks, -1);
  burnThreadCpu(0.2);
  EXPECT_GE(timer.getTime(), 0.19);
  EXPECT_LT(timer.getTime(), 0.5);
}

TEST(CPUTimer, PausedIntervalIsNotCounted)
{
  CPUTimer timer;
  timer.pause();
  burnThreadCpu(0.2);
  timer.resume();
  EXPECT_LT(timer.getTime(), 0.05);
  EXPECT_GE(timer.totalPaused, 190000); // microseconds
}

TEST(CPUTimer, PausedReadingDoesNotChange)
{
  CPUTimer timer;
  burnThreadCpu(0.05);
  timer.pause();
  const double frozen = timer.getTime();
  burnThreadCpu(0.1);
  EXPECT_EQ(timer.getTime(), frozen);
  EXPECT_EQ(timer.state, 2);
}

TEST(CPUTimer, PauseWhilePausedAndResumeWhileRunningChangeNothing)
{
  CPUTimer timer;
  timer.resume(); // running: nothing
  EXPECT_EQ(timer.state, 1);
  EXPECT_EQ(timer.totalPaused, 0);
  timer.pause();
  const CPUTimer copy = timer;
  burnThreadCpu(0.02);
  timer.pause(); // paused: nothing
  EXPECT_EQ(timer.pauseStart, copy.pauseStart);
  EXPECT_EQ(timer.stopTicks, copy.stopTicks);
  EXPECT_EQ(timer.state, 2);
}

TEST(CPUTimer, StopFreezesAndResumeFromStopContinuesWhereItFroze)
{
  CPUTimer timer;
  burnThreadCpu(0.05);
  timer.stop();
  EXPECT_EQ(timer.state, 0);
  const double frozen = timer.getTime();
  burnThreadCpu(0.05);
  EXPECT_EQ(timer.getTime(), frozen);
  timer.pause(); // only a running timer pauses
  EXPECT_EQ(timer.state, 0);
  timer.resume();
  EXPECT_EQ(timer.state, 1);
  EXPECT_NEAR(timer.getTime(), frozen, 0.02);
}

TEST(CPUTimer, RestartByConstruction)
{
  CPUTimer timer;
  burnThreadCpu(0.05);
  timer = CPUTimer();
  EXPECT_LT(timer.getTime(), 0.02);
}

TEST(CPUTimer, SumsTheCpuTimeOfSeveralBusyThreads)
{
  // Three threads each burn 0.3 s of their own CPU time: the process clock advances by about
  // 0.9 s whatever the machine's load (CPU time, not wall time).
  CPUTimer timer;
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; i++)
    threads.emplace_back([] { burnThreadCpu(0.3); });
  for (std::thread& t : threads)
    t.join();
  const double t = timer.getTime();
  EXPECT_GE(t, 0.89);
  EXPECT_LT(t, 1.5);
}

TEST(CPUTimer, TicksAreSixtyFourBitMicroseconds)
{
  const std::int64_t a = CPUTimer::clockTicks();
  burnThreadCpu(0.01);
  const std::int64_t b = CPUTimer::clockTicks();
  EXPECT_GE(b - a, 9000);
  EXPECT_EQ(sizeof(CPUTimer::clockTicks()), 8u);
}
