// The options of the GTP set-up: defaults, the defaults that copy another option, the quarter-time
// rule of maxBeginning and the exact "on" of saveMode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandline_fixture.h"
#include "frontend/goexperimentsstartup_zk.h"

using namespace Zelk;

namespace {

// Builds the command line from the words through the shared fixture and returns what
// readGTPSettings makes of it; the reader is handed local copies of argc and argv rather than the
// fixture's own fields.
GoExperiments::GTPSettings read(std::vector<std::string> words)
{
  const testing_startup::CommandLine line = testing_startup::commandLine(std::move(words));
  int argc = line.argc;
  char** argv = line.argv;
  return GoExperiments::readGTPSettings(argc, argv);
}

} // namespace

TEST(GTPSetUp, WithoutOptions)
{
  // With no words, every field checked here takes the reader's default, so the player is
  // InnerMCGoPlayer and games are not recorded.
  const GoExperiments::GTPSettings s = read({});
  EXPECT_DOUBLE_EQ(s.time, 20.0);
  EXPECT_EQ(s.allGameTime, 2000);
  EXPECT_FALSE(s.thinkOverOtherTime);
  EXPECT_DOUBLE_EQ(s.timeMultiplier, 1.0);
  EXPECT_DOUBLE_EQ(s.komi, 7.5);
  EXPECT_EQ(s.player, "InnerMCGoPlayer");
  EXPECT_FALSE(s.recordGames);
}

TEST(GTPSetUp, DefaultsThatFollowOtherOptions)
{
  // --pondering 1 alone turns thinkOverOtherTime on, but an explicit --thinkOverOtherTime 0 wins
  // over that copied default; --nbThreads and --timeMultiplier pair the same way, 4 threads giving
  // a multiplier of 4.0 unless one is given.
  EXPECT_TRUE(read({"--pondering", "1"}).thinkOverOtherTime);
  EXPECT_FALSE(read({"--pondering", "1", "--thinkOverOtherTime", "0"}).thinkOverOtherTime);
  EXPECT_DOUBLE_EQ(read({"--nbThreads", "4"}).timeMultiplier, 4.0);
  EXPECT_DOUBLE_EQ(read({"--nbThreads", "4", "--timeMultiplier", "1"}).timeMultiplier, 1.0);
  // A negative maxBeginning asks for a quarter of the move time, 30 / 4 = 7.5, while 0 is taken as
  // given.
  EXPECT_DOUBLE_EQ(read({"--time", "30", "--maxBeginning", "-1"}).maxBeginning, 7.5);
  EXPECT_DOUBLE_EQ(read({"--time", "30", "--maxBeginning", "0"}).maxBeginning, 0.0);
  // Only the exact lower-case word turns recording on: a capital letter or a trailing space leaves
  // recordGames false.
  EXPECT_TRUE(read({"--saveMode", "on"}).recordGames);
  EXPECT_FALSE(read({"--saveMode", "On"}).recordGames);
  EXPECT_FALSE(read({"--saveMode", "on "}).recordGames);
}

TEST(GTPSetUp, BoardSizePresets)
{
  struct Case
  {
    std::vector<std::string> words;
    double time;
    double timeDivider;
    int defaultParameterSize;
    int timeManagementMode;
    double maxBeginning;
  };
  // Each row lists the expected time, timeDivider, defaultParameterSize, timeManagementMode and
  // maxBeginning. In the 19x19 rows maxBeginning is a quarter of time: 20 / 4 = 5.0, and 22.5 / 4
  // = 5.625 once --totalTime 1800 changes time. The 9x9 row with --totalTime 300 changes time to
  // 23.076923, about 300 / 13, but keeps maxBeginning 0 and mode 0.
  const Case cases[] = {
      {{"--9"}, 20.0, 12, 9, 0, 0.0},
      {{"--13"}, 20.0, 25, 13, 0, 0.0},
      // 19x19 keeps its beginning-of-game schedule only with a total time.
      {{"--19"}, 20.0, 40, 19, 0, 5.0},
      {{"--19", "--totalTime", "1800"}, 22.5, 40, 19, 3, 5.625},
      {{"--9", "--totalTime", "300"}, 23.076923, 12, 9, 0, 0.0},
  };
  for (const Case& c : cases) {
    const GoExperiments::GTPSettings s = read(c.words);
    // Streams the word count, which tells the rows apart when an expectation fails.
    EXPECT_DOUBLE_EQ(s.time, c.time) << c.words.size();
    EXPECT_DOUBLE_EQ(s.timeDivider, c.timeDivider);
    EXPECT_EQ(s.defaultParameterSize, c.defaultParameterSize);
    EXPECT_EQ(s.timeManagementMode, c.timeManagementMode);
    EXPECT_DOUBLE_EQ(s.maxBeginning, c.maxBeginning);
    // Every preset row also sets playsAgainstHuman to 1.
    EXPECT_EQ(s.playsAgainstHuman, 1);
  }
}
