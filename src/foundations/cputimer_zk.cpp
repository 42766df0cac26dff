// CPUTimer (cputimer_zk.h) on clock_gettime(CLOCK_PROCESS_CPUTIME_ID).
#include "foundations/cputimer_zk.h"

#include <ctime>

namespace Zelk {

std::int64_t CPUTimer::clockTicks()
{
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

CPUTimer::CPUTimer() : start(clockTicks()), stopTicks(-1), totalPaused(0), pauseStart(0), state(1) {}

double CPUTimer::getTime() const
{
  const std::int64_t now = state == 1 ? clockTicks() : stopTicks;
  return double(now - start - totalPaused) * 1e-6;
}

void CPUTimer::stop()
{
  if (state != 1)
    return;
  stopTicks = clockTicks();
  state = 0;
}

void CPUTimer::pause()
{
  if (state != 1)
    return;
  stop();
  pauseStart = stopTicks;
  state = 2;
}

void CPUTimer::resume()
{
  if (state == 1)
    return;
  // From a stop the stopped interval counts as a pause: the reading continues where it froze.
  const std::int64_t since = state == 2 ? pauseStart : stopTicks;
  totalPaused += clockTicks() - since;
  stopTicks = -1;
  state = 1;
}

} // namespace Zelk
