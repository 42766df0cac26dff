#pragma once
// Helpers of the fast-board tests: boards from diagrams ('X' black, 'O' white, '.' empty, rows
// from the top), locations by row and column, and a fixture that sets up the tables and lists.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/threadsmanagement_zk.h"

namespace Zelk::FastBoardTest {

inline Location at(int row, int column) { return (row + 1) * FBS_handler::rowStride + column + 1; }

// A diagram completed to 9x9 with empty points.
inline std::vector<std::string> padded9(std::vector<std::string> rows)
{
  for (auto& r : rows)
    r.resize(9, '.');
  rows.resize(9, ".........");
  return rows;
}

// Sets the size to the diagram's and plays every stone with its own colour, row by row.
inline void setUp(FastBoard& board, const std::vector<std::string>& rows, bool blackToMove)
{
  FBS_handler::changeSize((int)rows.size());
  board.clear();
  for (int r = 0; r < (int)rows.size(); r++)
    for (int c = 0; c < (int)rows[r].size(); c++) {
      const char ch = rows[r][c];
      if (ch != 'X' && ch != 'O')
        continue;
      board.koLocation = 0;
      board.lastPlayedMove = 0;
      board.isBlackTurn = ch == 'X' ? 1 : 0;
      ASSERT_EQ(board.play(at(r, c)), 0) << "stone at row " << r << " column " << c;
    }
  board.isBlackTurn = blackToMove ? 1 : 0;
  board.koLocation = 0;
  board.lastPlayedMove = 0;
}

// On a 9x9 Goban: black takes a ko at (1,2) by playing (1,1); white to move.
inline void playKoCapture(Goban& goban)
{
  const int moves[][2] = {{0, 2}, {0, 1}, {1, 3}, {1, 0}, {2, 2}, {2, 1}, {5, 5}, {1, 2}, {1, 1}};
  for (auto& m : moves)
    ASSERT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(m[0], m[1])));
}

// The position part of two boards is the same (stamps and their counters aside).
inline bool samePosition(const FastBoard& a, const FastBoard& b)
{
  const int n = FBS_handler::numberOfCells;
  for (int x = 0; x < n; x++) {
    if (a.color[x] != b.color[x])
      return false;
    if (a.color[x] < FB_EMPTY && (a.liberty(x) != b.liberty(x) || a.stringSize[a.stringId[x]] != b.stringSize[b.stringId[x]]))
      return false;
  }
  return a.freeListSize == b.freeListSize && a.nbStones[0] == b.nbStones[0] && a.nbStones[1] == b.nbStones[1] &&
         a.isBlackTurn == b.isBlackTurn && a.koLocation == b.koLocation &&
         std::memcmp(a.freeLocations, b.freeLocations, sizeof(int) * a.freeListSize) == 0;
}

// Tables, scratch lists and a registered main thread; size 9 at the start of every test.
class FastBoardFixture : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (ThreadsManagement::nbThreads.load() == 0)
      ThreadsManagement::reset();
    if (FastBoard::selfAtariLists == nullptr)
      FastBoard::initiateScratchLists();
    FastBoard::computePrecomputedValues4(FastBoard::precomputedValues4);
  }
  void SetUp() override
  {
    FBS_handler::mercyThresholdDivider = 4;
    FBS_handler::changeSize(9);
  }
};

} // namespace Zelk::FastBoardTest
