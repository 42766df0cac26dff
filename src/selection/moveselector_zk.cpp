// MoveSelector: base behaviour, forbidden-move list, node lock.
#include "selection/moveselector_zk.h"

#include <cmath>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

// Starts with empty forbidden lists, no block mode (blockMode_ and metaBlockMode 0), zone
// distances 2 and 1 with size limit 50, the opening off, block modes using the board's node-prior
// modes, and no updator or pattern store.
MoveSelector::MoveSelector()
    : blockMode_(0), metaBlockMode(0), freeLocationSize(50), distance1(2), distance2(1), openingMode(0),
      openingMoveNumber(10), initiateGobanNodeUrgencyWhenAsked(true), treeUpdator(nullptr), localDatabase(nullptr),
      localDatabaseModeTree(0), tenukiMode(0)
{
}

// Copies every field, including the per-slot forbidden lists and noted choices, so a clone starts
// with the same per-thread state as the original.
MoveSelector::MoveSelector(const MoveSelector& other)
    : blockMode_(other.blockMode_), metaBlockMode(other.metaBlockMode),
      freeLocationSize(other.freeLocationSize), distance1(other.distance1), distance2(other.distance2),
      lastMoves(other.lastMoves), openingMode(other.openingMode), openingMoveNumber(other.openingMoveNumber),
      initiateGobanNodeUrgencyWhenAsked(other.initiateGobanNodeUrgencyWhenAsked), treeUpdator(other.treeUpdator),
      localDatabase(other.localDatabase), localDatabaseModeTree(other.localDatabaseModeTree),
      tenukiMode(other.tenukiMode), perSlot(other.perSlot)
{
}

MoveSelector::~MoveSelector() {}

// --- virtual operations ------------------------------------------------------------------------

Location MoveSelector::selectOneMove(GobanNode* node, const Goban& goban, int)
{
  // Each refused proposal costs one more call to proposeOneMove; the base proposal is always
  // PASSMOVE, so the loop exists for subclasses whose proposals vary.
  for (int proposals = 0; proposals < 50; proposals++) {
    const Location move = proposeOneMove(node, goban);
    if (goban.isLegal(move) && goban.isNotUseless(move))
      return move;
  }
  // After 50 refused proposals the board picks the move itself with policy 1.
  return goban.randomOutOneMove(1);
}

Location MoveSelector::proposeOneMove(GobanNode*, const Goban&) { return PASSMOVE; }

void MoveSelector::resetUrgencyOfUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgency(location, 0.0f);
}

void MoveSelector::resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgency(location, 10000.0f);
}

void MoveSelector::initiateGobanNodeUrgency(GobanNode* node, const Goban& goban)
{
  // Every board point is first marked useless; the second loop then raises the legal, not useless
  // moves. Both steps go through the virtual reset methods, so a subclass changes the two values
  // without changing this order.
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++)
      resetUrgencyOfUselessMove(node, goban.indexOnArray(row, column));
  for (Location move : goban.getNotUselessMoves())
    resetUrgencyOfNotUselessMove(node, move);
}

void MoveSelector::initiateGobanNodeUrgency(GobanNode*, const Goban&, const NodeSequence&)
{
  ZK_ASSERT_MSG(0, "this selector has no node initialisation with a path");
}

void MoveSelector::updateUrgencyAlongSequence(const NodeSequence& currentSequence)
{
  // Only the flags change, with relaxed stores, so the nodes know they must be recomputed; no
  // urgency is written here.
  for (int i = 0; i < currentSequence.size(); i++)
    currentSequence[i]->upToDate.store(false, std::memory_order_relaxed);
}

MoveSelector* MoveSelector::clone() const { return new MoveSelector(*this); }

double MoveSelector::valueOfLocation(const GobanNode*, Location) const { return -5.0; }

double MoveSelector::meanValueOfLocation(const GobanNode* node, Location location) const
{
  return valueOfLocation(node, location);
}

std::vector<int> MoveSelector::preferedMoves(GobanNode*, const Goban&, int, std::vector<GobanNode*>* preferedChilds)
{
  if (preferedChilds)
    preferedChilds->push_back(nullptr);
  return {PASSMOVE};
}

// Keeps a list sorted by decreasing visits, at most number long, by inserting each child in place.
// A child with no node counts 0 visits.
std::vector<int> MoveSelector::mostVisitedMoves(GobanNode* node, int number, std::vector<GobanNode*>* preferedChilds)
{
  std::vector<int> moves;
  std::vector<GobanNode*> childs;
  std::vector<int> visits;
  const int n = node->childNode().size();
  for (int i = 0; i < n; i++) {
    GobanNode* child = node->childNode()[i];
    const int v = child ? child->numberOfSimulation() : 0;
    int at = 0;
    // The scan stops at the first entry with visits at most v, so a later child lands before
    // earlier equal ones: visits [5,3] and a new 3 give [5,3new,3old].
    if (i > 0)
      while (at < (int)visits.size() && visits[at] > v)
        at++;
    // With the list full, a child whose place would be at or after the end is skipped.
    if (i > 0 && at >= number)
      continue; // after the last entry of a full list
    moves.insert(moves.begin() + at, node->childMove()[i]);
    childs.insert(childs.begin() + at, child);
    visits.insert(visits.begin() + at, v);
    // A child inserted inside a full list pushes the last entry out, so the list never grows past
    // number.
    if (i > 0 && (int)moves.size() > number) {
      moves.pop_back();
      childs.pop_back();
      visits.pop_back();
    }
  }
  ZK_ASSERT((int)moves.size()<=number);
  if (preferedChilds)
    preferedChilds->insert(preferedChilds->end(), childs.begin(), childs.end());
  return moves;
}

void MoveSelector::resetHistoryOfUpdatedNodes() {}

// --- forbidden moves, last moves, opening, node lock -------------------------------------------

FastSmallVector<int, true>& MoveSelector::forbiddenMoves()
{
  // The list belongs to the calling thread's slot; the thread number must be below the 9 entries
  // of perSlot.
  return perSlot[ThreadsManagement::getNumThread()].forbidden;
}

const FastSmallVector<int, true>& MoveSelector::forbiddenMoves() const
{
  return perSlot[ThreadsManagement::getNumThread()].forbidden;
}

void MoveSelector::addForbiddenMove(Location move) { forbiddenMoves().push_back(move); }

void MoveSelector::removeForbiddenMove(Location move)
{
  FastSmallVector<int, true>& list = forbiddenMoves();
  const int n = list.size();
  for (int i = 0; i < n; i++)
    if (list[i] == move) {
      // The last entry takes the removed place, so the order is not kept: [4,7,9] without 4
      // becomes [9,7].
      list[i] = list[n - 1];
      list.pop_back();
      return;
    }
}

void MoveSelector::clearForbiddenMoves() { forbiddenMoves().clear(); }

bool MoveSelector::isForbiddenMove(Location move) const
{
  for (int m : forbiddenMoves())
    if (m == move)
      return true;
  return false;
}

void MoveSelector::showForbiddenMoves() const
{
  for (int m : forbiddenMoves())
    GoTools::print("%i ", m);
  GoTools::print("\n");
}

void MoveSelector::setLastMoves(const std::vector<int>& moves) { lastMoves = moves; }

void MoveSelector::setOpeningMode(int mode, int moveNumber)
{
  if (mode == 2)
    GoTools::print("mode=2\n");
  openingMode = mode;
  openingMoveNumber = moveNumber;
}

Location MoveSelector::firstMaximumUrgency(const GobanNode* node, const Goban& goban)
{
  // 0 doubles as "nothing chosen yet", so the first scanned point is always taken before any
  // comparison.
  Location best = 0;
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location p = goban.indexOnArray(row, column);
      // The strict comparison keeps the earliest point in row order among equal urgencies.
      if (best == 0 || node->nodeUrgency()[p] > node->nodeUrgency()[best])
        best = p;
    }
  return best;
}

void MoveSelector::refreshUrgenciesAlongSequence(const NodeSequence& currentSequence)
{
  // Each node is paired with the next one on the path, so the last node gets no update.
  for (int i = 0; i + 1 < currentSequence.size(); i++) {
    const GobanNode* child = currentSequence[i + 1];
    const int n = child->numberOfSimulation();
    // Nodes without simulations are skipped, which also avoids dividing by zero. Example: value 0
    // and 4 simulations give exp(0) + 1/4 = 1.25.
    if (n > 0)
      currentSequence[i]->nodeUrgency().resetUrgency(currentSequence.getNextMove(i),
                                                      float(std::exp(-child->valueAt(0)) + 1.0 / n));
  }
}

bool MoveSelector::initiateByOpeningRange(GobanNode* node, const Goban& goban)
{
  // Only opening mode 2 is handled here, and only up to openingMoveNumber; any other case leaves
  // the node for the caller to initialise.
  if (openingMode != 2 || goban.moveNumber() > openingMoveNumber)
    return false;
  // The opening range belongs to the caller's working position; mode 4 reads and keeps it.
  const_cast<Goban&>(goban).setOpeningRangeMode(2);
  // The range stays switched on even when this returns false because it holds 2 points or fewer.
  if (goban.getOpeningRangeLocations().size() <= 2)
    return false;
  goban.initiateNodeUrgency(node, 4, nullptr);
  return true;
}

// Blocks until the node's mutex is free; each lockNode must be paired with an unlockNode from the
// same thread.
void MoveSelector::lockNode(GobanNode* node) { node->mutex().lock(); }

void MoveSelector::unlockNode(GobanNode* node) { node->mutex().unlock(); }

// --- choice noted by urgency formula 15 --------------------------------------------------------

Location MoveSelector::lastBestMove() const { return perSlot[ThreadsManagement::getNumThread()].bestMove; }

double MoveSelector::lastBestValue() const { return perSlot[ThreadsManagement::getNumThread()].bestValue; }

void MoveSelector::noteLastBest(Location move, double value)
{
  // Both values go to the calling thread's slot, so threads never overwrite each other's noted
  // choice.
  SlotState& state = perSlot[ThreadsManagement::getNumThread()];
  state.bestMove = move;
  state.bestValue = value;
}

} // namespace Zelk
