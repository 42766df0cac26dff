// SearchClock (searchclock_zk.h): the machine's clocks.
#include "foundations/searchclock_zk.h"

#include "foundations/cputimer_zk.h"

namespace Zelk {

double SearchClock::cpuSeconds() const { return double(CPUTimer::clockTicks()) * 1e-6; }

const SearchClock& SearchClock::real()
{
  static const SearchClock machine;
  return machine;
}

} // namespace Zelk
