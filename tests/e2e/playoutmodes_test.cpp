// Playout modes through the zelk binary: which modes and settings the start-up and set_random_mode
// accept, and the random opening moves that genmove answers without a search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace playoutmodes_test {

namespace {

// One playout mode and the settings under which it is tried; accepted is the expected answer both
// at start-up and by set_random_mode. Some refused modes pass under a setting, as -1001 with
// --useLibertiesForGP 0.
struct ModeCase
{
  std::vector<std::string> options; // settings beside the mode
  std::string mode;
  bool accepted;
};

const ModeCase modeCases[] = {
    {{}, "1000", true},
    {{}, "10000", true},
    {{}, "44987", true},
    {{}, "44999", true},
    {{}, "20154459", true},
    {{}, "123456789", true},
    {{}, "201544500", true},
    {{}, "20154458", false},
    {{"--updateCloseLiberties", "1"}, "20154458", true},
    {{}, "-33", true},
    {{}, "-34", false},
    {{}, "-1001", false},
    {{"--useLibertiesForGP", "0"}, "-1001", true},
    {{}, "987654321", false},
    {{"--use25BlocksForGP", "100"}, "987654321", true},
    {{}, "987654322", false},
    {{}, "201", false},
    // Other player kinds are checked the same way.
    {{"--player", "RandomGoPlayer"}, "1000", true},
    {{"--player", "RandomGoPlayer"}, "987654322", false},
};

// The mode itself is added by each test, as a start-up option or as a GTP command.
std::vector<std::string> baseArgs(const ModeCase& c)
{
  std::vector<std::string> args = {"--9", "--nbThreads", "1"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  return args;
}

// Labels a failure as the mode followed by its settings, e.g. "-1001 --useLibertiesForGP 0".
std::string shown(const ModeCase& c)
{
  std::string text = c.mode;
  for (const std::string& o : c.options)
    text += " " + o;
  return text;
}

} // namespace

TEST(PlayoutModes, StartUpAcceptsOrRefusesEachModeUnderItsSettings)
{
  const TestDirectory scratch("playout_modes_startup");
  for (const ModeCase& c : modeCases) {
    // Both mode options are checked; option + 2 drops the leading "--", so the error reads "option
    // randomMode2: playout policy ...".
    for (const char* option : {"--randomMode", "--randomMode2"}) {
      std::vector<std::string> args = baseArgs(c);
      args.push_back(option);
      args.push_back(c.mode);
      const ZelkRun run = runZelk(args, "protocol_version\nquit\n", scratch.path, 60);
      if (c.accepted) {
        EXPECT_EQ(run.status, 0) << shown(c) << ": " << run.err;
        // The replies to protocol_version and quit.
        EXPECT_EQ(run.out, "= 2\n\n= \n\n") << shown(c);
      } else {
        // A refused mode at start-up ends the program with status 1 before any reply.
        EXPECT_EQ(run.status, 1) << shown(c);
        EXPECT_NE(run.err.find(std::string("option ") + (option + 2) + ": playout policy " + c.mode), std::string::npos)
            << shown(c) << ": " << run.err;
        EXPECT_EQ(run.out, "") << shown(c);
      }
    }
  }
}

TEST(PlayoutModes, SetRandomModeAcceptsOrRefusesEachModeUnderItsSettings)
{
  const TestDirectory scratch("playout_modes_gtp");
  for (const ModeCase& c : modeCases) {
    const ZelkRun run = runZelk(baseArgs(c), "set_random_mode " + c.mode + "\nquit\n", scratch.path, 60);
    // Through GTP a refused mode is only a failing reply, so the program still ends with status 0.
    ASSERT_EQ(run.status, 0) << shown(c) << ": " << run.err;
    if (c.accepted)
      EXPECT_EQ(run.out, "= \n\n= \n\n") << shown(c);
    else
      EXPECT_EQ(run.out.find("? playout policy not available: "), 0u) << shown(c) << ": " << run.out;
  }
}

TEST(PlayoutModes, RandomOpeningMovesAreAnsweredWithoutSearch)
{
  // Each searched move would take 600 s; the opening moves come from policy 10000 at once.
  const TestDirectory scratch("random_opening");
  // At 600 s per searched move, a search would overrun the 120 limit; all four genmoves fall
  // within the five random opening moves.
  const ZelkRun run = runZelk({"--9", "--nbThreads", "1", "--time", "600", "--nbMovesRandomAtOpening", "5"},
                              "genmove b\ngenmove w\ngenmove b\ngenmove w\nquit\n", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> moves;
  size_t start = 0;
  // Each GTP reply ends with a blank line, so the output splits into five replies: four genmoves
  // and quit.
  while (start < run.out.size()) {
    const size_t end = run.out.find("\n\n", start);
    ASSERT_NE(end, std::string::npos);
    moves.push_back(run.out.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(moves.size(), 5u) << run.out;
  // Only the four genmove replies are checked; the fifth is the empty reply to quit.
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(moves[i].substr(0, 2), "= ") << moves[i];
    EXPECT_NE(moves[i], "= PASS") << i;
  }
}

} // namespace playoutmodes_test
