// GobanUrgency: one float per location of the bordered board (index 0 is the pass), the priors
// and all-moves-as-first win sums of a tree node, or a plain per-location float table.
// Owned by its GobanNode (or a local); the array comes from the shared exact-size float pool.
// Threads: cells that concurrent back-ups touch are read and written through load/store/add
// (atomic, relaxed); the default urgency is per thread.
#pragma once

#include <atomic>
#include <vector>

#include "foundations/assert_zk.h"
#include "foundations/atomicfloat_zk.h"

namespace Zelk {

class Goban;

class GobanUrgency
{
public:
  // --- construction --------------------------------------------------------------------------

  // (height+2)*(width+2) cells from the float pool (none for size 0), contents as the pool holds
  // them except cells 1, 3 and 4, which are 0 when the size exceeds 10. Sets the calling
  // thread's default urgency to initialUrgency.
  GobanUrgency(int height, int width, double initialUrgency);
  // Gives the array back to the float pool; the fields are left as they are.
  ~GobanUrgency();
  // Copies another array's cells (pool array of the other's allocated size).
  GobanUrgency(const GobanUrgency& other);
  // Takes an array of o's allocated size when ours differs, then copies o's size, cells and tag.
  GobanUrgency& operator=(const GobanUrgency& o);
  // Gives the array back to the float pool and sets all four fields to 0.
  void clear();

  // --- queries -------------------------------------------------------------------------------

  inline int size() const { return size_; }
  inline int getTag() const { return tag; }
  // Cell of a location, no bounds test (single-thread phases: initiation, displays).
  inline float& operator[](int location) { return urgency[location]; }
  inline const float& operator[](int location) const { return urgency[location]; }
  // Cell access safe against concurrent back-ups (relaxed atomics).
  inline float load(int location) const
  {
    return std::atomic_ref<float>(urgency[location]).load(std::memory_order_relaxed);
  }
  inline void store(int location, float value)
  {
    std::atomic_ref<float>(urgency[location]).store(value, std::memory_order_relaxed);
  }
  inline void add(int location, float delta)
  {
    AtomicFloat::add(urgency[location], delta, std::memory_order_relaxed);
  }
  // Largest board entry, never below 0.
  float maxUrgency() const;
  // False as soon as a non-zero board entry lies more than 0.05 below the largest.
  bool isNearlyUniform() const;
  // Bitmap of the board points whose entry is above 0 (one row per board row).
  void getPositiveUrgencyBitmap(std::vector<int>& bitmap) const;
  // (row+1)*(GobanNode::width+2)+col+1, no test.
  static int indexOnArray(int row, int col);

  // --- changes -------------------------------------------------------------------------------

  // Sets the calling thread's default urgency.
  static void setDefaultUrgency(double value);
  // The calling thread's default urgency.
  static float getDefaultUrgency();
  // Bounds-tested write: a location >= size prints the message and ends the process; a negative
  // one ends it with "location>=0"; location 0 (pass) is valid.
  void resetUrgency(int location, float value);
  void resetUrgencyToDefault(int location) { resetUrgency(location, defaultUrgency); }
  void resetUrgencyToZero(int location) { resetUrgency(location, 0); }
  // Every board entry becomes value; pass and border entries are kept.
  void resetAllUrgencies(double value);

  // --- displays (through GoTools::print) -----------------------------------------------------

  void textModeShowUrgency() const;
  void textModeShowUrgencyWithGoban(const Goban& goban) const;

  // --- data ----------------------------------------------------------------------------------

  float* urgency;    // size_ cells from the float pool, or null when size_ is 0
  int size_;         // cells in use, (height+2)*(width+2)
  int allocatedSize; // exact pool size of urgency
  int tag;           // carried by assignment, cleared by clear(); not used by the program

  // Default urgency of the calling thread, written by every construction and setDefaultUrgency.
  static thread_local float defaultUrgency;
};

} // namespace Zelk
