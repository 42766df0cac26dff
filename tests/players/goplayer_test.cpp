// The player interface: game history and repetition keys, star points and the first-move rule,
// and the key-and-value book reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "players/goplayer_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "players_fixture.h"
#include "scratchfolder.h"

namespace Zelk {
namespace {

// A minimal concrete GoPlayer: it returns move 0 and a fixed name, so the tests below exercise
// only the base-class history, star-point, first-move and book code.
class FixedPlayer : public GoPlayer {
public:
  Location generateOneMove(const Goban&, double) override { return 0; }
  GoPlayer* clone() const override { return new FixedPlayer(*this); }
  std::string getName() const override { return "Fixed"; }
};

using PlayersFixture::useSize;

// Turns a vertex name such as "E5" into a Location through GobanLocation; the tests call useSize
// before using it, so names are read for the board size in play.
Location at(const char* vertex) { return GobanLocation::changeToLocation(vertex); }

TEST(GoPlayer, HistoryKeysIgnoreSideToMoveAndKo)
{
  useSize(9);
  FixedPlayer player;
  EXPECT_TRUE(player.lastMoves.empty());
  // clearHistory on a fresh player leaves lastMoves holding a single 0, the same state the
  // removals below return to.
  player.clearHistory();
  EXPECT_EQ(player.lastMoves, std::vector<Location>{0});

  Goban board(9, 9);
  board.playMoveOnGoban(at("E5"));
  player.addHistoryGoban(board);
  // The same board is added twice: lastMoves records both moves, but historyKeys gets one key, so
  // the key set counts repeats rather than storing duplicates.
  player.addHistoryGoban(board);
  EXPECT_EQ(player.historyKeys.size(), 1u);
  EXPECT_EQ(player.lastMoves, (std::vector<Location>{0, at("E5"), at("E5")}));

  // The same stones with the other side to move are the same history position.
  Goban passed = board;
  // A pass flips the side to move but keeps the stones, so isInHistory still finds this board and
  // adding it leaves one key, now counted three times.
  passed.playMoveOnGoban(PASSMOVE);
  EXPECT_TRUE(player.isInHistory(passed));
  player.addHistoryGoban(passed);
  EXPECT_EQ(player.historyKeys.size(), 1u);

  // A ko point does not count either: white E5-capture shape, black takes, the ko point is set.
  Goban ko(9, 9);
  // These moves build a ko capture; the assertion checks that a ko point really is set before
  // comparing keys.
  for (const char* v : {"D5", "E5", "E6", "F6", "E4", "F4", "C9", "G5", "F5"})
    ko.playMoveOnGoban(at(v));
  ASSERT_NE(ko.getKoLocation(), 0);
  // Clearing koLocation by hand changes only the ko point, so equal historyKeyOf results show the
  // key leaves the ko point out.
  Goban noKo = ko;
  noKo.koLocation = 0;
  EXPECT_EQ(GoPlayer::historyKeyOf(ko), GoPlayer::historyKeyOf(noKo));

  // Each removal takes back one of the three positions with these stones.
  player.removeHistoryGoban(board);
  player.removeHistoryGoban(passed);
  EXPECT_TRUE(player.isInHistory(board));
  player.removeHistoryGoban(board);
  EXPECT_FALSE(player.isInHistory(board));
  EXPECT_TRUE(player.historyKeys.empty());
  EXPECT_EQ(player.lastMoves, std::vector<Location>{0});
  player.clearHistory();
  EXPECT_TRUE(player.historyKeys.empty());
  EXPECT_EQ(player.lastMoves, std::vector<Location>{0});

  // The copy gets its own history: a board added to it is not seen by the original player.
  FixedPlayer copy(player);
  copy.addHistoryGoban(board);
  EXPECT_TRUE(copy.isInHistory(board));
  EXPECT_FALSE(player.isInHistory(board));
}

TEST(GoPlayer, StarPointsFollowTheBoardSize)
{
  // For 9x9 the list holds nine points in a fixed order; 19x19 also gives nine, while 7x7 and a
  // non-square 9x13 board give none.
  EXPECT_EQ(GoPlayer::starPoints(9, 9), (std::vector<Location>{36, 40, 80, 84, 58, 38, 82, 62, 60}));
  EXPECT_EQ(GoPlayer::starPoints(19, 19).size(), 9u);
  EXPECT_EQ(GoPlayer::starPoints(19, 19)[8], 10 * 21 + 10);
  EXPECT_EQ(GoPlayer::starPoints(13, 13)[1], 4 * 15 + 10);
  EXPECT_TRUE(GoPlayer::starPoints(7, 7).empty());
  EXPECT_TRUE(GoPlayer::starPoints(9, 13).empty());
}

// Each case gives a board size, a first-move type number, moves played first, whether firstMove
// must find a move and the set the move must fall in.
TEST(GoPlayer, FirstMoveRule)
{
  FixedPlayer player;
  struct Case {
    int size;
    int type;
    std::vector<const char*> before; // moves played first
    bool found;
    std::vector<const char*> allowed; // the move is one of these
  };
  // With six stones down type 6 finds nothing, yet with two stones it finds a 3-3-style point; on
  // 13x13 type 3 fails after K10 where type 4 succeeds, and type 8 never answers Q16 on 19x19.
  const std::vector<Case> cases = {
      {19, 0, {}, true, {"Q16"}},
      {19, 3, {}, true, {"Q16"}},
      {13, 1, {}, true, {"K10"}},
      {9, 1, {}, true, {"E5"}},
      {9, 0, {}, false, {}},
      {9, 1, {"A1"}, false, {}},
      {9, 6, {"A1", "A2", "A3", "A4", "A5", "A6"}, false, {}},
      {9, 6, {"A1", "B1"}, true, {"C3", "C7", "G3", "G7"}},
      // Black C8 sits next to C7, so C7 is not free for white's corner choice.
      {9, 6, {"C8"}, true, {"C3", "G3", "G7"}},
      {19, 3, {"Q16"}, true, {"D16", "D4", "Q4"}},
      {19, 4, {"Q16"}, true, {"D16", "D4", "Q4"}},
      {13, 4, {"K10"}, true, {"D10", "D4", "K4"}},
      {19, 5, {"Q16"}, true, {"D16", "D4", "Q4"}},
      {19, 7, {"Q16"}, true, {"D16", "D4", "Q4"}},
      {19, 2, {"Q16"}, true, {"D16", "D4", "Q4", "D10", "K16", "K4", "Q10", "K10"}},
      {13, 3, {"K10"}, false, {}},
      {19, 8, {"Q16"}, false, {}},
  };
  for (const Case& c : cases) {
    useSize(c.size);
    Goban board(c.size, c.size);
    for (const char* v : c.before)
      board.playMoveOnGoban(at(v));
    // Each case is drawn ten times, so any pick made among several points has to land inside the
    // allowed set every time.
    for (int draw = 0; draw < 10; draw++) {
      // Starting at -7 lets the test check that a failed call leaves move untouched.
      Location move = -7;
      bool found = player.firstMove(c.type, board, move);
      ASSERT_EQ(found, c.found) << c.size << " type " << c.type;
      if (!found) {
        EXPECT_EQ(move, -7);
        continue;
      }
      bool allowed = false;
      for (const char* v : c.allowed)
        allowed = allowed || move == at(v);
      EXPECT_TRUE(allowed) << c.size << " type " << c.type << " gave " << move;
      EXPECT_TRUE(board.isLegal(move));
    }
  }
}

// The player is built while the size is 7 and used at 19: firstMove must read the size current at
// the call, or the answers to Q16 would not be the other three corners D16, D4 and Q4.
TEST(GoPlayer, FirstMoveUsesTheCurrentSizeNotTheFirstOne)
{
  useSize(7);
  FixedPlayer player;
  useSize(19);
  Goban board(19, 19);
  board.playMoveOnGoban(at("Q16"));
  for (int type : {3, 4, 5, 7}) {
    Location move = 0;
    EXPECT_TRUE(player.firstMove(type, board, move)) << type;
    EXPECT_TRUE(move == at("D16") || move == at("D4") || move == at("Q4")) << type;
  }
}

TEST(GoPlayer, FirstMoveOfStepOneMustBeLegal)
{
  // A position set up from a key keeps the move count of the board it was loaded into: no move
  // played, yet Q16 holds a stone.
  useSize(19);
  FixedPlayer player;
  Goban stones(19, 19);
  stones.playMoveOnGoban(at("Q16"));
  stones.playMoveOnGoban(at("D4"));
  Goban board(19, 19);
  // Reloading from a key copies both stones but keeps the target board's move count of 0, so the
  // position looks like a first move even though Q16 and D4 are taken.
  ASSERT_TRUE(board.reloadByGobanKey(stones.getGobanKey(), false));
  ASSERT_EQ(board.moveNumber(), 0);
  ASSERT_FALSE(board.isLegal(at("Q16")));
  Location move = -7;
  // Type 0 would answer Q16 on an empty 19x19 board; here Q16 is occupied, so it fails and leaves
  // move as it was.
  EXPECT_FALSE(player.firstMove(0, board, move));
  EXPECT_EQ(move, -7);
  for (int draw = 0; draw < 10; draw++) {
    // D4 holds a stone, so type 3 can only answer with D16 or Q4.
    ASSERT_TRUE(player.firstMove(3, board, move));
    EXPECT_TRUE(move == at("D16") || move == at("Q4")) << move;
  }
}

TEST(GoPlayer, DefaultBookIsReportedAndAMissingOneIsNormal)
{
  useSize(9);
  // The global book name and print mode are saved and put back at the end, so later tests see them
  // unchanged.
  const std::string saved = openingBookFileName;
  const int savedMode = GoTools::getPrintMode();
  // At print mode 3 the test expects loadDefaultOpeningDatabase to print its "tried to open" line,
  // which is captured from stdout.
  GoTools::setPrintMode(3);
  FixedPlayer player;
  struct Case {
    std::string file;
    const char* text; // null: no such file
    bool success;
    std::string told; // the line after "tried to open <file>"
    size_t entries;   // entries the book then holds
  };
  const Testing::ScratchFolder scratch("default_book");
  const std::string dir = scratch.path() + "/";
  const std::string halfBook = dir + "zelk_half_book", otherSize = dir + "zelk_13_book";
  // A missing file fails quietly with no entries; a size-only book succeeds; a book with
  // unreadable text fails but keeps the one record read before it; a 13x13 book on a 9x9 board is
  // not read at all.
  const std::vector<Case> cases = {
      {dir + "zelk_no_such_book", nullptr, false, ", success 0\n", 0},
      {dir + "zelk_small_book", "9\n", true, ", success 1\n", 0},
      {halfBook, "9\n297 0 0 0 0 41 3 1\nx\n297 0 0 0 0 42 3 1\n", false,
       ", read in part (" + halfBook +
           " line 3: unreadable text \"x\" where a record starts, reading stopped there; 1 records kept); "
           "the book holds what was kept\n",
       1},
      {otherSize, "13\n", false, ", not read (" + otherSize + " line 1: holds 13x13 positions, the board is 9x9)\n", 0},
  };
  for (const Case& c : cases) {
    // Removing first means a file left by an earlier run cannot change the case, and a null text
    // leaves the file absent.
    std::remove(c.file.c_str());
    if (c.text)
      std::ofstream(c.file) << c.text;
    openingBookFileName = c.file;
    ::testing::internal::CaptureStdout();
    const bool success = player.loadDefaultOpeningDatabase();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(success, c.success) << c.file;
    EXPECT_NE(out.find("tried to open " + c.file + c.told), std::string::npos) << out;
    EXPECT_EQ(player.openingDatabase.values.size(), c.entries) << c.file;
    std::remove(c.file.c_str());
  }
  GoTools::setPrintMode(savedMode);
  openingBookFileName = saved;
}

TEST(GoPlayer, KeyAndValueBookFiles)
{
  useSize(9);
  Goban position(9, 9);
  position.playMoveOnGoban(at("E5"));
  const std::vector<unsigned>& key = position.getGobanKey();
  std::string record;
  // A record is the position key's words separated by spaces, followed in each case by a move
  // number and a newline.
  for (unsigned word : key)
    record += std::to_string(word) + " ";
  const Testing::ScratchFolder scratch("key_values");
  const std::string path = scratch.file("zelk_keyvalues.txt");
  struct Case {
    std::string text;
    bool result;
    size_t entries;
    std::string fault; // what the report names, "" when read whole
  };
  // Two records for one key leave one entry; when a fault is found, records read before it stay in
  // the table, which is why several failing cases still hold one entry.
  const std::vector<Case> cases = {
      {"9\n" + record + "24\n", true, 1, ""},
      {"9\n" + record + "24\n" + record + "25\n", true, 1, ""},
      {"9\n" + record + "0\n", true, 1, ""},                                    // pass
      {"9\n", true, 0, ""},
      {"0\n" + record + "24\n", false, 0, "line 1: the board size \"0\" is no number from 1 to 19"},
      {"x\n", false, 0, "line 1: the board size \"x\" is no number from 1 to 19"},
      {"13\n" + record + "24\n", false, 0, "line 1: holds 13x13 positions, the board is 9x9"},
      {"9\n" + record + "24\n" + record, false, 1, "line 3: record cut short by the end of the file"},
      {"9\n" + record + "24\n1 2 3 4 5 24\n" + record + "25\n", false, 1, "line 3: bad position key"},
      {"9\n" + record + "99999999999\n", false, 0, "line 2: move 99999999999 is no point of the 9x9 board"},
      {"9\n" + record + "-10000\n" + record + "25\n", false, 1, "line 2: move -10000 is no point"},
      {"9\n" + record + "500\n", false, 0, "line 2: move 500 is no point"},
      {"9\n" + record + "10\n", false, 0, "line 2: move 10 is no point"},         // the border
      {"9\n4294967296 0 0 0 0 24\n" + record + "24\n", false, 1, "line 2: key word 4294967296 is out of range"},
      {"9\n" + record + "24\ngarbage\n" + record + "25\n", false, 1,
       "line 3: unreadable text \"garbage\" where a record starts"},
  };
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    GobanKeyTable table;
    OpeningFileReport report;
    EXPECT_EQ(GoPlayer::addToOpeningDatabase(path, table, &report), c.result) << c.text;
    EXPECT_EQ(table.size(), c.entries) << c.text;
    // report.whole matches the return value in every case.
    EXPECT_EQ(report.whole, c.result) << c.text;
    if (!c.fault.empty()) {
      EXPECT_NE(report.describe("f").find("f " + c.fault), std::string::npos) << report.describe("f");
    }
  }
  std::ofstream(path) << "9\n" + record + "25\n";
  GobanKeyTable table;
  table[{1, 2}] = 3;
  // Reloading replaces the table: the hand-made {1, 2} entry is gone and the one entry holds move
  // 25.
  EXPECT_TRUE(GoPlayer::reloadOpeningDatabase(path, table));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.begin()->second, 25);
  // A missing file returns false and leaves the table as it was, still one entry.
  EXPECT_FALSE(GoPlayer::reloadOpeningDatabase(path + ".missing", table));
  EXPECT_EQ(table.size(), 1u);
}

} // namespace
} // namespace Zelk
