// The assertion of Zelk: always on (NDEBUG does not remove it). A failed assertion prints the
// condition, the source file, the line and the function to standard error, then aborts.
// Any thread may fail an assertion; the message is one write, flushed before abort().
#pragma once

namespace Zelk {

// Prints "Assertion failed: <condition> (<message>) at <file>:<line> in <function>" to
// standard error and aborts. message may be null. Never returns.
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line,
                                  const char* function);

} // namespace Zelk

// ZK_ASSERT(cond): ends the process when cond is false. The condition text is printed as written,
// so write it as it should print (ZK_ASSERT(nbThreads<9) prints "nbThreads<9").
#define ZK_ASSERT(cond)                                                                            \
  do {                                                                                             \
    if (!(cond)) [[unlikely]]                                                                      \
      ::Zelk::assertionFailed(#cond, nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__);            \
  } while (0)

// ZK_ASSERT_MSG(cond, "text"): the same, with a fixed text printed after the condition.
#define ZK_ASSERT_MSG(cond, msg)                                                                   \
  do {                                                                                             \
    if (!(cond)) [[unlikely]]                                                                      \
      ::Zelk::assertionFailed(#cond, (msg), __FILE__, __LINE__, __PRETTY_FUNCTION__);              \
  } while (0)
