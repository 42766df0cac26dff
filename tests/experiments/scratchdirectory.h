#pragma once
// A test run in a fresh directory under the test's working directory, in print mode 3: the files a
// mode writes land there; the directory is removed afterwards unless the test failed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundations/gotools_zk.h"

class ScratchDirectoryTest : public testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "scratch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = std::filesystem::absolute(pattern);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    Zelk::GoTools::setPrintMode(3);
  }
  void TearDown() override
  {
    std::filesystem::current_path(previous);
    if (!HasFailure())
      std::filesystem::remove_all(directory);
  }
  // The whole text of a file of the directory ("" when missing).
  static std::string file(const std::string& name)
  {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path directory, previous;
};
