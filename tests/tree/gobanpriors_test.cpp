// Node prior modes and the ladder pruning of a node, on real positions.
#include <gtest/gtest.h>

#include <string>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/treesettings_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::board;

namespace {

// A node of the position with its arrays, every urgency cell at -1 (written by nobody yet).
GobanNode* nodeFor(const Goban& goban)
{
  GobanNode* node = GobanNode::create(goban.getGobanKey());
  node->allocateChildArrays();
  for (int i = 0; i < node->nodeUrgency().size(); i++)
    node->nodeUrgency()[i] = -1;
  return node;
}

// Board points whose entry is 0, and whose entry is the default.
void countEntries(const Goban& goban, GobanNode* node, int& zeros, int& allowed)
{
  zeros = allowed = 0;
  for (int i = 0; i < goban.heightOfGoban; i++)
    for (int j = 0; j < goban.widthOfGoban; j++) {
      const float v = node->nodeUrgency()[goban.indexOnArray(i, j)];
      zeros += v == 0;
      allowed += v == GobanUrgency::getDefaultUrgency();
    }
}

// Moves by (row, column) from the top left, alternating colours; (-1, -1) passes.
void play(Goban& goban, std::initializer_list<std::pair<int, int>> moves)
{
  for (auto [r, c] : moves)
    if (r < 0)
      goban.playMoveOnGoban(0);
    else
      goban.playMoveOnGoban(r, c);
}

} // namespace

TEST(NodePriorsDeathTest, UnknownModeAndMissingBitmap)
{
  Goban goban = board(9);
  GobanNode* node = nodeFor(goban);
  EXPECT_DEATH(goban.initiateNodeUrgency(node, 7, nullptr), "0");
  EXPECT_DEATH(goban.initiateNodeUrgency(node, -1, nullptr), "0");
  EXPECT_DEATH(goban.initiateNodeUrgency(node, 1, nullptr), "bitmap");
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(NodePriors, ModesOnAnEmptyBoardAsATable)
{
  struct Case
  {
    int size;
    int mode;
    int zeros;   // board points given 0
    int allowed; // board points given the default urgency
  };
  const Case cases[] = {
      {9, 0, 0, 81},    // every point is in range and useful
      {9, 2, 0, 81},    // the bitmap is not read
      {9, 1, 81, 0},    // an empty bitmap allows nothing
      {9, 3, 56, 25},   // the first two lines are isolated
      {19, 3, 72, 289}, // the first line is isolated
      {9, 4, 56, 25},   // the opening range: two lines off every edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " mode " + std::to_string(c.mode));
    Goban goban = board(c.size);
    GobanNode* node = nodeFor(goban);
    GobanUrgency::setDefaultUrgency(0.25);
    Bitmap empty;
    GobanBitmap::clear(empty);
    goban.initiateNodeUrgency(node, c.mode, &empty);
    int zeros, allowed;
    countEntries(goban, node, zeros, allowed);
    EXPECT_EQ(zeros, c.zeros);
    EXPECT_EQ(allowed, c.allowed);
    EXPECT_EQ(node->nodeUrgency()[0], -1.0f); // the pass entry is the caller's
    if (c.mode == 4) {
      EXPECT_EQ(goban.openingRangeMode, 2);
    }
    QuickGobanNodeMemoryManagement::free(node);
  }
}

TEST(NodePriors, ModeZeroRefusesOccupiedPointsAndPointsOutOfRange)
{
  Goban goban = board(9);
  play(goban, {{4, 4}});
  goban.removeLocationFromRange(goban.indexOnArray(0, 0));
  GobanNode* node = nodeFor(goban);
  GobanUrgency::setDefaultUrgency(1.0);
  goban.initiateNodeUrgency(node, 0, nullptr);
  EXPECT_EQ(node->nodeUrgency()[goban.indexOnArray(4, 4)], 0.0f);
  EXPECT_EQ(node->nodeUrgency()[goban.indexOnArray(0, 0)], 0.0f);
  EXPECT_EQ(node->nodeUrgency()[goban.indexOnArray(0, 1)], 1.0f);
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(NodePriors, StoneNeighbourhoodModes)
{
  // One black stone at E5. Modes 5 and 6 allow the empty points within two orthogonal steps; mode
  // 6 drops those whose 8 neighbours hold only stones of the side to play.
  struct Case
  {
    int mode;
    bool whitePasses; // black to play: the stone is its own
    int allowed;
  };
  const Case cases[] = {{5, false, 12}, {6, false, 12}, {6, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Goban goban = board(9);
    play(goban, {{4, 4}});
    if (c.whitePasses)
      play(goban, {{-1, -1}});
    GobanNode* node = nodeFor(goban);
    GobanUrgency::setDefaultUrgency(1.0);
    goban.initiateNodeUrgency(node, c.mode, nullptr);
    int zeros, allowed;
    countEntries(goban, node, zeros, allowed);
    EXPECT_EQ(allowed, c.allowed);
    EXPECT_EQ(zeros, 81 - c.allowed);
    node->setNodeBitmapCreated(true);
    EXPECT_DEATH(goban.initiateNodeUrgency(node, c.mode, nullptr), "!node->isNodeBitmapCreated\\(\\)");
    QuickGobanNodeMemoryManagement::free(node);
  }
}

TEST(NodePriors, LadderListEntriesStayOnlyWhenTheyCapture)
{
  Goban goban = board(9);
  // Black A9 in atari under white B9; white to play.
  play(goban, {{0, 0}, {0, 1}, {-1, -1}});
  const Location capture = goban.indexOnArray(1, 0);
  const Location quiet = goban.indexOnArray(5, 5);
  goban.shishoLocations.addLocation(0);
  goban.shishoLocations.addLocation(capture);
  goban.attackShishoLocation.addLocation(quiet);
  GobanNode* node = nodeFor(goban);
  dontDisplay = true;
  goban.initiateNodeUrgencyForShisho(node, nullptr);
  dontDisplay = false;
  EXPECT_EQ(node->nodeUrgency()[0], 0.0f);
  EXPECT_EQ(node->nodeUrgency()[capture], -1.0f);
  EXPECT_EQ(node->nodeUrgency()[quiet], 0.0f);
  QuickGobanNodeMemoryManagement::free(node);

  // A pending ko: nothing at all.
  Goban ko = board(9);
  play(ko, {{0, 1}, {0, 2}, {1, 0}, {1, 3}, {2, 1}, {2, 2}, {1, 2}, {1, 1}});
  ASSERT_TRUE(ko.hasKo());
  ko.shishoLocations.addLocation(quiet);
  node = nodeFor(ko);
  ko.initiateNodeUrgencyForShisho(node, nullptr);
  EXPECT_EQ(node->nodeUrgency()[quiet], -1.0f);
  QuickGobanNodeMemoryManagement::free(node);
}

TEST(NodePriors, ForbidsTheEscapeOfAWorkingLadderAndRemovesItsChild)
{
  Goban goban = board(9);
  // White E5 in atari after black F5; its only liberty E4 runs into a working ladder.
  play(goban, {{3, 4}, {4, 4}, {4, 3}, {-1, -1}, {5, 5}, {-1, -1}, {4, 5}});
  ASSERT_FALSE(goban.isBlacksTurn());
  const Location escape = goban.indexOnArray(5, 4);
  GoGameTree tree(goban);
  GobanNode* root = tree.rootNode();
  root->allocateChildArrays();
  for (int i = 0; i < root->nodeUrgency().size(); i++)
    root->nodeUrgency()[i] = 1.0f;
  tree.addChildToNodeByMove(root, escape);
  tree.addChildToNodeByMove(root, goban.indexOnArray(0, 0));
  ASSERT_EQ(tree.size(), 3);
  testing::internal::CaptureStdout();
  goban.forbidShishoMoves(root, &tree);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Forbid E4 \n");
  EXPECT_EQ(root->nodeUrgency()[escape], 0.0f);
  EXPECT_EQ(root->nodeUrgency()[goban.indexOnArray(0, 0)], 1.0f);
  EXPECT_EQ(tree.size(), 2);
  EXPECT_FALSE(root->hasChildMove(escape));
}

TEST(NodePriors, LadderChecksApplyNearTheRootOnly)
{
  Goban goban = board(9);
  goban.shishoLocations.addLocation(goban.indexOnArray(2, 2));
  GoGameTree tree(goban);
  GobanNode* root = tree.rootNode();
  root->allocateChildArrays();
  GobanNode* child = tree.addChildToNodeByMove(root, goban.indexOnArray(6, 6));
  child->allocateChildArrays();
  Goban after(goban);
  after.playMoveOnGoban(goban.indexOnArray(6, 6));
  after.shishoLocations.addLocation(goban.indexOnArray(2, 2));
  GobanUrgency::setDefaultUrgency(1.0);
  const Location ladder = goban.indexOnArray(2, 2);
  struct Case
  {
    int mode;
    bool rootPruned;
    bool childPruned;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, true}};
  dontDisplay = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    shishoCheckMode = c.mode;
    goban.initiateNodeUrgency(root, 0, nullptr);
    after.initiateNodeUrgency(child, 0, nullptr);
    EXPECT_EQ(root->nodeUrgency()[ladder] == 0.0f, c.rootPruned);
    EXPECT_EQ(child->nodeUrgency()[ladder] == 0.0f, c.childPruned);
  }
  shishoCheckMode = 0;
  dontDisplay = false;
}
