// Counting a position: nearest-stone, area and territory rules, the zone count and the liberty
// estimate. Scores are black minus white, without komi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::at;
using Zelk::playtest::fromDiagram;
using Zelk::playtest::useSize;

namespace {

double scoreBy(const Goban& goban, int rule)
{
  const int saved = slowScore;
  slowScore = rule;
  double result = goban.score();
  slowScore = saved;
  return result;
}

const std::vector<std::string> emptyBoard(9, ".........");

} // namespace

TEST(Score, Rules)
{
  struct Case {
    const char* name;
    std::vector<std::string> diagram;
    int blackEaten, whiteEaten;
    double nearestStone, area, territory;
  };
  std::vector<std::string> loneBlack = emptyBoard, twoStones = emptyBoard;
  loneBlack[4] = "....X....";
  twoStones[4] = "....X.O..";
  const std::vector<Case> cases = {
      {"empty board", emptyBoard, 0, 0, 0, 0, 0},
      {"a lone black stone in the middle", loneBlack, 0, 0, 5, 5, 4},
      {"black E5 and white G5", twoStones, 0, 0, 1, 0, 0},
      {"captures only", emptyBoard, 1, 3, 0, 0, 2},
      {"a lone black stone and captures", loneBlack, 2, 1, 5, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Goban goban = fromDiagram(c.diagram);
    goban.blackEatenStones = c.blackEaten;
    goban.whiteEatenStones = c.whiteEaten;
    EXPECT_EQ(scoreBy(goban, 0), c.nearestStone);
    EXPECT_EQ(scoreBy(goban, 1), c.area);
    EXPECT_EQ(scoreBy(goban, 2), c.territory);
  }
}

TEST(Score, FirstStoneNeighbourDecidesTheNearestStoneCount)
{
  // E5 black, F5 empty, G5 white: F5 looks west first and finds black.
  Goban goban = fromDiagram({".........", ".........", ".........", ".........", "....X.O..", ".........",
                             ".........", ".........", "........."});
  // Black's four neighbours count +4, white's G4 G6 H5 count -3; F5 goes to black (west first).
  EXPECT_EQ(scoreBy(goban, 0), 1);
  // Seen from the other side: white E5, black G5.
  Goban mirrored = fromDiagram({".........", ".........", ".........", ".........", "....O.X..", ".........",
                                ".........", ".........", "........."});
  EXPECT_EQ(scoreBy(mirrored, 0), -1);
}

TEST(Score, ZoneCount)
{
  std::vector<std::string> diagram = emptyBoard;
  diagram[4] = "....X....";
  Goban goban = fromDiagram(diagram);
  Bitmap zone;
  GobanBitmap::clear(zone);
  zone[4] = 1; // any bit selects the whole row; rangeLocation decides which points count
  EXPECT_EQ(goban.score(zone), 3); // D5 E5 F5
  const int saved = slowScore;
  slowScore = 1;
  EXPECT_EQ(goban.score(zone), 3);
  slowScore = saved;
  goban.removeLocationFromRange(at("F5"));
  EXPECT_EQ(goban.score(zone), 2);
  GobanBitmap::clear(zone);
  zone[3] = 256;
  EXPECT_EQ(goban.score(zone), 1); // E6 only
  GobanBitmap::clear(zone);
  EXPECT_EQ(goban.score(zone), 0);
}

TEST(Score, LibertyWeightedEstimate)
{
  // Black E5 in atari among three white stones with three liberties each.
  Goban atari = fromDiagram({".........", ".........", ".........", "....O....", "...OXO...", ".........",
                             ".........", ".........", "........."});
  // Stones: E5 -1 (in atari), D5 F5 E6 -1 each; empty points: E4 -1 (next to the stone in atari),
  // C5 D6 D4 G5 F6 F4 E7 -1 each (next to white strings of three liberties).
  EXPECT_EQ(atari.scoreWithLiberties(), -12);
  // An empty point passes over a black string of two liberties and counts for a black string of
  // three or more found later in W N E S order.
  Goban later = fromDiagram({".........", ".........", ".........", "...O.....", "..OX.X...", ".........",
                             ".........", ".........", "........."});
  Goban without = fromDiagram({".........", ".........", ".........", "...O.....", "..OX.....", ".........",
                               ".........", ".........", "........."});
  // Adding F5 adds its stone (+1), its empty neighbours G5 F6 F4 (+1 each) and turns E5 from 0 to +1.
  EXPECT_EQ(later.scoreWithLiberties() - without.scoreWithLiberties(), 5);
}
