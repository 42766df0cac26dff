// Rows of the thread sweep: engines started with several search threads (a lock mode, a player
// kind) and a search long enough to build a deep tree, each playing a few moves from the empty
// board. A row fails on any exit but 0 (an assertion, a sanitizer report), on a refusal it does not
// expect, on a move GNU Go refuses, on a pass while more than half the board is empty, or on a
// move time above what a one-thread kind should be given. The engines run a few at a time.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

extern char** environ;

struct ThreadRow
{
  std::vector<std::string> args; // the words after the program name
  int boardSize = 9;
  int genmoves = 2;              // alternately black and white, from the empty board
  std::string refusedBy = "";    // an option whose refusal (one line naming it) the row accepts
  double maxTimeGiven = 0;       // the seconds any move may be given; 0: not checked
  bool alwaysPasses = false;     // the kind passes by design (the reinforcement-learning stub)
  bool untilTimeGiven = false;   // a kind too slow for CI: watched only until its first move's time
};

inline std::string sessionOf(const ThreadRow& row)
{
  std::string input = "boardsize " + std::to_string(row.boardSize) + "\nclear_board\n";
  for (int k = 0; k < row.genmoves; k++)
    input += k % 2 == 0 ? "genmove b\n" : "genmove w\n";
  return input + "quit\n";
}

inline const char* timeGivenText() { return "time given for this move:"; }

// The times printed as given for the moves, in order.
inline std::vector<double> timesGiven(const std::string& err)
{
  std::vector<double> times;
  for (const std::string& line : linesOf(err)) {
    const size_t at = line.find(timeGivenText());
    if (at != std::string::npos)
      times.push_back(std::atof(line.c_str() + at + std::string(timeGivenText()).size()));
  }
  return times;
}

namespace threadsweep {

// The environment of the engines: GNU Go on the path (the gnugo kinds start it by name).
inline std::vector<std::string> engineEnvironment()
{
  std::vector<std::string> env;
  bool path = false;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    if (entry.rfind("PATH=", 0) == 0) {
      entry = "PATH=/usr/games:" + entry.substr(5);
      path = true;
    }
    env.push_back(entry);
  }
  if (!path)
    env.push_back("PATH=/usr/games:/usr/bin:/bin");
  return env;
}

} // namespace threadsweep

// Runs every row, `parallel` at once, each in its own directory under root; a row still running
// after `seconds` is killed (status -1). A row watched until its first move's time is killed once
// that time is printed, and reads as status 0.
inline std::vector<ZelkRun> runThreadRows(const std::vector<ThreadRow>& rows, const std::string& root, int parallel,
                                          double seconds)
{
  std::vector<EngineJob> jobs;
  for (const ThreadRow& row : rows)
    jobs.push_back({row.args, sessionOf(row), row.untilTimeGiven ? timeGivenText() : ""});
  std::vector<ZelkRun> results;
  for (EngineRun& engine : runEngineBatch(jobs, root, parallel, seconds, threadsweep::engineEnvironment()))
    results.push_back(std::move(engine.run));
  return results;
}

// Why the row failed ("" when it did not). referee: GNU Go, checking the moves.
inline std::string threadRowFault(const ThreadRow& row, const ZelkRun& run, GtpProcess& referee)
{
  std::vector<std::string> errLines;
  for (const std::string& line : linesOf(run.err))
    if (!line.empty())
      errLines.push_back(line);
  if (run.status == 1 && !row.refusedBy.empty() && run.out.empty() && errLines.size() == 1 &&
      errLines[0].find(row.refusedBy) != std::string::npos)
    return "";
  if (run.status != 0) {
    // A sanitizer's report ends with its summary line, an assertion with its own line.
    std::string cause = errLines.empty() ? "" : errLines.back();
    for (const std::string& line : errLines)
      if (line.find("SUMMARY:") != std::string::npos || line.find("Assertion failed") != std::string::npos)
        cause = line;
    return "status " + std::to_string(run.status) + ": " + cause;
  }
  if (row.maxTimeGiven > 0)
    for (double t : timesGiven(run.err))
      if (t > row.maxTimeGiven + 1e-9)
        return "a move was given " + std::to_string(t) + " s, more than " + std::to_string(row.maxTimeGiven) + " s";
  if (row.untilTimeGiven)
    return timesGiven(run.err).empty() ? "no move time given" : "";

  const std::vector<std::string> replies = gtpReplies(run.out);
  if ((int)replies.size() != row.genmoves + 3)
    return "transcript: " + run.out;
  for (const std::string& command : {"boardsize " + std::to_string(row.boardSize), std::string("clear_board")})
    if (!gtpSuccess(referee.send(command)))
      return "the referee does not answer";
  const int points = row.boardSize * row.boardSize;
  for (int k = 0; k < row.genmoves; k++) {
    const std::string& reply = replies[2 + k];
    const char* colour = k % 2 == 0 ? "b" : "w";
    if (reply.rfind("= ", 0) != 0)
      return std::string("genmove ") + colour + " answered '" + reply + "'";
    const std::string move = reply.substr(2);
    if (move == "resign")
      return "";
    // At most k stones are on the board before move k.
    if ((move == "PASS" || move == "pass") && !row.alwaysPasses && 2 * (points - k) > points)
      return "genmove " + std::to_string(k + 1) + " passed with at least " + std::to_string(points - k) + " of " +
             std::to_string(points) + " points empty";
    const std::string check = referee.send(std::string("play ") + colour + " " + move);
    if (!gtpSuccess(check))
      return std::string("genmove ") + colour + " " + move + " refused by GNU Go: " + check;
  }
  return "";
}

// Runs the rows and expects none to fail; lists each failed row with its command line.
inline void expectSoundRows(const std::vector<ThreadRow>& rows, const std::string& name, int parallel, double seconds)
{
  const TestDirectory scratch(name);
  const std::vector<ZelkRun> runs = runThreadRows(rows, scratch.path, parallel, seconds);
  const std::string program = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  GtpProcess referee({program, "--mode", "gtp", "--quiet", "--chinese-rules"});
  ASSERT_TRUE(referee.started());
  std::ostringstream faults;
  for (size_t i = 0; i < rows.size(); i++) {
    const std::string why = threadRowFault(rows[i], runs[i], referee);
    if (!why.empty())
      faults << joinedWords(rows[i].args) << "-> " << why << "\n";
  }
  EXPECT_EQ(faults.str(), "");
}
