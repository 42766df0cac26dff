// The channel to a child engine: a child that keeps its pipes open but never answers makes a
// read fail at its deadline, and the child is killed and reaped.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

#include "otherplayers/gtpchannel_zk.h"

using namespace Zelk;

TEST(ChildChannel, AChildThatNeverAnswersFailsTheReadAtItsDeadline)
{
  // "sleep" reads nothing and writes nothing, its pipes stay open.
  GTPChannel channel;
  std::string cause;
  ASSERT_TRUE(channel.start("sleep", {"sleep", "600"}, cause)) << cause;
  const pid_t child = channel.processId();
  ASSERT_GT(child, 0);

  std::vector<std::string> lines;
  EXPECT_TRUE(channel.writeText("genmove black\n", 5.0, cause)) << cause;
  EXPECT_FALSE(channel.readAnswer(lines, 0.2, cause));
  EXPECT_EQ(cause, "no answer in time");
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(channel.isRunning()) << "a late answer is the caller's to judge";

  // finish gives it a moment to end on its closed input, then kills it; it is reaped either way.
  channel.finish(0.2);
  EXPECT_FALSE(channel.isRunning());
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(channel.readAnswer(lines, 0.2, cause));
  EXPECT_EQ(cause, "no child engine runs");
}
