// 5x5 pattern ratings: the rating rule, learning from a move, the predicted move and the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "knowledge/smallsquarepatternsdb_zk.h"
#include "scratchfolder.h"

namespace Zelk {
namespace {

// Builds an empty size by size board and calls GobanLocation::resize on it before it is used, as
// every board in these tests gets.
Goban emptyBoard(int size)
{
  Goban goban(size, size);
  GobanLocation::resize(goban);
  return goban;
}

// Lays out a pattern file: the count as four bytes, low byte first, then each word as eight bytes,
// low byte first. Casting to uint32_t first makes a count of -1 come out as four 0xFF bytes. In
// these cases a pattern is nine words, so 72 bytes.
std::string bytesOf(const std::vector<std::uint64_t>& words, int headerCount)
{
  std::string bytes;
  for (int i = 0; i < 4; i++)
    bytes += char((std::uint32_t)headerCount >> (8 * i));
  for (std::uint64_t w : words)
    for (int i = 0; i < 8; i++)
      bytes += char(w >> (8 * i));
  return bytes;
}

// Gives the raw bits of a double, so that a rating can sit among the 64-bit words of a file image.
// memcpy is the defined way to reinterpret the bytes.
std::uint64_t bitsOf(double value)
{
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(SquarePatterns, FirstRatedGameBetweenNewPatterns)
{
  Goban goban = emptyBoard(9);
  const Location centre = goban.indexOnArray(4, 4), corner = goban.indexOnArray(0, 0);
  SmallSquarePatternsDB db;
  for (Location unknown : {centre, corner}) {
    // An unknown pattern reports -1 for its rating, its play count and its game count.
    EXPECT_EQ(db.getElo(goban, unknown), -1);
    EXPECT_EQ(db.getNbPlayed(goban, unknown), -1);
    EXPECT_EQ(db.getNbGames(goban, unknown), -1);
  }
  // The played pattern has one game (learnFromMove's step), the other none; both at 1000.
  db.countPattern(goban, centre, true);
  db.addPattern(goban, corner);
  db.updateElo(SmallSquarePatternsDB::getRepresentation(goban, centre),
               SmallSquarePatternsDB::getRepresentation(goban, corner));
  // The winner gains 0.5 * (20 / sqrt(2) + 1) = 0.5 * 15.142 = 7.571, which gives 1007.571. The
  // loser drops 10.5 to 989.5, so the two changes are not equal and opposite.
  EXPECT_NEAR(db.getElo(goban, centre), 1000 + 0.5 * (20 / std::sqrt(2.0) + 1), 1e-9);
  EXPECT_NEAR(db.getElo(goban, centre), 1007.571, 1e-3);
  EXPECT_DOUBLE_EQ(db.getElo(goban, corner), 989.5);
  EXPECT_EQ(db.getNbGames(goban, corner), 1);
  EXPECT_EQ(db.getNbGames(goban, centre), 1);
  EXPECT_EQ(db.getNbPlayed(goban, centre), 1);
  // A stone on a point: countPattern ignores it.
  goban.playMoveOnGoban(centre);
  const int before = db.nbPatterns();
  // The point now holds a stone, so the pattern count must stay as it was.
  db.countPattern(goban, centre, true);
  EXPECT_EQ(db.nbPatterns(), before);
}

TEST(SquarePatterns, ALearnedMoveBeatsEveryOtherPattern)
{
  Goban goban = emptyBoard(9);
  goban.playMoveOnGoban(goban.indexOnArray(2, 2));
  const Location move = goban.indexOnArray(2, 6);
  SmallSquarePatternsDB db;
  // One learned move: its pattern gets one play and one game. Each other empty point's pattern is
  // expected to take a game and lose rating.
  db.learn(goban, move);
  EXPECT_EQ(db.getNbPlayed(goban, move), 1);
  EXPECT_EQ(db.getNbGames(goban, move), 1);
  EXPECT_GT(db.getElo(goban, move), 1000);
  const long long played = SmallSquarePatternsDB::getRepresentation(goban, move);
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      const Location p = goban.indexOnArray(r, c);
      // Occupied points are skipped, and so are points whose representation equals the played one,
      // because they are the same pattern and share its rating.
      if (goban.getStateAt(p) != EMPTY || SmallSquarePatternsDB::getRepresentation(goban, p) == played)
        continue;
      EXPECT_LT(db.getElo(goban, p), 1000) << r << " " << c;
      EXPECT_GE(db.getNbGames(goban, p), 1) << r << " " << c;
      EXPECT_EQ(db.getNbPlayed(goban, p), 0) << r << " " << c;
    }
}

TEST(SquarePatterns, UnknownPatternsPredictTheFarthestPoint)
{
  // -1 divided by a larger distance weight is larger: the first farthest point in row order.
  Goban goban = emptyBoard(9);
  goban.playMoveOnGoban(goban.indexOnArray(1, 1));
  SmallSquarePatternsDB db;
  // With one stone at (1,1), the point farthest from it is the opposite corner.
  EXPECT_EQ(db.chooseMove(goban), goban.indexOnArray(8, 8));
  goban.playMoveOnGoban(goban.indexOnArray(4, 4));
  EXPECT_EQ(db.chooseMove(goban), goban.indexOnArray(0, 0)); // four corners at 8 steps
}

TEST(SquarePatterns, SavedRatingsLoadUnderEveryOrientation)
{
  Goban goban = emptyBoard(9);
  SmallSquarePatternsDB db;
  for (auto [r, c] : {std::pair{2, 2}, {6, 6}, {2, 6}, {6, 3}, {0, 4}}) {
    const Location move = goban.indexOnArray(r, c);
    db.learn(goban, move);
    goban.playMoveOnGoban(move);
  }
  const Testing::ScratchFolder scratch("square_patterns");
  const std::string path = scratch.file("saved");
  ASSERT_TRUE(db.save(path.c_str()));
  // The file is a four-byte count followed by 72 bytes per pattern.
  EXPECT_EQ((long long)std::filesystem::file_size(path), 4 + 72LL * db.nbPatterns());
  // The key 12345 is placed beforehand; its absence afterwards shows that load empties the table
  // before filling it.
  SmallSquarePatternsDB::Ratings ratings = {{12345, 1.0f}};
  std::string why;
  ASSERT_TRUE(SmallSquarePatternsDB::load(path.c_str(), ratings, &why)) << why;
  EXPECT_EQ(ratings.count(12345), 0u);
  // Each saved pattern yields one to eight keys, one per orientation. Symmetric orientations can
  // share a code, so the count can fall below eight per pattern.
  EXPECT_LE((int)ratings.size(), 8 * db.nbPatterns());
  EXPECT_GE((int)ratings.size(), db.nbPatterns());
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      const Location p = goban.indexOnArray(r, c);
      if (goban.getStateAt(p) != EMPTY || db.getElo(goban, p) < 0)
        continue;
      std::vector<unsigned long long> codes;
      goban.pattern5x5CodesAllSymmetries(p, codes);
      for (unsigned long long code : codes) {
        ASSERT_EQ(ratings.count((long long)code), 1u) << r << " " << c;
        // Every orientation code of a rated point must load with that point's rating, narrowed to
        // float.
        EXPECT_FLOAT_EQ(ratings[(long long)code], (float)db.getElo(goban, p));
      }
    }
  std::filesystem::remove(path);
}

TEST(SquarePatterns, UnsoundFilesAreRefusedWithAnEmptyTable)
{
  const std::vector<std::uint64_t> one = {bitsOf(1010.0), 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::uint64_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  struct Case
  {
    const char* what;
    std::string bytes;
    bool accepted;
    size_t keys;
  };
  const std::vector<Case> cases = {
      {"two whole patterns", bytesOf(two, 2), true, 8},
      {"no pattern", bytesOf({}, 0), true, 0},
      {"cut inside the count", bytesOf({}, 0).substr(0, 3), false, 0},
      {"cut inside the second pattern", bytesOf(two, 2).substr(0, 4 + 72 + 40), false, 0},
      {"a count above the patterns", bytesOf(one, 2), false, 0},
      {"a byte beyond the patterns", bytesOf(one, 1) + "x", false, 0},
      {"a negative count", bytesOf({}, -1), false, 0},
      {"a rating that is no number", bytesOf({bitsOf(NAN), 1, 2, 3, 4, 5, 6, 7, 8}, 1), false, 0},
  };
  const Testing::ScratchFolder scratch("square_patterns");
  for (const Case& c : cases) {
    const std::string path = scratch.file("unsound");
    std::ofstream(path, std::ios::binary) << c.bytes;
    // The key 99 is set in advance; each expected size shows that the table is emptied whether the
    // file is accepted or refused.
    SmallSquarePatternsDB::Ratings ratings = {{99, 2.0f}};
    std::string why;
    EXPECT_EQ(SmallSquarePatternsDB::load(path.c_str(), ratings, &why), c.accepted) << c.what;
    EXPECT_EQ(ratings.size(), c.keys) << c.what;
    if (!c.accepted) {
      // Every refusal names the path of the file.
      EXPECT_NE(why.find(path), std::string::npos) << c.what << ": " << why;
    }
    std::filesystem::remove(path);
  }
  SmallSquarePatternsDB::Ratings ratings;
  std::string why;
  EXPECT_FALSE(SmallSquarePatternsDB::load("/nonexistent/zelk/patterns5x5", ratings, &why));
  EXPECT_NE(why.find("/nonexistent/zelk/patterns5x5"), std::string::npos);
  // A save to a folder that does not exist returns false with a "cannot be written" message.
  EXPECT_FALSE(SmallSquarePatternsDB().save("/nonexistent/zelk/patterns5x5", &why));
  EXPECT_NE(why.find("cannot be written"), std::string::npos);
}

} // namespace
} // namespace Zelk
