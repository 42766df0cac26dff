// GobanNode life cycle, statistics rows, recycling stack and retire list.
#include "tree/gobannode_zk.h"

#include "foundations/lockwaits_zk.h"

#include <cstring>
#include <new>
#include <thread>

namespace Zelk {

// Board size shared by every node and used for all location arithmetic; reinitiate sets both from
// the first key word.
int GobanNode::height = 0;
int GobanNode::width = 0;

// --- NodeStats ---------------------------------------------------------------------------------

int NodeStats::getNbStats() const
{
  const int size = stride;
  ZK_ASSERT(size>0);
  // Integer division: cells past the last full row of stride cells are not counted.
  return values.size() / stride;
}

// Appends one zeroed row and puts the discount in its cell 1; with stride 4 and 8 cells, the size
// becomes 12 and cell 9 gets the discount.
void NodeStats::addStat(double discount)
{
  ZK_ASSERT(stride > 0);
  const int oldSize = values.size();
  const int newSize = oldSize + stride;
  if (values.allocatedSize != newSize)
    values.reallocate(newSize); // old cells copied, new cells zero
  values.setSize(newSize);
  for (int i = oldSize; i < newSize; i++)
    values[i] = 0;
  values[oldSize + 1] = (float)discount;
}

// Cell 1 (the row's discount d) is never changed; cell 0 becomes count*d+1 and every cell i from 2
// becomes cell*d+v[i], so v[0] and v[1] are unused. Example: d 0.9 and count 10 give 10.
void NodeStats::addAllValues(int row, const std::vector<int>& v)
{
  const int size = stride;
  ZK_ASSERT(int(v.size())>=size);
  ZK_ASSERT(row >= 0 && row < getNbStats());
  const float d = load(row, 1);
  store(row, 0, load(row, 0) * d + 1);
  for (int i = 2; i < stride; i++)
    store(row, i, load(row, i) * d + float(v[i]));
}

void NodeStats::reset(int newStride)
{
  values.release();
  stride = newStride;
}

// Does nothing unless rows*stride exceeds the current size. Old cells are copied with relaxed
// atomic reads and each new row gets the discount in cell 1. The new pointer is published with
// release before the size changes, so a reader bounded by the old size stays inside the new array;
// the old array goes to the retire list.
void NodeStats::growRows(int rows, double discount)
{
  ZK_ASSERT(stride > 0);
  const int oldSize = values.size();
  const int newSize = rows * stride;
  if (newSize <= oldSize)
    return;
  float* newData = QuickMemoryManagementAllSizes<float>::quickMalloc(newSize);
  for (int i = 0; i < oldSize; i++)
    newData[i] = std::atomic_ref<float>(values.data[i]).load(std::memory_order_relaxed);
  for (int i = oldSize; i < newSize; i++)
    newData[i] = (i % stride == 1) ? float(discount) : 0.0f;
  float* oldData = values.data;
  const int oldAllocated = values.allocatedSize;
  std::atomic_ref<float*>(values.data).store(newData, std::memory_order_release);
  values.allocatedSize = newSize;
  values.setSize(newSize);
  NodeRetireList::releaseFloatArray(oldData, oldAllocated);
}

// The pointer becomes null with release ordering and the old array is retired rather than freed,
// since a reader may still hold it.
void NodeStats::clearRows()
{
  float* oldData = values.data;
  const int oldAllocated = values.allocatedSize;
  values.setSize(0);
  std::atomic_ref<float*>(values.data).store(nullptr, std::memory_order_release);
  values.allocatedSize = 0;
  NodeRetireList::releaseFloatArray(oldData, oldAllocated);
}

// --- FatherList --------------------------------------------------------------------------------

int FatherList::size() const { return node->nbFathers(); }

GobanNode* FatherList::operator[](int i) const { return node->fatherAt(i); }

// --- construction and life cycle ---------------------------------------------------------------

GobanNode* GobanNode::create(const std::vector<unsigned int>& key)
{
  return QuickGobanNodeMemoryManagement::quickMalloc(key);
}

// An empty key gives a stride of 2*2=4; a key whose low bits give 19 by 19 gives 21*21=441.
// reinitiate overwrites most fields when the node is handed out.
GobanNode::GobanNode(const std::vector<unsigned int>& key)
    : nodeUrgency_(-2, -2, 10000), isBlackToPlay(true), initiated(false), numberOfSimulation_(0), upToDate(false),
      countDown(0), nextInfo(0), nBestNumber(-1), valueAdders(0), firstFather_(nullptr), nbFathers_(0), nodeBitmapCreated(false)
{
  nodeUrgency_.clear();
  const unsigned int w0 = key.empty() ? 0 : key[0];
  stats.stride = (int(w0 & 31) + 2) * (int((w0 >> 5) & 31) + 2);
}

GobanNode::~GobanNode()
{
  // VectorMemoryPool and GobanUrgency members give their arrays back themselves.
}

// Precondition: the value array is empty, as releaseArrays leaves it. First key word: bits 0 to 4
// give the height, bits 5 to 9 the width, bit 19 clear means black to play.
void GobanNode::reinitiate(const std::vector<unsigned int>& key)
{
  ZK_ASSERT(nodeValue_.size() == 0);
  ZK_ASSERT(!key.empty());
  nodeValue_.resize(3); // zeroed
  nodeUrgency_.clear();
  numberOfSimulation_.store(0, std::memory_order_relaxed);
  upToDate.store(false, std::memory_order_relaxed);
  firstFather_ = nullptr;
  otherFathers.clear();
  nbFathers_.store(0, std::memory_order_relaxed);
  childNodeList.release();
  childMoveList.release();
  nodeBitmapCreated.store(false, std::memory_order_relaxed);
  nodeBitmap.clear();
  nextInfo.store(0, std::memory_order_relaxed);
  nodeGobanKey = key;
  const int h = int(key[0] & 31);
  const int w = int((key[0] >> 5) & 31);
  // Written only when the size changes (between searches), so concurrent readers see no write.
  if (height != h)
    height = h;
  if (width != w)
    width = w;
  isBlackToPlay = (key[0] & (1u << 19)) == 0;
  stats.reset((h + 2) * (w + 2));
  initiated.store(false, std::memory_order_relaxed);
  countDown.store(0, std::memory_order_relaxed);
  nBestNumber.store(-1, std::memory_order_relaxed);
}

// Leaves the node without arrays while it waits on the recycling stack; quickMalloc calls
// reinitiate before any reuse.
void GobanNode::releaseArrays()
{
  nodeUrgency_.clear();
  nodeGobanKey.clear();
  nodeGobanKey.shrink_to_fit();
  childNodeList.release();
  childMoveList.release();
  countDown.store(0, std::memory_order_relaxed);
  nBestNumber.store(0, std::memory_order_relaxed);
  nodeValue_.release();
  nodeBitmapCreated.store(false, std::memory_order_relaxed);
  nodeBitmap.clear();
  nodeBitmap.shrink_to_fit();
  interestingMoveValues.release();
  stats.values.release();
  nextInfo.store(0, std::memory_order_relaxed);
}

void GobanNode::allocateChildArrays()
{
  // One child slot per board point plus one for the pass: 19 by 19 gives 362.
  const int capacity = height * width + 1;
  if (childNodeList.allocatedSize != capacity)
    childNodeList.reallocate(capacity);
  childNodeList.setSize(0);
  if (childMoveList.allocatedSize != capacity)
    childMoveList.reallocate(capacity);
  childMoveList.setSize(0);
  nodeUrgency_ = GobanUrgency(height, width, 10000);
}

// When newSize equals the allocated size, only the size changes. Otherwise the array is copied and
// switched, and cells 0 to 2 are repaired for back-ups that still wrote into the old array.
// Example: cell 1 copied as 5 and found at 6 after the wait adds 1 to the new cell.
void GobanNode::growValueArray(int newSize)
{
  const int oldSize = nodeValue_.size();
  if (newSize == nodeValue_.allocatedSize) {
    nodeValue_.setSize(newSize);
    return;
  }
  float* newData = QuickMemoryManagementAllSizes<float>::quickMalloc(newSize);
  const int kept = std::min(oldSize, newSize);
  // Read in the order of choices outside the lock (a sum before its square, see addResultAndSquare).
  for (int i = 0; i < kept; i++)
    newData[i] = valueAtAcquire(i);
  for (int i = kept; i < newSize; i++)
    newData[i] = 0;
  // Only these cells can change in the old array after the copy, so only they are compared and
  // carried over.
  constexpr int backedUpCells = 3; // the cells that back-ups write before the initiation
  float copied[backedUpCells] = {};
  for (int i = 0; i < std::min(kept, backedUpCells); i++)
    copied[i] = newData[i];
  float* oldData = nodeValue_.data;
  const int oldAllocated = nodeValue_.allocatedSize;
  // Sequentially consistent, paired with the counter and the pointer load in
  // addToValueBeforeInitiation: either that addition sees the new array or this wait sees its
  // count.
  std::atomic_ref<float*>(nodeValue_.data).store(newData, std::memory_order_seq_cst); // [search] see valueData
  nodeValue_.allocatedSize = newSize;
  nodeValue_.setSize(newSize);
  // A back-up that took the old array before the switch adds to it: wait for the ones under way,
  // then carry over what they added after the copy (later back-ups find the new array).
  for (int tries = 0; valueAdders.load(std::memory_order_seq_cst) != 0; tries++)
    if (tries > 64)
      std::this_thread::yield();
  // Carried over last cell first: a square sum before its sum, as a back-up adds them.
  for (int i = std::min(kept, backedUpCells) - 1; i >= 0; i--) {
    const float late = std::atomic_ref<float>(oldData[i]).load(std::memory_order_relaxed);
    if (late != copied[i])
      AtomicFloat::add(newData[i], late - copied[i], std::memory_order_release);
  }
  NodeRetireList::releaseFloatArray(oldData, oldAllocated);
}

void GobanNode::addToValueBeforeInitiation(int i, float delta)
{
  // Counted before the array is read: growValueArray then either waits for this addition or
  // has already switched, and the array read here is the new one.
  valueAdders.fetch_add(1, std::memory_order_seq_cst);
  // The pointer is read after the counter rises, so a switch under way cannot free this array
  // before the addition ends.
  float* cells = std::atomic_ref<float*>(const_cast<float*&>(nodeValue_.data)).load(std::memory_order_seq_cst);
  AtomicFloat::add(cells[i], delta, std::memory_order_release);
  valueAdders.fetch_sub(1, std::memory_order_release);
}

// --- queries -----------------------------------------------------------------------------------

const std::vector<unsigned int>& GobanNode::gobanKey() const
{
  ZK_ASSERT(nodeGobanKey.size() > 0);
  return nodeGobanKey;
}

std::vector<unsigned int> GobanNode::getGobanKeyWithoutKo() const
{
  std::vector<unsigned int> key = gobanKey();
  // Clears bits 10 to 19 of the first key word and keeps every other bit.
  key[0] &= ~(0x3FFu << 10);
  return key;
}

GobanNode* GobanNode::fatherAt(int i) const
{
  ZK_ASSERT(i >= 0 && i < nbFathers());
  // Father 0 is firstFather_; father i from 1 is otherFathers[i-1].
  return i == 0 ? firstFather_ : otherFathers[i - 1];
}

// Row and column on the bordered board: with width 19, location 22 gives 22/21-1 = 0 and 22%21-1 =
// 0.
int GobanNode::xLocation(int location) { return location / (width + 2) - 1; }

int GobanNode::yLocation(int location) { return location % (width + 2) - 1; }

// --- recycling ---------------------------------------------------------------------------------

GobanNode* QuickGobanNodeMemoryManagement::quickMalloc(const std::vector<unsigned int>& key)
{
  GobanNode* tmp = nullptr;
  {
    // The lock is taken through LockWaits::lock; the guard adopts it and releases it at the end of
    // the block.
    LockWaits::lock(stackMutex, LockWaits::nodePool);
    std::lock_guard<std::mutex> lock(stackMutex, std::adopt_lock);
    if (stack.sizeM > 0) {
      tmp = stack.top();
      stack.pop();
      ZK_ASSERT(tmp);
    }
  }
  if (!tmp)
    tmp = new (PoolSlab::allocate(sizeof(GobanNode))) GobanNode(key); // never destroyed
  // Called on new and recycled nodes alike, so both start in the same state for the key.
  tmp->reinitiate(key);
  return tmp;
}

void QuickGobanNodeMemoryManagement::free(GobanNode* node)
{
  ZK_ASSERT(node);
  // Arrays are released outside the stack lock, so the lock covers only the push.
  node->releaseArrays();
  LockWaits::lock(stackMutex, LockWaits::nodePool);
  std::lock_guard<std::mutex> lock(stackMutex, std::adopt_lock);
  stack.push(node);
}

int QuickGobanNodeMemoryManagement::nbFreeNodes()
{
  std::lock_guard<std::mutex> lock(stackMutex);
  return stack.sizeM;
}

// --- retire list -------------------------------------------------------------------------------

void NodeRetireList::setSearching(bool value) { searching.store(value, std::memory_order_seq_cst); }

bool NodeRetireList::isSearching() { return searching.load(std::memory_order_seq_cst); }

// Outside a search the node goes straight to the pool; during a search it waits in the list until
// releaseRetired, so a pointer still held by a searching thread does not meet a reused node.
void NodeRetireList::releaseNode(GobanNode* node)
{
  if (!isSearching()) {
    QuickGobanNodeMemoryManagement::free(node);
    return;
  }
  LockWaits::lock(listMutex, LockWaits::retireList);
  std::lock_guard<std::mutex> lock(listMutex, std::adopt_lock);
  nodes.push_back(node);
}

void NodeRetireList::releaseFloatArray(float* array, int size)
{
  // A null array is ignored, as clearRows may pass one.
  if (!array)
    return;
  if (!isSearching()) {
    QuickMemoryManagementAllSizes<float>::free(array, size);
    return;
  }
  LockWaits::lock(listMutex, LockWaits::retireList);
  std::lock_guard<std::mutex> lock(listMutex, std::adopt_lock);
  floatArrays.emplace_back(array, size);
}

// Both lists are taken under the lock and freed after it, so the pool locks are never taken while
// listMutex is held.
void NodeRetireList::releaseRetired()
{
  std::vector<GobanNode*> n;
  std::vector<std::pair<float*, int>> a;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    n.swap(nodes);
    a.swap(floatArrays);
  }
  for (GobanNode* node : n)
    QuickGobanNodeMemoryManagement::free(node);
  for (auto& [array, size] : a)
    QuickMemoryManagementAllSizes<float>::free(array, size);
}

int NodeRetireList::nbRetiredNodes()
{
  std::lock_guard<std::mutex> lock(listMutex);
  return (int)nodes.size();
}

int NodeRetireList::nbRetiredArrays()
{
  std::lock_guard<std::mutex> lock(listMutex);
  return (int)floatArrays.size();
}

} // namespace Zelk
