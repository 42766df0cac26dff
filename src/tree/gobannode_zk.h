// GobanNode: one node of the search graph, the record of one position (key, visit count, value
// and urgency arrays, children and fathers, n-best list, move cache, bitmap, statistics rows).
// Owned by a GoGameTree; recycled through QuickGobanNodeMemoryManagement, never destroyed.
// Threads: workers back up into a node without a lock (counts and cells are atomics), also while
// another worker's initiation replaces its value array; children are added under the tree's mutex
// and published with release; the one-time initiation runs under the node's mutex and is
// published by setInitiated(true) (release). Links are removed only while no worker simulates.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "foundations/assert_zk.h"
#include "foundations/atomicfloat_zk.h"
#include "foundations/vectormemorypool_zk.h"
#include "tree/gobanurgency_zk.h"

namespace Zelk {

class Goban;
class GobanNode;

// Hash of a position key: the XOR of all its words (0 for an empty key).
struct hashGobanKey
{
  inline std::size_t operator()(const std::vector<unsigned int>& key) const
  {
    unsigned int h = 0;
    for (unsigned int w : key)
      h ^= w;
    return h;
  }
};

// Equality of position keys: same number of words, same words in order.
struct equalGobanKey
{
  inline bool operator()(const std::vector<unsigned int>& a, const std::vector<unsigned int>& b) const
  {
    return a == b;
  }
};

// Statistics rows of a node: a pooled float array of rows of `stride` cells, one cell per
// location of the bordered board. Cell 0 of a row counts its records, cell 1 is its discount.
class NodeStats
{
public:
  // Rows held (asserts a positive stride, "size>0").
  int getNbStats() const;
  // Appends a row {0, discount, 0, ...}; the storage is replaced by an exact-size pool array.
  void addStat(double discount);
  // Row r: cell 0 = cell 0 * d + 1, cell i = cell i * d + v[i] for i >= 2 (d = cell 1); each
  // cell by relaxed atomics (one writer, concurrent readers).
  void addAllValues(int row, const std::vector<int>& v);
  // Cell x of row r.
  inline float& at(int row, int x) { return values[row * stride + x]; }
  inline int getStride() const { return stride; }
  // No rows, the given stride; the storage goes back to the pool.
  void reset(int newStride);
  // --- [search] rows replaced while choices may read them ---
  // At least rows rows in one step: old cells kept, each new row {0, discount, 0, ...}; the new
  // array is published whole (data, then size) and the old one goes to the retire list. Writers
  // are serialised by the caller.
  void growRows(int rows, double discount);
  // No rows; the array goes to the retire list.
  void clearRows();
  // Cell x of row r read and written by relaxed atomics (rows that concurrent readers see).
  inline float load(int row, int x) const
  {
    return std::atomic_ref<float>(data()[row * stride + x]).load(std::memory_order_relaxed);
  }
  inline void store(int row, int x, float v)
  {
    std::atomic_ref<float>(data()[row * stride + x]).store(v, std::memory_order_relaxed);
  }
  // The array as growRows last published it (a reader that saw the rows sees their array).
  inline float* data() const
  {
    return std::atomic_ref<float*>(const_cast<float*&>(values.data)).load(std::memory_order_acquire);
  }
  // Cell = cell * the row's discount (cell 1) + delta.
  inline void decayedAdd(int row, int x, double delta)
  {
    store(row, x, float(load(row, x) * load(row, 1) + delta));
  }
  // --- end [search] ---

  VectorMemoryPool<float> values; // getNbStats() rows of stride cells
  int stride = 0;                 // cells per row, (height+2)*(width+2)
};

// Read-only view of a node's fathers in list order; entry 0 is the first father.
class FatherList
{
public:
  explicit FatherList(const GobanNode* n) : node(n) {}
  int size() const;
  bool empty() const { return size() == 0; }
  GobanNode* operator[](int i) const;

private:
  const GobanNode* node;
};

class GobanNode
{
public:
  // --- construction and life cycle -----------------------------------------------------------

  // A node re-initiated for key, from the recycling stack (the only way nodes are made).
  static GobanNode* create(const std::vector<unsigned int>& key);
  // A released node (nothing allocated), ready for reinitiate; called by the recycling only.
  explicit GobanNode(const std::vector<unsigned int>& key);
  // Gives every array back to its pool. The program never destroys a node.
  ~GobanNode();
  GobanNode(const GobanNode&) = delete;
  GobanNode& operator=(const GobanNode&) = delete;

  // Prepares a constructed or released node (asserts "nodeValue_.size() == 0") for key: value
  // array {0,0,0}, no urgency cells or child arrays, no fathers, sets the static board size.
  void reinitiate(const std::vector<unsigned int>& key);
  // Gives the node's arrays back to their pools (used by the recycling when releasing).
  void releaseArrays();
  // Child arrays of capacity height*width+1 (size 0) and an urgency array of
  // (height+2)*(width+2) cells; once per node, at its initiation, before the priors.
  void allocateChildArrays();
  // Replaces the value array by one of newSize cells: old cells kept, new cells 0, and what
  // back-ups still added to cells 0 to 2 of the old array carried over. The old array goes to the
  // retire list while a search runs. Caller holds the node's mutex (initiation).
  void growValueArray(int newSize);
  inline void setInitiated(bool value) { initiated.store(value, std::memory_order_release); }
  inline bool isInitiated() const { return initiated.load(std::memory_order_acquire); }

  // --- queries -------------------------------------------------------------------------------

  // The position key (asserts "nodeGobanKey.size() > 0").
  const std::vector<unsigned int>& gobanKey() const;
  // The key with the ko point and side to move (bits 10 to 19 of word 0) cleared.
  std::vector<unsigned int> getGobanKeyWithoutKo() const;
  // The value array. Its elements are read and written directly only while no other thread can
  // touch the node (initiation under the node's mutex, quiescent tree); concurrent back-ups go
  // through valueAt/setValueAt/addToValue. During a search it is resized by growValueArray only.
  inline VectorMemoryPool<float>& nodeValue() { return nodeValue_; }
  inline const VectorMemoryPool<float>& nodeValue() const { return nodeValue_; }
  inline GobanUrgency& nodeUrgency() { return nodeUrgency_; }
  inline const GobanUrgency& nodeUrgency() const { return nodeUrgency_; }
  inline int numberOfSimulation() const { return numberOfSimulation_.load(std::memory_order_relaxed); }
  // Acquire forms for readers outside the tree lock: a back-up sizes a node's values before it
  // counts a simulation and counts it before it adds its values.
  inline int numberOfSimulationAcquire() const { return numberOfSimulation_.load(std::memory_order_acquire); }
  inline float valueAtAcquire(int i) const
  {
    return std::atomic_ref<float>(valueData()[i]).load(std::memory_order_acquire);
  }
  inline FatherList fatherNode() const { return FatherList(this); }
  // First father (null for a node without father) and number of fathers; safe during a search.
  inline GobanNode* firstFather() const { return nbFathers() > 0 ? firstFather_ : nullptr; }
  inline int nbFathers() const { return nbFathers_.load(std::memory_order_acquire); }
  // Father i in list order; i > 0 only while the graph does not grow.
  GobanNode* fatherAt(int i) const;
  inline const VectorMemoryPool<GobanNode*>& childNode() const { return childNodeList; }
  inline const VectorMemoryPool<int>& childMove() const { return childMoveList; }
  inline NodeStats& getStats() { return stats; }
  inline std::vector<int>& bitmap() { return nodeBitmap; }
  inline bool isNodeBitmapCreated() const { return nodeBitmapCreated.load(std::memory_order_acquire); }
  inline void setNodeBitmapCreated(bool value) { nodeBitmapCreated.store(value, std::memory_order_release); }
  // The node's own lock (move choice, one-time initiation).
  inline std::mutex& mutex() { return nodeMutex; }
  // Row of a location, location/(width+2)-1, and its column, location%(width+2)-1 (-1 on the border).
  static int xLocation(int location);
  static int yLocation(int location);

  // --- statistics written by concurrent back-ups (relaxed atomics) ---------------------------

  inline void addNumberOfSimulation(int n) { numberOfSimulation_.fetch_add(n, std::memory_order_release); }
  inline void setNumberOfSimulation(int n) { numberOfSimulation_.store(n, std::memory_order_relaxed); }
  inline float valueAt(int i) const
  {
    return std::atomic_ref<float>(valueData()[i]).load(std::memory_order_relaxed);
  }
  inline void setValueAt(int i, float v)
  {
    std::atomic_ref<float>(valueData()[i]).store(v, std::memory_order_relaxed);
  }
  // Safe while another worker's initiation replaces the array (cells 0 to 2 before initiation).
  inline void addToValue(int i, float delta)
  {
    if (!isInitiated()) {
      addToValueBeforeInitiation(i, delta);
      return;
    }
    AtomicFloat::add(valueData()[i], delta, std::memory_order_release);
  }
  // A result and its square join a sum and a square sum that choices outside the tree lock turn
  // into a variance. The square goes first and the sum's release publishes both, so a reader
  // that loads the sum (acquire) and then the square never meets a sum ahead of its square (a
  // negative variance). Taking a result out goes the other way: sum first, then square.
  inline void addResultAndSquare(int sumIndex, int squareIndex, float result, float square)
  {
    addToValue(squareIndex, square);
    addToValue(sumIndex, result);
  }
  // The same order for a sum and a square sum that are set rather than added to.
  inline void setResultAndSquare(int sumIndex, int squareIndex, float sum, float square)
  {
    setValueAt(squareIndex, square);
    std::atomic_ref<float>(valueData()[sumIndex]).store(sum, std::memory_order_release);
  }
  // --- [search] value buffer published atomically ---
  // A worker may read a child's cells while another worker's initiation of that child replaces
  // the buffer (growValueArray stores the new one with release); the old one stays valid on the
  // retire list until no worker searches.
  inline float* valueData() const
  {
    return std::atomic_ref<float*>(const_cast<float*&>(nodeValue_.data)).load(std::memory_order_acquire);
  }
  // --- end [search] ---

  // --- links ---------------------------------------------------------------------------------

  // Links child under this node for move: the child gains this node as a father, the n-best
  // entry of the move gets the child's index, then the child is published (element before size).
  void addChild(int move, GobanNode* child);
  // Removes child and its move (last entry moves into its place); drops the move cache, the
  // countdown and the n-best list. The child's father list is not touched.
  void removeChild(GobanNode* child);
  // Removes the first entry equal to father (last entry moves into its place).
  void removeFather(GobanNode* father);
  // The child reached by move, or null; first match from index 0.
  GobanNode* childOfMove(int move) const;
  bool hasChildMove(int move) const;
  bool hasChild(const GobanNode* child) const;
  // The move leading to child, or -1.
  int moveOfChild(const GobanNode* child) const;
  // Swaps child with the leftmost of the run of less-visited children just before it.
  static void reorderChildsBySimulations(GobanNode* parent, GobanNode* child);
  // First-father steps up to a node without father; stops at the first node met twice.
  int getDepth() const;
  // At most n (negative counts as 0) first-father steps below a node without father.
  bool isDepthAtMost(int n) const;

  // --- n-best list (border cells of the value and urgency arrays) ----------------------------

  void nBestSetSize(int newSize);
  void nBestInit(int k);
  inline void nBestClear() { nBestNumber.store(0, std::memory_order_relaxed); }
  inline int nBestCount() const { return nBestNumber.load(std::memory_order_relaxed); }
  // Offers a value for a child (childIndex >= 0) or a move without child (-1): appended while
  // the list is not full, else replaces the stored minimum when strictly larger.
  void nBestAddValue(double value, int location, int childIndex);
  // Every entry whose move is location gets child index index (>= 0).
  void nBestChangeIndex(int location, int index);
  int nBestMove(int i) const;
  int nBestIndex(int i) const;
  float nBestValue(int i) const;
  float nBestStoredMinimum() const;
  int nBestStoredMinimumSlot() const;

  // --- move cache ----------------------------------------------------------------------------

  // nextMove + ((nextIndex + 1) << 16); nextIndex -1 (no child) .. height*width.
  static int getNextInfo(int nextMove, int nextIndex);
  static inline int nextMoveOfInfo(int info) { return info & 0xFFFF; }
  static inline int nextIndexOfInfo(int info) { return int((unsigned int)info >> 16) - 1; }

  // --- node bitmap ---------------------------------------------------------------------------

  // The bitmap becomes the board points of positive urgency (the created flag is the caller's).
  void createNodeBitmapFromUrgency();
  // The bitmap becomes empty, one row per board row (widening starts from nothing).
  void prepareBitmapNeighborhood();
  // Points in the bitmap (so that widening can follow a target number of points).
  int bitmapNeighborhoodSize() const;
  // Adds one orthogonal step around every set point; true when the bitmap grew.
  bool extendBitmapNeighborhood(const Goban& goban);
  // Adds the point and its 20 near points (within two steps, knight moves included); not the pass.
  void addNeighborhoodToBitmap(const Goban& goban, int location);

  // --- displays (through GoTools::print) -----------------------------------------------------

  void showNodeInformation();
  void showChildren() const;
  void showGoban(int marked) const;
  void showGobanKey() const;
  void showFathers() const;
  static void showLocation(int location);
  // Calls f(location) for every board point of the current node size, row by row.
  template <class F>
  static void forEachPoint(F&& f)
  {
    for (int row = 0; row < height; row++)
      for (int column = 0; column < width; column++)
        f((row + 1) * (width + 2) + column + 1);
  }
  static void showFloatArray(const VectorMemoryPool<float>& a);
  void showStatsRow(int r);
  void showStatsRatio(int a, int b);

  // --- data ----------------------------------------------------------------------------------

  // Board size of the node most recently re-initiated; one value while a search runs.
  static int height;
  static int width;

  // The members are grouped by who writes them, one group per cache line, so that the workers
  // that read a node's arrays (every descent through its father) do not lose the line to the
  // back-ups and move choices that write the node's counters (see PERFORMANCE.md).

  // Read by every descent; written at creation, initiation and when a child is linked.
  alignas(64) VectorMemoryPool<float> nodeValue_; // [0] own value, [1] result sum, [2] square sum, [3+l] AMAF count
  GobanUrgency nodeUrgency_;              // priors + AMAF win sums; border cells hold the n-best values
  VectorMemoryPool<GobanNode*> childNodeList; // children, capacity height*width+1
  bool isBlackToPlay;                     // bit 19 of key word 0 clear
  std::atomic<bool> initiated;            // child arrays, priors and values are set
  VectorMemoryPool<int> childMoveList;    // move (Location) of child i

  // Written by every back-up through the node and by every move choice in it (under its mutex):
  // one line, so that a descent that takes the mutex finds the counters it reads already there.
  alignas(64) std::mutex nodeMutex;       // constructed once; never re-initialised on recycle
  std::atomic<int> numberOfSimulation_;   // simulations backed up through the node
  std::atomic<bool> upToDate;             // nextInfo holds the selection's current choice
  std::atomic<int> countDown;             // selections left before all moves are re-evaluated
  std::atomic<int> nextInfo;              // cached choice, packed by getNextInfo; 0 none
  std::atomic<int> nBestNumber;           // n-best entries; -1 until first cleared
  std::atomic<int> valueAdders;           // back-ups adding to the value array before initiation

  // Seldom touched during a search.
  alignas(64) std::vector<unsigned int> nodeGobanKey; // position key; empty while released
  GobanNode* firstFather_;                // father entry 0, kept apart so it never moves in memory
  std::vector<GobanNode*> otherFathers;   // father entries 1..; grow only under the tree's mutex
  std::atomic<int> nbFathers_;            // entries in the father list
  VectorMemoryPool<float> interestingMoveValues; // selection's per-location prior cache
  std::vector<int> nodeBitmap;            // allowed points, one int per board row
  std::atomic<bool> nodeBitmapCreated;    // nodeBitmap has been built
  NodeStats stats;                        // per-location statistics rows

private:
  void addToValueBeforeInitiation(int i, float delta);
  void appendFather(GobanNode* father);
  int nBestIndexEntry(int i) const;
  void setFatherAt(int i, GobanNode* father);
  inline float cell(int i) const { return valueAt(i); }
  inline void setCell(int i, float v) { setValueAt(i, v); }
};

// The program-wide recycling stack of nodes. Static only. Threads: its own mutex (taken after
// the tree's mutex, before the pool mutexes).
class QuickGobanNodeMemoryManagement
{
public:
  // A node re-initiated for key: the last released one, or a new one.
  static GobanNode* quickMalloc(const std::vector<unsigned int>& key);
  // Releases the node's arrays and pushes it on the stack. Links held by others are untouched.
  static void free(GobanNode* node);
  // Nodes on the stack.
  static int nbFreeNodes();

  inline static std::mutex stackMutex{}; // guards stack
  inline static QuickMemoryStack<GobanNode*> stack{};
};

// Nodes and value arrays that a worker may still read: kept here while a search runs and given
// back to the recycling stack and the float pool at a quiescent point (no worker inside a
// simulation). Static only. Threads: any; its own mutex.
class NodeRetireList
{
public:
  // Marks a search as running (frees are deferred) or not.
  static void setSearching(bool value);
  static bool isSearching();
  // A node to free: deferred while a search runs, else freed at once.
  static void releaseNode(GobanNode* node);
  // A float array of exactly size cells to give back to the pool: deferred while a search runs.
  static void releaseFloatArray(float* array, int size);
  // Gives every deferred node and array back. Only while no worker is inside a simulation.
  static void releaseRetired();
  // Deferred nodes and arrays.
  static int nbRetiredNodes();
  static int nbRetiredArrays();

private:
  inline static std::mutex listMutex{};
  inline static std::atomic<bool> searching{false};
  inline static std::vector<GobanNode*> nodes{};
  inline static std::vector<std::pair<float*, int>> floatArrays{};
};

} // namespace Zelk
