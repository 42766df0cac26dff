// Static operations on board bitmaps for the current size, and the 13x13 zone table.
#include "board/gobanbitmap_zk.h"

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// All of these are set only by initiate(). Before that, size 0 makes clear() give an empty bitmap
// and turns every row loop into a no-op.
int GobanBitmap::size = 0;
std::vector<int> GobanBitmap::bitMasks;
int GobanBitmap::fullRowMask = 0;
std::vector<Bitmap> GobanBitmap::zoneBitmaps;
std::vector<int> GobanBitmap::zoneOfLocation;

void GobanBitmap::initiate(const Goban& goban)
{
  // Rows follow the board height and bits the width: a bitmap has heightOfGoban ints, and bit y of
  // int x is row x, column y.
  size = goban.heightOfGoban;
  bitMasks.resize(goban.widthOfGoban);
  for (int y = 0; y < goban.widthOfGoban; y++)
    bitMasks[y] = 1 << y;
  // Sets the low width bits; for width 19 this is (1 << 19) - 1 = 524287. fill, inversion and
  // getSize use it so bits above the last column are never set or counted.
  fullRowMask = (1 << goban.widthOfGoban) - 1;
  initiateZoneBitmap();
}

void GobanBitmap::initiateZoneBitmap()
{
  zoneBitmaps.clear();
  if (size != 13) {
    // A table for another size would give zone numbers of the wrong geometry.
    zoneOfLocation.clear();
    return;
  }
  ZK_ASSERT(GobanLocation::height == 13 && GobanLocation::width == 13);
  // 225 = 15 x 15 because Location numbering pads the 13x13 board with one border point on each
  // side. Point (r, c) sits at (r + 1) * 15 + c + 1, so (0, 0) is 16 and (12, 12) is 208; border
  // entries stay 0.
  zoneOfLocation.assign(225, 0);
  // Splits each axis into bands 0-4, 5-7 and 8-12. With grid, this gives corners 0 to 3, sides 4
  // to 7 and centre 8. Example: (0, 12) is in bands 0 and 2, so grid[0][2] = 2, the top-right
  // corner.
  auto block = [](int i) { return i <= 4 ? 0 : (i <= 7 ? 1 : 2); };
  static const int grid[3][3] = {{0, 4, 2}, {5, 8, 6}, {1, 7, 3}};
  for (int r = 0; r < 13; r++)
    for (int c = 0; c < 13; c++)
      zoneOfLocation[(r + 1) * 15 + c + 1] = grid[block(r)][block(c)];
  // The bitmaps do not follow the blocks above and may overlap. Corners are triangles within
  // distance 8 of the corner, sides are triangles reaching the middle row or column, and 8 is the
  // square of rows and columns 4 to 8. Example: (0, 0) is in bitmaps 0 and 4 but has zone number
  // 0.
  for (int zone = 0; zone < 9; zone++) {
    Bitmap bitmap;
    clear(bitmap);
    for (int r = 0; r < 13; r++)
      for (int c = 0; c < 13; c++) {
        bool in = false;
        switch (zone) {
        case 0: in = r + c <= 8; break;
        case 1: in = (12 - r) + c <= 8; break;
        case 2: in = r + (12 - c) <= 8; break;
        case 3: in = (12 - r) + (12 - c) <= 8; break;
        case 4: in = r <= 6 && r <= c && c <= 12 - r; break;
        case 5: in = c <= 6 && c <= r && r <= 12 - c; break;
        case 6: in = c >= 6 && 12 - c <= r && r <= c; break;
        case 7: in = r >= 6 && 12 - r <= c && c <= r; break;
        case 8: in = r >= 4 && r <= 8 && c >= 4 && c <= 8; break;
        }
        if (in)
          setBitValue(bitmap, r, c, true);
      }
    zoneBitmaps.push_back(bitmap);
  }
}

void GobanBitmap::clear(Bitmap& bitmap)
{
  bitmap.assign(size, 0);
}

void GobanBitmap::fill(Bitmap& bitmap)
{
  bitmap.assign(size, fullRowMask);
}

void GobanBitmap::logicalAND(Bitmap& bitmap1, const Bitmap& bitmap2)
{
  ZK_ASSERT(bitmap1.size() == bitmap2.size());
  ZK_ASSERT((int)bitmap1.size() == size);
  for (int i = 0; i < size; i++)
    bitmap1[i] &= bitmap2[i];
}

void GobanBitmap::logicalOR(Bitmap& bitmap1, const Bitmap& bitmap2)
{
  if (bitmap1.size() != bitmap2.size()) {
    showBitmap(bitmap1);
    showBitmap(bitmap2);
  }
  ZK_ASSERT(bitmap1.size() == bitmap2.size());
  ZK_ASSERT((int)bitmap1.size() == size);
  for (int i = 0; i < size; i++)
    bitmap1[i] |= bitmap2[i];
}

void GobanBitmap::logicalOR(Bitmap& bitmap, const std::vector<Bitmap>& bitmaps)
{
  ZK_ASSERT(bitmaps.size());
  bitmap = bitmaps[0];
  for (int i = 1; i < (int)bitmaps.size(); i++)
    logicalOR(bitmap, bitmaps[i]);
}

void GobanBitmap::logicalXOR(Bitmap& bitmap1, const Bitmap& bitmap2)
{
  ZK_ASSERT(bitmap1.size() == bitmap2.size());
  ZK_ASSERT((int)bitmap1.size() == size);
  for (int i = 0; i < size; i++)
    bitmap1[i] ^= bitmap2[i];
}

void GobanBitmap::inversion(Bitmap& bitmap)
{
  ZK_ASSERT((int)bitmap.size() == size);
  for (int i = 0; i < size; i++)
    bitmap[i] ^= fullRowMask;
}

bool GobanBitmap::isEmpty(const Bitmap& bitmap)
{
  ZK_ASSERT((int)bitmap.size() == size);
  for (int i = 0; i < size; i++)
    if (bitmap[i])
      return false;
  return true;
}

bool GobanBitmap::isEqual(const Bitmap& bitmap1, const Bitmap& bitmap2)
{
  return bitmap1 == bitmap2;
}

int GobanBitmap::getBitValue(const Bitmap& bitmap, const int& row, const int& column)
{
  ZK_ASSERT((int)bitmap.size() == size);
  // Returns the column's mask, not 1: a set point in column 3 gives 8, so callers compare with 0.
  return bitmap[row] & bitMasks[column];
}

int GobanBitmap::getBitValue(const Bitmap& bitmap, const Location& location)
{
  return getBitValue(bitmap, GobanLocation::xLocation_[location], GobanLocation::yLocation_[location]);
}

void GobanBitmap::setBitValue(Bitmap& bitmap, int row, int column, bool value)
{
  ZK_ASSERT((int)bitmap.size() == size);
  if (value)
    bitmap[row] |= bitMasks[column];
  else
    bitmap[row] &= ~bitMasks[column];
}

void GobanBitmap::setBitValue(Bitmap& bitmap, Location location, bool value)
{
  setBitValue(bitmap, GobanLocation::xLocation_[location], GobanLocation::yLocation_[location], value);
}

void GobanBitmap::setRectangle(Bitmap& bitmap, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
  for (int r = firstRow; r <= lastRow; r++)
    for (int c = firstColumn; c <= lastColumn; c++)
      setBitValue(bitmap, r, c, true);
}

void GobanBitmap::expand(Bitmap& bitmap)
{
  ZK_ASSERT((int)bitmap.size() == size);
  // Neighbours are read from the unchanged copy, so each call grows the set by exactly one step
  // instead of chaining down the rows.
  Bitmap old = bitmap;
  for (int x = 0; x < size; x++) {
    // Shifting the row adds the left and right neighbours. The mask drops a bit pushed past the
    // last column, and a bit shifted below column 0 falls off. Example on width 5: row 00100
    // becomes 01110, and the rows above and below gain 00100.
    int v = old[x] | ((old[x] >> 1) & fullRowMask) | ((old[x] << 1) & fullRowMask);
    if (x > 0)
      v |= old[x - 1];
    if (x + 1 < size)
      v |= old[x + 1];
    bitmap[x] = v;
  }
}

int GobanBitmap::getSize(const Bitmap& bitmap)
{
  ZK_ASSERT((int)bitmap.size() == size);
  int count = 0;
  for (int x = 0; x < size; x++)
    count += __builtin_popcount((unsigned)(bitmap[x] & fullRowMask));
  return count;
}

void GobanBitmap::getLocations(const Bitmap& bitmap, std::vector<Location>& locations)
{
  for (int x = 0; x < size; x++)
    for (int y = 0; y < (int)bitMasks.size(); y++)
      if (bitmap[x] & bitMasks[y])
        locations.push_back(GobanLocation::locations_[x][y]);
}

void GobanBitmap::getRectangle(const Bitmap& bitmap, int& topLine, int& bottomLine, int& leftColumn, int& rightColumn)
{
  int width = (int)bitMasks.size();
  // Scans top-down, then bottom-up, for the first non-empty rows, and searches only the rows
  // between them for columns. An empty set returns right after the first scan with these start
  // values.
  topLine = -1;
  bottomLine = 0;
  leftColumn = width;
  rightColumn = 0;
  for (int x = 0; x < size; x++)
    if (bitmap[x]) {
      topLine = x;
      break;
    }
  if (topLine == -1)
    return;
  for (int x = size - 1; x >= 0; x--)
    if (bitmap[x]) {
      bottomLine = x;
      break;
    }
  ZK_ASSERT(topLine<=bottomLine);
  for (int x = topLine; x <= bottomLine; x++)
    for (int y = 0; y < width; y++)
      if (bitmap[x] & bitMasks[y]) {
        if (y < leftColumn)
          leftColumn = y;
        if (y > rightColumn)
          rightColumn = y;
      }
}

bool GobanBitmap::isIncluded(const Bitmap& bitmap1, const Bitmap& bitmap2, bool byRectangle)
{
  if (byRectangle) {
    int t1, b1, l1, r1, t2, b2, l2, r2;
    getRectangle(bitmap1, t1, b1, l1, r1);
    getRectangle(bitmap2, t2, b2, l2, r2);
    // Compares only bounding boxes, so bitmap1 counts as included whenever its box lies within
    // bitmap2's box, even if its points do not.
    return t1 >= t2 && b1 <= b2 && l1 >= l2 && r1 <= r2;
  }
  ZK_ASSERT(bitmap1.size() == bitmap2.size());
  for (int x = 0; x < (int)bitmap1.size(); x++)
    if ((bitmap1[x] | bitmap2[x]) != bitmap2[x])
      return false;
  return true;
}

std::vector<int> GobanBitmap::removeIncludedBitmaps(std::vector<Bitmap>& bitmaps, bool byRectangle)
{
  std::vector<int> found;
  int n = (int)bitmaps.size();
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      // For each pair only one index is recorded: i if it lies in j (so of two equal bitmaps the
      // earlier one goes), else j if it lies in i. One index can be recorded for several pairs, so
      // found may hold repeats.
      if (isIncluded(bitmaps[i], bitmaps[j], byRectangle))
        found.push_back(i);
      else if (isIncluded(bitmaps[j], bitmaps[i], byRectangle))
        found.push_back(j);
    }
  // Erases using a working copy, renumbering after each erase: later indices above the erased one
  // drop by one, and repeats of it are dropped. Example: {0, 2, 0} erases 0, leaves {1}, then
  // erases original 2. found is returned unchanged.
  std::vector<int> work = found;
  for (int k = 0; k < (int)work.size(); k++) {
    int erased = work[k];
    bitmaps.erase(bitmaps.begin() + erased);
    std::vector<int> rest;
    for (int m = k + 1; m < (int)work.size(); m++) {
      if (work[m] == erased)
        continue;
      rest.push_back(work[m] > erased ? work[m] - 1 : work[m]);
    }
    work.resize(k + 1);
    work.insert(work.end(), rest.begin(), rest.end());
  }
  return found;
}

void GobanBitmap::showBitmap(const Bitmap& bitmap)
{
  ZK_ASSERT((int)bitmap.size() == size);
  for (int x = 0; x < size; x++) {
    GoTools::print("\n");
    for (int y = 0; y < (int)bitMasks.size(); y++)
      GoTools::print("%s", (bitmap[x] & bitMasks[y]) ? "#" : ".");
  }
  GoTools::print("\n");
}

void GobanBitmap::showBitmaps(const std::vector<Bitmap>& bitmaps)
{
  int width = (int)bitMasks.size();
  // Puts as many bitmaps side by side as fit in about 120 characters: 6 for width 19, 13 for width
  // 9.
  int band = width > 0 ? 120 / width : 1;
  if (band < 1)
    band = 1;
  for (int start = 0; start < (int)bitmaps.size(); start += band) {
    int end = std::min((int)bitmaps.size(), start + band);
    for (int x = 0; x < size; x++) {
      GoTools::print("\n");
      for (int b = start; b < end; b++) {
        for (int y = 0; y < width; y++)
          GoTools::print("%s", (x < (int)bitmaps[b].size() && (bitmaps[b][x] & bitMasks[y])) ? "#" : ".");
        GoTools::print(" ");
      }
    }
    GoTools::print("\n");
  }
}

void GobanBitmap::showRow(int row)
{
  for (int y = 0; y < (int)bitMasks.size(); y++)
    GoTools::print("%s", (row & bitMasks[y]) ? "#" : ".");
  GoTools::print("\n");
}

void GobanBitmap::showValues(const std::vector<int>& values)
{
  for (int v : values)
    GoTools::print("%d ", v);
  GoTools::print("\n");
}

void GobanBitmap::showStatics()
{
  int width = (int)bitMasks.size();
  for (int i = 0; i < width; i++) {
    for (int y = 0; y < width; y++)
      GoTools::print("%s", (bitMasks[i] & bitMasks[y]) ? "#" : ".");
    GoTools::print("\n");
  }
  showRow(fullRowMask);
  if (!zoneBitmaps.empty()) {
    showBitmaps(zoneBitmaps);
    for (int r = 0; r < GobanLocation::height; r++) {
      GoTools::print("\n");
      for (int c = 0; c < GobanLocation::width; c++)
        GoTools::print("%2d ", zoneOfLocation[GobanLocation::locations_[r][c]]);
    }
    GoTools::print("\n");
  }
}

// ---- Goban members working on bitmaps ----

void Goban::bitmapToLocations(const Bitmap& bitmap, std::vector<Location>& locations) const
{
  // Walks from firstLocation with stride widthOfGoban + 2, the padded row length. Bitmap rows past
  // heightOfGoban are ignored, and locations is appended to without being cleared.
  for (int x = 0; x < (int)bitmap.size() && x < heightOfGoban; x++)
    for (int y = 0; y < widthOfGoban; y++)
      if (bitmap[x] & (1 << y))
        locations.push_back(firstLocation + x * (widthOfGoban + 2) + y);
}

int Goban::restrictToZoneWithFreeBorder(const Bitmap& zone, double flag)
{
  // Expanding and then XOR-ing with the original leaves the points next to zone but outside it.
  Bitmap outer = zone;
  GobanBitmap::expand(outer);
  Bitmap ring = outer;
  GobanBitmap::logicalXOR(ring, zone);
  for (int x = 0; x < heightOfGoban; x++)
    for (int y = 0; y < widthOfGoban; y++) {
      if (!GobanBitmap::getBitValue(ring, x, y))
        continue;
      // Ring points on the board edge are removed from the ring and keep their contents. Inner
      // ring points are written to EMPTY in gobanState, removing any stone on them.
      if (x == 0 || y == 0 || x == heightOfGoban - 1 || y == widthOfGoban - 1) {
        GobanBitmap::setBitValue(ring, x, y, false);
        continue;
      }
      gobanState[indexOnArray(x, y)] = EMPTY;
    }
  // The trimmed ring is joined to zone. flag is passed as a bool, so any non-zero value counts as
  // true.
  GobanBitmap::logicalOR(ring, zone);
  return restrictToZone(zone, ring, flag != 0);
}

} // namespace Zelk
