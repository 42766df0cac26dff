// Search speed: simulations per wall second and per CPU second of a real genmove search
// (InnerMCGoPlayer::generateOneMove from the empty 9x9 board, and on 19x19 after the four 4-4
// points since its first move is fixed; a fresh player per case) with 1, 2, 4
// and 8 workers on 9x9 and 19x19, with the strategies and search settings of the board-size
// presets, in the presets' simulation scheme 4 and in the classic schemes 1 to 3 (schemes 1 and
// 2 back up with updateFormula 0 on both sizes); scheme 0 with the builder's default triple
// (MoveSelector1 and the win-rate back-up) on the fast-board playout. The CPU budget of a move is
// summed over threads, so each case gets seconds x workers. A second table gives, per case, the
// waits for each kind of lock that was ever found taken and their total wall time summed over the
// workers.
// Usage: bench/search_bench [wall seconds per case, default 3] [schemes, default 40123]
//        [board sizes, "9", "19" or "both" (default)] [worker counts as digits, default 1248]

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/lockwaits_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/playersettings_zk.h"
#include "players/scoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/treesettings_zk.h"
#include "tree/uctupdator_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;

namespace {

void useSize(int size)
{
  FBS_handler::mercyThresholdDivider = size == 19 ? 10 : 4;
  FastBoard::playNearMode = size == 19 ? 1 : 0;
  Goban geometry(size, size);
  GobanLocation::resize(geometry);
  GobanBitmap::initiate(geometry);
  FBS_handler::changeSize(size);
}

struct Result
{
  long long simulations;
  double wall;
  double cpu;
  long long waits[LockWaits::nbKinds];
  double waitSeconds[LockWaits::nbKinds];
};

Result searchOnce(int scheme, int size, int threads, double seconds)
{
  useSize(size);
  SearchSettings::useNewTrainOneGame = scheme;
  SearchSettings::nbThreads = threads;
  SearchSettings::collectorLimitTreeSize = size == 19 ? 100000 : 400000;
  shishoCheckMode = size == 19 ? 2 : 0;
  const bool big = size > 9;
  SimpleHeuristicScoreEvaluator evaluator(10, 1.0, big ? 1.3 : 1.0, big ? 50 : 15, 4.0, 0.2, 1.0);
  std::unique_ptr<MoveSelector> treeSelector, playSelector;
  std::unique_ptr<TreeUpdator> updator;
  if (scheme == 0) {
    // The builder's default triple: MoveSelector1 and the win-rate back-up.
    auto research = std::make_unique<MoveSelector1>(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
    research->setNearMode(-1, 0);
    research->setNearMode2(-1);
    research->setAlphaSqrt(0.5);
    treeSelector = std::move(research);
    playSelector = std::make_unique<UCTSelector1>(0);
    updator = std::make_unique<UCTUpdator>(1.0, 0, 1, 2, 0);
  } else {
    treeSelector = std::make_unique<MoveSelectorGlobal>(
        big ? 1 : 0, 0.5, 6, 1, 30, 0, scheme, 0, 1.0, 0.1, 0.0, 0.0, 0.0, 0.0, 1.0, 4.0, 0, 10, 10, -1, 0.0125, 0.0,
        0, 0.5, 0, 0, 0.5, 0, 0, 0, -1, 15, &evaluator, true, 0, 1, 0.2, false, 0, 1.0, 0.0, 1.0, 0.5, 17, 0, 1.0);
    playSelector = std::make_unique<UCTSelector1>(2);
    const int updateFormula = big && scheme != 1 && scheme != 2 ? 1 : 0;
    updator = std::make_unique<UCTUpdatorGlobal>(scheme, 1.0, 0.0, 1, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 0.0, 0.0, 15,
                                                 updateFormula, 0, 0, 1, 0, 1000, 1000, 1, 1, 2);
  }
  Goban goban(size, size);
  if (size == 19) // past the fixed first move of 19x19: the four 4-4 points
    for (Location point : {goban.indexOnArray(3, 3), goban.indexOnArray(15, 15), goban.indexOnArray(3, 15),
                           goban.indexOnArray(15, 3)})
      goban.playMoveOnGoban(point);
  InnerMCGoPlayer player(goban, treeSelector.get(), playSelector.get(), updator.get(), 7.5);
  // The search keeps 0.2 s of a budget above 1 s: ask for that much more.
  const double budget = seconds * threads + 0.2;
  LockWaits::reset();
  CPUTimer cpu;
  const double wallStart = GoTools::wallClockSeconds();
  const Location move = player.generateOneMove(goban, budget);
  Result result{player.getTree().rootNode()->numberOfSimulation(), GoTools::wallClockSeconds() - wallStart,
                cpu.getTime(), {}, {}};
  for (int k = 0; k < LockWaits::nbKinds; k++) {
    result.waits[k] = LockWaits::waits(LockWaits::Kind(k));
    result.waitSeconds[k] = LockWaits::seconds(LockWaits::Kind(k));
  }
  if (!goban.isLegal(move))
    std::printf("illegal move %d\n", move);
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::string schemes = argc > 2 ? argv[2] : "40123";
  const std::string sizeWord = argc > 3 ? argv[3] : "both";
  const std::string workerDigits = argc > 4 ? argv[4] : "1248";
  std::vector<int> sizes, workerCounts;
  if (sizeWord != "19")
    sizes.push_back(9);
  if (sizeWord != "9")
    sizes.push_back(19);
  for (char c : workerDigits)
    if (c >= '1' && c <= '8')
      workerCounts.push_back(c - '0');
  ThreadsManagement::reset();
  FastBoard::initiateScratchLists();
  FastBoard::initiateByFile = 1;
  FastBoard::precomputeSimplePatternDatabase();
  Goban::initiateMode2015441Tables();
  GoTools::setFastRand(true);
  GoTools::srand(33);
  GoTools::setDontDisplay(true);
  dontDisplay = true;

  SearchSettings::useFastBoard = 3;
  SearchSettings::innerMCGoPlayerStaticV1 = 3;
  SearchSettings::exitTreeNbSimulations = 5;
  SearchSettings::limitMemoryUsed = -1;
  SearchSettings::limitTreeSize = 1000000;
  PlayerSettings::earlyCut = 0;
  thresholdSelfAtari = 4;

  std::printf("| scheme | board | workers | simulations | wall s | CPU s | simulations / wall s | simulations / CPU s "
              "|\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::vector<std::string> lockRows;
  for (char scheme : schemes)
    for (int size : sizes)
      for (int threads : workerCounts) {
        const Result r = searchOnce(scheme - '0', size, threads, seconds);
        std::printf("| %c | %dx%d | %d | %lld | %.2f | %.2f | %.0f | %.0f |\n", scheme, size, size, threads,
                    r.simulations, r.wall, r.cpu, r.simulations / r.wall, r.simulations / r.cpu);
        std::fflush(stdout);
        for (int k = 0; k < LockWaits::nbKinds; k++)
          if (r.waits[k] > 0) {
            char row[200];
            std::snprintf(row, sizeof row, "| %c | %dx%d | %d | %s | %lld | %.3f |", scheme, size, size, threads,
                          LockWaits::name(LockWaits::Kind(k)), r.waits[k], r.waitSeconds[k]);
            lockRows.push_back(row);
          }
      }
  std::printf("\n| scheme | board | workers | lock | waits | wait s (all workers) |\n|---|---|---|---|---|---|\n");
  for (const std::string& row : lockRows)
    std::printf("%s\n", row.c_str());
  return 0;
}
