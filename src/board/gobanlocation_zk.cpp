// Board geometry tables of the current size, and the Goban's own geometric helpers.
#include "board/gobanlocation_zk.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// height and width start at 0, so the first resize() always builds the tables, and
// changeToLocation rejects every vertex until then.
int GobanLocation::height = 0;
int GobanLocation::width = 0;
std::vector<int> GobanLocation::xLocation_;
std::vector<int> GobanLocation::yLocation_;
std::vector<std::vector<Location> > GobanLocation::locations_;
Location GobanLocation::firstLocation_ = 3;
std::vector<int> GobanLocation::direction_;

void GobanLocation::resize(const Goban& goban)
{
  if (goban.heightOfGoban == height && goban.widthOfGoban == width)
    return;
  height = goban.heightOfGoban;
  width = goban.widthOfGoban;
  // Each row and each column gets a border cell on both sides: a 9x9 board needs 11 x 11 = 121
  // cells.
  int cells = (height + 2) * (width + 2);
  xLocation_.assign(cells, 0);
  yLocation_.assign(cells, 0);
  locations_.assign(height, std::vector<Location>(width, 0));
  // Row 0, column 0 lies past the whole top border row and the left border cell of the next row:
  // width 9 gives 11 + 1 = 12.
  firstLocation_ = width + 3;
  Location running = goban.getFirstLocation();
  for (int r = 0; r < height; r++) {
    for (int c = 0; c < width; c++) {
      xLocation_[running] = r;
      yLocation_[running] = c;
      locations_[r][c] = running;
      running++;
    }
    // After the last column, +2 skips this row's right border and the next row's left border: on
    // 9x9, row 0 ends at 20 and row 1 starts at 23.
    running += 2;
  }
  ZK_ASSERT((int)xLocation_.size() == (int)goban.getGobanState().size());
  // Border cells get -1 so that getSide and printing treat them as off the board.
  for (int i = 0; i < cells; i++)
    if (goban.gobanState[i] == BORDER) {
      xLocation_[i] = -1;
      yLocation_[i] = -1;
    }
  // The offsets depend on the width, so they are rebuilt with every size change.
  initiateDirections();
}

void GobanLocation::initiateDirections()
{
  int s = width + 2;
  // The order is four orthogonal steps (left, up, right, down), four diagonals, four straight
  // jumps of two and eight knight steps, all as index offsets with row stride s.
  direction_ = {-1, -s, 1, s, -s + 1, -s - 1, s - 1, s + 1, -2, -2 * s,
                2, 2 * s, -2 * s - 1, -2 * s + 1, -s + 2, s + 2, 2 * s + 1, 2 * s - 1, s - 2, -s - 2};
}

char GobanLocation::columnLetter(int column)
{
  return (char)(column < 8 ? 'A' + column : 'A' + column + 1);
}

Location GobanLocation::changeToLocation(const char* text)
{
  if (text == nullptr)
    return INVALID_LOCATION;
  // Only the first four characters are compared, so any text that starts with pass, PASS or Pass
  // reads as a pass.
  if (std::strncmp(text, "PASS", 4) == 0 || std::strncmp(text, "pass", 4) == 0 || std::strncmp(text, "Pass", 4) == 0)
    return PASSMOVE;
  int column;
  char first = text[0];
  if (first >= 'A' && first <= 'Z')
    column = first - 'A';
  else if (first >= 'a' && first <= 'z')
    column = first - 'a';
  else
    return INVALID_LOCATION;
  if (column > 7) // no letter I: J is column 8, and I reads like H
    column--;

  const char* p = text + 1;
  while (*p == ' ' || *p == '\t')
    p++;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    p++;
  }
  if (!std::isdigit((unsigned char)*p))
    return INVALID_LOCATION;
  long n = 0;
  // Reading stops once the value reaches 1000, so a long digit string can't overflow n, and such a
  // value is rejected below as larger than height; characters after the digits are ignored.
  while (std::isdigit((unsigned char)*p) && n < 1000)
    n = n * 10 + (*p++ - '0');
  if (negative)
    n = -n;
  // A negative number fails n < 1 here.
  if (n < 1 || n > height || column >= width)
    return INVALID_LOCATION;
  // Row numbers count up from the bottom: on 19x19, "D4" gives row 19 - 4 = 15, column 3.
  return locations_[height - n][column];
}

void GobanLocation::textModeShowPosition(Location location)
{
  if (location == PASSMOVE) {
    GoTools::print("pass ");
    return;
  }
  int r = xLocation_[location], c = yLocation_[location];
  int number = height - r;
  GoTools::print("%c%i ", columnLetter(c), number);
  // On boards of ten lines or more, single-digit rows get one extra space so that "D4" and "D10"
  // take the same width.
  if (height > 9 && number <= 9)
    GoTools::print(" ");
}

int GobanLocation::getSide(Location location)
{
  int x = xLocation_[location], y = yLocation_[location];
  if (x == 0 && y != 0 && y != width - 1)
    return 0;
  if (y == width - 1 && x != 0 && x != height - 1)
    return 1;
  if (x == height - 1 && y != 0 && y != width - 1)
    return 2;
  if (y == 0 && x != 0 && x != height - 1)
    return 3;
  // Corners fail every test above and give 4; border cells, with row and column -1, also give 4.
  return 4;
}

bool GobanLocation::getHandicapLocations(int number, std::vector<Location>& locations)
{
  locations.clear();
  // When refused, locations stays empty.
  if (height != width || height < 13 || number < 1)
    return false;
  int h = height, c = h / 2;
  auto add = [&](int r, int col) {
    locations.push_back(locations_[r][col]);
    // add returns true once number points are collected, which stops the chain of || at the right
    // count.
    return (int)locations.size() >= number;
  };
  // The corner star points lie on the fourth line, bottom-left first: 19x19 with number 2 gives
  // (15,3) and (3,15).
  if (add(h - 4, 3) || add(3, h - 4) || add(3, 3) || add(h - 4, h - 4))
    return true;
  // Even sizes have no centre line, so more than four stones is refused even though locations
  // still holds the four corners.
  if (h % 2 == 0)
    return false;
  if (number == 5)
    return add(c, c);
  if (add(c, 3) || add(c, h - 4))
    return true;
  if (number == 7)
    return add(c, c);
  if (add(3, c) || add(h - 4, c))
    return true;
  // Nine points is the most: number 10 or more also gets nine points and true.
  add(c, c);
  return true;
}

// ---- Goban geometry helpers ----

bool Goban::isNeighbourhood(Location a, Location b) const
{
  int w = widthOfGoban + 2;
  int dr = a / w - b / w, dc = a % w - b % w;
  // Also true when a equals b.
  return dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1;
}

int Goban::getSide(Location location) const
{
  if (heightOfGoban == GobanLocation::height)
    return GobanLocation::getSide(location);
  // Without the tables, row 0 starts at stride + 1: width 9 and location 12 give 12/11 - 1 = 0 and
  // 12%11 - 1 = 0.
  int x = location / (widthOfGoban + 2) - 1, y = location % (widthOfGoban + 2) - 1;
  int h = heightOfGoban, w = widthOfGoban;
  if (x == 0 && y != 0 && y != w - 1)
    return 0;
  if (y == w - 1 && x != 0 && x != h - 1)
    return 1;
  if (x == h - 1 && y != 0 && y != w - 1)
    return 2;
  if (y == 0 && x != 0 && x != h - 1)
    return 3;
  return 4;
}

} // namespace Zelk
