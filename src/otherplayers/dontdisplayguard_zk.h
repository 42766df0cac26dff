// DontDisplayGuard: puts the program-wide dontDisplay back, when it goes out of scope, as it was
// when it was made. A local object of the thread that switches the display off for a while.
#pragma once

#include "foundations/gotools_zk.h"

namespace Zelk {

class DontDisplayGuard
{
public:
  // Remembers the setting in force.
  DontDisplayGuard() : saved(dontDisplay) {}
  // Restores it.
  ~DontDisplayGuard() { GoTools::setDontDisplay(saved); }
  DontDisplayGuard(const DontDisplayGuard&) = delete;
  DontDisplayGuard& operator=(const DontDisplayGuard&) = delete;

private:
  bool saved; // dontDisplay when the guard was made
};

} // namespace Zelk
