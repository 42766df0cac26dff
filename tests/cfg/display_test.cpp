// The graph's text displays.
#include "cfgfixture.h"

namespace Zelk {
namespace {

// Runs f with the print mode on standard error and returns what it printed.
template <class F>
std::string printed(F f)
{
  // The saved mode is put back after the capture, so a test that prints through this helper leaves
  // the print mode as it found it; capturing must begin before f runs and end before the restore.
  const int saved = GoTools::getPrintMode();
  GoTools::setPrintMode(0);
  testing::internal::CaptureStderr();
  f();
  std::string text = testing::internal::GetCapturedStderr();
  GoTools::setPrintMode(saved);
  return text;
}

TEST(CfgDisplay, BoardWithStringNumbersOnSmallBoards)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".X...", "..O..", ".....", "....."});
  const std::string border = "     +---------------+";
  // Both panels share one header and border line; the right panel gives each point its string
  // number in row scan order, so B4 is 1 and C3 is 2, and the marked stone B4 is drawn as (@).
  const std::string expected = "\n       A  B  C  D  E         A  B  C  D  E \n" + border + border +
                               "\n 5   | .  .  .  .  . |     | 0  0  0  0  0 |"
                               "\n 4   | . (@) .  .  . |     | 0  1  0  0  0 |  Move: 1"
                               "\n 3   | .  .  O  .  . |     | 0  0  2  0  0 |  Black to play"
                               "\n 2   | .  .  .  .  . |     | 0  0  0  0  0 |  Black eaten stone(s): 0"
                               "\n 1   | .  .  .  .  . |     | 0  0  0  0  0 |  White eaten stone(s): 0"
                               "\n" + border + border + "\n";
  EXPECT_EQ(printed([&] { goban.cfg->textModeShowGoban(at("B4"), false); }), expected);

  // Group numbers only when they are up to date.
  goban.cfg->calculateGroups();
  // Writing 7 into the string table makes the two sources tell apart: while the groups are up to
  // date, C3 still shows its group number 2.
  goban.cfg->stringCFG.stringNumber[at("C3")] = 7; // the group panel does not read it
  std::string groups = printed([&] { goban.cfg->textModeShowGoban(0, true); });
  EXPECT_NE(groups.find("| 0  0  2  0  0 |"), std::string::npos);
  // With the groups marked stale, the same call falls back to the string numbers, so the written 7
  // appears.
  goban.cfg->groupCFG.upToDate = false;
  std::string stale = printed([&] { goban.cfg->textModeShowGoban(0, true); });
  EXPECT_NE(stale.find("| 0  0  7  0  0 |"), std::string::npos);
}

TEST(CfgDisplay, NoNumberPanelOnLargeBoards)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram(std::vector<std::string>(13, "............."));
  std::string text = printed([&] { goban.cfg->textModeShowGoban(0, false); });
  // That gap between two borders only exists when the number panel is drawn, so on 13x13 it must
  // be absent.
  EXPECT_EQ(text.find("+     +"), std::string::npos);
  // Row 7 is the middle row of 13, and the status text follows the board directly with no panel in
  // between.
  EXPECT_NE(text.find("\n 7   | .  .  .  .  .  .  .  .  .  .  .  .  . |   Black to play"), std::string::npos);
}

TEST(CfgDisplayDeathTest, MarkingAnEmptyPointEndsTheProcess)
{
  CfgModeScope mode(1);
  Goban goban = fromDiagram({".....", ".....", ".....", ".....", "....."});
  // Mode 0 sends the message to standard error, where EXPECT_DEATH matches it in the child
  // process.
  GoTools::setPrintMode(0);
  EXPECT_DEATH(goban.cfg->textModeShowGoban(at("C3"), false), "There is no stone at the given position!");
}

TEST(CfgDisplay, StringsGroupsAtariAndTerritories)
{
  CfgModeScope mode(1);
  // Black A5 has only A4 as liberty (B5 is white, the rest is edge), so it is the one string in
  // atari; white B5 keeps C5 and B4.
  Goban goban = fromDiagram({"XO...", ".....", ".....", ".....", "....."});
  EXPECT_EQ(printed([&] { strings(goban).show(); }),
            "string number 1: 1 adjacent string number:  2|| 1 string stones: A5 || 1 liberties: A4 \n"
            "string number 2: 1 adjacent string number:  1|| 1 string stones: B5 || 2 liberties: C5 B4 \n");
  EXPECT_EQ(printed([&] { goban.cfg->showStringsInAtari(); }), "A5 \n");
  // A rebuild leaves the groups out of date; cleared, they print nothing.
  EXPECT_EQ(printed([&] { goban.cfg->groupCFG.show(); }), "Warning! CFGGroup is not up to date.(0)\n");
  goban.cfg->groupCFG.clear();
  EXPECT_EQ(printed([&] { goban.cfg->groupCFG.show(); }), "");
  // Under distances 2 and 1 the two opposing stones stay in separate groups, each listing the
  // other's string as an enemy.
  goban.cfg->calculateGroups();
  EXPECT_EQ(printed([&] { goban.cfg->groupCFG.show(); }),
            "group number 1: 1 string numbers: 1 || 1 liberties: A4 || 1 adjacentEnemyStrNbs: 2 \n"
            "group number 2: 1 string numbers: 2 || 2 liberties: C5 B4 || 1 adjacentEnemyStrNbs: 1 \n");

  Goban quiet = fromDiagram({".....", ".....", "..X..", ".....", "....."});
  // No string is in atari, so only the line end is printed.
  EXPECT_EQ(printed([&] { quiet.cfg->showStringsInAtari(); }), "\n");
  EXPECT_EQ(printed([&] { quiet.cfg->showTerritoryMap(&quiet); }), "territory not calculated.\n");
  quiet.cfg->calculateTerritories(&quiet);
  std::string list = printed([&] { quiet.cfg->showTerritories(&quiet); });
  // The 24 empty points around the lone C3 stone form one region that touches only black, so black
  // owns it.
  EXPECT_EQ(list.substr(0, 30), "Territory 1 ,BLACK, size 24 :A");
  EXPECT_NE(list.find("\n1 adjacent strings :1 \n"), std::string::npos);
  std::string map = printed([&] { quiet.cfg->showTerritoryMap(&quiet); });
  // In row 3 the black stone prints as @ and every territory point in brackets; the right panel
  // gives territory numbers, with 0 on the stone.
  EXPECT_NE(map.find("\n 3   |[ ][ ] @ [ ][ ]|     | 1  1  0  1  1 |"), std::string::npos);

  Goban empty = fromDiagram({".....", ".....", ".....", ".....", "....."});
  empty.cfg->calculateTerritories(&empty);
  // The empty board is one territory with no owner, so the list prints nothing.
  EXPECT_EQ(printed([&] { empty.cfg->showTerritories(&empty); }), ""); // owner 0
}

} // namespace
} // namespace Zelk
