// ScratchFolder: a fresh folder of one test (a unique name under the working folder), removed at
// the end unless the test failed, when it is kept for a look. WorkingFolder: moves the process
// into a folder for its lifetime and back whatever happens (an ASSERT's return, an exception).
// InScratchFolder: both, for code that writes fixed names into the working folder.
// Two runs of one test at once, in one folder or in two, never share a file this way.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Zelk::Testing {

class ScratchFolder
{
public:
  explicit ScratchFolder(const std::string& stem = "scratch")
  {
    std::string pattern = stem + "_XXXXXX";
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a folder " + pattern + " in " + std::filesystem::current_path().string());
    folder = std::filesystem::absolute(pattern).string();
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    if (!::testing::Test::HasFailure())
      std::filesystem::remove_all(folder, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's absolute path, and the path of a file in it.
  const std::string& path() const { return folder; }
  std::string file(const std::string& name) const { return folder + "/" + name; }

private:
  std::string folder;
};

class WorkingFolder
{
public:
  explicit WorkingFolder(const std::string& folder) : previous(std::filesystem::current_path())
  {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder()
  {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
  std::filesystem::path previous;
};

struct InScratchFolder
{
  explicit InScratchFolder(const std::string& stem = "scratch") : scratch(stem), inside(scratch.path()) {}
  const std::string& path() const { return scratch.path(); }

  ScratchFolder scratch;
  WorkingFolder inside;
};

} // namespace Zelk::Testing
