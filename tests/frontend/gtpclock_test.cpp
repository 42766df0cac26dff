// The clock under GTP time settings: each genmove's budget, as the engine prints it on standard
// error, after time_settings and time_left sequences with byo-yomi. The test player takes no time,
// so the budgets are numbers of the settings, less what the machine spent on the moves before.
// Then, in process, the wall deadline a search gets: the reserve kept back from the share, the
// slow stop that widens it for later moves, and the share too short to search.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundations/gotools_zk.h"
#include "gtpsession.h"
#include "scratchfolder.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {
namespace {

using testing_gtp::EngineOptions;
using testing_gtp::EngineProcess;
using testing_gtp::readFile;

// A command, or a genmove (a command whose budget is given) that must be searched with that budget.
struct Step {
  std::string command;
  double budget = -1; // seconds; -1: not a genmove
};

struct ClockCase {
  std::string name;
  double timeShift;
  std::vector<Step> steps;
};

// The time per move is 20 s, the divider 14 and the time factor 1.
const std::vector<ClockCase>& clockCases()
{
  static const std::vector<ClockCase> cases = {
      {"japanese byo-yomi only, before any report", 0,
       {{"time_settings 0 30 1"}, {"genmove b", 20}, {"genmove w", 20}}},
      {"japanese byo-yomi reported", 0,
       {{"time_settings 0 30 1"}, {"time_left b 30 1"}, {"genmove b", 20}, {"time_left b 10 1"}, {"genmove b", 9}}},
      {"canadian byo-yomi after the main time", 0,
       {{"time_settings 600 30 5"}, {"genmove b", 20}, {"time_left b 25 3"}, {"genmove b", 7.5}}},
      {"the engine counts the stones of its period", 0,
       {{"time_settings 0 30 5"},
        {"genmove b", 5.4},
        {"genmove b", 6.75},
        {"genmove b", 9},
        {"genmove b", 13.5},
        {"genmove b", 20},
        {"genmove b", 5.4}}},
      {"main time nearly spent, byo-yomi to follow", 0,
       {{"time_settings 600 30 5"}, {"time_left b 10 0"}, {"genmove b", 5.4}, {"time_left b 0 0"}, {"genmove b", 5.4}}},
      {"each colour has its own period", 0,
       {{"time_settings 0 30 1"}, {"time_left w 5 1"}, {"genmove b", 20}, {"genmove w", 4.5}}},
      {"a period reported without byo-yomi settings", 0,
       {{"time_settings 300 0 0"}, {"time_left b 20 2"}, {"genmove b", 9}, {"genmove b", 18}}},
      {"the time shift is taken off each move of a period", 2,
       {{"time_settings 0 30 1"}, {"time_left b 10 1"}, {"genmove b", 7}}},
      {"no time at all means no limit", 0, {{"time_settings 0 0 0"}, {"genmove b", 20}}},
  };
  return cases;
}

TEST(GTPClock, ByoYomiBudgets)
{
  for (const ClockCase& c : clockCases()) {
    SCOPED_TRACE(c.name);
    testing_gtp::WorkDir dir;
    EngineOptions options;
    options.timeShift = c.timeShift;
    options.allGameTimeMinutes = 30;
    options.errorFile = dir + "/stderr.txt";
    EngineProcess engine(options, dir);
    size_t seen = 0;
    for (const Step& step : c.steps) {
      const std::string reply = engine.send(step.command);
      ASSERT_EQ(reply.substr(0, 2), "= ") << step.command;
      if (step.budget < 0)
        continue;
      // The engine flushes standard error before it replies.
      const std::string text = readFile(options.errorFile);
      const std::string move = text.substr(std::min(seen, text.size()));
      seen = text.size();
      const std::string label = "time given for this move:";
      const size_t at = move.find(label);
      ASSERT_NE(at, std::string::npos) << step.command << ": " << move;
      // The wall time of the moves before, which a busy machine makes longer, can only lower it.
      const double budget = std::atof(move.c_str() + at + label.size());
      EXPECT_LE(budget, step.budget + 0.06) << step.command;
      EXPECT_GE(budget, step.budget - 0.5) << step.command;
      EXPECT_EQ(move.find("fast end mode"), std::string::npos) << step.command;
    }
  }
}

using SteadyClock = std::chrono::steady_clock;

// A tree-search player whose search is a stand-in: it notes when it was asked and the wall
// deadline the engine gave it, stays until overrun past that deadline (a slow stop), and plays the
// last free point. It never searches, so the engine has no root visits to check.
class DeadlineTakingPlayer : public InnerMCGoPlayer {
public:
  DeadlineTakingPlayer() : InnerMCGoPlayer(Goban(9, 9), nullptr, nullptr, nullptr, 7.5) {}
  Location generateOneMove(const Goban& goban, double) override
  {
    asked.push_back(SteadyClock::now());
    deadlines.push_back(getWallDeadline());
    if (overrun > SteadyClock::duration::zero() && getWallDeadline() != SteadyClock::time_point::max())
      std::this_thread::sleep_until(getWallDeadline() + overrun);
    for (Location l = (goban.heightOfGoban + 2) * (goban.widthOfGoban + 2) - 1; l > 0; l--)
      if (goban.getStateAt(l) == EMPTY && goban.isLegal(l))
        return l;
    return PASSMOVE;
  }

  std::vector<SteadyClock::time_point> asked;     // when each move was asked
  std::vector<SteadyClock::time_point> deadlines; // the wall deadline of each move
  SteadyClock::duration overrun = SteadyClock::duration::zero();
};

// One genmove (or any line) on the engine: its reply, what it printed, and when it was sent.
struct Answer {
  std::string reply, printed;
  SteadyClock::time_point sent;
};

Answer answerOf(GTPEngine& engine, const std::string& line)
{
  Answer answer;
  GoTools::TextCapture capture(answer.printed);
  answer.sent = SteadyClock::now();
  answer.reply = testing_gtp::runLines(engine, {line});
  return answer;
}

// The number printed after label, or -1 when the text has no such label.
double figureAfter(const std::string& text, const std::string& label)
{
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
  return std::chrono::duration<double>(to - from).count();
}

const std::string shareLabel = "wall time for this move at most:";
const std::string reserveLabel = "search stops ";

TEST(GTPClock, ASlowStopIsKeptBackFromTheNextSearches)
{
  // A period of 2 s is a share of 1.8 s, whose search stops 0.1 s before its end. That search
  // returns 0.6 s past its deadline: the next one stops 1.25 x 0.6 s or more before the end of its
  // share (at most half of it), whatever the machine added to the first move's overrun.
  const Testing::InScratchFolder scratch("gtp_clock"); // the engine's logs
  testing_gtp::useSize(9);
  dontDisplay = true;
  DeadlineTakingPlayer player;
  GTPEngine engine(&player, 0, 1.0, 14.0, 0, 7.5, -100000, 0);
  engine.setTimeSettings(20, 0, 0, 0);
  engine.setAllGameTime(30);
  ASSERT_EQ(testing_gtp::runLines(engine, {"time_settings 0 2 1"}), "= \n\n");

  player.overrun = std::chrono::milliseconds(600);
  const Answer slow = answerOf(engine, "genmove b");
  ASSERT_EQ(slow.reply.substr(0, 2), "= ") << slow.reply;
  ASSERT_EQ(player.deadlines.size(), 1u) << slow.printed;
  EXPECT_NEAR(figureAfter(slow.printed, shareLabel), 1.8, 1e-9) << slow.printed;
  EXPECT_NEAR(figureAfter(slow.printed, reserveLabel), 0.1, 1e-9) << slow.printed;
  // The deadline counts from the command, before the player was asked.
  EXPECT_GE(secondsBetween(slow.sent, player.deadlines[0]), 1.7 - 1e-6);
  EXPECT_LE(secondsBetween(player.asked[0], player.deadlines[0]), 1.7 + 1e-6);

  player.overrun = SteadyClock::duration::zero();
  const Answer next = answerOf(engine, "genmove w");
  ASSERT_EQ(next.reply.substr(0, 2), "= ") << next.reply;
  ASSERT_EQ(player.deadlines.size(), 2u) << next.printed;
  EXPECT_NEAR(figureAfter(next.printed, shareLabel), 1.8, 1e-9) << next.printed;
  const double reserve = figureAfter(next.printed, reserveLabel);
  EXPECT_GE(reserve, 0.75 - 0.005) << next.printed;
  EXPECT_LE(reserve, 0.9 + 0.005) << next.printed;
  EXPECT_GE(secondsBetween(next.sent, player.deadlines[1]), 1.8 - 0.9 - 1e-6);
  EXPECT_LE(secondsBetween(player.asked[1], player.deadlines[1]), 1.8 - 0.75 + 1e-6);
}

TEST(GTPClock, AShareTooShortToSearch)
{
  // With a period of 5 s, a time shift of 10 s leaves no share and one of 4.45 s leaves 0.05 s:
  // while the clock holds 0.1 s the move gets a share of 0.1 s from the command to the reply, and
  // its search stops half of it, 0.05 s, before its end; a spent period leaves it to the policy.
  struct Case {
    double timeShift;
    std::string clock;
    bool searched;
  };
  const std::vector<Case> cases = {
      {10, "time_settings 0 5 1", true},
      {4.45, "time_settings 0 5 1", true},
      {0, "time_left b 0 1", false},
  };
  const Testing::InScratchFolder scratch("gtp_clock"); // the engine's logs
  testing_gtp::useSize(9);
  dontDisplay = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clock << " with a time shift of " << c.timeShift);
    DeadlineTakingPlayer player;
    GTPEngine engine(&player, 0, 1.0, 14.0, c.timeShift, 7.5, -100000, 0);
    engine.setTimeSettings(20, 0, 0, 0);
    engine.setAllGameTime(30);
    ASSERT_EQ(testing_gtp::runLines(engine, {c.clock, "play w E5"}), "= \n\n= \n\n");
    const Answer answer = answerOf(engine, "genmove b");
    ASSERT_EQ(answer.reply.substr(0, 2), "= ") << answer.reply;
    EXPECT_NE(answer.reply, "= PASS\n\n");
    ASSERT_EQ(player.deadlines.size(), c.searched ? 1u : 0u) << answer.printed;
    EXPECT_EQ(answer.printed.find("no time to search gives one move") == std::string::npos, c.searched)
        << answer.printed;
    if (!c.searched)
      continue;
    EXPECT_NEAR(figureAfter(answer.printed, shareLabel), 0.1, 1e-9) << answer.printed;
    EXPECT_NEAR(figureAfter(answer.printed, reserveLabel), 0.05, 1e-9) << answer.printed;
    EXPECT_GE(secondsBetween(answer.sent, player.deadlines[0]), 0.05 - 1e-6);
    EXPECT_LE(secondsBetween(player.asked[0], player.deadlines[0]), 0.05 + 1e-6);
  }
}

} // namespace
} // namespace Zelk
