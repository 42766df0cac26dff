// Text displays of the board: the showboard diagram, vertices, boards of values, location lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::at;
using Zelk::playtest::capturePrint;
using Zelk::playtest::play;
using Zelk::playtest::useSize;

namespace {

// Counts overlapping matches too, because each search restarts one character after the previous
// match: "aaa" holds "aa" twice.
int countOf(const std::string& text, const std::string& piece)
{
  int n = 0;
  for (size_t i = text.find(piece); i != std::string::npos; i = text.find(piece, i + 1))
    n++;
  return n;
}

} // namespace

// On an empty board the diagram shows dots under column letters that skip I. The string-number
// board beside it is all zeros. The side panel on rows 6 to 3 shows move 0 as pass, Black to play
// and no captures.
TEST(Display, EmptyNineByNineBoard)
{
  useSize(9, 9);
  Goban goban(9, 9);
  const std::string expected =
      "\n"
      "       A  B  C  D  E  F  G  H  J         A  B  C  D  E  F  G  H  J \n"
      "     +---------------------------+     +---------------------------+\n"
      " 9   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |\n"
      " 8   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |\n"
      " 7   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |\n"
      " 6   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |  Move 0: pass \n"
      " 5   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |  Black to play\n"
      " 4   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |  Black eaten stone(s): 0\n"
      " 3   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |  White eaten stone(s): 0\n"
      " 2   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |\n"
      " 1   | .  .  .  .  .  .  .  .  . |     | 0  0  0  0  0  0  0  0  0 |\n"
      "     +---------------------------+     +---------------------------+\n";
  EXPECT_EQ(capturePrint([&] { goban.textModeShowGoban(0, false, nullptr, false); }), expected);
}

TEST(Display, StonesMarksAndSidePanel)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // Black plays D6, C5, D4 and E5, and White plays E6, F5, E4 and D5. D5 closes the last liberty
  // of Black's E5, so Black has lost one stone and seven stones stay on the board.
  play(goban, {"D6", "E6", "C5", "F5", "D4", "E4", "E5", "D5"}); // white's D5 takes E5
  Bitmap bitmap;
  GobanBitmap::clear(bitmap);
  GobanBitmap::setBitValue(bitmap, at("D5"), true);
  GobanBitmap::setBitValue(bitmap, at("A1"), true);
  // D5 is both the marked point and set in the bitmap, and it prints as <O>. A1, set only in the
  // bitmap, prints as [.]. Black stones print as @.
  const std::string text = capturePrint([&] { goban.textModeShowGoban(at("D5"), false, &bitmap, false); });
  EXPECT_NE(text.find(" 5   | .  .  @ <O> .  O  .  .  . |"), std::string::npos) << text;
  EXPECT_NE(text.find(" 1   |[.] .  .  .  .  .  .  .  . |"), std::string::npos) << text;
  EXPECT_NE(text.find("|  Move 8: D5 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("|  Black eaten stone(s): 1\n"), std::string::npos) << text;
  // Marking an empty point, here the captured E5, wraps its dot in parentheses.
  const std::string marked = capturePrint([&] { goban.textModeShowGoban(at("E5"), false, nullptr, false); });
  EXPECT_NE(marked.find(" O (.) O "), std::string::npos) << marked;
  // String numbers beside the diagram: E5's string died, D5 is the eighth string issued.
  EXPECT_NE(text.find("| 0  0  3  8  0  4  0  0  0 |"), std::string::npos) << text;
}

TEST(Display, OutsideTheRangeAndBigBoards)
{
  useSize(9, 9);
  Goban goban(9, 9);
  goban.removeLocationFromRange(at("A9"));
  // With the second argument true, A9, which was taken out of the range, prints as blanks instead
  // of a dot.
  const std::string hidden = capturePrint([&] { goban.textModeShowGoban(0, true, nullptr, false); });
  EXPECT_NE(hidden.find(" 9   |    .  ."), std::string::npos) << hidden;

  useSize(19, 19);
  Goban big(19, 19);
  // The switch is a global, so it is saved here and restored at the end for the tests that follow.
  const bool saved = showBigGobanStringNumber;
  showBigGobanStringNumber = false;
  // With the switch off, a 19x19 board prints no number board, neither beside nor below the
  // diagram. The side panel stays beside the middle rows.
  const std::string plain = capturePrint([&] { big.textModeShowGoban(0, false, nullptr, false); });
  EXPECT_EQ(countOf(plain, "|     |"), 0);
  EXPECT_EQ(countOf(plain, "\n     |"), 0);
  EXPECT_NE(plain.find("10   |"), std::string::npos); // side panel on internal rows 8 to 11
  EXPECT_NE(plain.find(" 9   | .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  . |   Black eaten stone(s): 0"),
            std::string::npos)
      << plain;
  showBigGobanStringNumber = true;
  // With the switch on, each of the 19 number rows starts its own line with the frame, unlike 9x9,
  // where they share the diagram's lines.
  const std::string numbers = capturePrint([&] { big.textModeShowGoban(0, false, nullptr, false); });
  EXPECT_EQ(countOf(numbers, "\n     |"), 19); // the number board below the diagram
  showBigGobanStringNumber = saved;
}

TEST(Display, Vertices)
{
  struct Case {
    int size, row, column;
    const char* text;
  };
  for (const Case& c : {Case{19, 0, 0, "A19 "}, Case{19, 18, 8, "J1  "}, Case{19, 9, 7, "H10 "}, Case{13, 12, 0, "A1  "},
                        Case{13, 0, 12, "N13 "}, Case{9, 8, 0, "A1 "}}) {
    useSize(c.size, c.size);
    Goban goban(c.size, c.size);
    EXPECT_EQ(capturePrint([&] { goban.textModeShowPosition(goban.indexOnArray(c.row, c.column)); }), c.text);
    EXPECT_EQ(capturePrint([&] { goban.textModeShowPosition(PASSMOVE); }), "pass ");
  }
}

TEST(Display, BoardOfValues)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"E5"});
  std::vector<int> values(goban.gobanState.size(), 0);
  values[at("A9")] = 42;
  // Only A9 has a nonzero value, so the top line of the value board shows 42 and then zeros. E5
  // holds the black stone just played and prints as (@).
  const std::string text = capturePrint([&] { goban.textModeShowGobanValue(values, at("E5")); });
  EXPECT_NE(text.find(" 9   | .  .  .  .  .  .  .  .  . |     |   42      0  "), std::string::npos) << text;
  EXPECT_NE(text.find(" .  . (@) .  . "), std::string::npos) << text;
  std::vector<double> real(goban.gobanState.size(), 0.5);
  // Real values print with four decimals. Since E5 was played, the side panel says White to play,
  // exactly once.
  const std::string reals = capturePrint([&] { goban.textModeShowGobanValue(real, 0); });
  EXPECT_NE(reals.find(" 0.5000 0.5000"), std::string::npos) << reals;
  EXPECT_EQ(countOf(reals, "  White to play"), 1);

  useSize(13, 13);
  Goban wide(13, 13);
  std::vector<int> wideValues(wide.gobanState.size(), 7);
  // On 13x13 no cell in the 9x9 layout for the value 7 appears, so the values are not printed
  // beside the diagram that way.
  const std::string diagramOnly = capturePrint([&] { wide.textModeShowGobanValue(wideValues, 0); });
  EXPECT_EQ(countOf(diagramOnly, "    7  "), 0);
}

// Marking a point without a stone aborts with this message. The print mode is set inside the
// statement, so only the child process changes it.
TEST(DisplayDeathTest, MarkingAnEmptyPointInTheValueBoard)
{
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  useSize(9, 9);
  Goban goban(9, 9);
  std::vector<int> values(goban.gobanState.size(), 0);
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        goban.textModeShowGobanValue(values, at("E5"));
      },
      "There is no stone at the given position!");
}

TEST(Display, LocationListsAndMembership)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"D6", "E6", "C5", "F5", "D4", "E4", "E5", "D5"});
  const std::string text = capturePrint([&] { goban.showLocationLists(); });
  // The range listing opens the output. The 74 free points are the 81 points minus the seven
  // stones left after the capture. Capturing the single stone leaves the ko at E5.
  EXPECT_EQ(text.find("81 range locations: A9 B9 C9 "), 0u) << text;
  EXPECT_NE(text.find("\n74 free locations:  "), std::string::npos) << text;
  EXPECT_NE(text.find("\n0 eye locations: \n0 black self-kill locations: \n0 white self-kill locations: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nko E5 \n"), std::string::npos) << text;

  // A free point is reported by the name of the list that holds it and gives true. An occupied
  // point prints nothing and gives false, and findListContaining returns null for it.
  EXPECT_EQ(capturePrint([&] { EXPECT_TRUE(goban.showListsContaining(at("A1"), true)); }), "in freeLocation\n");
  EXPECT_EQ(capturePrint([&] { EXPECT_FALSE(goban.showListsContaining(at("D5"), true)); }), "");
  EXPECT_EQ(goban.findListContaining(at("A1")), &goban.gobanLists.freeLocation);
  EXPECT_EQ(goban.findListContaining(at("D5")), nullptr);
  // A consistent string table prints nothing and leaves the display switch alone.
  const bool saved = showBigGobanStringNumber;
  showBigGobanStringNumber = false;
  EXPECT_EQ(capturePrint([&] { goban.checkStringInformation(); }), "");
  EXPECT_FALSE(showBigGobanStringNumber);
  // A string left without liberties is reported with a dump; nothing is repaired.
  const StringNumber d6 = goban.stringInformation.stringNumber[at("D6")];
  // Zeroing the liberty count of D6's string leaves a stored count that disagrees with the board.
  goban.stringInformation.stringLiberty[d6] = 0;
  const std::string report = capturePrint([&] { goban.checkStringInformation(); });
  EXPECT_EQ(report.find("stringInformation error at stringNumber:" + std::to_string(d6) + "!\n"), 0u) << report;
  EXPECT_NE(report.find("free locations:"), std::string::npos) << report;
  // Reporting the error turns the global number display on, which is why its value was saved
  // above.
  EXPECT_TRUE(showBigGobanStringNumber);
  EXPECT_EQ(goban.stringInformation.stringLiberty[d6], 0);
  showBigGobanStringNumber = saved;
}

TEST(Display, StringsInAtari)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // D5, E6 and F5 surround E5, leaving it only E4. A1 keeps both A2 and B1.
  play(goban, {"D5", "E5", "E6", "A1", "F5"}); // white E5 in atari; white A1 has two liberties
  // Each string in atari is printed as its vertex, and a newline ends the list. A board with no
  // strings prints the newline alone.
  EXPECT_EQ(capturePrint([&] { goban.showOneLibertyStringsInGTPMode(); }), "E5 \n");
  Goban empty(9, 9);
  EXPECT_EQ(capturePrint([&] { empty.showOneLibertyStringsInGTPMode(); }), "\n");
  // E5 was the second stone placed and carries string number 2. This matches the earlier panel,
  // where the string made by move n had number n.
  EXPECT_EQ(capturePrint([&] { goban.showStringInformationAt(at("E5")); }),
            "Location:E5 : stringNumber: 2 stringLiberty: 1 stringLength: 1 \n");
}
