// Zone blocks, range-simulation zones and the partition of the board into zones.
#include "cfgfixture.h"

namespace Zelk {
namespace {

std::vector<std::string> rowsOf(const Bitmap& b)
{
  std::vector<std::string> rows;
  for (int x = 0; x < GobanLocation::height; x++) {
    std::string row;
    for (int y = 0; y < GobanLocation::width; y++)
      row += GobanBitmap::getBitValue(b, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

Bitmap rectangle(int top, int bottom, int left, int right)
{
  Bitmap b;
  GobanBitmap::clear(b);
  GobanBitmap::setRectangle(b, top, bottom, left, right);
  return b;
}

std::vector<std::string> emptyRows(int n) { return std::vector<std::string>(n, std::string(n, '.')); }

// ---- Block mode 1 ----

TEST(CfgBlocks, Mode1LoneStoneIsItsDiamond)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".......", ".......", ".......", "...X...", ".......", ".......", "......."});
  Bitmap zone;
  LocationList found, freePoints;
  EXPECT_EQ(goban.cfg->getZoneBitmap(at("D4"), 2, 1, zone, 50, 1, &found, &freePoints), 0);
  EXPECT_EQ(rowsOf(zone), (std::vector<std::string>{".......", "...#...", "..###..", ".#####.", "..###..", "...#...",
                                                    "......."}));
  EXPECT_EQ(asSet(found), (std::set<int>{1}));
  EXPECT_EQ(freePoints.size(), 12);
}

TEST(CfgBlocks, Mode1TakesTouchingStringsAndStringsWithinReach)
{
  CfgModeScope mode(1);
  // The white string touches D4 and the black G4 string touches it in turn. A2 is five steps from D4
  // and A7 five steps from A2.
  Goban goban = fromDiagram({"X......",
                             ".......",
                             ".......",
                             "...XOOX",
                             ".......",
                             "X......",
                             "......."});
  Bitmap zone;
  LocationList found;
  goban.cfg->getZoneBitmap(at("D4"), 0, 1, zone, 50, 1, &found, nullptr);
  EXPECT_EQ(found.size(), 3);
  EXPECT_EQ(rowsOf(zone), (std::vector<std::string>{".......", ".......", ".......", "...####", ".......", ".......",
                                                    "......."}));
  // With a reach of 5, A2 joins, and A7 from A2.
  LocationList chained;
  goban.cfg->getZoneBitmap(at("D4"), 0, 5, zone, 50, 1, &chained, nullptr);
  EXPECT_EQ(chained.size(), 5);
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("A2")));
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("A7")));
  goban.cfg->getZoneBitmap(at("D4"), 0, 4, zone, 50, 1, nullptr, nullptr);
  EXPECT_FALSE(GobanBitmap::getBitValue(zone, at("A2")));
}

// ---- Block mode 2 ----

TEST(CfgBlocks, Mode2GrowsByNeighbourGroupsUntilTheBudget)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".......", ".......", ".......", "...X...", ".......", ".......", "......."});
  Bitmap zone;
  testing::internal::CaptureStderr();
  GoTools::setPrintMode(0);
  // No opponent group: one pass; the empty points within one step.
  EXPECT_EQ(goban.cfg->getZoneBitmap(at("D4"), 1, 1, zone, 50, 2, nullptr, nullptr), 4);
  EXPECT_EQ(goban.cfg->getZoneBitmap(at("D4"), 1, 1, zone, 50, 2, nullptr, nullptr), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zoneScoreBlockMode = 2\nzoneScoreBlockMode = 2\n");
  EXPECT_EQ(GobanBitmap::getSize(zone), 5);

  // The white group next to black joins the block while the free area stays within the budget.
  Goban fight = fromDiagram({".......", ".......", ".......", "...XO..", ".......", ".......", "......X"});
  testing::internal::CaptureStderr();
  int free = fight.cfg->getZoneBitmap(at("D4"), 1, 1, zone, 50, 2, nullptr, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(free, 6);
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("E4")));
  EXPECT_FALSE(GobanBitmap::getBitValue(zone, at("G1")));
  // A budget of 0 stops after the first layer; the layer that crossed it stays in.
  testing::internal::CaptureStderr();
  fight.cfg->getZoneBitmap(at("D4"), 1, 1, zone, 0, 2, nullptr, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("E4")));
}

// ---- Block mode 3 and 4 ----

TEST(CfgBlocks, Mode3EmptyNeighbourhoodIsThePointAlone)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".......", ".......", ".......", ".......", ".......", ".......", "X......"});
  Bitmap zone;
  EXPECT_EQ(goban.cfg->getZoneBitmap(at("D4"), 2, 1, zone, 30, 3, nullptr, nullptr), 0);
  EXPECT_EQ(rowsOf(zone), (std::vector<std::string>{".......", ".......", ".......", "...#...", ".......", ".......",
                                                    "......."}));
}

TEST(CfgBlocks, Mode3StopsAtTheBudgetAndTakesNearbyStringsOtherwise)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".......", ".......", ".......", "...X...", ".......", ".....O.", "......."});
  Bitmap zone;
  LocationList found, freePoints;
  // Budget reached by the first free area (4 points within one step): F2 stays out.
  EXPECT_EQ(goban.cfg->getBlockMode3(at("D4"), 1, 3, zone, 4, &found, &freePoints), 4);
  EXPECT_EQ(found.size(), 1);
  EXPECT_EQ(freePoints.size(), 4);
  EXPECT_FALSE(GobanBitmap::getBitValue(zone, at("F2")));
  // A larger budget takes F2 (within four steps) and counts the free area again around both.
  EXPECT_EQ(goban.cfg->getBlockMode3(at("D4"), 1, 4, zone, 20, nullptr, nullptr), 8);
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("F2")));
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("F3")));
}

TEST(CfgBlocks, Mode4StartsFromTheStringsUnderTheBitmap)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".......", ".......", ".......", "...X...", ".......", ".......", "......."});
  Bitmap zone = bitmapOf({"A1", "B2"});
  EXPECT_EQ(goban.cfg->getBlockMode4(1, 1, zone, 30, nullptr, nullptr), 0);
  EXPECT_TRUE(GobanBitmap::isEmpty(zone));
  zone = bitmapOf({"D4", "A1"});
  EXPECT_EQ(goban.cfg->getBlockMode4(1, 1, zone, 30, nullptr, nullptr), 4);
  EXPECT_EQ(GobanBitmap::getSize(zone), 5);
  EXPECT_FALSE(GobanBitmap::getBitValue(zone, at("A1")));
}

TEST(CfgBlocksDeathTest, CallerErrorsEndTheProcess)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".....", "..X..", ".....", "....."});
  Bitmap zone;
  GoTools::setPrintMode(0);
  EXPECT_DEATH(goban.cfg->getZoneBitmap(at("C3"), 1, 1, zone, 50, 0, nullptr, nullptr),
               "zoneScoreBlockMode \\(0\\) must be 0,1,2 or 3.");
  EXPECT_DEATH(goban.cfg->getZoneBitmap(at("A1"), 1, 1, zone, 50, 1, nullptr, nullptr), "strNb>0");
  EXPECT_DEATH(goban.cfg->getZoneBitmap(at("C3"), 1, 1, zone, 0, 3, nullptr, nullptr), "blockFreeLocationSize");
  Bitmap range;
  EXPECT_DEATH(goban.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone, range, 30, 7), "0");
}

// ---- Range-simulation zones ----

TEST(CfgRangeZones, Mode1AbsorbsEnclosedStringsAndLeavesOthersInTheRange)
{
  CfgModeScope mode(1);
  // The zone is the top-left 2x2 square. White C7 on its ring has its liberties B7 and C6 in the zone
  // and the ring: it is absorbed with them. Black D7 next to it keeps E7 and D6 outside: it stays out
  // of the zone, its stones and its liberty beyond the ring go to the range.
  Goban goban = fromDiagram({"..OX...",
                             ".......",
                             ".......",
                             ".......",
                             ".......",
                             ".......",
                             "......."});
  Bitmap zone = rectangle(0, 1, 0, 1), range;
  goban.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone, range, 30, 1);
  EXPECT_EQ(rowsOf(zone), (std::vector<std::string>{"###....", "###....", ".......", ".......", ".......", ".......",
                                                    "......."}));
  EXPECT_EQ(rowsOf(range), (std::vector<std::string>{"#####..", "###....", ".......", ".......", ".......",
                                                     ".......", "......."}));
  // Mode 6 keeps the empty points of the last ring (A5, B5, C5, D6) in the range.
  Bitmap zone6 = rectangle(0, 1, 0, 1), range6;
  goban.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone6, range6, 30, 6);
  EXPECT_EQ(zone6, zone);
  EXPECT_EQ(rowsOf(range6), (std::vector<std::string>{"#####..", "####...", "###....", ".......", ".......",
                                                      ".......", "......."}));
  // Mode 0 counts only the liberties inside the zone: C7 (liberty C6 outside) stays out.
  Bitmap zone0 = rectangle(0, 1, 0, 1), range0;
  goban.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone0, range0, 30, 0);
  EXPECT_EQ(zone0, rectangle(0, 1, 0, 1));
  EXPECT_TRUE(GobanBitmap::getBitValue(range0, at("C7")));
}

TEST(CfgRangeZones, RectangleModesOnEmptyBoards)
{
  CfgModeScope mode(1);
  struct Case {
    int size, mode;
    int top, bottom, left, right;          // incoming zone (a rectangle)
    int eTop, eBottom, eLeft, eRight;      // expected zone
  };
  const Case cases[] = {
      {9, 4, 0, 8, 0, 8, 1, 7, 1, 7},       // whole 9x9: no shrink (measure 64), trimmed
      {19, 4, 0, 18, 0, 18, 5, 12, 6, 13},  // whole 19x19: shrunk then trimmed
      {9, 4, 2, 6, 2, 6, 3, 5, 3, 5},       // a 5x5 square: trimmed to its inner 3x3
      {19, 5, 9, 9, 9, 9, 5, 13, 5, 13},    // centre point grows to 81 empty points
      {19, 5, 0, 18, 0, 18, 4, 13, 5, 14},  // whole board: snapped, shrunk to 100 empty points
      {19, 5, 0, 0, 0, 0, 0, 1, 0, 0},      // a corner point stops when a side leaves the board
      {9, 3, 1, 1, 1, 1, 1, 1, 1, 1},       // mode 3 on one point
  };
  for (const Case& c : cases) {
    Goban goban = fromDiagram(emptyRows(c.size));
    Bitmap zone = rectangle(c.top, c.bottom, c.left, c.right), range;
    goban.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone, range, 30, c.mode);
    EXPECT_EQ(zone, rectangle(c.eTop, c.eBottom, c.eLeft, c.eRight)) << "mode " << c.mode << " size " << c.size;
  }
  // Mode 3 fills the bounding rectangle of two distant points before absorbing.
  Goban nine = fromDiagram(emptyRows(9));
  Bitmap zone = bitmapOf({"B8", "E5"}), range;
  nine.cfg->adjustZoneForRangeSimulation(0, 0, 0, zone, range, 30, 3);
  EXPECT_EQ(zone, rectangle(1, 4, 1, 4));
}

TEST(CfgRangeZones, EmptyZonesAreLeftUntouchedOrGiveEmptyResults)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".X...", ".....", "...O.", "....."});
  for (int m = 0; m <= 6; m++) {
    Bitmap zone, range = bitmapOf({"E5"});
    GobanBitmap::clear(zone);
    goban.cfg->adjustZoneForRangeSimulation(0, 1, 1, zone, range, 30, m);
    EXPECT_TRUE(GobanBitmap::isEmpty(zone)) << m;
    if (m >= 2 && m <= 5)
      EXPECT_EQ(range, bitmapOf({"E5"})) << m;
    else
      EXPECT_TRUE(GobanBitmap::isEmpty(range)) << m;
  }
}

TEST(CfgRangeZones, Mode2GrowsTheRectangleByBlocks)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".........", ".........", ".........", "...XO....", ".........", ".........",
                             ".........", ".........", "........."});
  Bitmap zone = bitmapOf({"D6"}), range;
  goban.cfg->adjustZoneForRangeSimulation(0, 1, 1, zone, range, 30, 2);
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("D6")));
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("E6")));
  EXPECT_TRUE(GobanBitmap::getBitValue(range, at("E6")));
  // A rectangle without stones gives empty results.
  Bitmap empty = bitmapOf({"A1"}), range2;
  goban.cfg->adjustZoneForRangeSimulation(0, 1, 1, empty, range2, 30, 2);
  EXPECT_TRUE(GobanBitmap::isEmpty(empty));
  EXPECT_TRUE(GobanBitmap::isEmpty(range2));
}

// ---- Partition ----

TEST(CfgPartition, EmptyNineByNineInThreeSteps)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram(emptyRows(9));
  std::vector<Bitmap> zones(7);
  goban.cfg->partitionIntoZones(zones, 3);
  ASSERT_EQ(zones.size(), 5u);
  EXPECT_EQ(rowsOf(zones[0]), (std::vector<std::string>{"#####....", "#####....", "####.....", "###......",
                                                        "##.......", ".........", ".........", ".........",
                                                        "........."}));
  for (int i : {0, 1, 3, 4})
    EXPECT_EQ(GobanBitmap::getSize(zones[i]), 19) << i;
  EXPECT_EQ(GobanBitmap::getSize(zones[2]), 57);
  // The zones overlap.
  Bitmap overlap = zones[0];
  GobanBitmap::logicalAND(overlap, zones[2]);
  EXPECT_FALSE(GobanBitmap::isEmpty(overlap));

  std::vector<Bitmap> seedsOnly;
  goban.cfg->partitionIntoZones(seedsOnly, 0);
  ASSERT_EQ(seedsOnly.size(), 5u);
  EXPECT_EQ(GobanBitmap::getSize(seedsOnly[0]), 3);
  EXPECT_EQ(GobanBitmap::getSize(seedsOnly[2]), 8);
}

TEST(CfgPartition, LongStringsStayOutAndShortOnesAreTaken)
{
  CfgModeScope mode(1);
  // A 4-stone black wall in front of the corner with liberties beyond: the zone stops at it. A lone
  // stone in the same place is taken whole.
  Goban wall = fromDiagram({"...X.....", "...X.....", "...X.....", "...X.....", ".........", ".........",
                            ".........", ".........", "........."});
  std::vector<Bitmap> zones;
  wall.cfg->partitionIntoZones(zones, 4);
  EXPECT_FALSE(GobanBitmap::getBitValue(zones[0], at("D9")));
  EXPECT_FALSE(GobanBitmap::getBitValue(zones[0], at("E9")));
  Goban lone = fromDiagram({"...X.....", ".........", ".........", ".........", ".........", ".........",
                            ".........", ".........", "........."});
  lone.cfg->partitionIntoZones(zones, 4);
  EXPECT_TRUE(GobanBitmap::getBitValue(zones[0], at("D9")));
  EXPECT_TRUE(lone.cfg->isStringTakenByZone(1, zones[0], 4));
  // With more than six steps left every empty point of the front may join.
  EXPECT_TRUE(lone.cfg->isExtendableBorder(zones[0], zones[0], 8, 8, 7));
}


// ---- Small helpers of the zone code ----

TEST(CfgZoneHelpers, EdgePointsRingsAndStringTests)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({"X......", "O......", ".......", "...XXXX", ".......", ".......", "......."});
  CFG& graph = *goban.cfg;

  // Only first-line points valued 0 leave the bitmap: A1 and D1 go, B2 and D4 (valued 0 too) stay.
  std::vector<int> values(goban.gobanState.size(), 1);
  for (const char* v : {"A1", "D1", "B2", "D4"})
    values[at(v)] = 0;
  Bitmap zone = rectangle(0, 6, 0, 6);
  graph.clearEmptyEdgePoints(values, zone);
  EXPECT_EQ(GobanBitmap::getSize(zone), 47);
  EXPECT_FALSE(GobanBitmap::getBitValue(zone, at("A1")));
  EXPECT_FALSE(GobanBitmap::getBitValue(zone, at("D1")));
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("B2")));
  EXPECT_TRUE(GobanBitmap::getBitValue(zone, at("D4")));

  Bitmap seed = bitmapOf({"C3"});
  std::vector<Location> ring;
  graph.getRingLocations(seed, bitmapOf({"C3"}), 1, ring);
  EXPECT_EQ(ring, (std::vector<Location>{at("C4"), at("B3"), at("D3"), at("C2")}));

  // A7 (one liberty) touches A6 (two): interesting. A6 touches a weaker string: not. The lone
  // 4-stone string D4-G4 touches nothing: not interesting, and it has no opponent neighbour.
  const CFGString& t = strings(goban);
  const StringNumber a7 = t.getStringNumber(at("A7")), a6 = t.getStringNumber(at("A6")),
                     wall = t.getStringNumber(at("D4"));
  EXPECT_TRUE(graph.isStringInterestingForBlockMode3(a7));
  EXPECT_FALSE(graph.isStringInterestingForBlockMode3(a6));
  EXPECT_FALSE(graph.isStringInterestingForBlockMode3(wall));
  EXPECT_FALSE(graph.hasNoAdjacentEnemyString(a7));
  EXPECT_TRUE(graph.hasNoAdjacentEnemyString(wall));
}

} // namespace
} // namespace Zelk
