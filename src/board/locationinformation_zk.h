#pragma once
// The tactical component of a Goban: 3x3 shape tests, neighbourhood tests, and the legality, capture,
// atari, self-atari and eye tests with the string preview of the last point tested. Embedded by value
// in its Goban (which re-points the back pointers on copy); used by the Goban's thread only.

#include "board/gobanlocation_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

class StringInformation;

class LocationInformation {
public:
  // A component of owner; the window table is built later by initiate().
  explicit LocationInformation(Goban* owner = nullptr);
  LocationInformation(const LocationInformation& other) = default;
  LocationInformation& operator=(const LocationInformation& other) = default;
  ~LocationInformation() = default;

  // Builds the 3x3 window offsets of the eight symmetries for the owner's width (direction table built).
  void initiate();
  // Forgets the string preview.
  void reset();

  // ---- Shapes (colours relative to the side to play; the point is an empty board point) ----
  bool isCutPattern(const Location& location) const;
  bool isHanePattern(const Location& location) const;
  bool isCutPattern2(const Location& location) const;
  bool isEdgePattern(const Location& location) const;
  bool isExtraPatternMove(const Location& location) const;
  // Cut, second cut or hane; else an adjacent opponent string with two liberties; else an eating location.
  bool isInterestingPatternMove(const Location& location) const;
  // The shape filter of node priors: true rejects the point.
  bool isRejectedShapeMove(const Location& location) const;
  // First-line endgame shape on side (0..3, -1 computes it); a point off that side ends the process.
  bool isYoseOnSide(const Location& location, int side) const;

  // ---- Neighbourhood ----
  // First-line point (on a zone-restricted board: a border point among the 8 neighbours).
  bool isOnBorder(const Location& location) const;
  // Not a board point of the current geometry.
  bool isOutsideBoard(const Location& location) const;
  // No stone in the 20-point neighbourhood.
  bool isIsolatedLocation(const Location& location) const;
  // A stone within the 20-point neighbourhood of the last move; false after a pass.
  bool isLastMoveNearStones() const;
  // A stone of the side to play within the 20-point neighbourhood of the last move.
  bool isLastMoveNearOwnStone() const;
  // No opponent and some own stone among the 8 neighbours.
  bool hasOnlyOwnStonesNear(const Location& location) const;
  // No opponent stone among the 8 neighbours.
  bool hasNoOpponentNear(const Location& location) const;
  // Joins different own strings (a single own string of 2+ liberties suffices when isSelfAtariMode > 0).
  bool isConnectionMove(const Location& location) const;

  // Stores option isSelfAtariMode.
  static void setIsSelfAtariMode(int mode);
  // Debug print of the preview lists.
  void showLastStringPreview() const;

  // ---- Legality, captures, ataris, self-ataris and eyes (locationinformationtactics_zk.cpp) ----
  // Legality code of location for the side to play: 0, -1 occupied, -2 ko, -3 suicide, -8 border.
  // Fills the string preview (cached per point until reset) and nextKoLocation. Not for the pass.
  int basicTest(Location location);
  // Fills the four preview lists for location; false when the move has no liberty (suicide).
  // Cached: a second call for the same point returns the cached answer.
  bool stringPreview(Location location, const int* gobanState, const int* direction, StoneColor player);
  // 0 useful, -6 an own eye, -4 a second kind of useless point (rule set 0); reads the preview of
  // location, so basicTest(location) must run just before.
  int uselessnessTest(Location location) const;
  // The point of eyeLocation is still an eye against the side to play.
  bool isStillEye(Location location) const;
  // Own stones left in atari by the move, counting it; 0 when no self-atari.
  int isSelfAtari(const Location& location) const;
  // Not a self-atari, and on the first line only as a connection.
  bool isReasonableMove(const Location& location) const;
  // Own strings in atari next to the last move, one entry per neighbour; the vector must be empty.
  bool isLastMoveAtari(FastSmallVector<int, true>& underAtariStringsFirstPosition) const;
  // Own strings in atari next to location (false for the pass); the vector must be empty.
  bool isAtariNear(Location location, FastSmallVector<int, true>& underAtariStringsFirstPosition) const;
  // Own strings with two liberties next to location (false for the pass); the vector must be empty.
  bool isBeforeAtariNear(Location location, FastSmallVector<int, true>& underAtariStringsFirstPosition) const;
  // The point is in the opponent's eating list.
  bool isEatingLocation(const Location& location) const;
  // An adjacent opponent string has one liberty.
  bool isEatingMove(const Location& location) const;
  // The first adjacent opponent stone whose string has two liberties; 0 none.
  Location getAtariMoveTarget(const Location& location) const;
  // An adjacent string of color in atari (empty non-ko point); its number in out.
  bool getUnderAtariStringNumber(const Location& location, StoneColor color, StringNumber& out) const;
  // A capture (not at the ko point) that saves the string of stone; the move in out.
  bool getEatingMoveToSaveString(const Location& stone, Location& out) const;
  // The same search; the length of the captured string, 0 when none.
  int getEatingMoveToSaveStringSize(const Location& stone, Location& out) const;
  // Prefers a capture from the side's eating list (stale entries are removed from it).
  bool getEatingMoveToSaveLongString(const Location& stone, Location& out) const;
  // The first own stone in atari next to the last move.
  bool getOwnStringInAtariNextToLastMove(Location& out) const;
  // The liberty of the first own string in atari next to the last move; 0 none.
  Location getSavingMoveAfterLastMoveAtari() const;
  // Atari on the last move's two-liberty string: the move and the other liberty.
  bool getAtariMoveOnLastMoveString(Location& move, Location& other) const;
  // Total length of the first two different own strings next to the point; 0 with fewer.
  int sizeOfConnectedStrings(const Location& location) const;
  // Debug dump of a preview that met an impossible neighbour code.
  void showStringPreviewError(Location location, const int* gobanState, const int* direction,
                              StoneColor player, Location neighbour) const;
  // Side to play of the cached preview: a preview made for the other side is not reused.
  StoneColor lastStringPreviewPlayer = 0;
  // ---- End of the tactics section ----

  // ==== Data ====
  FastSmallVector<int, true> friendAdjacentStrings; // preview: own neighbour stones, W N E S order
  FastSmallVector<int, true> enemyAdjacentStrings;  // preview: opponent neighbour stones
  FastSmallVector<int, true> deadAdjacentStrings;   // preview: opponent neighbours whose string has 1 liberty
  FastSmallVector<int, true> freeAdjacentStrings;   // preview: empty neighbours
  Location nextKoLocation;               // stone the last tested move would capture as a ko, else 0
  Goban* goban;                          // owning board
  StringInformation* stringInformation;  // owning board's string table
  Location lastStringPreviewLocation;    // point the preview lists describe, -1 when none
  bool previewResult;                    // cached preview outcome of that point
  int directionTRotation[8][9];          // 3x3 window offsets under the eight symmetries (cells 0..8 row by row)
  int rotationIndex[4];                  // symmetries that turn position 1 towards side 0..3: 0, 3, 5, 7
  mutable FastSmallVector<int, true> twoLibertyStrings; // scratch of the self-atari test

private:
  // Colour at location + directionTRotation[s][k].
  int windowColor(const Location& location, int s, int k) const;
  bool opposed(int a, int b) const { return a + b == 3; }
};

} // namespace Zelk
