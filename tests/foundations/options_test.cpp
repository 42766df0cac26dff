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
  // Points each entry of ptrs at the buffer of the matching string in words. argv() therefore
  // hands out writable char* into strings this object owns. The final null gives argv[argc] ==
  // nullptr, as main receives it.
  explicit Args(std::vector<std::string> w) : words(std::move(w))
  {
    for (std::string& s : words)
      ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
  // Counts the words only, not the closing null that ptrs carries.
  int argc() const { return (int)words.size(); }
  // Non-const because replaceOptionValue, tested at the end, rewrites the entries it is given.
  char** argv() { return ptrs.data(); }
  std::vector<std::string> words;
  std::vector<char*> ptrs;
};

// One row of the int look-up table: the command-line words, the option name without its dashes,
// whether a match is reported, and the variable's value afterwards.
struct IntCase
{
  std::vector<std::string> words;
  std::string name;
  bool found;
  int value; // after a look-up with the default 99
};

// A parameterised fixture, so each IntCase row runs and fails as its own test.
class IntOption : public ::testing::TestWithParam<IntCase>
{};

TEST_P(IntOption, Table)
{
  const IntCase& c = GetParam();
  Args args(c.words);
  // Starting at 99 lets the rows that find nothing check that the look-up leaves the variable
  // untouched.
  int value = 99;
  // The return value says whether a --name key followed by a value word was found.
  EXPECT_EQ(GoExperiments::findIntOption(args.argc(), args.argv(), c.name, value), c.found);
  EXPECT_EQ(value, c.value);
}

// The rows cover these cases: a later pair winning, a trailing key with no value, case-sensitive
// and whole-word matching, the two-dash prefix, argv[0] being scanned as a key, and both ends of
// int. -2147483647 - 1 spells INT_MIN without writing 2147483648, which does not fit an int
// literal.
INSTANTIATE_TEST_SUITE_P(
    Lookups, IntOption,
    ::testing::Values(
        IntCase{{"prog", "--nbThreads", "4"}, "nbThreads", true, 4},
        IntCase{{"prog", "--nbThreads", "4", "--nbThreads", "6"}, "nbThreads", true, 6}, // last pair wins
        IntCase{{"prog", "--nbThreads"}, "nbThreads", false, 99},                       // no value
        IntCase{{"prog"}, "nbThreads", false, 99},                                      // program name only
        IntCase{{"prog", "--nbThreads", " -3"}, "nbThreads", true, -3},     // blank and sign
        IntCase{{"prog", "--nbThreads", "4.0"}, "nbThreads", true, 4},      // a whole number with a point
        IntCase{{"prog", "--nbthreads", "x"}, "nbThreads", false, 99},      // case-sensitive
        IntCase{{"prog", "--nbThreadsX", "x"}, "nbThreads", false, 99},     // whole word
        IntCase{{"prog", "-nbThreads", "x"}, "nbThreads", false, 99},       // two dashes
        IntCase{{"--a", "5"}, "a", true, 5},                                // argv[0] is a key too
        IntCase{{"prog", "--a", "2147483647"}, "a", true, 2147483647},      // the ends of the int range
        IntCase{{"prog", "--a", "-2147483648"}, "a", true, -2147483647 - 1},
        IntCase{{"prog", "--mode", "gtp", "--a", "1", "--b", "2"}, "b", true, 2}));

// The value words of the number options: what is wholly a number is taken, the rest refused with
// the reason the start-up shows.
struct ValueCase
{
  const char* word;
  bool accepted;
  // A double, so one row type serves both readers; the int test casts it back.
  double value;       // when accepted
  const char* reason; // the start of why, when refused
};

// readIntValue must take only words that are wholly an integer. Blanks around the number, a sign
// and a fraction of zeros are allowed. Every other word is refused, out-of-range numbers included,
// and the refusal fills why.
TEST(NumberValues, IntWords)
{
  // For example, '5.00' gives 5 because its fraction is zero, while '5.5' and '1e3' are refused
  // for their form. '2147483648' is one past the int maximum, so it is refused for range instead.
  const ValueCase cases[] = {
      {"5", true, 5, ""},
      {"-1", true, -1, ""},
      {"+7", true, 7, ""},
      {" 12 ", true, 12, ""},
      {"5.", true, 5, ""},
      {"5.00", true, 5, ""},
      {"0", true, 0, ""},
      {"text", false, 0, "must be a whole number, not 'text'"},
      {"10s", false, 0, "must be a whole number, not '10s'"},
      {"12abc", false, 0, "must be a whole number"},
      {"", false, 0, "must be a whole number, not ''"},
      {" ", false, 0, "must be a whole number"},
      {"5.5", false, 0, "must be a whole number"},
      {"1e3", false, 0, "must be a whole number"}, // read as 1 before: refused, not taken as 1000
      {"0x10", false, 0, "must be a whole number"},
      {"--nbThreads", false, 0, "must be a whole number, not '--nbThreads'"}, // a value left out
      {"4 4", false, 0, "must be a whole number"},
      {"2147483648", false, 0, "must lie within the int range"},
      {"-2147483649", false, 0, "must lie within the int range"},
      {"99999999999999999999", false, 0, "must lie within the int range"},
  };
  for (const ValueCase& c : cases) {
    int value = 99;
    std::string why;
    // Streaming the word into the failure message identifies which row broke.
    EXPECT_EQ(GoExperiments::readIntValue(c.word, value, why), c.accepted) << "'" << c.word << "'";
    if (c.accepted)
      EXPECT_EQ(value, (int)c.value) << "'" << c.word << "'";
    else {
      EXPECT_EQ(value, 99) << "'" << c.word << "'";
      // rfind(reason, 0) searches only at position 0. It returns 0 exactly when why begins with
      // reason, so the rest of the message is free to vary.
      EXPECT_EQ(why.rfind(c.reason, 0), 0u) << "'" << c.word << "': " << why;
    }
  }
}

// readDoubleValue takes a leading point, a trailing point and exponents. It refuses partial parses
// such as '1e' or '6,5'. Values that are not finite get a separate reason: nan, infinities, and
// '1e999', which overflows a double.
TEST(NumberValues, RealWords)
{
  const ValueCase cases[] = {
      {"5", true, 5, ""},
      {"-1", true, -1, ""},
      {"0.3", true, 0.3, ""},
      {"-0.5", true, -0.5, ""},
      {".5", true, 0.5, ""},
      {"1.", true, 1, ""},
      {"1e3", true, 1000, ""},
      {"1e-3", true, 0.001, ""},
      {" 6.5 ", true, 6.5, ""},
      {"text", false, 0, "must be a number, not 'text'"},
      {"10s", false, 0, "must be a number, not '10s'"},
      {"1e", false, 0, "must be a number, not '1e'"},
      {"", false, 0, "must be a number, not ''"},
      {"6,5", false, 0, "must be a number"},
      {"nan", false, 0, "must be a finite number, not 'nan'"},
      {"inf", false, 0, "must be a finite number"},
      {"-infinity", false, 0, "must be a finite number"},
      {"1e999", false, 0, "must be a finite number"},
  };
  for (const ValueCase& c : cases) {
    double value = 99;
    std::string why;
    EXPECT_EQ(GoExperiments::readDoubleValue(c.word, value, why), c.accepted) << "'" << c.word << "'";
    if (c.accepted)
      EXPECT_DOUBLE_EQ(value, c.value) << "'" << c.word << "'";
    else {
      EXPECT_EQ(value, 99) << "'" << c.word << "'";
      EXPECT_EQ(why.rfind(c.reason, 0), 0u) << "'" << c.word << "': " << why;
    }
  }
}

// A mistyped number stops the process at its look-up with the start-up's one line, also when a
// good pair of the same option follows, and the shown word stays on that line.
TEST(NumberValuesDeathTest, ALookupOfAMistypedNumberEndsTheRun)
{
  // The mistyped 'x' comes before a good pair, yet the run still ends. A later pair does not get
  // the chance to override the bad one.
  Args ints({"prog", "--nbThreads", "x", "--nbThreads", "4"});
  int threads = 1;
  // The anchored regex requires the whole stderr to be exactly this one line, with the option name
  // and the offending word quoted.
  EXPECT_EXIT(GoExperiments::findIntOption(ints.argc(), ints.argv(), "nbThreads", threads),
              ::testing::ExitedWithCode(1), "^zelk: option nbThreads: must be a whole number, not 'x'\n$");
  // The newline inside the value is expected to appear as a literal question mark, so the error
  // stays on one line.
  Args reals({"prog", "--komi", "7.5", "--komi", "6\n5"});
  double komi = 0;
  EXPECT_EXIT(GoExperiments::findDoubleOption(reals.argc(), reals.argv(), "komi", komi), ::testing::ExitedWithCode(1),
              "^zelk: option komi: must be a number, not '6\\?5'\n$");
  // weight3 reads fine, but the bad value of weight12 ends the run.
  Args weights({"prog", "--weight3", "70", "--weight12", "x"});
  EXPECT_EXIT(GoExperiments::findIntOptionArray("weight", weights.argc(), weights.argv(), 20),
              ::testing::ExitedWithCode(1), "zelk: option weight12: must be a whole number");
}

TEST(DoubleOption, LastPairWins)
{
  // The trailing '--komi' has no value word, so it is ignored and the 6.5 of the pair before it
  // stands.
  Args args({"prog", "--komi", "7.5", "--komi", "6.5", "--komi"});
  double komi = 0;
  EXPECT_TRUE(GoExperiments::findDoubleOption(args.argc(), args.argv(), "komi", komi));
  EXPECT_EQ(komi, 6.5);
  Args exponent({"prog", "--x", "1e-3"});
  double x = 0;
  EXPECT_TRUE(GoExperiments::findDoubleOption(exponent.argc(), exponent.argv(), "x", x));
  EXPECT_DOUBLE_EQ(x, 0.001);
}

TEST(StringOption, ValueThatIsItselfADashDashWord)
{
  // A string option takes the next word whatever it looks like, even one that itself starts with
  // two dashes.
  Args args({"prog", "--mode", "--player"});
  std::string mode = "default";
  EXPECT_TRUE(GoExperiments::findStringOption(args.argc(), args.argv(), "mode", mode));
  EXPECT_EQ(mode, "--player");
}

TEST(StringOption, EveryWordIsAcceptedTheEmptyOneToo)
{
  // The second pair wins over 'first', and its empty word still counts as a value.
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
  // A key in last position has no value word, so it counts as not found and name keeps its
  // default.
  Args trailing({"prog", "--name"});
  EXPECT_FALSE(GoExperiments::findStringOption(trailing.argc(), trailing.argv(), "name", name));
  EXPECT_EQ(name, "default");
}

TEST(IntOptionArray, FoundEntriesAreReportedAndOthersAreMinusAMillion)
{
  // '--weight12x' does not match weight12 because the key must match whole. Only index 3 is set;
  // each other entry of the 20 is expected to hold -1000000.
  Args args({"prog", "--weight3", "70", "--weight12x", "5"});
  // Mode 3 writes to standard output, as print_test checks, so the 'found' report can be captured.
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
  // Both --a pairs get their value word replaced, while the value of --b is left alone. A key that
  // never appears makes the call return false.
  Args args({"prog", "--a", "1", "--b", "2", "--a", "3"});
  char** argv = args.argv();
  EXPECT_TRUE(GoExperiments::replaceOptionValue(args.argc(), argv, "a", "9"));
  EXPECT_STREQ(argv[2], "9");
  EXPECT_STREQ(argv[6], "9");
  EXPECT_STREQ(argv[4], "2");
  EXPECT_FALSE(GoExperiments::replaceOptionValue(args.argc(), argv, "c", "9"));
}

} // namespace
