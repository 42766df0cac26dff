#pragma once
// The incremental string table of a Goban: string number of every point, liberties, length and stones of
// every string. Embedded by value in its Goban, whose copy constructor and assignment re-point the back
// pointers; used by the Goban's thread only. Buffers come from the calling thread's pool.

#include <vector>

#include "board/locationlist_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

class LocationInformation;

class StringInformation {
public:
  // A table without owner (both back pointers null).
  StringInformation();
  // A table for owner: stringNumber sized to the owner's bordered array, all 0.
  explicit StringInformation(Goban* owner);
  // Copies every table; the owner re-points goban and locationInformation afterwards.
  StringInformation(const StringInformation& other) = default;
  StringInformation& operator=(const StringInformation& other) = default;
  ~StringInformation() = default;

  // Reset: no string, maxNumberOfString 0.
  void initiateStringTables();
  // Every board point gets string number 0, then initiateStringTables().
  void clear();
  // Every entry of stringNumber (border included) 0.
  void clearStringNumbers();
  // Full rebuild from the owner's gobanState; strings numbered in scan order.
  void calculateAllFromGobanState();
  // Flood fill of one string of colour color from location under number maxNumberOfString.
  void iterateCalculateOneFromGobanState(Location location, StoneColor color);
  // Reset, every stringNumber 0, full rebuild.
  void recalculateGobanAfterForcedChangement();
  // Opens a new string numbered maxNumberOfString+1.
  void createStringFromLocation();

  // Places a stone of the side to play at location, using the string preview of that very point:
  // captures, merges and liberty counts follow.
  void updateAfterMove(Location location);
  // Each distinct adjacent enemy string loses one liberty.
  void decreaseEnemyStringLiberties();
  // Removes the adjacent enemy strings left without liberties; fills lastEatenStones.
  void eraseCapturedStrings();
  // Removes the whole string of the stone from the board and the table.
  void iterateEraseStone(Location location);
  // Gives the captured points back as liberties to the strings around them.
  void recountLiberties();
  // Adds the captured stones to the owner's counter.
  void addEatenStones();
  // Merges the friendly strings around location and places the stone.
  void updateFriendString(Location location);

  // First liberty of the string at location (stones in list order, neighbours W N E S).
  Location getOneLibertyOfString(Location location) const;
  // First stone of the string at location that touches an empty point.
  Location getHeadOfOneLibertyString(Location location) const;
  // Some stone of the string touches another string with exactly one liberty.
  bool isNeighbourOfAtariString(Location location);
  // Some stone of one string touches the other.
  bool areTwoStringsAdjacent(StringNumber a, StringNumber b);
  // Two strings of two liberties each share both liberties.
  bool areTwoStringsSharingTheSameTwoLiberties(StringNumber a, StringNumber b) const;
  // Flood fill of the region of equal state around location; appends the numbers of the strings met.
  void iterateRegion(Location location, LocationList* visited, std::vector<int>* out);
  // The strings around the region of the point, duplicates kept, in the order met.
  std::vector<int> getStringNumbersAroundRegion(Location location);
  // An orthogonal neighbour of the point belongs to string number.
  bool isLocationNextToString(Location location, StringNumber number);
  // No empty neighbour and no neighbouring string of color with more than one liberty.
  bool isSuicideWithoutCapture(Location location, StoneColor color);
  // Some neighbouring string of color has two liberties and none has more.
  bool areFriendNeighboursShortOfLiberties(Location location, StoneColor color);

  void showStrings();
  void showString(StringNumber number);

  FastSmallVector<int, true> stringNumber;   // string of each Location, 0 for none
  FastSmallVector<int, true> stringLiberty;  // distinct liberties of each string
  FastSmallVector<int, true> stringLength;   // stones of each string
  FastSmallVector<FastSmallVector<int, true>, false> stringPositions; // stones of each string, in order of joining
  FastSmallVector<int, true> lastEatenStones; // stones removed by the last stone played
  int maxNumberOfString;                      // highest number issued since the last reset
  Goban* goban;                               // owning board
  LocationInformation* locationInformation;   // owner's tactical component (string preview input)

private:
  // Adds to string s the empty neighbours of location that do not yet touch s.
  void addNewLiberties(Location location, StringNumber s);
  void dumpInconsistency(Location location, StringNumber chosen);
};

} // namespace Zelk
