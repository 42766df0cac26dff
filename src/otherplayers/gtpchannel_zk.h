// GTPChannel: one child process spoken to line by line over two pipes. The child is started from
// an argument vector (never through a shell), every read and write has a deadline and a size
// bound, and the child is killed and reaped when the channel gives up on it or is destroyed, or
// by the system when this process ends (the parent-death signal).
// Owned by one GTPGoPlayer; used by one thread at a time, no locks. The death signal also comes
// when the thread that started the child ends: start children on a thread that outlives them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Zelk {

class GTPChannel
{
public:
  static constexpr int maxLineLength = 4096; // bytes of one answer line, line end excluded
  static constexpr int maxAnswerLines = 1000; // lines of one answer, closing empty line excluded

  GTPChannel() = default;
  // Kills and reaps a child still running.
  ~GTPChannel();
  GTPChannel(const GTPChannel&) = delete;
  GTPChannel& operator=(const GTPChannel&) = delete;

  // Starts program (looked up on PATH unless it holds a '/') with the argument vector argv (argv[0]
  // is the name the child sees): its standard input and output become the two pipes, its standard
  // error stays the caller's; it is killed (SIGKILL) when this process or the calling thread ends.
  // false, with cause set, when a pipe or the process cannot be made or the program cannot be
  // executed (the failed child is reaped). Ignores SIGPIPE in this process.
  bool start(const std::string& program, const std::vector<std::string>& argv, std::string& cause);
  // A child was started and has not been stopped.
  bool isRunning() const { return pid > 0; }
  pid_t processId() const { return pid; }

  // Writes text to the child's standard input within seconds; false, with cause set, when the child
  // no longer reads or the time runs out.
  bool writeText(const std::string& text, double seconds, std::string& cause);
  // Reads one answer within seconds: the lines (carriage returns dropped) up to the next empty line,
  // leading empty lines skipped. false, with cause set, on the end of the child's output, a time-out,
  // a line longer than maxLineLength or more than maxAnswerLines lines. An answer a time-out cut is
  // kept: the next readAnswer goes on with it.
  bool readAnswer(std::vector<std::string>& lines, double seconds, std::string& cause);
  // The last readAnswer ended at its time limit (the child may still answer).
  bool hasTimedOut() const { return timedOut; }

  // Closes the child's input and waits up to seconds for it to end, then kills it; reaps it and
  // closes the pipes. Nothing when no child runs.
  void finish(double seconds);
  // Kills the child at once (SIGKILL), reaps it and closes the pipes. Nothing when no child runs.
  void kill();

private:
  // One line into line; false with cause set (see readAnswer). inAnswer: earlier lines of the
  // answer were read (a time-out then means a missing closing empty line).
  bool readLine(std::string& line, double deadline, bool inAnswer, std::string& cause);
  void closePipes();

  pid_t pid = -1;       // the child, -1 when none runs
  int toChild = -1;     // write end of the child's standard input
  int fromChild = -1;   // read end of the child's standard output
  std::string pending;  // bytes read past the last line returned
  std::vector<std::string> unfinished; // lines of an answer a time-out cut
  bool timedOut = false; // the last readAnswer ended at its time limit
};

} // namespace Zelk
