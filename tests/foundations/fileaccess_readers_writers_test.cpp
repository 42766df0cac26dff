// FileAccess: the replacing writer puts a whole file in place or leaves the old one and no
// temporary; the opener reads regular files only and never waits on a FIFO.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/fileaccess_zk.h"

using namespace Zelk;

// One namespace per file: the files of a folder are compiled together.
namespace fileaccess_readers_writers_test {

namespace {

class FileAccessTest : public testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/fileaccess_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
  std::string text(const std::string& name) const
  {
    std::ifstream in(path(name));
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  // Names in the folder other than the ones given.
  std::vector<std::string> othersThan(const std::vector<std::string>& kept) const
  {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(kept.begin(), kept.end(), name) == kept.end())
        others.push_back(name);
    }
    return others;
  }

  std::string dir;
};

TEST_F(FileAccessTest, ACommitReplacesTheTargetWholeAndAnAbandonLeavesIt)
{
  write("book", "old\n");
  {
    ReplacingFile file(path("book"));
    ASSERT_TRUE(file.good());
    std::fputs("new\n", file.get());
    EXPECT_EQ(text("book"), "old\n") << "nothing reaches the target before the commit";
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(text("book"), "new\n");
  {
    ReplacingFile file(path("book"));
    std::fputs("half", file.get());
  } // destroyed uncommitted
  EXPECT_EQ(text("book"), "new\n");
  {
    ReplacingFile file(path("book"));
    std::fputs("refused", file.get());
    EXPECT_FALSE(file.commit(false));
  }
  EXPECT_EQ(text("book"), "new\n");
  std::FILE* abandoned = FileAccess::createBeside(path("book"));
  ASSERT_NE(abandoned, nullptr);
  FileAccess::abandon(abandoned);
  EXPECT_EQ(othersThan({"book"}), std::vector<std::string>{}) << "no temporary is left";
}

TEST_F(FileAccessTest, ACommitThatCannotRenameKeepsTheTargetAndSaysWhy)
{
  std::filesystem::create_directory(path("folder"));
  write("folder/inside", "kept\n");
  ReplacingFile file(path("folder"));
  ASSERT_TRUE(file.good());
  std::fputs("text\n", file.get());
  errno = 0;
  EXPECT_FALSE(file.commit());
  EXPECT_NE(errno, 0) << "errno holds the cause for the caller's message";
  EXPECT_EQ(text("folder/inside"), "kept\n");
  EXPECT_EQ(othersThan({"folder"}), std::vector<std::string>{});

  // A folder that is a regular file: nothing can be made beside the target.
  write("plain", "x");
  errno = 0;
  ReplacingFile nowhere(path("plain/target"));
  EXPECT_FALSE(nowhere.good());
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_FALSE(nowhere.commit());
}

// A kept file is replaced, not rewritten: a symbolic link in its place becomes a file and its target
// keeps its text; the new file has the mode of a new file, not the old one's.
TEST_F(FileAccessTest, AReplacedLinkBecomesAFileAndItsTargetIsLeftAsItWas)
{
  write("target", "target text\n");
  ASSERT_EQ(symlink(path("target").c_str(), path("book").c_str()), 0);
  write("private", "old\n");
  ASSERT_EQ(chmod(path("private").c_str(), 0600), 0);
  for (const char* name : {"book", "private"}) {
    ReplacingFile file(path(name));
    std::fputs("new\n", file.get());
    EXPECT_TRUE(file.commit()) << name;
  }
  struct stat info;
  ASSERT_EQ(lstat(path("book").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(text("book"), "new\n");
  EXPECT_EQ(text("target"), "target text\n");
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(path("private").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FileAccessTest, TheOpenerReadsRegularFilesOnlyAndNeverWaitsOnAFifo)
{
  write("list", "a.sgf\nb.sgf\n");
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(path("folder"));
  const struct {
    const char* name;
    bool read;
    const char* why;
  } cases[] = {
      {"list", true, ""},
      {"fifo", false, "is not a regular file"},
      {"folder", false, "is a directory"},
      {"missing", false, "cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why = "unset", whole = "unset";
    EXPECT_EQ(FileAccess::readWhole(path(c.name), whole, &why), c.read);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(whole, c.read ? "a.sgf\nb.sgf\n" : "");
    std::FILE* file = FileAccess::openForReading(path(c.name), "r", &why);
    EXPECT_EQ(file != nullptr, c.read);
    EXPECT_EQ(why, c.why);
    if (file)
      std::fclose(file);
  }
  std::string whole, why;
  write("big", std::string(3 << 20, 'x'));
  EXPECT_FALSE(FileAccess::readWhole(path("big"), whole, &why, 2 << 20));
  EXPECT_EQ(why, "is larger than 2 MB");
  EXPECT_TRUE(FileAccess::readWhole(path("big"), whole, &why, 3 << 20));
  EXPECT_EQ(whole.size(), size_t(3 << 20));
}

} // namespace

} // namespace fileaccess_readers_writers_test
