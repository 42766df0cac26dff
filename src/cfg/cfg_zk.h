#pragma once
// CFG: the common-fate graph of a Goban, its optional second string engine: strings (CFGString) with
// their stones, liberties and touching opponent strings, groups of nearby strings (CFGGroup),
// territories, and the zone bitmaps built from them. The Goban owns its CFG (cfgMode 1 or 2) and keeps
// it up to date move by move; a CFG belongs to its Goban's thread and takes no lock. Its pool-backed
// buffers come from, and go back to, the pool of the thread that builds, copies or frees them.

#include <array>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/locationlist_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

typedef int GroupNumber;             // number of a group in CFGGroup; 0 means none
typedef std::vector<int> GobanState; // a Goban's board: one StoneColor per Location

// The strings of a CFG, their move tests, and the territories computed on demand.
// Membership without the list's (non-const) virtual.
inline bool listHas(const LocationList& list, int value)
{
  for (int i = 0; i < list.size(); i++)
    if (list[i] == value)
      return true;
  return false;
}

class CFGString {
public:
  // ================= Construction =================
  // Empty tables (entry 0 only), no preview, no territories.
  CFGString();
  // Member-wise copy into fresh buffers of the calling thread's pools.
  CFGString(const CFGString& other) = default;
  CFGString& operator=(const CFGString& other) = default;

  // Every string forgotten (entry 0 only), every stringNumber 0, preview forgotten; capacities kept.
  void clear();
  // stringNumber sized to n entries, then clear().
  void resize(int n);
  // Forgets the preview memo.
  void resetCache() { lastPreviewLocation = -1; lastPreviewResult = false; }
  void clearTmpLists();

  // ================= Full rebuild =================
  // Clears and numbers the strings of state in row scan order, then their adjacency.
  void calculateFromGobanState(const Goban* goban, const GobanState& state);
  // Opens string maxNumberOfString+1 and fills it from the stone at location.
  void calculateOneFromGobanState(const Goban* goban, Location location);
  // Depth-first flood fill of the current string from location.
  void iterateCalculateOneFromGobanState(const Goban* goban, Location location, StoneColor color,
                                         const GobanState& state);
  // Fills adjacentStrNbs of every live string from the board.
  void calculateAdjacentStringNumbers(const GobanState& state, const std::array<int, 20>& offsets);

  // ================= Reads =================
  StringNumber getStringNumber(const Location& location) const { return stringNumber[location]; }
  int getNumberOfStones(const StringNumber& s) const { return stones[s].size(); }
  int getNumberOfLiberties(const StringNumber& s) const { return liberties[s].size(); }
  // maxNumberOfString + 1 (entry 0 counted).
  int getNumberOfStrings() const { return liberties.size(); }
  // The listed string (list not empty) with the most stones; the first listed on a tie.
  StringNumber getBiggestLibertiesStrNumber(const Location& location, const LocationList* adjacentFriendStrNbs) const;

  // ================= Move tests (the Goban's playerColor moves) =================
  // Whether a stone of colour at location would have a liberty; fills the tmp lists and flags.
  // Memoised on the point until resetCache().
  bool stringPreview(Location location, const GobanState& board, const std::array<int, 20>& offsets,
                     const int& colour);
  // 0 legal, -1 occupied, -8 border, -2 ko point, -3 suicide; sets singleCapturePoint.
  int basicTest(const Goban* goban, Location location);
  // -6 when location fills an own eye, else 0; after basicTest of the same point.
  int uselessnessTest(const Goban* goban, Location location);

  // ================= Update after a move =================
  // Places the stone of goban->playerColor at location in the tables (preview lists of that point);
  // captured strings are removed from the tables and listed in erasedLocations.
  void updateStringNumber(Goban* goban, const Location& location, const LocationList* friends,
                          const LocationList* enemies, const FastSmallVector<int, true>& freeNeighbours);
  // Removes captured string e from the tables.
  void updateErasingString(Goban* goban, const StringNumber& e);
  // The point leaves list; captured points return to freeLocation (inside the range) and the board.
  void freeLocationUpdateAfterPlayMoveOnGoban(Goban* goban, Location location, GobanLocationLists& lists,
                                              LocationList* locationListIncludingThisLocation);
  // After a capture by colour: its self-kill points next to its strings of 2+ liberties become free.
  void selfKillLocationUpdate(Goban& goban, const GobanState& board, GobanLocationLists& lists,
                              const StoneColor& colour, const std::array<int, 20>& offsets);
  // Last liberties of the strings around the move left in atari become capturing points.
  void updateLastLibertyLocations(const Goban* goban, Location location, const GobanState& board,
                                  GobanLocationLists& lists);
  void updateLastLibertyLocation(const Goban* goban, StringNumber s, StoneColor colour, GobanLocationLists& lists);
  // Last liberties of the played string and of the opponent strings next to it go to the eating lists.
  void updateAtariLocations(const Goban* goban, Location location, GobanLocationLists& lists);

  // ================= Territories (on demand) =================
  void calculateTerritories(const Goban* goban);
  void calculateOneTerritory(const Goban* goban, Location location);
  void iterateOneTerritory(const Goban* goban, Location location, int terriNb);

  // ================= Bitmaps and displays =================
  void addStonesToBitmap(StringNumber s, Bitmap& bitmap) const;
  void addLibertiesToBitmap(StringNumber s, Bitmap& bitmap) const;
  void show() const;
  void showTerritories(const Goban* goban) const;
  void showStringsInAtari(const Goban* goban) const;

  // ================= Data =================
  FastSmallVector<int, true> stringNumber;                 // StringNumber of every Location, 0 for none
  FastSmallVector<LocationList, false> adjacentStrNbs;     // per string: touching opponent strings
  FastSmallVector<LocationList, false> liberties;          // per string: its empty neighbours
  FastSmallVector<FastSmallVector<int, true>, false> stones; // per string: its stones in joining order
  int maxNumberOfString;                                   // highest number handed out since the last clear
  Location lastPreviewLocation;                            // point of the memoised preview, -1 for none
  bool lastPreviewResult;                                  // that preview's result
  LocationList tmpAdjacentFriendStrNbs;                    // preview: friendly strings next to the point
  LocationList tmpAdjacentEnemyStrNbs;                     // preview: opponent strings next to the point
  FastSmallVector<int, true> tmpAdjacentFreeLocations;     // preview: empty neighbours of the point
  FastSmallVector<int, true> erasedLocations;              // points captured by the last move, in removal order
  bool previewFreeOrCapture;                               // preview: an empty neighbour or a capture gives life
  bool previewNotSingleCapture;                            // preview: life not only from a one-stone capture
  Location singleCapturePoint;                             // the stone a ko-shaped move captures, else 0
  int maxTerritoryNumber;                                  // territories 1..maxTerritoryNumber
  std::vector<int> territoryNumber;                        // territory of every empty Location, 0 otherwise
  std::vector<LocationList> territoryLocations;            // per territory: its points
  std::vector<LocationList> territoryAdjacentStrNbs;       // per territory: the strings bordering it
  std::vector<int> territoryOwnerColor;                    // per territory: 1 black, 2 white, 0 mixed or none
};

// Groups of strings of one colour lying close to each other. Recomputed from the strings on demand.
class CFGGroup {
public:
  // Empty (not even entry 0), not up to date. Leaves the configured distances alone.
  CFGGroup();
  // Stores the two distances for every later computation; warns when distance1 < 2. Start-up only.
  static void setDistance(int distance1, int distance2);

  // No group, every groupNumber 0, up to date.
  void clear();
  // groupNumber sized to n entries, then clear().
  void resize(int n);
  void addStringToGroup(const CFGString& stringCFG, StringNumber strNb, GroupNumber grNb);
  void calculateOneGroupFromCFGString(const GobanState& state, const CFGString& stringCFG, StringNumber strNb);
  // Recomputes all groups.
  void calculateFromCFGString(const GobanState& state, const CFGString& stringCFG);
  void addGroupStonesToBitmap(const CFGString& stringCFG, GroupNumber g, Bitmap& bitmap) const;
  void show() const;

  std::vector<LocationList> adjacentEnemyStrNbs; // per group: opponent strings within distance2 steps
  std::vector<LocationList> liberties;           // per group: the liberties of its strings
  std::vector<LocationList> strNbs;              // per group: its strings in joining order
  std::vector<int> groupNumber;                  // GroupNumber of every Location, 0 for none
  int maxGroupNumber;                            // groups 1..maxGroupNumber
  bool upToDate;                                 // the groups describe the current strings

  static int distance1; // join distance in orthogonal steps through no opponent stone, default 2
  static int distance2; // reach of adjacentEnemyStrNbs in steps, default 1
};

class CFG {
public:
  // ================= Construction =================
  // A graph of goban, initiated when cfgMode is not 0.
  explicit CFG(const Goban* goban);
  CFG();
  // Member-wise copy; goban still points at the source's board (the owner re-points it).
  CFG(const CFG& other) = default;
  CFG& operator=(const CFG& other) = default;

  // Sizes the tables for goban, clears strings and groups.
  void initiate();
  // Clears the strings (not the groups).
  void clear() { stringCFG.clear(); }
  // Rebuilds the strings from state; the groups are not recomputed but marked out of date.
  void calculateFromGobanState(const GobanState& state)
  {
    stringCFG.calculateFromGobanState(goban, state);
    if (useGroups)
      groupCFG.upToDate = false; // the old group numbers no longer match the strings
  }
  void resetCache() { stringCFG.resetCache(); }

  // ================= Reads =================
  GroupNumber getGroupNumber(const Location& location) const { return groupCFG.groupNumber[location]; }
  // No string of adjacentStrNbs of s has the opponent colour of s.
  bool hasNoAdjacentEnemyString(StringNumber s) const;

  // ================= Move tests and update (called by the Goban) =================
  bool stringPreview(Location location, const GobanState& board, const std::array<int, 20>& offsets,
                     const int& colour) { return stringCFG.stringPreview(location, board, offsets, colour); }
  int basicTest(Location location) { return stringCFG.basicTest(goban, location); }
  int uselessnessTest(Location location) { return stringCFG.uselessnessTest(goban, location); }
  // Strings updated for the stone of playerColor at location, the stone placed on the board, groups out
  // of date. The last preview must be of this point on the current board.
  void updateAfterPlayMoveOnGoban(const Location& location);
  void updateStringNumber(Goban* goban, const Location& location);
  void freeLocationUpdateAfterPlayMoveOnGoban(Location location, GobanLocationLists& lists,
                                              LocationList* locationListIncludingThisLocation);
  void selfKillLocationUpdate(Goban& goban, const GobanState& board, GobanLocationLists& lists,
                              const StoneColor& colour, const std::array<int, 20>& offsets)
  { stringCFG.selfKillLocationUpdate(goban, board, lists, colour, offsets); }
  void updateLastLibertyLocations(Location location, const GobanState& board, GobanLocationLists& lists);
  void updateLastLibertyLocation(StringNumber s, StoneColor colour, GobanLocationLists& lists)
  { stringCFG.updateLastLibertyLocation(goban, s, colour, lists); }
  void updateAtariLocations(Location location, GobanLocationLists& lists)
  { stringCFG.updateAtariLocations(goban, location, lists); }

  // ================= Groups and territories =================
  void calculateGroups();
  void calculateTerritories(const Goban* g) { stringCFG.calculateTerritories(g); }
  void calculateAndShowTerritories(const Goban* g);

  // ================= Zone blocks (the point's Goban must be this graph's) =================
  // The zone of kind kind (1 to 3) around location in goban's graph, into zone; kinds 1 and 2
  // grow from the point's string, so a point without stone (captured since) is its own zone.
  static void growZone(const Goban& goban, Location location, int distance1, int distance2, Bitmap& zone,
                       int limit, int kind);
  // Block of mode 1, 2 or 3 around location (another mode ends the process); see the modes below.
  int getZoneBitmap(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                    int blockFreeLocationSize, int zoneScoreBlockMode, LocationList* blockStrNbs,
                    LocationList* blockFreeLocations);
  // Mode 1: the string's component, strings within reach added until none, expanded zoneDistance1.
  void getBlock(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                LocationList* blockStrNbs, LocationList* blockFreeLocations);
  // Adds the component of strNb (minus listed strings) to strNbs; sets their stones when setStones.
  void getBlockRecursive(LocationList* strNbs, StringNumber strNb, Bitmap& bitmap, bool setStones);
  // Mode 2: layers of neighbouring groups until the free area exceeds the budget; returns the free count.
  int getGroupBlock(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                    int blockFreeLocationSize);
  // Mode 3: nearby strings until the free area reaches the budget; returns the free count.
  int getBlockMode3(const Location& location, const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                    int blockFreeLocationSize, LocationList* blockStrNbs, LocationList* blockFreeLocations);
  // Mode 3 started from the strings under zoneBitmap; returns the free count.
  int getBlockMode4(const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap, int blockFreeLocationSize,
                    LocationList* blockStrNbs, LocationList* blockFreeLocations);
  bool isStringInterestingForBlockMode3(StringNumber s) const;

  // ================= Range-simulation zones =================
  // Reshapes zoneBitmap and computes the range by mode 0..6 (another mode ends the process).
  void adjustZoneForRangeSimulation(const Location& location, const int& zoneDistance1, const int& zoneDistance2,
                                    Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap, int blockFreeLocationSize, int mode);
  void adjustZoneForRangeSimulationMode0(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap);
  void adjustZoneForRangeSimulationMode1(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap);
  void adjustZoneForRangeSimulationMode2(const int& zoneDistance1, const int& zoneDistance2, Bitmap& zoneBitmap,
                                         Bitmap& gobanRangeBitmap, int blockFreeLocationSize);
  void adjustZoneForRangeSimulationMode3(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap);
  void adjustZoneForRangeSimulationMode4(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap);
  void adjustZoneForRangeSimulationMode5(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap);
  void adjustZoneForRangeSimulationMode6(Bitmap& zoneBitmap, Bitmap& gobanRangeBitmap);
  // Grows zone by the strings on its ring whose liberties all lie in zone or ring, until none joins.
  void absorbEnclosedStrings(Bitmap& zone, Bitmap& ring, LocationList& ringFreePoints);
  bool absorbStringIfEnclosed(LocationList& strings, StringNumber s, Bitmap& zone, Bitmap& ring);
  bool absorbStringIfEnclosedMode0(LocationList& strings, StringNumber s, Bitmap& zone, Bitmap& ring);
  // Expands b n times, XORs it with other and appends the Locations of the result.
  void getRingLocations(Bitmap& b, const Bitmap& other, const int& n, std::vector<Location>& out) const;
  // Clears from b the first-line points whose value (indexed by Location) is 0.
  void clearEmptyEdgePoints(const std::vector<int>& values, Bitmap& b) const;

  // ================= Board partition =================
  // zones := five zones grown steps rings from the four corners and the centre.
  void partitionIntoZones(std::vector<Bitmap>& zones, int steps);
  void growZoneFromSeed(Location seed, Bitmap& zone, int steps);
  bool isExtendableBorder(const Bitmap& zone, const Bitmap& newBorder, int row, int column, int remainingSteps) const;
  bool isExtendableBorder(const Bitmap& zone, const Bitmap& newBorder, Location location, int remainingSteps) const;
  bool isStringTakenByZone(const StringNumber& u, const Bitmap& zone, int remainingSteps) const;

  // ================= Displays (through GoTools::print) =================
  // The board with string (or, when up to date and asked, group) numbers; location is marked.
  void textModeShowGoban(Location location, bool showGroupNumbers) const;
  void showTerritoryMap(const Goban* g) const;
  void showTerritories(const Goban* g) const { stringCFG.showTerritories(g); }
  void show() const;
  void showStringsInAtari() const { stringCFG.showStringsInAtari(goban); }

  // ================= Data =================
  CFGString stringCFG;  // the strings
  const Goban* goban;   // the board described, the owner of this graph (null after CFG())
  CFGGroup groupCFG;    // groups of strings
  bool useGroups;       // groups are marked out of date by every move

private:
  Goban* ownerForUpdate() const { return const_cast<Goban*>(goban); }
  int emptyCount(int top, int bottom, int left, int right) const;
};

} // namespace Zelk
