// Child engines through the zelk binary: an experiment mode whose GNU Go stops answering (its
// pipes left open) gives up after the child time-out instead of hanging, and a child engine busy
// in a long computation goes when its parent is killed outright.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace childengine_test {

namespace {

// A "gnugo" that notes its process id in $BUSY_GNUGO_DIR/pid, answers every set-up command and,
// at the first move request, notes "busy" and computes for fifteen minutes without reading its
// input or writing anything.
const char* busyGnugoScript = R"script(#!/bin/sh
echo $$ > "$BUSY_GNUGO_DIR/pid"
while IFS= read -r line; do
  set -f
  set -- $line
  set +f
  case "$1" in
    genmove|gg_genmove|reg_genmove)
      echo busy > "$BUSY_GNUGO_DIR/busy"
      end=$(($(date +%s) + 900))
      while [ "$(date +%s)" -lt "$end" ]; do
        i=0
        while [ $i -lt 100000 ]; do i=$((i + 1)); done
      done
      exit 0 ;;
    quit) printf '= \n\n'; exit 0 ;;
    *) printf '= \n\n' ;;
  esac
done
)script";

// The process no longer runs: gone, or a zombie left to whoever adopted it.
bool processEnded(int pid)
{
  if (kill(pid, 0) != 0 && errno == ESRCH)
    return true;
  const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size())
    return true;
  const char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

int pidIn(const std::string& file)
{
  std::ifstream in(file);
  int pid = -1;
  in >> pid;
  return pid;
}

} // namespace

TEST(ChildEngines, AnExperimentModeGivesUpOnAChildThatStopsAnswering)
{
  // Each mode asks GNU Go for a move; the fake never answers it but keeps reading its input.
  const std::vector<std::vector<std::string>> modes = {
      {"--9", "--test", "playAgainstGnugo", "--nbRuns", "1", "--time", "0.1", "--nbTotalSimulations", "50",
       "--srandByTime", "off"},
      {"--test", "13", "--nbRuns", "1", "--time", "0.1"},
      {"--9", "--test", "generatePositionValues", "--nbRuns", "1"},
      {"--9", "--test", "generateOpening2"},
      {"--9", "--test", "generateOpening4", "--player0", "2", "--player1", "2", "--maxNumberMoves", "4",
       "--savePeriod", "1"},
      {"--9", "--test", "generateLearningPlayer"},
  };
  int index = 0;
  for (const std::vector<std::string>& mode : modes) {
    SCOPED_TRACE(joinedWords(mode));
    const TestDirectory scratch("silent_child_" + std::to_string(index++));
    FakeGnugo fake(scratch.path, "silent");
    std::vector<std::string> words = {"--mode", "test", "--nbThreads", "1", "--childEngineTimeout", "1"};
    words.insert(words.end(), mode.begin(), mode.end());
    const ZelkRun run = runZelk(words, "", scratch.path, 120);
    EXPECT_NE(run.status, -1) << "still waiting for the child when stopped: " << run.err;
    bool asked = false;
    for (const std::string& command : fake.commands())
      asked = asked || command.find("genmove") != std::string::npos;
    EXPECT_TRUE(asked) << "the child was never asked for a move";
    EXPECT_TRUE(fake.livingProcesses().empty());
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
  }
}

TEST(ChildEngines, AChildBusyForeverGoesWithItsKilledParent)
{
  const TestDirectory scratch("busy_child");
  const std::string& dir = scratch.path;
  const std::string script = dir + "/gnugo";
  std::ofstream(script) << busyGnugoScript;
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir + ":" + path).c_str(), 1);
  setenv("BUSY_GNUGO_DIR", dir.c_str(), 1);
  GtpProcess engine({ZELK_BINARY, "--mode", "gtp", "--player", "gnugoFast", "--childEngineTimeout", "3600"},
                    dir + "/zelk.err", dir);
  setenv("PATH", path.c_str(), 1);
  unsetenv("BUSY_GNUGO_DIR");
  ASSERT_TRUE(engine.started());

  // The child starts at the first command; genmove sets it computing (its reply is not awaited).
  ASSERT_TRUE(gtpSuccess(engine.send("boardsize 9", 120))) << readWholeFile(dir + "/zelk.err");
  engine.send("genmove b", 0.01);
  ASSERT_TRUE(waitUntil([&] { return std::ifstream(dir + "/busy").good(); }, 120))
      << "the child never got the move request: " << readWholeFile(dir + "/zelk.err");
  const int child = pidIn(dir + "/pid");
  ASSERT_GT(child, 0);
  ASSERT_FALSE(processEnded(child));

  ASSERT_EQ(kill(engine.processId(), SIGKILL), 0);
  engine.finish();
  const bool ended = waitUntil([&] { return processEnded(child); }, 120);
  EXPECT_TRUE(ended) << "the child " << child << " outlived its killed parent";
  if (!ended)
    kill(child, SIGKILL);
}

} // namespace childengine_test
