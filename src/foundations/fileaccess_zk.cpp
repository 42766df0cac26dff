// FileAccess (fileaccess_zk.h): regular-file reading, writing beside a target, run locks.
#include "foundations/fileaccess_zk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace Zelk {

namespace {

// The name of each file from createBeside, by its stream, until it is replaced or abandoned.
std::mutex besideMutex;
std::map<std::FILE*, std::string> besideNames;
std::atomic<unsigned> besideCounter{0};

std::string problemOf(const struct stat& info)
{
  if (S_ISREG(info.st_mode))
    return "";
  if (S_ISDIR(info.st_mode))
    return "is a directory";
  return "is not a regular file";
}

std::string takeBesideName(std::FILE* file)
{
  std::lock_guard<std::mutex> lock(besideMutex);
  const auto found = besideNames.find(file);
  if (found == besideNames.end())
    return "";
  std::string name = found->second;
  besideNames.erase(found);
  return name;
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
  // The process and a counter make the name: two runs (or threads) writing one target never share
  // a temporary file.
  for (int attempt = 0; attempt < 100; attempt++) {
    const std::string name =
        target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(besideCounter.fetch_add(1));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
      ::close(fd);
      ::unlink(name.c_str());
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(besideMutex);
    besideNames[file] = name;
    return file;
  }
  return nullptr;
}

bool FileAccess::replaceWith(std::FILE* file, const std::string& target, bool written)
{
  const std::string beside = takeBesideName(file);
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
  errno = cause;
  return written;
}

void FileAccess::abandon(std::FILE* file)
{
  const std::string beside = takeBesideName(file);
  std::fclose(file);
  if (!beside.empty())
    std::remove(beside.c_str());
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

bool ReplacingFile::copyFrom(const std::string& source)
{
  if (!file)
    return false;
  struct stat info;
  if (::stat(source.c_str(), &info) != 0 && errno == ENOENT)
    return true;
  std::FILE* in = FileAccess::openForReading(source, "rb");
  if (!in)
    return false;
  char buffer[65536];
  bool ok = true;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    if (std::fwrite(buffer, 1, n, file) != n) {
      ok = false;
      break;
    }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok;
}

bool ReplacingFile::commit(bool written)
{
  if (!file)
    return false;
  std::FILE* spent = file;
  file = nullptr;
  return FileAccess::replaceWith(spent, name, written);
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

FileLock::FileLock(const std::string& name) : lockName(name + ".lock")
{
  // A run that releases its lock removes the lock file: a lock taken on a file already removed
  // holds nothing, so it is taken again on the file now at the name.
  for (int attempt = 0; attempt < 100; attempt++) {
    const int candidate = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (candidate < 0)
      return;
    if (::flock(candidate, LOCK_EX | LOCK_NB) != 0) {
      busy = errno == EWOULDBLOCK;
      ::close(candidate);
      return;
    }
    struct stat opened, named;
    if (::fstat(candidate, &opened) == 0 && ::stat(lockName.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      fd = candidate;
      return;
    }
    ::close(candidate);
  }
}

FileLock::~FileLock()
{
  if (fd >= 0) {
    ::unlink(lockName.c_str());
    ::close(fd);
  }
}

} // namespace Zelk
