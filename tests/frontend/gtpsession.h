#pragma once
// Test helpers of the GTP front end: a small deterministic player and an engine run in a child
// process whose standard input and output are pipes, so that a test talks GTP to it line by line.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "frontend/gtpengine_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk {
namespace testing_gtp {

// Plays the last legal point in board order (bottom right first on an empty board); with
// resignAlways it resigns instead.
class TestPlayer : public GoPlayer {
public:
  explicit TestPlayer(bool resignAlways) : resignAlways(resignAlways) {}
  Location generateOneMove(const Goban& goban, double) override
  {
    calls++;
    if (callsDescriptor >= 0 && ::write(callsDescriptor, "s", 1) != 1)
      callsDescriptor = -1; // the test stopped listening
    if (thinkingMicroseconds > 0)
      usleep(thinkingMicroseconds);
    resigned = resignAlways;
    if (resignAlways)
      return PASSMOVE;
    for (Location l = (goban.heightOfGoban + 2) * (goban.widthOfGoban + 2) - 1; l > 0; l--)
      if (goban.getStateAt(l) == EMPTY && goban.isLegal(l))
        return l;
    return PASSMOVE;
  }
  GoPlayer* clone() const override { return new TestPlayer(*this); }
  // With nameShowsCalls the name tells how often a move was asked: "calls=N".
  std::string getName() const override
  {
    return nameShowsCalls ? "calls=" + std::to_string(calls) : std::string("TestPlayer");
  }
  bool hasResigned() const override { return resigned; }

  bool resignAlways;
  bool resigned = false;
  bool nameShowsCalls = false;
  int calls = 0;
  int thinkingMicroseconds = 0; // wall time each move takes
  int callsDescriptor = -1;     // one byte is written here for each move asked, when not -1
};

// The whole text of a file ("" when it cannot be read).
inline std::string readFile(const std::string& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sizes the program-wide board geometry for a size x size board.
inline void useSize(int size)
{
  Goban goban(size, size);
  GobanLocation::resize(goban);
  GobanBitmap::initiate(goban);
}

// What a piece of code wrote to one descriptor (1 standard output, 2 standard error).
inline std::string captureDescriptor(int descriptor, const std::function<void()>& code)
{
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  int saved = dup(descriptor);
  dup2(fileno(capture), descriptor);
  code();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved, descriptor);
  close(saved);
  std::string text;
  std::rewind(capture);
  int c;
  while ((c = std::fgetc(capture)) != EOF)
    text += (char)c;
  std::fclose(capture);
  return text;
}

// Runs lines on an engine in this process; returns what it wrote on standard output.
inline std::string runLines(GTPEngine& engine, const std::vector<std::string>& lines)
{
  return captureDescriptor(1, [&] {
    for (const std::string& line : lines)
      engine.executeLine(line);
  });
}

// Runs the engine's loop on these input bytes (the input then ends); returns its standard output.
inline std::string runLoop(GTPEngine& engine, const std::string& input)
{
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    std::abort();
  if (::write(pipeEnds[1], input.data(), input.size()) != (ssize_t)input.size())
    std::abort();
  close(pipeEnds[1]);
  int savedInput = dup(0);
  dup2(pipeEnds[0], 0);
  close(pipeEnds[0]);
  std::string output = captureDescriptor(1, [&] { engine.run(); });
  dup2(savedInput, 0);
  close(savedInput);
  return output;
}

// A fresh empty directory for the engine's files, removed with its files at the end of the scope.
class WorkDir {
public:
  WorkDir()
  {
    char pattern[] = "/tmp/zelk_gtp_XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made)
      std::abort();
    path = made;
  }
  // Only by the process that made it: a forked child that ends by exit() runs this destructor too.
  ~WorkDir()
  {
    if (getpid() != owner)
      return;
    if (DIR* directory = opendir(path.c_str())) {
      while (struct dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
          unlink((path + "/" + name).c_str());
      }
      closedir(directory);
    }
    rmdir(path.c_str());
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  operator const std::string&() const { return path; }
  std::string operator+(const std::string& tail) const { return path + tail; }

  std::string path;
  pid_t owner = getpid();
};

struct EngineOptions {
  int boardSize = 9;              // the geometry when the engine is built
  int playsAgainstHuman = 0;      // pass check
  double timeShift = 0;
  int allGameTimeMinutes = -1;    // negative: no clock
  double komi = 7.5;
  double forgetKomiValue = -100000;
  bool resignAlways = false;
  bool recordGames = false;
  int undoMode = 1;
  bool thinkOverOtherTime = false;
  bool nameShowsCalls = false;
  int thinkingMicroseconds = 0;
  std::string errorFile;          // the engine's standard error goes here when set, else nowhere
};

// A GTPEngine with a TestPlayer in a child process, spoken to over pipes.
class EngineProcess {
public:
  EngineProcess(const EngineOptions& options, const std::string& workDir)
  {
    int toChild[2], fromChild[2], callsPipe[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0 || pipe(callsPipe) != 0)
      std::abort();
    std::fflush(stdout);
    std::fflush(stderr);
    pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      int errorOutput = options.errorFile.empty() ? open("/dev/null", O_WRONLY)
                                                  : open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errorOutput >= 0)
        dup2(errorOutput, 2);
      close(toChild[1]);
      close(fromChild[0]);
      close(callsPipe[0]);
      if (chdir(workDir.c_str()) != 0)
        _exit(3);
      useSize(options.boardSize);
      GTPEngine::undoMode = options.undoMode;
      TestPlayer player(options.resignAlways);
      player.nameShowsCalls = options.nameShowsCalls;
      player.thinkingMicroseconds = options.thinkingMicroseconds;
      player.callsDescriptor = callsPipe[1];
      {
        GTPEngine engine(&player, options.playsAgainstHuman, 1.0, 14.0, options.timeShift, options.komi,
                         options.forgetKomiValue, 0);
        engine.setTimeSettings(20, 0, 0, 0);
        engine.setAllGameTime(options.allGameTimeMinutes);
        engine.setThinkOverOtherTime(options.thinkOverOtherTime);
        engine.setRecordGames(options.recordGames);
        engine.run();
      }
      std::fflush(stdout);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    close(callsPipe[1]);
    input = toChild[1];
    output = fromChild[0];
    calls = callsPipe[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EngineProcess()
  {
    if (input >= 0)
      close(input);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(output);
    close(calls);
  }

  // Writes bytes as they are.
  void write(const std::string& bytes)
  {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(input, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        return;
      done += n;
    }
  }

  // The next reply (up to and including its blank line); "" when none comes within 20 seconds.
  std::string readReply()
  {
    while (true) {
      size_t end = buffer.find("\n\n");
      if (end != std::string::npos) {
        std::string reply = buffer.substr(0, end + 2);
        buffer.erase(0, end + 2);
        return reply;
      }
      struct pollfd p = {output, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0)
        return "";
      char chunk[4096];
      ssize_t n = read(output, chunk, sizeof chunk);
      if (n <= 0)
        return "";
      buffer.append(chunk, n);
    }
  }

  // Sends one line and returns its reply.
  std::string send(const std::string& line)
  {
    write(line + "\n");
    return readReply();
  }

  // Waits until the player has been asked for total moves in all (searches and pondering chunks),
  // at most 20 seconds; returns the count reached, which a faulty engine may take past total.
  int waitForCalls(int total)
  {
    char chunk[64];
    while (callsSeen < total) {
      struct pollfd p = {calls, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0)
        break;
      ssize_t n = read(calls, chunk, sizeof chunk);
      if (n <= 0)
        break;
      callsSeen += (int)n;
    }
    // Calls already made beyond total show up too.
    struct pollfd p = {calls, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = read(calls, chunk, sizeof chunk);
      if (n <= 0)
        break;
      callsSeen += (int)n;
    }
    return callsSeen;
  }

  // Closes the engine's input and returns its exit status (-1 when it did not end normally),
  // with whatever it wrote after the last reply read.
  int finish(std::string* rest = nullptr)
  {
    close(input);
    input = -1;
    char chunk[4096];
    while (true) {
      struct pollfd p = {output, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0)
        break;
      ssize_t n = read(output, chunk, sizeof chunk);
      if (n <= 0)
        break;
      buffer.append(chunk, n);
    }
    int status = 0;
    // A loaded machine may take a while to run the engine's exit; kill it only after 20 s.
    int waited = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (waited >= 20000) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      usleep(10 * 1000);
      waited += 10;
    }
    pid = -1;
    if (rest)
      *rest = buffer;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int calls = -1;     // read end of the player's call notices
  int callsSeen = 0;  // call notices read so far
  std::string buffer;
};

} // namespace testing_gtp
} // namespace Zelk
