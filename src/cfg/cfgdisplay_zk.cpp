// CFG text displays: the board with string or group numbers, the territory map and list, strings, groups
// and strings in atari. All through GoTools::print, so the print mode decides where they go.
#include "cfg/cfg_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// The points of list, each as its vertex.
template <class List>
void showPositions(const List& list)
{
  // Accepts any list type offering size() and operator[]; an empty list prints nothing.
  for (int i = 0; i < list.size(); i++)
    GobanLocation::textModeShowPosition(list[i]);
}

// The numbers of list, each followed by a space.
template <class List>
void showNumbers(const List& list)
{
  for (int i = 0; i < list.size(); i++)
    GoTools::print("%d ", list[i]);
}

// Each column letter is centred in a three-character cell so it sits above the ' . ', ' @ ' and
// number cells of the rows below.
void showLetterHeading(int width)
{
  for (int y = 0; y < width; y++)
    GoTools::print(" %c ", GobanLocation::columnLetter(y));
}

// The five spaces and '+' span the two-digit row label plus the three spaces before each row's
// '|', and each column adds three dashes to match its cell.
void showBorder(int width)
{
  GoTools::print("     +");
  for (int y = 0; y < width; y++)
    GoTools::print("---");
  GoTools::print("+");
}

// A number in a three-character cell (wider from 1000 on).
void showNumber(int n)
{
  // Padding depends on the value: 7 prints ' 7 ', 42 prints ' 42', 123 prints '123', and 1000
  // prints four characters, which shifts the rest of that row.
  if (n <= 99)
    GoTools::print(" ");
  GoTools::print("%d", n);
  if (n <= 9)
    GoTools::print(" ");
}

} // namespace

void CFG::textModeShowGoban(Location location, bool showGroupNumbers) const
{
  const int h = goban->heightOfGoban, w = goban->widthOfGoban;
  // The number panel beside the board is printed only for boards nine or fewer columns wide; wider
  // boards show the stones alone.
  const bool panel = w <= 9;
  // Group numbers are shown only when asked for and groupCFG is up to date; otherwise the panel
  // silently falls back to string numbers.
  const bool groups = showGroupNumbers && groupCFG.upToDate;
  GoTools::print("\n");
  // Six spaces match the width of a row prefix (two-digit label plus '   |'), so the letters sit
  // over the cells.
  GoTools::print("      ");
  showLetterHeading(w);
  if (panel) {
    GoTools::print("       ");
    showLetterHeading(w);
  }
  GoTools::print("\n");
  showBorder(w);
  if (panel)
    showBorder(w);
  // Status lines go beside rows c-1 to c+2 from the top. On a 9-row board c is 4, so the rows
  // labelled 6, 5, 4 and 3 carry the move number, the side to play and the two capture counts. A
  // 1-row board shows only the side to play.
  const int c = h / 2;
  for (int i = 0; i < h; i++) {
    // Rows are printed top down with labels counting down from h, so the top row carries the
    // highest number.
    GoTools::print("\n%2d", h - i);
    GoTools::print("   |");
    for (int y = 0; y < w; y++) {
      // indexOnArray takes the row index i first and the column y second.
      const Location p = goban->indexOnArray(i, y);
      const int state = goban->gobanState[p];
      // The requested location is drawn in parentheses and must hold a stone, because an empty
      // point there prints a message and fails the assertion.
      if (p == location) {
        GoTools::print("(");
        if (state == EMPTY) {
          GoTools::print("There is no stone at the given position!\n");
          ZK_ASSERT(0);
        }
        GoTools::print(state == BLACK ? "@" : "O");
        GoTools::print(")");
      } else if (state != EMPTY) {
        GoTools::print(state == WHITE ? " O " : " @ ");
      } else {
        GoTools::print(" . ");
      }
    }
    GoTools::print("| ");
    if (panel) {
      if (i <= 8)
        GoTools::print(" ");
      GoTools::print("   |");
      for (int y = 0; y < w; y++) {
        const Location p = goban->indexOnArray(i, y);
        // Each panel cell holds the group or string number of the same point, where 0 marks a
        // point that belongs to none.
        showNumber(groups ? groupCFG.groupNumber[p] : stringCFG.stringNumber[p]);
      }
      GoTools::print("|");
    }
    // Shows the number of the move about to be played, one more than goban->moveNumber().
    if (i == c - 1)
      GoTools::print("  Move: %d", goban->moveNumber() + 1);
    else if (i == c) {
      GoTools::print(goban->playerColor == BLACK ? "  Black" : "  White");
      GoTools::print(" to play");
    } else if (i == c + 1)
      GoTools::print("  Black eaten stone(s): %d", goban->blackEatenStones);
    else if (i == c + 2)
      GoTools::print("  White eaten stone(s): %d", goban->whiteEatenStones);
  }
  GoTools::print("\n");
  showBorder(w);
  if (panel)
    showBorder(w);
  GoTools::print("\n");
}

void CFG::showTerritoryMap(const Goban* g) const
{
  const CFGString& t = stringCFG;
  // Only calculateTerritories sizes territoryNumber to match stringNumber, so a size mismatch
  // means no map exists. This is a size check only and does not detect a map left from an earlier
  // position.
  if ((int)t.territoryNumber.size() != t.stringNumber.size()) {
    GoTools::print("territory not calculated.\n");
    return;
  }
  const int h = g->heightOfGoban, w = g->widthOfGoban;
  GoTools::print("\n");
  GoTools::print("      ");
  showLetterHeading(w);
  GoTools::print("       ");
  showLetterHeading(w);
  GoTools::print("\n");
  showBorder(w);
  showBorder(w);
  for (int i = 0; i < h; i++) {
    GoTools::print("\n%2d", h - i);
    GoTools::print("   |");
    for (int y = 0; y < w; y++) {
      const Location p = g->indexOnArray(i, y);
      const int n = t.territoryNumber[p];
      const int state = g->gobanState[p];
      // Only empty points are ever given a territory number, so brackets mark empty points inside
      // a numbered region and stones always appear unbracketed.
      GoTools::print(n > 0 ? "[" : " ");
      // States other than the two colours and EMPTY, such as BORDER, are drawn as '#'.
      GoTools::print(state == WHITE ? "O" : state == BLACK ? "@" : state == EMPTY ? " " : "#");
      GoTools::print(n > 0 ? "]" : " ");
    }
    GoTools::print("| ");
    GoTools::print("   ");
    GoTools::print(" |");
    for (int y = 0; y < w; y++)
      showNumber(t.territoryNumber[g->indexOnArray(i, y)]);
    GoTools::print("|");
  }
  GoTools::print("\n");
  showBorder(w);
  showBorder(w);
  GoTools::print("\n");
}

void CFGString::showTerritories(const Goban* goban) const
{
  // Regions are numbered from 1. Owner 0 means the region touches no stone or touches both
  // colours, and such regions are skipped. Before calculateTerritories has run, maxTerritoryNumber
  // is 0 and nothing prints.
  for (int t = 1; t <= maxTerritoryNumber; t++) {
    if (territoryOwnerColor[t] == 0)
      continue;
    GoTools::print("Territory %d ,", t);
    // Owner value 1 is labelled BLACK and every other nonzero owner WHITE.
    GoTools::print(territoryOwnerColor[t] == 1 ? "BLACK" : "WHITE");
    GoTools::print(", size %d :", territoryLocations[t].size());
    for (int i = 0; i < territoryLocations[t].size(); i++)
      goban->textModeShowPosition(territoryLocations[t][i]);
    GoTools::print("\n%d adjacent strings :", territoryAdjacentStrNbs[t].size());
    showNumbers(territoryAdjacentStrNbs[t]);
    GoTools::print("\n");
  }
}

void CFGString::show() const
{
  // Number 0 and the numbers of strings merged away or captured have no stones and are skipped, so
  // gaps in the printed numbering are normal.
  for (StringNumber n = 0; n <= maxNumberOfString; n++) {
    if (stones[n].size() == 0)
      continue;
    GoTools::print("string number %d: %d adjacent string number: ", n, adjacentStrNbs[n].size());
    for (int i = 0; i < adjacentStrNbs[n].size(); i++)
      GoTools::print(" %d", adjacentStrNbs[n][i]);
    GoTools::print("|| %d string stones: ", stones[n].size());
    showPositions(stones[n]);
    GoTools::print("|| %d liberties: ", liberties[n].size());
    showPositions(liberties[n]);
    GoTools::print("\n");
  }
  // Slot 0 stands for 'no string' and should never gain liberties; any it has are printed as a
  // consistency warning.
  if (liberties.size() > 0 && liberties[0].size() > 0) {
    GoTools::print("Warning! liberties[0] not empty!\n");
    showPositions(liberties[0]);
  }
}

void CFGGroup::show() const
{
  // A stale table is still printed after the warning, so the output may not match the board.
  if (!upToDate)
    GoTools::print("Warning! CFGGroup is not up to date.(%d)\n", maxGroupNumber);
  // The size bound keeps the loop inside the vectors even if maxGroupNumber has run ahead of them.
  for (GroupNumber g = 1; g <= maxGroupNumber && g < (int)strNbs.size(); g++) {
    if (strNbs[g].size() == 0)
      continue;
    GoTools::print("group number %d: %d string numbers: ", g, strNbs[g].size());
    showNumbers(strNbs[g]);
    GoTools::print("|| %d liberties: ", liberties[g].size());
    showPositions(liberties[g]);
    GoTools::print("|| %d adjacentEnemyStrNbs: ", adjacentEnemyStrNbs[g].size());
    showNumbers(adjacentEnemyStrNbs[g]);
    GoTools::print("\n");
  }
  // Slot 0 of each table is reserved for 'no group', so entries there signal inconsistent tables.
  if (!strNbs.empty() && strNbs[0].size() > 0) {
    GoTools::print("Warning, strNbs[0] not empty! ");
    showNumbers(strNbs[0]);
    GoTools::print("\n");
  }
  if (!liberties.empty() && liberties[0].size() > 0) {
    GoTools::print("Warning, liberties[0] not empty! ");
    showPositions(liberties[0]);
    GoTools::print("\n");
  }
  if (!adjacentEnemyStrNbs.empty() && adjacentEnemyStrNbs[0].size() > 0) {
    GoTools::print("Warning, adjacentEnemyStrNbs[0] not empty! ");
    showNumbers(adjacentEnemyStrNbs[0]);
    GoTools::print("\n");
  }
}

void CFG::show() const
{
  // Strings are printed first, then groups, each with its own consistency warnings.
  stringCFG.show();
  groupCFG.show();
}

void CFGString::showStringsInAtari(const Goban* goban) const
{
  bool printed = false;
  // A string is listed when it has exactly one liberty, with one line of stones per string; when
  // none qualifies, a single blank line is printed instead.
  for (StringNumber n = 0; n <= maxNumberOfString; n++) {
    if (liberties[n].size() != 1)
      continue;
    for (int i = 0; i < stones[n].size(); i++)
      goban->textModeShowPosition(stones[n][i]);
    GoTools::print("\n");
    printed = true;
  }
  if (!printed)
    GoTools::print("\n");
}

} // namespace Zelk
