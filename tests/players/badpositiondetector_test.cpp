// BadPositionDetector: drops of the root value from one search to the next, each reported with
// the position after the most simulated move of the root two roots back, saved as SGF.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "players/badpositiondetector_zk.h"
#include "players/gogame_zk.h"
#include "players_fixture.h"
#include "scratchfolder.h"
#include "tree/gobannode_zk.h"

using namespace Zelk;

namespace {

// A root of the empty 9x9 board worth sum / simulations, its children (move, simulations) in order.
struct Root
{
  Root(const Goban& position, int simulations, float sum, const std::vector<std::pair<int, int>>& children)
  {
    node = GobanNode::create(position.getGobanKey());
    node->setNumberOfSimulation(simulations);
    node->setValueAt(1, sum);
    node->allocateChildArrays();
    for (const auto& [move, count] : children) {
      Goban next(position);
      next.playMoveOnGoban(move);
      GobanNode* child = GobanNode::create(next.getGobanKey());
      child->setNumberOfSimulation(count);
      node->addChild(move, child);
      nodes.push_back(child);
    }
    nodes.push_back(node);
  }
  ~Root()
  {
    for (GobanNode* n : nodes)
      QuickGobanNodeMemoryManagement::free(n);
  }
  GobanNode* node;
  std::vector<GobanNode*> nodes;
};

} // namespace

TEST(BadPositionDetector, ReportsDropsAboveTwoTenthsWithTheEarlierPosition)
{
  PlayersFixture::registerMainThreadAndScratchLists();
  Goban empty(9, 9);
  GobanLocation::resize(empty);
  const int e5 = empty.indexOnArray(4, 4), d4 = empty.indexOnArray(5, 3); // D4: row 5 from the top
  // The detector saves into the working folder.
  const Testing::InScratchFolder scratch("bad_positions");

  BadPositionDetector detector;
  // D4 is more simulated than E5 before it: the root's move.
  Root a(empty, 10, 8, {{e5, 5}, {d4, 7}});
  Root b(empty, 20, 9, {});  // 0.45, no simulated child: the pass
  Root c(empty, 10, 2, {});  // 0.2
  Root d(empty, 0, 0, {});   // no simulation: 0.5
  ::testing::internal::CaptureStdout();
  detector.detectBadPosition(a.node, empty); // first call: recorded only
  a.node->setValueAt(1, 7);
  detector.detectBadPosition(a.node, empty); // same root: value 0.7 now
  detector.detectBadPosition(b.node, empty); // 0.5 -> 0.7 is no drop
  EXPECT_EQ(detector.nbSaved(), 0);
  detector.detectBadPosition(c.node, empty); // 0.7 -> 0.45
  EXPECT_EQ(detector.nbSaved(), 1);
  detector.detectBadPosition(d.node, empty); // 0.45 -> 0.2
  detector.detectBadPosition(a.node, empty); // 0.2 -> 0.5: a rise
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(detector.nbSaved(), 2);
  EXPECT_NE(out.find("bad position 0.450000 (0.700000)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad position 0.200000 (0.450000)\n"), std::string::npos) << out;

  // The first file: the position after A's move D4; the second: after B's pass (white to play).
  GoGame first("badPosition_0.sgf"), second("badPosition_1.sgf");
  ASSERT_TRUE(first.isValid());
  ASSERT_TRUE(second.isValid());
  const Goban afterA = first.gobanAtMove(first.size()), afterB = second.gobanAtMove(second.size());
  EXPECT_EQ(afterA.getStateAt(5, 3), 1);
  EXPECT_TRUE(afterA.isBlacksTurn() == false);
  EXPECT_EQ(afterB.getStateAt(5, 3), 0);
  EXPECT_FALSE(afterB.isBlacksTurn());
}
