// Ladder reading on 13x13: a working ladder, a broken one, the extension to the edge, and the
// ladder lists that shishoCheck keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;

std::vector<std::string> emptyRows(int size)
{
  std::string row;
  for (int c = 0; c < size; c++)
    row += c == 0 ? "." : " .";
  return std::vector<std::string>(size, row);
}

void put(std::vector<std::string>& rows, int r, int c, char stone) { rows[r][2 * c] = stone; }

// White stone at (6,6) with black at (5,6), (6,5) and (7,7); black's last move (6,7) ataris it
// and its escape point (7,6) leads into a ladder towards the lower left corner.
Goban ladder(const std::vector<std::pair<int, int>>& whiteBreakers)
{
  std::vector<std::string> rows = emptyRows(13);
  put(rows, 6, 6, 'O');
  put(rows, 5, 6, 'X');
  put(rows, 6, 5, 'X');
  put(rows, 7, 7, 'X');
  for (auto [r, c] : whiteBreakers)
    put(rows, r, c, 'O');
  Goban g = fromDiagram(rows);
  PlayoutFixture::playAs(g, BLACK, at(g, 6, 7));
  return g;
}

TEST(Ladder, StatusAfterTheLastMove)
{
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> breakers;
    int status;
  };
  // The ladder runs (7,6), (7,5), (8,5), (8,4), (9,4), ...: a white stone on its path breaks it.
  for (const Case& c : {Case{"working", {}, 2}, Case{"broken", {{10, 2}}, 1}, Case{"far stone", {{1, 11}}, 2}}) {
    const Goban g = ladder(c.breakers);
    Location escape = 0;
    EXPECT_EQ(g.shishoAfterLastMove(escape), c.status) << c.name;
    if (c.status == 2) {
      EXPECT_EQ(escape, at(g, 7, 6)) << c.name;
    }
    Location e2 = 0;
    EXPECT_EQ(g.shishoForStringInAtari(at(g, 6, 6), e2), c.status) << c.name;
  }
}

// A white stone on the second line chased to the edge: after the extension to the first line the
// string has exactly two liberties, which counts as a working ladder.
TEST(Ladder, ExtensionToTheEdgeWithTwoLibertiesWorks)
{
  std::vector<std::string> rows = emptyRows(13);
  put(rows, 11, 6, 'O');
  put(rows, 10, 6, 'X');
  put(rows, 11, 5, 'X');
  Goban g = fromDiagram(rows);
  PlayoutFixture::playAs(g, BLACK, at(g, 11, 7));
  Location escape = 0;
  EXPECT_EQ(g.shishoAfterLastMove(escape), 2);
  EXPECT_EQ(escape, at(g, 12, 6));
}

TEST(Ladder, NoLadderShapes)
{
  // After a pass there is no last move.
  Goban g = ladder({});
  g.playPassMoveOnGoban();
  g.playPassMoveOnGoban();
  Location escape = 0;
  EXPECT_EQ(g.shishoAfterLastMove(escape), 0);
  // A liberty with three empty neighbours is no ladder.
  std::vector<std::string> rows = emptyRows(13);
  put(rows, 6, 6, 'O');
  put(rows, 5, 6, 'X');
  put(rows, 6, 5, 'X');
  Goban open = fromDiagram(rows);
  PlayoutFixture::playAs(open, BLACK, at(open, 6, 7));
  EXPECT_EQ(open.shishoAfterLastMove(escape), 0);
}

TEST(Ladder, ShishoCheckListsTheFutileEscapeOnce)
{
  Goban g = ladder({});
  g.shishoCheck(2, false);
  ASSERT_EQ(g.shishoLocations.size(), 1);
  EXPECT_EQ(g.shishoLocations[0], at(g, 7, 6));
  g.shishoCheck(2, false);
  EXPECT_EQ(g.shishoLocations.size(), 1);
  // Copies carry the list.
  Goban copy(g);
  EXPECT_EQ(copy.shishoLocations.size(), 1);
  // Once the escape point is occupied the entry goes.
  g.playMoveOnGoban(at(g, 0, 0));
  g.playMoveOnGoban(at(g, 7, 6));
  g.shishoCheck(0, false);
  EXPECT_EQ(g.shishoLocations.size(), 0);
}

// A two-liberty white string: the ladder atari is the liberty that leaves white two liberties.
TEST(Ladder, LadderAtariOfATwoLibertyString)
{
  std::vector<std::string> rows = emptyRows(13);
  put(rows, 6, 6, 'O');
  put(rows, 5, 6, 'X');
  put(rows, 6, 5, 'X');
  put(rows, 7, 7, 'X');
  const Goban g = fromDiagram(rows);
  Location atari = 0, liberty = 0;
  ASSERT_EQ(g.getShishoLikeMoveNew(at(g, 6, 6), atari, liberty), 2);
  // (6,7) leaves white (7,6) with neighbours (7,5), (8,6) empty: estimate 2 -> (6,7) is a
  // candidate; (7,6) leaves (6,7) with (5,7), (6,8) empty and black (7,7): estimate 2 too.
  EXPECT_TRUE((atari == at(g, 6, 7) && liberty == at(g, 7, 6)) ||
              (atari == at(g, 7, 6) && liberty == at(g, 6, 7)));
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

// White's last stone (6,6) has two liberties; either ladder atari fails because a white stone
// waits on each ladder's path, so black's atari goes to the attack list (mode 2 only), unless
// ataris next to black's own stones are allowed.
TEST(Ladder, FailingLadderAtariIsListedAsAnAttack)
{
  std::vector<std::string> rows = emptyRows(13);
  put(rows, 5, 6, 'X');
  put(rows, 6, 5, 'X');
  put(rows, 7, 7, 'X');
  put(rows, 10, 2, 'O');
  put(rows, 2, 10, 'O');
  const Location last = (6 + 1) * 15 + 6 + 1; // (6,6) on 13x13
  const Goban position = fromDiagram(rows, BLACK, last, WHITE);
  ASSERT_EQ(position.lastPlayedMove, at(position, 6, 6));
  struct Case {
    int mode;
    int allowAdjacent;
    int listed;
  };
  const int saved = allowAttackInLadderWhenAdjacent;
  for (const Case& c : {Case{2, 0, 1}, Case{1, 0, 0}, Case{2, 1, 0}}) {
    allowAttackInLadderWhenAdjacent = c.allowAdjacent;
    for (int seed : {1, 2, 3, 4}) {
      Goban g(position);
      GoTools::srand(seed);
      g.shishoCheck(c.mode, false);
      ASSERT_EQ(g.attackShishoLocation.size(), c.listed) << "mode " << c.mode << ", seed " << seed;
      if (c.listed == 1) {
        const Location a = g.attackShishoLocation[0];
        EXPECT_TRUE(a == at(g, 6, 7) || a == at(g, 7, 6));
        // After black plays elsewhere and white plays elsewhere, the entry stays while the
        // reading holds.
        g.playMoveOnGoban(at(g, 0, 0));
        g.playMoveOnGoban(at(g, 12, 12));
        g.shishoCheck(c.mode, false);
        EXPECT_EQ(g.attackShishoLocation.size(), 1);
      }
    }
  }
  allowAttackInLadderWhenAdjacent = saved;
}

} // namespace
} // namespace Zelk
