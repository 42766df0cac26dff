// Files that runs add to and runs that are stopped, through the zelk binary: several engines
// appending to one book, appends that cannot be made (and say why), records appended whole, a cut
// last record, Ctrl-C and kill beside the writers, names the system refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace appendsandstops_test {

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A pid that no process has: the system gives pids below pid_max.
std::string unusedPid()
{
  std::ifstream in("/proc/sys/kernel/pid_max");
  long pidMax = 4194304;
  in >> pidMax;
  return std::to_string(pidMax);
}

// The disposition of SIGINT and SIGTERM that the zelk children inherit is the default one (a
// test run from a background job would have them ignored); restored when destroyed.
class DefaultStopSignals
{
public:
  DefaultStopSignals()
  {
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; i++)
      sigaction(signals[i], &plain, &old[i]);
  }
  ~DefaultStopSignals()
  {
    for (int i = 0; i < 3; i++)
      sigaction(signals[i], &old[i], nullptr);
  }
  DefaultStopSignals(const DefaultStopSignals&) = delete;
  DefaultStopSignals& operator=(const DefaultStopSignals&) = delete;

private:
  static constexpr int signals[3] = {SIGHUP, SIGINT, SIGTERM};
  struct sigaction old[3] = {};
};

// Starts the zelk binary with args in dir as startZelkInDirectory does, as the leader of a process
// group of its own (a terminal's job: Ctrl-C reaches it and its children). The pid (-1: none).
pid_t startZelkAsJob(const std::vector<std::string>& args, const std::string& dir)
{
  std::vector<std::string> words = {ZELK_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int i = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0 || setpgid(0, 0) != 0)
      _exit(126);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the child pid to end (killed at the deadline); its wait status, -1 when killed.
int waitForEnd(pid_t pid, double seconds)
{
  int status = 0;
  if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return status;
}

// A GTP session that appends `batches` batches of two moves to the book "gb" in mode 1.
std::string appendSession(int batches)
{
  std::string session = "boardsize 9\nclear_board\nset_database_name gb\nmode 1\n";
  for (int i = 0; i < batches; i++)
    session += "play b pass\nplay b E5\nplay b C3\nplay b pass\n";
  return session + "quit\n";
}

const std::string cutBook = "9\n524585 0 19683 6563 0 39 10.000000 10.000000\n"
                            "524585 0 27 1190959281 0 37 10.000000 10.000000";

} // namespace

TEST(BookAppends, ThreeEnginesAppendingToOneBookKeepEveryRecord)
{
  const TestDirectory scratch("appends");
  writeFile(scratch.path + "/gb", "9\n");
  std::vector<pid_t> engines;
  for (int e = 0; e < 3; e++) {
    const std::string tag = std::to_string(e);
    writeFile(scratch.path + "/stdin" + tag + ".txt", appendSession(100));
    engines.push_back(startZelkInDirectory({"--9"}, scratch.path, {}, tag));
  }
  for (int e = 0; e < 3; e++) {
    EXPECT_EQ(waitForEnd(engines[e], 300), 0);
    const std::string told = readWholeFile(scratch.path + "/stderr" + std::to_string(e) + ".txt");
    EXPECT_EQ(occurrencesOf(told, "database gb updated."), 100) << told.substr(0, 3000);
  }
  EXPECT_EQ(linesOf(readWholeFile(scratch.path + "/gb")).size(), 601u);
}

TEST(BookAppends, AnAppendThatCannotBeMadeSaysWhyAndOneThatCanIsMade)
{
  // As root, the engine runs as another user, who owns nothing in the folder; otherwise the lock
  // file is made read-only (and a folder that this user cannot write cannot be made here).
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "setpriv is needed to run the engine as another user";
  struct Case {
    const char* name;
    mode_t folderMode; // the mode of the folder of the book, where the engine runs
    bool othersLock;   // a lock file left unlocked by another user's run
    std::string book;  // the book's text
    std::string told;  // on standard error
    bool appended;     // the two records are added
  };
  const std::vector<Case> cases = {
      {"cut last record", 0777, false, cutBook,
       "Warning Database3::saveToFile: gb line 3: the last record has no line end (the file was cut), nothing "
       "appended\ndatabase gb updating failed.",
       false},
      {"lock file of another user's run", 0777, true, "9\n", "database gb updated.", true},
      {"folder the user cannot write", 0755, false, "9\n",
       "Warning Database3::saveToFile: gb cannot be locked (gb.lock cannot be created (Permission denied)), "
       "nothing appended\ndatabase gb updating failed.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!root && c.folderMode != 0777)
      GTEST_SKIP() << "a folder this user cannot write needs another user (run as root)";
    const TestDirectory scratch("append_causes");
    const std::string book = scratch.path + "/gb";
    writeFile(book, c.book);
    chmod(book.c_str(), 0644);
    if (c.othersLock) {
      writeFile(book + ".lock", "");
      chmod((book + ".lock").c_str(), root ? 0644 : 0444);
    }
    ASSERT_EQ(chmod(scratch.path.c_str(), c.folderMode), 0);
    const std::string session = appendSession(1);
    const ZelkRun run = root ? runProgram("/usr/bin/setpriv",
                                          {"--reuid=65534", "--regid=65534", "--clear-groups", ZELK_BINARY, "--9"},
                                          session, scratch.path, 120)
                             : runZelk({"--9"}, session, scratch.path, 120);
    if (run.err.rfind("setpriv:", 0) == 0)
      GTEST_SKIP() << "the engine cannot be run as another user here: " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("locked by another run"), std::string::npos) << run.err;
    const std::string after = readWholeFile(book);
    if (c.appended)
      EXPECT_EQ(linesOf(after).size(), linesOf(c.book).size() + 2) << after;
    else
      EXPECT_EQ(after, c.book);
  }
}

TEST(OpeningFiles, GenerateOpening2AppendsWholeRecordsAndReplacesTheFileItStartsAfresh)
{
  if (access("/usr/bin/prlimit", X_OK) != 0)
    GTEST_SKIP() << "prlimit is needed for the file-size limit";
  const TestDirectory scratch("opening2");
  const FakeGnugo gnugo(scratch.path);
  const std::string file = scratch.path + "/opening2";
  // Longer than what the run prints before its first record: its logs are under the limit too.
  std::string old = "9\n";
  for (int i = 0; i < 200; i++)
    old += "297 0 0 0 0 60\n";
  const std::vector<std::string> words = {"--mode", "test", "--9", "--test", "generateOpening2", "--gobanSize", "9"};

  // The next record would pass the size limit: nothing of it is left, and the run stops saying why.
  writeFile(file, old);
  std::vector<std::string> limited = {"--fsize=" + std::to_string(old.size() + 5), ZELK_BINARY};
  limited.insert(limited.end(), words.begin(), words.end());
  const ZelkRun cut = runProgram("/usr/bin/prlimit", limited, "", scratch.path, 120);
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("zelk: experiment mode generateOpening2: the file opening2 cannot be written (File too "
                         "large); the records before are kept"),
            std::string::npos)
      << cut.err;
  EXPECT_EQ(readWholeFile(file), old);

  // Started afresh, the file is replaced: a second name of the old file keeps the old text.
  ASSERT_EQ(link(file.c_str(), (scratch.path + "/kept").c_str()), 0);
  std::vector<std::string> afresh = words;
  afresh.insert(afresh.end(), {"--continueOpening", "0"});
  const ZelkRun run = runZelk(afresh, "", scratch.path, 120, StopWhen{"New opening !!!!!!!!!", 2});
  EXPECT_NE(run.out.find("start generation of opening"), std::string::npos) << run.err;
  EXPECT_EQ(readWholeFile(scratch.path + "/kept"), old);
  const std::string started = readWholeFile(file);
  EXPECT_EQ(started.substr(0, 2), "9\n");
  EXPECT_EQ(started.back(), '\n');
}

TEST(LearningFiles, AContinuedDataFileWhoseLastRecordWasCutIsRefusedAndLeftAlone)
{
  const TestDirectory scratch("cut_examples");
  const std::string data = scratch.path + "/resLearning.data", text = "1,2,3\n4,5,6\n7,8";
  writeFile(data, text);
  const ZelkRun run = runZelk({"--mode", "test", "--test", "generateLearningPlayer", "--cont", "1", "--gobanSize", "9",
                               "--player", "RandomGoPlayer", "--nbRuns", "1"},
                              "", scratch.path, 120);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(linesOf(run.err), std::vector<std::string>{"zelk: experiment mode generateLearningPlayer: "
                                                       "resLearning.data line 3: the last record has no line end (the "
                                                       "file was cut); nothing appended"});
  EXPECT_EQ(readWholeFile(data), text);
}

TEST(Stops, ASignalRemovesTheWritersFileBesideItsTargetWhichStaysWhole)
{
  const DefaultStopSignals defaults;
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const TestDirectory scratch("stopped_writer");
    // GNU Go never answers a move: the run waits on it with its file half written.
    const FakeGnugo gnugo(scratch.path, "silent");
    const std::string target = scratch.path + "/opening3", old = "the old file\n";
    writeFile(target, old);
    // Left by a run that was killed outright.
    writeFile(target + ".tmp" + unusedPid() + "_0", "9\n");
    writeFile(scratch.path + "/stdin.txt", "");
    const pid_t pid = startZelkInDirectory({"--mode", "test", "--9", "--test", "generateOpening", "--depth", "2"},
                                           scratch.path);
    const std::string own = "opening3.tmp" + std::to_string(pid) + "_";
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return !filesStartingWith(scratch.path, own).empty(); }, 120))
        << readWholeFile(scratch.path + "/stderr.txt");
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run ended before it was stopped";
    kill(pid, signalNumber);
    status = waitForEnd(pid, 60);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
    EXPECT_EQ(filesStartingWith(scratch.path, "opening3.tmp"), std::vector<std::string>{});
    EXPECT_EQ(readWholeFile(target), old);
  }
}

TEST(Stops, LearningExamplesGatheredBeforeAStopOrAKillAreKept)
{
  const DefaultStopSignals defaults;
  const TestDirectory scratch("stopped_learning");
  const std::string target = scratch.path + "/res.arff";
  writeFile(scratch.path + "/resPositions", "9\n297 0 0 0 0 60 10 10\n");
  writeFile(scratch.path + "/stdin.txt", "");
  const std::vector<std::string> words = {"--mode", "test", "--test", "generateLearningSimulationPlayer", "--nbRuns",
                                          "100000", "--nameOfLearningOuputFile", "res.arff"};
  auto whole = [&] {
    const std::string text = readWholeFile(target);
    return text.rfind("@RELATION", 0) == 0 && text.back() == '\n' && linesOf(text).size() > 20;
  };

  // Stopped while gathering (killed, or its terminal closed): what was gathered is put in place,
  // then the run ends by the signal.
  pid_t pid = -1;
  int status = 0;
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    writeFile(target, "old\n");
    pid = startZelkInDirectory(words, scratch.path);
    ASSERT_TRUE(waitUntil([&] { return !filesStartingWith(scratch.path, "res.arff.tmp").empty(); }, 120));
    kill(pid, signalNumber);
    status = waitForEnd(pid, 120);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
    EXPECT_TRUE(whole()) << readWholeFile(target).substr(0, 200);
    EXPECT_EQ(filesStartingWith(scratch.path, "res.arff.tmp"), std::vector<std::string>{});
  }

  // Killed outright: what was put in place at a regular point is kept.
  writeFile(target, "old\n");
  pid = startZelkInDirectory(words, scratch.path);
  const bool placed = waitUntil([&] { return readWholeFile(target) != "old\n"; }, 120);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(placed) << "nothing put in place while running";
  EXPECT_TRUE(whole()) << readWholeFile(target).substr(0, 200);
  // The killed run's file beside the target goes with the next run.
  const ZelkRun next = runZelk({"--mode", "test", "--test", "generateLearningSimulationPlayer", "--nbRuns", "2",
                                "--nameOfLearningOuputFile", "res.arff"},
                               "", scratch.path, 120);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(filesStartingWith(scratch.path, "res.arff.tmp"), std::vector<std::string>{});
}

// Ctrl-C at a terminal reaches the run and its GNU Go child at once: the child's end is no failure
// of the run, which ends by the signal with its examples kept.
TEST(Stops, ARunAndItsChildEngineStoppedTogetherEndByTheSignal)
{
  const DefaultStopSignals defaults;
  const TestDirectory scratch("stopped_job");
  const FakeGnugo gnugo(scratch.path, "silent");
  const pid_t pid = startZelkAsJob({"--mode", "test", "--test", "generateLearningPlayer", "--gobanSize", "9",
                                    "--nbRuns", "1000"},
                                   scratch.path);
  ASSERT_GT(pid, 0);
  const bool asked = waitUntil(
      [&] {
        for (const std::string& command : gnugo.commands())
          if (command.find("genmove") != std::string::npos)
            return true;
        return false;
      },
      120);
  if (!asked)
    kill(pid, SIGKILL);
  ASSERT_TRUE(asked) << readWholeFile(scratch.path + "/stderr.txt");
  kill(-pid, SIGINT);
  const int status = waitForEnd(pid, 120);
  const std::string told = readWholeFile(scratch.path + "/stderr.txt");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status << ": " << told;
  EXPECT_EQ(told.find("gave no move"), std::string::npos) << told;
  EXPECT_EQ(filesStartingWith(scratch.path, "resLearning.data.tmp"), std::vector<std::string>{});
}

// Two tournaments at once in one folder ask for the same record names (the same seed gives the
// same games): each record keeps a name of its own.
TEST(FileNames, TwoTournamentsInOneFolderKeepEveryRecord)
{
  const TestDirectory scratch("two_tournaments");
  const std::vector<std::string> words = {"--mode",  "test",          "--test",         "playTournament",
                                          "--player0", "RandomGoPlayer", "--player1",   "RandomGoPlayer",
                                          "--gobanSize", "5",           "--nbRuns",       "150",
                                          "--time",    "0",             "--displayGames", "-1"};
  std::vector<pid_t> runs;
  for (const std::string tag : {"0", "1"}) {
    writeFile(scratch.path + "/stdin" + tag + ".txt", "");
    runs.push_back(startZelkInDirectory(words, scratch.path, {}, tag));
  }
  for (const pid_t pid : runs)
    EXPECT_EQ(waitForEnd(pid, 300), 0);
  size_t records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
    records += entry.path().extension() == ".sgf";
  EXPECT_EQ(records, 600u);
  EXPECT_EQ(filesStartingWith(scratch.path, "RandomGoPlayer_VS_RandomGoPlayer_").size(), 600u)
      << "no file left beside a record";
}

TEST(FileNames, ANameTheSystemRefusesIsAFailureWithItsCauseAndALongTargetIsWritten)
{
  const TestDirectory scratch("names");
  // Every record name of the tournament is too long: the games are played, the run ends.
  const ZelkRun tournament =
      runZelk({"--mode", "test", "--test", "playTournament", "--player0", "RandomGoPlayer", "--player1",
               "RandomGoPlayer", "--gobanSize", "9", "--nbRuns", "1", "--time", "0", "--displayGames", "-1",
               "--machine", std::string(300, 'x')},
              "", scratch.path, 120);
  EXPECT_EQ(tournament.status, 1);
  EXPECT_NE(tournament.err.find("zelk: experiment mode playTournament: 2 of 2 game records cannot be written ("),
            std::string::npos)
      << tournament.err;
  EXPECT_NE(tournament.err.find("xxxx.sgf cannot be written (File name too long))"), std::string::npos) << tournament.err;

  // Targets of the longest names the folder takes, and one byte more.
  writeFile(scratch.path + "/resPositions", "9\n297 0 0 0 0 60 10 10\n");
  const long limit = pathconf(scratch.path.c_str(), _PC_NAME_MAX);
  for (const long length : {limit - 10, limit, limit + 1}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(size_t(length) - 5, 'y') + ".arff";
    const ZelkRun run = runZelk({"--mode", "test", "--test", "generateLearningSimulationPlayer", "--nbRuns", "2",
                                 "--nameOfLearningOuputFile", name},
                                "", scratch.path, 120);
    if (length <= limit) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(readWholeFile(scratch.path + "/" + name).rfind("@RELATION", 0), 0u);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("cannot be written (File name too long)"), std::string::npos) << run.err;
    }
    EXPECT_EQ(filesStartingWith(scratch.path, "yyy").size(), length <= limit ? 1u : 0u);
    std::error_code ignored; // a name over the limit cannot even be removed
    std::filesystem::remove(scratch.path + "/" + name, ignored);
  }
}

} // namespace appendsandstops_test
