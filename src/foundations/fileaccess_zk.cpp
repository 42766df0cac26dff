// FileAccess (fileaccess_zk.h): regular-file reading, writing beside a target, run locks.
#include "foundations/fileaccess_zk.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace Zelk {

namespace {

// The name of each file from createBeside, by its stream, until it is replaced or abandoned, and
// its slot among the names the stop handler removes (-1: none).
struct Beside {
  std::string name;
  int slot = -1;
};
std::mutex besideMutex;
std::map<std::FILE*, Beside> besideNames;
std::atomic<unsigned> besideCounter{0};
std::set<std::string> besideCleaned; // targets whose stale files beside them were removed

// The signals that stop a run as an interrupt does: a terminal or session closed (SIGHUP), a quit
// key (SIGQUIT), an interrupt, a termination.
constexpr int stopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// ---- the names the stop handler removes: fixed slots, read in the handler without a lock ----
// A slot is claimed (1) while its name is copied in and live (2) until its file is renamed or removed.
constexpr int slotCount = 64;
struct TemporarySlot {
  std::atomic<int> state{0};
  char name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
TemporarySlot temporarySlots[slotCount];
std::atomic<pid_t> handlerOwner{0};     // the process whose writers the handler cleans up after
std::atomic<int> deferringStops{0};     // DeferredStop objects alive
std::atomic<int> deferredSignal{0};     // the signal noted while deferring

int claimSlot(const std::string& name)
{
  if (name.size() >= PATH_MAX)
    return -1;
  for (int i = 0; i < slotCount; i++) {
    int expected = 0;
    if (temporarySlots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(temporarySlots[i].name, name.c_str(), name.size() + 1);
      temporarySlots[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void releaseSlot(int slot)
{
  if (slot >= 0)
    temporarySlots[slot].state.store(0);
}

// Async-signal-safe from here to onStop.
void removeLiveTemporaries()
{
  if (::getpid() != handlerOwner.load())
    return; // a forked child before its exec: the files are its parent's
  for (TemporarySlot& slot : temporarySlots)
    if (slot.state.load() == 2)
      ::unlink(slot.name);
}

[[noreturn]] void endBySignal(int signalNumber)
{
  removeLiveTemporaries();
  struct sigaction plain;
  std::memset(&plain, 0, sizeof plain);
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(signalNumber, &plain, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
  ::raise(signalNumber);
  ::_exit(128 + signalNumber);
}

void onStop(int signalNumber)
{
  int none = 0;
  if (deferringStops.load() > 0 && deferredSignal.compare_exchange_strong(none, signalNumber)) {
    static const char note[] = "zelk: stopping once what was gathered is in place (a second signal stops at once)\n";
    ssize_t ignored = ::write(2, note, sizeof note - 1);
    (void)ignored;
    return;
  }
  endBySignal(signalNumber);
}

// ---- names beside a target ----
std::string folderOf(const std::string& target)
{
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string baseOf(const std::string& target)
{
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

long nameLimitOf(const std::string& folder)
{
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? limit : NAME_MAX;
}

// base shortened so that base + suffix fits limit, not cutting a UTF-8 character.
std::string stemFor(const std::string& base, size_t suffixLength, size_t limit)
{
  if (base.size() + suffixLength <= limit)
    return base;
  size_t length = limit > suffixLength ? limit - suffixLength : 0;
  while (length > 0 && (static_cast<unsigned char>(base[length]) & 0xC0) == 0x80)
    length--;
  return base.substr(0, length);
}

// The pid of the writer of name, a file beside base: base (or base shortened to the name limit)
// followed by ".tmp<pid>_<n>"; 0 when name is no such file.
pid_t writerOf(const std::string& name, const std::string& base, size_t limit)
{
  const size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0 || base.compare(0, at, name, 0, at) != 0 ||
      (at != base.size() && name.size() + 3 < limit))
    return 0;
  const std::string rest = name.substr(at + 4);
  const size_t underscore = rest.find('_');
  if (underscore == 0 || underscore == std::string::npos || underscore + 1 == rest.size() ||
      rest.find_first_not_of("0123456789_") != std::string::npos || rest.find('_', underscore + 1) != std::string::npos)
    return 0;
  const long pid = std::strtol(rest.c_str(), nullptr, 10);
  return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// The names in a folder that look like files beside a target ("<stem>.tmp<pid>_<n>"), read once
// per folder and process: a run writing many new files in a crowded folder reads it once.
std::map<std::string, std::vector<std::string>> besideLikeNames;

bool looksBeside(const std::string& name)
{
  const size_t at = name.rfind(".tmp");
  return at != std::string::npos && at > 0 && name.size() > at + 4 &&
         name.find_first_not_of("0123456789_", at + 4) == std::string::npos;
}

// Removes the files beside base in folder left by writers that have ended (no process has their
// pid), once per target and process.
void removeStaleBeside(const std::string& folder, const std::string& base, size_t limit)
{
  std::vector<std::string> stale;
  {
    std::lock_guard<std::mutex> lock(besideMutex);
    if (!besideCleaned.insert(folder + '\0' + base).second)
      return;
    auto found = besideLikeNames.find(folder);
    if (found == besideLikeNames.end()) {
      std::vector<std::string> names;
      if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const struct dirent* entry = ::readdir(dir))
          if (looksBeside(entry->d_name))
            names.push_back(entry->d_name);
        ::closedir(dir);
      }
      found = besideLikeNames.emplace(folder, std::move(names)).first;
    }
    std::vector<std::string>& names = found->second;
    for (size_t i = 0; i < names.size();) {
      if (writerOf(names[i], base, limit) != 0) {
        stale.push_back(names[i]);
        names[i] = names.back();
        names.pop_back();
      } else {
        i++;
      }
    }
  }
  for (const std::string& name : stale) {
    const pid_t pid = writerOf(name, base, limit);
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
      continue;
    struct stat info;
    const std::string path = folder + name;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      ::unlink(path.c_str());
  }
}

std::string problemOf(const struct stat& info)
{
  if (S_ISREG(info.st_mode))
    return "";
  if (S_ISDIR(info.st_mode))
    return "is a directory";
  return "is not a regular file";
}

Beside takeBeside(std::FILE* file)
{
  std::lock_guard<std::mutex> lock(besideMutex);
  const auto found = besideNames.find(file);
  if (found == besideNames.end())
    return {};
  Beside beside = found->second;
  besideNames.erase(found);
  return beside;
}

} // namespace

// ===== Reading ===================================================================================

std::string FileAccess::readProblem(const std::string& name)
{
  struct stat info;
  if (::stat(name.c_str(), &info) != 0 || ::access(name.c_str(), R_OK) != 0)
    return "cannot be opened";
  return problemOf(info);
}

std::FILE* FileAccess::openForReading(const std::string& name, const char* mode, std::string* why)
{
  std::string problem;
  // Opened without waiting, so that a FIFO cannot block; the type is checked on what was opened.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  if (fd < 0)
    problem = errno == EISDIR ? "is a directory" : "cannot be opened";
  else if (::fstat(fd, &info) != 0)
    problem = "cannot be opened";
  else
    problem = problemOf(info);
  std::FILE* file = nullptr;
  if (problem.empty()) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = ::fdopen(fd, mode);
    if (!file)
      problem = "cannot be opened";
  }
  if (!file && fd >= 0)
    ::close(fd);
  if (why)
    *why = problem;
  return file;
}

// ===== Writing beside the target =================================================================

std::FILE* FileAccess::createBeside(const std::string& target, const char* mode)
{
  const std::string folder = folderOf(target), base = baseOf(target);
  const size_t limit = size_t(nameLimitOf(folder));
  if (base.size() > limit) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  removeStaleBeside(folder, base, limit);
  // The process and a counter make the name: two runs (or threads) writing one target never share
  // a temporary file.
  for (int attempt = 0; attempt < 100; attempt++) {
    const std::string suffix = ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(besideCounter.fetch_add(1));
    const std::string name = folder + stemFor(base, suffix.size(), limit) + suffix;
    const int slot = claimSlot(name);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int error = errno;
      releaseSlot(slot);
      if (error == EEXIST)
        continue;
      errno = error;
      return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
      const int error = errno;
      ::close(fd);
      ::unlink(name.c_str());
      releaseSlot(slot);
      errno = error;
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(besideMutex);
    besideNames[file] = Beside{name, slot};
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

bool FileAccess::replaceWith(std::FILE* file, const std::string& target, bool written)
{
  const Beside taken = takeBeside(file);
  const std::string& beside = taken.name;
  // On disk before it takes the name: a machine stopped after the rename finds the new text whole.
  written = written && !beside.empty() && std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
  // errno keeps the cause of the first failed step for the caller's message.
  int cause = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && !closed)
    cause = errno;
  written = written && closed;
  if (written && std::rename(beside.c_str(), target.c_str()) != 0) {
    cause = errno;
    written = false;
  }
  if (!written && !beside.empty())
    std::remove(beside.c_str());
  releaseSlot(taken.slot);
  errno = cause;
  return written;
}

namespace {

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM; }

// Renames from to a name no entry holds: false with errno EEXIST when one does. Where the folder's
// file system cannot rename without replacing, a link is made (it fails on an existing name too)
// and the old name removed; where it has no links either, the name is claimed by creating it
// exclusively, then renamed over.
bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (!unsupported(errno))
    return false;
#endif
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (!unsupported(errno))
    return false;
  const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (claim < 0)
    return false;
  ::close(claim);
  if (std::rename(from.c_str(), to.c_str()) == 0)
    return true;
  const int error = errno;
  ::unlink(to.c_str());
  errno = error;
  return false;
}

} // namespace

std::string FileAccess::placeUnderFreeName(std::FILE* file, const std::function<std::string(long)>& candidate)
{
  const Beside taken = takeBeside(file);
  const std::string& beside = taken.name;
  bool written = !beside.empty() && std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
  int cause = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && !closed)
    cause = errno;
  written = written && closed;
  std::string placed;
  for (long copy = 1; written && placed.empty(); copy++) {
    const std::string name = candidate(copy);
    if (name.empty()) {
      cause = EEXIST;
      break;
    }
    if (renameWithoutReplacing(beside, name))
      placed = name;
    else if (errno != EEXIST) {
      cause = errno;
      break;
    }
  }
  if (placed.empty() && !beside.empty())
    std::remove(beside.c_str());
  releaseSlot(taken.slot);
  errno = cause;
  return placed;
}

void FileAccess::abandon(std::FILE* file)
{
  const Beside taken = takeBeside(file);
  std::fclose(file);
  if (!taken.name.empty())
    std::remove(taken.name.c_str());
  releaseSlot(taken.slot);
}

// ===== Appending whole records ===================================================================

std::string FileAccess::cutEnd(const std::string& name)
{
  std::FILE* file = openForReading(name, "rb");
  if (!file)
    return "";
  char buffer[65536];
  long lineEnds = 0;
  char last = '\n';
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    lineEnds += std::count(buffer, buffer + n, '\n');
    last = buffer[n - 1];
  }
  std::fclose(file);
  if (last == '\n')
    return "";
  return name + " line " + std::to_string(lineEnds + 1) + ": the last record has no line end (the file was cut)";
}

std::string FileAccess::appendWhole(int fd, const std::string& text)
{
  struct stat info;
  if (::fstat(fd, &info) != 0)
    return std::strerror(errno);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      if (::ftruncate(fd, info.st_size) != 0)
        return std::string(std::strerror(error)) + "; the part written could not be cut off (" +
               std::strerror(errno) + ")";
      return std::strerror(error);
    }
    done += size_t(n);
  }
  return "";
}

// ===== Stops =====================================================================================

void FileAccess::removeTemporariesOnStop()
{
  handlerOwner.store(::getpid());
  for (const int signalNumber : stopSignals) {
    struct sigaction current;
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue; // a run started with the signal ignored keeps ignoring it
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    for (const int other : stopSignals)
      sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

DeferredStop::DeferredStop() { deferringStops.fetch_add(1); }

DeferredStop::~DeferredStop() { deferringStops.fetch_sub(1); }

int DeferredStop::requested() { return deferredSignal.load(); }

void DeferredStop::stopNow()
{
  const int noted = deferredSignal.load();
  endBySignal(noted != 0 ? noted : SIGTERM);
}

ReplacingFile::ReplacingFile(const std::string& target, const char* mode)
    : name(target), file(FileAccess::createBeside(target, mode))
{
}

ReplacingFile::~ReplacingFile()
{
  if (file)
    FileAccess::abandon(file);
}

bool ReplacingFile::copyFrom(const std::string& source, std::string* why)
{
  const auto fail = [why](const std::string& cause) {
    if (why)
      *why = cause;
    return false;
  };
  if (!file)
    return fail("the new file cannot be created");
  struct stat info;
  if (::stat(source.c_str(), &info) != 0) {
    if (errno == ENOENT)
      return true;
    return fail(source + ": " + std::strerror(errno));
  }
  std::string problem;
  std::FILE* in = FileAccess::openForReading(source, "rb", &problem);
  if (!in)
    return fail(source + " " + problem);
  char buffer[65536];
  std::string failure;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    if (std::fwrite(buffer, 1, n, file) != n) {
      failure = std::string("the copy of ") + source + " cannot be written (" + std::strerror(errno) + ")";
      break;
    }
  if (failure.empty() && std::ferror(in))
    failure = source + " cannot be read (" + std::strerror(errno) + ")";
  std::fclose(in);
  return failure.empty() || fail(failure);
}

bool ReplacingFile::commit(bool written)
{
  if (!file)
    return false;
  std::FILE* spent = file;
  file = nullptr;
  return FileAccess::replaceWith(spent, name, written);
}

std::string ReplacingFile::commitUnderFreeName(const std::function<std::string(long)>& candidate)
{
  if (!file)
    return "";
  std::FILE* spent = file;
  file = nullptr;
  return FileAccess::placeUnderFreeName(spent, candidate);
}

// ===== Whole files ===============================================================================

bool FileAccess::readWhole(const std::string& name, std::string& text, std::string* why, std::size_t limit)
{
  text.clear();
  std::string problem;
  std::FILE* file = openForReading(name, "rb", &problem);
  if (file) {
    char buffer[65536];
    for (size_t n; text.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, n);
    if (std::ferror(file))
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    else if (text.size() > limit)
      problem = "is larger than " + std::to_string(limit >> 20) + " MB";
    std::fclose(file);
    if (!problem.empty())
      text.clear();
  }
  if (why)
    *why = problem;
  return problem.empty();
}

// ===== Run locks =================================================================================

FileLock::FileLock(const std::string& name) : FileLock(name, 0.0) {}

FileLock::FileLock(const std::string& name, double waitSeconds) : lockName(name + ".lock")
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  auto pause = std::chrono::milliseconds(1);
  // A run that releases its lock removes the lock file: a lock taken on a file already removed
  // holds nothing, so it is taken again on the file now at the name.
  for (int moved = 0; moved < 100; moved++) {
    int candidate = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const int createError = errno;
    if (candidate < 0 && createError == EACCES)
      candidate = ::open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
    if (candidate < 0) {
      why = lockName + " cannot be created (" + std::strerror(createError) + ")";
      return;
    }
    while (::flock(candidate, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        ::close(candidate);
        busy = error == EWOULDBLOCK;
        why = lockName + (busy ? " is locked by another run" : " cannot be locked (" + std::string(std::strerror(error)) + ")");
        return;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    struct stat opened, named;
    if (::fstat(candidate, &opened) == 0 && ::stat(lockName.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      fd = candidate;
      return;
    }
    ::close(candidate);
  }
  why = lockName + " keeps being replaced";
}

FileLock::~FileLock()
{
  if (fd >= 0) {
    ::unlink(lockName.c_str());
    ::close(fd);
  }
}

} // namespace Zelk
