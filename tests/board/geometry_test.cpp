// Board geometry: index rule, tables, vertex text, sides, star points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "boardfixture.h"
#include "foundations/gotools_zk.h"

using namespace Zelk;
using Zelk::testing_board::useSize;

namespace {

std::string printed(Location location)
{
  // Print mode 0 sends the vertex text to stderr, where it is captured. The previous mode is
  // restored so the other tests keep theirs.
  int mode = GoTools::getPrintMode();
  GoTools::setPrintMode(0);
  ::testing::internal::CaptureStderr();
  GobanLocation::textModeShowPosition(location);
  std::string out = ::testing::internal::GetCapturedStderr();
  GoTools::setPrintMode(mode);
  return out;
}

std::vector<std::string> vertices(const std::vector<Location>& locations)
{
  // Builds vertex text from the row and column tables and counts row labels from the bottom. It
  // needs on-board points, since border cells hold -1 in both tables.
  std::vector<std::string> out;
  for (Location l : locations) {
    int r = GobanLocation::xLocation_[l], c = GobanLocation::yLocation_[l];
    out.push_back(std::string(1, GobanLocation::columnLetter(c)) + std::to_string(GobanLocation::height - r));
  }
  return out;
}

} // namespace

TEST(Geometry, TablesOf19x19)
{
  useSize(19, 19);
  Goban goban(19, 19);
  // The array adds one border row and one border column on each side, so 19x19 rows are 21 cells
  // apart. That puts (0,0) at 21 + 1 = 22 and (18,18) at 22 + 18 x 21 + 18 = 418.
  EXPECT_EQ(goban.indexOnArray(0, 0), 22);
  EXPECT_EQ(goban.indexOnArray(18, 18), 418);
  // Cells 0, 21, 420 and 440 are border cells of the 441-cell array and have no coordinates.
  for (Location border : {0, 21, 420, 440}) {
    EXPECT_EQ(GobanLocation::xLocation_[border], -1) << border;
    EXPECT_EQ(GobanLocation::yLocation_[border], -1) << border;
  }
  EXPECT_EQ(GobanLocation::firstLocation_, 22);
  EXPECT_EQ(GobanLocation::locations_[18][0], goban.indexOnArray(18, 0));
  ASSERT_EQ(GobanLocation::direction_.size(), 20u);
  for (int d = 0; d < 20; d++)
    EXPECT_EQ(GobanLocation::direction_[d], goban.direction(d)) << d;
  // Offsets are counted in array cells: -21 is one row up, and -43 = -2 x 21 - 1 is two rows up
  // and one column left.
  EXPECT_EQ(goban.direction(1), -21);
  EXPECT_EQ(goban.direction(12), -43);
  EXPECT_EQ(goban.direction(19), -23);
}

TEST(Geometry, ReadingVertices)
{
  useSize(19, 19);
  Goban goban(19, 19);
  struct Case {
    const char* text;
    Location expected;
  };
  // Pass is read in any letter case, and anything after it is ignored. Letters may be lowercase,
  // and a space may sit between the letter and the number.
  const Case cases[] = {
      {"pass", 0},
      {"PASS", 0},
      {"Pass", 0},
      {"passX", 0},
      {"A19", 22},
      {"A1", goban.indexOnArray(18, 0)},
      {"J10", goban.indexOnArray(9, 8)},
      {"j10", goban.indexOnArray(9, 8)},
      {"I10", goban.indexOnArray(9, 7)}, // I reads as H
      {"T1", goban.indexOnArray(18, 18)},
      {"D 4", goban.indexOnArray(15, 3)},
      // Text naming no point of the board.
      {"", GobanLocation::INVALID_LOCATION},
      {"4D", GobanLocation::INVALID_LOCATION},
      {"D", GobanLocation::INVALID_LOCATION},
      {"Dx", GobanLocation::INVALID_LOCATION},
      {"D0", GobanLocation::INVALID_LOCATION},
      {"D20", GobanLocation::INVALID_LOCATION},
      {"D-3", GobanLocation::INVALID_LOCATION},
      {"U5", GobanLocation::INVALID_LOCATION},
      {"Z5", GobanLocation::INVALID_LOCATION},
      {"D99999999999", GobanLocation::INVALID_LOCATION},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GobanLocation::changeToLocation(c.text), c.expected) << c.text;
  EXPECT_EQ(GobanLocation::changeToLocation(nullptr), GobanLocation::INVALID_LOCATION);

  useSize(9, 9);
  // changeToLocation reads against the current shared geometry. After the switch to 9x9, J9 is
  // cell 11 + 1 + 8 = 20, and column K or row 10 falls outside the board.
  EXPECT_EQ(GobanLocation::changeToLocation("J9"), 20);
  EXPECT_EQ(GobanLocation::changeToLocation("K9"), GobanLocation::INVALID_LOCATION);
  EXPECT_EQ(GobanLocation::changeToLocation("A10"), GobanLocation::INVALID_LOCATION);
}

TEST(Geometry, PrintingVertices)
{
  useSize(13, 13);
  Goban goban(13, 13);
  // Padding follows the board size: four characters here, three on 9x9.
  EXPECT_EQ(printed(goban.indexOnArray(12, 0)), "A1  ");
  EXPECT_EQ(printed(goban.indexOnArray(0, 12)), "N13 ");
  EXPECT_EQ(printed(0), "pass ");
  useSize(9, 9);
  Goban small(9, 9);
  EXPECT_EQ(printed(small.indexOnArray(8, 0)), "A1 ");
  EXPECT_EQ(printed(small.indexOnArray(0, 8)), "J9 ");
}

TEST(Geometry, SidesOf9x9)
{
  useSize(9, 9);
  Goban goban(9, 9);
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      // A point on both an edge row and an edge column is a corner, and a point on neither is
      // interior; both give 4. Otherwise the top row gives 0, the right column 1, the bottom row 2
      // and the left column 3, so (4,8) gives 1.
      bool cornerOrInside = (r == 0 || r == 8) == (c == 0 || c == 8);
      int expected = cornerOrInside ? 4 : (r == 0 ? 0 : (c == 8 ? 1 : (r == 8 ? 2 : 3)));
      EXPECT_EQ(GobanLocation::getSide(goban.indexOnArray(r, c)), expected) << r << "," << c;
      EXPECT_EQ(goban.getSide(goban.indexOnArray(r, c)), expected);
    }
  // A board of another size answers for its own size.
  Goban other(13, 13);
  EXPECT_EQ(other.getSide(other.indexOnArray(12, 5)), 2);
  EXPECT_EQ(other.getSide(other.indexOnArray(5, 12)), 1);
  EXPECT_EQ(other.getSide(other.indexOnArray(12, 12)), 4);
}

TEST(Geometry, HandicapPoints)
{
  std::vector<Location> points;
  useSize(19, 19);
  // Points come corners first: D4, Q16, D16 and Q4. Five stones add K10. Six swap the centre for
  // D10 and Q10, seven add the centre back, and eight add K16 and K4.
  EXPECT_TRUE(GobanLocation::getHandicapLocations(1, points));
  EXPECT_EQ(vertices(points), (std::vector<std::string>{"D4"}));
  EXPECT_TRUE(GobanLocation::getHandicapLocations(4, points));
  EXPECT_EQ(vertices(points), (std::vector<std::string>{"D4", "Q16", "D16", "Q4"}));
  EXPECT_TRUE(GobanLocation::getHandicapLocations(5, points));
  EXPECT_EQ(vertices(points), (std::vector<std::string>{"D4", "Q16", "D16", "Q4", "K10"}));
  EXPECT_TRUE(GobanLocation::getHandicapLocations(6, points));
  EXPECT_EQ(vertices(points), (std::vector<std::string>{"D4", "Q16", "D16", "Q4", "D10", "Q10"}));
  EXPECT_TRUE(GobanLocation::getHandicapLocations(7, points));
  EXPECT_EQ(points.size(), 7u);
  EXPECT_EQ(vertices(points).back(), "K10");
  EXPECT_TRUE(GobanLocation::getHandicapLocations(8, points));
  EXPECT_EQ(vertices(points),
            (std::vector<std::string>{"D4", "Q16", "D16", "Q4", "D10", "Q10", "K16", "K4"}));
  // Asking for more than nine still succeeds and returns all nine points.
  EXPECT_TRUE(GobanLocation::getHandicapLocations(12, points));
  EXPECT_EQ(vertices(points),
            (std::vector<std::string>{"D4", "Q16", "D16", "Q4", "D10", "Q10", "K16", "K4", "K10"}));

  useSize(13, 13);
  // 13x13 uses the fourth-line points in columns D and K and the centre G7.
  EXPECT_TRUE(GobanLocation::getHandicapLocations(9, points));
  EXPECT_EQ(vertices(points),
            (std::vector<std::string>{"D4", "K10", "D10", "K4", "D7", "K7", "G10", "G4", "G7"}));
  EXPECT_TRUE(GobanLocation::getHandicapLocations(5, points));
  EXPECT_EQ(vertices(points).back(), "G7");

  useSize(9, 9);
  // 9x9 boards and non-square boards are refused with an empty list. 18x18 is refused for five
  // stones, yet it leaves the four corner points in the list.
  EXPECT_FALSE(GobanLocation::getHandicapLocations(2, points));
  EXPECT_TRUE(points.empty());
  useSize(19, 13);
  EXPECT_FALSE(GobanLocation::getHandicapLocations(2, points));
  EXPECT_TRUE(points.empty());
  useSize(18, 18);
  EXPECT_FALSE(GobanLocation::getHandicapLocations(5, points));
  EXPECT_EQ(points.size(), 4u);
}

TEST(Geometry, GobanHelpers)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // Any coordinate pair off the board reads as BORDER, even pairs whose computed index would fall
  // before the start or past the end of the array.
  EXPECT_EQ(goban.getStateAtOrBorder(-1, 0), BORDER);
  EXPECT_EQ(goban.getStateAtOrBorder(9, 9), BORDER);
  EXPECT_EQ(goban.getStateAtOrBorder(-5, -5), BORDER); // before the array
  EXPECT_EQ(goban.getStateAtOrBorder(40, 0), BORDER);  // after the array
  EXPECT_EQ(goban.getStateAtOrBorder(4, 4), EMPTY);
  EXPECT_EQ(goban.indexOnArrayChecked(9, 0), -1);
  EXPECT_EQ(goban.indexOnArrayChecked(0, -1), -1);
  // (8,8) is 12 + 8 x 11 + 8 = 108, with rows 11 cells apart.
  EXPECT_EQ(goban.indexOnArrayChecked(8, 8), 108);
  // Both cases fit a centre at half the size with integer halving. On 9x9 the centre is (4,4), so
  // the corner is sqrt(16 + 16) away. On 10x10 the centre is (5,5), so its distance is 0.
  EXPECT_DOUBLE_EQ(goban.distanceToCenter(0, 0), std::sqrt(32.0));
  EXPECT_DOUBLE_EQ(Goban(10, 10).distanceToCenter(5, 5), 0.0);
  Location a = goban.indexOnArray(3, 3);
  // A point counts as its own neighbour, and so does a diagonal one.
  EXPECT_TRUE(goban.isNeighbourhood(a, a));
  EXPECT_TRUE(goban.isNeighbourhood(a, goban.indexOnArray(4, 4)));
  EXPECT_FALSE(goban.isNeighbourhood(a, goban.indexOnArray(5, 4))); // a knight's move away
  int r, c;
  goban.rowAndColumn(a, r, c);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 3);
}
