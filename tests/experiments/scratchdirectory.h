#pragma once
// A test run in a fresh directory under the test's working directory, in print mode 3: the files a
// mode writes land there; the directory is removed afterwards unless the test failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundations/gotools_zk.h"
#include "scratchfolder.h"

class ScratchDirectoryTest : public testing::Test
{
protected:
  void SetUp() override { Zelk::GoTools::setPrintMode(3); }
  // The whole text of a file of the directory ("" when missing).
  static std::string file(const std::string& name)
  {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const Zelk::Testing::InScratchFolder scratch{"scratch"};
  const std::filesystem::path directory{scratch.path()};
};
