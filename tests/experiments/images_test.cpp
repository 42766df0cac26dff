// The large-board images: the drawing of a position, the 3x3 reduction, the P4 writer and the
// images that "bigBoards" keeps or says it cannot keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/pbmimage_zk.h"
#include "scratchdirectory.h"

using namespace Zelk;

namespace {

// A board from rows of text, 'X' black, 'O' white; stones written without play.
Goban diagram(const std::vector<std::string>& rows)
{
  const int n = int(rows.size());
  ExperimentModes::useBoardSize(n);
  Goban goban(n, n);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++)
      if (rows[r][c] != '.')
        goban.gobanState[goban.indexOnArray(r, c)] = rows[r][c] == 'X' ? BLACK : WHITE;
  return goban;
}

} // namespace

TEST(BigBoardImage, AnEmptyPointTakesTheFirstStoneLeftAboveRightBelow)
{
  // The middle of the top row lies between white on its left and black on its right: white.
  EXPECT_EQ(GoExperiments::bigBoardImage(diagram({"O.X",
                                                   "...",
                                                   "..."}))[1],
            0);
  // The centre: left empty, black above, white on the right: black. The bottom row has no stone
  // around it: white.
  EXPECT_EQ(GoExperiments::bigBoardImage(diagram({"OX.",
                                                   "..O",
                                                   "..."})),
            (std::vector<int>{0, 1, 1,
                              0, 1, 0,
                              0, 0, 0}));
}

TEST(BigBoardImage, ABlockBecomesBlackFromFiveBlackPixels)
{
  const std::vector<int> four = {1, 1, 0, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(GoExperiments::reduceBigBoardImage(four, 3), std::vector<int>{0});
  const std::vector<int> five = {1, 1, 0, 1, 1, 0, 0, 0, 1};
  EXPECT_EQ(GoExperiments::reduceBigBoardImage(five, 3), std::vector<int>{1});
  // 4x4: only the top-left 3x3 block counts.
  const std::vector<int> wide = {0, 0, 0, 1,
                                 0, 0, 0, 1,
                                 0, 0, 0, 1,
                                 1, 1, 1, 1};
  EXPECT_EQ(GoExperiments::reduceBigBoardImage(wide, 4), std::vector<int>{0});
}

TEST(PBMImage, WritesTheBinaryFormOneBitAPixelRowsPaddedToBytes)
{
  // 9x9: the first pixel black, the last pixel of each row black.
  std::vector<int> pixels(81, 0);
  pixels[0] = 1;
  for (int r = 0; r < 9; r++)
    pixels[r * 9 + 8] = 1;
  const std::string bytes = PBMImage::encode(9, 9, pixels);
  const std::string header = "P4\n9 9\n";
  ASSERT_EQ(bytes.size(), header.size() + 18);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  EXPECT_EQ((unsigned char)bytes[header.size()], 0x80);     // first pixel in the high bit
  EXPECT_EQ((unsigned char)bytes[header.size() + 1], 0x80); // ninth pixel: high bit of byte 2
  EXPECT_EQ((unsigned char)bytes[header.size() + 2], 0x00);
  EXPECT_EQ((unsigned char)bytes[header.size() + 3], 0x80);
}

TEST(PBMImage, AFileThatCannotBeWrittenGivesTheCause)
{
  std::string why;
  EXPECT_FALSE(PBMImage::write("no_such_directory/res_0.pbm", 1, 1, {1}, why));
  EXPECT_EQ(why, "No such file or directory");
}

namespace images_test {

// The folder's file names.
std::vector<std::string> namesIn(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs "bigBoards" with --gobanSize size in the current folder, files limited to sizeLimit bytes
// (-1: no limit; SIGXFSZ ignored, so a write past it fails as on a full disk). Its result, and its
// standard error in *told (through a pipe, which the limit does not touch).
bool bigBoards(const char* size, long sizeLimit, std::string* told)
{
  std::string words[] = {"zelk", "--gobanSize", size};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  std::fflush(stderr);
  const int saved = dup(2);
  dup2(ends[1], 2);
  close(ends[1]);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  if (sizeLimit >= 0) {
    const struct rlimit cut = {rlim_t(sizeLimit), old.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
  }
  const int size0 = GobanLocation::height;
  const bool result = GoExperiments::bigBoards(3, argv);
  // Back to the size the other tests left (at most 19), or to 9 when none was set.
  ExperimentModes::useBoardSize(size0 > 0 ? size0 : 9);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  told->clear();
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    told->append(buffer, size_t(n));
  close(ends[0]);
  return result;
}

class BigBoardImages : public ScratchDirectoryTest
{
};

} // namespace images_test

using images_test::BigBoardImages;

// 27x27: images 0 (27 x 27) and 1 (9 x 9).
TEST_F(BigBoardImages, AreWrittenWholeInPlaceOfTheOldOnes)
{
  {
    std::ofstream old("res_0.pbm");
    old << "an older image";
  }
  std::string told;
  ASSERT_TRUE(images_test::bigBoards("27", -1, &told)) << told;
  EXPECT_EQ(told, "");
  EXPECT_EQ(images_test::namesIn("."), (std::vector<std::string>{"res_0.pbm", "res_1.pbm"}));
  const std::string first = file("res_0.pbm"), second = file("res_1.pbm");
  EXPECT_EQ(first.substr(0, 9), "P4\n27 27\n");
  EXPECT_EQ(first.size(), 9u + 27 * 4);
  EXPECT_EQ(second.substr(0, 7), "P4\n9 9\n");
  EXPECT_EQ(second.size(), 7u + 9 * 2);
}

TEST_F(BigBoardImages, ThatCannotBeKeptEndTheRunRefusedNamingEachAndLeaveNoPartOfThem)
{
  struct Case
  {
    const char* name;
    bool folderInTheWay; // res_0.pbm is a folder
    long sizeLimit;      // -1: none
    std::vector<std::string> left;
    std::string told;
  };
  const Case cases[] = {
      {"a folder at the first image's name", true, -1, {"res_0.pbm", "res_1.pbm"},
       "zelk: experiment mode bigBoards: the image res_0.pbm (Is a directory) cannot be written\n"},
      {"a full disk", false, 16, {},
       "zelk: experiment mode bigBoards: the images res_0.pbm (File too large), res_1.pbm (File too large) cannot be "
       "written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("res_0.pbm");
    std::filesystem::remove_all("res_1.pbm");
    if (c.folderInTheWay)
      std::filesystem::create_directory("res_0.pbm");
    std::string told;
    EXPECT_FALSE(images_test::bigBoards("27", c.sizeLimit, &told));
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(images_test::namesIn("."), c.left) << "no temporary file, no empty or cut image";
    if (c.folderInTheWay) {
      EXPECT_EQ(file("res_1.pbm").substr(0, 7), "P4\n9 9\n") << "the next image is still written";
    }
  }
}
