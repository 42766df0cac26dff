// A GTP engine run as a child process over two pipes, for end-to-end tests: send one command,
// read its whole reply. Every read has a time limit, so a silent engine fails the test instead
// of hanging it; a child that has ended says how (ending()).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class GtpProcess
{
public:
  // Starts argv[0] (searched on PATH) with the given arguments; stderr goes to errFile (or is dropped).
  // With workDir the child runs there (the files it writes land in it).
  explicit GtpProcess(const std::vector<std::string>& argv, const std::string& errFile = "/dev/null",
                      const std::string& workDir = "")
  {
    if (!argv.empty())
      programName = argv[0].substr(argv[0].find_last_of('/') + 1);
    int toChild[2], fromChild[2];
    // Close-on-exec, so that a later child does not inherit these ends and keep this child's input open.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
      return;
    pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      FILE* err = freopen(errFile.c_str(), "a", stderr);
      (void)err;
      close(toChild[1]);
      close(fromChild[0]);
      if (!workDir.empty() && chdir(workDir.c_str()) != 0)
        _exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~GtpProcess() { finish(); }
  GtpProcess(const GtpProcess&) = delete;
  GtpProcess& operator=(const GtpProcess&) = delete;

  bool started() const { return pid > 0; }
  // The child's process id, -1 once finished or when it could not start.
  pid_t processId() const { return pid; }
  // Whether the child's standard output has reached end of file.
  bool outputEnded() const { return outputClosed; }
  // The program's name without its directory ("gnugo", "zelk"), for messages.
  const std::string& name() const { return programName; }

  // Sends one line (a newline is added) and returns the reply without its closing empty line,
  // e.g. "= E5" or "? illegal move"; "" on time-out or end of stream.
  std::string send(const std::string& line, double seconds = 60.0)
  {
    std::string text = line + "\n";
    if (write(in, text.data(), text.size()) != ssize_t(text.size())) {
      inputClosed = true;
      return "";
    }
    return readReply(seconds);
  }

  // Reads up to the next empty line.
  std::string readReply(double seconds = 60.0)
  {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      size_t end = buffer.find("\n\n");
      if (end != std::string::npos) {
        std::string reply = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        return reply;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return "";
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0)
        continue;
      char chunk[4096];
      ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) {
        outputClosed = true;
        return "";
      }
      for (ssize_t i = 0; i < n; i++)
        if (chunk[i] != '\r')
          buffer += chunk[i];
    }
  }

  // How the child ended, "exit status 3" or "signal 11"; "" while it runs. A child whose pipes
  // have closed is waited for up to seconds (it may still be dumping core or freeing memory).
  std::string ending(double seconds = 30.0)
  {
    if (!reaped && pid > 0) {
      const double wait = outputClosed || inputClosed ? seconds : 0.0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
      for (;;) {
        if (waitpid(pid, &rawStatus, WNOHANG) == pid) {
          reaped = true;
          break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
          break;
        usleep(10000);
      }
    }
    if (!reaped)
      return "";
    if (WIFSIGNALED(rawStatus))
      return "signal " + std::to_string(WTERMSIG(rawStatus));
    return "exit status " + std::to_string(WEXITSTATUS(rawStatus));
  }

  // Closes the pipes and waits for the child (killing it after a grace period, long enough for an
  // engine that frees a large tree on a busy machine); the exit status, -1 when killed by a signal.
  int finish(double seconds = 60.0)
  {
    if (pid <= 0)
      return exitStatus;
    close(in);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!reaped && waitpid(pid, &rawStatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &rawStatus, 0);
        break;
      }
      usleep(10000);
    }
    reaped = true;
    close(out);
    pid = -1;
    exitStatus = WIFEXITED(rawStatus) ? WEXITSTATUS(rawStatus) : -1;
    return exitStatus;
  }

private:
  pid_t pid = -1;
  int in = -1, out = -1;
  int exitStatus = -1;
  int rawStatus = 0;          // waitpid's status once reaped
  bool reaped = false;        // the child has been waited for
  bool outputClosed = false;  // its standard output reached end of file
  bool inputClosed = false;   // a write to its standard input failed
  std::string programName;
  std::string buffer;
};
