// The hand-written neighbour rules, and the local policies' distinctive steps: policy 22's random
// row on small boards, policies 7 and 17 on captures, policy 29's self-atari threshold.
#include <gtest/gtest.h>

#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;

struct RuleCase {
  int rule;
  std::vector<int> codes;
  bool holds;
};

// Colour codes (0 empty, 1 own, 2 opponent, 3 off the board) on 8 and 24 entries; liberty codes
// (1-3 own by liberties, 4-6 opponent by liberties, 7 off the board) on 8.
TEST(NeighbourRules, EachKindOfRule)
{
  const std::vector<int> empty8(8, 0);
  const std::vector<int> ones24(24, 1);
  std::vector<int> ones24NoOwnAt22 = ones24;
  ones24NoOwnAt22[22] = 0;
  std::vector<int> rule1006First(24, 0);
  for (int i : {14, 21})
    rule1006First[i] = 3;
  rule1006First[11] = 2;
  const RuleCase cases[] = {
      {3, {}, true},                        // always, without reading
      {4, empty8, false},                   // never
      {30, {1, 1, 1, 1, 1, 1, 1, 1}, false},
      {33, {2, 2, 2, 2, 2, 2, 2, 2}, false},
      {1, {0, 0, 0, 0, 0, 0, 0, 3}, false}, // entry 7 off the board
      {1, {0, 0, 0, 0, 0, 0, 0, 2}, true},
      {2, {0, 0, 0, 0, 0, 0, 0, 2}, true},
      {5, {0, 0, 0, 0, 0, 0, 0, 3}, true},
      {6, {0, 0, 0, 0, 0, 0, 1, 1}, false},
      {7, {0, 0, 0, 0, 0, 0, 1, 2}, true}, // entries 6 and 7 differ
      {7, {0, 1, 0, 0, 0, 0, 1, 1}, true}, // equal, and entry 7 equals entry 1
      {7, {0, 2, 0, 0, 0, 0, 1, 1}, false},
      {8, {1, 0, 0, 2, 1, 0, 3, 0}, true},
      {8, {0, 0, 0, 0, 1, 0, 3, 2}, false},
      {31, {0, 0, 0, 0, 0, 2, 2, 2}, false}, // needs entry 6 = 5: never on colour codes
      {31, {0, 0, 0, 0, 0, 0, 5, 2}, true},
      {14, {0, 2, 0, 0, 0, 5, 6, 0}, true},  // inner condition: entry 5 = 5
      {14, {0, 2, 0, 3, 0, 4, 6, 0}, false}, // inner conditions all fail
      {14, {3, 0, 0, 0, 0, 0, 0, 0}, true},  // outer condition fails: always
      {17, {0, 0, 0, 0, 0, 0, 0, 7}, false},
      {17, {3, 0, 0, 0, 0, 0, 5, 7}, true},
      {20, {3, 0, 0, 0, 0, 0, 0, 0}, true},
      {20, {0, 0, 0, 0, 0, 6, 0, 3}, true},
      {20, {0, 0, 2, 0, 0, 6, 0, 3}, false},
      {27, {3, 0, 0, 0, 0, 0, 0, 0}, true},
      {27, {0, 0, 0, 0, 0, 0, 0, 7}, false},
      {32, empty8, true},
      {32, {0, 0, 0, 0, 0, 6, 0, 1}, false}, // entry 7 own: never in the last branch
      {1001, std::vector<int>(24, 2), false}, // entries 18 and 22 equal
      {1001, [] { std::vector<int> v(24, 2); v[18] = 0; v[5] = 1; return v; }(), true},
      {1006, rule1006First, true},
      {1006, std::vector<int>(24, 0), false}, // step 3: entry 23 empty
      {1006, ones24, false},                  // step 4: entry 22 own
      {1006, ones24NoOwnAt22, true},
      {1007, [] { std::vector<int> v(24, 0); v[3] = 1; v[17] = 1; return v; }(), true},
  };
  const Goban board = PlayoutFixture::emptyBoard(5);
  for (const RuleCase& c : cases)
    EXPECT_EQ(board.isNewInterestingMoves(c.codes, c.rule), c.holds) << "rule " << c.rule;
}

TEST(NeighbourRulesDeathTest, UnknownRulesAndShortVectorsStop)
{
  const Goban board = PlayoutFixture::emptyBoard(5);
  EXPECT_DEATH(board.isNewInterestingMoves(std::vector<int>(8, 0), 0), "0");
  EXPECT_DEATH(board.isNewInterestingMoves(std::vector<int>(8, 0), 1001), "neighbors.size\\(\\)==24");
  EXPECT_DEATH(board.isNewInterestingMoves(std::vector<int>(3, 0), 7), "neighbors.size\\(\\)>=8");
}

// The random-row move draws a row off the first line and so needs three rows or more; a board
// that reports fewer stops with a message instead of drawing with a bound of zero.
TEST(RandomRowDeathTest, FewerThanThreeRowsStop)
{
  Goban board = PlayoutFixture::emptyBoard(5);
  board.heightOfGoban = 2;
  LocationList* list = nullptr;
  EXPECT_DEATH(board.randomOutOneMoveFromRandomRow(list), "three rows");
}

// Without a local-rule point on the drawn row (an empty board has none) the move is policy 0's.
TEST(RandomRow, WithoutCandidatesPlaysPolicyZero)
{
  const Goban board = PlayoutFixture::emptyBoard(5);
  for (int seed = 1; seed <= 10; seed++) {
    Goban copy(board), other(board);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = copy.randomOutOneMoveFromRandomRow(list);
    GoTools::srand(seed);
    GoTools::zelkRand(3); // the row draw
    LocationList* list0 = nullptr;
    EXPECT_EQ(m, other.randomOutOneNotUselessMove(list0));
  }
}

// Policy 22 refuses the random-row move itself on a board that reports fewer than three rows:
// where that move would come, it plays policy 0's move.
TEST(RandomRow, PolicyTwentyTwoOnTwoRowsPlaysPolicyZeroInstead)
{
  Goban empty = PlayoutFixture::emptyBoard(5);
  empty.heightOfGoban = 2;
  for (int seed = 1; seed <= 5; seed++) {
    Goban copy(empty), other(empty);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = copy.randomOutOneMoveMode22Fast(list);
    GoTools::srand(seed);
    LocationList* list0 = nullptr;
    EXPECT_EQ(m, other.randomOutOneNotUselessMove(list0)) << "seed " << seed;
  }
}

// Policy 7 takes a capture anywhere first; policy 17 answers the atari next to the last move.
TEST(CapturePolicies, SevenCapturesSeventeenSaves)
{
  // White's last move C6 puts black D6 in atari (its liberty D5 is a safe escape); far away,
  // black can capture the white stone J3 at J4.
  Goban board = fromDiagram({". . . . . . . . .",
                             ". . . . . . . . .",
                             ". . . O . . . . .",
                             ". . . X O . . . .",
                             ". . . . . . . . .",
                             ". . . . . . . . .",
                             ". . . . . . . X O",
                             ". . . . . . . . X",
                             ". . . . . . . . ."},
                            BLACK, PlayoutFixture::at(PlayoutFixture::emptyBoard(9), 3, 2), WHITE);
  const Location capture = at(board, 5, 8), escape = at(board, 4, 3);
  ASSERT_EQ(board.playerColor, BLACK);
  for (int seed = 1; seed <= 5; seed++) {
    Goban a(board), b(board);
    LocationList* la = nullptr;
    LocationList* lb = nullptr;
    GoTools::srand(seed);
    EXPECT_EQ(a.randomOutOneMoveMode7Fast(la), capture);
    GoTools::srand(seed);
    EXPECT_EQ(b.randomOutOneNotUselessMove17(lb), escape);
    EXPECT_EQ(lb, nullptr);
  }
}

// Policy 29 keeps a candidate whose self-atari value is below the threshold: at threshold 0
// no candidate survives and the fallback plays; at 1 the move is a point next to the last move.
TEST(ShapePolicies, PolicyTwentyNineSelfAtariThreshold)
{
  const Goban position = PlayoutFixture::whiteLastMoveWithTwoLiberties();
  for (int seed = 1; seed <= 8; seed++) {
    Goban a(position), b(position), c(position);
    LocationList* la = nullptr;
    LocationList* lb = nullptr;
    LocationList* lc = nullptr;
    GoTools::srand(seed);
    const Location none = a.randomOutOneMoveMode29(la, 0);
    GoTools::srand(seed);
    EXPECT_EQ(none, b.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(lb, 0));
    GoTools::srand(seed);
    const Location kept = c.randomOutOneMoveMode29(lc, 1);
    EXPECT_TRUE(position.isNeighbourhood(kept, position.lastPlayedMove)) << "seed " << seed;
    EXPECT_EQ(lc, nullptr);
  }
}

// White's last move C4 puts black D4 in atari. Black can save it by capturing white D5 at E5,
// or by extending to D3. With E5 outside the simulation range policy 44 extends (and reports
// the list of D3); policy 27 has no range test and captures.
TEST(ShapePolicies, PolicyFortyFourKeepsTheAtariAnswerInRange)
{
  Goban board = fromDiagram({". . . . . . .",
                             ". . . X . . .",
                             ". . X O . . .",
                             ". . . X O . .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . ."},
                            BLACK, PlayoutFixture::at(PlayoutFixture::emptyBoard(7), 3, 2), WHITE);
  const Location capture = at(board, 2, 4), extension = at(board, 4, 3);
  std::vector<int> range;
  for (int r = 0; r < 7; r++)
    for (int c = 0; c < 7; c++)
      if (at(board, r, c) != capture)
        range.push_back(at(board, r, c));
  board.setSimulationRange(range);
  for (int seed = 1; seed <= 3; seed++) {
    Goban a(board), b(board);
    LocationList* la = nullptr;
    LocationList* lb = nullptr;
    GoTools::srand(seed);
    EXPECT_EQ(a.randomOutOneMoveMode44(la, 4), extension);
    EXPECT_EQ(la, a.getLocationListIncludingThisLocation(extension));
    EXPECT_NE(la, nullptr);
    GoTools::srand(seed);
    EXPECT_EQ(b.randomOutOneMoveMode27(lb, 4), capture);
    EXPECT_EQ(lb, nullptr);
  }
}

} // namespace
} // namespace Zelk
