#pragma once
// Helpers of the selection tests: positions from diagrams, nodes with hand-set statistics, a tree
// policy built with the board-size presets' settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/gobannode_zk.h"

namespace ZelkTest {

using namespace Zelk;

// Sizes the board geometry, bitmaps and fast board for a size x size board.
inline void useSize(int size)
{
  Goban geometry(size, size);
  GobanLocation::resize(geometry);
  GobanBitmap::initiate(geometry);
  FBS_handler::changeSize(size);
}

// The key of a diagram: 'X' black, 'O' white, anything else empty; rows from the top.
inline std::vector<std::uint32_t> keyOfDiagram(const std::vector<std::string>& rows, bool whiteToPlay)
{
  const int h = int(rows.size()), w = int(rows[0].size());
  std::vector<std::uint32_t> key(Goban::gobanKeySize(h, w), 0);
  key[0] = h + 32 * w + (whiteToPlay ? 1u << 19 : 0);
  for (int k = 0; k < h * w; k++) {
    const char ch = rows[k / w][k % w];
    const std::uint32_t digit = ch == 'X' ? 1 : ch == 'O' ? 2 : 0;
    if (k == 0)
      key[0] += digit << 20;
    else
      key[1 + (k - 1) / 20] += digit * Goban::power(3, (k - 1) % 20);
  }
  return key;
}

// A board of the diagram (the geometry sized to it) whose last move was lastMove.
inline Goban boardOfDiagram(const std::vector<std::string>& rows, bool whiteToPlay = false, Location lastMove = 0)
{
  useSize(int(rows.size()));
  Goban board(keyOfDiagram(rows, whiteToPlay));
  board.lastPlayedMove = lastMove;
  return board;
}

// Location of (row from the top, column) on a board of width w.
inline Location at(int row, int column, int w) { return (row + 1) * (w + 2) + column + 1; }

// A node of a size x size position (id makes its key unique) with the arrays a search gives an
// initiated node: child arrays, urgency cells 0, a full value array.
inline GobanNode* fullNode(unsigned id, int size, bool whiteToPlay = false)
{
  unsigned w0 = unsigned(size) | (unsigned(size) << 5) | (whiteToPlay ? 1u << 19 : 0u);
  GobanNode* node = GobanNode::create({w0, id, 0x5e1ec7u, 0, 0, 0});
  node->allocateChildArrays();
  const int cells = (size + 2) * (size + 2);
  for (int i = 0; i < cells; i++)
    node->nodeUrgency()[i] = 0;
  node->growValueArray(3 + cells);
  return node;
}

// A child of node for move with nc visits and result sum sc (seen at the child).
inline GobanNode* addChild(GobanNode* node, Location move, int nc, double sc, unsigned id)
{
  const int size = GobanNode::height;
  unsigned w0 = unsigned(size) | (unsigned(size) << 5);
  GobanNode* child = GobanNode::create({w0, id, 0xc41du, 0, 0, 0});
  node->addChild(move, child);
  child->setNumberOfSimulation(nc);
  child->setValueAt(1, float(sc));
  return child;
}

// All-moves-as-first statistics of loc at node: aw wins over na games.
inline void setAmaf(GobanNode* node, Location loc, double aw, double na)
{
  node->nodeUrgency().store(loc, float(aw));
  node->setValueAt(3 + loc, float(na));
}

// Settings of the tree policy; the defaults are those of the board-size presets on 9x9.
struct SelectorSettings {
  int useDistancesByBlock = 0;
  double powStarCountDown = 0.5;
  int nBestSize = 6;
  int startCountDown = 1;
  int optimizeSelectMove = -1;
  int keepBonusNbSimulations = 10;
  double bias = 0.0125;
  int interestingMoveMode = 0;
  double minInterestingMoves = 0;
  double powInterestingMoves = 0.5;
  double coefInterestingMoves = 0;
  double limitInterestingMoveCoef = 0;
  int hardLocalFirst = 0;
  int equivalentSimulationsForInitialization = 15;
  ScoreEvaluator* evaluator = nullptr;
  int tenukiMode = 0;
  bool initializeByGrandFather = false;
  int stopUsingGlobal = 0;

  std::unique_ptr<MoveSelectorGlobal> make() const
  {
    auto s = std::make_unique<MoveSelectorGlobal>(
        useDistancesByBlock, powStarCountDown, nBestSize, startCountDown, 30, 0, 4, 0, 1.0, 0.1, 0.0, 0.0, 0.0, 0.0,
        1.0, 4.0, 0, keepBonusNbSimulations, 10, optimizeSelectMove, bias, limitInterestingMoveCoef, 0, 0.5,
        interestingMoveMode, minInterestingMoves, powInterestingMoves, coefInterestingMoves, hardLocalFirst, 0, -1,
        equivalentSimulationsForInitialization, evaluator, true, 0, 1, 0.2, initializeByGrandFather,
        stopUsingGlobal, 1.0, 0.0, 1.0, 0.5, 17, 0, 1.0);
    s->tenukiMode = tenukiMode;
    return s;
  }
};

// Registered main thread, fast-board tables and scratch lists, as the start-up leaves them.
class SelectionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    if (ThreadsManagement::nbThreads.load() == 0)
      ThreadsManagement::reset();
    if (FastBoard::selfAtariLists == nullptr)
      FastBoard::initiateScratchLists();
    useSize(9);
    FastBoard::initiateByFile = 1;
    FastBoard::precomputeSimplePatternDatabase();
    Goban::initiateMode2015441Tables();
  }
};

} // namespace ZelkTest
