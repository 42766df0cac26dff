// Position key: layout, incremental updates, symmetric keys, rebuilding a board, refused keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "boardfixture.h"
#include "foundations/gotools_zk.h"

using namespace Zelk;
using Zelk::testing_board::at;
using Zelk::testing_board::diagramBoard;
using Zelk::testing_board::useSize;

typedef std::vector<std::uint32_t> Key;

namespace {

Key fullKey(const Goban& goban)
{
  goban.gobanKeyUpdated = false;
  return goban.getGobanKey();
}

// A position with stones of both colours, a string in atari and an empty top-left point.
const std::vector<std::string> sample9 = {
    ".X.......", "XO.......", ".X...O...", "......X..", "...XO....",
    "...O.X...", ".........", "......XO.", "OO......X",
};

} // namespace

TEST(Key, EmptyBoards)
{
  struct Case {
    int size;
    std::uint32_t word0;
    std::size_t words;
  };
  for (const Case& c : {Case{9, 297, 5}, Case{13, 429, 10}, Case{19, 627, 19}}) {
    useSize(c.size, c.size);
    Goban goban(c.size, c.size);
    Key expected(c.words, 0);
    expected[0] = c.word0;
    EXPECT_EQ(goban.getGobanKey(), expected) << c.size;
    EXPECT_EQ(Goban::gobanKeySize(c.size, c.size), (int)c.words);
  }
  // The first point sits in word 0, twenty points in each further word.
  EXPECT_EQ(Goban::gobanKeySize(4, 5), 2);  // 20 points
  EXPECT_EQ(Goban::gobanKeySize(3, 7), 2);  // 21 points
  EXPECT_EQ(Goban::gobanKeySize(2, 11), 3); // 22 points
}

TEST(Key, DigitsOfSinglePoints)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // Black on the first point with white to play, then white on the second point.
  goban.gobanState[goban.indexOnArray(0, 0)] = BLACK;
  goban.playerColor = WHITE;
  Key key = fullKey(goban);
  EXPECT_EQ(key[0], 297u + (1u << 19) + (1u << 20));
  for (int i = 1; i < 5; i++)
    EXPECT_EQ(key[i], 0u);
  goban.gobanState[goban.indexOnArray(0, 1)] = WHITE;
  EXPECT_EQ(fullKey(goban)[1], 2u);
  // The last point, index 80 = 1 + 3 x 20 + 19, is digit 19 of word 4.
  goban.gobanState[goban.indexOnArray(8, 8)] = BLACK;
  EXPECT_EQ(fullKey(goban)[4], Goban::power(3, 19));
}

TEST(Key, PointUpdatesMatchFullComputation)
{
  Goban goban = diagramBoard(sample9);
  Key key = fullKey(goban);
  goban.gobanKey = key;
  // Add a stone on an empty point, then take two stones away again.
  Location add = goban.indexOnArray(6, 4);
  goban.gobanState[add] = WHITE;
  goban.updateGobanKeyAtLocation(add);
  EXPECT_EQ(goban.gobanKey, fullKey(goban));
  goban.gobanKey = fullKey(goban);
  for (Location gone : {goban.indexOnArray(0, 1), goban.indexOnArray(8, 8), goban.indexOnArray(1, 0)}) {
    goban.gobanState[gone] = EMPTY;
    goban.refreshGobanKeyAtLocation(gone);
  }
  Key refreshed = goban.gobanKey;
  EXPECT_EQ(refreshed, fullKey(goban));
  // The first point lives in word 0.
  Location first = goban.indexOnArray(0, 0);
  goban.gobanKey = fullKey(goban);
  goban.gobanState[first] = WHITE;
  goban.updateGobanKeyAtLocation(first);
  EXPECT_EQ(goban.gobanKey, fullKey(goban));
  goban.gobanState[first] = EMPTY;
  goban.refreshGobanKeyAtLocation(first);
  EXPECT_EQ(goban.gobanKey, fullKey(goban));
}

TEST(Key, WithoutKoIgnoresKoAndSide)
{
  Goban goban = diagramBoard(sample9);
  Key black = goban.getGobanKeyWithoutKo();
  goban.playerColor = WHITE;
  goban.koLocation = goban.indexOnArray(0, 0);
  goban.gobanKeyUpdated = false;
  EXPECT_NE(goban.getGobanKey(), black);
  EXPECT_EQ(goban.getGobanKeyWithoutKo(), black);
}

TEST(Key, RoundTripThroughGobanKey)
{
  for (StoneColor toPlay : {BLACK, WHITE}) {
    Goban source = diagramBoard(sample9, toPlay);
    source.koLocation = source.indexOnArray(0, 0);
    Key key = fullKey(source);
    Goban rebuilt(key);
    EXPECT_EQ(fullKey(rebuilt), key);
    EXPECT_TRUE(rebuilt.compare(source));
    EXPECT_EQ(rebuilt.getKoLocation(), source.indexOnArray(0, 0));
    EXPECT_TRUE(rebuilt.gobanLists.freeLocation.isLocationIn(rebuilt.getKoLocation()));
    EXPECT_EQ(rebuilt.moveNumber(), source.nbStones());
    EXPECT_EQ(rebuilt.moveNumber(), 15);
    EXPECT_EQ(rebuilt.getBlackEatenStones(), 0);
    EXPECT_EQ(rebuilt.getWhiteEatenStones(), 0);
    EXPECT_EQ(rebuilt.gobanLists.freeLocation.size(), 81 - 15);
    // The string table of the rebuilt board matches the source's.
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++) {
        Location l = source.indexOnArray(r, c);
        if (source.gobanState[l] == EMPTY)
          continue;
        EXPECT_EQ(rebuilt.stringInformation.stringLiberty[rebuilt.stringInformation.stringNumber[l]],
                  source.stringInformation.stringLiberty[source.stringInformation.stringNumber[l]]);
      }
  }
}

TEST(Key, MirrorAndRotations)
{
  Goban source = diagramBoard(sample9, WHITE);
  source.koLocation = source.indexOnArray(0, 2);
  Key start = fullKey(source);

  Goban mirrored(source.getMirroredGobanKey());
  EXPECT_EQ(mirrored.getKoLocation(), source.indexOnArray(8, 2));
  EXPECT_EQ(mirrored.gobanState[mirrored.indexOnArray(8, 1)], BLACK); // B9 of the source went to B1
  EXPECT_EQ(mirrored.getMirroredGobanKey(), start);

  Key key = start;
  for (int turn = 0; turn < 4; turn++) {
    Goban turned(key);
    key = turned.getRotatedGobanKey();
    if (turn == 0) {
      EXPECT_NE(key, start);
    }
  }
  EXPECT_EQ(key, start);

  // The rotated key is the key of the board whose stones moved by rotateLocation.
  Goban turned(source.getRotatedGobanKey());
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      Location p = source.indexOnArray(r, c);
      EXPECT_EQ(turned.gobanState[source.rotateLocation(p)], source.gobanState[p]);
    }
  EXPECT_EQ(source.mirrorLocation(0), 0);
  EXPECT_EQ(source.rotateLocation(0), 0);
}

TEST(Key, SymmetryTables)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // (0, 1) under the eight symmetries.
  const int expected[8][2] = {{0, 1}, {8, 1}, {7, 0}, {1, 0}, {8, 7}, {0, 7}, {1, 8}, {7, 8}};
  for (int k = 0; k < 8; k++) {
    Location image = goban.completeSymmetry(k, goban.indexOnArray(0, 1));
    EXPECT_EQ(goban.row(image), expected[k][0]) << k;
    EXPECT_EQ(goban.column(image), expected[k][1]) << k;
    EXPECT_EQ(goban.completeSymmetry(k, 0), 0);
    EXPECT_EQ(goban.symmetryOffsets5x5[k][12], 0);
  }
  // Entry [k][0] is displacement (-2, -2) turned: on 9x9 row 2 gives (2, -2).
  EXPECT_EQ(goban.symmetryOffsets5x5[2][0], 2 * 11 - 2);
  EXPECT_EQ(goban.symmetryOffsets5x5[0][0], -2 * 11 - 2);
  EXPECT_EQ(goban.symmetryOffsets5x5[1][0], 2 * 11 - 2);
  EXPECT_EQ(goban.symmetryOffsets5x5[3][0], -2 * 11 - 2); // the transpose keeps the diagonal
}

TEST(Key, RefusedKeys)
{
  useSize(9, 9);
  Key good = Goban(9, 9).getGobanKey();
  Goban occupied = diagramBoard(sample9);
  Key withStones = fullKey(occupied);

  struct Case {
    const char* name;
    Key key;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", Key{}});
  cases.push_back({"one word", Key{297}});
  Key big = good;
  big[0] = 21 + 32 * 21;
  cases.push_back({"21x21", big});
  Key other = Key(19, 0);
  other[0] = 19 + 32 * 19;
  cases.push_back({"19x19 on a 9x9 geometry", other});
  Key zero = good;
  zero[0] = 0;
  cases.push_back({"size 0", zero});
  Key longer = good;
  longer.push_back(0);
  cases.push_back({"too many words", longer});
  Key digit = good;
  digit[0] += 3u << 20;
  cases.push_back({"first digit 3", digit});
  Key word = good;
  word[1] = Goban::power(3, 20);
  cases.push_back({"word over 3^20", word});
  Key last = good;
  last[4] = Goban::power(3, 20) - 1; // the last word holds 20 points on 9x9: still fine
  Key lastBad = good;
  lastBad[4] = 0xffffffffu;
  cases.push_back({"last word out of range", lastBad});
  Key koOnStone = withStones;
  Goban::setKoInKey(koOnStone, occupied.indexOnArray(0, 1)); // a black stone
  cases.push_back({"ko on a stone", koOnStone});
  Key koOnBorder = good;
  Goban::setKoInKey(koOnBorder, 10); // a border cell
  cases.push_back({"ko off the board", koOnBorder});
  // Black in the corner surrounded by white: a string without liberties.
  Goban dead(9, 9);
  dead.gobanState[dead.indexOnArray(0, 0)] = BLACK;
  dead.gobanState[dead.indexOnArray(0, 1)] = WHITE;
  dead.gobanState[dead.indexOnArray(1, 0)] = WHITE;
  cases.push_back({"string without liberties", fullKey(dead)});

  EXPECT_TRUE(Goban::isValidGobanKey(good));
  EXPECT_TRUE(Goban::isValidGobanKey(withStones));
  EXPECT_TRUE(Goban::isValidGobanKey(last));
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    int mode = GoTools::getPrintMode();
    GoTools::setPrintMode(0);
    bool valid = Goban::isValidGobanKey(c.key);
    Goban refused(c.key); // never ends the process: an empty board of the geometry
    Goban reloaded = occupied;
    bool reloadedOk = reloaded.reloadByGobanKey(c.key, false);
    GoTools::setPrintMode(mode);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(valid) << c.name;
    EXPECT_FALSE(reloadedOk) << c.name;
    EXPECT_NE(out.find("Warning"), std::string::npos) << c.name;
    EXPECT_EQ(refused.heightOfGoban, 9) << c.name;
    EXPECT_EQ(refused.nbStones(), 0) << c.name;
    EXPECT_TRUE(reloaded.compare(occupied)) << c.name; // a refused reload leaves the board alone
  }
}

TEST(Key, ReloadKeepsTheMoveCount)
{
  Goban source = diagramBoard(sample9, WHITE);
  Key key = fullKey(source);
  useSize(9, 9);
  Goban target(9, 9);
  target.nbPlayedMoves = 42;
  EXPECT_TRUE(target.reloadByGobanKey(key, true));
  EXPECT_TRUE(target.compare(source));
  EXPECT_EQ(target.moveNumber(), 42);
  EXPECT_EQ(target.getGobanKey(), key);
}

TEST(Key, CompareReportsDifferences)
{
  useSize(9, 9);
  Goban a(9, 9), b(9, 9);
  EXPECT_TRUE(a.compare(b));
  int mode = GoTools::getPrintMode();
  GoTools::setPrintMode(0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(a.compare(Goban(9, 11)));
  std::string silent = ::testing::internal::GetCapturedStderr();
  b.playerColor = WHITE;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(a.compare(b));
  std::string side = ::testing::internal::GetCapturedStderr();
  b.playerColor = BLACK;
  b.gobanState[b.indexOnArray(4, 4)] = BLACK;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(a.compare(&b));
  std::string stone = ::testing::internal::GetCapturedStderr();
  GoTools::setPrintMode(mode);
  EXPECT_EQ(silent, "");
  EXPECT_EQ(side, "playerColor is not the same(1 2)\n");
  EXPECT_EQ(stone.rfind("gobanState is not the same atE5 \n", 0), 0u);
}

TEST(Key, FollowsMovesCapturesKoAndPasses)
{
  // White D5 is in atari; black E5 takes it and leaves a ko at D5.
  Goban goban = diagramBoard({".........", ".........", ".........", "...XO....", "..XO.O...", "...XO....",
                             ".........", ".........", "........."});
  Location capture = goban.indexOnArray(4, 4), koPoint = goban.indexOnArray(4, 3);
  Key before = goban.getGobanKey();

  Key forwarded = before;
  EXPECT_FALSE(goban.forwardGobanKeyIfNoEat(capture, forwarded));
  EXPECT_EQ(forwarded, before); // untouched

  Location quiet = goban.indexOnArray(0, 0);
  ASSERT_TRUE(goban.forwardGobanKeyIfNoEat(quiet, forwarded));
  Goban quietBoard = goban;
  quietBoard.playMoveOnGoban(quiet);
  EXPECT_EQ(forwarded, quietBoard.getGobanKey());
  EXPECT_EQ(forwarded, fullKey(quietBoard));

  goban.playMoveOnGoban(capture);
  ASSERT_EQ(goban.getKoLocation(), koPoint);
  EXPECT_TRUE(goban.gobanKeyUpdated);
  Key afterCapture = goban.getGobanKey();
  EXPECT_EQ(afterCapture, fullKey(goban));
  EXPECT_EQ((afterCapture[0] >> 10) & 0x1ff, (std::uint32_t)koPoint);
  EXPECT_EQ(afterCapture[0] & (1u << 19), 1u << 19); // white to play
  EXPECT_FALSE(goban.isLegal(koPoint));

  // A pass changes only the ko field and the side bit.
  goban.playMoveOnGoban(0);
  Key afterPass = goban.getGobanKey();
  EXPECT_TRUE(goban.gobanKeyUpdated);
  EXPECT_EQ(afterPass, fullKey(goban));
  for (std::size_t i = 1; i < afterPass.size(); i++)
    EXPECT_EQ(afterPass[i], afterCapture[i]);
  EXPECT_EQ(afterPass[0] & ~(0x3ffu << 10), afterCapture[0] & ~(0x3ffu << 10));
  EXPECT_EQ((afterPass[0] >> 10) & 0x3ff, 0u);

  // Boards played out without key maintenance recompute the key when asked.
  Goban playout = goban;
  playout.isGobanKeyMaintained = false;
  playout.playMoveOnGoban(koPoint);
  EXPECT_FALSE(playout.gobanKeyUpdated);
  playout.playMoveOnGoban(0);
  EXPECT_FALSE(playout.gobanKeyUpdated);
  Key recomputed = playout.getGobanKey();
  EXPECT_EQ(recomputed, fullKey(playout));
}
