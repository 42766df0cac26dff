// Opening books and key-and-move files through the zelk binary: a damaged file stops every mode
// that would write over it, with one line naming the file and the line, and is left as it was; a
// record of no game never reaches the book's choice rules; the GTP engine plays from the part of a book it could read and says
// how much that is; a book killed while it is being saved keeps its old text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../cluster/fakepeer.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace bookfiles_test {

namespace {

std::vector<std::string> experiment(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--9"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Every file of dir with its text.
std::map<std::string, std::string> filesOf(const std::string& dir)
{
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdin.txt" && name != "stdout.txt" && name != "stderr.txt")
      files[name] = readWholeFile(entry.path().string());
  }
  return files;
}

// A 9x9 book record of the empty board with black to play.
std::string emptyBoardRecord(int move, const std::string& counts)
{
  return "297 0 0 0 0 " + std::to_string(move) + " " + counts + "\n";
}

} // namespace

TEST(BookFiles, ADamagedFileStopsTheModeThatWouldWriteOverItAndIsLeftAsItWas)
{
  const std::string good = emptyBoardRecord(60, "10 10");
  struct Case {
    const char* name;
    std::vector<std::string> words; // mode and options
    std::string file;               // the damaged file
    std::string text;
    std::string told;               // the one line on standard error, after "zelk: experiment mode "
  };
  const std::vector<Case> cases = {
      {"book cut mid-record", {"mergeDatabases", "--eraseAllFiles", "1"}, "openingValues_3",
       "9\n" + good + "297 0 0 0", "mergeDatabases: openingValues_3 line 3: record cut short by the end of the file"},
      {"book whose last record lost its line end", {"mergeDatabases"}, "openingValues_3",
       "9\n" + good + "297 0 0 0 0 24 10 1",
       "mergeDatabases: openingValues_3 line 3: record cut short by the end of the file"},
      {"book whose size line lost its line end", {"mergeDatabases"}, "openingValues_3", "9",
       "mergeDatabases: openingValues_3 line 1: size line cut short by the end of the file"},
      {"book with a stray word", {"mergeDatabases", "--eraseAllFiles", "1"}, "openingValues_3",
       "9\n" + good + "x\n" + emptyBoardRecord(24, "10 10"),
       "mergeDatabases: openingValues_3 line 3: unreadable text \"x\" where a record starts"},
      {"book move off the board", {"mergeDatabases"}, "openingValues_3", "9\n" + emptyBoardRecord(500, "10 10") + good,
       "mergeDatabases: openingValues_3 line 2: move 500 is no point of the 9x9 board"},
      {"book count past the float range", {"mergeDatabases"}, "openingValues_3",
       "9\n" + good + emptyBoardRecord(24, "1e39 10"),
       "mergeDatabases: openingValues_3 line 3: count 1e39 is out of range (0 to 3.4e38)"},
      {"book counts summing past the float range", {"mergeDatabases"}, "openingValues_merged",
       "9\n" + good + emptyBoardRecord(24, "3e38 10") + emptyBoardRecord(24, "3e38 10"),
       "mergeDatabases: openingValues_merged line 4: the counts summed with earlier records would pass 3.4e38"},
      {"book of another size", {"mergeDatabases"}, "openingValues_3", "13\n",
       "mergeDatabases: openingValues_3 line 1: holds 13x13 positions, the board is 9x9"},
      {"continued self-play book with a stray word", {"generateOpening3", "--fileName", "book"}, "book",
       "9\n" + good + "x\n" + good,
       "generateOpening3: the book book exists but does not load whole (book line 3: unreadable text \"x\""},
      {"continued position values cut mid-record", {"generateAllPositionValues", "--nbRuns", "1"}, "resAllPositions",
       "9\n" + good + "297 0 0 0 0 24 10\n",
       "generateAllPositionValues: resAllPositions line 3: record cut short by the end of the file"},
      {"exported position values with a move off the board", {"generateAllPositionValues", "--export", "1"},
       "resAllPositions", "9\n" + emptyBoardRecord(-3, "10 10"),
       "generateAllPositionValues: resAllPositions line 2: move -3 is no point"},
      {"continued decided positions with a stray word", {"generatePositionValues", "--nbRuns", "1"}, "resPositions",
       "9\n" + good + emptyBoardRecord(60, "ten 10"),
       "generatePositionValues: resPositions line 3: unreadable text \"ten\" in a record"},
      {"key-and-move file cut mid-record", {"rotateDatabase"}, "opening3", "9\n297 0 0 0 0 24\n297 0 0",
       "rotateDatabase: opening3 line 3: record cut short by the end of the file"},
      {"key-and-move size line without its line end", {"rotateDatabase"}, "opening3", "9",
       "rotateDatabase: opening3 line 1: size line cut short by the end of the file"},
      {"key-and-move file with a stray word", {"rotateDatabase"}, "opening3", "9\n297 0 0 0 0 24\nx\n",
       "rotateDatabase: opening3 line 3: unreadable text \"x\" where a record starts"},
      {"key-and-move move below the board", {"rotateDatabase"}, "opening3", "9\n297 0 0 0 0 -10000\n",
       "rotateDatabase: opening3 line 2: move -10000 is no point of the 9x9 board"},
      {"key-and-move move past the board", {"rotateDatabase"}, "opening3", "9\n297 0 0 0 0 500\n",
       "rotateDatabase: opening3 line 2: move 500 is no point of the 9x9 board"},
      {"key-and-move huge key word", {"rotateDatabase"}, "opening3", "9\n297 99999999999 0 0 0 24\n",
       "rotateDatabase: opening3 line 2: key word 99999999999 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("damaged_book");
    // The other files a mode would write: a merged book and a finished rotation.
    writeFile(scratch.path + "/openingValues_merged", "9\n" + emptyBoardRecord(41, "3 1"));
    writeFile(scratch.path + "/opening3.rot", "9\n");
    writeFile(scratch.path + "/" + c.file, c.text);
    const std::map<std::string, std::string> before = filesOf(scratch.path);
    std::vector<std::string> words = {"--test"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.insert(words.end(), {"--nbTotalSimulations", "100", "--srandByTime", "off", "--nbThreads", "1"});
    const ZelkRun run = runZelk(experiment(words), "", scratch.path, 120);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::vector<std::string> told = linesOf(run.err);
    EXPECT_EQ(told.size(), 1u) << run.err;
    if (!told.empty()) {
      EXPECT_EQ(told[0].rfind("zelk: experiment mode " + c.told, 0), 0u) << told[0];
    }
    EXPECT_EQ(filesOf(scratch.path), before) << "every file is left byte for byte as it was";
  }
}

TEST(BookFiles, ASelfPlayRunContinuingItsBookSkipsARecordOfNoGame)
{
  const TestDirectory scratch("zero_total");
  // On the empty board: E5 of no game, H7 of 400 games, so that the book's rule always chooses.
  writeFile(scratch.path + "/book", "9\n" + emptyBoardRecord(60, "0 0") + emptyBoardRecord(41, "300 100"));
  const int port = ZelkTest::FakePeer().port();
  const ZelkRun run = runZelk(experiment({"--test", "generateOpening3", "--fileName", "book", "--maxNumberMoves", "1",
                                          "--display", "0", "--serverPort", std::to_string(port), "--nbThreads", "1",
                                          "--nbTotalSimulations", "60", "--time", "0.1"}),
                              "", scratch.path, 300, StopWhen{"The score for black is", 1});
  EXPECT_NE(run.out.find("UCT Move played"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("The score for black is"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
}

TEST(BookFiles, TheEnginePlaysFromTheRecordsItCouldReadAndSaysHowMany)
{
  const TestDirectory scratch("half_book");
  // C8 (location 25) played 40 times from the empty board, then a stray word.
  writeFile(scratch.path + "/half", "9\n" + emptyBoardRecord(25, "40 0") + "x\n" + emptyBoardRecord(41, "40 0"));
  const std::string before = readWholeFile(scratch.path + "/half");
  const ZelkRun run = runZelk({"--9", "--databaseName", "half", "--minimumDatabaseUse", "10", "--nbTotalSimulations",
                               "100", "--srandByTime", "off", "--nbThreads", "1", "--mode", "gtp"},
                              "genmove b\nquit\n", scratch.path, 120);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("tried to open half, read in part (half line 3: unreadable text \"x\" where a record starts, "
                         "reading stopped there; 1 records kept); the book holds what was kept\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("success 0"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("= C8\n"), std::string::npos) << "the book's move, with the book's counts: " << run.out;
  EXPECT_EQ(readWholeFile(scratch.path + "/half"), before);
}

TEST(BookFiles, ABookKilledWhileBeingSavedKeepsItsOldText)
{
  const TestDirectory scratch("killed_save");
  // 300,000 positions of black stones on the odd lines (each has an empty point above or below it),
  // C8 played in each; the stones of position i are the bits of i.
  std::vector<int> points; // points k = row x 9 + column on rows 0, 2, .., 8, but point 0
  for (int row = 0; row < 9; row += 2)
    for (int column = 0; column < 9; column++)
      if (row * 9 + column > 0)
        points.push_back(row * 9 + column);
  std::string big = "9\n";
  for (std::uint32_t i = 1; i <= 300000; i++) {
    std::uint32_t words[5] = {297, 0, 0, 0, 0};
    for (size_t bit = 0; bit < points.size(); bit++)
      if (bit < 32 && ((i >> bit) & 1)) {
        const int k = points[bit] - 1;
        std::uint32_t weight = 1;
        for (int d = 0; d < k % 20; d++)
          weight *= 3;
        words[1 + k / 20] += weight; // digit 1: black
      }
    for (std::uint32_t w : words)
      big += std::to_string(int(std::int32_t(w))) + " ";
    big += "25 3.000000 1.000000\n";
  }
  writeFile(scratch.path + "/openingValues_1", big);
  const std::string old = "9\n" + emptyBoardRecord(41, "3.000000 1.000000");
  const std::string merged = scratch.path + "/openingValues_merged";
  writeFile(merged, old);

  BackgroundRun writer(ZELK_BINARY, experiment({"--test", "mergeDatabases"}), scratch.path + "/log", scratch.path);
  ASSERT_TRUE(writer.started());
  // Killed once the new book is being written: its temporary file exists (or, written in place,
  // the book has changed).
  auto temporaryExists = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
      if (entry.path().filename().string().rfind("openingValues_merged.tmp", 0) == 0)
        return true;
    return false;
  };
  const bool saving =
      waitUntil([&] { return temporaryExists() || readWholeFile(merged) != old || !writer.running(); }, 300);
  ASSERT_TRUE(saving) << readWholeFile(scratch.path + "/log");
  ASSERT_TRUE(writer.running()) << "the save ended before it could be killed: " << readWholeFile(scratch.path + "/log");
  writer.stop();
  EXPECT_EQ(readWholeFile(merged), old) << "the old book is whole";

  // Unkilled, the same merge replaces it by the whole new book.
  const ZelkRun run = runZelk(experiment({"--test", "mergeDatabases"}), "", scratch.path, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(linesOf(readWholeFile(merged)).size(), 300002u);
  // The killed run's temporary file is left; the finished one leaves none of its own.
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
    temporaries += entry.path().filename().string().rfind("openingValues_merged.tmp", 0) == 0;
  EXPECT_LE(temporaries, 1);
}

namespace {

// A run started on a file whose lock another run holds.
struct LockedCase {
  const char* name;
  std::vector<std::string> words; // mode and options
  std::string file;               // the locked file
  std::string told;               // after "zelk: experiment mode "
  std::string positionLists = ""; // when given, the file "inputOpening" with this text
};

// Each run is refused at start with one line, "... is in use by another run", and every file of its
// folder is left as it was.
void expectRefusedBesideTheLock(const std::vector<LockedCase>& cases)
{
  for (const LockedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("locked");
    writeFile(scratch.path + "/" + c.file, "9\n" + emptyBoardRecord(60, "10 10"));
    if (!c.positionLists.empty())
      writeFile(scratch.path + "/inputOpening", c.positionLists);
    // Another run holds the file's lock.
    const int held = open((scratch.path + "/" + c.file + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const std::map<std::string, std::string> before = filesOf(scratch.path);
    std::vector<std::string> words = {"--test"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.insert(words.end(), {"--nbTotalSimulations", "100", "--nbThreads", "1"});
    const ZelkRun run = runZelk(experiment(words), "", scratch.path, 60);
    close(held);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::vector<std::string> told = linesOf(run.err);
    ASSERT_EQ(told.size(), 1u) << run.err;
    EXPECT_EQ(told[0].rfind("zelk: experiment mode " + c.told + " is in use by another run", 0), 0u) << told[0];
    EXPECT_EQ(filesOf(scratch.path), before);
  }
}

} // namespace

TEST(BookFiles, ASecondRunContinuingALockedFileRefusesAtStartNamingIt)
{
  expectRefusedBesideTheLock({
      {"self-play book", {"generateOpening3", "--fileName", "book"}, "book", "generateOpening3: the book book"},
      {"self-play book of the fast generation", {"generateOpening4", "--fileName", "book"}, "book",
       "generateOpening4: the book book"},
      {"decided positions", {"generatePositionValues"}, "resPositions", "generatePositionValues: the book resPositions"},
      {"position values", {"generateAllPositionValues"}, "resAllPositions",
       "generateAllPositionValues: the book resAllPositions"},
      {"merged book", {"mergeDatabases"}, "openingValues_merged", "mergeDatabases: the book openingValues_merged"},
      {"GNU Go openings", {"generateOpening2", "--fileName", "opening2"}, "opening2",
       "generateOpening2: the file opening2"},
      {"continued learning examples",
       {"generateLearningPlayer", "--cont", "1", "--nameOfLearningOuputFile", "res.arff", "--gobanSize", "9"},
       "res.arff", "generateLearningPlayer: the file res.arff"},
  });
}

// A run that replaces a book whole, without reading it, would drop the records of the run that
// holds it: it is refused in the same way.
TEST(BookFiles, ARunReplacingALockedBookRefusesAtStartNamingIt)
{
  expectRefusedBesideTheLock({
      {"new self-play book", {"generateOpening3", "--fileName", "book", "--continueOpening", "0"}, "book",
       "generateOpening3: the book book"},
      {"new book of the fast generation", {"generateOpening4", "--fileName", "book", "--continueOpening", "0"},
       "book", "generateOpening4: the book book"},
      {"numbered book rewritten by a merge", {"mergeDatabases", "--eraseAllFiles", "1"}, "openingValues_3",
       "mergeDatabases: the book openingValues_3"},
      {"book of the search tree", {"genOpen2", "--name", "book"}, "book", "genOpen2: the book book"},
      {"book of searched position lists", {"genOpen"}, "openingY", "genOpen: the book openingY", "9\n@@\n"},
      {"new decided positions", {"generatePositionValues", "--continueOpening", "0"}, "resPositions",
       "generatePositionValues: the book resPositions"},
      {"new position values", {"generateAllPositionValues", "--continueOpening", "0"}, "resAllPositions",
       "generateAllPositionValues: the book resAllPositions"},
  });
}

// Beside no other run, a new self-play book replaces the old one; a run that is killed leaves the
// book to the next writer, here an engine appending to it.
TEST(BookFiles, ANewBookAloneReplacesTheOldOneAndAKilledRunLeavesItFree)
{
  const TestDirectory scratch("fresh_book");
  writeFile(scratch.path + "/gb", "9\n" + emptyBoardRecord(60, "777 333"));
  const ZelkRun fresh = runZelk(experiment({"--test", "generateOpening4", "--gobanSize", "9", "--fileName", "gb",
                                            "--continueOpening", "0", "--maxNumberMoves", "2", "--display", "0",
                                            "--nbTotalSimulations", "60", "--nbThreads", "1", "--time", "0.1"}),
                                "", scratch.path, 120, StopWhen{"saving to gb = 1", 1});
  EXPECT_EQ(fresh.status, -1) << "the run goes on until stopped: " << fresh.err;
  const std::string replaced = readWholeFile(scratch.path + "/gb");
  EXPECT_EQ(replaced.rfind("9\n", 0), 0u) << replaced;
  EXPECT_EQ(replaced.find("777"), std::string::npos) << replaced;
  EXPECT_NE(replaced.find(" 10.000000 10.000000"), std::string::npos) << replaced;

  const ZelkRun engine = runZelk({"--9"},
                                 "boardsize 9\nclear_board\nset_database_name gb\nmode 1\n"
                                 "play b pass\nplay b E5\nplay b C3\nplay b pass\nquit\n",
                                 scratch.path, 60);
  EXPECT_EQ(engine.status, 0) << engine.err;
  EXPECT_NE(engine.err.find("database gb updated."), std::string::npos) << engine.err;
  const std::string appended = readWholeFile(scratch.path + "/gb");
  EXPECT_EQ(appended.rfind(replaced, 0), 0u) << "the records are added after the book";
  EXPECT_EQ(linesOf(appended).size(), linesOf(replaced).size() + 2) << appended;
}

TEST(BookFiles, AFifoInPlaceOfAnInputIsRefusedLikeAMissingFile)
{
  struct Case {
    const char* name;
    std::vector<std::string> words; // the whole command line
    std::string input;              // standard input
    std::string fifo;               // the input that is a FIFO
    std::string told;               // on standard error
  };
  const std::vector<Case> cases = {
      {"book of the engine", {"--9", "--nbTotalSimulations", "50"}, "name\nquit\n", "opening",
       "tried to open opening, not read (opening: is not a regular file)"},
      {"book to merge", {"--mode", "test", "--9", "--test", "mergeDatabases"}, "", "openingValues_3",
       "openingValues_3: is not a regular file"},
      {"key-and-move file", {"--mode", "test", "--9", "--test", "rotateDatabase"}, "", "opening3",
       "opening3: is not a regular file"},
      {"pattern statistics", {"--mode", "test", "--test", "learnPatterns", "--loadPatterns", "1"}, "", "patterns",
       "patterns: is not a regular file"},
      {"decision tree", {"--mode", "test", "--test", "testYADT"}, "", "tree.xml", "tree.xml: is not a regular file"},
      {"game record of a collection", {"--mode", "test", "--test", "statisticsOnGames", "--fileList", "list"}, "",
       "game.sgf", "the game record game.sgf is not a regular file; skipped"},
      {"list of game records", {"--mode", "test", "--test", "statisticsOnGames", "--fileList", "list"}, "", "list", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("fifo");
    writeFile(scratch.path + "/resPositions", "9\n" + emptyBoardRecord(60, "10 10"));
    writeFile(scratch.path + "/list", "game.sgf\n");
    if (c.fifo == "list")
      std::filesystem::remove(scratch.path + "/list");
    ASSERT_EQ(mkfifo((scratch.path + "/" + c.fifo).c_str(), 0644), 0);
    const ZelkRun run = runZelk(c.words, c.input, scratch.path, 30);
    EXPECT_NE(run.status, -1) << "the run waited on the FIFO until it was killed";
    if (!c.told.empty()) {
      EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    }
  }
}

} // namespace bookfiles_test
