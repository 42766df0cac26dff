// Goban: small range helpers (bitmap marking, string liberties, opening-range view) and the check that
// the strings on a zone's rim keep a liberty.
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Sets the bit of each location in bitmap itself, so the caller's bitmap changes, and returns a
// copy of the result.
Bitmap Goban::markLocationsInBitmap(const std::vector<Location>& locations, Bitmap& bitmap) const
{
  for (Location p : locations)
    GobanBitmap::setBitValue(bitmap, row(p), column(p), true);
  return bitmap;
}

void Goban::addStringLibertiesToList(Location stone, Location except, LocationList& list) const
{
  // Only a stone starts a fill; any other point leaves list untouched.
  const StoneColor color = gobanState[stone];
  if (color != BLACK && color != WHITE)
    return;
  // Flood fill over gobanState, so that either string engine (or none) may be on.
  std::vector<char> seen(gobanState.size(), 0);
  // seen marks stones and liberties alike, so each liberty is added once even when several stones
  // of the string touch it.
  std::vector<Location> todo{stone};
  seen[stone] = 1;
  while (!todo.empty()) {
    Location p = todo.back();
    todo.pop_back();
    for (int d = 0; d < 4; d++) {
      Location n = p + direction(d);
      if (seen[n])
        continue;
      if (gobanState[n] == color) {
        seen[n] = 1;
        todo.push_back(n);
      } else if (gobanState[n] == EMPTY) {
        seen[n] = 1;
        // The point except is marked as seen but never added.
        if (n != except)
          list.addLocation(n);
      }
    }
  }
}

// Shows the opening range by making it the simulation range for one print. Afterwards the range is
// the whole board, whatever it was before.
void Goban::showOpeningRange()
{
  setSimulationRange(gobanLists.openingRangeLocation);
  textModeShowGoban(0, true);
  setSimulationRangeGlobal();
}

bool Goban::checkLiberties(const Bitmap& zone, const Bitmap& outside) const
{
  // The rim is the zone ANDed with the expanded complement of the zone: the zone points that
  // expanding the outside reaches.
  Bitmap rim = zone;
  GobanBitmap::inversion(rim);
  GobanBitmap::expand(rim);
  GobanBitmap::logicalAND(rim, zone);
  bool ok = true;
  LocationList liberties;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      if (!GobanBitmap::getBitValue(rim, r, c) || (gobanState[p] != BLACK && gobanState[p] != WHITE))
        continue;
      // Without string information or CFG the count is taken as 1, so the liberty search still
      // runs.
      const int count = isStringInformationOn ? stringInformation.stringLiberty[stringInformation.stringNumber[p]]
                                              : (isCFGOn ? cfgLibertiesAt(p) : 1);
      bool kept = false;
      if (count > 0) {
        liberties.clear();
        addStringLibertiesToList(p, 0, liberties);
        // A stone passes when one of its string's liberties lies in zone or in outside. Each rim
        // stone of a string is checked on its own, so a failing string is reported once per rim
        // stone.
        for (int i = 0; i < liberties.size() && !kept; i++)
          kept = GobanBitmap::getBitValue(zone, liberties[i]) || GobanBitmap::getBitValue(outside, liberties[i]);
      }
      if (!kept) {
        textModeShowPosition(p);
        GoTools::print("liberty errors!\n");
        ok = false;
      }
    }
  // Both bitmaps are shown once, after every rim stone has been checked.
  if (!ok) {
    GobanBitmap::showBitmap(zone);
    GobanBitmap::showBitmap(outside);
  }
  return ok;
}

} // namespace Zelk
