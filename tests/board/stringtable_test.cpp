// The string table: numbering, merges, captures, liberties, queries; checked against a recount
// from the board after every move of random games.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "boardfixture.h"

using namespace Zelk;
using Zelk::testing_board::diagramBoard;
using Zelk::testing_board::useSize;

namespace {

// Read-only shorthand for the goban's string table.
const StringInformation& table(const Goban& goban)
{
  return goban.stringInformation;
}

// Maps the point to its string number, then reads that string's liberty count. An empty point has
// number 0 and reads entry 0.
int libertiesAt(const Goban& goban, int row, int column)
{
  const StringInformation& s = goban.stringInformation;
  return s.stringLiberty[s.stringNumber[goban.indexOnArray(row, column)]];
}

// Recounts every string from the board and compares with the table.
void expectTableMatchesBoard(const Goban& goban)
{
  // Recomputes every string from gobanState alone and compares it with the table. ASSERT failures
  // return only from this helper, which is why RandomGamesStayConsistent checks HasFatalFailure.
  const StringInformation& s = goban.stringInformation;
  // Indexed by string number: size maxNumberOfString + 1 makes the highest number valid, and entry
  // 0 stays unused.
  std::vector<int> seenLength(s.maxNumberOfString + 1, 0);
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++) {
      Location p = goban.indexOnArray(r, c);
      StoneColor color = goban.gobanState[p];
      StringNumber n = s.stringNumber[p];
      // Empty points and any non-stone cell must carry string number 0.
      if (color != BLACK && color != WHITE) {
        ASSERT_EQ(n, 0) << r << "," << c;
        continue;
      }
      // Every stone needs a number in 1..maxNumberOfString.
      ASSERT_GT(n, 0);
      ASSERT_LE(n, s.maxNumberOfString);
      seenLength[n]++;
      // Orthogonal neighbours of the same colour must share one number, or a merge was missed.
      for (int d = 0; d < 4; d++) {
        Location q = p + goban.direction(d);
        if (goban.gobanState[q] == color) {
          ASSERT_EQ(s.stringNumber[q], n) << "connected stones in different strings";
        }
      }
    }
  // Numbers freed by merges or captures are still visited. Their seenLength is 0, so their stored
  // length must be 0 too.
  for (StringNumber n = 1; n <= s.maxNumberOfString; n++) {
    ASSERT_EQ(s.stringLength[n], seenLength[n]) << "string " << n;
    ASSERT_EQ(s.stringPositions[n].size(), s.stringLength[n]);
    // A set counts each liberty once, even when several stones of the string touch it.
    std::set<Location> liberties;
    for (int i = 0; i < s.stringPositions[n].size(); i++) {
      Location stone = s.stringPositions[n][i];
      ASSERT_EQ(s.stringNumber[stone], n);
      for (int d = 0; d < 4; d++)
        if (goban.gobanState[stone + goban.direction(d)] == EMPTY)
          liberties.insert(stone + goban.direction(d));
    }
    // The stored count must equal the distinct empty points next to the string.
    ASSERT_EQ(s.stringLiberty[n], (int)liberties.size()) << "string " << n;
  }
}

} // namespace

TEST(StringTable, NewStones)
{
  // Sets 9x9 before building the 9x9 boards, as every test that constructs Goban directly does.
  useSize(9, 9);
  Goban centre(9, 9);
  // The first stone is numbered 1 and has four liberties in the centre.
  centre.playMoveOnGoban(4, 4);
  EXPECT_EQ(table(centre).maxNumberOfString, 1);
  EXPECT_EQ(table(centre).stringNumber[centre.indexOnArray(4, 4)], 1);
  EXPECT_EQ(libertiesAt(centre, 4, 4), 4);

  Goban corner(9, 9);
  corner.playMoveOnGoban(0, 0);
  EXPECT_EQ(libertiesAt(corner, 0, 0), 2);
  // No capture leaves lastEatenStones empty.
  EXPECT_EQ(table(corner).lastEatenStones.size(), 0);
}

TEST(StringTable, MergeKeepsTheLongerString)
{
  useSize(9, 9);
  // Equal lengths: the string met first from the new stone (west before east) survives.
  Goban goban(9, 9);
  goban.playMoveOnGoban(4, 3);
  // Location 0 is a pass, so black plays again with the next move.
  goban.playMoveOnGoban(0);
  goban.playMoveOnGoban(4, 5);
  goban.playMoveOnGoban(0);
  EXPECT_EQ(table(goban).stringNumber[goban.indexOnArray(4, 5)], 2);
  // Joins two one-stone strings. Numbers are not compacted: maxNumberOfString stays 2 and string 2
  // is emptied to length 0 with no positions. Liberties 8 = 3 above + 3 below + 2 at the ends of
  // the row.
  goban.playMoveOnGoban(4, 4);
  const StringInformation& s = table(goban);
  EXPECT_EQ(s.maxNumberOfString, 2);
  EXPECT_EQ(s.stringNumber[goban.indexOnArray(4, 5)], 1);
  EXPECT_EQ(s.stringLength[1], 3);
  EXPECT_EQ(s.stringLiberty[1], 8);
  EXPECT_EQ(s.stringLength[2], 0);
  EXPECT_EQ(s.stringLiberty[2], 0);
  EXPECT_EQ(s.stringPositions[2].size(), 0);

  // The east string is longer: it keeps its number.
  Goban longer(9, 9);
  // Black plays (4,3), (4,5), (3,5) and then (4,4), with white passing each time. The east string
  // has length 2 against 1, so its number 2 survives and reaches length 4.
  for (Location l : {longer.indexOnArray(4, 3), 0, longer.indexOnArray(4, 5), 0, longer.indexOnArray(3, 5), 0,
                     longer.indexOnArray(4, 4)})
    longer.playMoveOnGoban(l);
  EXPECT_EQ(table(longer).stringNumber[longer.indexOnArray(4, 3)], 2);
  EXPECT_EQ(table(longer).stringLength[2], 4);
  expectTableMatchesBoard(longer);
}

TEST(StringTable, MergeCountsSharedLibertiesOnce)
{
  // Black joins three strings that share liberties around the new stone.
  Goban goban = diagramBoard({".........", ".........", "...X.X...", "..X...X..", "...X.X...", ".........",
                             ".........", ".........", "........."});
  // The first stone touches none of the four black stones around it. The later moves at (2,4) and
  // (3,3) each merge several strings whose liberties overlap, and the table is recounted after
  // each merge.
  goban.playMoveOnGoban(3, 4);
  goban.playMoveOnGoban(0);
  goban.playMoveOnGoban(2, 4);
  expectTableMatchesBoard(goban);
  goban.playMoveOnGoban(0);
  goban.playMoveOnGoban(3, 3);
  expectTableMatchesBoard(goban);
}

TEST(StringTable, CaptureOfOneStone)
{
  Goban goban = diagramBoard({".........", "...X.....", "..XO.....", ".........", ".........", ".........",
                             ".........", ".........", "........."});
  Location white = goban.indexOnArray(2, 3);
  // Taken before the capture, so the test can check that this number's entries are zeroed
  // afterwards.
  StringNumber captured = table(goban).stringNumber[white];
  goban.playMoveOnGoban(2, 4);
  goban.playMoveOnGoban(0);
  goban.playMoveOnGoban(3, 3);
  const StringInformation& s = table(goban);
  ASSERT_EQ(s.lastEatenStones.size(), 1);
  EXPECT_EQ(s.lastEatenStones[0], white);
  EXPECT_EQ(s.stringLiberty[captured], 0);
  EXPECT_EQ(s.stringLength[captured], 0);
  // getWhiteEatenStones counts the captured white stones.
  EXPECT_EQ(goban.getWhiteEatenStones(), 1);
  EXPECT_EQ(goban.getBlackEatenStones(), 0);
  EXPECT_EQ(goban.gobanState[white], EMPTY);
  // (3,3) has (3,2), (3,4), (4,3) and the freed (2,3). The stone at (1,3) likewise rises from 3 to
  // 4 liberties.
  EXPECT_EQ(libertiesAt(goban, 3, 3), 4); // the freed point counts
  EXPECT_EQ(libertiesAt(goban, 1, 3), 4); // one more for the stone above
  expectTableMatchesBoard(goban);
}

TEST(StringTable, CaptureOfTwoStringsBesideOneFriend)
{
  // White D9 captures the black stones C9 and E9; the white string below touches both freed points
  // and loses D9, which joins it.
  Goban goban = diagramBoard({".OX.XO...", "..OOO....", ".........", ".........", ".........", ".........",
                             ".........", ".........", "........."},
                            WHITE);
  // The white row (1,2)-(1,4) starts with (0,3), (1,1), (1,5) and (2,2)-(2,4), which is 6.
  EXPECT_EQ(libertiesAt(goban, 1, 3), 6);
  goban.playMoveOnGoban(0, 3);
  EXPECT_EQ(table(goban).lastEatenStones.size(), 2);
  EXPECT_EQ(goban.getBlackEatenStones(), 2);
  // The string loses (0,3) to the joining stone and gains the freed (0,2) and (0,4): 6 - 1 + 2 =
  // 7.
  EXPECT_EQ(libertiesAt(goban, 1, 3), 7);
  // (0,1) has (0,0), (1,1) and the freed (0,2), which is 3. (0,5) has (0,4), (0,6) and (1,5), also
  // 3.
  EXPECT_EQ(libertiesAt(goban, 0, 1), 3);
  EXPECT_EQ(libertiesAt(goban, 0, 5), 3);
  expectTableMatchesBoard(goban);
}

TEST(StringTable, RebuildNumbersInScanOrder)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // Numbers follow play order, so (7,7) is 1. After clear() the rebuild numbers strings in
  // row-major scan order instead: (0,5), (3,1), (7,7).
  for (Location l : {goban.indexOnArray(7, 7), goban.indexOnArray(0, 5), goban.indexOnArray(3, 1)})
    goban.playMoveOnGoban(l);
  StringInformation& s = goban.stringInformation;
  EXPECT_EQ(s.stringNumber[goban.indexOnArray(7, 7)], 1);
  s.clear();
  s.calculateAllFromGobanState();
  EXPECT_EQ(s.stringNumber[goban.indexOnArray(0, 5)], 1);
  EXPECT_EQ(s.stringNumber[goban.indexOnArray(3, 1)], 2);
  EXPECT_EQ(s.stringNumber[goban.indexOnArray(7, 7)], 3);
  EXPECT_EQ(s.maxNumberOfString, 3);
  expectTableMatchesBoard(goban);
}

TEST(StringTable, RestrictedBoardDropsStringsWithoutLiberties)
{
  Goban goban = diagramBoard({".....", "..O..", "..X..", ".....", "....."});
  // The zone's outside became border on three sides of the black stone.
  goban.isOutsideStrange = true;
  // Turning three neighbours into BORDER leaves the black stone with only the white stone beside
  // it, so the stone has no liberties.
  for (Location l : {goban.indexOnArray(2, 1), goban.indexOnArray(2, 3), goban.indexOnArray(3, 2)}) {
    goban.gobanState[l] = BORDER;
    // Keeps the free-location list in step with the points that were turned into border.
    goban.gobanLists.freeLocation.deleteLocation(l);
  }
  StringInformation& s = goban.stringInformation;
  s.clear();
  // The rebuild is expected to drop the libertyless black stone: the point turns EMPTY with number
  // 0 and returns to the free list.
  s.calculateAllFromGobanState();
  Location freed = goban.indexOnArray(2, 2);
  EXPECT_EQ(goban.gobanState[freed], EMPTY);
  EXPECT_EQ(s.stringNumber[freed], 0);
  EXPECT_TRUE(goban.gobanLists.freeLocation.isLocationIn(freed));
  // (0,2), (1,1), (1,3) and the freed (2,2) make 4.
  EXPECT_EQ(libertiesAt(goban, 1, 2), 4); // the white stone, numbered first, gains the freed point
  expectTableMatchesBoard(goban);
}

TEST(StringTable, Queries)
{
  Goban goban = diagramBoard({".XXX.....", ".X.X.....", "..XX.....", ".........", "OO.......", "XXO......",
                             ".XO......", "OO.......", "........."});
  const StringInformation& s = table(goban);
  // The empty point surrounded by one black string.
  std::vector<int> around = goban.stringInformation.getStringNumbersAroundRegion(goban.indexOnArray(1, 2));
  ASSERT_EQ(around.size(), 4u);
  for (int n : around)
    EXPECT_EQ(n, s.stringNumber[goban.indexOnArray(0, 1)]);
  // The black string A4 B4 B3 is in atari at A3.
  Location inAtari = goban.indexOnArray(5, 0);
  EXPECT_EQ(libertiesAt(goban, 5, 0), 1);
  EXPECT_EQ(s.getOneLibertyOfString(inAtari), goban.indexOnArray(6, 0));
  // Asking from (5,0) or from (6,1) is expected to give the same head, (5,0).
  EXPECT_EQ(s.getHeadOfOneLibertyString(inAtari), goban.indexOnArray(5, 0));
  EXPECT_EQ(s.getHeadOfOneLibertyString(goban.indexOnArray(6, 1)), goban.indexOnArray(5, 0));
  // (4,0) is a white stone beside the string in atari. The black (0,1) is not beside any such
  // string.
  EXPECT_TRUE(goban.stringInformation.isNeighbourOfAtariString(goban.indexOnArray(4, 0)));
  EXPECT_FALSE(goban.stringInformation.isNeighbourOfAtariString(goban.indexOnArray(0, 1)));
  // The white string (7,0)-(7,1) touches (6,1) of the string in atari. The top black string
  // touches neither.
  EXPECT_TRUE(goban.stringInformation.areTwoStringsAdjacent(s.stringNumber[inAtari], s.stringNumber[goban.indexOnArray(7, 0)]));
  EXPECT_FALSE(goban.stringInformation.areTwoStringsAdjacent(s.stringNumber[inAtari], s.stringNumber[goban.indexOnArray(0, 1)]));
}

TEST(StringTable, SharedTwoLiberties)
{
  // Two white strings with the same two liberties (D5 and E5), and one with a different pair.
  Goban goban = diagramBoard({".........", ".........", "...XX....", "..XOOX...", "..X..X...", "..XOOX...",
                             "...XX....", ".........", "........."});
  const StringInformation& s = table(goban);
  StringNumber top = s.stringNumber[goban.indexOnArray(3, 3)], bottom = s.stringNumber[goban.indexOnArray(5, 3)];
  ASSERT_EQ(s.stringLiberty[top], 2);
  ASSERT_EQ(s.stringLiberty[bottom], 2);
  // Both strings have exactly (4,3) and (4,4), so the answer holds in either argument order.
  EXPECT_TRUE(s.areTwoStringsSharingTheSameTwoLiberties(top, bottom));
  EXPECT_TRUE(s.areTwoStringsSharingTheSameTwoLiberties(bottom, top));

  Goban other = diagramBoard({".........", ".........", "...XX....", "..XOOX...", "..X...X..", "..XXOOX..",
                             "....XX...", ".........", "........."});
  const StringInformation& t = table(other);
  top = t.stringNumber[other.indexOnArray(3, 3)];
  // This white pair's liberties are (4,4) and (4,5). It shares only (4,4) with the top string, and
  // both argument orders are expected to say no.
  bottom = t.stringNumber[other.indexOnArray(5, 4)];
  ASSERT_EQ(t.stringLiberty[bottom], 2);
  EXPECT_FALSE(t.areTwoStringsSharingTheSameTwoLiberties(top, bottom));
  EXPECT_FALSE(t.areTwoStringsSharingTheSameTwoLiberties(bottom, top));
}

// Random games: after every move the table equals a recount, and the incremental key equals the
// full computation.
TEST(StringTable, RandomGamesStayConsistent)
{
  // A fixed seed makes the games reproducible.
  std::mt19937 random(7);
  int captured = 0;
  for (int size : {5, 9, 13}) {
    useSize(size, size);
    for (int game = 0; game < 4; game++) {
      Goban goban(size, size);
      int passes = 0;
      // A game ends after 3 * size * size moves or after two passes in a row.
      for (int move = 0; move < 3 * size * size && passes < 2; move++) {
        std::vector<Location> legal;
        for (int r = 0; r < size; r++)
          for (int c = 0; c < size; c++) {
            Location l = goban.indexOnArray(r, c);
            // The candidates are the points this filter of the goban keeps.
            if (goban.isNotUseless(l))
              legal.push_back(l);
          }
        // With no candidate, the move is a pass (location 0).
        Location chosen = legal.empty() ? 0 : legal[random() % legal.size()];
        passes = chosen == 0 ? passes + 1 : 0;
        goban.playMoveOnGoban(chosen);
        expectTableMatchesBoard(goban);
        // Stops the test at the first table mismatch instead of cascading failures.
        if (::testing::Test::HasFatalFailure())
          return;
        std::vector<std::uint32_t> incremental = goban.getGobanKey();
        // Clearing the flag makes the next getGobanKey compute the key from scratch, to compare
        // with the incrementally kept one.
        goban.gobanKeyUpdated = false;
        ASSERT_EQ(goban.getGobanKey(), incremental) << "size " << size << " move " << move;
      }
      captured += goban.getBlackEatenStones() + goban.getWhiteEatenStones();
    }
  }
  // Across the twelve games, more than 50 captured stones show that the capture paths were
  // exercised.
  EXPECT_GT(captured, 50); // the games went through many captures
}
