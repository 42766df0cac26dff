// ResultFile: a temporary file beside the target, written, flushed to disk and renamed over it.
#include "experiments/resultfile_zk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundations/fileaccess_zk.h"

namespace Zelk {

namespace {

bool refuse(const std::string& fileName, const char* what)
{
  std::fprintf(stderr, "Warning: cannot write the result file %s (%s: %s)\n", fileName.c_str(), what,
               std::strerror(errno));
  return false;
}

} // namespace

std::string ResultFile::read(const std::string& fileName)
{
  if (!FileAccess::readProblem(fileName).empty())
    return "";
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ResultFile::write(const std::string& fileName, const std::string& text, bool append)
{
  const std::string whole = append ? read(fileName) + text : text;
  std::vector<char> temporary(fileName.begin(), fileName.end());
  const char suffix[] = ".tmp.XXXXXX";
  temporary.insert(temporary.end(), suffix, suffix + sizeof suffix);
  const int fd = mkstemp(temporary.data());
  if (fd < 0)
    return refuse(fileName, "temporary file");
  // mkstemp makes the file private; a result file is as readable as any file the program writes.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  while (done < whole.size()) {
    const ssize_t n = ::write(fd, whole.data() + done, whole.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  const bool written = done == whole.size() && fsync(fd) == 0;
  if (close(fd) != 0 || !written) {
    refuse(fileName, "write");
    unlink(temporary.data());
    return false;
  }
  if (std::rename(temporary.data(), fileName.c_str()) != 0) {
    refuse(fileName, "rename");
    unlink(temporary.data());
    return false;
  }
  return true;
}

} // namespace Zelk
