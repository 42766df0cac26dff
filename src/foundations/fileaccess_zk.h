// FileAccess: how the program opens the files it reads and replaces the files it keeps. A reader
// opens only regular files (a FIFO would block it, a directory holds no text); a writer writes
// beside its target and renames over it once whole and on disk, so that a run killed or cut while
// writing, or a machine stopped, leaves the previous file or the new one; a run that continues a
// file holds its lock for the run; a writer of a new file takes a free name without replacing one.
// On SIGHUP, SIGINT, SIGQUIT and SIGTERM the running writers' files beside their targets are
// removed before the process ends.
// Any thread; each object belongs to the thread that made it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace Zelk {

class FileAccess
{
public:
  // ===== Reading ===============================================================================

  // Why name cannot be read as a file: "" for a regular file, else "cannot be opened" (missing or
  // not readable), "is a directory" or "is not a regular file". Opens nothing.
  static std::string readProblem(const std::string& name);
  // Opens name for reading with mode ("r" or "rb") when it is a regular file, without waiting on a
  // FIFO; null otherwise, with the readProblem text in *why when why is given.
  static std::FILE* openForReading(const std::string& name, const char* mode = "r", std::string* why = nullptr);

  // ===== Writing beside the target =============================================================

  // A new file beside target (same folder, a name no other writer uses), opened with mode ("w" or
  // "wb"); null, with errno set, when it cannot be created (ENAMETOOLONG: target's name is too long
  // for its folder). Its name is target + ".tmp<pid>_<n>", the target's name shortened when that
  // would pass the folder's name limit. Files beside target left by processes that have ended are
  // removed first (the folder is read for them once per process).
  static std::FILE* createBeside(const std::string& target, const char* mode = "w");
  // Closes file (from createBeside for target) and renames it over target when written is true and
  // the stream holds no error; otherwise removes it. Whether target now holds the new text; when it
  // does not, errno holds the cause of the step that failed.
  static bool replaceWith(std::FILE* file, const std::string& target, bool written);
  // Closes file (from createBeside) and puts it in place under a name no entry holds, never
  // replacing one: the first of candidate(1), candidate(2), ... that is free at that moment (a
  // name another run takes meanwhile is passed). The name taken; "" when a step fails or
  // candidate gives "" (errno: EEXIST), the file then removed.
  static std::string placeUnderFreeName(std::FILE* file, const std::function<std::string(long)>& candidate);
  // Abandons file (from createBeside): closed and removed, target untouched.
  static void abandon(std::FILE* file);

  // ===== Appending whole records ===============================================================

  // Where the last line of name was cut: "" when name is missing, empty or ends with a line end,
  // else "<name> line <n>: the last record has no line end (the file was cut)".
  static std::string cutEnd(const std::string& name);
  // Appends text to the file open for appending on fd in one piece: on a failed or short write
  // the file is cut back to its old length. "" when text is on file, else the system's error text.
  static std::string appendWhole(int fd, const std::string& text);

  // ===== Whole files ===========================================================================

  // The whole text of name, opened once by openForReading (a FIFO or a folder put in its place
  // cannot block it); false, with text empty and why given, otherwise: the openForReading text,
  // "cannot be read (<system error>)" or, past limit bytes, "is larger than <limit in MB> MB".
  static bool readWhole(const std::string& name, std::string& text, std::string* why = nullptr,
                        std::size_t limit = SIZE_MAX);

  // ===== Stops =================================================================================

  // Makes SIGHUP, SIGINT, SIGQUIT and SIGTERM (where not ignored) remove the files of the running
  // writers beside their targets, then end the process by the signal as before. Main thread, at
  // start-up.
  static void removeTemporariesOnStop();
};

// While one exists, a first of those stop signals is only noted (a second one stops at once): the
// owner checks requested() at its safe points, puts its work in place, then calls stopNow().
// One at a time, on the thread that checks.
class DeferredStop
{
public:
  DeferredStop();
  ~DeferredStop();
  DeferredStop(const DeferredStop&) = delete;
  DeferredStop& operator=(const DeferredStop&) = delete;

  // The signal noted while deferred, 0 when none.
  static int requested();
  // Ends the process by the noted signal, as removeTemporariesOnStop does.
  [[noreturn]] static void stopNow();
};

// A file being written beside its target: commit() puts it in place; destroyed uncommitted, it is
// removed and the target keeps its old text.
class ReplacingFile
{
public:
  // Creates the file beside target; good() tells whether that worked.
  explicit ReplacingFile(const std::string& target, const char* mode = "w");
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool good() const { return file != nullptr; }
  std::FILE* get() const { return file; }
  const std::string& target() const { return name; }
  // Appends the current text of the regular file source (the target, to continue it); true when
  // source is missing (nothing to continue) or was copied whole, else false with the cause in *why
  // ("<source> is a directory", "<source> is not a regular file", a system error).
  bool copyFrom(const std::string& source, std::string* why = nullptr);
  // Renames the file over the target when written is true and every write succeeded; otherwise
  // removes it. Whether the target now holds the new text (errno: why not). The object is then spent.
  bool commit(bool written = true);
  // Puts the file in place as a new file, replacing nothing: see FileAccess::placeUnderFreeName.
  // The object is then spent.
  std::string commitUnderFreeName(const std::function<std::string(long)>& candidate);

private:
  std::string name;
  std::FILE* file = nullptr;
};

// An advisory lock (flock) on a file for the run of a mode that continues it, taken on name +
// ".lock" beside it (the file itself is replaced by rename, so its own inode cannot carry the lock).
// The lock file is removed when the lock is released; a run killed leaves it unlocked.
class FileLock
{
public:
  // Tries to take the lock of name without waiting; held() tells whether it was taken.
  explicit FileLock(const std::string& name);
  // Takes the lock of name, waiting up to waitSeconds while another run holds it. A lock file that
  // this user cannot write (left by another user's run) is locked through a read-only descriptor.
  FileLock(const std::string& name, double waitSeconds);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd >= 0; }
  // Not held because another run holds it (otherwise the lock file could not be made).
  bool heldElsewhere() const { return busy; }
  const std::string& name() const { return lockName; }
  // Why the lock is not held: "" when it is, "<name>.lock is locked by another run", or
  // "<name>.lock cannot be created (<system error>)".
  const std::string& cause() const { return why; }

private:
  std::string lockName;
  int fd = -1;
  bool busy = false;
  std::string why;
};

} // namespace Zelk
