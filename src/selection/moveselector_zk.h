#pragma once
// MoveSelector: the abstract move chooser of the tree search (the move to follow at a tree node,
// the first urgencies of a new node, the final move at the root), with its forbidden-move lists.
// A player owns its clones; all search threads share one object. Each thread has its own forbidden
// list (per registry slot: a worker's descent and the final choice each keep theirs); only the
// main thread changes lastMoves, between searches.

#include <array>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "foundations/fastsmallvector_zk.h"

namespace Zelk {

class Goban;
class GobanNode;
class LocalPatternsDatabase;
class NodeSequence;
class TreeUpdator;

class MoveSelector
{
public:
  // --- construction --------------------------------------------------------------------------

  // Empty forbidden lists; freeLocationSize 50, openingMode 0, openingMoveNumber 10 (the option
  // defaults), the other fields as their declarations say.
  MoveSelector();
  // Copies every field; the forbidden lists and lastMoves get buffers of their own.
  MoveSelector(const MoveSelector& other);
  MoveSelector& operator=(const MoveSelector&) = delete;
  // Gives the forbidden-list buffers back to the calling thread's pool.
  virtual ~MoveSelector();

  // --- virtual operations --------------------------------------------------------------------

  // A legal, not useless move at node: proposals of proposeOneMove, and after 50 refused ones the
  // move of playout policy 1. passRule is read by the subclasses only.
  virtual Location selectOneMove(GobanNode* node, const Goban& goban, int passRule);
  // Base: PASSMOVE.
  virtual Location proposeOneMove(GobanNode* node, const Goban& goban);
  // The node's urgency of location becomes 0 (an invalid location ends the process).
  virtual void resetUrgencyOfUselessMove(GobanNode* node, const Location& location);
  // Base: the node's urgency of location becomes 10000.
  virtual void resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location);
  // Base: every board point useless (0), then every legal, not useless move not useless; the
  // pass entry is kept.
  virtual void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban);
  // First urgencies with the path from the root to the node's father. Base: ends the process.
  virtual void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence);
  // Clears the up-to-date flag of every node of the path, first to last.
  virtual void updateUrgencyAlongSequence(const NodeSequence& currentSequence);
  // A new object of the same class, owned by the caller.
  virtual MoveSelector* clone() const;
  // Base: -5.
  virtual double valueOfLocation(const GobanNode* node, Location location) const;
  // Base: valueOfLocation(node, location).
  virtual double meanValueOfLocation(const GobanNode* node, Location location) const;
  // Preferred moves at node, best first, at most number. Base: {PASSMOVE}, and one null pointer
  // appended to preferedChilds when given.
  virtual std::vector<int> preferedMoves(GobanNode* node, const Goban& goban, int number,
                                         std::vector<GobanNode*>* preferedChilds);
  // The preferedMoves of MoveSelector1 and MoveSelectorGlobal: the node's child moves by decreasing
  // visits (a later child before earlier equal ones), at most number; preferedChilds (when given)
  // receives the children in the same order.
  static std::vector<int> mostVisitedMoves(GobanNode* node, int number, std::vector<GobanNode*>* preferedChilds);
  // Forgets per-search histories. Base: nothing.
  virtual void resetHistoryOfUpdatedNodes();

  // --- forbidden moves, last moves, opening, node lock ---------------------------------------

  // The calling thread's forbidden list (moves its current choice must not return).
  FastSmallVector<int, true>& forbiddenMoves();
  const FastSmallVector<int, true>& forbiddenMoves() const;
  // Appends move to the calling thread's forbidden list.
  void addForbiddenMove(Location move);
  // Removes the first entry equal to move (the last entry takes its place); absent: nothing.
  void removeForbiddenMove(Location move);
  // Empties the calling thread's forbidden list, keeping its buffer.
  void clearForbiddenMoves();
  // True when move is in the calling thread's forbidden list.
  bool isForbiddenMove(Location move) const;
  // Prints the calling thread's forbidden list ("%i " each, then "\n").
  void showForbiddenMoves() const;
  // lastMoves becomes a copy of moves (oldest first).
  void setLastMoves(const std::vector<int>& moves);
  // Stores the opening pair; mode 2 first prints "mode=2\n".
  void setOpeningMode(int mode, int moveNumber);
  // Locks (blocking) and unlocks the node's own mutex.
  void lockNode(GobanNode* node);
  void unlockNode(GobanNode* node);

  // --- block modes of node initialisation (moveselectorblock_zk.cpp) -------------------------
  // They restrict a new node to zones of the common-fate graph around the last moves: each writes
  // the node's bitmap, marks it created and sets the first urgencies inside it (through the
  // board's node-prior modes, or this selector's two-argument initiateGobanNodeUrgency when
  // initiateGobanNodeUrgencyWhenAsked is false). goban is the node's position and keeps its graph
  // (cfgMode 1 or 2); currentSequence is the path from the root to the node's father. The caller
  // serialises node initialisations; a father's bitmap may be built on the way.

  // The first board point of the largest urgency of node, in row order (0 on a board without
  // points); the pass is no candidate.
  static Location firstMaximumUrgency(const GobanNode* node, const Goban& goban);
  // The exponential path update: node i's urgency of the move taken there becomes exp(-v) + 1/n,
  // v and n the value cell 0 and the simulations of node i+1 (a node not backed up yet: kept).
  static void refreshUrgenciesAlongSequence(const NodeSequence& currentSequence);
  // The opening-range start of the path forms: with openingMode 2 in the opening (move number at
  // most openingMoveNumber), switches goban's opening range on and, when it holds more than 2
  // points, gives node the board's mode-4 urgencies and answers true.
  bool initiateByOpeningRange(GobanNode* node, const Goban& goban);
  // Meta-mode metaBlockMode (1..6; 6: the two-argument form late in a 13x13 or 19x19 game, else
  // meta-mode 5); another value ends the process. Needs blockMode_ non-zero.
  void initiateGobanNodeUrgencyByBlockMode(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence);
  // Meta-mode 1: the zone of the last move and the father's bitmap; mode-1 urgencies below depth 1.
  void initiateGobanNodeUrgencyByBlock(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence);
  // Meta-mode 2: as 1, mode-6 urgencies near the root unless the last move touches an own stone.
  void initiateGobanNodeUrgencyByBlockMetaMode2(GobanNode* node, const Goban& goban,
                                                const NodeSequence& currentSequence);
  // Meta-mode 3: as 2, testing for any stone near the last move.
  void initiateGobanNodeUrgencyByBlockMetaMode3(GobanNode* node, const Goban& goban,
                                                const NodeSequence& currentSequence);
  // Meta-mode 4: the zone of the last move with the father's bitmap, or at the root the zone of
  // the move before when the last one lies apart.
  void initiateGobanNodeUrgencyByBlockMetaMode4(GobanNode* node, const Goban& goban,
                                                const NodeSequence& currentSequence);
  // Meta-mode 5: the zones of the last two moves; the whole board above depth tenukiMode (and
  // with a ko when tenukiMode is above 1).
  void initiateGobanNodeUrgencyByBlockMetaMode5(GobanNode* node, const Goban& goban,
                                                const NodeSequence& currentSequence);
  // Prints the bitmaps of the path's nodes side by side (a node without one is named).
  void showBitmapsOfSequence(const NodeSequence& currentSequence) const;

  // --- data ----------------------------------------------------------------------------------

  int blockMode_;                   // zone kind of the block modes of node initialisation; 0 none
  int metaBlockMode;                // block-mode variant 1..6 (0 when blockMode_ is 0)
  int freeLocationSize;             // size limit handed to the zone computation
  int distance1;                    // first zone distance
  int distance2;                    // second zone distance
  std::vector<int> lastMoves;       // the game's last moves before the search, oldest first
  int openingMode;                  // 0 off; 1 or 2: opening initialisations while the game is young
  int openingMoveNumber;            // last move number of the opening
  bool initiateGobanNodeUrgencyWhenAsked; // block modes use the board's node-prior modes
  TreeUpdator* treeUpdator;         // the player's back-up strategy; not owned, may be null
  LocalPatternsDatabase* localDatabase; // pattern store of block meta-mode 5; not owned, may be null
  int localDatabaseModeTree;        // 1: the pattern store's moves replace the candidates
  int tenukiMode;                   // nodes shallower than this keep the whole board; gates distance priors

  // --- choice noted by urgency formula 15, per registry slot ---------------------------------

  // The calling thread's last urgency-formula-15 choice: its move (-1 none) and value (-1 none).
  Location lastBestMove() const;
  double lastBestValue() const;
  // Notes the calling thread's choice.
  void noteLastBest(Location move, double value);

private:
  struct alignas(64) SlotState
  {
    Location bestMove = -1;                // urgency formula 15's chosen move, -1 none
    double bestValue = -1.0;               // its value, -1 none
    FastSmallVector<int, true> forbidden;  // moves the slot's current choice must not return
  };
  std::array<SlotState, 9> perSlot;  // per registry slot, used only by that slot's thread
};

} // namespace Zelk
