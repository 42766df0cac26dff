// Text output and log routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundations/gotools_zk.h"
#include "scratchfolder.h"

using namespace Zelk;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Reads the whole file in binary mode so newlines come back unchanged; a file that does not exist
// yields an empty string.
std::string readFile(const std::string& name)
{
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test sends output to out.txt in its own scratch folder, in mode 3, with colour on and
// display allowed. TearDown puts the file name and modes back so later tests start from the
// defaults.
class Print : public ::testing::Test
{
protected:
  void SetUp() override
  {
    file = (dir / "out.txt").string();
    GoTools::setPrintMode(3);
    // With append false, the first write truncates the file. The tests that check the file does
    // not exist expect nothing to be created before a write in a file mode.
    GoTools::setOutputFile(file, false);
    GoTools::setUseColor(true);
    GoTools::setDontDisplay(false);
  }
  void TearDown() override
  {
    GoTools::setOutputFile("outputZelk", false);
    GoTools::setPrintMode(3);
    GoTools::setDontDisplay(false);
  }
  // scratch is declared before dir, so the folder exists when dir is built from its path.
  const Testing::ScratchFolder scratch{"print"};
  const std::filesystem::path dir{scratch.path()};
  std::string file;
};

} // namespace

TEST_F(Print, DefaultModeIsStandardOutput)
{
  EXPECT_EQ(GoTools::printMode, 3);
  CaptureStdout();
  GoTools::print("a%ib", 5);
  EXPECT_EQ(GetCapturedStdout(), "a5b");
}

TEST_F(Print, ModeZeroWritesStandardErrorUnlessDontDisplay)
{
  GoTools::setPrintMode(0);
  CaptureStderr();
  CaptureStdout();
  GoTools::print("warn %s\n", "x");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "warn x\n");

  // With dontDisplay set, mode 0 prints nothing. The file is never created, because mode 0 does
  // not write it.
  GoTools::setDontDisplay(true);
  EXPECT_TRUE(dontDisplay);
  CaptureStderr();
  GoTools::print("silent");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Print, ModeFiveWithDontDisplayWritesOnlyTheFile)
{
  // Mode 5 writes both stderr and the file; dontDisplay suppresses only the stderr half.
  GoTools::setPrintMode(5);
  GoTools::setDontDisplay(true);
  CaptureStderr();
  GoTools::print("to file %d\n", 1);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(readFile(file), "to file 1\n");
  GoTools::setDontDisplay(false);
  CaptureStderr();
  GoTools::print("both\n");
  EXPECT_EQ(GetCapturedStderr(), "both\n");
  EXPECT_EQ(readFile(file), "to file 1\nboth\n");
}

TEST_F(Print, OtherModesWriteNothing)
{
  // Mode 2 is routed nowhere, so nothing reaches either stream or the file.
  GoTools::setPrintMode(2);
  CaptureStdout();
  CaptureStderr();
  GoTools::print("nowhere");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Print, TruncatingFileHoldsOnlyWhatWasWrittenSinceItWasNamed)
{
  // Mode 1 writes only the file.
  GoTools::setPrintMode(1);
  GoTools::print("one ");
  GoTools::print("two");
  EXPECT_EQ(readFile(file), "one two");
  // Naming the file again with append false truncates it on the next write; with append true, the
  // next write adds to it.
  GoTools::setOutputFile(file, false);
  GoTools::print("three");
  EXPECT_EQ(readFile(file), "three");
  GoTools::setOutputFile(file, true);
  GoTools::print(" four");
  EXPECT_EQ(readFile(file), "three four");
}

TEST_F(Print, PushAndPopRestoreModeAndReopenTheFile)
{
  GoTools::setPrintMode(1);
  GoTools::print("first");
  GoTools::setPrintMode(3);
  // push saves the mode, file name and append flag. pop restores them, so the file name returns to
  // out.txt with append false, even though other.txt was opened in between.
  GoTools::pushOutputSettings();
  GoTools::setPrintMode(1);
  const std::string other = (dir / "other.txt").string();
  GoTools::setOutputFile(other, true);
  GoTools::print("logged");
  GoTools::popOutputSettings();
  EXPECT_EQ(GoTools::printMode, 3);
  EXPECT_EQ(GoTools::outputFileName, file);
  EXPECT_FALSE(GoTools::appendToOutputFile);
  EXPECT_EQ(readFile(other), "logged");
  // The restored setting truncates on its next write.
  GoTools::setPrintMode(1);
  GoTools::print("again");
  EXPECT_EQ(readFile(file), "again");
}

TEST_F(Print, LongTextIsCutTo9999Characters)
{
  const std::string big(20000, 'z');
  CaptureStdout();
  GoTools::print("%s", big.c_str());
  // Output longer than 9999 characters is cut to that length.
  EXPECT_EQ(GetCapturedStdout(), std::string(9999, 'z'));
}

TEST_F(Print, OutsideTextIsNeverAFormat)
{
  CaptureStdout();
  // printText writes its argument verbatim, and a %s argument of print is inserted without being
  // read as a format.
  GoTools::printText("100% %s %n");
  GoTools::print("%s", "%d%d");
  EXPECT_EQ(GetCapturedStdout(), "100% %s %n%d%d");
}

TEST_F(Print, UnopenableFileGivesOneWarningAndTheNextWriteTriesAgain)
{
  const std::string missing = (dir / "no" / "such" / "dir.txt").string();
  GoTools::setOutputFile(missing, false);
  GoTools::setPrintMode(1);
  CaptureStderr();
  GoTools::print("lost 1");
  GoTools::print("lost 2");
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Warning: cannot open output file"), std::string::npos) << err;
  // Two failed writes must produce a single warning line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one warning only: " << err;
  std::filesystem::create_directories(dir / "no" / "such");
  // Once the folder exists, the same name opens on the next write and the text lands in it.
  GoTools::print("kept");
  EXPECT_EQ(readFile(missing), "kept");
}

TEST_F(Print, ColouredTextByValue)
{
  struct Case
  {
    double value;
    const char* code;
  };
  // Each code goes between ESC[ and m before the text, with ESC[0m after it. Neighbouring rows
  // mark the band edges: -11 and -10 differ, so -10 starts its band. NaN takes the same code as
  // values from 1 upward.
  const Case cases[] = {{-11, "30"}, {-10, "34"}, {-1.5, "34"}, {-1, "36"}, {-0.5, "36"}, {-0.4, "32"},
                        {-0.1, "32"}, {0, "35"}, {0.3, "35"}, {0.4, "33"}, {0.99, "33"}, {1, "31"},
                        {50, "31"}, {std::nan(""), "31"}};
  for (const Case& c : cases) {
    CaptureStdout();
    GoTools::printColored(c.value, "v%d", 7);
    EXPECT_EQ(GetCapturedStdout(), std::string("\x1b[") + c.code + "mv7\x1b[0m") << c.value;
  }
}

TEST_F(Print, ColouredTextIsPlainInFileModesOrWithoutColour)
{
  // In mode 5 the text goes to both stderr and the file without escapes; mode 3 with colour off is
  // plain too.
  GoTools::setPrintMode(5);
  CaptureStderr();
  GoTools::printColored(-0.5, "t%s", "x");
  EXPECT_EQ(GetCapturedStderr(), "tx");
  EXPECT_EQ(readFile(file), "tx");
  GoTools::setPrintMode(3);
  GoTools::setUseColor(false);
  CaptureStdout();
  GoTools::printColored(-0.5, "plain");
  EXPECT_EQ(GetCapturedStdout(), "plain");
}

TEST_F(Print, ColouredLongTextFitsWithItsEscapes)
{
  const std::string big(20000, 'c');
  CaptureStdout();
  GoTools::printColored(2, "%s", big.c_str());
  const std::string out = GetCapturedStdout();
  // The cut counts the escapes too, and the closing ESC[0m is kept at the end.
  EXPECT_LE(out.size(), 9999u);
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
}

TEST_F(Print, Vectors)
{
  CaptureStdout();
  GoTools::printVector(std::vector<int>{1, -2, 3});
  GoTools::printVector(std::vector<unsigned>{5u, 2147483648u});
  GoTools::printVector(std::vector<double>{0.5, 2});
  GoTools::printVector(std::vector<float>{1.25f});
  GoTools::printVector(std::vector<std::string>{"ab", "c"});
  GoTools::printVector(std::vector<std::vector<int>>{{1, 2}, {3}});
  // Each number is followed by a space and a newline ends the vector. Strings print one per line,
  // and a nested vector prints one inner vector per line.
  EXPECT_EQ(GetCapturedStdout(), "1 -2 3 \n5 -2147483648 \n0.5 2 \n1.25 \nab\nc\n1 2 \n3 \n");
}
