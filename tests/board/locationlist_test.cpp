// The location-list family: order of elements, position index, capacity.
#include <gtest/gtest.h>

#include <vector>

#include "board/locationlist_zk.h"

using namespace Zelk;

namespace {

// Reads the list through size() and operator[] so a test can compare both contents and order
// against a plain vector.
std::vector<int> items(const LocationList& list)
{
  std::vector<int> out;
  for (int i = 0; i < list.size(); i++)
    out.push_back(list[i]);
  return out;
}

// Every listed point knows its position, every other entry is -1.
void expectIndexConsistent(const LongLocationList& list)
{
  // Checks the index in both directions: this loop catches an entry left pointing at a moved or
  // deleted element, the loop below catches a listed element whose entry was never set.
  for (int l = 0; l < list.boardArraySize; l++) {
    int p = list.indexOfLocation[l];
    if (p == -1)
      continue;
    ASSERT_LT(p, list.size());
    EXPECT_EQ(list[p], l);
  }
  for (int i = 0; i < list.size(); i++)
    EXPECT_EQ(list.indexOfLocation[list[i]], i);
}

} // namespace

// Both kinds receive the same calls and must hold the same elements in the same order.
TEST(LocationList, PlainAndIndexedListsAgree)
{
  LocationList plain;
  LongLocationList indexed(121);
  // The same calls run through a base-class pointer, so the indexed list must behave exactly like
  // the plain one when used as a LocationList.
  std::vector<LocationList*> lists = {&plain, &indexed};
  for (LocationList* list : lists) {
    for (int l : {12, 13, 14, 15})
      list->addLocation(l);
    list->addLocation(13); // already listed: nothing changes
    EXPECT_EQ(items(*list), (std::vector<int>{12, 13, 14, 15}));
    // 13 sits at position 1; the last element 15 moves there and the size drops to 3, giving {12,
    // 15, 14}.
    list->deleteLocation(13); // the last element fills the hole
    EXPECT_EQ(items(*list), (std::vector<int>{12, 15, 14}));
    list->deleteLocation(99); // not listed
    EXPECT_EQ(items(*list), (std::vector<int>{12, 15, 14}));
    list->deleteLocation(14); // the last element itself
    EXPECT_EQ(items(*list), (std::vector<int>{12, 15}));
    EXPECT_TRUE(list->isLocationIn(15));
    EXPECT_FALSE(list->isLocationIn(14));
  }
  expectIndexConsistent(indexed);
  // 15 moved from position 3 to position 1 in the earlier deletion, so its index entry must have
  // followed it.
  EXPECT_EQ(indexed.indexOfLocation[14], -1);
  EXPECT_EQ(indexed.indexOfLocation[15], 1);
}

TEST(LocationList, CapacityGrowsByFiveAndSurvivesClear)
{
  LocationList fresh(441), zero(0);
  // The first buffer holds 10 elements whatever size is passed, including 0.
  EXPECT_EQ(fresh.locationList.allocatedSize, 10);
  EXPECT_EQ(zero.locationList.allocatedSize, 10);

  LongLocationList indexed(121);
  // Expected capacities fit a start of 10 multiplied by five until the board size fits: 10, 50,
  // 250 covers 121; 1250 covers 441.
  EXPECT_EQ(indexed.indexOfLocation.allocatedSize, 250);
  EXPECT_EQ(indexed.indexOfLocation.size(), 121);
  for (int l = 0; l < 121; l++)
    EXPECT_EQ(indexed.indexOfLocation[l], -1);
  EXPECT_EQ(LongLocationList(441).indexOfLocation.allocatedSize, 1250);

  for (int l = 0; l < 11; l++)
    indexed.addLocation(l);
  // The 11th element overflows 10 and the buffer grows to 50; the 51st overflows 50 and it grows
  // to 250.
  EXPECT_EQ(indexed.locationList.allocatedSize, 50);
  for (int l = 11; l < 51; l++)
    indexed.addLocation(l);
  EXPECT_EQ(indexed.locationList.allocatedSize, 250);
  for (int i = 0; i < 51; i++)
    EXPECT_EQ(indexed[i], i);
  expectIndexConsistent(indexed);

  // Clearing empties the list and its membership but keeps the grown buffer.
  indexed.clear();
  EXPECT_EQ(indexed.size(), 0);
  EXPECT_EQ(indexed.locationList.allocatedSize, 250);
  for (int l = 0; l < 51; l++)
    EXPECT_FALSE(indexed.isLocationIn(l));
}

TEST(LocationList, CopiesAreIndependent)
{
  LongLocationList source(121);
  for (int l : {20, 30, 40})
    source.addLocation(l);
  LongLocationList copy(source);
  // 20 is at position 0, so 40 moves into it in the copy only, giving {40, 30}.
  copy.deleteLocation(20);
  EXPECT_TRUE(source.isLocationIn(20));
  EXPECT_EQ(items(copy), (std::vector<int>{40, 30}));
  expectIndexConsistent(copy);

  LongLocationList target(121);
  target.addLocation(50);
  // Assignment replaces the earlier contents, so 50 must be gone from both the list and the index.
  target = source;
  EXPECT_EQ(items(target), (std::vector<int>{20, 30, 40}));
  EXPECT_FALSE(target.isLocationIn(50));
  expectIndexConsistent(target);
}

TEST(LocationList, StringRelatedList)
{
  StringRelatedLocationList list;
  list.addLocation(30, 100);
  list.addLocation(30, 100); // same related value: nothing changes
  list.addLocation(30, 101);
  list.addLocation(40, 200);
  list.addLocation(50, 300);
  EXPECT_EQ(items(list), (std::vector<int>{30, 40, 50}));
  ASSERT_EQ(list.getRelatedLocations(30).size(), 2);
  EXPECT_EQ(list.getRelatedLocations(30)[1], 101);
  EXPECT_EQ(list.getRelatedLocations(40).size(), 1);

  // The related lists move with their points, so stringsList stays the same length as the list.
  list.deleteLocation(30); // 50 and its related list move into the hole
  EXPECT_EQ(items(list), (std::vector<int>{50, 40}));
  EXPECT_EQ(list.getRelatedLocations(50)[0], 300);
  EXPECT_EQ(list.stringsList.size(), 2);

  list.addLocation(50, 301);
  list.deleteRelatedLocation(50, 300);
  ASSERT_EQ(list.getRelatedLocations(50).size(), 1);
  EXPECT_EQ(list.getRelatedLocations(50)[0], 301);

  // Growth past the first buffer keeps every related list.
  for (int l = 60; l < 75; l++)
    list.addLocation(l, l + 1000);
  // 50 and 40 plus the fifteen points 60 to 74 give 17.
  EXPECT_EQ(list.size(), 17);
  EXPECT_EQ(list.getRelatedLocations(74)[0], 1074);
  EXPECT_EQ(list.getRelatedLocations(50)[0], 301);

  list.clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.stringsList.size(), 0);
}

TEST(LocationListDeathTest, RefusesNegativePointsAndUnlistedDeletion)
{
  LocationList plain;
  EXPECT_DEATH(plain.addLocation(-1), "location>=0");
  StringRelatedLocationList related;
  // Unlike the plain list, where deleting 99 did nothing, deleting a point never added to this
  // list stops on a failed assertion.
  EXPECT_DEATH(related.deleteLocation(12), "index>=0");
}
