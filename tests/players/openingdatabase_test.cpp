// Opening book: canonical keys over the eight symmetries, the text file, the move choice, estimates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "players/goplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "players_fixture.h"
#include "scratchfolder.h"

using namespace Zelk;

namespace {

using PlayersFixture::Key;
using PlayersFixture::keyOfDiagram;

// Builds the Goban straight from the key that keyOfDiagram makes from text rows; whiteToPlay sets
// the side to move in that key.
Goban boardOfDiagram(const std::vector<std::string>& rows, bool whiteToPlay = false)
{
  return Goban(keyOfDiagram(rows, whiteToPlay));
}

using PlayersFixture::at;

// Image of (row, column) under r quarter turns then m mirrors, computed on coordinates.
Location imageOf(int row, int column, int r, bool m, int size = 9)
{
  // Each quarter turn maps (row, column) to (size-1-column, row); on 9x9, B2 at (7, 1) becomes (7,
  // 7) after one turn.
  for (int i = 0; i < r; i++) {
    const int nr = size - 1 - column, nc = row;
    row = nr;
    column = nc;
  }
  // The mirror flips the row after all the turns; with r = 1 and m set, (7, 1) goes to (7, 7) and
  // then to (1, 7).
  if (m)
    row = size - 1 - row;
  return at(row, column, size);
}

// Builds the same image through the board's own key transforms, turning r times and then
// mirroring, so the tests can compare the key transforms with imageOf's coordinate map.
Goban imageBoard(const Goban& board, int r, bool m)
{
  Goban work(board.getGobanKey());
  for (int i = 0; i < r; i++)
    work = Goban(work.getRotatedGobanKey());
  if (m)
    work = Goban(work.getMirroredGobanKey());
  return work;
}

class BookTest : public ::testing::Test {
protected:
  // Before each test the location and bitmap geometry is set to 9x9, and minimumDatabaseUse is set
  // to 20, the threshold the move-choice cases are built around.
  void SetUp() override
  {
    Goban geometry(9, 9);
    GobanLocation::resize(geometry);
    GobanBitmap::initiate(geometry);
    minimumDatabaseUse = 20;
  }
  // All files live in the fixture's scratch folder.
  std::string path(const std::string& name) const { return scratch.file(name); }
  void writeFile(const std::string& name, const std::string& text) const
  {
    std::ofstream(path(name)) << text;
  }

  const Testing::ScratchFolder scratch{"book"};
  const std::filesystem::path dir{scratch.path()};
};

// An asymmetric position with black to play.
const std::vector<std::string> kAsymmetric = {
    ".........",
    ".........",
    "..X......",
    ".........",
    "...O.....",
    ".........",
    "......X..",
    "......O..",
    ".........",
};

} // namespace

TEST_F(BookTest, AllEightImagesShareOneEntryAndTheChoiceFollowsTheImage)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  // Built for 19x19: moves are still mapped with the queried position's own size.
  Database3 book(19, false);
  // Each image adds 5 wins of its image of E3 (row 6, column 4) and 1 loss of its image of B2.
  for (int r = 0; r < 4; r++)
    for (int m = 0; m < 2; m++) {
      const Goban image = imageBoard(start, r, m);
      ASSERT_TRUE(book.addValues(image, imageOf(6, 4, r, m), 5, 0, false, true));
      ASSERT_TRUE(book.addValues(image, imageOf(7, 1, r, m), 0, 1, false, true));
    }
  // All eight images fall on one canonical position, and the E3 and B2 images each fall on one
  // move, so the book holds one position with two moves.
  EXPECT_EQ(book.nbGobans, 1);
  EXPECT_EQ(book.values.size(), 2u);

  for (int r = 0; r < 4; r++)
    for (int m = 0; m < 2; m++) {
      SCOPED_TRACE(testing::Message() << "rotation " << r << " mirror " << m);
      const Goban image = imageBoard(start, r, m);
      double wins, losses;
      // Every image reads the sums: 8 images times 5 wins gives 40 wins and no losses for E3.
      EXPECT_DOUBLE_EQ(book.getValuesOfMove(image, imageOf(6, 4, r, m), wins, losses), 1.0);
      EXPECT_EQ(wins, 40);
      EXPECT_EQ(losses, 0);
      EXPECT_TRUE(book.isInDatabase(image));
      // Representatives count every game stored at the position: 40 for E3 plus 8 losses for B2
      // gives 48.
      EXPECT_EQ(book.nbRepresentativesOfGobanInDatabase(image), 48);
      Location move = PASSMOVE;
      ASSERT_TRUE(book.chooseMove(image, move, nullptr, false, false));
      // The chosen move is mapped back into the orientation of the board asked about.
      EXPECT_EQ(move, imageOf(6, 4, r, m));
    }
}

TEST_F(BookTest, CanonicalKeyIsTheSmallestImage)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  Database3 book(9, false);
  int rotation;
  bool mirror;
  // canonicalKey returns the image key no other image undercuts under Key's operator<, and reports
  // the rotation and mirror that produce it.
  const Key canonical = book.canonicalKey(start, rotation, mirror);
  for (int r = 0; r < 4; r++)
    for (int m = 0; m < 2; m++)
      EXPECT_FALSE(imageBoard(start, r, m).getGobanKey() < canonical);
  EXPECT_EQ(imageBoard(start, rotation, mirror).getGobanKey(), canonical);
  // The point maps agree with the transform reported.
  const Location move = at(6, 4);
  // toCanonicalLocation and fromCanonicalLocation undo each other for the reported transform, and
  // agree with imageOf.
  EXPECT_EQ(Database3::toCanonicalLocation(start, move, rotation, mirror), imageOf(6, 4, rotation, mirror));
  EXPECT_EQ(Database3::fromCanonicalLocation(start, imageOf(6, 4, rotation, mirror), rotation, mirror), move);

  // The side to move is part of the key.
  int r2;
  bool m2;
  // The same stones with white to play give a different canonical key.
  EXPECT_NE(book.canonicalKey(boardOfDiagram(kAsymmetric, true), r2, m2), canonical);
}

TEST_F(BookTest, EmptyBoardCornerMovesShareOnePoint)
{
  const Goban empty(9, 9);
  Database3 book(9, false);
  int rotation;
  bool mirror;
  // The empty board is already its own smallest image, reached with no turn and no mirror.
  EXPECT_EQ(book.canonicalKey(empty, rotation, mirror), empty.getGobanKey());
  EXPECT_EQ(rotation, 0);
  EXPECT_FALSE(mirror);
  // The four corner points are images of one another on the empty board, so they add to one stored
  // move.
  for (Location corner : {at(2, 2), at(2, 6), at(6, 2), at(6, 6)})
    ASSERT_TRUE(book.addValues(empty, corner, 1, 1, false, true));
  ASSERT_EQ(book.values.size(), 1u);
  std::vector<Key> keys;
  std::vector<Location> moves;
  book.getAllEntries(keys, moves);
  ASSERT_EQ(moves.size(), 1u);
  // The stored move is the corner in canonical orientation, at(2, 2), and its wins are 4, one per
  // addition.
  EXPECT_EQ(moves[0], at(2, 2));  // the smallest of the eight images
  EXPECT_EQ(book.values[0][0], 4);
}

TEST_F(BookTest, AddingRefusesSmallTotalsAndIllegalMoves)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  Database3 book(9, false);
  // Win and loss totals of 1.5 are refused and create no position; totals of 2 are accepted.
  EXPECT_FALSE(book.addValues(start.getGobanKey(), at(0, 0), 1.0, 0.5, 0, 0, true));
  EXPECT_EQ(book.nbGobans, 0);
  EXPECT_TRUE(book.values.empty());
  EXPECT_TRUE(book.addValues(start.getGobanKey(), at(0, 0), 1.0, 1.0, 0, 0, true));
  EXPECT_EQ(book.nbGobans, 1);

  // C7 holds a stone: refused with the legality check, nothing created.
  Database3 other(9, false);
  // With the Goban overload and the check on, a move onto an occupied point is refused and nothing
  // is created.
  EXPECT_FALSE(other.addValues(start, at(2, 2), 3, 3, false, true));
  EXPECT_EQ(other.nbGobans, 0);
  EXPECT_TRUE(other.values.empty());

  double wins = 7, losses = 7;
  // Asking about a pair that is not stored returns 0, sets wins and losses to 0 and still creates
  // nothing.
  EXPECT_EQ(other.valueForThisMove(start.getGobanKey(), at(0, 0), wins, losses), 0);
  EXPECT_EQ(wins, 0);
  EXPECT_EQ(losses, 0);
  EXPECT_EQ(other.nbGobans, 0);

  book.clear();
  // After clear, getOrCreateIndex creates the position again and gives it index 0.
  EXPECT_EQ(book.getOrCreateIndex(start.getGobanKey(), at(1, 1)), 0);
  EXPECT_EQ(book.nbGobans, 1);
}

TEST_F(BookTest, RepresentativesIgnorePassAndTruncate)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  Database3 book(9, false);
  int rotation;
  bool mirror;
  const Key key = book.canonicalKey(start, rotation, mirror);
  // These additions skip the check, so the pass is stored too.
  book.addValues(key, PASSMOVE, 50, 50, 0, 0, false);
  book.addValues(key, at(0, 0), 4.9, 3.0, 0, 0, false);
  // The pass's 100 games are left out and the other move's 4.9 + 3.0 = 7.9 is cut down to 7.
  EXPECT_EQ(book.nbRepresentativesOfGobanInDatabase(start), 7);
  std::vector<Key> keys;
  std::vector<Location> moves;
  book.getAllEntries(keys, moves);
  EXPECT_EQ(moves.size(), 2u);  // the pass is listed
  Database3 empty(9, false);
  // getAllEntries empties its output vectors first: the keys and moves from the earlier book are
  // gone.
  empty.getAllEntries(keys, moves);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(moves.empty());
}

// ---------------------------------------------------------------------------------------------
// move choice

TEST_F(BookTest, ChooseMoveThresholdsAndScores)
{
  struct Stored {
    Location move;
    double wins, losses;
  };
  struct Case {
    const char* name;
    std::vector<Stored> stored;
    bool pessimistic;
    bool result;
    Location move;  // expected move (PASSMOVE when the result is false and move is set to pass)
    double value;   // expected value when written
    bool valueWritten;
  };
  const Location a = at(0, 0), b = at(8, 8), c7 = at(2, 2);
  // Scores are wins/total + 1/sqrt(total+1) when optimistic and wins/total - 10/sqrt(total+1) when
  // pessimistic; the threshold of 20 is compared with the position's total, so a 4-game move can
  // win beside an 80-game one. Optimistic gives a 1.197 against 0.861; pessimistic gives b -0.361
  // against -3.72. For 20 wins and 4 losses the pessimistic score is 0.833 - 2 = -1.17, below -1,
  // so the call fails, sets pass and writes -1.
  const std::vector<Case> cases = {
      {"total 20 is not above the threshold", {{a, 15, 5}}, false, false, 1234, 0, false},
      {"total 21 is used", {{a, 16, 5}}, false, true, a, 16.0 / 21 + 1 / std::sqrt(22.0), true},
      {"optimistic prefers the young move", {{a, 3, 1}, {b, 60, 20}}, false, true, a, 0.75 + 1 / std::sqrt(5.0), true},
      {"pessimistic prefers the experienced move", {{a, 3, 1}, {b, 60, 20}}, true, true, b,
       0.75 - 10 / std::sqrt(81.0), true},
      {"pessimistic below -1 gives pass", {{a, 20, 4}}, true, false, PASSMOVE, -1.0, true},
      {"pessimistic 30/10", {{a, 30, 10}}, true, true, a, 0.75 - 10 / std::sqrt(41.0), true},
      {"a pass only has total 0", {{PASSMOVE, 100, 0}}, false, false, 1234, 0, false},
      {"an occupied point is not proposed", {{c7, 100, 0}}, false, false, 1234, 0, false},
  };
  // An asymmetric position keeps the stored orientation equal to the real one when it is canonical.
  const Goban start = boardOfDiagram(kAsymmetric);
  // Each case uses a fresh book, and moves are stored through toCanonicalLocation so the expected
  // moves stay in the board's own orientation.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Database3 book(9, false);
    int rotation;
    bool mirror;
    const Key key = book.canonicalKey(start, rotation, mirror);
    for (const Stored& s : test.stored)
      book.addValues(key, Database3::toCanonicalLocation(start, s.move, rotation, mirror), s.wins, s.losses, 0, 0,
                     false);
    // Starting values 1234 and 99 show whether the call wrote move and value.
    Location move = 1234;
    double value = 99;
    EXPECT_EQ(book.chooseMove(start, move, &value, false, test.pessimistic), test.result);
    EXPECT_EQ(move, test.move);
    if (test.valueWritten)
      EXPECT_NEAR(value, test.value, 1e-9);
    else
      EXPECT_EQ(value, 99);
  }
}

TEST_F(BookTest, ChooseMoveOnAnUnknownPositionOrEmptyBook)
{
  Database3 book(9, false);
  Location move = 77;
  // An unknown position returns false, also once the book holds another position, and move stays
  // 77.
  EXPECT_FALSE(book.chooseMove(boardOfDiagram(kAsymmetric), move, nullptr, true, true));
  book.addValues(Goban(9, 9), at(4, 4), 100, 0, false, true);
  EXPECT_FALSE(book.chooseMove(boardOfDiagram(kAsymmetric), move, nullptr, true, true));
  EXPECT_EQ(move, 77);
}

TEST_F(BookTest, RandomRulesActAlwaysFromTotal200AndNeverOnPassOnly)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  Database3 book(9, false);
  book.addValues(start, at(0, 0), 150, 50, false, true);
  book.addValues(start, at(8, 0), 1, 1, false, true);
  for (int i = 0; i < 20; i++) {
    Location move = PASSMOVE;
    // With no exploration term UCT takes the better ratio, 150/200 = 0.75 against 1/2.
    ASSERT_TRUE(book.chooseAMoveWithUCT(start, move, 0.0));
    EXPECT_EQ(move, at(0, 0));
    ASSERT_TRUE(book.chooseAMoveRandomly(start, move, false));
    EXPECT_TRUE(move == at(0, 0) || move == at(8, 0));
    // With useBest: the optimistic best, 150/200 + 1/sqrt(201) against 1/2 + 1/sqrt(3).
    ASSERT_TRUE(book.chooseAMoveRandomly(start, move, true));
    EXPECT_EQ(move, at(8, 0));
  }
  Database3 passOnly(9, false);
  passOnly.addValues(start, PASSMOVE, 500, 0, false, true);
  Location move = PASSMOVE;
  // A position whose only stored move is a pass gives neither rule a move to play.
  EXPECT_FALSE(passOnly.chooseAMoveWithUCT(start, move, 1.0));
  EXPECT_FALSE(passOnly.chooseAMoveRandomly(start, move, false));
}

// ---------------------------------------------------------------------------------------------
// file

TEST_F(BookTest, SaveAndLoadRoundTripKeepsHighWords)
{
  // White on the 21st point (row 2, column 2) is digit 19 of word 1: 2 x 3^19 >= 2^31.
  const Key key = keyOfDiagram({".........", ".........", "..O......", ".........", ".........", ".........",
                                ".........", ".........", "........."},
                               false);
  // The key's second word uses its top bit, so the round trip must keep words past the signed
  // 32-bit range.
  ASSERT_GE(key[1], 1u << 31);
  Database3 book(9, false);
  book.addValues(key, at(4, 4), 12, 3, 0, 0, false);
  book.addValues(key, PASSMOVE, 2, 0, 0, 0, false);
  // Adding with the check off keeps this total of 1.5, but the reader drops it, so the loaded book
  // has one position.
  book.addValues(Goban(9, 9).getGobanKey(), at(2, 2), 1, 0.5, 0, 0, false);  // total 1.5: not kept by the reader
  ASSERT_TRUE(book.saveToFile(path("book").c_str(), true));

  Database3 loaded(19, false);
  ASSERT_TRUE(loaded.loadFromFile(path("book"), false));
  // The loaded book takes its size from the file, not from the 19 given to the constructor.
  EXPECT_EQ(loaded.gobanSize, 9);
  EXPECT_EQ(loaded.nbGobans, 1);
  double wins, losses;
  loaded.valueForThisMove(key, at(4, 4), wins, losses);
  EXPECT_EQ(wins, 12);
  EXPECT_EQ(losses, 3);
  EXPECT_TRUE(loaded.isMoveInDatabase(key, PASSMOVE));
  EXPECT_FALSE(loaded.isMoveInDatabase(Goban(9, 9).getGobanKey(), at(2, 2)));
}

TEST_F(BookTest, AppendingSumsAndStartsAMissingFileWithItsSize)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  Database3 book(9, false);
  book.addValues(start, at(0, 0), 10, 5, false, true);
  // With append mode, a missing file is created with the size line; the second save adds the same
  // counts, so the load reads 20 and 10.
  ASSERT_TRUE(book.saveToFile(path("appended").c_str(), false));  // missing file
  ASSERT_TRUE(book.saveToFile(path("appended").c_str(), false));
  Database3 loaded(9, false);
  ASSERT_TRUE(loaded.loadFromFile(path("appended"), false));
  double wins, losses;
  loaded.getValuesOfMove(start, at(0, 0), wins, losses);
  EXPECT_EQ(wins, 20);
  EXPECT_EQ(losses, 10);

  writeFile("empty", "");
  // Appending to an empty file also writes the size first, so the result loads.
  ASSERT_TRUE(book.saveToFile(path("empty").c_str(), false));
  EXPECT_TRUE(loaded.loadFromFile(path("empty"), false));
  EXPECT_EQ(loaded.nbGobans, 1);

  Database3 nothing(9, false);
  // Saving an empty book fails and creates no file; a path in a folder that does not exist also
  // fails.
  EXPECT_FALSE(nothing.saveToFile(path("never").c_str(), true));
  EXPECT_FALSE(std::filesystem::exists(path("never")));
  EXPECT_FALSE(book.saveToFile((dir / "no" / "such" / "dir").string().c_str(), true));
}

TEST_F(BookTest, OldFormatStoresCanonicalAndDropsIllegalMoves)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  const Goban turned = imageBoard(start, 1, true);
  std::string text = "9\n";
  // Writes each key word through int, so high words appear as negative numbers in the file.
  auto record = [](const Key& key, Location move, const char* counts) {
    std::string line;
    for (std::uint32_t w : key)
      line += std::to_string(int(w)) + " ";
    return line + std::to_string(move) + " " + counts + "\n";
  };
  text += record(turned.getGobanKey(), imageOf(6, 4, 1, true), "6.000000 2.000000");
  // This record's move falls on the image of C7, which holds a stone, so the loader drops it and
  // one position with one move remains.
  text += record(turned.getGobanKey(), imageOf(2, 2, 1, true), "6.000000 2.000000");  // occupied
  writeFile("old", text);
  // The records are keyed by a turned and mirrored board; the loader stores them canonically, so
  // the start board finds E3's counts at at(6, 4).
  Database3 book(9, true);
  ASSERT_TRUE(book.loadFromFile(path("old"), false));
  EXPECT_EQ(book.nbGobans, 1);
  double wins, losses;
  book.getValuesOfMove(start, at(6, 4), wins, losses);
  EXPECT_EQ(wins, 6);
  EXPECT_EQ(losses, 2);
}

TEST_F(BookTest, MalformedFilesAreRefusedOrSkippedWithoutCrash)
{
  const std::string good = "297 0 0 0 0 41 3.0 1.0\n";  // empty board, move at row 2, column 7
  const std::string size = "9\n";
  struct Case {
    const char* name;
    std::string text;
    bool result;       // read whole
    int entries;       // entries kept
    std::string fault; // what the report names, "" when read whole
  };
  // Some faults stop the read; others drop one record and let reading go on. Faults on the border,
  // beyond the board, negative, nan or infinite drop only that record, so a later good record is
  // still kept. Unreadable text where a record starts ends reading, keeping only what came before.
  // Totals under 2 or of 0 are skipped without making the read partial, and the same pair twice
  // sums into one entry.
  const std::vector<Case> cases = {
      {"empty file", "", false, 0, "no board size at the head of the file"},
      {"size 0", "0\n", false, 0, "line 1: the board size \"0\" is no number from 1 to 19"},
      {"size above 19", "21\n" + good, false, 0, "line 1: the board size \"21\""},
      {"size is text", "nine\n", false, 0, "line 1: the board size \"nine\""},
      {"size only", size, true, 0, ""},
      {"one good record", size + good, true, 1, ""},
      {"cut short after a key word", size + good + "297 0 0", false, 1, "line 3: record cut short"},
      {"cut short before the counts", size + good + "297 0 0 0 0 50 ", false, 1, "line 3: record cut short"},
      {"text inside a record", size + good + "297 0 x 0 0 50 2 2\n", false, 1,
       "line 3: unreadable text \"x\" in a record"},
      {"overlong token", size + good + "297 0 " + std::string(5000, '1') + " 0 0 50 2 2\n" + good, false, 1,
       "line 3: key word 1111"},
      {"move on the border dropped", size + "297 0 0 0 0 5 3 3\n" + good, false, 1,
       "line 2: move 5 is no point of the 9x9 board"},
      {"move beyond the board dropped", size + "297 0 0 0 0 99999 3 3\n" + good, false, 1, "line 2: move 99999"},
      {"negative move dropped", size + "297 0 0 0 0 -12 3 3\n" + good, false, 1, "line 2: move -12"},
      {"negative count dropped", size + "297 0 0 0 0 50 -1 3\n" + good, false, 1,
       "line 2: count -1 is out of range"},
      {"nan count dropped", size + "297 0 0 0 0 50 nan 3\n" + good, false, 1, "line 2: count nan"},
      {"infinite count dropped", size + "297 0 0 0 0 50 inf 3\n" + good, false, 1, "line 2: count inf"},
      {"count past the float range dropped", size + good + "297 0 0 0 0 50 3 1e39\n", false, 1,
       "line 3: count 1e39 is out of range"},
      {"counts summed past the float range", size + "297 0 0 0 0 50 3e38 1\n297 0 0 0 0 50 3e38 1\n", false, 1,
       "line 3: the counts summed with earlier records would pass 3.4e38"},
      {"key of another size dropped", size + "627 0 0 0 0 50 3 3\n" + good, false, 1, "line 2: bad position key"},
      {"base-3 word too large dropped", size + "297 3486784401 0 0 0 50 3 3\n" + good, false, 1,
       "line 2: bad position key"},
      {"ko point on the border dropped", size + std::to_string(297 + 1024 * 5) + " 0 0 0 0 50 3 3\n" + good, false,
       1, "line 2: bad position key"},
      {"total below 2 not kept", size + "297 0 0 0 0 50 1.0 0.0\n" + good, true, 1, ""},
      {"zero total skipped", size + "297 0 0 0 0 50 0 0\n" + good, true, 1, ""},
      {"text where a record starts", size + good + "garbage\n" + good, false, 1,
       "line 3: unreadable text \"garbage\" where a record starts"},
      {"same pair twice sums", size + good + good, true, 1, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    writeFile("bad", test.text);
    Database3 book(9, false);
    OpeningFileReport report;
    EXPECT_EQ(book.loadFromFile(path("bad"), false, false, &report), test.result);
    EXPECT_EQ(int(book.values.size()), test.entries);
    EXPECT_EQ(report.whole, test.result);
    if (!test.fault.empty()) {
      // Faults tied to a line are printed as "bad line N: ..." and faults of the whole file as
      // "bad: ...", so the separator is picked from the fault text.
      EXPECT_NE(report.describe("bad").find("bad" + std::string(test.fault[0] == 'l' ? " " : ": ") + test.fault),
                std::string::npos)
          << report.describe("bad");
    }
    // A generation mode keeping single games still never keeps a record of no game.
    Database3 generation(9, false);
    // The third argument selects the mode of the comment above; even then every kept record has a
    // positive total.
    generation.loadFromFile(path("bad"), false, true);
    for (const std::vector<double>& counts : generation.values)
      EXPECT_GT(counts[0] + counts[1], 0.0);
  }
  Database3 book(9, false);
  EXPECT_FALSE(book.loadFromFile(path("missing"), false));
  // A 13x13 book while the board is 9x9.
  writeFile("other", "13\n429 0 0 0 0 0 0 0 0 0 50 3 3\n");
  OpeningFileReport report;
  // A 13x13 book is refused on a 9x9 board, and the book keeps size 9 with no positions.
  EXPECT_FALSE(book.loadFromFile(path("other"), false, false, &report));
  EXPECT_EQ(report.describe("other"), "other line 1: holds 13x13 positions, the board is 9x9");
  EXPECT_EQ(book.gobanSize, 9);
  EXPECT_EQ(book.nbGobans, 0);
}

TEST_F(BookTest, CountsThatAFileCannotHoldAreNeitherAddedNorWritten)
{
  const Key empty = Goban(9, 9).getGobanKey();
  Database3 book(9, false);
  ASSERT_TRUE(book.addValues(empty, at(2, 2), 3e38, 1, 0, 0, false));
  // A second 3e38 would sum past the float range, so it is refused and the count stays 3e38.
  EXPECT_FALSE(book.addValues(empty, at(2, 2), 3e38, 1, 0, 0, false));
  EXPECT_EQ(book.values[0][0], 3e38);
  ASSERT_TRUE(book.saveToFile(path("book").c_str(), true));
  Database3 loaded(9, false);
  ASSERT_TRUE(loaded.loadFromFile(path("book"), false));
  // The file holds the count at float precision, so it is compared as a float.
  EXPECT_FLOAT_EQ(float(loaded.values[0][0]), 3e38f);

  // A count past the range set by hand: the book is not written and the old file stays.
  const std::string before = [&] {
    std::ifstream in(path("book"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  book.values[0][0] = 6e38;
  // With a count past the float range the save fails before touching the file, whose text matches
  // what it held before.
  EXPECT_FALSE(book.saveToFile(path("book").c_str(), true));
  std::ifstream in(path("book"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

// ---------------------------------------------------------------------------------------------
// estimates

TEST_F(BookTest, EstimateOfALeafAndOfItsFather)
{
  const Goban empty(9, 9);
  Goban after(9, 9);
  after.playMoveOnGoban(at(4, 4));
  Database3 book(9, false);
  // This move's ratio is 3/4 = 0.75, and the position after it is a stored leaf.
  book.addValues(empty, at(4, 4), 3, 1, false, true);  // v = 0.75
  book.addValues(after, at(2, 2), 1, 1, false, true);  // a stored leaf
  Database3::KeyValues values, weights;
  int rotation;
  bool mirror;
  const double lambda = 2.0;
  const double root = book.computePositionEstimates(lambda, 0.5, book.canonicalKey(empty, rotation, mirror), values,
                                                    weights);
  const Key leaf = book.canonicalKey(after, rotation, mirror);
  EXPECT_DOUBLE_EQ(values[leaf], 0.75);
  EXPECT_DOUBLE_EQ(weights[leaf], 1.0);
  // A leaf takes the ratio of the move leading to it, weight 1; the root blends the prior 0.5 with
  // lambda times that value, (0.5 + 2 × 0.75) / 3 = 0.667, with weight 1 + lambda = 3.
  EXPECT_DOUBLE_EQ(root, (0.5 + lambda * 0.75) / (1 + lambda));
  EXPECT_DOUBLE_EQ(weights[book.canonicalKey(empty, rotation, mirror)], 1 + lambda);
}

TEST_F(BookTest, EstimateEndsOnACycleOfStoredPasses)
{
  // Two passes return to the same position: black to play -> white to play -> black to play.
  const Goban black = boardOfDiagram(kAsymmetric, false);
  const Goban white = boardOfDiagram(kAsymmetric, true);
  Database3 book(9, false);
  book.addValues(black, PASSMOVE, 2, 2, false, true);
  book.addValues(white, PASSMOVE, 4, 0, false, true);
  Database3::KeyValues values, weights;
  int rotation;
  bool mirror;
  // The two stored passes lead back and forth between the same two positions; the estimate still
  // ends with a finite value and visits each position once.
  const double v = book.computePositionEstimates(1.0, 0.5, book.canonicalKey(black, rotation, mirror), values, weights);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(values.size(), 2u);
  Database3::KeyMarks marks;
  // Marking from the same start also reaches each position of the cycle exactly once.
  book.iterativeMarkPositions(book.canonicalKey(black, rotation, mirror), marks);
  EXPECT_EQ(marks.size(), 2u);
}

TEST_F(BookTest, ExportWritesOneGamePerPositionAndTheScores)
{
  const Goban empty(9, 9);
  Goban after(9, 9);
  after.playMoveOnGoban(at(4, 4));
  Database3 book(9, false);
  book.addValues(empty, at(4, 4), 3, 1, false, true);
  book.addValues(after, at(2, 2), 1, 1, false, true);
  // Four stored positions: the empty board, the leaf after the center move, and the two sides of
  // the pass cycle.
  book.addValues(boardOfDiagram(kAsymmetric), PASSMOVE, 2, 2, false, true);
  book.addValues(boardOfDiagram(kAsymmetric, true), PASSMOVE, 2, 2, false, true);  // a cycle of passes
  const std::string prefix = path("export");
  std::string why;
  EXPECT_TRUE(book.saveToSGF(prefix.c_str(), 1.0, why)) << why;
  std::ifstream scores(prefix + ".scores");
  std::vector<std::pair<double, int>> lines;
  double value;
  int stones;
  while (scores >> value >> stones)
    lines.push_back({value, stones});
  // One scores line per position, read as value and stone count.
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; i++) {
    char name[16];
    // Games are named prefix plus a five-digit index; the i-th game must carry the i-th scores
    // line's value and stone count.
    std::snprintf(name, sizeof name, "%05i.sgf", i);
    std::ifstream game(prefix + name);
    ASSERT_TRUE(game.good()) << name;
    const std::string text((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>());
    char expected[64];
    std::snprintf(expected, sizeof expected, "value=%f;nbStones=%i", lines[i].first, lines[i].second);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
  Database3 empty9(9, false);
  // An empty book exports successfully but writes no scores file.
  EXPECT_TRUE(empty9.saveToSGF(path("none").c_str(), 1.0, why));
  EXPECT_FALSE(std::filesystem::exists(path("none") + ".scores"));
}

namespace {

// A player whose search always passes, so any other move in these tests comes from its book.
class BookOnlyPlayer : public GoPlayer {
public:
  Location generateOneMove(const Goban&, double) override { return PASSMOVE; }
  GoPlayer* clone() const override { return new BookOnlyPlayer(*this); }
  std::string getName() const override { return "BookOnlyPlayer"; }
};

} // namespace

TEST_F(BookTest, ThePlayerSkipsABookMoveThatRepeatsAPosition)
{
  const Goban start = boardOfDiagram(kAsymmetric);
  BookOnlyPlayer player;
  player.openingDatabase.addValues(start, at(6, 4), 100, 0, false, true);
  Location move = PASSMOVE;
  // With no history the book move is taken.
  ASSERT_TRUE(player.chooseOpeningMove(start, move, nullptr));
  EXPECT_EQ(move, at(6, 4));

  Goban after(start);
  after.playMoveOnGoban(at(6, 4));
  player.addHistoryGoban(after);
  move = PASSMOVE;
  // Once the position after the book move is in history, that move would repeat it, so no book
  // move is given and move stays pass.
  EXPECT_FALSE(player.chooseOpeningMove(start, move, nullptr));
  EXPECT_EQ(move, PASSMOVE);
}
