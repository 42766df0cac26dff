// The clock under GTP time settings: each genmove's budget, as the engine prints it on standard
// error, after time_settings and time_left sequences with byo-yomi. The test player takes no time,
// so the budgets are numbers of the settings, less what the machine spent on the moves before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtpsession.h"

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

} // namespace
} // namespace Zelk
