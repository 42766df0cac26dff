// Fast-board playout speed, one thread: playouts per second and mean game length on empty 9x9,
// 13x13 and 19x19 boards and from a 40-move position, with the settings of the board-size
// presets (policy 3, self-atari threshold 4, komi 7.5). Each simulation copies the reference
// board and plays the game out, as the search does. Heap allocations inside the timed loop are
// counted and reported (the hot loop must not allocate).
// Usage: bench/fastboard_bench [seconds per case, default 3]

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"

namespace {
std::atomic<long> heapAllocations{0};
}

void* operator new(std::size_t size)
{
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace Zelk;

namespace {

struct Preset
{
  int size, mercyDivider, playNearMode;
};

// The game length of one playout: the same rules as FastBoard::playGame, counting moves.
int playCountingMoves(FastBoard& board, int threshold, double komi)
{
  const int k = (int)komi;
  const int limit = std::abs(board.nbStones[1] - board.nbStones[0] - k) + FBS_handler::mercyThreshold;
  int moves = 0, passes = 0;
  for (;;) {
    const Location p = board.playOneMode3(threshold, 0);
    moves++;
    passes = p == 0 ? passes + 1 : 0;
    if (passes == 2 || std::abs(board.nbStones[1] - board.nbStones[0] - k) > limit ||
        moves >= FBS_handler::maxNumberOfMoves)
      return moves;
  }
}

void runCase(const char* name, const Goban& start, const Preset& preset, double seconds)
{
  FBS_handler::mercyThresholdDivider = preset.mercyDivider;
  FastBoard::playNearMode = preset.playNearMode;
  FastBoard::initiateReferenceBoard(start);
  FastBoard::copyReferenceBoardForThread();
  const int threshold = 4;
  const double komi = 7.5;
  std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
  FastSmallVector<int, true> moveRecord;
  // Warm-up: the move record and the scratch lists reach their working sizes.
  for (int i = 0; i < 200; i++) {
    FastBoard::copyReferenceBoardForThread();
    firstPlayed[0] += 3;
    moveRecord.clear();
    FastBoard::playGameForThread(3, threshold, firstPlayed, moveRecord, komi);
  }
  const long allocationsBefore = heapAllocations.load();
  CPUTimer timer;
  long playouts = 0, blackWins = 0;
  while (playouts % 256 != 0 || timer.getTime() < seconds) {
    FastBoard::copyReferenceBoardForThread();
    firstPlayed[0] += 3;
    moveRecord.clear();
    blackWins += FastBoard::playGameForThread(3, threshold, firstPlayed, moveRecord, komi);
    playouts++;
  }
  const double elapsed = timer.getTime();
  const long allocations = heapAllocations.load() - allocationsBefore;
  // Game length, measured apart so that the timed loop is the search's own call.
  long totalMoves = 0;
  const int lengthGames = 2000;
  for (int i = 0; i < lengthGames; i++) {
    FastBoard* board = FastBoard::copyReferenceBoardForThread();
    totalMoves += playCountingMoves(*board, threshold, komi);
  }
  std::printf("%-22s %9.0f playouts/s  mean length %6.1f moves  black wins %5.1f%%  heap allocations %ld\n", name,
              elapsed > 0 ? playouts / elapsed : 0.0, (double)totalMoves / lengthGames,
              playouts > 0 ? 100.0 * blackWins / playouts : 0.0, allocations);
}

// A position after 40 moves of the fast policy from the empty board, as a Goban.
Goban positionAfter40Moves(int size)
{
  Goban empty(size, size);
  FastBoard::initiateReferenceBoard(empty);
  FastBoard* board = FastBoard::copyReferenceBoardForThread();
  for (int i = 0; i < 40; i++)
    board->playOneMode3(4, 0);
  Goban position(size, size);
  board->copyToGoban(position);
  return position;
}

} // namespace

int main(int argc, char** argv)
{
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  ThreadsManagement::reset();
  FastBoard::initiateScratchLists();
  GoTools::srand(33);
  FastBoard::initiateByFile = 1;
  FastBoard::precomputeSimplePatternDatabase();
  const Preset presets[] = {{9, 4, 0}, {13, 5, 0}, {19, 10, 1}};
  std::printf("fast-board playouts, one thread, %.1f CPU seconds per case\n", seconds);
  for (const Preset& p : presets) {
    Goban empty(p.size, p.size);
    char name[64];
    std::snprintf(name, sizeof name, "empty %dx%d", p.size, p.size);
    runCase(name, empty, p, seconds);
  }
  for (const Preset& p : {presets[0], presets[2]}) {
    GoTools::srand(33); // the same 40 moves whatever ran before
    FBS_handler::mercyThresholdDivider = p.mercyDivider;
    FastBoard::playNearMode = p.playNearMode;
    const Goban position = positionAfter40Moves(p.size);
    char name[64];
    std::snprintf(name, sizeof name, "40 moves %dx%d", p.size, p.size);
    runCase(name, position, p, seconds);
  }
  return 0;
}
