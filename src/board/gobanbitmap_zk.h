#pragma once
// Sets of board points packed one int per row (bit y of row x is the point of row x, column y), and the
// static operations on them for the current board size, with the zone table of the 13x13 board.
// The statics are written only by initiate() on the main thread; every other operation works on the
// caller's bitmaps and may run in any number of threads at once.

#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

typedef std::vector<int> Bitmap;

class GobanBitmap {
public:
  // Sets the statics for goban's size, then rebuilds the zone table.
  static void initiate(const Goban& goban);
  // Rebuilds the 13x13 zone table; empties it for every other size.
  static void initiateZoneBitmap();

  // Gives the bitmap one empty row per board row.
  static void clear(Bitmap& bitmap);
  // Gives the bitmap one full row per board row.
  static void fill(Bitmap& bitmap);
  // bitmap1 &= bitmap2; both must have the current size.
  static void logicalAND(Bitmap& bitmap1, const Bitmap& bitmap2);
  // bitmap1 |= bitmap2; both must have the current size (both printed before the assertion otherwise).
  static void logicalOR(Bitmap& bitmap1, const Bitmap& bitmap2);
  // bitmap = the union of bitmaps (at least one).
  static void logicalOR(Bitmap& bitmap, const std::vector<Bitmap>& bitmaps);
  // bitmap1 ^= bitmap2.
  static void logicalXOR(Bitmap& bitmap1, const Bitmap& bitmap2);
  // Complement within the board.
  static void inversion(Bitmap& bitmap);
  // No point set.
  static bool isEmpty(const Bitmap& bitmap);
  // Same size and same rows.
  static bool isEqual(const Bitmap& bitmap1, const Bitmap& bitmap2);
  // 1 << column when the point is set, else 0.
  static int getBitValue(const Bitmap& bitmap, const int& row, const int& column);
  // The same for a board point.
  static int getBitValue(const Bitmap& bitmap, const Location& location);
  // Sets or clears one point.
  static void setBitValue(Bitmap& bitmap, int row, int column, bool value);
  static void setBitValue(Bitmap& bitmap, Location location, bool value);
  // Sets every point of the rectangle, bounds included.
  static void setRectangle(Bitmap& bitmap, int firstRow, int lastRow, int firstColumn, int lastColumn);
  // Adds the four orthogonal neighbours of every point of the set.
  static void expand(Bitmap& bitmap);
  // Number of points in the set.
  static int getSize(const Bitmap& bitmap);
  // Appends the Location of every point, row by row from the top, left to right.
  static void getLocations(const Bitmap& bitmap, std::vector<Location>& locations);
  // Calls f(location) for every point of the set, in the same order.
  template <class F>
  static void forEachLocation(const Bitmap& bitmap, F f)
  {
    const int w = GobanLocation::width + 2;
    for (int x = 0; x < (int)bitmap.size(); x++) {
      const int row = bitmap[x];
      if (row == 0)
        continue;
      for (int y = 0; y < GobanLocation::width; y++)
        if (row & (1 << y))
          f((x + 1) * w + y + 1);
    }
  }
  // Bounding rectangle; an empty set gives (-1, 0, width, 0).
  static void getRectangle(const Bitmap& bitmap, int& topLine, int& bottomLine, int& leftColumn, int& rightColumn);
  // Whether bitmap1 lies inside bitmap2, point by point or by bounding rectangle.
  static bool isIncluded(const Bitmap& bitmap1, const Bitmap& bitmap2, bool byRectangle);
  // Removes every bitmap included in another; returns the indices found (numbering before the call).
  static std::vector<int> removeIncludedBitmaps(std::vector<Bitmap>& bitmaps, bool byRectangle);

  static void showBitmap(const Bitmap& bitmap);
  static void showBitmaps(const std::vector<Bitmap>& bitmaps);
  static void showRow(int row);
  static void showValues(const std::vector<int>& values);
  static void showStatics();

  static int size;                        // rows of every bitmap: the board height
  static std::vector<int> bitMasks;       // entry y is 1 << y, one per column
  static int fullRowMask;                 // (1 << width) - 1
  static std::vector<Bitmap> zoneBitmaps; // the nine zones of the 13x13 board; empty for other sizes
  static std::vector<int> zoneOfLocation; // 13x13 only: zone number of every Location (225 entries)
};

} // namespace Zelk
