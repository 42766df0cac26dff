// Every player kind of the player builder at 2 and 8 threads. The tree-search kinds search long
// enough for their workers to meet in the tree; a kind that searches on one thread is given the
// time of one thread (the thread count multiplies only what several searching threads spend);
// the kinds that take no search budget get a short time per move.
#include "threadsweep.h"

// One namespace per file: the files of a folder are compiled together.
namespace thread_sweep_test {

namespace {

std::vector<ThreadRow> playerKindRows()
{
  std::vector<ThreadRow> rows;
  for (const std::string threads : {"2", "8"}) {
    // The tree-search kinds on the built-in defaults (the kinds 2 to 4 search only there).
    for (const char* kind : {"InnerMCGoPlayer", "InnerMCGoPlayer2", "InnerMCGoPlayer3", "InnerMCGoPlayer4"})
      rows.push_back({{"--mode", "gtp", "--player", kind, "--nbThreads", threads, "--nbTotalSimulations", "3000",
                       "--srandByTime", "off"}});
    rows.push_back({{"--mode", "gtp", "--player", "Zone", "--cfgMode", "2", "--nbThreads", threads,
                     "--nbTotalSimulations", "1000", "--srandByTime", "off"}});
    // A copy of the engine as a child player, searching with its own threads.
    rows.push_back({{"--9", "--player", "ZelkGTP", "--nbThreads", threads, "ZelkGTPSplit", "--9", "--nbThreads",
                     threads, "--nbTotalSimulations", "2000", "--dontDisplay", "1"}});

    // One-thread kinds: 0.2 s a move, whatever the thread count.
    const auto oneThread = [&](const char* kind, std::vector<std::string> extra = {}) {
      ThreadRow row;
      row.args = {"--9", "--player", kind, "--nbThreads", threads, "--time", "0.2", "--srandByTime", "off"};
      row.args.insert(row.args.end(), extra.begin(), extra.end());
      row.maxTimeGiven = 0.2;
      return row;
    };
    for (const char* kind : {"MinimaxPlayerRandom", "MinimaxPlayerNearRandom", "RandomGoPlayer", "RandomGoPlayerNear",
                             "gnugoFast", "gnugoDefault", "gnugoStrong", "gnugoDefaultJap"})
      rows.push_back(oneThread(kind));
    ThreadRow stub = oneThread("RLGoPlayer");
    stub.alwaysPasses = true;
    rows.push_back(stub);
    // Its move evaluates candidates by whole GNU Go games: only the time given is watched.
    ThreadRow minimaxGnugo = oneThread("MinimaxPlayerGnugo");
    minimaxGnugo.untilTimeGiven = true;
    rows.push_back(minimaxGnugo);
    // A threshold under which every playout move counts as a self-atari: playouts pass at once.
    ThreadRow selfAtari = oneThread("RandomGoPlayer", {"--thresholdSelfAtari", "0"});
    selfAtari.refusedBy = "thresholdSelfAtari";
    rows.push_back(selfAtari);
  }
  return rows;
}

} // namespace

TEST(ThreadSweep, EveryPlayerKindIsSoundAtTwoAndEightThreads)
{
  expectSoundRows(playerKindRows(), "player_kinds", 4, 300.0);
}

} // namespace thread_sweep_test
