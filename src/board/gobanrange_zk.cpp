// Goban: the range of simulations, restriction to a zone, and the opening range.
#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Deletes from the opening range every point of the square of side 2*radius+1 centred on location,
// except points on the two outer lines. For example, on 19x19 a stone at row 3, column 3 with
// radius 3 spans rows and columns 0..6 and removes the 25 points of rows and columns 2..6.
void Goban::openingRangeLocationUpdate(const Location& location) const
{
  LongLocationList& range = gobanLists.openingRangeLocation;
  // Boards 14 lines high or more clear a radius of 3 (a 7x7 square); smaller boards clear a radius
  // of 2 (a 5x5 square).
  const int radius = heightOfGoban >= 14 ? 3 : 2;
  const int r0 = row(location), c0 = column(location);
  for (int r = r0 - radius; r <= r0 + radius; r++)
    for (int c = c0 - radius; c <= c0 + radius; c++) {
      // Checked before every point, so the scan stops as soon as the range is used up.
      if (range.size() == 0)
        return;
      // Points within two lines of an edge are never put in by initiation at distance 2, so they
      // are skipped.
      if (r < 2 || r > heightOfGoban - 3 || c < 2 || c > widthOfGoban - 3)
        continue;
      range.deleteLocation(indexOnArray(r, c));
    }
}

// Rebuilds the list from scratch. First it adds every point at least distance lines from each
// edge; distance 2 on 9x9 gives rows and columns 2..6, 25 points. Then, unless onlyDistance is
// set, it removes the neighbourhood of each stone on the board.
void Goban::openingRangeLocationInitiation(const int& distance, bool onlyDistance) const
{
  LongLocationList& range = gobanLists.openingRangeLocation;
  range.clear();
  for (int r = distance; r <= heightOfGoban - 1 - distance; r++)
    for (int c = distance; c <= widthOfGoban - 1 - distance; c++)
      range.addLocation(indexOnArray(r, c));
  if (onlyDistance)
    return;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      Location location = indexOnArray(r, c);
      if (gobanState[location] == EMPTY)
        continue;
      // Any occupied board point must hold a black or white stone here; any other value inside the
      // board trips the assert.
      ZK_ASSERT(gobanState[location] == 1 || gobanState[location] == 2);
      openingRangeLocationUpdate(location);
    }
}

// Only a change from mode 0 to a positive mode rebuilds the list. Setting 0 leaves the list as it
// is, and a change between positive modes keeps the current list.
void Goban::setOpeningRangeMode(int mode)
{
  if (mode > 0 && openingRangeMode == 0)
    openingRangeLocationInitiation(2, false);
  openingRangeMode = mode;
}

namespace {

// Replaces the simulation range by the first count points. All seven point lists are cleared, so
// the eye and eating lists stay empty until refilled elsewhere. Each point enters rangeLocation,
// and freeLocation too when it is empty; a pass is reported but still added.
template <class Points>
void setRange(Goban& goban, const Points& points, int count)
{
  GobanLocationLists& lists = goban.gobanLists;
  lists.rangeLocation.clear();
  lists.freeLocation.clear();
  lists.eyeLocation.clear();
  lists.blackEatingLocation.clear();
  lists.whiteEatingLocation.clear();
  lists.blackSelfKillLocation.clear();
  lists.whiteSelfKillLocation.clear();
  for (int i = 0; i < count; i++) {
    Location location = points[i];
    if (location == PASSMOVE)
      GoTools::print("warning! PASSMOVE in rangeLocation lists.\n");
    ZK_ASSERT(location < (int)goban.gobanState.size());
    lists.rangeLocation.addLocation(location);
    // Negative locations are put in the range but never looked up in gobanState.
    if (location >= 0 && goban.gobanState[location] == EMPTY)
      lists.freeLocation.addLocation(location);
  }
}

} // namespace

void Goban::setSimulationRange(const std::vector<int>& points)
{
  setRange(*this, points, (int)points.size());
}

void Goban::setSimulationRange(const LocationList& points)
{
  setRange(*this, points, points.size());
}

void Goban::setSimulationRangeGlobal()
{
  // A range of height*width points already holds every board point, so there is nothing to add.
  if (gobanLists.rangeLocation.size() == heightOfGoban * widthOfGoban)
    return;
  // clearGoban puts every point back into freeLocation, range or not: such a point is already a
  // candidate and stays one.
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++)
      addLocationToRange(indexOnArray(r, c));
}

// Adding a point twice has no effect; occupied points join the range but not freeLocation.
void Goban::addLocationToRange(Location location)
{
  if (gobanLists.rangeLocation.contains(location))
    return;
  gobanLists.rangeLocation.addLocation(location);
  if (gobanState[location] == EMPTY)
    gobanLists.freeLocation.addLocation(location);
}

// A point outside the range is left alone. Otherwise it is taken out of the range and of every
// candidate list, so no list keeps a point the range lacks.
void Goban::removeLocationFromRange(Location location)
{
  if (!gobanLists.rangeLocation.contains(location))
    return;
  gobanLists.rangeLocation.deleteLocation(location);
  gobanLists.freeLocation.deleteLocation(location);
  gobanLists.eyeLocation.deleteLocation(location);
  gobanLists.blackEatingLocation.deleteLocation(location);
  gobanLists.blackSelfKillLocation.deleteLocation(location);
  gobanLists.whiteEatingLocation.deleteLocation(location);
  gobanLists.whiteSelfKillLocation.deleteLocation(location);
}

namespace {

// Points outside outer leave the range (and become border with makeBorder); points of outer outside
// zone leave the range and stay on the board; the points of zone are counted.
int restrict(Goban& goban, const Bitmap& zone, const Bitmap& outer, bool makeBorder)
{
  int kept = 0;
  bool changed = false;
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++) {
      Location location = goban.indexOnArray(r, c);
      if (!GobanBitmap::getBitValue(outer, r, c)) {
        if (makeBorder) {
          // Records whether any point actually changed to border, which decides below whether the
          // key is invalidated.
          changed = changed || goban.gobanState[location] != BORDER;
          goban.gobanState[location] = BORDER;
        }
        goban.removeLocationFromRange(location);
      } else if (GobanBitmap::getBitValue(zone, r, c)) {
        kept++;
      } else {
        goban.removeLocationFromRange(location);
      }
    }
  // From now on isOnBorder tests for border neighbours instead of board coordinates.
  goban.isOutsideStrange = true;
  // Strings are rebuilt from gobanState because border values may have replaced stones. The cached
  // preview is dropped because it may describe strings that are gone.
  if (goban.isStringInformationOn) {
    goban.stringInformation.clear();
    goban.stringInformation.calculateAllFromGobanState();
    goban.locationInformation.reset();
  }
  if (goban.isCFGOn)
    goban.recalculateCFG();
  // A ko point that became border is cleared to 0.
  if (goban.gobanState[goban.koLocation] == BORDER)
    goban.koLocation = 0;
  if (changed)
    goban.gobanKeyUpdated = false; // stones became border: the key words must be recomputed
  // The count is the number of points of outer that are also in zone.
  return kept;
}

} // namespace

int Goban::restrictToZone(const Bitmap& zone, const Bitmap& outer, bool makeBorder)
{
  return restrict(*this, zone, outer, makeBorder);
}

int Goban::restrictToRange(const Bitmap& range, bool makeBorder)
{
  // With one bitmap in both roles, every point outside range leaves the range and, with
  // makeBorder, becomes border; the result counts the points of range.
  return restrict(*this, range, range, makeBorder);
}

} // namespace Zelk
