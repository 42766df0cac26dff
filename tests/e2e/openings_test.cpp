// The book-making modes through the zelk binary: genOpen's searched position lists, genOpen2's
// book grown from the search tree, the self-play generation modes (alone, killed at any moment, and
// as a loopback server with a client process), and a GTP engine answering the empty board from
// such books.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../cluster/fakepeer.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace openings_test {

namespace {

// Experiment-mode arguments on the 9x9 preset; the caller's words come after "--9" and so can
// override it.
std::vector<std::string> experiment(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--9"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

// Splits text at newlines with getline: a last line without a newline is still kept, and a final
// newline adds no empty line.
std::vector<std::string> lines(const std::string& text)
{
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

// The last two words (wins and losses) of every record of a book file.
std::vector<std::string> bookCounts(const std::string& text)
{
  std::vector<std::string> result;
  const std::vector<std::string> all = lines(text);
  for (size_t i = 1; i < all.size(); i++) {
    std::istringstream words(all[i]);
    std::vector<std::string> w;
    for (std::string x; words >> x;)
      w.push_back(x);
    if (w.size() >= 2)
      result.push_back(w[w.size() - 2] + "/" + w.back());
  }
  return result;
}

// A GTP engine on the book answers the empty board from it.
void expectBookMove(const std::string& directory, const std::string& book)
{
  // A GTP session on the given book; success is "openingMove played" appearing in either stream,
  // since the stream it goes to is not fixed here.
  const ZelkRun run = runZelk({"--9", "--databaseName", book, "--minimumDatabaseUse", "10", "--nbTotalSimulations",
                               "100", "--mode", "gtp"},
                              "genmove b\nquit\n", directory, 120);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE((run.out + run.err).find("openingMove played"), std::string::npos) << run.err;
}

} // namespace

// Two lists, split by "##" and ended by "@@", give two lines in outputOpening; the two book
// records hold all wins and all losses, and sorting makes the check independent of their order.
TEST(OpeningModes, GenOpenSearchesEveryListAndStoresTheMoveForTheSideToMove)
{
  const TestDirectory scratch("genopen");
  {
    std::ofstream in(scratch.path + "/inputOpening");
    in << "9 D4 ## C3 D4 @@\n";
  }
  const ZelkRun run = runZelk(experiment({"--test", "genOpen", "--nbTotalSimulations", "200"}), "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> output = lines(readWholeFile(scratch.path + "/outputOpening"));
  EXPECT_EQ(output.size(), 2u);
  std::vector<std::string> counts = bookCounts(readWholeFile(scratch.path + "/openingY"));
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::string>{"0.000000/100.000000", "100.000000/0.000000"}));
}

// The first list holds Z99 and is dropped whole; the second, "C3", has no "@@" and ends with the
// input, so exactly one list is searched.
TEST(OpeningModes, GenOpenDropsAListWithJunkAndEndsTheLastListAtTheEndOfInput)
{
  const TestDirectory scratch("genopen_junk");
  {
    std::ofstream in(scratch.path + "/lists");
    in << "9 D4 Z99 E5 ## C3\n";
  }
  const ZelkRun run = runZelk(experiment({"--test", "genOpen", "--inputName", "lists", "--nbTotalSimulations", "100"}),
                              "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("'Z99' is no legal move here"), std::string::npos) << run.out;
  EXPECT_EQ(lines(readWholeFile(scratch.path + "/outputOpening")).size(), 1u);

  // A missing input is a failure: status 1 and a message on standard output.
  const ZelkRun missing = runZelk(experiment({"--test", "genOpen", "--inputName", "absent"}), "", scratch.path, 60);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("open absent failed"), std::string::npos) << missing.out;
}

TEST(OpeningModes, GenOpen2WritesABookAfterEveryEpochThatTheEngineLoadsAndPlays)
{
  const TestDirectory scratch("genopen2");
  // The mode never ends by itself, so it is stopped after its second "save completed"; a stopped
  // run reports status -1.
  const ZelkRun run = runZelk(experiment({"--test", "genOpen2", "--firstMoveFixed", "0", "--timeEpoc", "2",
                                          "--minimumSave", "50"}),
                              "", scratch.path, 300, StopWhen{"save completed", 2});
  EXPECT_EQ(run.status, -1) << "the mode runs until stopped: " << run.err;
  const std::string book = readWholeFile(scratch.path + "/opening");
  // A book starts with its size line.
  ASSERT_EQ(book.substr(0, 2), "9\n") << book;
  EXPECT_FALSE(bookCounts(book).empty());
  expectBookMove(scratch.path, "opening");
  EXPECT_EQ(run.err.find("is replaced"), std::string::npos) << "no book was there: " << run.err;

  // A book already there is not read but replaced, which the start-up line says.
  const std::string kept = "9\n297 0 0 0 0 0 777 333\n";
  std::ofstream(scratch.path + "/opening") << kept;
  const ZelkRun again = runZelk(experiment({"--test", "genOpen2", "--firstMoveFixed", "0", "--timeEpoc", "1",
                                            "--minimumSave", "50"}),
                                "", scratch.path, 300, StopWhen{"save completed", 1});
  EXPECT_NE(again.err.find("genOpen2: opening exists and is replaced by this run's book at every epoch (it is not "
                           "read); copy it first to keep it\n"),
            std::string::npos)
      << again.err;
  const std::string replaced = readWholeFile(scratch.path + "/opening");
  EXPECT_NE(replaced, kept);
  // The new book must not carry the old counts, which would be written as 777.000000 and
  // 333.000000.
  EXPECT_EQ(replaced.find(" 777.000000 333.000000"), std::string::npos) << replaced;
}

namespace {

// The sum of wins and losses over every record of a book file.
double bookTotal(const std::string& text)
{
  double total = 0;
  for (const std::string& pair : bookCounts(text))
    total += std::stod(pair.substr(0, pair.find('/'))) + std::stod(pair.substr(pair.find('/') + 1));
  return total;
}

int occurrences(const std::string& text, const std::string& what)
{
  int n = 0;
  // The search starts again one character after each match, so overlapping matches are counted:
  // "aa" in "aaa" gives 2.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}

// A port no socket holds right now.
int freeUdpPort()
{
  // The probe is destroyed when this returns, which frees its port for the process that is given
  // it.
  ZelkTest::FakePeer probe;
  return probe.port();
}

// One thread, 60 simulations and 0.1 seconds a move keep the self-play games short.
const std::vector<std::string> quickPlayers = {"--nbThreads", "1", "--nbTotalSimulations", "60", "--time", "0.1"};

// The caller's words come after quickPlayers, so a test can still override those settings.
std::vector<std::string> generation(const std::string& mode, std::vector<std::string> words)
{
  std::vector<std::string> args = experiment({"--test", mode});
  args.insert(args.end(), quickPlayers.begin(), quickPlayers.end());
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

} // namespace

TEST(OpeningGeneration, Mode4BooksSurviveKillsAtAnyMomentAndAreContinued)
{
  const TestDirectory scratch("generate4");
  const std::vector<std::string> words = {"--gobanSize", "9", "--maxNumberMoves", "3", "--display", "0"};
  // Stopped after the sixth save, so the book holds at least six games before the kills begin.
  const ZelkRun first = runZelk(generation("generateOpening4", words), "", scratch.path, 300,
                                StopWhen{"saving to openingValues_19 = 1", 6});
  ASSERT_NE(first.out.find("start generation of opening fourth version"), std::string::npos) << first.err;
  EXPECT_NE(first.out.find("unseen"), std::string::npos);
  double total = bookTotal(readWholeFile(scratch.path + "/openingValues_19"));
  EXPECT_GE(total, 120.0) << "six games, each adding 10 wins and 10 losses to every recorded move";
  expectBookMove(scratch.path, "openingValues_19");

  // A fixed seed gives the same three kill times on every run: random() % 2000 is 0 to 1999, so
  // each kill falls between 0.5 and 2.499 seconds.
  std::mt19937 random(28);
  for (int round = 0; round < 3; round++) {
    const double seconds = 0.5 + (random() % 2000) / 1000.0;
    const ZelkRun killed = runZelk(generation("generateOpening4", words), "", scratch.path, seconds);
    EXPECT_EQ(killed.status, -1) << "a continued run goes on until stopped: " << killed.err;
    const std::string book = readWholeFile(scratch.path + "/openingValues_19");
    // Wherever the kill falls, the book keeps at least the games it already had, and the total
    // from this round is the bound for the next.
    EXPECT_GE(bookTotal(book), total) << "round " << round;
    total = bookTotal(book);
    // Only "quit" is sent: the session just loads the book and reports whether the load succeeded.
    const ZelkRun load = runZelk({"--9", "--databaseName", "openingValues_19", "--mode", "gtp"}, "quit\n",
                                 scratch.path, 60);
    EXPECT_NE(load.err.find("tried to open openingValues_19, success 1"), std::string::npos) << load.err;
  }
}

TEST(OpeningGeneration, RefusalsAtStartNameTheOptionAndStopWithStatusOne)
{
  const TestDirectory scratch("generate_refused");
  {
    std::ofstream cut(scratch.path + "/cut");
    // A record cut short at its end, which the generation modes must refuse without rewriting.
    cut << "9\n297 0 1162261467";
  }
  struct Case {
    std::string mode;
    std::vector<std::string> words;
    std::string named;
  };
  // Each case gives a mode, the words that break it, and text that must appear in its error
  // output, usually the option at fault.
  const std::vector<Case> cases = {
      {"generateOpening4", {"--savePeriod", "0"}, "savePeriod"},
      {"generateOpening3", {"--savePeriod", "-2"}, "savePeriod"},
      {"generateOpening3", {"--player1", "3"}, "player1"},
      {"generateOpening4", {"--player0", "-1"}, "player0"},
      {"generateOpening4", {"--gobanSize", "20"}, "gobanSize"},
      {"generateOpening3", {"--serverBindAddress", "everywhere"}, "serverBindAddress"},
      {"generateOpening3", {"--isServer", "0", "--serverHostName", "no-such-host.invalid"}, "serverHostName"},
      {"generateOpening4", {"--gobanSize", "9", "--fileName", "cut"}, "does not load whole"},
      {"generateOpening3", {"--fileName", "cut"}, "does not load whole"},
      {"generateOpening3", {"--playerName", "no-such-player"}, "generateOpening3"},
  };
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(generation(c.mode, c.words), "", scratch.path, 60);
    EXPECT_EQ(run.status, 1) << c.mode << " " << c.named << ": " << run.out << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
  // Both refused loads leave the cut book as it was.
  EXPECT_EQ(readWholeFile(scratch.path + "/cut"), "9\n297 0 1162261467") << "a book that does not load is kept";
}

TEST(OpeningGeneration, Mode3ServerAddsTheGamesOfAClientProcess)
{
  const TestDirectory scratch("generate3");
  const std::string serverDir = scratch.path + "/server", clientDir = scratch.path + "/client";
  std::filesystem::create_directory(serverDir);
  std::filesystem::create_directory(clientDir);
  // Server and client agree on the port through --serverPort, which is part of both their word
  // lists.
  const int port = freeUdpPort();
  // One recorded move a game: every game adds one win or one loss to the empty board's entries.
  const std::vector<std::string> words = {"--maxNumberMoves", "1", "--display", "0", "--serverPort",
                                          std::to_string(port)};
  BackgroundRun server(ZELK_BINARY, generation("generateOpening3", words), serverDir + "/log", serverDir);
  ASSERT_TRUE(server.started());
  // The client is started only after the server reports that it is waiting, so it does not try to
  // connect too early.
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(serverDir + "/log").find("Waiting for request") != std::string::npos; },
                        120));
  std::vector<std::string> clientWords = words;
  clientWords.insert(clientWords.end(), {"--isServer", "0", "--serverHostName", "127.0.0.1"});
  // The client is stopped after its fourth scored game; it keeps no book of its own.
  const ZelkRun client = runZelk(generation("generateOpening3", clientWords), "", clientDir, 300,
                                 StopWhen{"The score for black is", 4});
  EXPECT_NE(client.out.find("client connected to server"), std::string::npos) << client.out << client.err;
  EXPECT_FALSE(std::filesystem::exists(clientDir + "/openingValues")) << "a client writes no book";

  // The server takes the client's games at the end of its own next game.
  const int savedBefore = occurrences(readWholeFile(serverDir + "/log"), "saving to openingValues = 1");
  ASSERT_TRUE(waitUntil([&] {
    return occurrences(readWholeFile(serverDir + "/log"), "saving to openingValues = 1") >= savedBefore + 2;
  }, 300));
  server.stop();
  const int saved = occurrences(readWholeFile(serverDir + "/log"), "saving to openingValues = 1");
  // The book holds one count per own game saved (one more when stopped between a save and its line)
  // plus one per game of the client.
  EXPECT_GE(bookTotal(readWholeFile(serverDir + "/openingValues")), saved + 2.0) << readWholeFile(serverDir + "/log");
}

// Server and client started in one folder, as on one machine: the client joins and plays, and
// only the server holds the book's lock (a second server on the book is refused).
TEST(OpeningGeneration, Mode3ClientInItsServersFolderJoinsAndOnlyTheServerHoldsTheBook)
{
  const TestDirectory scratch("generate3_one_folder");
  const std::vector<std::string> words = {"--maxNumberMoves", "1", "--display", "0"};
  std::vector<std::string> serverWords = words;
  // A fresh port; the client below reuses serverWords, so it connects to this one.
  serverWords.insert(serverWords.end(), {"--serverPort", std::to_string(freeUdpPort())});
  BackgroundRun server(ZELK_BINARY, generation("generateOpening3", serverWords), scratch.path + "/server.log",
                       scratch.path);
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(waitUntil(
      [&] { return readWholeFile(scratch.path + "/server.log").find("Waiting for request") != std::string::npos; }, 120));
  std::vector<std::string> clientWords = serverWords;
  clientWords.insert(clientWords.end(), {"--isServer", "0", "--serverHostName", "127.0.0.1"});
  const ZelkRun client = runZelk(generation("generateOpening3", clientWords), "", scratch.path, 300,
                                 StopWhen{"The score for black is", 2});
  // Stopped after two scored games, with nothing written to its error stream along the way.
  EXPECT_EQ(client.status, -1) << "the client plays until stopped: " << client.err;
  EXPECT_EQ(client.err, "");
  EXPECT_NE(client.out.find("client connected to server"), std::string::npos) << client.out;

  std::vector<std::string> secondWords = words;
  secondWords.insert(secondWords.end(), {"--serverPort", std::to_string(freeUdpPort())});
  // A second server in the same folder, on another port, so the only thing that can refuse it is
  // the lock on the book.
  const ZelkRun second = runZelk(generation("generateOpening3", secondWords), "", scratch.path, 60);
  EXPECT_EQ(second.status, 1) << second.out << second.err;
  EXPECT_NE(second.err.find("the book openingValues is in use by another run"), std::string::npos) << second.err;
  server.stop();
}

namespace {

// Looks only at /usr/games/gnugo, where the PATH helper below points.
bool gnugoInstalled() { return access("/usr/games/gnugo", X_OK) == 0; }

// PATH with /usr/games (where GNU Go is installed) for the runs of a test; restored when destroyed.
class PathForGnugo
{
public:
  // With no argument, /usr/games is added to the end of the current PATH; with one, PATH is
  // replaced by it, and the previous value comes back when the object is destroyed.
  explicit PathForGnugo(const std::string& replacement = "")
  {
    old = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (replacement.empty() ? old + ":/usr/games" : replacement).c_str(), 1);
  }
  ~PathForGnugo() { setenv("PATH", old.c_str(), 1); }

private:
  std::string old;
};

// The lines of a key-and-move file that hold a record (more than one word).
int recordLines(const std::string& text)
{
  int n = 0;
  for (const std::string& line : lines(text))
    n += line.find(' ') != std::string::npos ? 1 : 0;
  return n;
}

} // namespace

TEST(OpeningGnuGo, AnswerFilesHoldTheSizeLineAndGnuGosAnswersUpToTheDepth)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed";
  const PathForGnugo path;
  const TestDirectory scratch("gnugo_answers");
  // Depth 0 writes the size line alone; depth 1 adds one answer.
  for (const auto& [depth, records] : {std::pair{"0", 0}, std::pair{"1", 1}}) {
    const ZelkRun run = runZelk(experiment({"--test", "generateOpening", "--depth", depth}), "", scratch.path, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string file = readWholeFile(scratch.path + "/opening3");
    EXPECT_EQ(file.substr(0, 2), "9\n") << file;
    EXPECT_EQ(recordLines(file), records) << "depth " << depth << ": " << file;
  }
}

TEST(OpeningGnuGo, Mode2RecordsGnuGosFirstMoveAndAppendsWhenContinued)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed";
  const PathForGnugo path;
  const TestDirectory scratch("gnugo_games");
  // Stopped at the first new opening found, which is the first record written.
  const ZelkRun first = runZelk(experiment({"--test", "generateOpening2"}), "", scratch.path, 120,
                                StopWhen{"New opening !!!!!!!!!", 1});
  ASSERT_NE(first.out.find("start generation of opening"), std::string::npos) << first.err;
  const std::string book = readWholeFile(scratch.path + "/opening2");
  EXPECT_EQ(book.substr(0, 2), "9\n");
  ASSERT_GE(recordLines(book), 1) << book;

  const ZelkRun continued = runZelk(experiment({"--test", "generateOpening2"}), "", scratch.path, 120,
                                    StopWhen{"New opening !!!!!!!!!", 1});
  const std::string grown = readWholeFile(scratch.path + "/opening2");
  // The continued run keeps every earlier byte and adds its records after them.
  EXPECT_EQ(grown.substr(0, book.size()), book) << "records are appended";
  EXPECT_GT(recordLines(grown), recordLines(book));
  // Records plus exactly one line: a continued run does not write a second size line.
  EXPECT_EQ(lines(grown).size(), size_t(recordLines(grown)) + 1) << "one size line: " << grown;
}

TEST(OpeningGnuGo, ModesNeedingGnuGoStopWhenItIsNotOnThePath)
{
  const TestDirectory scratch("gnugo_missing");
  // PATH is only the scratch folder, where no gnugo can be found.
  const PathForGnugo path(scratch.path);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--test", "generateOpening"}, {"--test", "generateOpening2"},
        {"--test", "generateOpening3", "--player0", "1", "--serverPort", std::to_string(freeUdpPort())},
        {"--test", "generateOpening4", "--player1", "2"}}) {
    const ZelkRun run = runZelk(experiment(words), "", scratch.path, 60);
    EXPECT_EQ(run.status, 1) << words[1] << run.err;
    EXPECT_NE(run.err.find("PATH"), std::string::npos) << run.err;
  }
  // A failed start writes no mode-2 book.
  EXPECT_FALSE(std::filesystem::exists(scratch.path + "/opening2"));
}

TEST(OpeningServerTest, AWorkerTakesTheJobOfTheEmptyBoardAndKeepsRunning)
{
  const TestDirectory scratch("testserver");
  const int port = freeUdpPort();
  // testServer on a fixed port; its log is polled until it reports that it is waiting.
  BackgroundRun server(ZELK_BINARY, experiment({"--test", "testServer", "--serverPort", std::to_string(port)}),
                       scratch.path + "/server.log", scratch.path);
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(scratch.path + "/server.log").find("server waiting") != std::string::npos; },
                        120));
  BackgroundRun worker(ZELK_BINARY,
                       experiment({"--test", "client", "--nbThreads", "1", "--serverHostName", "127.0.0.1",
                                   "--serverPort", std::to_string(port)}),
                       scratch.path + "/worker.log", scratch.path);
  // The worker shows the job's board, then searches it while the server keeps polling.
  const std::string workerLog = scratch.path + "/worker.log", serverLog = scratch.path + "/server.log";
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(workerLog).find("Black to play") != std::string::npos; }, 120))
      << readWholeFile(workerLog) << readWholeFile(serverLog);
  // Polls counted once the worker has its board; three more show the server is still running and
  // has not blocked on the worker.
  const int polls = occurrences(readWholeFile(serverLog), "server waiting");
  ASSERT_TRUE(waitUntil([&] { return occurrences(readWholeFile(serverLog), "server waiting") >= polls + 3; }, 120));
  EXPECT_TRUE(worker.running()) << readWholeFile(workerLog);
  // The worker reports what it searches; each report is a message the server takes, but the pool
  // refuses a second job of the same position.
  EXPECT_EQ(occurrences(readWholeFile(workerLog), "Black to play"), 1) << "one job of the empty board";
  EXPECT_EQ(readWholeFile(workerLog).find("Assertion"), std::string::npos);

  // A second server on the same port cannot start.
  const ZelkRun second = runZelk(experiment({"--test", "testServer", "--serverPort", std::to_string(port)}), "",
                                 scratch.path, 60);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.out.find("server cant be initialized"), std::string::npos) << second.out << second.err;
}

TEST(OpeningGnuGo, Mode3ScoresAGameAgainstGnuGoByGnuGosFinalScore)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed";
  const PathForGnugo path;
  const TestDirectory scratch("gnugo_generate3");
  const ZelkRun run = runZelk(generation("generateOpening3", {"--player0", "1", "--maxNumberMoves", "2", "--display",
                                                              "0", "--serverPort", std::to_string(freeUdpPort())}),
                              "", scratch.path, 300, StopWhen{"saving to openingValues = 1", 1});
  EXPECT_NE(run.out.find("Gnugo connected!"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("The score for black is"), std::string::npos) << run.out << run.err;
  const std::string book = readWholeFile(scratch.path + "/openingValues");
  // Two moves of one game give two records, each holding one win or one loss, for a total of 2.
  EXPECT_EQ(bookCounts(book).size(), 2u) << "the first two moves of the game: " << book;
  EXPECT_EQ(bookTotal(book), 2.0);
}

} // namespace openings_test
