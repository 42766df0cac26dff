#pragma once
// Board geometry of the current board size: row and column of every Location, the Location of every
// (row, column), the twenty neighbour offsets, vertex text reading and printing, star points.
// Process-wide statics written only by resize() on the main thread between searches; workers only read.

#include <vector>

namespace Zelk {

// Index into the bordered board array of (height+2) x (width+2) cells; 0 is the pass move.
typedef int Location;
// 0 empty, 1 black, 2 white, 3 border.
typedef int StoneColor;
// Number of a string in a string table; 0 means no string.
typedef int StringNumber;

const Location PASSMOVE = 0;
const StoneColor EMPTY = 0;
const StoneColor BLACK = 1;
const StoneColor WHITE = 2;
const StoneColor BORDER = 3;

class Goban;

class GobanLocation {
public:
  // Returned by changeToLocation for text that names no point of the current geometry.
  static constexpr Location INVALID_LOCATION = -1;

  // Sizes every table for goban's height and width; does nothing when the size is unchanged.
  static void resize(const Goban& goban);
  // Rebuilds direction_ for the current width.
  static void initiateDirections();
  // Vertex text ("D4", "j10", "pass") to a Location of the current geometry; INVALID_LOCATION for
  // junk text or a vertex off the board. "I" reads as "H".
  static Location changeToLocation(const char* text);
  // Prints the vertex text of a point ("pass " for 0) through GoTools::print.
  static void textModeShowPosition(Location location);
  // 0 top row, 1 rightmost column, 2 bottom row, 3 leftmost column, 4 corner or off the first line.
  static int getSide(Location location);
  // Star points for number handicap stones on a square board of 13 lines or more; false otherwise.
  static bool getHandicapLocations(int number, std::vector<Location>& locations);
  // Column letter of a column index (I skipped).
  static char columnLetter(int column);

  static int height;                                // rows of the current geometry, 0 before the first resize
  static int width;                                 // columns of the current geometry
  static std::vector<int> xLocation_;               // row of each Location, -1 on the border
  static std::vector<int> yLocation_;               // column of each Location, -1 on the border
  static std::vector<std::vector<Location> > locations_;  // Location of (row, column)
  static Location firstLocation_;                   // width+3: row 0, column 0
  static std::vector<int> direction_;               // the 20 neighbour offsets for the current width
};

} // namespace Zelk
