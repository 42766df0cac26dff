// Board bitmaps: set operations, dilation, rectangles, inclusion, the 13x13 zone table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "boardfixture.h"

using namespace Zelk;
using Zelk::testing_board::useSize;

namespace {

// A bitmap from rows of '#' and '.'.
Bitmap bitmapOf(const std::vector<std::string>& rows)
{
  Bitmap bitmap;
  // The bitmap is cleared first because bitmapOf only ever sets bits.
  GobanBitmap::clear(bitmap);
  for (int r = 0; r < (int)rows.size(); r++)
    for (int c = 0; c < (int)rows[r].size(); c++)
      if (rows[r][c] == '#')
        GobanBitmap::setBitValue(bitmap, r, c, true);
  return bitmap;
}

} // namespace

TEST(Bitmap, FillInvertCount)
{
  useSize(19, 19);
  Bitmap bitmap;
  GobanBitmap::fill(bitmap);
  // A filled 19x19 bitmap holds 361 points.
  EXPECT_EQ(GobanBitmap::getSize(bitmap), 361);
  GobanBitmap::inversion(bitmap);
  EXPECT_TRUE(GobanBitmap::isEmpty(bitmap));
  GobanBitmap::setBitValue(bitmap, 2, 5, true);
  // getBitValue returns the raw row bit, 1 << 5 = 32 for column 5, rather than a bool. The
  // row/column form and the array-index form must agree.
  EXPECT_EQ(GobanBitmap::getBitValue(bitmap, 2, 5), 32);
  EXPECT_EQ(GobanBitmap::getBitValue(bitmap, 2, 4), 0);
  Goban goban(19, 19);
  EXPECT_EQ(GobanBitmap::getBitValue(bitmap, goban.indexOnArray(2, 5)), 32);
  GobanBitmap::setBitValue(bitmap, goban.indexOnArray(2, 5), false);
  EXPECT_TRUE(GobanBitmap::isEmpty(bitmap));
}

TEST(Bitmap, ExpandStaysOnTheBoard)
{
  useSize(5, 5);
  Bitmap corner = bitmapOf({"#....", ".....", ".....", ".....", "....."});
  GobanBitmap::expand(corner);
  // Dilation adds only on-board neighbours, so a corner point grows into three points.
  EXPECT_TRUE(GobanBitmap::isEqual(corner, bitmapOf({"##...", "#....", ".....", ".....", "....."})));

  Bitmap edge = bitmapOf({".....", "....#", ".....", ".....", "....."});
  GobanBitmap::expand(edge);
  EXPECT_TRUE(GobanBitmap::isEqual(edge, bitmapOf({"....#", "...##", "....#", ".....", "....."})));
  // No row may keep bits beyond the board width after dilation.
  for (int row : edge)
    EXPECT_EQ(row & ~GobanBitmap::fullRowMask, 0);

  // Rows are read as they were before the call: a column does not grow twice.
  Bitmap column = bitmapOf({".....", "..#..", "..#..", ".....", "....."});
  GobanBitmap::expand(column);
  // Each set point adds its four neighbours, read from the rows as they were before the call.
  EXPECT_TRUE(GobanBitmap::isEqual(column, bitmapOf({"..#..", ".###.", ".###.", "..#..", "....."})));
}

TEST(Bitmap, RectanglesAndInclusion)
{
  useSize(9, 9);
  int top, bottom, left, right;
  Bitmap empty;
  GobanBitmap::clear(empty);
  GobanBitmap::getRectangle(empty, top, bottom, left, right);
  // An empty bitmap reports top -1, bottom 0, left 9 (the width) and right 0.
  EXPECT_EQ(std::vector<int>({top, bottom, left, right}), std::vector<int>({-1, 0, 9, 0}));

  Bitmap point;
  GobanBitmap::clear(point);
  GobanBitmap::setBitValue(point, 3, 5, true);
  GobanBitmap::getRectangle(point, top, bottom, left, right);
  EXPECT_EQ(std::vector<int>({top, bottom, left, right}), std::vector<int>({3, 3, 5, 5}));

  Bitmap corners;
  GobanBitmap::clear(corners);
  GobanBitmap::setBitValue(corners, 0, 0, true);
  GobanBitmap::setBitValue(corners, 8, 8, true);
  EXPECT_TRUE(GobanBitmap::isIncluded(point, point, false));
  EXPECT_TRUE(GobanBitmap::isIncluded(point, point, true));
  // The two flag values give opposite answers for a disjoint point and for the empty bitmap.
  EXPECT_TRUE(GobanBitmap::isIncluded(point, corners, true));
  EXPECT_FALSE(GobanBitmap::isIncluded(point, corners, false));
  EXPECT_FALSE(GobanBitmap::isIncluded(empty, corners, true));
  EXPECT_TRUE(GobanBitmap::isIncluded(empty, corners, false));

  Bitmap rectangle;
  GobanBitmap::clear(rectangle);
  GobanBitmap::setRectangle(rectangle, 2, 4, 1, 6);
  // Rows 2–4 by columns 1–6 give 3 × 6 = 18 points.
  EXPECT_EQ(GobanBitmap::getSize(rectangle), 18);
  std::vector<Location> locations;
  GobanBitmap::getLocations(point, locations);
  Goban goban(9, 9);
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_EQ(locations[0], goban.indexOnArray(3, 5));
  std::vector<Location> own;
  goban.bitmapToLocations(rectangle, own);
  locations.clear();
  GobanBitmap::getLocations(rectangle, locations);
  // The Goban conversion and GobanBitmap::getLocations must list the same points in the same
  // order.
  EXPECT_EQ(own, locations);
}

TEST(Bitmap, RemoveIncludedBitmaps)
{
  useSize(9, 9);
  Bitmap a, b, c;
  GobanBitmap::clear(a);
  GobanBitmap::setRectangle(a, 0, 0, 0, 0);
  GobanBitmap::clear(b);
  GobanBitmap::setRectangle(b, 0, 1, 0, 1);
  GobanBitmap::clear(c);
  GobanBitmap::setRectangle(c, 0, 2, 0, 2);

  std::vector<Bitmap> equal = {a, a, a};
  // Only one of the three bitmaps survives, and the returned vector depends on input order:
  // compare {0,0,1} with {1,2,2} for the reversed nesting.
  EXPECT_EQ(GobanBitmap::removeIncludedBitmaps(equal, false), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(equal.size(), 1u);

  std::vector<Bitmap> nested = {a, b, c};
  EXPECT_EQ(GobanBitmap::removeIncludedBitmaps(nested, false), (std::vector<int>{0, 0, 1}));
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_TRUE(GobanBitmap::isEqual(nested[0], c));

  std::vector<Bitmap> reversed = {c, b, a};
  EXPECT_EQ(GobanBitmap::removeIncludedBitmaps(reversed, false), (std::vector<int>{1, 2, 2}));
  ASSERT_EQ(reversed.size(), 1u);
  // In the nested cases the survivor is always the largest rectangle, c.
  EXPECT_TRUE(GobanBitmap::isEqual(reversed[0], c));
}

TEST(Bitmap, ZoneTableFollowsTheSize)
{
  useSize(13, 13);
  // On 13x13 there are nine zones. Their sizes sum to 401, more than the 169 points, so the zones
  // overlap.
  ASSERT_EQ(GobanBitmap::zoneBitmaps.size(), 9u);
  Goban goban(13, 13);
  EXPECT_EQ(GobanBitmap::zoneOfLocation[goban.indexOnArray(6, 6)], 8);
  EXPECT_EQ(GobanBitmap::zoneOfLocation[goban.indexOnArray(0, 12)], 2);
  EXPECT_EQ(GobanBitmap::zoneOfLocation[goban.indexOnArray(12, 0)], 1);
  const int counts[9] = {45, 45, 45, 45, 49, 49, 49, 49, 25};
  for (int z = 0; z < 9; z++)
    EXPECT_EQ(GobanBitmap::getSize(GobanBitmap::zoneBitmaps[z]), counts[z]) << z;
  // Every point lies in the zone of its own number.
  for (int r = 0; r < 13; r++)
    for (int c = 0; c < 13; c++) {
      int zone = GobanBitmap::zoneOfLocation[goban.indexOnArray(r, c)];
      EXPECT_TRUE(GobanBitmap::getBitValue(GobanBitmap::zoneBitmaps[zone], r, c)) << r << "," << c;
    }

  // Switching to 9x9 or 19x19 leaves both zone tables empty, so useSize rebuilds them for each
  // size.
  useSize(9, 9);
  EXPECT_TRUE(GobanBitmap::zoneBitmaps.empty());
  EXPECT_TRUE(GobanBitmap::zoneOfLocation.empty());
  useSize(19, 19);
  EXPECT_TRUE(GobanBitmap::zoneBitmaps.empty());
}
