// GobanNode links (children, fathers), n-best list, move cache and node bitmap.
#include <bit>
#include <cstdlib>

#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// n-best cells: capacity in urgency[1], values in urgency[3+i]; stored minimum in value[4], its
// slot in value[5], entries in value[6+i].
constexpr int nBestCapacityCell = 1;
constexpr int nBestValueCell = 3;
constexpr int nBestMinimumCell = 4;
constexpr int nBestMinimumSlotCell = 5;
constexpr int nBestEntryCell = 6;

} // namespace

// --- fathers -----------------------------------------------------------------------------------

void GobanNode::appendFather(GobanNode* father)
{
  // Fathers are appended only under the tree's mutex, so a relaxed read of the count is enough.
  const int n = nbFathers_.load(std::memory_order_relaxed);
  if (n == 0)
    firstFather_ = father;
  else
    otherFathers.push_back(father);
  // The count is stored after the entry with release, so a reader that loads nbFathers (acquire)
  // finds every counted entry already written.
  nbFathers_.store(n + 1, std::memory_order_release);
}

void GobanNode::setFatherAt(int i, GobanNode* father)
{
  if (i == 0)
    firstFather_ = father;
  else
    otherFathers[i - 1] = father;
}

void GobanNode::removeFather(GobanNode* father)
{
  const int n = nbFathers();
  ZK_ASSERT_MSG(n > 0, "fatherNodeList.size() > 0");
  int i = 0;
  // Only the first match is removed if a father appears twice.
  while (i < n && fatherAt(i) != father)
    i++;
  if (i == n)
    ZK_ASSERT(0);
  // The last entry moves into the gap, so removing A from [A, B, C] gives [C, B], and C becomes
  // the first father.
  setFatherAt(i, fatherAt(n - 1));
  // The last slot is now a copy: it is popped when entries remain; when none remain the first
  // father is cleared (n = 1 copies entry 0 onto itself).
  if (n - 1 > 0)
    otherFathers.pop_back();
  else
    firstFather_ = nullptr;
  nbFathers_.store(n - 1, std::memory_order_release);
}

// --- children ----------------------------------------------------------------------------------

void GobanNode::addChild(int move, GobanNode* child)
{
  ZK_ASSERT(child);
  const int newIndex = childNodeList.size();
  // Both elements are written past the size, then the child gains its father, and only then do the
  // sizes grow, so a reader never meets an empty slot or a fatherless child.
  childMoveList.push_backElementWithoutSize(move);
  childNodeList.push_backElementWithoutSize(child);
  // The child knows its father before any other thread can reach it through this node.
  child->appendFather(this);
  // The move list grows first, so a reader sized by the child list always finds the matching move.
  childMoveList.setSize(newIndex + 1);
  childNodeList.setSize(newIndex + 1);
  // n-best entries exist only in an initiated node's value array; an entry that stored this move
  // without a child (~move) now gets the child index.
  if (nodeValue_.size() > nBestEntryCell)
    nBestChangeIndex(move, newIndex);
}

void GobanNode::removeChild(GobanNode* child)
{
  const int n = childNodeList.size();
  ZK_ASSERT_MSG(n > 0, "childNodeList.size() > 0");
  int i = 0;
  while (i < n && childNodeList[i] != child)
    i++;
  if (i == n)
    ZK_ASSERT(0);
  // The last child fills the gap: removing a from [a, b, c] gives [c, b], moving c from index 2 to
  // 0. That is why the cached choice, the countdown and the n-best list, which hold indices, are
  // dropped below.
  childNodeList[i] = childNodeList[n - 1];
  childMoveList[i] = childMoveList[n - 1];
  childNodeList.pop_back();
  childMoveList.pop_back();
  nextInfo.store(0, std::memory_order_relaxed);
  countDown.store(0, std::memory_order_relaxed);
  nBestNumber.store(0, std::memory_order_relaxed);
}

GobanNode* GobanNode::childOfMove(int move) const
{
  const int n = childNodeList.size();
  for (int i = 0; i < n; i++)
    if (childMoveList[i] == move)
      return childNodeList[i];
  return nullptr;
}

bool GobanNode::hasChildMove(int move) const { return childOfMove(move) != nullptr; }

bool GobanNode::hasChild(const GobanNode* child) const { return moveOfChild(child) != -1; }

int GobanNode::moveOfChild(const GobanNode* child) const
{
  const int n = childNodeList.size();
  for (int i = 0; i < n; i++)
    if (childNodeList[i] == child)
      return childMoveList[i];
  return -1;
}

void GobanNode::reorderChildsBySimulations(GobanNode* parent, GobanNode* child)
{
  const int n = parent->childNodeList.size();
  int i = 0;
  while (i < n && parent->childNodeList[i] != child)
    i++;
  ZK_ASSERT(i<(int)parent->childNodeList.size());
  int j = i;
  const int sims = child->numberOfSimulation();
  // With counts [10, 3, 2, 7] and the child at index 3, j stops at 1 and the swap gives [10, 7, 2,
  // 3]: the displaced sibling jumps to index 3 rather than shifting.
  while (j > 0 && parent->childNodeList[j - 1]->numberOfSimulation() < sims)
    j--;
  if (j == i)
    return;
  std::swap(parent->childNodeList[i], parent->childNodeList[j]);
  std::swap(parent->childMoveList[i], parent->childMoveList[j]);
}

int GobanNode::getDepth() const
{
  // Position repetitions can close a cycle of first fathers (the root linked below a double
  // pass): count the distinct nodes of the walk (Brent's cycle detection).
  const GobanNode* tortoise = this;
  const GobanNode* hare = firstFather();
  int power = 1;
  int lambda = 1;
  // The tortoise jumps to the hare at each power of two, and lambda counts hare steps since then.
  // The loop ends either on null or on meeting, with lambda as the cycle length.
  while (hare && hare != tortoise) {
    if (power == lambda) {
      tortoise = hare;
      power *= 2;
      lambda = 0;
    }
    hare = hare->firstFather();
    lambda++;
  }
  if (!hare) {
    int depth = 0;
    for (const GobanNode* n = firstFather(); n; n = n->firstFather())
      depth++;
    return depth;
  }
  // Cycle of length lambda: mu steps to enter it, mu + lambda distinct nodes.
  const GobanNode* a = this;
  const GobanNode* b = this;
  // b starts lambda steps ahead; walking together, the two meet at the cycle's first node after mu
  // steps.
  for (int i = 0; i < lambda; i++)
    b = b->firstFather();
  int mu = 0;
  while (a != b) {
    a = a->firstFather();
    b = b->firstFather();
    mu++;
  }
  // If X and Y are each other's first father, lambda is 2 and mu is 0, giving depth 1.
  return mu + lambda - 1;
}

bool GobanNode::isDepthAtMost(int n) const
{
  if (n < 0)
    n = 0;
  const GobanNode* node = this;
  // Reaching null within n + 1 steps means at most n fathers above. For n = 0, a node without
  // father gives true and its child gives false; a cycle gives false.
  for (int steps = 0; steps <= n; steps++) {
    node = node->firstFather();
    if (!node)
      return true;
  }
  return false;
}

// --- n-best list -------------------------------------------------------------------------------

void GobanNode::nBestSetSize(int newSize)
{
  ZK_ASSERT(newSize<GobanNode::height+2-2);
  // The list lives in cells of an initiated node's arrays.
  ZK_ASSERT(nodeValue_.size() >= nBestEntryCell + newSize && nodeUrgency_.size() >= nBestValueCell + newSize);
  // A negative count (-1 before the first clear) means the minimum cells were never set.
  if (nBestNumber.load(std::memory_order_relaxed) < 0) {
    setCell(nBestMinimumCell, 1e10f);
    setCell(nBestMinimumSlotCell, -1);
  }
  if (nBestNumber.load(std::memory_order_relaxed) > newSize)
    nBestNumber.store(newSize, std::memory_order_relaxed);
  // Stored only when it changes: every choice in the node sets the size.
  if (nodeUrgency_.load(nBestCapacityCell) != (float)newSize)
    nodeUrgency_.store(nBestCapacityCell, (float)newSize);
}

void GobanNode::nBestInit(int k)
{
  ZK_ASSERT(k<GobanNode::height+2-2);
  ZK_ASSERT(nodeValue_.size() >= nBestEntryCell + k && nodeUrgency_.size() >= nBestValueCell + k);
  // Sets the capacity and resets the minimum; the count is left as it is.
  nodeUrgency_.store(nBestCapacityCell, (float)k);
  setCell(nBestMinimumCell, 1e10f);
  setCell(nBestMinimumSlotCell, -1);
}

void GobanNode::nBestAddValue(double value, int location, int childIndex)
{
  const int n = nBestNumber.load(std::memory_order_relaxed);
  ZK_ASSERT(n >= 0);
  // A move without child is stored as ~location, which is always negative: pass (0) gives -1,
  // location 22 gives -23. Readers decode it by its sign.
  const float entry = (float)(childIndex >= 0 ? childIndex : ~location);
  const int k = (int)nodeUrgency_.load(nBestCapacityCell);
  if (n != k) {
    // The first entry is the minimum whatever its value (the start mark 1e10 is no bound on them).
    if (n == 0 || (double)cell(nBestMinimumCell) > value) {
      setCell(nBestMinimumCell, (float)value);
      setCell(nBestMinimumSlotCell, (float)n);
    }
    nodeUrgency_.store(nBestValueCell + n, (float)value);
    setCell(nBestEntryCell + n, entry);
    nBestNumber.store(n + 1, std::memory_order_relaxed);
    return;
  }
  // The list is full, so a value only equal to the minimum stays out.
  if ((double)cell(nBestMinimumCell) >= value)
    return;
  const int slot = (int)cell(nBestMinimumSlotCell);
  ZK_ASSERT(slot >= 0 && slot < k);
  // The minimum's slot is overwritten, then all k values are rescanned. With k = 2, values [5, 3]
  // and 4 offered, slot 1 becomes 4 and is the new minimum.
  nodeUrgency_.store(nBestValueCell + slot, (float)value);
  setCell(nBestEntryCell + slot, entry);
  float minimum = (float)value;
  int minimumSlot = slot;
  for (int i = 0; i < k; i++) {
    const float v = nodeUrgency_.load(nBestValueCell + i);
    if (v < minimum) {
      minimum = v;
      minimumSlot = i;
    }
  }
  setCell(nBestMinimumCell, minimum);
  setCell(nBestMinimumSlotCell, (float)minimumSlot);
}

void GobanNode::nBestChangeIndex(int location, int index)
{
  ZK_ASSERT(index>=0);
  const int n = nBestNumber.load(std::memory_order_relaxed);
  for (int i = 0; i < n; i++)
    if (nBestMove(i) == location)
      std::atomic_ref<float>(valueData()[nBestEntryCell + i]).store((float)index, std::memory_order_release);
}

int GobanNode::nBestMove(int i) const
{
  const int e = nBestIndexEntry(i);
  if (e < 0)
    return ~e;
  return childMoveList[e];
}

int GobanNode::nBestIndex(int i) const
{
  const int e = nBestIndexEntry(i);
  return e >= 0 ? e : -1;
}

int GobanNode::nBestIndexEntry(int i) const
{
  return (int)std::atomic_ref<float>(valueData()[nBestEntryCell + i]).load(std::memory_order_acquire);
}

float GobanNode::nBestValue(int i) const { return nodeUrgency_.load(nBestValueCell + i); }

float GobanNode::nBestStoredMinimum() const { return cell(nBestMinimumCell); }

int GobanNode::nBestStoredMinimumSlot() const { return (int)cell(nBestMinimumSlotCell); }

// --- move cache --------------------------------------------------------------------------------

int GobanNode::getNextInfo(int nextMove, int nextIndex)
{
  ZK_ASSERT(nextMove>=0);
  ZK_ASSERT(nextMove<(GobanNode::height+2)*(GobanNode::width+2));
  ZK_ASSERT(nextIndex>=-1);
  // Index height*width (a child for every point and for the pass) still fits the packing.
  ZK_ASSERT(nextIndex<=(GobanNode::height)*(GobanNode::width));
  // The move takes the low 16 bits and index + 1 the rest: move 22 packs to 22 with no child and
  // to 22 + 65536 with child 0.
  return nextMove + ((nextIndex + 1) << 16);
}

// --- node bitmap -------------------------------------------------------------------------------

void GobanNode::createNodeBitmapFromUrgency() { nodeUrgency_.getPositiveUrgencyBitmap(nodeBitmap); }

// Bit c of entry r is the point at row r, column c.
void GobanNode::prepareBitmapNeighborhood() { nodeBitmap.assign(height, 0); }

int GobanNode::bitmapNeighborhoodSize() const
{
  int points = 0;
  for (int row : nodeBitmap)
    points += std::popcount((unsigned)row);
  return points;
}

bool GobanNode::extendBitmapNeighborhood(const Goban&)
{
  nodeBitmap.resize(height, 0);
  // The mask keeps the width's low bits, cutting the left shift past the last column.
  const int mask = width >= 31 ? -1 : int((1u << width) - 1);
  bool grew = false;
  int above = 0; // the row before r as it was before this step
  for (int r = 0; r < height; r++) {
    const int old = nodeBitmap[r];
    // The rows above and below are taken as they were before this step: above holds the old row r
    // - 1, and row r + 1 is not yet rewritten. On width 5, a lone bit 0 becomes 0b00011 and also
    // spreads to the neighbouring rows.
    int row = old | (old << 1) | (old >> 1) | above;
    if (r + 1 < height)
      row |= nodeBitmap[r + 1];
    row &= mask;
    grew = grew || row != old;
    nodeBitmap[r] = row;
    above = old;
  }
  return grew;
}

void GobanNode::addNeighborhoodToBitmap(const Goban&, int location)
{
  ZK_ASSERT(location!=0);
  nodeBitmap.resize(height, 0);
  const int x = xLocation(location);
  const int y = yLocation(location);
  for (int dx = -2; dx <= 2; dx++)
    for (int dy = -2; dy <= 2; dy++) {
      // The 5 by 5 square without its four corners leaves 21 points: the location and its 20 near
      // points.
      if (std::abs(dx) + std::abs(dy) > 3)
        continue;
      const int r = x + dx;
      const int c = y + dy;
      // x is the row and y the column; points off the board are skipped.
      if (r >= 0 && r < height && c >= 0 && c < width)
        nodeBitmap[r] |= 1 << c;
    }
}

} // namespace Zelk
