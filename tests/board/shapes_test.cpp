// Shape and neighbourhood tests of the tactical component, on small board diagrams. '*' marks the
// tested point; X is black, O is white.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "boardfixture.h"

using namespace Zelk;
using Zelk::testing_board::diagramBoard;

namespace {

// Scans the diagram row by row, left to right, and returns the board location of the first '*'.
// Without a '*', it records a non-fatal failure and returns 0, which BorderAndOutside expects to
// be outside the board, so the query still runs on that cell.
Location marked(const Goban& goban, const std::vector<std::string>& rows)
{
  for (int r = 0; r < (int)rows.size(); r++)
    for (int c = 0; c < (int)rows[r].size(); c++)
      if (rows[r][c] == '*')
        return goban.indexOnArray(r, c);
  ADD_FAILURE() << "no marked point";
  return 0;
}

// One value per LocationInformation query that run dispatches to. Each ShapeCase names one of
// them.
enum Test { HANE, CUT, CUT2, EDGE, EXTRA, INTERESTING, REJECTED, CONNECTION, ISOLATED, ONLY_OWN, NO_OPPONENT, YOSE };

// Builds the board with the given side to play, then asks one query about the marked point. The
// side to play matters: several hane cases expect opposite answers on the same diagram for BLACK
// and WHITE.
bool run(Test test, const std::vector<std::string>& rows, StoneColor toPlay)
{
  Goban goban = diagramBoard(rows, toPlay);
  Location x = marked(goban, rows);
  // A reference into this goban, so every query sees the position that diagramBoard just built.
  const LocationInformation& info = goban.locationInformation;
  switch (test) {
  case HANE: return info.isHanePattern(x);
  case CUT: return info.isCutPattern(x);
  case CUT2: return info.isCutPattern2(x);
  case EDGE: return info.isEdgePattern(x);
  case EXTRA: return info.isExtraPatternMove(x);
  case INTERESTING: return info.isInterestingPatternMove(x);
  case REJECTED: return info.isRejectedShapeMove(x);
  case CONNECTION: return info.isConnectionMove(x);
  case ISOLATED: return info.isIsolatedLocation(x);
  case ONLY_OWN: return info.hasOnlyOwnStonesNear(x);
  case NO_OPPONENT: return info.hasNoOpponentNear(x);
  // Side -1 is the argument that EndgameOnTheSide expects to return true on a top-row point and on
  // a left-column point. Sides 0 and -3 make the call abort.
  case YOSE: return info.isYoseOnSide(x, -1);
  }
  // Every enumerator returns inside the switch. This line is reached only with a value outside the
  // enum.
  return false;
}

// One table row: a label for failure messages, the query, the side to play, the expected answer,
// and a diagram with exactly one '*'.
struct ShapeCase {
  const char* name;
  Test test;
  StoneColor toPlay;
  bool expected;
  std::vector<std::string> rows;
};

} // namespace

TEST(Shapes, ThreeByThreeWindows)
{
  // Cases are grouped by query. Neighbouring cases often differ by one stone or by the side to
  // play, so that a single condition of the shape decides the expected answer. For example, the
  // flanked hane is false for BLACK and true for WHITE.
  const ShapeCase cases[] = {
      {"hane: no stone around", HANE, BLACK, false, {".....", ".....", "..*..", ".....", "....."}},
      {"hane: three stones around", HANE, BLACK, false, {".....", "..X..", ".O*X.", ".....", "....."}},
      {"hane: lone stone, other diagonal empty (black)", HANE, BLACK, true,
       {".....", ".OX..", "..*..", ".....", "....."}},
      {"hane: lone stone, other diagonal empty (white)", HANE, WHITE, true,
       {".....", ".OX..", "..*..", ".....", "....."}},
      {"hane: lone stone flanked by its own colour, its owner to play", HANE, BLACK, false,
       {".....", ".OXX.", "..*..", ".....", "....."}},
      {"hane: lone stone flanked by its own colour, the other side to play", HANE, WHITE, true,
       {".....", ".OXX.", "..*..", ".....", "....."}},
      {"hane: stone above, opponent beside", HANE, BLACK, true, {".....", ".OX..", ".O*..", ".....", "....."}},
      {"hane: stone above, its own colour beside", HANE, BLACK, false, {".....", ".OX..", ".X*..", ".....", "....."}},

      {"cut: crosscut for the side to play", CUT, BLACK, true, {".....", "..O..", ".X*X.", "..O..", "....."}},
      {"cut: crosscut seen from the other side", CUT, WHITE, true, {".....", "..X..", ".O*O.", "..X..", "....."}},
      {"cut: diagonal cut", CUT, BLACK, true, {".....", ".OX..", ".X*..", ".....", "....."}},
      {"cut: diagonal stone in atari", CUT, BLACK, false, {".X...", ".OX..", ".X*..", ".....", "....."}},
      {"cut: closed on the far side", CUT, BLACK, false, {".....", ".OX..", ".X*X.", ".....", "....."}},

      {"cut2: two stones pinched from above", CUT2, BLACK, true, {".....", "..O..", ".X*X.", ".....", "....."}},
      {"cut2: opposite neighbours opposed", CUT2, BLACK, false, {".....", "..O..", ".X*X.", "..X..", "....."}},
      {"cut2: west and east opposed", CUT2, BLACK, false, {".....", "..O..", ".X*O.", ".....", "....."}},
      {"cut2: own colour below", CUT2, BLACK, false, {".....", "..O..", ".X*X.", ".X...", "....."}},

      {"edge: opposite stones above and left", EDGE, BLACK, true, {".....", "..OX.", ".X*..", ".....", "....."}},
      {"edge: upper-right of the wrong colour", EDGE, BLACK, false, {".....", "..OO.", ".X*..", ".....", "....."}},

      {"extra: own stone with empty sides", EXTRA, BLACK, true, {".....", "..X..", "..*..", ".....", "....."}},
      {"extra: opponent beside the own stone", EXTRA, BLACK, false, {".....", ".OX..", "..*..", ".....", "....."}},
      {"extra: two stones at a right angle", EXTRA, WHITE, true, {".....", "..X..", ".X*..", ".....", "....."}},
      {"extra: opponent approach", EXTRA, BLACK, true, {".....", ".OO..", "..*..", ".....", "....."}},

      {"interesting: atari on a two-liberty string", INTERESTING, BLACK, true,
       {".....", ".XOX.", "..*..", ".....", "....."}},
      {"interesting: nothing around", INTERESTING, BLACK, false, {".....", ".....", "..*..", ".....", "....."}},

      {"only own: own stone only", ONLY_OWN, BLACK, true, {".....", ".X...", "..*..", ".....", "....."}},
      {"only own: an opponent too", ONLY_OWN, BLACK, false, {".....", ".X...", "..*O.", ".....", "....."}},
      {"only own: nothing", ONLY_OWN, BLACK, false, {".....", ".....", "..*..", ".....", "....."}},
      {"no opponent: opponent on a diagonal", NO_OPPONENT, WHITE, false, {".....", ".X...", "..*..", ".....", "....."}},
      {"no opponent: own stone only", NO_OPPONENT, BLACK, true, {".....", ".X...", "..*..", ".....", "....."}},
  };
  // EXPECT keeps the loop going after a mismatch, and the streamed name shows which case failed.
  for (const ShapeCase& c : cases)
    EXPECT_EQ(run(c.test, c.rows, c.toPlay), c.expected) << c.name;
}

// Checks every empty point of the outer ring, for both sides to play. A single dense diagram
// supplies many different neighbourhoods at once.
TEST(Shapes, EdgePatternNeverOnTheFirstLine)
{
  const std::vector<std::string> rows = {".XO..", "XO.O.", ".X.X.", "O.OX.", ".X.O."};
  for (StoneColor toPlay : {BLACK, WHITE}) {
    Goban goban = diagramBoard(rows, toPlay);
    for (int r = 0; r < 5; r++)
      for (int c = 0; c < 5; c++) {
        Location l = goban.indexOnArray(r, c);
        // With a 5x5 board, the first line is row or column 0 or 4.
        bool firstLine = r == 0 || c == 0 || r == 4 || c == 4;
        // Only empty points are checked, since occupied points are not moves.
        if (firstLine && goban.gobanState[l] == EMPTY) {
          EXPECT_FALSE(goban.locationInformation.isEdgePattern(l)) << r << "," << c;
        }
      }
  }
}

TEST(Shapes, RejectedShapes)
{
  // Own stones sit diagonally up-left and directly east of the marked point, and no white stone is
  // on the board.
  const std::vector<std::string> nine = {".........", ".........", "...X.....", "....*X...", ".........",
                                         ".........", ".........", ".........", "........."};
  EXPECT_TRUE(run(REJECTED, nine, BLACK)); // two own stones, no opponent

  // A 19x19 board gets its own cases, next to the 9x9 one.
  std::vector<std::string> nineteen(19, std::string(19, '.'));
  // Puts X at column 5 and '*' at column 6, and keeps column 7 empty.
  nineteen[5].replace(5, 3, "X*.");
  EXPECT_TRUE(run(REJECTED, nineteen, BLACK)); // an own stone, no opponent within two lines
  EXPECT_FALSE(run(REJECTED, nineteen, WHITE)); // the same point seen by the opponent of that stone:
  // an opponent stone is near and the extra shapes decide (nothing matches)
  nineteen[5][5] = '.';
  nineteen[3][6] = 'O';
  EXPECT_TRUE(run(REJECTED, nineteen, WHITE)); // own stone two lines away, no opponent
  EXPECT_FALSE(run(REJECTED, nineteen, BLACK)); // opponent two lines away, nothing else

  // Points of the top and bottom rows: the points two steps beyond the edge count as border.
  for (int row : {0, 18}) {
    std::vector<std::string> edge(19, std::string(19, '.'));
    // The row just inside the edge row, toward the centre.
    int inner = row == 0 ? 1 : 17;
    edge[row][9] = '*';
    // A black stone directly inward from the marked edge point.
    edge[inner][9] = 'X';
    EXPECT_TRUE(run(REJECTED, edge, BLACK)) << row;
    // The same edge point with nothing near is expected not to be rejected.
    std::vector<std::string> empty(19, std::string(19, '.'));
    empty[row][9] = '*';
    EXPECT_FALSE(run(REJECTED, empty, BLACK)) << row;
  }
}

TEST(Shapes, ConnectionMoves)
{
  // West: a black string with three liberties; east: a black stone in atari.
  const std::vector<std::string> laterInAtari = {"...O.", "..OXO", ".X*XO", "...O.", "....."};
  // The string in atari comes first in the W, N, E, S scan and is the only other string.
  const std::vector<std::string> firstInAtari = {".O...", "OXO..", "OX*X.", ".O...", "....."};
  const std::vector<std::string> single = {".....", ".....", ".X*..", ".....", "....."};
  // The mode is a global read directly and set through the static setter. Only EXPECTs follow, so
  // the restore at the end always runs and later tests see the old mode.
  int saved = isSelfAtariMode;
  LocationInformation::setIsSelfAtariMode(0);
  // In mode 0, connecting is expected when an own string in atari lies beyond the point. In
  // laterInAtari the west stone's other liberties do not change that.
  EXPECT_TRUE(run(CONNECTION, laterInAtari, BLACK));
  // Here the string in atari is met first in the scan. The only other string is the east stone,
  // and mode 0 expects no connection.
  EXPECT_FALSE(run(CONNECTION, firstInAtari, BLACK));
  EXPECT_FALSE(run(CONNECTION, single, BLACK));
  LocationInformation::setIsSelfAtariMode(1);
  // In mode 1, even a single own stone with free liberties makes the point a connection move.
  EXPECT_TRUE(run(CONNECTION, single, BLACK));
  EXPECT_TRUE(run(CONNECTION, firstInAtari, BLACK)); // the east string has liberties
  LocationInformation::setIsSelfAtariMode(saved);
}

TEST(Shapes, Neighbourhoods)
{
  // A stone two rows below a top-row point is found; offsets leaving the board array are skipped.
  EXPECT_FALSE(run(ISOLATED, {"..*..", ".....", "..O..", ".....", "....."}, BLACK));
  // The stone is two rows down and one column right, and it still counts as near.
  EXPECT_FALSE(run(ISOLATED, {"..*..", ".....", "...X.", ".....", "....."}, BLACK)); // knight's move
  // A stone three rows below is expected to leave the top-row point isolated.
  EXPECT_TRUE(run(ISOLATED, {"..*..", ".....", ".....", "..X..", "....."}, BLACK));
  EXPECT_TRUE(run(ISOLATED, {"*....", ".....", ".....", ".....", "....."}, BLACK));

  // The black stone and the white stone touch diagonally.
  Goban goban = diagramBoard({".....", ".X...", "..O..", ".....", "....."}, BLACK);
  Location white = goban.indexOnArray(2, 2);
  // lastPlayedMove is set by hand, without playing, so only the neighbourhood of that location is
  // tested.
  goban.lastPlayedMove = white;
  EXPECT_TRUE(goban.locationInformation.isLastMoveNearStones());
  // With BLACK to play, the diagonal black stone counts as own. Switching playerColor to WHITE
  // below flips the answer, so "own" follows playerColor, not the colour of the last stone.
  EXPECT_TRUE(goban.locationInformation.isLastMoveNearOwnStone());
  goban.playerColor = WHITE;
  EXPECT_FALSE(goban.locationInformation.isLastMoveNearOwnStone());
  // Location 0 stands for a pass, as with playMoveOnGoban(0). After a pass, neither query finds
  // stones near.
  goban.lastPlayedMove = 0; // after a pass
  EXPECT_FALSE(goban.locationInformation.isLastMoveNearStones());
  EXPECT_FALSE(goban.locationInformation.isLastMoveNearOwnStone());
}

TEST(Shapes, BorderAndOutside)
{
  // Only the diagram is passed, so the side to play comes from the fixture's default.
  Goban goban = diagramBoard({".....", ".....", ".....", ".....", "....."});
  const LocationInformation& info = goban.locationInformation;
  // A top-row point and a right-column point lie on the border; the centre does not.
  EXPECT_TRUE(info.isOnBorder(goban.indexOnArray(0, 2)));
  EXPECT_TRUE(info.isOnBorder(goban.indexOnArray(3, 4)));
  EXPECT_FALSE(info.isOnBorder(goban.indexOnArray(2, 2)));
  // Location 0 is a cell of the array frame, not a board point, so it is outside the board but not
  // on the border.
  EXPECT_FALSE(info.isOnBorder(0)); // a border cell
  EXPECT_TRUE(info.isOutsideBoard(0));
  EXPECT_TRUE(info.isOutsideBoard(6));
  EXPECT_FALSE(info.isOutsideBoard(goban.indexOnArray(2, 2)));

  // On a board restricted to a zone, a point next to the zone's edge is on the border.
  goban.isOutsideStrange = true;
  // A zone edge made by marking an inner point BORDER. Under isOutsideStrange, its diagonal
  // neighbour counts as on the border, while a point two steps away diagonally does not.
  goban.gobanState[goban.indexOnArray(1, 1)] = BORDER;
  EXPECT_TRUE(info.isOnBorder(goban.indexOnArray(2, 2)));
  EXPECT_FALSE(info.isOnBorder(goban.indexOnArray(3, 3)));
}

TEST(Shapes, EndgameOnTheSide)
{
  // Top-row point; the point below is empty and the two diagonals below hold opposed stones.
  EXPECT_TRUE(run(YOSE, {".*...", "X.O..", ".....", ".....", "....."}, BLACK));
  // The same top-row point without the two diagonal stones is not endgame.
  EXPECT_FALSE(run(YOSE, {".*...", ".....", ".....", ".....", "....."}, BLACK));
  EXPECT_FALSE(run(YOSE, {"*....", "X.O..", ".....", ".....", "....."}, BLACK)); // a corner: side 4
  // Left-column point under the rotation of side 3.
  EXPECT_TRUE(run(YOSE, {".....", ".X...", "*....", ".O...", "....."}, BLACK));
  // A centre point is never on a side, whether the side is given as 4 or as -1.
  Goban goban = diagramBoard({".....", ".....", ".....", ".....", "....."});
  EXPECT_FALSE(goban.locationInformation.isYoseOnSide(goban.indexOnArray(2, 2), 4));
  EXPECT_FALSE(goban.locationInformation.isYoseOnSide(goban.indexOnArray(2, 2), -1));
}

TEST(ShapesDeathTest, YoseOnTheWrongSide)
{
  Goban goban = diagramBoard({".....", ".....", ".....", ".....", "....."});
  // EXPECT_DEATH matches the message against the assertion text printed on abort: side 0 trips one
  // assertion and -3 trips another. The DeathTest suffix makes gtest run this suite before the
  // others.
  EXPECT_DEATH(goban.locationInformation.isYoseOnSide(goban.indexOnArray(2, 2), 0), "directionTRotationI");
  EXPECT_DEATH(goban.locationInformation.isYoseOnSide(goban.indexOnArray(2, 2), -3), "side>=0");
}
