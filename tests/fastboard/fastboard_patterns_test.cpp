// The built-in pattern tables: their structure, the rows the design fixes, the colour-swap
// symmetry, and that the checked-in generated source is what the generator writes today.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/goban_zk.h"
#include "fastboard/patterntablegenerator_zk.h"
#include "foundations/gotools_zk.h"
#include "fastboardfixture.h"

namespace Zelk::FastBoardTest {
namespace {

// The fixture builds the pattern database once for the whole suite, with FastBoard::initiateByFile
// set to 1 first, so every test reads the same tables.
class PatternTables : public FastBoardFixture
{
protected:
  static void SetUpTestSuite()
  {
    FastBoardFixture::SetUpTestSuite();
    FastBoard::initiateByFile = 1;
    FastBoard::precomputeSimplePatternDatabase();
  }
};

// Each code packs eight fields of two bits, and field k sits at bits 2k and 2k+1.
inline int field(int code, int k) { return (code >> (2 * k)) & 3; }

// The code with white and black exchanged.
int swapColours(int code)
{
  // Fields holding neither colour are kept as they are, so only the stones change.
  int swapped = 0;
  for (int k = 0; k < 8; k++) {
    int f = field(code, k);
    if (f == FB_WHITE)
      f = FB_BLACK;
    else if (f == FB_BLACK)
      f = FB_WHITE;
    swapped |= f << (2 * k);
  }
  return swapped;
}

TEST_F(PatternTables, NeverPlayedEntriesAndOccurringCodes)
{
  const int* table = FastBoard::simplePatternDatabase;
  int minusOne = 0, occurring = 0, eyes = 0;
  // Every entry lies in -1..3, and -1 marks a point never played.
  for (int i = 0; i < FastBoard::patternTableSize; i++) {
    ASSERT_GE(table[i], -1);
    ASSERT_LE(table[i], 3);
    if (table[i] == -1)
      minusOne++;
  }
  // Entry 2*code+side holds the value of that code for that side: eye shapes and codes that cannot
  // occur get -1, and all others get a value of 0 or more.
  for (int code = 0; code < 65536; code++)
    if (PatternTableGenerator::isOccurringCode(code)) {
      occurring++;
      for (int side = 0; side < 2; side++)
        if (PatternTableGenerator::isNeverPlayedEyeShape(code, side)) {
          eyes++;
          EXPECT_EQ(table[2 * code + side], -1);
        } else
          EXPECT_GE(table[2 * code + side], 0) << "code " << code;
    } else {
      EXPECT_EQ(table[2 * code], -1);
      EXPECT_EQ(table[2 * code + 1], -1);
    }
  // The occurring count splits as 3^8 + 4*3^5 + 4*3^3.
  EXPECT_EQ(occurring, 6561 + 972 + 108);
  EXPECT_EQ(eyes, 258);
  // 116048 = 2*(65536 - 7641) + 258, which is both sides of each non-occurring code plus the eye
  // entries, so no other entry is -1.
  EXPECT_EQ(minusOne, 116048);
}

TEST_F(PatternTables, BitOneMeansAnAdjacentOpponentStone)
{
  const int* table = FastBoard::simplePatternDatabase;
  for (int index = 0; index < FastBoard::patternTableSize; index++) {
    if (table[index] < 0)
      continue;
    // The index splits back into code and side, and only the four fields 0..3 count as adjacent.
    const int code = index >> 1, side = index & 1;
    bool opponentAdjacent = false;
    for (int k = 0; k < 4; k++)
      if (field(code, k) == 1 - side)
        opponentAdjacent = true;
    ASSERT_EQ((table[index] & 2) != 0, opponentAdjacent) << "index " << index;
  }
}

TEST_F(PatternTables, ColourSwapWithSideSwapGivesTheSameValue)
{
  const int* table = FastBoard::simplePatternDatabase;
  // For example, index 1 (all white, black to move) and 43690 (all black, white to move) both hold
  // 2 in FixedRows.
  for (int code = 0; code < 65536; code++)
    for (int side = 0; side < 2; side++)
      ASSERT_EQ(table[2 * code + side], table[2 * swapColours(code) + 1 - side]) << "code " << code;
}

TEST_F(PatternTables, FixedRows)
{
  struct Row
  {
    const char* what;
    int index, value;
  };
  // Indexes are 2*code+side, so each even index is the white-to-move entry and the next odd one is
  // the same code with black to move, e.g. 87380 and 87381.
  const Row rows[] = {
      {"all eight empty, white to move", 87380, 0},
      {"all eight empty, black to move", 87381, 0},
      {"all eight white, white to move (own eye)", 0, -1},
      {"all eight white, black to move", 1, 2},
      {"all eight black, white to move", 43690, 2},
      {"all eight black, black to move (own eye)", 43691, -1},
      {"top edge", 89948, 0},
      {"top edge", 89949, 0},
      {"top-left corner", 98142, 0},
      {"top-left corner", 98143, 0},
      {"only N on the border does not occur", 87388, -1},
      {"only N on the border does not occur", 87389, -1},
      {"only NE on the border does not occur", 87893, -1},
      {"white on the left, white to move", 87376, 0},
      {"white on the left, black to move", 87377, 2},
      {"N white, NW black, white to move", 85316, 1},
      {"N white, NW black, black to move", 85317, 3},
      {"black left and right, white up and down, black to move", 87075, 3},
      {"black on the four sides, empty diagonals, black to move", 87211, -1},
      {"the same shape, white to move", 87210, -1},
      {"cut with the white string not in atari, white to move", 83274, 3},
      {"cut with the white string not in atari, black to move", 83275, 1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FastBoard::simplePatternDatabase[row.index], row.value) << row.what;
}

TEST_F(PatternTables, NeighbourTableAndZeroTable)
{
  const int rows[][2] = {{0, 64}, {85, 72}, {170, 4}, {255, 72}, {256, 8}, {341, 0}, {426, 4}, {511, 8}};
  for (auto& row : rows)
    EXPECT_EQ(FastBoard::precomputedValues4[row[0]], row[1]) << "entry " << row[0];
  // The loaded table must equal a fresh computation entry for entry, and precomputedValues comes
  // back all zero.
  int computed[512];
  FastBoard::computePrecomputedValues4(computed);
  for (int i = 0; i < 512; i++)
    ASSERT_EQ(FastBoard::precomputedValues4[i], computed[i]);
  for (int i = 0; i < FastBoard::patternTableSize; i++)
    ASSERT_EQ(FastBoard::precomputedValues[i], 0);
}

TEST_F(PatternTables, FillWritesEveryEntry)
{
  // Poisoned tables are fully overwritten with the same contents.
  std::vector<int> spd(FastBoard::patternTableSize, 77), pv(FastBoard::patternTableSize, 77), pv4(512, 77);
  // The 77 fill would survive in any entry the loader skipped.
  FastBoard::initiateSimplePatternDatabaseFromFile(pv.data(), pv4.data(), spd.data());
  for (int i = 0; i < FastBoard::patternTableSize; i++) {
    ASSERT_EQ(spd[i], FastBoard::simplePatternDatabase[i]);
    ASSERT_EQ(pv[i], 0);
  }
  for (int i = 0; i < 512; i++)
    ASSERT_EQ(pv4[i], FastBoard::precomputedValues4[i]);
}

// The fast board's table agrees with the Goban's own value on positions of real play.
TEST_F(PatternTables, AgreesWithTheGobanDuringPlay)
{
  GoTools::srand(11);
  FBS_handler::changeSize(9);
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  FastBoard board;
  for (int game = 0; game < 30; game++) {
    goban.clearGoban();
    FastBoard::initiateFromGoban(board, goban);
    for (int move = 0; move < 120; move++) {
      // Every free point with a playable table entry is checked against the Goban's own rule
      // before each move.
      for (int i = 0; i < board.freeListSize; i++) {
        const Location p = board.freeLocations[i];
        const int v = FastBoard::simplePatternDatabase[board.getNumPattern(p)];
        if (v < 0)
          continue;
        const int rule = goban.simplePatternValue(p);
        // Only the cut test's atari condition may make the table differ from the rule.
        if (v != rule) {
          ASSERT_EQ(v ^ rule, 1) << "point " << p;
        }
      }
      // The fast board picks and plays the move, and the Goban replays it so both hold the same
      // position for the next check.
      const Location p = board.playOneMode3(100, 0);
      ASSERT_TRUE(goban.playMoveOnGoban(p));
    }
  }
}

// The checked-in generated source is exactly what the generator writes now.
TEST_F(PatternTables, CheckedInSourceIsRegenerated)
{
  // ZELK_SOURCE_DIR locates the source tree, so the test reads the file as it is checked in.
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/src/fastboard/fastboardpatterns_zk.cpp");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string generated = PatternTableGenerator::generateSource();
  // Comparing with == keeps a mismatch from printing both whole sources; the message names the
  // regeneration step instead.
  EXPECT_TRUE(text.str() == generated)
      << "src/fastboard/fastboardpatterns_zk.cpp is stale: run generate_pattern_tables";
}

} // namespace
} // namespace Zelk::FastBoardTest
