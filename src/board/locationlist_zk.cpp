// The location-list family.
#include "board/locationlist_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// ---- LocationList ----

LocationList::LocationList(int) {}

LocationList::~LocationList() {}

// Removes only the first match by moving the last entry into its slot, so list order changes; for
// example [4, 7, 9] without 4 becomes [9, 7]. An absent point changes nothing.
void LocationList::deleteLocation(Location location)
{
  int n = locationList.currentSize;
  int* d = locationList.data;
  for (int i = 0; i < n; i++)
    if (d[i] == location) {
      d[i] = d[n - 1];
      locationList.currentSize = n - 1;
      return;
    }
}

// The linear scan keeps entries unique, at a cost proportional to the list length.
void LocationList::addLocation(Location location)
{
  ZK_ASSERT(location>=0);
  int n = locationList.currentSize;
  const int* d = locationList.data;
  for (int i = 0; i < n; i++)
    if (d[i] == location)
      return;
  locationList.push_back(location);
}

// Appends even a duplicate; each deleteLocation call then removes one copy.
void LocationList::addLocation(Location location, bool)
{
  ZK_ASSERT(location>=0);
  locationList.push_back(location);
}

void LocationList::clear()
{
  locationList.currentSize = 0;
}

// Linear scan over the current entries.
bool LocationList::isLocationIn(Location location)
{
  int n = locationList.currentSize;
  const int* d = locationList.data;
  for (int i = 0; i < n; i++)
    if (d[i] == location)
      return true;
  return false;
}

// ---- LongLocationList ----

LongLocationList::LongLocationList(int size) : LocationList(size), indexOfLocation(size), boardArraySize(size)
{
  // -1 marks absence. Every Location later passed in must be below the size given here, since the
  // index is read without a bound check.
  for (int i = 0; i < size; i++)
    indexOfLocation.data[i] = -1;
}

LongLocationList::~LongLocationList() {}

// Constant time: the last entry fills the hole and its index is rewritten, and when the removed
// point is itself last only the size shrinks. Example: [5, 9, 12] without 5 becomes [12, 9], with
// index[12] = 0.
void LongLocationList::deleteLocation(Location location)
{
  int p = indexOfLocation.data[location];
  indexOfLocation.data[location] = -1;
  if (p == -1)
    return;
  int last = locationList.currentSize - 1;
  if (p != last) {
    Location moved = locationList.data[last];
    locationList.data[p] = moved;
    indexOfLocation.data[moved] = p;
  }
  locationList.currentSize = last;
}

// The index doubles as the duplicate check and records the slot the point is appended to.
void LongLocationList::addLocation(Location location)
{
  ZK_ASSERT(location>=0);
  if (indexOfLocation.data[location] != -1)
    return;
  indexOfLocation.data[location] = locationList.currentSize;
  locationList.push_back(location);
}

// Resets only the indices of listed points, which keeps clear proportional to the list rather than
// the board.
void LongLocationList::clear()
{
  for (int i = 0; i < locationList.currentSize; i++)
    indexOfLocation.data[locationList.data[i]] = -1;
  locationList.currentSize = 0;
}

bool LongLocationList::isLocationIn(Location location)
{
  return indexOfLocation.data[location] != -1;
}

// Prints the stored positions in Location order, then the two counts, which agree when list and
// index are consistent.
void LongLocationList::showIndex() const
{
  int printed = 0;
  for (int i = 0; i < indexOfLocation.currentSize; i++)
    if (indexOfLocation.data[i] != -1) {
      GoTools::print("%d ", indexOfLocation.data[i]);
      printed++;
    }
  GoTools::print("%d location saved. %d index saved.\n", locationList.currentSize, printed);
}

// ---- StringRelatedLocationList ----

namespace {

// Position of location in list; -1 when absent.
int positionIn(const FastSmallVector<int, true>& list, Location location)
{
  for (int i = 0; i < list.currentSize; i++)
    if (list.data[i] == location)
      return i;
  return -1;
}

} // namespace

StringRelatedLocationList::StringRelatedLocationList() {}

StringRelatedLocationList::~StringRelatedLocationList() {}

// Each point carries a list of distinct related values. A new point gets a one-element related
// list appended alongside, so slot i of stringsList always belongs to slot i of locationList.
void StringRelatedLocationList::addLocation(Location location, Location related)
{
  ZK_ASSERT(location>=0);
  const int i = positionIn(locationList, location);
  if (i >= 0) {
    FastSmallVector<int, true>& element = stringsList.data[i];
    for (int j = 0; j < element.currentSize; j++)
      if (element.data[j] == related)
        return;
    element.push_back(related);
    return;
  }
  locationList.push_back(location);
  FastSmallVector<int, true> one;
  one.push_back(related);
  stringsList.push_back(one);
}

// Both arrays move their last entry into the hole together, so they stay parallel.
void StringRelatedLocationList::deleteLocation(Location location)
{
  const int index = positionIn(locationList, location);
  ZK_ASSERT(index>=0);
  ZK_ASSERT(locationList.size()==(int)stringsList.size());
  int last = locationList.currentSize - 1;
  if (index < last) {
    locationList.data[index] = locationList.data[last];
    stringsList.data[index] = stringsList.data[last];
  }
  locationList.currentSize = last;
  stringsList.currentSize = last;
}

void StringRelatedLocationList::clear()
{
  locationList.currentSize = 0;
  stringsList.currentSize = 0;
}

// The reference points into stringsList; after a deleteLocation the slot may hold another point's
// list.
FastSmallVector<int, true>& StringRelatedLocationList::getRelatedLocations(Location location)
{
  const int index = positionIn(locationList, location);
  ZK_ASSERT(index>=0);
  return stringsList.data[index];
}

// Swap-removes related, which must be present.
void StringRelatedLocationList::deleteRelatedLocation(Location location, Location related)
{
  FastSmallVector<int, true>& element = getRelatedLocations(location);
  for (int j = 0; j < element.currentSize; j++)
    if (element.data[j] == related) {
      element.data[j] = element.data[element.currentSize - 1];
      element.currentSize--;
      return;
    }
  ZK_ASSERT(0);
}

} // namespace Zelk
