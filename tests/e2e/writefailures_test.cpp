// Files that cannot be written, through the zelk binary: under a file-size limit (the child's
// writes fail with EFBIG, as on a full disk), on a small disk of the run's own that fills up, in a
// folder that is a regular file or in a read-only folder, a mode says which file and the system's
// reason, ends with status 1 (a tournament after its games, a book generator at its first failed
// save) and leaves the old file whole; left alone it writes them.
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace writefailures_test {

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Status of a child that could not leave the root user (asked for by asNobody).
const int cannotDropRoot = 125;
// Status of a child that could not mount a disk of its own (asked for by diskBytes).
const int cannotMount = 124;

// Gives the calling process a mount namespace of its own (inside a user namespace of its own when
// it may not make one otherwise) and mounts a tmpfs of bytes on folder there: the disk is seen by
// this process and its children only, and goes away with them. false when this is not allowed.
bool mountOwnDisk(const std::string& folder, long bytes)
{
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
  }
  // Private first, so that the disk is not passed on to the namespace of the test.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

// Runs zelk with words in dir, standard input from input, files limited to sizeLimit bytes (-1:
// no limit; SIGXFSZ ignored, so a write past it fails with EFBIG); standard output and error
// through pipes, which the limit does not touch. With asNobody a child started by root runs as
// user nobody, whom a folder's mode binds. With diskBytes > 0 zelk runs in dir/disk, on a disk of
// that size of its own (status cannotMount when none can be made), and the files it leaves there
// are then copied to dir/left. Killed (status -1) at the deadline.
ZelkRun runLimited(const std::vector<std::string>& words, const std::string& dir, long sizeLimit, double seconds,
                   const std::string& input = "", bool asNobody = false, long diskBytes = 0)
{
  ZelkRun run;
  const std::string inPath = dir + "/stdin.txt";
  std::ofstream(inPath) << input;
  if (diskBytes > 0)
    mkdir((dir + "/disk").c_str(), 0755);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0)
    return run;
  std::vector<char*> argv = {const_cast<char*>(ZELK_BINARY)};
  for (const std::string& w : words)
    argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    if (in < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (diskBytes > 0) {
      if (!mountOwnDisk(dir + "/disk", diskBytes) || chdir("disk") != 0)
        _exit(cannotMount);
      const pid_t engine = fork();
      if (engine > 0) { // the disk's last holder: keeps what is on it, then ends as zelk did
        int status = 0;
        waitpid(engine, &status, 0);
        std::error_code ignored;
        std::filesystem::copy(dir + "/disk", dir + "/left", ignored);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      }
      prctl(PR_SET_PDEATHSIG, SIGKILL); // killed at the deadline with its holder
    }
    if (asNobody && getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(cannotDropRoot);
    signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit >= 0) {
      const struct rlimit limit = {rlim_t(sizeLimit), rlim_t(sizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  struct pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    if (std::chrono::steady_clock::now() > deadline && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (poll(ends, 2, 100) < 0)
      break;
    for (int i = 0; i < 2; i++) {
      if (ends[i].fd < 0 || !(ends[i].revents & (POLLIN | POLLHUP)))
        continue;
      char buffer[65536];
      const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, size_t(got));
      } else {
        close(ends[i].fd);
        ends[i].fd = -1;
        open--;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The lines of text that start with "zelk: ".
std::vector<std::string> zelkLines(const std::string& text)
{
  std::vector<std::string> lines;
  for (const std::string& line : linesOf(text))
    if (line.rfind("zelk: ", 0) == 0)
      lines.push_back(line);
  return lines;
}

// Names of the files of dir that end with suffix.
std::vector<std::string> filesEndingWith(const std::string& dir, const std::string& suffix)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  return names;
}

// A tournament of two random players on 9x9, nbRuns repetitions (two games each).
std::vector<std::string> tournament(int nbRuns)
{
  return {"--mode",     "test",           "--test",      "playTournament", "--player0",
          "RandomGoPlayer", "--player1",    "RandomGoPlayer", "--gobanSize", "9",
          "--nbRuns",   std::to_string(nbRuns), "--time", "0", "--displayGames", "-1"};
}

const std::string positions = "9\n297 0 0 0 0 60 10 10\n297 0 0 0 0 24 10 10\n";

} // namespace

TEST(WriteFailures, ABookGeneratorStopsAtItsFirstFailedSaveNamingTheFileAndTheCause)
{
  struct Case {
    const char* name;
    std::vector<std::string> words; // the whole command line
    std::string book;               // the book it saves, holding "9\n" before the run
    long limit;                     // file-size limit, -1 for none
    std::string told;               // in the refusal, after "zelk: experiment mode "
  };
  const std::vector<Case> cases = {
      {"search book, size limit",
       {"--mode", "test", "--test", "genOpen2", "--gobanSize", "9", "--timeEpoc", "1", "--minimumSave", "1",
        "--nbThreads", "1", "--nbTotalSimulations", "500"},
       "opening", 10, "genOpen2: the book opening cannot be written (File too large)"},
      {"search book, folder that is a file",
       {"--mode", "test", "--test", "genOpen2", "--gobanSize", "9", "--timeEpoc", "1", "--minimumSave", "1",
        "--nbThreads", "1", "--nbTotalSimulations", "500", "--name", "plain/opening"},
       "", -1,
       "genOpen2: the book plain/opening cannot be locked for the run (plain/opening.lock cannot be created (Not a "
       "directory))"},
      {"GNU Go answers, folder that is a file",
       {"--mode", "test", "--9", "--test", "generateOpening", "--depth", "1", "--fileName", "plain/opening3"}, "", -1,
       "generateOpening: plain/opening3 cannot be written (Not a directory)"},
      {"players' choices book, size limit",
       {"--mode", "test", "--test", "generateOpening4", "--gobanSize", "9", "--fileName", "book",
        "--continueOpening", "0", "--nbTotalSimulations", "100", "--nbThreads", "1"},
       "book", 10, "generateOpening4: the book book cannot be written (File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("book_failures");
    // GNU Go's answers do not matter here: a stand-in first on PATH gives them.
    const FakeGnugo gnugo(scratch.path);
    writeFile(scratch.path + "/plain", "a file, not a folder\n");
    if (!c.book.empty())
      writeFile(scratch.path + "/" + c.book, "9\n");
    const ZelkRun run = runLimited(c.words, scratch.path, c.limit, 120);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> told = zelkLines(run.err);
    ASSERT_EQ(told.size(), 1u) << run.err;
    EXPECT_EQ(told[0], "zelk: experiment mode " + c.told);
    EXPECT_EQ(run.out.find("counts"), std::string::npos) << "the counts are not to blame";
    EXPECT_EQ(occurrencesOf(run.out, "save completed"), 0) << "nothing was saved";
    if (!c.book.empty()) {
      EXPECT_EQ(readWholeFile(scratch.path + "/" + c.book), "9\n") << "the book is left whole";
    }
  }
}

TEST(WriteFailures, AGeneratorThatCanWriteKeepsSaving)
{
  const TestDirectory scratch("book_saves");
  const ZelkRun run = runZelk({"--mode", "test", "--test", "genOpen2", "--gobanSize", "9", "--timeEpoc", "1",
                               "--minimumSave", "1", "--nbThreads", "1", "--nbTotalSimulations", "500"},
                              "", scratch.path, 120, StopWhen{"save completed\n", 2});
  EXPECT_EQ(occurrencesOf(run.out, "save completed"), 2) << run.err;
  const std::vector<std::string> book = linesOf(readWholeFile(scratch.path + "/opening"));
  ASSERT_GE(book.size(), 2u);
  EXPECT_EQ(book[0], "9");
}

TEST(WriteFailures, TheSgfExportSaysWhichFileCannotBeWritten)
{
  struct Case {
    const char* name;
    std::string exportFile;
    long limit;
    std::string told; // the refusal, after "zelk: experiment mode generateAllPositionValues: "
  };
  const std::vector<Case> cases = {
      {"size limit", "exp", 10, "exp00000.sgf cannot be written (File too large)"},
      {"folder that is a file", "plain/exp", -1, "plain/exp.scores cannot be written (Not a directory)"},
      {"written", "exp", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("export_failures");
    writeFile(scratch.path + "/plain", "a file, not a folder\n");
    writeFile(scratch.path + "/resAllPositions", positions);
    const ZelkRun run = runLimited({"--mode", "test", "--9", "--test", "generateAllPositionValues", "--export", "1",
                                    "--exportFile", c.exportFile},
                                   scratch.path, c.limit, 60);
    if (c.told.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(filesEndingWith(scratch.path, ".sgf").size(), 1u) << "one record a position";
      EXPECT_EQ(linesOf(readWholeFile(scratch.path + "/exp.scores")).size(), 1u);
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(zelkLines(run.err), std::vector<std::string>{"zelk: experiment mode generateAllPositionValues: " + c.told});
    EXPECT_EQ(filesEndingWith(scratch.path, ".scores"), std::vector<std::string>{});
  }
}

TEST(WriteFailures, ATournamentThatCannotKeepItsRecordsPlaysItsGamesThenEndsWithStatusOne)
{
  const std::vector<std::string> words = tournament(2);
  const TestDirectory scratch("tournament_failures");
  const ZelkRun cut = runLimited(words, scratch.path, 60, 120);
  EXPECT_EQ(cut.status, 1) << cut.err;
  EXPECT_EQ(occurrencesOf(cut.err, "Warning: the game record "), 4) << "each record, as its game ends" << cut.err;
  const std::vector<std::string> told = zelkLines(cut.err);
  ASSERT_EQ(told.size(), 1u) << cut.err;
  EXPECT_EQ(told[0].rfind("zelk: experiment mode playTournament: the result file outputZelk", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("; 4 of 4 game records cannot be written ("), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(".sgf cannot be written (File too large))"), std::string::npos) << told[0];
  EXPECT_EQ(filesEndingWith(scratch.path, ".sgf"), std::vector<std::string>{});

  const ZelkRun whole = runLimited(words, scratch.path, -1, 120);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(zelkLines(whole.err), std::vector<std::string>{});
  EXPECT_EQ(filesEndingWith(scratch.path, ".sgf").size(), 4u);
}

// A disk that fills up part-way through the games: each record is either whole on the disk or
// counted lost, never both; nothing half-written is left beside them. On a disk with room every
// record is kept and none is counted.
TEST(WriteFailures, ATournamentOnADiskThatFillsUpCountsAsLostJustTheRecordsNotOnIt)
{
  const int games = 40;
  struct Case {
    const char* name;
    long diskBytes;
    bool fills; // before the last record
  };
  const Case cases[] = {{"64 KiB disk", 64 * 1024, true}, {"16 MiB disk", 16 << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("tournament_disk");
    const ZelkRun run = runLimited(tournament(games / 2), scratch.path, -1, 300, "", false, c.diskBytes);
    if (run.status == cannotMount)
      GTEST_SKIP() << "a disk of the run's own cannot be mounted here (no mount or user namespace)";
    int whole = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path + "/left")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("outputZelk", 0) == 0)
        continue; // the result file
      const std::string text = readWholeFile(entry.path().string());
      const bool record = name.size() > 4 && name.compare(name.size() - 4, 4, ".sgf") == 0 &&
                          text.rfind("(;", 0) == 0 && text.size() > 2 && text.compare(text.size() - 2, 2, ")\n") == 0;
      EXPECT_TRUE(record) << "not a whole record: " << name;
      whole += record;
    }
    int lost = 0, total = games;
    const std::vector<std::string> told = zelkLines(run.err);
    const std::regex counted("(\\d+) of (\\d+) game records cannot be written");
    std::smatch count;
    if (!told.empty() && std::regex_search(told[0], count, counted)) {
      lost = std::stoi(count[1]);
      total = std::stoi(count[2]);
    }
    EXPECT_EQ(total, games) << run.err;
    EXPECT_EQ(lost, games - whole) << run.err;
    if (c.fills) {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_GT(whole, 0) << "the disk took some records";
      EXPECT_LT(whole, games) << "the disk filled up";
      ASSERT_EQ(told.size(), 1u) << run.err;
      EXPECT_NE(told[0].find(".sgf cannot be written (No space left on device))"), std::string::npos) << told[0];
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(told, std::vector<std::string>{});
      EXPECT_EQ(whole, games);
    }
  }
}

// Three tournaments in a row on a 64 KiB disk (16 files of up to 4 KiB): the series stops after the
// tournament that could not keep its records, and its one line names the series' mode, that
// tournament and how many were not played.
TEST(WriteFailures, ASeriesOfTournamentsOnAFullDiskSaysWhichOneStoppedItAndHowManyAreNotPlayed)
{
  struct Case
  {
    const char* size;  // gobanSize
    const char* runs;  // nbRuns of each tournament
    int gamesPlayed;   // by the tournaments played
    const char* told;  // the start of the one line
    const char* later; // how many tournaments are not played
  };
  const Case cases[] = {
      // 40 records: the first tournament fills the disk.
      {"13", "20", 40, "zelk: experiment mode playMultipleTournaments: tournament _0 (1 of 3): ",
       "; 2 later tournaments are not played"},
      // 8 records and a result file each: the second one fills it.
      {"9", "4", 16, "zelk: experiment mode playMultipleTournaments: tournament _1 (2 of 3): ",
       "; 1 later tournament is not played"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    const TestDirectory scratch("tournaments_disk");
    const ZelkRun run = runLimited({"--mode", "test", "--test", "playMultipleTournaments", "--nbTournaments", "3",
                                    "--saveGames", "1", "--srandOnTime", "0", "--player0", "RandomGoPlayer",
                                    "--player1", "RandomGoPlayer", "--gobanSize", c.size, "--nbRuns", c.runs,
                                    "--time", "0", "--displayGames", "-1"},
                                   scratch.path, -1, 300, "", false, 64 * 1024);
    if (run.status == cannotMount)
      GTEST_SKIP() << "a disk of the run's own cannot be mounted here (no mount or user namespace)";
    EXPECT_EQ(run.status, 1) << run.err;
    int games = 0;
    for (const std::string& line : linesOf(run.err))
      games += line.rfind("game ", 0) == 0;
    EXPECT_EQ(games, c.gamesPlayed) << run.err;
    const std::vector<std::string> told = zelkLines(run.err);
    ASSERT_EQ(told.size(), 1u) << run.err;
    EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
    EXPECT_NE(told[0].find("game records cannot be written ("), std::string::npos) << told[0];
    const std::string later = c.later;
    EXPECT_EQ(told[0].compare(told[0].size() - std::min(told[0].size(), later.size()), later.size(), later), 0)
        << told[0];
  }
}

TEST(WriteFailures, ATournamentInAReadOnlyFolderSaysSoAfterItsGames)
{
  const std::vector<std::string> words = tournament(1);
  const TestDirectory scratch("tournament_readonly");
  ASSERT_EQ(chmod(scratch.path.c_str(), 0555), 0);
  const ZelkRun run = runLimited(words, scratch.path, -1, 120, "", true);
  chmod(scratch.path.c_str(), 0755);
  if (run.status == cannotDropRoot)
    GTEST_SKIP() << "the test runs as root and cannot run the engine as user nobody";
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(occurrencesOf(run.err, "Warning: the game record "), 2) << run.err;
  const std::vector<std::string> told = zelkLines(run.err);
  ASSERT_EQ(told.size(), 1u) << run.err;
  EXPECT_NE(told[0].find("the result file outputZelk"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("2 of 2 game records cannot be written ("), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(".sgf cannot be written (Permission denied))"), std::string::npos) << told[0];
  EXPECT_NE(run.out.find("win rate"), std::string::npos) << "the games were played: " << run.out;
}

TEST(WriteFailures, TheEngineSaysWhenTheRecordOfAGameItResignedIsLost)
{
  // With a komi of 60 points on 9x9 black cannot win: the engine resigns as black, and its record
  // cannot be written beside it. (Games.ResignedGameRecordIsReadBackByGnuGo keeps one.)
  std::string session = "komi 60\nplay b C3\nplay w G7\n";
  for (int i = 0; i < 20; i++)
    session += "genmove b\nplay w pass\n";
  session += "quit\n";
  const TestDirectory scratch("gtp_record");
  const ZelkRun run = runLimited({"--9", "--saveMode", "on", "--nbTotalSimulations", "2000",
                                  "--minNumberOfSimulationsOfResign", "100"},
                                 scratch.path, 10, 120, session);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_NE(run.out.find("= resign"), std::string::npos) << run.out;
  EXPECT_EQ(filesEndingWith(scratch.path, ".sgf"), std::vector<std::string>{});
  EXPECT_NE(run.err.find("Warning: the game record GTPGame_"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(".sgf cannot be written (File too large)"), std::string::npos) << run.err;
}

// A data file to continue that is a FIFO or a folder, and a corner store on a full disk: the
// message gives the cause.
TEST(WriteFailures, ADataFileToContinueOrACornerStoreThatCannotBeWrittenIsNamedWithItsCause)
{
  const TestDirectory scratch("causes");
  const std::string data = scratch.path + "/resLearning.data";
  const std::vector<std::string> words = {"--mode", "test", "--test", "generateLearningPlayer", "--cont", "1",
                                          "--gobanSize", "9", "--player", "RandomGoPlayer", "--nbRuns", "1"};
  struct Case {
    bool fifo; // else a folder
    const char* told;
  };
  const Case cases[] = {
      {true, "resLearning.data cannot be continued (resLearning.data is not a regular file)"},
      {false, "resLearning.data cannot be continued (resLearning.data is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    ASSERT_EQ(c.fifo ? mkfifo(data.c_str(), 0644) : mkdir(data.c_str(), 0755), 0);
    const ZelkRun run = runLimited(words, scratch.path, -1, 120);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Success"), std::string::npos) << run.err;
    std::filesystem::remove(data);
  }

  std::ofstream(scratch.path + "/a.sgf") << "(;GM[1]FF[4]SZ[19]KM[6.5];B[dd];W[pp];B[dp];W[pd];B[fq];W[qf];B[cf])";
  std::ofstream(scratch.path + "/list") << "a.sgf\n";
  const std::vector<std::string> store = {"--mode", "test", "--test", "generateLocalDatabase", "--fileList", "list"};
  const ZelkRun full = runLimited(store, scratch.path, 1024, 120);
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("t2: writing failed (File too large)"), std::string::npos) << full.err;
  EXPECT_FALSE(std::filesystem::exists(scratch.path + "/t2"));
  const ZelkRun whole = runLimited(store, scratch.path, -1, 120);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_TRUE(std::filesystem::exists(scratch.path + "/t2"));
}

} // namespace writefailures_test
