// The large-board images: the drawing of a position, the 3x3 reduction and the P4 writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/pbmimage_zk.h"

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

TEST(PBMImage, AFileThatCannotBeWrittenIsReported)
{
  testing::internal::CaptureStdout();
  EXPECT_FALSE(PBMImage::write("no_such_directory/res_0.pbm", 1, 1, {1}));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no_such_directory/res_0.pbm"), std::string::npos);
}
