// Option look-ups, as tables: the words of a command line, the look-up, the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"

using namespace Zelk;

namespace {

// An argument vector as main receives it.
struct Args
{
  explicit Args(std::vector<std::string> w) : words(std::move(w))
  {
    for (std::string& s : words)
      ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
  int argc() const { return (int)words.size(); }
  char** argv() { return ptrs.data(); }
  std::vector<std::string> words;
  std::vector<char*> ptrs;
};

struct IntCase
{
  std::vector<std::string> words;
  std::string name;
  bool found;
  int value; // after a look-up with the default 99
};

class IntOption : public ::testing::TestWithParam<IntCase>
{};

TEST_P(IntOption, Table)
{
  const IntCase& c = GetParam();
  Args args(c.words);
  int value = 99;
  EXPECT_EQ(GoExperiments::findIntOption(args.argc(), args.argv(), c.name, value), c.found);
  EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, IntOption,
    ::testing::Values(
        IntCase{{"prog", "--nbThreads", "4"}, "nbThreads", true, 4},
        IntCase{{"prog", "--nbThreads", "4", "--nbThreads", "x"}, "nbThreads", true, 4}, // unparsable skipped
        IntCase{{"prog", "--nbThreads", "4", "--nbThreads", "6"}, "nbThreads", true, 6}, // last pair wins
        IntCase{{"prog", "--nbThreads"}, "nbThreads", false, 99},                       // no value
        IntCase{{"prog"}, "nbThreads", false, 99},                                      // program name only
        IntCase{{"prog", "--nbThreads", "x"}, "nbThreads", false, 99},
        IntCase{{"prog", "--nbThreads", "12abc"}, "nbThreads", true, 12},  // trailing text ignored
        IntCase{{"prog", "--nbThreads", " -3"}, "nbThreads", true, -3},     // blank and sign
        IntCase{{"prog", "--nbthreads", "4"}, "nbThreads", false, 99},      // case-sensitive
        IntCase{{"prog", "--nbThreadsX", "4"}, "nbThreads", false, 99},     // whole word
        IntCase{{"prog", "-nbThreads", "4"}, "nbThreads", false, 99},       // two dashes
        IntCase{{"--a", "5"}, "a", true, 5},                                // argv[0] is a key too
        IntCase{{"prog", "--a", "--a", "7"}, "a", true, 7},                 // a value word can be a key
        IntCase{{"prog", "--a", "99999999999"}, "a", true, 2147483647},     // clamped to 32 bits
        IntCase{{"prog", "--a", "-99999999999"}, "a", true, -2147483647 - 1},
        IntCase{{"prog", "--mode", "gtp", "--a", "1", "--b", "2"}, "b", true, 2}));

TEST(DoubleOption, LastUsablePairWins)
{
  Args args({"prog", "--komi", "7.5", "--komi", "6.5"});
  double komi = 0;
  EXPECT_TRUE(GoExperiments::findDoubleOption(args.argc(), args.argv(), "komi", komi));
  EXPECT_EQ(komi, 6.5);
}

TEST(DoubleOption, UnparsableValueKeepsTheEarlierOne)
{
  Args args({"prog", "--komi", "7.5", "--komi", "abc", "--komi"});
  double komi = 0;
  EXPECT_TRUE(GoExperiments::findDoubleOption(args.argc(), args.argv(), "komi", komi));
  EXPECT_EQ(komi, 7.5);
  Args exponent({"prog", "--x", "1e-3"});
  double x = 0;
  EXPECT_TRUE(GoExperiments::findDoubleOption(exponent.argc(), exponent.argv(), "x", x));
  EXPECT_DOUBLE_EQ(x, 0.001);
}

TEST(StringOption, ValueThatIsItselfADashDashWord)
{
  Args args({"prog", "--mode", "--player"});
  std::string mode = "default";
  EXPECT_TRUE(GoExperiments::findStringOption(args.argc(), args.argv(), "mode", mode));
  EXPECT_EQ(mode, "--player");
}

TEST(StringOption, EveryWordIsAcceptedTheEmptyOneToo)
{
  Args args({"prog", "--name", "first", "--name", ""});
  std::string name = "default";
  EXPECT_TRUE(GoExperiments::findStringOption(args.argc(), args.argv(), "name", name));
  EXPECT_EQ(name, "");
}

TEST(StringOption, NothingFoundKeepsTheDefault)
{
  Args args({"prog"});
  std::string name = "default";
  EXPECT_FALSE(GoExperiments::findStringOption(args.argc(), args.argv(), "name", name));
  EXPECT_EQ(name, "default");
  Args trailing({"prog", "--name"});
  EXPECT_FALSE(GoExperiments::findStringOption(trailing.argc(), trailing.argv(), "name", name));
  EXPECT_EQ(name, "default");
}

TEST(IntOptionArray, FoundEntriesAreReportedAndOthersAreMinusAMillion)
{
  Args args({"prog", "--weight3", "70", "--weight12", "x"});
  GoTools::setPrintMode(3);
  testing::internal::CaptureStdout();
  const std::vector<int> w = GoExperiments::findIntOptionArray("weight", args.argc(), args.argv(), 20);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(w.size(), 20u);
  EXPECT_EQ(w[3], 70);
  for (int i = 0; i < 20; i++) {
    if (i != 3) {
      EXPECT_EQ(w[i], -1000000) << i;
    }
  }
  EXPECT_EQ(out, "found weight3 70\n");
}

TEST(ReplaceOptionValue, ReplacesTheWordAfterEveryMatch)
{
  Args args({"prog", "--a", "1", "--b", "2", "--a", "3"});
  char** argv = args.argv();
  EXPECT_TRUE(GoExperiments::replaceOptionValue(args.argc(), argv, "a", "9"));
  EXPECT_STREQ(argv[2], "9");
  EXPECT_STREQ(argv[6], "9");
  EXPECT_STREQ(argv[4], "2");
  EXPECT_FALSE(GoExperiments::replaceOptionValue(args.argc(), argv, "c", "9"));
}

} // namespace
