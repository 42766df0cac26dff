// Goban: text displays (vertices, the board diagram, boards of values, lists, strings) and the string
// table consistency check. Everything prints through GoTools::print, so the print mode decides where
// it goes.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Column letters skip I, as Go notation does: column 7 prints as H and column 8 as J.
char columnLetterOf(int column) { return (char)(column <= 7 ? 'A' + column : 'A' + column + 1); }

void showLetterHeading(int width)
{
  for (int c = 0; c < width; c++)
    GoTools::print(" %c ", columnLetterOf(c));
}

// Five spaces and a plus match the width of the two-character row number plus "   |", and three
// dashes per column match the three-character cells.
void showBorder(int width)
{
  GoTools::print("     +");
  for (int c = 0; c < width; c++)
    GoTools::print("---");
  GoTools::print("+");
}

void showStoneSymbol(int state)
{
  // EMPTY prints nothing here; each caller prints its own symbol for an empty point.
  if (state == WHITE) GoTools::print("O");
  else if (state == BLACK) GoTools::print("@");
  else if (state == BORDER) GoTools::print("#");
}

const char* sideName(StoneColor color) { return color == BLACK ? "  Black" : "  White"; }

} // namespace

void Goban::textModeShowPosition(Location location) const
{
  if (location == PASSMOVE) {
    GoTools::print("pass ");
    return;
  }
  // Rows are numbered from the bottom: on 19x19, row 0 prints as 19 and row 18 as 1.
  const int number = heightOfGoban - row(location);
  GoTools::print("%c%i ", columnLetterOf(column(location)), number);
  // On boards taller than 9, a one-digit number gets an extra space so every label has the same
  // width, e.g. "A1  " next to "A19 ".
  if (heightOfGoban > 9 && number <= 9)
    GoTools::print(" ");
}

void Goban::textModeShowPositions(const std::vector<Location>& locations) const
{
  for (Location p : locations)
    textModeShowPosition(p);
}

// The string (or group) number shown for a point in the number board, three characters wide.
static void showNumberCell(const Goban& goban, Location p, bool showGroupNumbers)
{
  // The number comes from the first source that applies: group numbers only when asked for and the
  // CFG groups are up to date, then string information, then CFG string numbers. If neither
  // structure is on, the assertion fires.
  int n = 0;
  if (showGroupNumbers && goban.isCFGOn && goban.cfgGroupsUpToDate())
    n = goban.cfgGroupNumberAt(p);
  else if (goban.isStringInformationOn)
    n = goban.stringInformation.stringNumber[p];
  else if (goban.isCFGOn)
    n = goban.cfgStringNumberAt(p);
  else
    ZK_ASSERT(0);
  // Pads to three characters: 5 prints as " 5 ", 42 as " 42", and 123 as "123".
  if (n <= 99)
    GoTools::print(" ");
  GoTools::print("%d", n);
  if (n <= 9)
    GoTools::print(" ");
}

void Goban::textModeShowGoban(Location markedLocation, bool hideOutsideRange, const Bitmap* bitmap,
                              bool showGroupNumbers) const
{
  // Up to 13 columns, the number board is printed beside the stones on the same lines. Wider
  // boards print it separately below, and only when showBigGobanStringNumber is set.
  const bool big = widthOfGoban > 13;
  GoTools::print("\n");
  GoTools::print("      ");
  showLetterHeading(widthOfGoban);
  if (!big) {
    GoTools::print("       ");
    showLetterHeading(widthOfGoban);
  }
  GoTools::print("\n");
  showBorder(widthOfGoban);
  if (!big)
    showBorder(widthOfGoban);
  const int m = heightOfGoban / 2;
  for (int r = 0; r < heightOfGoban; r++) {
    GoTools::print("\n%2d", heightOfGoban - r);
    GoTools::print("   |");
    for (int c = 0; c < widthOfGoban; c++) {
      Location p = indexOnArray(r, c);
      const bool marked = p == markedLocation;
      const bool inBitmap = bitmap != nullptr && GobanBitmap::getBitValue(*bitmap, r, c) != 0;
      // Cell brackets: [x] for a bitmap point, (x) for markedLocation, <x> for both, and spaces
      // otherwise, so every cell is three characters wide.
      if (inBitmap)
        GoTools::print(marked ? "<" : "[");
      else
        GoTools::print(marked ? "(" : " ");
      int s = gobanState[p];
      if (s == EMPTY)
        GoTools::print(hideOutsideRange && !gobanLists.rangeLocation.contains(p) ? " " : ".");
      else
        showStoneSymbol(s);
      if (inBitmap)
        GoTools::print(marked ? ">" : "]");
      else
        GoTools::print(marked ? ")" : " ");
    }
    GoTools::print("| ");
    if (!big) {
      GoTools::print("   ");
      GoTools::print(" |");
      for (int c = 0; c < widthOfGoban; c++)
        showNumberCell(*this, indexOnArray(r, c), showGroupNumbers);
      GoTools::print("|");
    }
    // The side panel sits on the rows around the middle. With height 19, m is 9, so the last move,
    // the side to play and the two capture counts go on rows 8 to 11.
    if (r == m - 1) {
      GoTools::print("  Move %d: ", moveNumber());
      textModeShowPosition(lastPlayedMove);
    } else if (r == m) {
      GoTools::print("%s", sideName(playerColor));
      GoTools::print(" to play");
    } else if (r == m + 1) {
      GoTools::print("  Black eaten stone(s): %d", blackEatenStones);
    } else if (r == m + 2) {
      GoTools::print("  White eaten stone(s): %d", whiteEatenStones);
    }
  }
  GoTools::print("\n");
  showBorder(widthOfGoban);
  if (!big) {
    showBorder(widthOfGoban);
    GoTools::print("\n");
    // Boards up to 13 columns are finished here; the separate number board below is drawn only for
    // wider boards.
    return;
  }
  GoTools::print("\n");
  if (!showBigGobanStringNumber)
    return;
  GoTools::print("      ");
  showLetterHeading(widthOfGoban);
  GoTools::print("\n");
  showBorder(widthOfGoban);
  GoTools::print("\n");
  for (int r = 0; r < heightOfGoban; r++) {
    GoTools::print("    ");
    GoTools::print(" |");
    for (int c = 0; c < widthOfGoban; c++)
      showNumberCell(*this, indexOnArray(r, c), showGroupNumbers);
    GoTools::print("|\n");
  }
  showBorder(widthOfGoban);
  GoTools::print("\n");
}

namespace {

void showValue(int value) { GoTools::print("%5d  ", value); }
void showValue(double value) { GoTools::print("%7.4f", value); }

template <class T>
void showGobanValue(const Goban& goban, const std::vector<T>& values, Location markedLocation)
{
  const int width = goban.widthOfGoban, height = goban.heightOfGoban;
  // The threshold here is 9, not 13. Each value cell is seven characters wide, so the value board
  // goes beside the stones only up to 9 columns and is not printed at all on wider boards.
  const bool big = width > 9;
  GoTools::print("\n");
  GoTools::print("      ");
  showLetterHeading(width);
  if (!big) {
    GoTools::print("       ");
    for (int c = 0; c < width; c++)
      GoTools::print("   %c   ", columnLetterOf(c));
  }
  GoTools::print("\n");
  showBorder(width);
  // Seven dashes per column match the seven-character output of both showValue overloads.
  auto valueBorder = [&]() {
    GoTools::print("     +");
    for (int c = 0; c < width; c++)
      GoTools::print("-------");
    GoTools::print("+");
  };
  if (!big)
    valueBorder();
  const int m = height / 2;
  for (int r = 0; r < height; r++) {
    GoTools::print("\n%2d", height - r);
    GoTools::print("   |");
    for (int c = 0; c < width; c++) {
      Location p = goban.indexOnArray(r, c);
      int s = goban.gobanState[p];
      if (p == markedLocation) {
        // The marked point must hold a stone; otherwise a message is printed and the assertion
        // fires.
        if (s != BLACK && s != WHITE) {
          GoTools::print("There is no stone at the given position!\n");
          ZK_ASSERT(0);
        }
        GoTools::print("(");
        GoTools::print(s == WHITE ? "O" : "@");
        GoTools::print(")");
      } else if (s != EMPTY) {
        GoTools::print(" ");
        GoTools::print(s == WHITE ? "O" : "@");
        GoTools::print(" ");
      } else {
        GoTools::print(" . ");
      }
    }
    GoTools::print("| ");
    if (!big) {
      if (r <= 8)
        GoTools::print(" ");
      GoTools::print("   |");
      for (int c = 0; c < width; c++)
        showValue(values[goban.indexOnArray(r, c)]);
      GoTools::print("|");
    }
    // There is no move line here, so the panel has only three lines, starting at the middle row.
    if (r == m) {
      GoTools::print("%s", sideName(goban.playerColor));
      GoTools::print(" to play");
    } else if (r == m + 1) {
      GoTools::print("  Black eaten stone(s): %d", goban.blackEatenStones);
    } else if (r == m + 2) {
      GoTools::print("  White eaten stone(s): %d", goban.whiteEatenStones);
    }
  }
  GoTools::print("\n");
  showBorder(width);
  if (!big)
    valueBorder();
  GoTools::print("\n");
}

} // namespace

void Goban::textModeShowGobanValue(const std::vector<int>& values, Location markedLocation) const
{
  showGobanValue(*this, values, markedLocation);
}

void Goban::textModeShowGobanValue(const std::vector<double>& values, Location markedLocation) const
{
  showGobanValue(*this, values, markedLocation);
}

void Goban::textModeShowLocationLists(const GobanLocationLists& lists) const
{
  auto showList = [&](const LocationList& list) {
    for (int i = 0; i < list.size(); i++)
      textModeShowPosition(list[i]);
  };
  GoTools::print("%d range locations: ", lists.rangeLocation.size());
  showList(lists.rangeLocation);
  GoTools::print("\n%d free locations:  ", lists.freeLocation.size());
  showList(lists.freeLocation);
  GoTools::print("\n%d black eating locations: ", lists.blackEatingLocation.size());
  // Each eating location is followed by an empty "( )".
  for (int i = 0; i < lists.blackEatingLocation.size(); i++) {
    textModeShowPosition(lists.blackEatingLocation[i]);
    GoTools::print("( ");
    GoTools::print(")   ");
  }
  GoTools::print("\n%d white eating locations: ", lists.whiteEatingLocation.size());
  for (int i = 0; i < lists.whiteEatingLocation.size(); i++) {
    textModeShowPosition(lists.whiteEatingLocation[i]);
    GoTools::print("( ");
    GoTools::print(")   ");
  }
  GoTools::print("\n%d eye locations: ", lists.eyeLocation.size());
  showList(lists.eyeLocation);
  GoTools::print("\n%d black self-kill locations: ", lists.blackSelfKillLocation.size());
  showList(lists.blackSelfKillLocation);
  GoTools::print("\n%d white self-kill locations: ", lists.whiteSelfKillLocation.size());
  showList(lists.whiteSelfKillLocation);
  GoTools::print("\nko ");
  textModeShowPosition(koLocation);
  GoTools::print("\n");
}

void Goban::showLocationLists() const { textModeShowLocationLists(gobanLists); }

void Goban::showStringInformationAt(Location location) const
{
  GoTools::print("Location:");
  textModeShowPosition(location);
  StringNumber s = stringInformation.stringNumber[location];
  GoTools::print(": stringNumber: %d stringLiberty: %d stringLength: %d \n", s, stringInformation.stringLiberty[s],
                 stringInformation.stringLength[s]);
}

void Goban::showAllLocationInformation() const
{
  GoTools::print("\nAll location information:\n");
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location p = indexOnArray(r, c);
      if (gobanState[p] == BLACK || gobanState[p] == WHITE)
        showStringInformationAt(p);
    }
  GoTools::print("---\n");
}

void Goban::showOneLibertyStringsInGTPMode() const
{
  if (!isStringInformationOn) {
    ZK_ASSERT_MSG(isCFGOn, "isCFGOn");
    cfgShowStringsInAtari();
    return;
  }
  bool printed = false;
  // Prints one line per string with exactly one liberty. The whole board is scanned for each such
  // string to find its points.
  for (StringNumber s = 0; s < stringInformation.stringLiberty.size(); s++) {
    if (stringInformation.stringLiberty[s] != 1)
      continue;
    for (int r = 0; r < heightOfGoban; r++)
      for (int c = 0; c < widthOfGoban; c++) {
        Location p = indexOnArray(r, c);
        if (stringInformation.stringNumber[p] == s)
          textModeShowPosition(p);
      }
    GoTools::print("\n");
    printed = true;
  }
  // When no string is in atari, a single empty line is still printed.
  if (!printed)
    GoTools::print("\n");
}

bool Goban::showListsContaining(Location location, bool verbose) const
{
  GobanLocationLists& lists = gobanLists;
  const char* name = nullptr;
  // The first list that holds the point decides the message, checked in this order.
  if (lists.freeLocation.contains(location)) name = "in freeLocation\n";
  else if (lists.eyeLocation.isLocationIn(location)) name = "in eyeLocation\n";
  else if (lists.blackSelfKillLocation.isLocationIn(location)) name = "in blackSelfKillLocation\n";
  else if (lists.whiteSelfKillLocation.isLocationIn(location)) name = "in whiteSelfKillLocation\n";
  else if (lists.blackEatingLocation.isLocationIn(location)) name = "in blackEatingLocation\n";
  else if (lists.whiteEatingLocation.isLocationIn(location)) name = "in whiteEatingLocation\n";
  // Returns false, printing nothing, when the point is in none of the six lists.
  if (name == nullptr)
    return false;
  if (verbose)
    GoTools::print("%s", name);
  return true;
}

LocationList* Goban::findListContaining(Location location) const
{
  GobanLocationLists& lists = gobanLists;
  // Returns a pointer into gobanLists for the first list holding the point, or nullptr when none
  // does.
  if (lists.freeLocation.contains(location)) return &lists.freeLocation;
  if (lists.blackEatingLocation.isLocationIn(location)) return &lists.blackEatingLocation;
  if (lists.whiteEatingLocation.isLocationIn(location)) return &lists.whiteEatingLocation;
  if (lists.blackSelfKillLocation.isLocationIn(location)) return &lists.blackSelfKillLocation;
  if (lists.whiteSelfKillLocation.isLocationIn(location)) return &lists.whiteSelfKillLocation;
  if (lists.eyeLocation.isLocationIn(location)) return &lists.eyeLocation;
  return nullptr;
}

void Goban::checkStringInformation() const
{
  // String numbers start at 1. With string information off or no strings at all, the check goes
  // straight to checkCFG.
  if (!isStringInformationOn || stringInformation.maxNumberOfString < 1) {
    checkCFG();
    return;
  }
  bool error = false;
  for (StringNumber s = 1; s <= stringInformation.maxNumberOfString; s++) {
    // A number with no stones is unused and is skipped.
    if (stringInformation.stringLength[s] <= 0)
      continue;
    // A live string must have exactly as many recorded positions as its length, and at least one
    // liberty.
    if (stringInformation.stringLength[s] != stringInformation.stringPositions[s].size()) {
      GoTools::print("stringInformation error at stringNumber:%d!\n", s);
      error = true;
    }
    if (stringInformation.stringLiberty[s] == 0) {
      GoTools::print("stringInformation error at stringNumber:%d!\n", s);
      error = true;
    }
  }
  // checkCFG runs on every path, after the string check.
  if (!error) {
    checkCFG();
    return;
  }
  // On an error, the board, the strings and the location lists are printed.
  // showBigGobanStringNumber is turned on after this board is drawn and before showStrings runs.
  textModeShowGoban(0, false, nullptr, false);
  showBigGobanStringNumber = true;
  showStrings();
  textModeShowLocationLists(gobanLists);
  checkCFG();
}

} // namespace Zelk
