#pragma once
// The location-list family: sets of Locations kept in an array whose order is observable (removal moves
// the last element into the hole, additions append). Buffers come from the calling thread's pool.
// A list belongs to one thread at a time; no locks.

#include "board/gobanlocation_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

// Plain list with linear search.
class LocationList {
public:
  // The argument is the bordered array size of the board (unused: every list starts with capacity 10).
  explicit LocationList(int boardArraySize = 441);
  LocationList(const LocationList& other) = default;
  LocationList& operator=(const LocationList& other) = default;
  virtual ~LocationList();

  // Removes the point by moving the last element into its place; an absent point changes nothing.
  virtual void deleteLocation(Location location);
  // Appends the point when absent.
  virtual void addLocation(Location location);
  // Appends without looking; the caller answers for absence.
  virtual void addLocation(Location location, bool);
  // Empties the list, keeping its buffer.
  virtual void clear();
  // Membership.
  virtual bool isLocationIn(Location location);

  int size() const { return locationList.currentSize; }
  Location operator[](int index) const { return locationList.data[index]; }

  FastSmallVector<int, true> locationList; // the points, in list order
};

// List with a position index over the whole bordered array: constant-time membership, insertion, removal.
class LongLocationList : public LocationList {
public:
  // boardArraySize: (height+2)*(width+2) of the board the list serves.
  explicit LongLocationList(int boardArraySize = 441);
  LongLocationList(const LongLocationList& other) = default;
  LongLocationList& operator=(const LongLocationList& other) = default;
  ~LongLocationList() override;

  void deleteLocation(Location location) override;
  void addLocation(Location location) override;
  using LocationList::addLocation;
  // Cost proportional to the list's length.
  void clear() override;
  bool isLocationIn(Location location) override;
  // Constant-time membership without a virtual call.
  bool contains(Location location) const { return indexOfLocation.data[location] != -1; }
  // Debug listing of the index.
  void showIndex() const;

  FastSmallVector<int, true> indexOfLocation; // position of each Location in locationList, -1 when absent
  int boardArraySize;                         // entries of indexOfLocation
};

// List keeping, beside each point, the small list of its related Locations (one per related string).
class StringRelatedLocationList : public LocationList {
public:
  StringRelatedLocationList();
  StringRelatedLocationList(const StringRelatedLocationList& other) = default;
  StringRelatedLocationList& operator=(const StringRelatedLocationList& other) = default;
  ~StringRelatedLocationList() override;

  // Removes the point and its related list; the point must be listed.
  void deleteLocation(Location location) override;
  void clear() override;
  using LocationList::addLocation;
  // Adds related to the point's related list (appending the point first when absent).
  virtual void addLocation(Location location, Location related);
  // The related list of a listed point.
  FastSmallVector<int, true>& getRelatedLocations(Location location);
  // Removes one related value of a listed point.
  void deleteRelatedLocation(Location location, Location related);

  FastSmallVector<FastSmallVector<int, true>, false> stringsList; // parallel to locationList
};

} // namespace Zelk
