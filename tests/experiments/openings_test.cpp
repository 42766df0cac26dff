// The book maintenance modes run in a scratch directory: merging numbered books, completing a
// key-and-move file by its quarter turns, and the overwrite of a book that leaves no half file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/gotools_zk.h"
#include "players/goplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "scratchdirectory.h"

using namespace Zelk;

namespace {

// Every test works with bare relative names such as openingValues_3, opening3 and book, which only
// reach the scratch directory the base fixture prepares, and it uses 9x9 to match the 9 given to
// every Database3 and Goban here.
class OpeningBooks : public ScratchDirectoryTest
{
protected:
  void SetUp() override
  {
    // The base SetUp runs first so its print mode is in force before the board size is set.
    ScratchDirectoryTest::SetUp();
    ExperimentModes::useBoardSize(9);
  }
  // Runs mode with the words after the mode word; gives what it printed.
  static std::string run(bool (*mode)(int, char**), std::vector<std::string> words, bool& result)
  {
    // The modes parse their options from argv[1], so a program word has to fill argv[0].
    words.insert(words.begin(), "zelk");
    // The pointers point into words, a by-value copy that lives until the call returns; words must
    // not grow or be copied after this loop.
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    // Stdout is captured so tests can search the mode's printed text, such as the collision count
    // or the empty-merge message.
    testing::internal::CaptureStdout();
    result = mode(int(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
  }
  // A book of one position (black's C3 then white's D4 on 9x9 when deep, else the empty board)
  // with the given counts of black's move E5.
  static void writeBook(const std::string& name, bool deep, double wins, double losses)
  {
    Database3 book(9, false);
    book.addValues(position(deep), location("E5"), wins, losses, false, true);
    // An ASSERT in a void helper only leaves the helper, so a failed save is reported but the
    // calling test goes on.
    ASSERT_TRUE(book.saveToFile(name.c_str(), true));
  }
  // A fresh board is built on each call, so its key matches the key the book stored for the same
  // moves.
  static Goban position(bool deep)
  {
    Goban board(9, 9);
    if (deep) {
      board.playMoveOnGoban(location("C3"));
      board.playMoveOnGoban(location("D4"));
    }
    return board;
  }
  static Location location(const char* vertex) { return GobanLocation::changeToLocation(vertex); }
  // Loads the book in the engine's way; wins and losses start at 0, so an entry that loading drops
  // reads as (0, 0), as the generation test shows.
  static std::pair<double, double> counts(const std::string& name, bool deep)
  {
    Database3 book(9, false);
    EXPECT_TRUE(book.loadFromFile(name, false)) << name;
    double wins = 0, losses = 0;
    book.getValuesOfMove(position(deep), location("E5"), wins, losses);
    return {wins, losses};
  }
};

} // namespace

TEST_F(OpeningBooks, MergingSumsTheNumberedBooksAndTheMergedOneAndRewritesOnlyExistingFiles)
{
  // The numbered suffixes 3 and 12 are not consecutive, and the mode still finds both books.
  writeBook("openingValues_3", false, 3, 1);
  writeBook("openingValues_12", false, 2, 2);
  writeBook("openingValues_merged", true, 5, 5);
  bool result = false;
  run(GoExperiments::mergeDatabases, {}, result);
  EXPECT_TRUE(result);
  // Empty-board E5: 3+2 wins and 1+2 losses from the numbered books; the old merged book only held
  // the deep position, which stays at (5, 5).
  EXPECT_EQ(counts("openingValues_merged", false), std::make_pair(5.0, 3.0));
  EXPECT_EQ(counts("openingValues_merged", true), std::make_pair(5.0, 5.0));
  EXPECT_EQ(counts("openingValues_3", false), std::make_pair(3.0, 1.0)) << "numbered books stay without eraseAllFiles";

  // Merging again accumulates the merged book; eraseAllFiles copies it over the existing numbered books.
  run(GoExperiments::mergeDatabases, {"--eraseAllFiles", "1"}, result);
  EXPECT_TRUE(result);
  // The old merged (5, 3) plus the unchanged (3, 1) and (2, 2) gives (10, 6).
  EXPECT_EQ(counts("openingValues_merged", false), std::make_pair(10.0, 6.0));
  EXPECT_EQ(file("openingValues_3"), file("openingValues_merged"));
  EXPECT_EQ(file("openingValues_12"), file("openingValues_merged"));
  // Only existing numbered books are overwritten; the merge creates no new number.
  EXPECT_FALSE(std::filesystem::exists("openingValues_1"));
  // No temporary file is left once the merged book has been rewritten.
  EXPECT_FALSE(std::filesystem::exists("openingValues_merged.tmp"));
}

TEST_F(OpeningBooks, MergingNothingWritesNoBook)
{
  bool result = false;
  // The prefix matches no file, yet the mode still returns true and only prints a message.
  const std::string out = run(GoExperiments::mergeDatabases, {"--fileNamePrefix", "none_"}, result);
  EXPECT_TRUE(result);
  EXPECT_NE(out.find("nbGobans == 0!"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("none_merged"));
}

TEST_F(OpeningBooks, FourQuarterTurnsGiveTheBoardBack)
{
  Goban board = position(true);
  board.playMoveOnGoban(location("B7")); // black stones C3 and B7, white D4, white to move
  Goban turned = board;
  std::set<std::vector<std::uint32_t>> keys;
  for (int turn = 0; turn < 4; turn++) {
    // The key goes in before the turn, so the set holds turns 0 to 3 and the fourth turn is
    // compared with the start.
    keys.insert(turned.getGobanKey());
    turned = GoExperiments::rotatedGoban(turned);
  }
  EXPECT_EQ(turned.getGobanKey(), board.getGobanKey());
  EXPECT_EQ(keys.size(), 4u) << "an asymmetric board has four distinct turns";
  // A quarter turn keeps the side to move.
  EXPECT_EQ(GoExperiments::rotatedGoban(board).isBlacksTurn(), board.isBlacksTurn());
}

TEST_F(OpeningBooks, RotationCompletesAKeyAndMoveFileWithTheTurnedImages)
{
  auto writeRecord = [](std::ofstream& out, const Goban& board, Location move) {
    // Each word is written as an int, so a word at or above 2^31 appears negative in the file.
    for (std::uint32_t word : board.getGobanKey())
      out << int(word) << ' ';
    out << move << '\n';
  };
  struct Case {
    bool deep;                  // the C3-D4 position, else the empty board
    const char* move;
    size_t records;
    const char* collisions;
  };
  // E5 on the empty board is the centre, so its three turned images share one key (3 of 4 collide,
  // 1 record); A9 after C3-D4 gives four distinct images.
  for (const Case& c : {Case{false, "E5", 1, "rotation collisions: 3/4"}, Case{true, "A9", 4, "rotation collisions: 0/4"}}) {
    {
      std::ofstream out("opening3");
      out << "9\n";
      writeRecord(out, position(c.deep), location(c.move));
    }
    bool result = false;
    const std::string printed = run(GoExperiments::rotateDatabase, {}, result);
    EXPECT_TRUE(result);
    EXPECT_NE(printed.find(c.collisions), std::string::npos) << printed;
    GobanKeyTable rotated;
    ASSERT_TRUE(GoPlayer::reloadOpeningDatabase("opening3.rot", rotated));
    ASSERT_EQ(rotated.size(), c.records);
    Goban board = position(c.deep);
    Location move = location(c.move);
    // Each step checks the current image, then turns the move and the board together for the next
    // step.
    for (size_t turn = 0; turn < c.records; turn++) {
      ASSERT_EQ(rotated.count(board.getGobanKey()), 1u) << turn;
      EXPECT_EQ(rotated[board.getGobanKey()], move) << turn;
      move = board.rotateLocation(move);
      board = GoExperiments::rotatedGoban(board);
    }
  }
  // Two quarter turns send J1 to A9.
  EXPECT_EQ(location("A9"), Goban(9, 9).rotateLocation(Goban(9, 9).rotateLocation(location("J1"))))
      << "a corner goes to the opposite corner in two turns";
}

TEST_F(OpeningBooks, RotationOfAMissingFileWritesTheSizeLineOnly)
{
  bool result = false;
  // A missing input still yields an output holding only the size line, with 0 of 0 collisions.
  const std::string printed = run(GoExperiments::rotateDatabase, {"--fileName", "absent"}, result);
  EXPECT_TRUE(result);
  EXPECT_NE(printed.find("rotation collisions: 0/0"), std::string::npos) << printed;
  EXPECT_EQ(file("absent.rot"), "9\n");
  // An output path under a directory that does not exist makes the mode return false.
  run(GoExperiments::rotateDatabase, {"--fileName", "no/such/dir/x"}, result);
  EXPECT_FALSE(result);
}

TEST_F(OpeningBooks, AnOverwriteThatFailsLeavesThePreviousBook)
{
  writeBook("book", false, 3, 1);
  const std::string before = file("book");
  Database3 other(9, false);
  other.addValues(position(true), location("E5"), 4, 4, false, true);
  // A file-size limit of 4 bytes: the new book fails past its size line, as on a full disk.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored so that going past the limit makes the write fail instead of ending the
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // The hard limit stays as it was, so the soft limit can be raised back afterwards.
  const struct rlimit cut = {4, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
  const bool saved = other.saveToFile("book", true);
  // Both the limit and the handler are restored before the checks, so nothing later in the process
  // is cut short.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(file("book"), before);
  // rfind at position 0 tests for the prefix, which catches any temporary name starting with
  // book.tmp.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().rfind("book.tmp", 0), std::string::npos) << "left " << entry.path();
}

TEST_F(OpeningBooks, AGenerationModeContinuingItsBookKeepsEntriesOfOneGame)
{
  writeBook("book", false, 1, 0);
  Database3 engine(9, false), generation(9, false);
  EXPECT_TRUE(engine.loadFromFile("book", false));
  // A one-game entry is dropped by the default load.
  EXPECT_EQ(engine.nbGobans, 0) << "the engine's book needs two games an entry";
  // The third argument keeps one-game entries, so the same file yields (1, 0).
  EXPECT_TRUE(generation.loadFromFile("book", false, true));
  EXPECT_EQ(counts("book", false), std::make_pair(0.0, 0.0));
  double wins = 0, losses = 0;
  generation.getValuesOfMove(position(false), location("E5"), wins, losses);
  EXPECT_EQ(std::make_pair(wins, losses), std::make_pair(1.0, 0.0));
}
