// Statistics, conversions, number files and memory measures of GoTools.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundations/fastsmallvector_zk.h"
#include "foundations/gotools_zk.h"

using namespace Zelk;
using V = std::vector<double>;

TEST(Statistics, SumAndMean)
{
  // An empty vector sums to 0 and has mean 0, not a division by zero.
  EXPECT_EQ(GoTools::sum({}), 0.0);
  EXPECT_EQ(GoTools::mean({}), 0.0);
  EXPECT_EQ(GoTools::sum({1, 2, 3.5}), 6.5);
  EXPECT_EQ(GoTools::mean({1, 2, 3}), 2.0);
}

TEST(Statistics, MaxValueTakesTheFirstOfEqualMaxima)
{
  int index = 5;
  // With no entries the start value -1e100 comes back and the index is set to -1, overwriting the
  // 5 put there.
  EXPECT_EQ(GoTools::maxValue({}, &index), -1e100);
  EXPECT_EQ(index, -1);
  // Only a strictly greater value moves the index, so of the two 7s the first, at index 1, wins.
  EXPECT_EQ(GoTools::maxValue({3, 7, 7}, &index), 7.0);
  EXPECT_EQ(index, 1);
  // A value below the start value -1e100 never replaces it, so even a one-entry vector can report
  // index -1.
  EXPECT_EQ(GoTools::maxValue({-2e100}, &index), -1e100);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(GoTools::maxValue({1, 9}), 9.0); // index may be left out
}

TEST(Statistics, ProductAndCentered)
{
  EXPECT_EQ(GoTools::product({1, 2, 3}, {4, 5, 6}), (V{4, 10, 18}));
  // The unchecked form asserts nothing about lengths; here it stops after two products.
  EXPECT_EQ(GoTools::productUnchecked({1, 2, 3}, {4, 5}), (V{4, 10}));
  // The mean 2 is taken from each entry.
  EXPECT_EQ(GoTools::centered({1, 2, 3}), (V{-1, 0, 1}));
}

TEST(Statistics, ProductOfDifferentLengthsEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the death test in a freshly started copy of the test binary rather
  // than in a plain fork.
  EXPECT_DEATH(GoTools::product({1, 2}, {1}), "Assertion failed: x.size\\(\\)==y.size\\(\\)");
}

TEST(Statistics, StandardDeviation)
{
  EXPECT_EQ(GoTools::standardDeviation({1}), 0.0);
  EXPECT_EQ(GoTools::standardDeviation({}), 0.0);
  // Traced for {2, 4}: the mean is 3 and the squared deviations sum to 2. Dividing by n-1 gives 2,
  // whose root is sqrt(2). The test demands exact equality with sqrt(2) plus 1e-15, so that offset
  // is part of the result.
  EXPECT_EQ(GoTools::standardDeviation({2, 4}), std::sqrt(2.0) + 1e-15);
}

TEST(Statistics, Correlation)
{
  const double c = GoTools::correlation({1, 2, 3}, {2, 4, 6});
  // Perfectly linear data lands strictly below 1.0, though within 1e-12 of it.
  EXPECT_LT(c, 1.0);
  EXPECT_NEAR(c, 1.0, 1e-12);
  EXPECT_NEAR(GoTools::correlation({1, 2, 3}, {6, 4, 2}), -1.0, 1e-12);
  // A constant second vector has no spread, and the result is 0 rather than a division by zero.
  EXPECT_EQ(GoTools::correlation({1, 2, 3}, {5, 5, 5}), 0.0);
  // For the same pair the unchecked form gives 2/3, not a value near 1.
  EXPECT_NEAR(GoTools::correlationUnchecked({1, 2, 3}, {2, 4, 6}), 2.0 / 3.0, 1e-12);
}

TEST(Statistics, CorrelationOfBadLengthsEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GoTools::correlation({1, 2}, {1, 2, 3}), "Assertion failed: x.size\\(\\) == y.size\\(\\)");
  // Fewer than two entries is refused by assertion, as is a length mismatch.
  EXPECT_DEATH(GoTools::correlation({1}, {1}), "Assertion failed: x.size\\(\\)>1");
}

TEST(Find, FirstEqualElementOrMinusOne)
{
  std::vector<int> v = {4, 8, 8};
  EXPECT_EQ(GoTools::find(v, 8), 1);
  EXPECT_EQ(GoTools::find(v, 5), -1);
  // The threads state is reset before a FastSmallVector is built; find works on it as on
  // std::vector.
  ThreadsManagement::reset();
  FastSmallVector<int, true> f;
  f.push_back(3);
  f.push_back(9);
  EXPECT_EQ(GoTools::find(f, 9), 1);
}

TEST(Conversions, ToString)
{
  // True keeps two decimals; false gives the six of printf's default %f.
  EXPECT_EQ(GoTools::toString(3.14159, true), "3.14");
  EXPECT_EQ(GoTools::toString(3.14159, false), "3.141590");
  EXPECT_EQ(GoTools::toString(-42), "-42");
  EXPECT_EQ(GoTools::toString(std::vector<int>(7).size()), "7");
  EXPECT_EQ(GoTools::toString(-5000000000LL), "-5000000000");
  std::string text;
  // A printf-style format fills text and the same string is returned.
  EXPECT_EQ(GoTools::toString(text, "tree%05i.dot", 42), "tree00042.dot");
  EXPECT_EQ(text, "tree00042.dot");
  const std::string big(20000, 'q');
  GoTools::toString(text, "%s", big.c_str());
  // 20000 characters come back as 9999, so formatted output is capped.
  EXPECT_EQ(text.size(), 9999u);
}

TEST(Conversions, StringToInt)
{
  struct Case
  {
    const char* text;
    bool ok;
    int value;
  };
  // Parsing takes a leading decimal number and stops at the first non-digit, so "12abc" gives 12
  // and "0x10" gives 0. Leading spaces and a sign are accepted. Out-of-range numbers are clamped
  // to INT_MAX or INT_MIN and still count as success.
  const Case cases[] = {{"12abc", true, 12}, {"abc", false, 0},           {"  -7", true, -7},
                        {"+5", true, 5},     {"", false, 0},              {"0x10", true, 0},
                        {"2147483647", true, INT_MAX}, {"2147483648", true, INT_MAX},
                        {"-2147483649", true, INT_MIN}, {"99999999999999999999", true, INT_MAX}};
  for (const Case& c : cases) {
    // The 123 is overwritten on every case; failures leave 0.
    int v = 123;
    EXPECT_EQ(GoTools::stringToInt(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  int v = 5;
  // A null pointer is refused.
  EXPECT_FALSE(GoTools::stringToInt(nullptr, v));
}

TEST(Conversions, StringToDouble)
{
  double v = 0;
  EXPECT_TRUE(GoTools::stringToDouble("6.5", v));
  EXPECT_EQ(v, 6.5);
  EXPECT_TRUE(GoTools::stringToDouble(" -2e3x", v));
  EXPECT_EQ(v, -2000.0);
  EXPECT_FALSE(GoTools::stringToDouble("x", v));
  // A failed parse still writes 0 into v.
  EXPECT_EQ(v, 0.0);
}

TEST(Conversions, SplitAtASeparator)
{
  using S = std::vector<std::string>;
  // Empty fields, including leading and trailing ones, are dropped rather than returned as empty
  // strings.
  EXPECT_EQ(GoTools::split("a,,b,", ','), (S{"a", "b"}));
  EXPECT_EQ(GoTools::split(",x y,z", ','), (S{"x y", "z"}));
  EXPECT_EQ(GoTools::split("", ','), S{});
  EXPECT_EQ(GoTools::split(static_cast<const char*>(nullptr), ','), S{});
  EXPECT_EQ(GoTools::split(",,,", ','), S{});
}

TEST(Conversions, SplitAtSpacesOnly)
{
  using S = std::vector<std::string>;
  EXPECT_EQ(GoTools::split(std::string("  ab   c ")), (S{"ab", "c"}));
  // Only spaces separate tokens; a tab or newline stays inside its token.
  EXPECT_EQ(GoTools::split(std::string("a\tb c\n")), (S{"a\tb", "c\n"}));
}

namespace {

// A temporary file opened for writing and reading.
struct TempFile
{
  // std::tmpfile's file is removed by the system when it is closed.
  TempFile() : f(std::tmpfile()) {}
  ~TempFile() { std::fclose(f); }
  FILE* f;
};

} // namespace

TEST(NumberFiles, WrittenNumbersReadBack)
{
  TempFile t;
  GoTools::write(0.1, t.f);
  GoTools::write(17, t.f);
  GoTools::write(-3, t.f);
  // Raw text, not written by GoTools::write, checks that int reading detects the base: "0x10"
  // reads as 16 and "010" as 8.
  std::fputs("0x10 010", t.f);
  std::rewind(t.f);
  double d = 0;
  int a = 0, b = 0, c = 0, e = 0;
  EXPECT_EQ(GoTools::read(d, t.f), 1);
  // The double is read at float precision, so it equals 0.1f widened, not 0.1.
  EXPECT_EQ(d, (double)0.1f); // float precision, as documented
  EXPECT_EQ(GoTools::read(a, t.f), 1);
  EXPECT_EQ(GoTools::read(b, t.f), 1);
  EXPECT_EQ(GoTools::read(c, t.f), 1);
  EXPECT_EQ(GoTools::read(e, t.f), 1);
  EXPECT_EQ(a, 17);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(c, 16);
  EXPECT_EQ(e, 8);
}

TEST(NumberFiles, WriteFormats)
{
  TempFile t;
  GoTools::write(0.1, t.f);
  GoTools::write(5, t.f);
  std::rewind(t.f);
  char buffer[64] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, t.f), nullptr);
  // Each value is followed by one space, and a double is written with six decimals.
  EXPECT_STREQ(buffer, "0.100000 5 ");
}

TEST(NumberFiles, FailedReadIsReportedAndLeavesTheValue)
{
  // Mended fault: the original left the double undefined.
  TempFile t;
  std::fputs("abc", t.f);
  std::rewind(t.f);
  double d = 2.5;
  // Bad text is reported by a return other than 1, and the variable keeps its old value.
  EXPECT_NE(GoTools::read(d, t.f), 1);
  EXPECT_EQ(d, 2.5);
  int i = 4;
  EXPECT_NE(GoTools::read(i, t.f), 1);
  EXPECT_EQ(i, 4);
  TempFile empty;
  // An empty file returns EOF and also leaves the value alone.
  EXPECT_EQ(GoTools::read(d, empty.f), EOF);
  EXPECT_EQ(d, 2.5);
}

TEST(Memory, MeasuresAllocationsOfOtherThreads)
{
  // The heap top (sbrk) of the original does not see thread arenas; the measure here does.
  GoTools::initMemoryUsed();
  // The measure must be positive right after initialisation.
  EXPECT_GT(GoTools::memoryUsed(), 0.0);
  std::vector<char*> blocks;
  std::thread t([&] {
    // 100000 blocks of 200 bytes are 20 MB; the check asks for more than 15, leaving room for
    // overhead and rounding.
    for (int i = 0; i < 100000; i++) { // 20 MB of small blocks in the thread's own arena
      char* p = new char[200];
      p[0] = (char)i;
      blocks.push_back(p);
    }
  });
  t.join();
  EXPECT_GT(GoTools::memoryUsedSinceStart(), 15.0);
  for (char* p : blocks)
    delete[] p;
}

TEST(Memory, MeasuresLargeBlocks)
{
  GoTools::initMemoryUsed();
  // 50,000,000 bytes against a threshold of 45 MB.
  std::vector<char> big(50 * 1000 * 1000, 1);
  EXPECT_GT(GoTools::memoryUsedSinceStart(), 45.0);
  EXPECT_EQ(big[12345], 1);
}

TEST(WallClock, IsTheCalendarTime)
{
  const double now = GoTools::wallClockSeconds();
  // Two seconds of slack covers the two clock readings falling on either side of a second
  // boundary.
  EXPECT_NEAR(now, (double)std::time(nullptr), 2.0);
}

// A new record replaces nothing on disk: a file, a directory or a link that leads nowhere (writing
// through it would create its target) all take the name; so does a name the caller holds.
TEST(Files, ANewFileTakesTheFirstFreeNumberAndReplacesNothing)
{
  char pattern[] = "/tmp/zelk_names_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string base = dir + "/game";
  auto text = [](const std::string& name) {
    std::ifstream in(name);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  // The first name carries no number; the extension is added to the file but not to the returned
  // name.
  EXPECT_EQ(GoTools::writeNewFile(base, ".sgf", "first"), base);
  EXPECT_EQ(GoTools::writeNewFile(base, ".sgf", "second"), base + "_2");
  EXPECT_EQ(text(base + ".sgf"), "first");
  EXPECT_EQ(text(base + "_2.sgf"), "second");
  ASSERT_EQ(mkdir((base + "_3.sgf").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (base + "_4.sgf").c_str()), 0);
  // _3 is a directory and _4 a dangling link, so both are taken. The predicate claims _5, so the
  // first free number is 6.
  EXPECT_EQ(GoTools::writeNewFile(base, ".sgf", "fifth", [&](const std::string& name) { return name == base + "_5"; }),
            base + "_6");
  EXPECT_EQ(text(base + "_6.sgf"), "fifth");
  // The dangling link was not written through.
  EXPECT_FALSE(std::filesystem::exists(dir + "/nowhere"));
  // Numbering is per extension, so .txt starts again at the bare name.
  EXPECT_EQ(GoTools::writeNewFile(base, ".txt", ""), base);

  // A name the system refuses is no free name: the writer ends with the cause and leaves nothing.
  const std::string tooLong = dir + "/" + std::string(300, 'x');
  const std::string underAFile = base + ".sgf/game";
  for (const auto& [refused, cause] :
       {std::pair{tooLong, tooLong + ".sgf cannot be written (File name too long)"},
        std::pair{underAFile, underAFile + ".sgf cannot be written (Not a directory)"}}) {
    std::string why;
    // A refused name returns an empty string and sets why to the path and the system's cause.
    EXPECT_EQ(GoTools::writeNewFile(refused, ".sgf", "x", {}, &why), "");
    EXPECT_EQ(why, cause);
  }
  // Six entries remain: game.sgf, game_2.sgf, the _3 directory, the _4 link, game_6.sgf and
  // game.txt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 6);
  std::filesystem::remove_all(dir);
}

// Two writers at once asking for the same new names: every file is kept, each under a name of its
// own, whole.
TEST(Files, WritersRacingForTheSameNewNamesKeepEveryFile)
{
  // The pattern has no folder, so the directory is made in the current working directory.
  char pattern[] = "zelk_race_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  constexpr int perWriter = 200;
  std::vector<std::string> taken[2];
  {
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; w++)
      writers.emplace_back([&, w] {
        for (int i = 0; i < perWriter; i++)
          taken[w].push_back(GoTools::writeNewFile(dir + "/game_" + std::to_string(i % 10), ".sgf",
                                                   "writer " + std::to_string(w) + " file " + std::to_string(i)));
      });
    for (std::thread& writer : writers)
      writer.join();
  }
  std::set<std::string> names;
  for (int w = 0; w < 2; w++)
    for (int i = 0; i < perWriter; i++) {
      ASSERT_FALSE(taken[w][i].empty());
      names.insert(taken[w][i]);
      std::ifstream in(taken[w][i] + ".sgf");
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, "writer " + std::to_string(w) + " file " + std::to_string(i));
    }
  // All 400 returned names are distinct, and each file holds its own writer's text.
  EXPECT_EQ(names.size(), 2u * perWriter);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            2 * perWriter);
  std::filesystem::remove_all(dir);
}

// Names from lists are cut in messages, never inside a UTF-8 character.
TEST(Files, ALongNameIsCutForAMessage)
{
  EXPECT_EQ(GoTools::nameForMessage("games/g1.sgf"), "games/g1.sgf");
  EXPECT_EQ(GoTools::nameForMessage(std::string(200, 'a')), std::string(200, 'a'));
  // Past the limit the name is cut to 200 bytes and its full length is appended.
  EXPECT_EQ(GoTools::nameForMessage(std::string(100000000, 'a')), std::string(200, 'a') + "... (100000000 bytes)");
  // With a limit of 3, the cut would fall inside the two-byte character that starts at byte 2, so
  // only "ab" is kept; the length counts all 6 bytes.
  EXPECT_EQ(GoTools::nameForMessage("ab\xc3\xa9" "cd", 3), "ab... (6 bytes)");
}
