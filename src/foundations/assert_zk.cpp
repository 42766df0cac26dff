// The failure path of ZK_ASSERT (assert_zk.h).
#include "foundations/assert_zk.h"

#include <cstdio>
#include <cstdlib>

namespace Zelk {

void assertionFailed(const char* condition, const char* message, const char* file, int line, const char* function)
{
  // One fprintf call so that messages of threads failing at once do not interleave.
  if (message)
    std::fprintf(stderr, "Assertion failed: %s (%s) at %s:%d in %s\n", condition, message, file, line, function);
  else
    std::fprintf(stderr, "Assertion failed: %s at %s:%d in %s\n", condition, file, line, function);
  std::fflush(stderr);
  std::abort();
}

} // namespace Zelk
