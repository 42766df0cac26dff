// Every lock mode of the asynchronous search at 2 and 8 threads: the descent's choices, the
// rebuilt n-best lists and the new children meet in the same nodes. On a 5x5 board, with nodes
// initiated at their first visit and the n-best list rebuilt at every other choice, a short search
// builds a deep tree whose root every worker goes through. Under ThreadSanitizer the engines are
// the sanitized binary, so a race ends a row with the sanitizer's status.
#include "threadsweep.h"

// One namespace per file: the files of a folder are compiled together.
namespace stress_lockmodes_test {

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr const char* simulations = "1000";
#else
constexpr const char* simulations = "5000";
#endif

std::vector<ThreadRow> lockModeRows()
{
  std::vector<ThreadRow> rows;
  // 0 is the default without a preset; 4 stands for every other value.
  const std::vector<std::vector<std::string>> modes = {
      {"--innerMCGoPlayerStaticV1", "0"},
      {"--innerMCGoPlayerStaticV1", "1"},
      {"--innerMCGoPlayerStaticV1", "2"},
      {"--innerMCGoPlayerStaticV1", "3"},
      {"--innerMCGoPlayerStaticV1", "4"},
      // The back-up's choices in the path's nodes meet the descents' choices there.
      {"--innerMCGoPlayerStaticV1", "0", "--moveSelectionByUpdate", "1"},
      {"--innerMCGoPlayerStaticV1", "2", "--moveSelectionByUpdate", "1"},
      // A worker finding a choice under way values the node itself, beside the choosing worker
      // (formula 15's exploration term; formula 16 with priors the choosing worker keeps).
      {"--innerMCGoPlayerStaticV1", "0", "--numUpdateFormulaeMoveSelector", "15"},
      {"--innerMCGoPlayerStaticV1", "0", "--numUpdateFormulaeMoveSelector", "16", "--coefInterestingMoves", "10",
       "--keepBonusNbSimulations", "-1"},
  };
  for (const char* threads : {"2", "8"})
    for (const std::vector<std::string>& mode : modes) {
      if (mode.size() > 2 && threads == std::string("2"))
        continue;
      ThreadRow row;
      row.args = {"--9", "--nbThreads", threads, "--nbTotalSimulations", simulations, "--exitTreeNbSimulations", "0",
                  "--startCountDown", "0", "--srandByTime", "off", "--dontDisplay", "1"};
      row.args.insert(row.args.end(), mode.begin(), mode.end());
      row.boardSize = 5;
      row.genmoves = 4;
      rows.push_back(row);
    }
  return rows;
}

} // namespace

TEST(ThreadSweep, EveryLockModeIsSoundAtTwoAndEightThreads)
{
  expectSoundRows(lockModeRows(), "lock_modes", 4, 600.0);
}

} // namespace stress_lockmodes_test
