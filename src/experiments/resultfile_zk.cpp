// ResultFile: result files replaced whole through FileAccess.
#include "experiments/resultfile_zk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundations/fileaccess_zk.h"

namespace Zelk {

namespace {

// Prints the warning with the text of the current errno and returns false, so a caller can return
// its result directly; it must run right after the failing call, before anything else can change
// errno.
bool refuse(const std::string& fileName, const char* what)
{
  std::fprintf(stderr, "Warning: cannot write the result file %s (%s: %s)\n", fileName.c_str(), what,
               std::strerror(errno));
  return false;
}

} // namespace

std::string ResultFile::read(const std::string& fileName)
{
  std::string text;
  FileAccess::readWhole(fileName, text);
  return text;
}

bool ResultFile::write(const std::string& fileName, const std::string& text, bool append)
{
  // With append, the old content is read and the whole file is rewritten with text after it; a
  // missing or unreadable file reads as "", so the result is then just text.
  const std::string whole = append ? read(fileName) + text : text;
  ReplacingFile file(fileName, "wb");
  if (!file.good())
    return refuse(fileName, "temporary file");
  // Whether every byte went out is handed to commit, which gives the final answer; a false answer
  // there is reported as a write failure.
  const bool written = std::fwrite(whole.data(), 1, whole.size(), file.get()) == whole.size();
  if (!file.commit(written))
    return refuse(fileName, "write");
  return true;
}

} // namespace Zelk
