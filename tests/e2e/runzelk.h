// Runs the zelk binary (or another program) once with a command line and a fixed standard input,
// collecting its standard output, standard error and exit status (killed after a time limit).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct ZelkRun
{
  int status = -1; // exit status; -1 when killed or not started
  std::string out; // standard output
  std::string err; // standard error
};

inline std::string readWholeFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words, each followed by a space (a command line in a failure message).
inline std::string joinedWords(const std::vector<std::string>& words)
{
  std::string text;
  for (const std::string& w : words)
    text += w + " ";
  return text;
}

// Occurrences of part in text, counted without overlap.
inline int occurrencesOf(const std::string& text, const std::string& part)
{
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    n++;
  return n;
}

// When to stop watching a run early: once standard output (or error) holds text `count` times.
struct StopWhen
{
  std::string text;  // empty: never early
  int count = 1;     // occurrences of text, counted without overlap
  bool onStandardError = false; // watch standard error instead of standard output
};

// Runs program (a path, or a name searched on PATH) with args, the child in workDir (files it
// writes land there), standard input from input. Killed (status -1) at the time limit, or once
// stop is met: a mode that runs for long is watched only until it has shown what the test looks for.
inline ZelkRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          const std::string& workDir, double seconds, const StopWhen& stop = {})
{
  ZelkRun run;
  const std::string inPath = workDir + "/stdin.txt", outPath = workDir + "/stdout.txt",
                    errPath = workDir + "/stderr.txt";
  {
    std::ofstream in(inPath);
    in << input;
  }
  // The output of an earlier run in the same directory must not be watched.
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0)
      _exit(126);
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0)
      _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0)
    return run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  std::ifstream watched;
  std::string seen; // output not yet searched in full
  int found = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (!stop.text.empty()) {
      if (!watched.is_open())
        watched.open(stop.onStandardError ? errPath : outPath, std::ios::binary);
      watched.clear();
      seen.append(std::istreambuf_iterator<char>(watched), std::istreambuf_iterator<char>());
      size_t from = 0;
      for (size_t at; (at = seen.find(stop.text, from)) != std::string::npos; from = at + stop.text.size())
        found++;
      // Keep what may start an occurrence completed by the next read.
      seen.erase(0, std::max(from, seen.size() > stop.text.size() ? seen.size() - stop.text.size() + 1 : 0));
    }
    if ((!stop.text.empty() && found >= stop.count) || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(10000);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readWholeFile(outPath);
  run.err = readWholeFile(errPath);
  return run;
}

// runProgram of the zelk binary; args are the words after the program name.
inline ZelkRun runZelk(const std::vector<std::string>& args, const std::string& input, const std::string& workDir,
                       double seconds = 120.0, const StopWhen& stop = {})
{
  return runProgram(ZELK_BINARY, args, input, workDir, seconds, stop);
}

// Starts the zelk binary with args in the background, in dir: standard input from dir/stdin.txt,
// output and error into dir/stdout.txt and dir/stderr.txt (with tag before ".txt", for several
// runs in one folder); env, when not empty, is its whole environment. Everything the child needs
// is prepared before the fork. The child's pid (-1: none).
inline pid_t startZelkInDirectory(const std::vector<std::string>& args, const std::string& dir,
                                  std::vector<std::string> env = {}, const std::string& tag = "")
{
  std::vector<std::string> words = {ZELK_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string in = dir + "/stdin" + tag + ".txt", out = dir + "/stdout" + tag + ".txt",
                    err = dir + "/stderr" + tag + ".txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int i = open(in.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (env.empty())
      execv(argv[0], argv.data());
    else
      execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// One engine of a batch: its words after the program name and its standard input; with stopAfter,
// the engine is ended once that text shows on its standard error, and reads as status 0.
struct EngineJob
{
  std::vector<std::string> args;
  std::string input;
  std::string stopAfter = "";
};

// A finished engine of a batch: its run and its wall seconds.
struct EngineRun
{
  ZelkRun run;
  double seconds = 0;
};

// Runs every job, `parallel` at once, job i in root/job<i> (env as for startZelkInDirectory). An
// engine still running after `seconds` is killed (status -1); one ended by a signal has status
// 128 + the signal.
inline std::vector<EngineRun> runEngineBatch(const std::vector<EngineJob>& jobs, const std::string& root, int parallel,
                                             double seconds, const std::vector<std::string>& env = {})
{
  using Clock = std::chrono::steady_clock;
  struct Running
  {
    pid_t pid = -1;
    size_t index = 0;
    std::string dir;
    Clock::time_point start;
  };
  const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<EngineRun> results(jobs.size());
  std::vector<Running> running(std::max(1, parallel));
  size_t next = 0, done = 0;
  while (done < jobs.size()) {
    for (Running& r : running) {
      if (r.pid < 0 && next < jobs.size()) {
        r.index = next++;
        r.dir = root + "/job" + std::to_string(r.index);
        mkdir(r.dir.c_str(), 0755);
        std::ofstream(r.dir + "/stdin.txt") << jobs[r.index].input;
        r.start = Clock::now();
        r.pid = startZelkInDirectory(jobs[r.index].args, r.dir, env);
        if (r.pid < 0) {
          done++;
          continue;
        }
      }
      if (r.pid < 0)
        continue;
      int status = 0;
      pid_t ended = waitpid(r.pid, &status, WNOHANG);
      const std::string& stopAfter = jobs[r.index].stopAfter;
      const bool seen =
          !stopAfter.empty() && readWholeFile(r.dir + "/stderr.txt").find(stopAfter) != std::string::npos;
      const bool killed = ended == 0 && (seen || Clock::now() - r.start > limit);
      if (killed) {
        kill(r.pid, SIGKILL);
        waitpid(r.pid, &status, 0);
        ended = r.pid;
      }
      if (ended != r.pid)
        continue;
      EngineRun& result = results[r.index];
      if (seen)
        result.run.status = 0;
      else if (killed)
        result.run.status = -1;
      else
        result.run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      result.run.out = readWholeFile(r.dir + "/stdout.txt");
      result.run.err = readWholeFile(r.dir + "/stderr.txt");
      result.seconds = std::chrono::duration<double>(Clock::now() - r.start).count();
      r.pid = -1;
      done++;
    }
    usleep(2000);
  }
  return results;
}

// The replies of a GTP transcript (each without its closing empty line).
inline std::vector<std::string> gtpReplies(const std::string& out)
{
  std::vector<std::string> replies;
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find("\n\n", start);
    if (end == std::string::npos)
      end = out.size();
    replies.push_back(out.substr(start, end - start));
    start = end + 2;
  }
  return replies;
}

// A fresh empty directory under the test's working directory.
inline std::string freshDirectory(const std::string& name)
{
  char pattern[256];
  std::snprintf(pattern, sizeof pattern, "%s_XXXXXX", name.c_str());
  const char* made = mkdtemp(pattern);
  if (!made)
    return ".";
  char full[4096];
  if (!realpath(made, full))
    return made;
  return full;
}

// Names of the files of dir that start with prefix.
inline std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0)
      names.push_back(name);
  }
  return names;
}

// The lines of text, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A fresh directory for one test, removed at the end unless the test failed (then it is kept
// for a look at the engine's logs).
struct TestDirectory
{
  explicit TestDirectory(const std::string& name) : path(freshDirectory(name)) {}
  ~TestDirectory()
  {
    std::error_code ignored;
    if (!::testing::Test::HasFailure() && path != ".")
      std::filesystem::remove_all(path, ignored);
  }
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;
  const std::string path;
};

// A program (a path, or a name on PATH) run in the background in workDir, standard input from
// /dev/null, standard output and error to logFile; killed (SIGKILL) and reaped when destroyed.
class BackgroundRun
{
public:
  BackgroundRun(const std::string& program, const std::vector<std::string>& args, const std::string& logFile,
                const std::string& workDir)
  {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || log < 0 || chdir(workDir.c_str()) != 0)
        _exit(126);
      dup2(in, 0);
      dup2(log, 1);
      dup2(log, 2);
      std::vector<char*> argv;
      for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~BackgroundRun() { stop(); }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  bool started() const { return pid > 0; }
  // Whether the program has not ended yet.
  bool running() { return pid > 0 && waitpid(pid, &status, WNOHANG) == 0; }
  // Sends the program a signal (SIGSTOP, SIGCONT, ...) while it runs.
  void signal(int sig)
  {
    if (pid > 0)
      kill(pid, sig);
  }
  // Kills the program if it still runs and reaps it.
  void stop()
  {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }

private:
  pid_t pid = -1;
  int status = 0;
};

// Waits until condition holds, checking every 50 ms for at most seconds; whether it held.
template <class Condition>
bool waitUntil(Condition condition, double seconds)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    usleep(50000);
  }
  return true;
}
