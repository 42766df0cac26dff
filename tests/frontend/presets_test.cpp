// Preset words expand in place into option words; later pairs override them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/goexperimentsoptions_zk.h"
#include "frontend/goexperimentsstartup_zk.h"

using namespace Zelk;

namespace {

// Owns a command line in the argc/argv form: words holds the strings, pointers holds one pointer
// into each string's buffer plus a closing null, and argv points at pointers. Copying an Args
// would leave the copy's argv pointing into the original's strings.
struct Args
{
  std::vector<std::string> words;
  std::vector<char*> pointers;
  int argc = 0;
  char** argv = nullptr;

  explicit Args(std::vector<std::string> w) : words(std::move(w))
  {
    for (auto& s : words)
      pointers.push_back(s.data());
    // The closing null keeps argv[argc] null, as in a real main; argc counts only the words.
    pointers.push_back(nullptr);
    argc = int(words.size());
    argv = pointers.data();
  }
  std::vector<std::string> expanded()
  {
    // expanded reads argc and argv again after this call, so it relies on expandDefaultOptions
    // leaving both describing the expanded list.
    GoExperiments::expandDefaultOptions(argc, argv);
    return std::vector<std::string>(argv, argv + argc);
  }
};

// Joins up to count words from index from with single spaces and stops at the end of v; for v =
// {"a","b","c"}, from 1 and count 5 give "b c".
std::string joined(const std::vector<std::string>& v, size_t from, size_t count)
{
  std::string s;
  for (size_t i = from; i < from + count && i < v.size(); i++)
    s += (s.empty() ? "" : " ") + v[i];
  return s;
}

} // namespace

TEST(Presets, NineStartsWithGtpAndEndsWithSeeding)
{
  auto v = Args({"zelk", "--9"}).expanded();
  EXPECT_EQ(joined(v, 0, 5), "zelk --mode gtp --randomMode 2015445");
  EXPECT_EQ(joined(v, v.size() - 4, 4), "--databaseName opening --srandByTime on");
  for (auto& w : v)
    EXPECT_NE(w, "--time");
}

TEST(Presets, TimeWordsFollowTheBoardSizePresets)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string lastTwoPresetWords; // the two words right after the preset's own text
  };
  const Case cases[] = {
      {{"zelk", "--9", "--totalTime", "300"}, "--time 23.076923"},
      {{"zelk", "--19"}, "--timeManagementMode 0"},
      {{"zelk", "--19", "--totalTime", "1800"}, "--time 22.500000"},
      {{"zelk", "--13", "--totalTime", "40"}, "--time 1.000000"},
  };
  for (const Case& c : cases) {
    Args a(c.args);
    auto v = a.expanded();
    // For {"zelk","--9","--totalTime","300"} tail is 2, so the two words checked sit just before
    // the kept "--totalTime 300"; with no tail they are the last two words of the expansion.
    size_t tail = c.args.size() - 2; // words after the preset
    EXPECT_EQ(joined(v, v.size() - tail - 2, 2), c.lastTwoPresetWords) << c.args[1];
  }
  // Zero is not a positive total time: "--13" then ends with its own words.
  auto v = Args({"zelk", "--13", "--totalTime", "0"}).expanded();
  // Here "--totalTime 0" stays at the end and no "--time" pair comes before it.
  EXPECT_EQ(joined(v, v.size() - 4, 4), "--srandByTime on --totalTime 0");
}

TEST(Presets, LaterPairsAndRepeatedOptionsResolveToTheLastValue)
{
  Args a({"zelk", "--19", "--limitTreeSize", "300000"});
  a.expanded();
  struct Case
  {
    const char* name;
    int expected;
  };
  const Case cases[] = {
      {"limitTreeSize", 300000},  {"thresholdSelfAtari", 4}, {"numUpdateFormulaeMoveSelector", 17},
      {"playNearMode", 1},        {"timeManagementMode", 0}, {"gobanSize", 19},
      {"collectorLimitTreeSize", 100000},
  };
  for (const Case& c : cases) {
    // No case expects this value, so a call that reports success without writing shows up as a
    // mismatch.
    int value = -12345;
    EXPECT_TRUE(GoExperiments::findIntOption(a.argc, a.argv, c.name, value)) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
  }
  std::string name;
  EXPECT_TRUE(GoExperiments::findStringOption(a.argc, a.argv, "databaseName", name));
  EXPECT_EQ(name, "openingValues_19");
}

TEST(Presets, NonPresetWordsAreKeptAndPresetValuesExpandAnywhere)
{
  auto plain = Args({"zelk", "--mode", "gtp", "--nbThreads", "2"}).expanded();
  EXPECT_EQ(plain, (std::vector<std::string>{"zelk", "--mode", "gtp", "--nbThreads", "2"}));

  Args a({"zelk", "--9", "--default19"});
  a.expanded();
  int size = 0;
  GoExperiments::findIntOption(a.argc, a.argv, "gobanSize", size);
  EXPECT_EQ(size, 19); // the later preset overrides the 9x9 default

  std::vector<std::string> words{"untouched"};
  // Only whole preset words match: "--9x" is not "--9", and "--1", though a prefix of "--13" and
  // "--19", is no preset, so both calls fail and leave words as it was.
  EXPECT_FALSE(GoExperiments::getDefaultOptions(a.argc, a.argv, "--9x", words));
  EXPECT_FALSE(GoExperiments::getDefaultOptions(a.argc, a.argv, "--1", words));
  EXPECT_EQ(words, std::vector<std::string>{"untouched"});
}

TEST(Presets, EveryPresetNamesTheEngineCore)
{
  for (const char* p : {"--9", "--13", "--19", "--default9", "--default13", "--default19", "--defaultNew9",
                        "--defaultNew19"}) {
    Args a({"zelk", p});
    a.expanded();
    int mode = 0;
    EXPECT_TRUE(GoExperiments::findIntOption(a.argc, a.argv, "randomMode", mode)) << p;
    EXPECT_EQ(mode, 2015445) << p;
  }
}
