// FileLock (waits, causes, another user's lock file), records appended whole, the check of a cut
// last line, the names of files beside a long target, and the clean-up of files beside their
// targets on a stop or after a writer that ended. What changes the process (user, signals,
// file-size limit) runs in a forked child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/fileaccess_zk.h"

using namespace Zelk;

// One namespace per file: the files of a folder are compiled together.
namespace filelock_test {

namespace {

// A fresh folder under /tmp that any user can search, removed at the end.
struct ScratchFolder
{
  ScratchFolder()
  {
    char pattern[] = "/tmp/zelk_files_XXXXXX";
    path = mkdtemp(pattern) ? pattern : "";
    if (!path.empty())
      chmod(path.c_str(), 0755);
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> namesIn(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a forked child; its wait status.
int inChild(const std::function<int()>& body)
{
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
    _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Runs body in a child as a user who owns nothing in folder: as root, the child takes another
// user id; otherwise prepare (run first, as this user) takes the rights away with chmod.
int asAnotherUser(const std::function<void()>& prepare, const std::function<int()>& body)
{
  const bool root = geteuid() == 0;
  if (!root)
    prepare();
  return inChild([&] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0))
      return 90;
    return body();
  });
}

// A pid that no process has: a child that has ended and been reaped.
pid_t endedPid()
{
  const pid_t pid = fork();
  if (pid == 0)
    _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

} // namespace

TEST(FileLock, IsTakenFreeRefusedWhenHeldAndNamesTheRealCause)
{
  ScratchFolder folder;
  const std::string book = folder.path + "/book";
  {
    FileLock lock(book);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(lock.cause(), "");
    // Held by another run (another open file description): refused at once, and after a wait.
    FileLock second(book), waited(book, 0.05);
    for (const FileLock* other : {&second, &waited}) {
      EXPECT_FALSE(other->held());
      EXPECT_TRUE(other->heldElsewhere());
      EXPECT_EQ(other->cause(), book + ".lock is locked by another run");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(book + ".lock")) << "released, the lock file is removed";

  // A folder that is no folder: the lock file cannot be made, and nobody else holds it.
  writeFile(folder.path + "/file", "");
  FileLock nowhere(folder.path + "/file/book", 1.0);
  EXPECT_FALSE(nowhere.held());
  EXPECT_FALSE(nowhere.heldElsewhere());
  EXPECT_EQ(nowhere.cause(), folder.path + "/file/book.lock cannot be created (Not a directory)");
}

TEST(FileLock, AWaitingLockIsTakenOnceTheOtherRunReleasesIt)
{
  ScratchFolder folder;
  const std::string book = folder.path + "/book";
  const int held = open((book + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  // The child waits; the other run releases the lock once the child has opened the lock file.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(held); // the copy of the other run's descriptor would hold its lock
    _exit(write(ready[1], "r", 1) == 1 && FileLock(book, 60.0).held() ? 0 : 1);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  // Until the child has the lock file open, or has ended (it gave up while the lock was held).
  bool opened = false, ended = false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!opened && std::chrono::steady_clock::now() < deadline) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (ended)
      break;
    std::error_code ignored;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
      opened = opened || std::filesystem::read_symlink(fd.path(), ignored).string() == book + ".lock";
    if (!opened)
      usleep(10000);
  }
  EXPECT_FALSE(ended) << "the child ended while the lock was held elsewhere, status " << status;
  EXPECT_TRUE(opened || ended) << "the child never tried the lock";
  close(held);
  if (!ended)
    waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the waiting lock was not taken";
}

TEST(FileLock, AnotherUsersLockFileIsLockedReadOnlyAndAnUnwritableFolderIsTheCause)
{
  ScratchFolder shared, closed;
  ASSERT_EQ(chmod(shared.path.c_str(), 0777), 0);
  // Left by another user's run, unlocked: readable, not writable by this user.
  writeFile(shared.path + "/book.lock", "");
  ASSERT_EQ(chmod((shared.path + "/book.lock").c_str(), 0644), 0);
  int status = asAnotherUser([&] { chmod((shared.path + "/book.lock").c_str(), 0444); },
                             [&] {
                               FileLock lock(shared.path + "/book");
                               return lock.held() ? 0 : 1;
                             });
  ASSERT_NE(WEXITSTATUS(status), 90) << "cannot take another user id";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user's lock file refuses every run";

  // A folder this user cannot write: the lock file cannot be made, nobody holds it.
  status = asAnotherUser([&] { chmod(closed.path.c_str(), 0555); },
                         [&] {
                           FileLock lock(closed.path + "/book");
                           return !lock.held() && !lock.heldElsewhere() &&
                                          lock.cause() == closed.path + "/book.lock cannot be created (Permission denied)"
                                      ? 0
                                      : 1;
                         });
  chmod(closed.path.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileAccessAppend, ARecordIsAppendedWholeOrTheFileIsCutBackToItsOldLength)
{
  ScratchFolder folder;
  const std::string name = folder.path + "/opening2";
  const std::string old = "9\n297 0 0 0 0 60\n", record = "524585 0 19683 6563 0 39\n";
  struct Case {
    const char* name;
    long limit;           // file-size limit of the writer, -1: none
    bool whole;           // the record is on file
    std::string cause;    // appendWhole's answer
  };
  const std::vector<Case> cases = {
      {"room", -1, true, ""},
      {"limit inside the record", long(old.size()) + 5, false, "File too large"},
      {"limit at the old end", long(old.size()), false, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(name, old);
    const int status = inChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      if (c.limit >= 0) {
        const struct rlimit limit = {rlim_t(c.limit), rlim_t(c.limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      const int fd = open(name.c_str(), O_WRONLY | O_APPEND);
      return FileAccess::appendWhole(fd, record) == c.cause ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another cause than " << c.cause;
    EXPECT_EQ(readFile(name), c.whole ? old + record : old);
  }
  // A full disk.
  const int full = open("/dev/full", O_WRONLY | O_APPEND);
  if (full >= 0) {
    EXPECT_EQ(FileAccess::appendWhole(full, record).rfind("No space left on device", 0), 0u);
    close(full);
  }
}

TEST(FileAccessAppend, ACutLastLineIsNamedWithItsLine)
{
  ScratchFolder folder;
  const std::string name = folder.path + "/gb";
  const std::string cut = ": the last record has no line end (the file was cut)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"9\n", ""},
      {"9\n524585 0 27 37 10.000000 10.000000\n", ""},
      {"9", name + " line 1" + cut},
      {"9\n524585 0 19683 6563 0 39 10.000000 10.000000\n524585 0 27 1190959281 0 37 10.000000 10.000000",
       name + " line 3" + cut},
  };
  EXPECT_EQ(FileAccess::cutEnd(folder.path + "/missing"), "");
  for (const auto& [text, told] : cases) {
    writeFile(name, text);
    EXPECT_EQ(FileAccess::cutEnd(name), told) << text;
  }
}

TEST(FileAccessBeside, ALongTargetGetsATemporaryNameWithinTheLimitOrTooLong)
{
  ScratchFolder folder;
  const long limit = pathconf(folder.path.c_str(), _PC_NAME_MAX);
  for (const long length : {limit - 10, limit - 1, limit}) {
    SCOPED_TRACE(length);
    const std::string target = folder.path + "/" + std::string(size_t(length), 'x');
    ReplacingFile file(target);
    ASSERT_TRUE(file.good()) << std::strerror(errno);
    std::fputs("new\n", file.get());
    for (const std::string& name : namesIn(folder.path))
      EXPECT_LE(long(name.size()), limit);
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readFile(target), "new\n");
    EXPECT_EQ(namesIn(folder.path).size(), 1u);
    std::filesystem::remove(target);
  }
  errno = 0;
  EXPECT_EQ(FileAccess::createBeside(folder.path + "/" + std::string(size_t(limit) + 1, 'x')), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_TRUE(namesIn(folder.path).empty());
}

TEST(FileAccessBeside, FilesLeftBesideATargetByEndedWritersAreRemovedOthersKept)
{
  ScratchFolder folder;
  const std::string dead = std::to_string(endedPid()), alive = std::to_string(getppid());
  const std::vector<std::string> stale = {"book.tmp" + dead + "_0", "book.tmp" + dead + "_17"};
  const std::vector<std::string> kept = {"book.tmp" + alive + "_0", "other.tmp" + dead + "_0", "book.tmp" + dead,
                                         "book.tmpx_0", "book.tmp" + dead + "_0.sgf", "book.lock"};
  for (const std::string& name : stale)
    writeFile(folder.path + "/" + name, "left");
  for (const std::string& name : kept)
    writeFile(folder.path + "/" + name, "kept");
  ReplacingFile file(folder.path + "/book");
  ASSERT_TRUE(file.good());
  EXPECT_TRUE(file.commit());
  std::vector<std::string> expected = kept;
  expected.push_back("book");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder.path), expected);
}

TEST(FileAccessStops, ASignalRemovesTheRunningWritersFilesAndEndsTheProcessByIt)
{
  ScratchFolder folder;
  const std::string target = folder.path + "/book";
  // A terminal or session closed (SIGHUP) and the quit key (SIGQUIT) stop a run as Ctrl-C does.
  for (const int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    writeFile(target, "old\n");
    const int status = inChild([&] {
      const struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      signal(signalNumber, SIG_DFL);
      FileAccess::removeTemporariesOnStop();
      ReplacingFile first(target), second(target);
      std::fputs("half", first.get());
      std::fflush(first.get());
      raise(signalNumber);
      return 0;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber);
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"book"});
    EXPECT_EQ(readFile(target), "old\n");
  }
  // A run started with the signal ignored keeps ignoring it.
  const int status = inChild([&] {
    signal(SIGINT, SIG_IGN);
    FileAccess::removeTemporariesOnStop();
    raise(SIGINT);
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The handler knows the running writers through a table of fixed size: a writer done with its file
// gives its place back, so a run that has written many files still cleans up after the one open.
TEST(FileAccessStops, AfterManyWritersASignalStillRemovesTheOneOpen)
{
  ScratchFolder folder;
  const std::string target = folder.path + "/book";
  writeFile(target, "old\n");
  const int status = inChild([&] {
    signal(SIGTERM, SIG_DFL);
    FileAccess::removeTemporariesOnStop();
    for (int i = 0; i < 300; i++) {
      ReplacingFile file(target);
      std::fputs("written\n", file.get());
      if (i % 3 == 0)
        continue; // abandoned
      if (i % 3 == 2)
        file.commit(false); // refused: removed
      else if (!file.commit())
        return 1;
    }
    ReplacingFile open(target);
    std::fputs("half", open.get());
    std::fflush(open.get());
    raise(SIGTERM);
    return 0;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"book"});
  EXPECT_EQ(readFile(target), "written\n");
}

// The folder is read once for files left beside targets: a target written after others in that
// folder still finds the ones left beside it; new files of a crowded folder are all written.
TEST(FileAccessBeside, FilesLeftBesideALaterTargetOfAFolderAlreadyReadAreRemoved)
{
  ScratchFolder folder;
  const std::string dead = std::to_string(endedPid());
  for (int i = 0; i < 100; i++)
    writeFile(folder.path + "/other" + std::to_string(i), "kept");
  writeFile(folder.path + "/late.tmp" + dead + "_3", "left");
  for (const char* name : {"early", "late"}) {
    ReplacingFile file(folder.path + "/" + std::string(name));
    ASSERT_TRUE(file.good());
    std::fputs(name, file.get());
    ASSERT_TRUE(file.commit());
  }
  const std::vector<std::string> names = namesIn(folder.path);
  EXPECT_EQ(names.size(), 102u);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".tmp") != n.npos; }),
            0);
  EXPECT_EQ(readFile(folder.path + "/late"), "late");
}

TEST(FileAccessStops, ADeferredStopLetsTheWorkBePutInPlaceAndASecondSignalStopsAtOnce)
{
  ScratchFolder folder;
  const std::string target = folder.path + "/examples";
  writeFile(target, "old\n");
  int status = inChild([&] {
    signal(SIGTERM, SIG_DFL);
    FileAccess::removeTemporariesOnStop();
    DeferredStop stops;
    ReplacingFile file(target);
    raise(SIGTERM);
    if (DeferredStop::requested() != SIGTERM)
      return 1;
    std::fputs("gathered\n", file.get());
    if (!file.commit())
      return 2;
    DeferredStop::stopNow();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(readFile(target), "gathered\n");

  status = inChild([&] {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    FileAccess::removeTemporariesOnStop();
    DeferredStop stops;
    ReplacingFile file(target);
    raise(SIGTERM);
    raise(SIGINT);
    return 0;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(readFile(target), "gathered\n");
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"examples"});
}

} // namespace filelock_test
