// GobanUrgency: construction on the pool, bounds-tested writes, per-thread default urgency,
// whole-board operations.
#include <gtest/gtest.h>

#include <thread>

#include "tree/gobannode_zk.h"
#include "tree/gobanurgency_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::testKey;

namespace {

// Sets the static board size used by every urgency loop.
void useSize(int h, int w)
{
  // Only the side effect of creating the node is wanted here, so it goes straight back to the
  // pool.
  GobanNode* node = GobanNode::create(testKey(1000, h, w));
  QuickGobanNodeMemoryManagement::free(node);
}

} // namespace

TEST(GobanUrgency, SizesAndTheCellsSetAtConstruction)
{
  // Sizes follow (h+2)*(w+2): 9x9 gives 11*11 = 121, 5x5 gives 7*7 = 49, and -2x-2 gives 0 cells
  // with no array at all.
  GobanUrgency none(-2, -2, 10000);
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(none.urgency, nullptr);
  none.clear(); // touches no pool

  GobanUrgency u(9, 9, 1.0);
  EXPECT_EQ(u.size(), 121);
  EXPECT_EQ(u[1], 0.0f);
  EXPECT_EQ(u[3], 0.0f);
  EXPECT_EQ(u[4], 0.0f);

  GobanUrgency copy(5, 5, 0.0);
  copy.tag = 7;
  // Assignment takes the size, the allocated size and the tag from the source.
  u = copy;
  EXPECT_EQ(u.size(), 49);
  EXPECT_EQ(u.allocatedSize, 49);
  EXPECT_EQ(u.getTag(), 7);
  // Clearing empties the array and sets the tag back to 0.
  u.clear();
  EXPECT_EQ(u.size(), 0);
  EXPECT_EQ(u.getTag(), 0);
}

TEST(GobanUrgency, DefaultUrgencyIsThatOfTheLastConstructionOnThisThread)
{
  useSize(9, 9);
  GobanUrgency u(9, 9, 10000);
  { GobanUrgency temporary(9, 9, 0.0); }
  u.resetUrgencyToDefault(20);
  EXPECT_EQ(u[20], 0.0f);
  GobanUrgency::setDefaultUrgency(0.0001);
  // Urgencies built on another thread do not change this thread's default.
  std::thread other([] { GobanUrgency elsewhere(9, 9, 10000); });
  other.join();
  u.resetUrgencyToDefault(21);
  EXPECT_FLOAT_EQ(u[21], 0.0001f);
  u.resetUrgencyToZero(0);
  EXPECT_EQ(u[0], 0.0f);
}

TEST(GobanUrgencyDeathTest, WritesOutsideTheArrayEndTheProcess)
{
  GobanUrgency u(9, 9, 1.0);
  // The message names the offending location and the size; 121 is one past the last of the 121
  // cells.
  EXPECT_DEATH(u.resetUrgency(121, 1.0f), "location =121, size =121");
  EXPECT_DEATH(u.resetUrgency(-1, 1.0f), "location>=0");
}

TEST(GobanUrgency, WholeBoardOperations)
{
  useSize(3, 3);
  GobanUrgency u(3, 3, 0.0);
  for (int i = 0; i < u.size(); i++)
    u[i] = -1.0f;
  // With every cell at -1 the maximum comes out as 0, not -1.
  EXPECT_EQ(u.maxUrgency(), 0.0f);
  u.resetAllUrgencies(0.0);
  EXPECT_EQ(u[0], -1.0f); // the pass keeps its value
  EXPECT_TRUE(u.isNearlyUniform());
  u[GobanUrgency::indexOnArray(0, 0)] = 0.5f;
  u[GobanUrgency::indexOnArray(1, 1)] = 0.46f;
  // The threshold lies between 0.46 and 0.44 against a largest value of 0.5.
  EXPECT_TRUE(u.isNearlyUniform());
  u[GobanUrgency::indexOnArray(2, 2)] = 0.44f;
  EXPECT_FALSE(u.isNearlyUniform());
  EXPECT_FLOAT_EQ(u.maxUrgency(), 0.5f);
  u[GobanUrgency::indexOnArray(2, 1)] = -0.3f;
  std::vector<int> bitmap;
  u.getPositiveUrgencyBitmap(bitmap);
  // One int per row, with bit j set when column j is positive: (0,0), (1,1) and (2,2) give 0b001,
  // 0b010 and 0b100, and the -0.3 at (2,1) sets nothing.
  EXPECT_EQ(bitmap, (std::vector<int>{0b001, 0b010, 0b100}));
}
