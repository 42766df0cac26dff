// ZK_ASSERT is always on, even when NDEBUG is defined, and names condition, file (relative to the
// project), line, function.
#ifndef NDEBUG
#define NDEBUG
#endif
#include <gtest/gtest.h>

#include "foundations/assert_zk.h"

namespace {

int checkedHalf(int x)
{
  ZK_ASSERT(x%2==0);
  return x / 2;
}

} // namespace

TEST(Assertion, HoldsSilently)
{
  EXPECT_EQ(checkedHalf(8), 4);
}

TEST(Assertion, FailureNamesConditionFileLineAndFunctionUnderNDEBUG)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(checkedHalf(3),
               "Assertion failed: x%2==0 at tests/foundations/assert_test\\.cpp:[0-9]+ in int .*checkedHalf\\(int\\)");
}

TEST(Assertion, MessageFormCarriesTheText)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZK_ASSERT_MSG(1 + 1 == 3, "arithmetic is broken"),
               "Assertion failed: 1 \\+ 1 == 3 \\(arithmetic is broken\\) at .*assert_test.cpp");
}
