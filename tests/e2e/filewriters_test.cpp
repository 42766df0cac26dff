// The files the modes keep, through the zelk binary: each writer killed the moment it starts its
// file, or cut by a file-size limit, leaves the old file byte for byte (and no stray temporary);
// the same run left alone replaces it by a whole file ending with a line end.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace filewriters_test {

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// How a watched run ended.
struct Watched
{
  bool triggered = false; // the watched file was started (and the run killed at once)
  bool ended = false;     // the run ended by itself
};

// Runs zelk with words in dir, standard output and error to /dev/null. With killAt, the run is
// killed the moment a file whose name starts with killAt is created or changed in dir. With
// sizeLimit >= 0, the child cannot write files past sizeLimit bytes. Killed at the deadline.
Watched runWatched(const std::vector<std::string>& words, const std::string& dir, const std::string& killAt,
                   long sizeLimit, double seconds)
{
  Watched watched;
  const int notes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notes < 0 || inotify_add_watch(notes, dir.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0)
    return watched;
  const pid_t pid = fork();
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(nothing, 2);
    if (sizeLimit >= 0) {
      const struct rlimit limit = {rlim_t(sizeLimit), rlim_t(sizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv = {const_cast<char*>(ZELK_BINARY)};
    for (const std::string& w : words)
      argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (pid > 0) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      watched.ended = true;
      break;
    }
    struct pollfd wait = {notes, POLLIN, 0};
    poll(&wait, 1, 20);
    alignas(struct inotify_event) char buffer[8192];
    for (ssize_t got; !killAt.empty() && (got = read(notes, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(at);
        if (event->len > 0 && std::string(event->name).rfind(killAt, 0) == 0)
          watched.triggered = true;
        at += sizeof(struct inotify_event) + event->len;
      }
    if (watched.triggered || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  close(notes);
  return watched;
}

// Whether text is a file of the run written whole: longer than cut (a limit below the size of the
// new file) and, for a text file, ending with a line end. A file written in place and killed
// while being written is neither the old file nor this.
bool isWholeNewFile(const std::string& text, long cut, bool isText)
{
  return (long)text.size() > cut && (!isText || text.back() == '\n');
}

// A short 19x19 game record.
const char* const game19 =
    "(;GM[1]FF[4]SZ[19]KM[7.5];B[dd];W[pp];B[pd];W[dp];B[fq];W[cn];B[jp];W[qf];B[nc];W[qj];B[cf];W[ch];B[dj]"
    ";W[jd];B[mq])\n";

} // namespace

TEST(FileWriters, AWriterKilledOrCutKeepsTheOldFileAndAFinishedOneReplacesItWhole)
{
  const std::string positions = "9\n297 0 0 0 0 60 10 10\n";
  struct Case {
    const char* name;
    std::vector<std::string> words;          // the whole command line
    std::map<std::string, std::string> given; // input files
    std::string target;                      // the file the run writes over
    long cut;                                // a file-size limit below the new file's size
    bool text = true;                        // a text file (it ends with a line end)
  };
  const std::vector<Case> cases = {
      {"pattern statistics",
       {"--mode", "test", "--test", "learnPatterns", "--learningTime", "10", "--nbMoy", "2"},
       {{"resPositions", positions}},
       "patterns",
       4096},
      {"learning values",
       {"--mode", "test", "--test", "generateLearningValues", "--nbRuns", "20"},
       {},
       "resLearning",
       4096},
      {"GNU Go answers",
       {"--mode", "test", "--9", "--test", "generateOpening", "--depth", "2"},
       {},
       "opening3",
       200},
      {"learning examples",
       {"--mode", "test", "--test", "generateLearningSimulationPlayer", "--nbRuns", "20", "--nameOfLearningOuputFile",
        "res.arff"},
       {{"resPositions", positions}},
       "res.arff",
       1024},
      {"position scores",
       {"--mode", "test", "--9", "--test", "generateAllPositionValues", "--export", "1", "--exportFile", "exp"},
       {{"resAllPositions", positions}},
       "exp.scores",
       6},
      {"fast board pattern table",
       {"--mode", "test", "--9", "--test", "testFastBoard", "--initiateByFile", "0", "--nbRuns", "1"},
       {},
       "precomputedValuesTmp",
       65536},
      {"5x5 pattern ratings",
       {"--mode", "test", "--test", "statisticsOnGames", "--learnPatterns", "300", "--fileList", "list"},
       {{"a.sgf", game19}, {"list", "a.sgf\n"}},
       "patterns5x5",
       8,
       false},
  };
  const std::string old = "the old file\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDirectory scratch("writers");
    auto prepare = [&] {
      for (const auto& [name, text] : c.given)
        writeFile(scratch.path + "/" + name, text);
      writeFile(scratch.path + "/" + c.target, old);
    };
    const std::string target = scratch.path + "/" + c.target;
    prepare();
    const Watched cut = runWatched(c.words, scratch.path, "", c.cut, 120);
    EXPECT_TRUE(cut.ended);
    EXPECT_TRUE(readWholeFile(target) == old)
        << "cut at " << c.cut << " bytes, the file holds " << readWholeFile(target).size() << " bytes";
    EXPECT_EQ(filesStartingWith(scratch.path, c.target + ".tmp"), std::vector<std::string>{})
        << "a failed writer removes its temporary file";

    // A small file may be written and renamed before the kill lands: then no temporary is left.
    const Watched killed = runWatched(c.words, scratch.path, c.target, -1, 120);
    EXPECT_TRUE(killed.triggered) << "the run never started its file";
    const std::vector<std::string> left = filesStartingWith(scratch.path, c.target + ".tmp");
    const std::string after = readWholeFile(target);
    EXPECT_TRUE(after == old || isWholeNewFile(after, c.cut, c.text))
        << "killed while writing, the file holds " << after.size() << " bytes";
    for (const std::string& name : left)
      std::filesystem::remove(scratch.path + "/" + name);

    // Left alone, the run replaces the file by a whole one.
    const Watched whole = runWatched(c.words, scratch.path, "", -1, 120);
    EXPECT_TRUE(whole.ended);
    const std::string written = readWholeFile(target);
    EXPECT_NE(written, old);
    EXPECT_GT((long)written.size(), c.cut) << "the limit must cut the file";
    if (c.text && !written.empty()) {
      EXPECT_EQ(written.back(), '\n');
    }
  }
}

TEST(FileWriters, GameRecordsOfATournamentAreNeverLeftCut)
{
  const std::vector<std::string> words = {"--mode",          "test", "--test",    "playTournament", "--player0",
                                          "RandomGoPlayer",  "--player1", "RandomGoPlayer", "--gobanSize", "9",
                                          "--nbRuns",        "2",    "--time",    "0",              "--displayGames",
                                          "-1"};
  const TestDirectory scratch("records");
  // Cut below the size of a record: no record is left on disk in part.
  const Watched cut = runWatched(words, scratch.path, "", 200, 120);
  EXPECT_TRUE(cut.ended);
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".sgf"), std::string::npos) << "left " << name;
  }
  const Watched whole = runWatched(words, scratch.path, "", -1, 120);
  EXPECT_TRUE(whole.ended);
  int records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sgf") == 0) {
      records++;
      const std::string text = readWholeFile(entry.path().string());
      EXPECT_GE(text.size(), 3u);
      if (text.size() >= 2) {
        EXPECT_EQ(text.substr(text.size() - 2), ")\n") << name;
      }
    } else {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left " << name;
    }
  }
  EXPECT_GT(records, 0);
}

} // namespace filewriters_test
