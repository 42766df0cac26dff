// A fake "gnugo" for tests: a small shell script written into a scratch directory that is put
// first on PATH (environment variable PATH of this test process, inherited by every child). It
// answers GTP like GNU Go and misbehaves at move requests as FAKE_GNUGO_MODE says:
//   normal      "= PASS" to every move request
//   die:N       ends after N commands (normal answers before)
//   crash:N     killed by signal 11 (a segmentation fault) at its N+1st command
//   offboard    "= Z99"            refuse      "? x"
//   longline    a 160 KB line      noblank     "= C3" without the closing empty line
//   silent      never answers      resign      "= resign"
//   slow        FAKE_GNUGO_MOVE (PASS) after FAKE_GNUGO_DELAY seconds (0.3)
// Every command is appended to FAKE_GNUGO_LOG, the script's arguments to FAKE_GNUGO_ARGS and its
// process id to FAKE_GNUGO_PIDS (when set). top_moves answers FAKE_GNUGO_TOP, after
// FAKE_GNUGO_TOP_DELAY seconds when set (the first FAKE_GNUGO_TOP_PROMPT of them at once). With
// FAKE_GNUGO_TOP_GATE set to a path, the first top_moves answers in two lines, the first once
// the file path.1 exists (then it makes path.printed), the second once path.2 does; each wait
// gives up after a minute. final_score answers FAKE_GNUGO_SCORE, after
// FAKE_GNUGO_SCORE_DELAY seconds when set. A plain genmove (not gg_genmove, which comes before
// top_moves) first waits FAKE_GNUGO_GENMOVE_DELAY seconds when set. The waits keep no descriptor
// but the answer pipe, so a fake killed in one leaves nothing that holds the test's output open.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const char* fakeGnugoScript()
{
  return R"(#!/bin/sh
mode="${FAKE_GNUGO_MODE:-normal}"
[ -n "$FAKE_GNUGO_PIDS" ] && echo $$ >> "$FAKE_GNUGO_PIDS"
[ -n "$FAKE_GNUGO_ARGS" ] && echo "$*" >> "$FAKE_GNUGO_ARGS"
count=0
tops=0
# waitfor FILE: until FILE exists, a minute at most.
waitfor() {
  i=0
  while [ ! -e "$1" ] && [ $i -lt 600 ]; do sleep 0.1 </dev/null 2>/dev/null; i=$((i + 1)); done
}
while IFS= read -r line; do
  count=$((count + 1))
  [ -n "$FAKE_GNUGO_LOG" ] && printf '%s\n' "$line" >> "$FAKE_GNUGO_LOG"
  case "$mode" in
    die:*) [ "$count" -gt "${mode#die:}" ] && exit 3 ;;
    crash:*) [ "$count" -gt "${mode#crash:}" ] && { ulimit -c 0; kill -SEGV $$; } ;;
  esac
  set -f
  set -- $line
  set +f
  case "$1" in
    genmove|gg_genmove|reg_genmove)
      [ "$1" = genmove ] && [ -n "$FAKE_GNUGO_GENMOVE_DELAY" ] && sleep "$FAKE_GNUGO_GENMOVE_DELAY" </dev/null 2>/dev/null
      case "$mode" in
        offboard) printf '= Z99\n\n' ;;
        refuse) printf '? x\n\n' ;;
        longline)
          long=AAAAAAAAAA
          i=0
          while [ $i -lt 14 ]; do long="$long$long"; i=$((i + 1)); done
          printf '= %s\n\n' "$long" ;;
        noblank) printf '= C3\n' ;;
        silent) ;;
        resign) printf '= resign\n\n' ;;
        slow) sleep "${FAKE_GNUGO_DELAY:-0.3}" </dev/null 2>/dev/null; printf '= %s\n\n' "${FAKE_GNUGO_MOVE:-PASS}" ;;
        *) printf '= PASS\n\n' ;;
      esac ;;
    top_moves)
      tops=$((tops + 1))
      if [ -n "$FAKE_GNUGO_TOP_GATE" ] && [ "$tops" -eq 1 ]; then
        waitfor "$FAKE_GNUGO_TOP_GATE.1"
        printf '= C3 10.5\n'
        : > "$FAKE_GNUGO_TOP_GATE.printed"
        waitfor "$FAKE_GNUGO_TOP_GATE.2"
        printf 'D4 9.25\n\n'
        continue
      fi
      [ -n "$FAKE_GNUGO_TOP_DELAY" ] && [ "$tops" -gt "${FAKE_GNUGO_TOP_PROMPT:-0}" ] &&
        sleep "$FAKE_GNUGO_TOP_DELAY" </dev/null 2>/dev/null
      printf '= %s\n\n' "${FAKE_GNUGO_TOP:-C3 10.5 D4 9.25}" ;;
    final_score)
      [ -n "$FAKE_GNUGO_SCORE_DELAY" ] && sleep "$FAKE_GNUGO_SCORE_DELAY" </dev/null 2>/dev/null
      printf '= %s\n\n' "${FAKE_GNUGO_SCORE:-B+3.5}" ;;
    name) printf '= GNU Go\n\n' ;;
    quit) printf '= \n\n'; exit 0 ;;
    *) printf '= \n\n' ;;
  esac
done
)";
}

// Writes the fake as dir/gnugo and puts dir first on PATH; restores PATH and the FAKE_GNUGO_*
// variables when destroyed.
class FakeGnugo
{
public:
  explicit FakeGnugo(const std::string& dir, const std::string& mode = "normal") : directory(dir)
  {
    const std::string path = dir + "/gnugo";
    {
      std::ofstream script(path);
      script << fakeGnugoScript();
    }
    chmod(path.c_str(), 0755);
    const char* old = std::getenv("PATH");
    savedPath = old ? old : "";
    setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
    setenv("FAKE_GNUGO_MODE", mode.c_str(), 1);
    setenv("FAKE_GNUGO_LOG", logFile().c_str(), 1);
    setenv("FAKE_GNUGO_ARGS", argsFile().c_str(), 1);
    setenv("FAKE_GNUGO_PIDS", pidsFile().c_str(), 1);
  }
  ~FakeGnugo()
  {
    setenv("PATH", savedPath.c_str(), 1);
    for (const char* name : {"FAKE_GNUGO_MODE", "FAKE_GNUGO_LOG", "FAKE_GNUGO_ARGS", "FAKE_GNUGO_PIDS",
                             "FAKE_GNUGO_TOP", "FAKE_GNUGO_SCORE", "FAKE_GNUGO_DELAY", "FAKE_GNUGO_MOVE",
                             "FAKE_GNUGO_TOP_DELAY", "FAKE_GNUGO_TOP_PROMPT", "FAKE_GNUGO_TOP_GATE",
                             "FAKE_GNUGO_GENMOVE_DELAY", "FAKE_GNUGO_SCORE_DELAY"})
      unsetenv(name);
  }
  FakeGnugo(const FakeGnugo&) = delete;
  FakeGnugo& operator=(const FakeGnugo&) = delete;

  std::string logFile() const { return directory + "/fake_commands.txt"; }
  std::string argsFile() const { return directory + "/fake_args.txt"; }
  std::string pidsFile() const { return directory + "/fake_pids.txt"; }

  // The commands received, in order, by every fake started so far.
  std::vector<std::string> commands() const { return lines(logFile()); }
  std::vector<std::string> arguments() const { return lines(argsFile()); }
  // The fakes started so far that still exist (a reaped process no longer does).
  std::vector<int> livingProcesses() const
  {
    std::vector<int> living;
    for (const std::string& line : lines(pidsFile())) {
      const int pid = std::atoi(line.c_str());
      if (pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH))
        living.push_back(pid);
    }
    return living;
  }

private:
  static std::vector<std::string> lines(const std::string& file)
  {
    std::vector<std::string> result;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
      result.push_back(line);
    return result;
  }

  std::string directory;
  std::string savedPath;
};

// A "gnugo" first on PATH (environment variable PATH of this test process) that notes its
// arguments, then becomes the real GNU Go with a fixed seed: a GNU Go the engine starts itself
// plays the same moves on every run. Restores PATH when destroyed.
class SeededGnugo
{
public:
  explicit SeededGnugo(const std::string& dir) : argsPath(dir + "/gnugo_args.txt")
  {
    const std::string path = dir + "/gnugo";
    {
      std::ofstream script(path);
      script << "#!/bin/sh\necho \"$*\" >> '" << argsPath << "'\nexec /usr/games/gnugo \"$@\" --seed 1\n";
    }
    chmod(path.c_str(), 0755);
    const char* old = std::getenv("PATH");
    savedPath = old ? old : "";
    setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
  }
  ~SeededGnugo() { setenv("PATH", savedPath.c_str(), 1); }
  SeededGnugo(const SeededGnugo&) = delete;
  SeededGnugo& operator=(const SeededGnugo&) = delete;

  // The arguments of every GNU Go started so far, one line each, as the engine gave them.
  std::vector<std::string> arguments() const
  {
    std::vector<std::string> result;
    std::ifstream in(argsPath);
    for (std::string line; std::getline(in, line);)
      result.push_back(line);
    return result;
  }

private:
  std::string argsPath;
  std::string savedPath;
};
