// Several registered threads run simulations at once as the search does: copy the reference
// board, descend a few moves, read keys, play the game out, and ask the shared 3x3 memo table
// through their own Goban copies. Also built and run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "board/goban_zk.h"
#include "fastboardfixture.h"

namespace Zelk::FastBoardTest {
namespace {

TEST(FastBoardStress, ConcurrentSimulationsOnPerThreadBoards)
{
  ThreadsManagement::reset();
  if (FastBoard::selfAtariLists == nullptr)
    FastBoard::initiateScratchLists();
  FastBoard::initiateByFile = 1;
  FastBoard::precomputeSimplePatternDatabase();
  Goban::initiateMode2015441Tables();
  Goban root(9, 9);
  GobanLocation::resize(root);
  for (Location p : {root.indexOnArray(2, 2), root.indexOnArray(6, 6), root.indexOnArray(2, 6)})
    ASSERT_TRUE(root.playMoveOnGoban(p));
  FastBoard::initiateReferenceBoard(root);
  const std::vector<unsigned> rootKey = FastBoard::referenceBoard->getGobanKey();

  constexpr int nbWorkers = 4;
  std::atomic<int> failures{0};
  std::atomic<int> blackWins{0};
  auto worker = [&](int simulations) {
    {
      std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
      ThreadsManagement::addThread();
    }
    const int slot = ThreadsManagement::getNumThread();
    Goban goban(root); // this thread's own copy, for the 3x3 memo table
    FastBoard::initiateBoardForThread(root);
    std::vector<int> firstPlayed(FBS_handler::maxCells, 0);
    FastSmallVector<int, true> record;
    for (int i = 0; i < simulations; i++) {
      FastBoard* board = FastBoard::copyReferenceBoardForThread();
      if (board != FastBoard::getBoardForThread() || board->getGobanKey() != rootKey)
        failures++;
      for (int k = 0; k < 3 && board->freeListSize > 0; k++)
        FastBoard::playOwnBoardForThread(board->freeLocations[(i * 7 + k * 13 + slot) % board->freeListSize]);
      board->getGobanKey();
      firstPlayed[0] += 3;
      record.clear();
      blackWins += FastBoard::playGameForThread(3, 4, firstPlayed, record, 7.5);
      if (!board->verify())
        failures++;
      const int size = goban.heightOfGoban;
      const Location p = goban.indexOnArray((i + slot) % size, (i * 3) % size);
      goban.isInterestingMoveBy3x3Pattern(p, (i & 1) != 0);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < nbWorkers; t++)
    threads.emplace_back(worker, 150);
  for (auto& t : threads)
    t.join();
  ThreadsManagement::reset();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(blackWins.load(), 0);
  EXPECT_EQ(FastBoard::referenceBoard->getGobanKey(), rootKey) << "the reference board is only read";
}

} // namespace
} // namespace Zelk::FastBoardTest
