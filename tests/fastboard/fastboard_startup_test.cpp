// Start-up of the fast board (options, tables, first size), the per-thread boards and the test
// mode "testFastBoard".

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "board/goban_zk.h"
#include "fastboardfixture.h"
#include "foundations/gotools_zk.h"

namespace Zelk::FastBoardTest {
namespace {

using StartUp = FastBoardFixture;

// Keeps the argument words and a char* for each of them, so initiate and testFastBoard can be
// handed argc and argv the way main would pass them.
struct Args
{
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit Args(std::vector<std::string> w) : words(std::move(w))
  {
    // Each pointer points into a string owned by words, so argv is only usable while this Args is
    // alive and words is left unchanged.
    for (auto& s : words)
      argv.push_back(s.data());
  }
  int argc() const { return (int)argv.size(); }
};

TEST_F(StartUp, TablesAreBuiltOnlyForUseFastBoardAboveOne)
{
  // The table is cleared first so that a zero at entry 87211 after the next call shows that
  // useFastBoard 1 does not fill it.
  for (int i = 0; i < FastBoard::patternTableSize; i++)
    FastBoard::simplePatternDatabase[i] = 0;
  Args one({"zelk", "--useFastBoard", "1", "--gobanSize", "19", "--playNearMode", "1", "--ignoreEndKo", "0"});
  FastBoard::initiate(one.argc(), one.argv.data());
  EXPECT_EQ(FastBoard::simplePatternDatabase[87211], 0);
  EXPECT_EQ(FBS_handler::size, 19);
  // The fixture sets mercyThresholdDivider to 4, yet the threshold read here is 90, because the
  // divider is not applied inside this call.
  EXPECT_EQ(FBS_handler::mercyThreshold, 90) << "the divider option comes later";
  EXPECT_EQ(FastBoard::playNearMode, 1);
  EXPECT_EQ(FastBoard::ignoreEndKo, 0);
  EXPECT_EQ(FastBoard::finishBoard, 0);
  EXPECT_EQ(FastBoard::stopPlayNearMode, 100000);

  // Options missing from this call come back as their defaults: size 9, playNearMode 0 and
  // ignoreEndKo 1. They do not keep the values from the previous call.
  Args three({"zelk", "--useFastBoard", "3"});
  FastBoard::initiate(three.argc(), three.argv.data());
  EXPECT_EQ(FastBoard::simplePatternDatabase[87211], -1);
  EXPECT_EQ(FastBoard::simplePatternDatabase[87377], 2);
  EXPECT_EQ(FBS_handler::size, 9);
  EXPECT_EQ(FastBoard::playNearMode, 0);
  EXPECT_EQ(FastBoard::ignoreEndKo, 1);
}

TEST_F(StartUp, ThreadBoardPlayAndReplay)
{
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  // Black plays (4,4), so the copy's key is compared against a position that is not empty.
  ASSERT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(4, 4)));
  FastBoard::initiateReferenceBoard(goban);
  FastBoard* board = FastBoard::copyReferenceBoardForThread();
  ASSERT_EQ(board, FastBoard::getBoardForThread());
  EXPECT_EQ(board->getGobanKey(), goban.getGobanKey());

  // The reference position has White to move. White's move at (3,4) is accepted, then a pass (0)
  // by Black leaves White to move and lastPlayedMove at 0.
  EXPECT_FALSE(FastBoard::playOwnBoardForThread(goban.indexOnArray(4, 4))) << "occupied";
  EXPECT_TRUE(FastBoard::playOwnBoardForThread(goban.indexOnArray(3, 4)));
  EXPECT_TRUE(FastBoard::playOwnBoardForThread(0));
  EXPECT_EQ(board->isBlackTurn, 0);
  EXPECT_EQ(board->lastPlayedMove, 0);

  // Replaying copies the reference board again, so the key matches the Goban's. The single entry
  // is skipped.
  FastBoard::replayMovesForThread({goban.indexOnArray(0, 0)}); // entry 0 is never played
  EXPECT_EQ(board->getGobanKey(), goban.getGobanKey());
  // After the skipped first entry, White takes (0,0) and Black passes. The occupied (4,4) is
  // skipped without changing the turn, so White is still to move.
  FastBoard::replayMovesForThread({0, goban.indexOnArray(0, 0), 0, goban.indexOnArray(4, 4)});
  EXPECT_EQ(board->color[goban.indexOnArray(0, 0)], FB_WHITE);
  EXPECT_EQ(board->nbStones[1], 1) << "the occupied point was skipped";
  EXPECT_EQ(board->isBlackTurn, 0);
  EXPECT_TRUE(board->verify());
}

TEST_F(StartUp, KoPointIsRefusedOnTheThreadBoard)
{
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  ASSERT_NO_FATAL_FAILURE(playKoCapture(goban));
  // The thread board is built straight from a Goban whose ko point is (1,2).
  FastBoard::initiateBoardForThread(goban);
  EXPECT_FALSE(FastBoard::playOwnBoardForThread(goban.indexOnArray(1, 2)));
  EXPECT_TRUE(FastBoard::playOwnBoardForThread(0));
  EXPECT_EQ(FastBoard::getBoardForThread()->koLocation, 0);
}

TEST(FastBoardDeath, CopyingBeforeAnyReferenceBoardIsAnAssertion)
{
  // Each death block clears the reference board inside the child process. The message checked is
  // the assertion text naming initiateReferenceBoard.
  EXPECT_DEATH(
      {
        FastBoard::referenceBoard = nullptr;
        FastBoard::copyReferenceBoardForThread();
      },
      "initiateReferenceBoard");
  EXPECT_DEATH(
      {
        FastBoard::referenceBoard = nullptr;
        FastBoard::replayMovesForThread({0});
      },
      "initiateReferenceBoard");
}

TEST_F(StartUp, TestModePrintsItsSpeedLine)
{
  // The pattern table is built before the test mode runs.
  FastBoard::initiateByFile = 1;
  FastBoard::precomputeSimplePatternDatabase();
  const int mode = GoTools::getPrintMode();
  // The print mode is changed only for these runs and put back afterwards.
  GoTools::setPrintMode(3);
  // A count of 0 checks that the speed line is still printed, with "/0" and six-decimal fields.
  for (const char* count : {"40", "0"}) {
    Args args({"zelk", "--mode", "test", "--test", "testFastBoard", "--playout_cnt", count});
    testing::internal::CaptureStdout();
    EXPECT_EQ(FastBoard::testFastBoard(args.argc(), args.argv.data()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::regex line("Beginning computation\n"
                          "blackWins: [0-9]+/" + std::string(count) +
                          "=[0-9]+\\.[0-9]{6} \\(time [0-9]+\\.[0-9]{6}, speed [0-9]+\\.[0-9]{6}\\)\n");
    EXPECT_TRUE(std::regex_match(out, line)) << out;
  }
  GoTools::setPrintMode(mode);
}

} // namespace
} // namespace Zelk::FastBoardTest
