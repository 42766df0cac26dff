// Goban: small range helpers that nothing calls yet (bitmap marking, string liberties, opening-range view).
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

Bitmap Goban::markLocationsInBitmap(const std::vector<Location>& locations, Bitmap& bitmap) const
{
  for (Location p : locations)
    GobanBitmap::setBitValue(bitmap, row(p), column(p), true);
  return bitmap;
}

void Goban::addStringLibertiesToList(Location stone, Location except, LocationList& list) const
{
  const StoneColor color = gobanState[stone];
  if (color != BLACK && color != WHITE)
    return;
  // Flood fill over gobanState, so that either string engine (or none) may be on.
  std::vector<char> seen(gobanState.size(), 0);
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
        if (n != except)
          list.addLocation(n);
      }
    }
  }
}

void Goban::showOpeningRange()
{
  setSimulationRange(gobanLists.openingRangeLocation);
  textModeShowGoban(0, true);
  setSimulationRangeGlobal();
}

} // namespace Zelk
