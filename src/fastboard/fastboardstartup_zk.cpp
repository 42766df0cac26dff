// Start-up of the fast board (scratch lists, settings, pattern tables, first size) and the
// experiment mode "testFastBoard".

#include <cstdio>
#include <cstdlib>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fastboardlearning_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

void FastBoard::precomputeSimplePatternDatabase()
{
  // Every entry starts at -1, which the learning run treats as not yet learned and fills from the
  // Goban.
  for (int i = 0; i < patternTableSize; i++)
    simplePatternDatabase[i] = -1;
  computePrecomputedValues4(precomputedValues4);
  // The size is fixed before learning, since the learning games use FBS_handler::size. It is
  // GobanLocation::height when that is set, otherwise the current fast-board size.
  const int size = GobanLocation::height > 0 ? GobanLocation::height : FBS_handler::size;
  FBS_handler::changeSize(size);
  // A nonzero initiateByFile (the default set by initiate) loads the three tables and skips
  // learning.
  if (initiateByFile != 0) {
    initiateSimplePatternDatabaseFromFile(precomputedValues, precomputedValues4, simplePatternDatabase);
    return;
  }
  // -- learning run of FastBoardLearning (fastboardlearning_zk.cpp) when none was installed --
  if (learningRun == nullptr)
    FastBoardLearning::install();
  // -- end --
  ZK_ASSERT_MSG(learningRun != nullptr, "initiateByFile 0: no learning run is linked in");
  // The learning games run here, and the tables are written to a file before start-up continues.
  learningRun();
}

void FastBoard::initiate(int argc, char** argv)
{
  int value = 1;
  // initiateByFile must be stored before precomputeSimplePatternDatabase runs, because that
  // function reads it.
  GoExperiments::findIntOption(argc, argv, "initiateByFile", value);
  initiateByFile = value;
  int useFastBoard = 0;
  GoExperiments::findIntOption(argc, argv, "useFastBoard", useFastBoard);
  // Tables are built only when useFastBoard exceeds 1. They are built before gobanSize is applied,
  // so their size comes from GobanLocation::height or the previous fast-board size.
  if (useFastBoard > 1)
    precomputeSimplePatternDatabase();
  // Defaults: play-near off, a play-near window of 0..100000 stones, end-of-game ko ignored, and
  // no finishing scan over self-atari points.
  int nearMode = 0, stopNear = 100000, startNear = 0, endKo = 1, finish = 0;
  GoExperiments::findIntOption(argc, argv, "playNearMode", nearMode);
  GoExperiments::findIntOption(argc, argv, "stopPlayNearMode", stopNear);
  GoExperiments::findIntOption(argc, argv, "startPlayNearMode", startNear);
  GoExperiments::findIntOption(argc, argv, "ignoreEndKo", endKo);
  GoExperiments::findIntOption(argc, argv, "finishBoard", finish);
  playNearMode = nearMode;
  stopPlayNearMode = stopNear;
  startPlayNearMode = startNear;
  ignoreEndKo = endKo;
  finishBoard = finish;
  int gobanSize = 9;
  GoExperiments::findIntOption(argc, argv, "gobanSize", gobanSize);
  // An out-of-range size ends the process with status 1.
  if (gobanSize < 1 || gobanSize > FBS_handler::maxSize) {
    std::fprintf(stderr, "gobanSize %i is not a board size from 1 to 19\n", gobanSize);
    std::exit(1);
  }
  FBS_handler::changeSize(gobanSize);
}

int FastBoard::testFastBoard(int argc, char** argv)
{
  int playoutCount = 10000, playoutMode = 3, threshold = 3;
  GoExperiments::findIntOption(argc, argv, "playout_cnt", playoutCount);
  GoExperiments::findIntOption(argc, argv, "useFastBoard", playoutMode);
  GoExperiments::findIntOption(argc, argv, "thresholdSelfAtari", threshold);
  // Entry 0 is never written by playGame, so h is 0 in every playout, and points already marked
  // above 0 are not recorded again.
  std::vector<int> firstPlayed(10000, 0);
  FastSmallVector<int, true> moveRecord;
  CPUTimer timer;
  Goban goban(9, 9);
  FastBoard board;
  board.clear();
  GoTools::print("Beginning computation\n");
  int blackWins = 0;
  for (int i = 0; i < playoutCount; i++) {
    // Each playout starts from the empty 9x9 Goban, uses thread slot 0's scratch lists and plays
    // with komi 7.5.
    initiateFromGoban(board, goban);
    if (board.playGame(playoutMode, threshold, firstPlayed, moveRecord, 7.5, 0))
      blackWins++;
  }
  const double elapsed = timer.getTime();
  // speed is playouts per second; a zero elapsed time prints 0.
  const double speed = elapsed > 0 ? playoutCount / elapsed : 0.0;
  const double time = timer.getTime();
  const double rate = playoutCount > 0 ? (double)blackWins / playoutCount : 0.0;
  GoTools::print("blackWins: %i/%i=%f (time %f, speed %f)\n", blackWins, playoutCount, rate, time, speed);
  return 0;
}

} // namespace Zelk
