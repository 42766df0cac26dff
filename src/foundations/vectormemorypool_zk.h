// Shared exact-size pools. QuickMemoryManagementAllSizes<T> recycles arrays of
// exactly n elements for the search tree, shared by all threads, one mutex per element type
// (the innermost lock of the program). VectorMemoryPool<T> is the fixed-capacity array of a tree
// node whose buffer comes from that pool. Instances used: float, GobanNode*, int.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "foundations/assert_zk.h"
#include "foundations/lockwaits_zk.h"
#include "foundations/poolslab_zk.h"
#include "foundations/quickmemorymanagement_zk.h"

namespace Zelk {

// Static only. Threads: any; every allocation and release takes the type's mutex.
template <class T>
class QuickMemoryManagementAllSizes
{
  static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_default_constructible_v<T>,
                "pool arrays are never constructed nor destroyed");

public:
  // An array of exactly size elements (contents undefined), owned by the caller; a free array of
  // that size when there is one, else a new one. size 0 returns null without locking.
  static T* quickMalloc(const int& size)
  {
    if (size == 0)
      return nullptr;
    {
      LockWaits::lock(mutex, LockWaits::arrayPool);
      std::lock_guard<std::mutex> lock(mutex, std::adopt_lock);
      if (size < (int)memory.size() && memory[size].sizeM > 0) {
        T* tmp = memory[size].top();
        memory[size].pop();
        ZK_ASSERT(tmp);
        return tmp;
      }
    }
    // A new array is carved outside the mutex, from the calling thread's own block.
    return static_cast<T*>(PoolSlab::allocate(sizeof(T) * std::size_t(size)));
  }

  // Gives back an array taken with exactly this size. Null does nothing and takes no lock.
  static void free(T* array, int size)
  {
    if (!array)
      return;
    LockWaits::lock(mutex, LockWaits::arrayPool);
    std::lock_guard<std::mutex> lock(mutex, std::adopt_lock);
    if (size >= (int)memory.size())
      memory.resize(size + 1);
    memory[size].push(array);
  }

  // Free arrays of exactly size elements (for tests and statistics).
  static int freeArrays(int size)
  {
    std::lock_guard<std::mutex> lock(mutex);
    return size < (int)memory.size() ? memory[size].sizeM : 0;
  }

  // --- data ----------------------------------------------------------------------------------

  inline static constinit NoDestroy<std::vector<QuickMemoryStack<T*>>> memoryStorage{};
  // memory[n]: free arrays of exactly n elements; grows on demand, never shrinks. Under mutex.
  inline static constinit std::vector<QuickMemoryStack<T*>>& memory = memoryStorage.value;
  inline static constinit std::mutex mutex{}; // guards memory, for this element type only
};

// Fixed-capacity array {data, currentSize, allocatedSize} on the shared exact-size pool of T.
// Owns its array. Takes no lock of its own (the pool does). currentSize is atomic so that a
// reader that loads the size first and then reads the elements below it never sees an unwritten
// element while a writer appends (write the element, then raise the size).
template <class T>
class VectorMemoryPool
{
public:
  // --- construction --------------------------------------------------------------------------

  // n elements in use, capacity n, all zero (no array for n = 0).
  explicit VectorMemoryPool(int n = 0) : data(nullptr), currentSize(n), allocatedSize(n)
  {
    data = QuickMemoryManagementAllSizes<T>::quickMalloc(n);
    zero(0, n);
  }
  // Deep copy: same sizes, own array.
  VectorMemoryPool(const VectorMemoryPool& other)
      : data(nullptr), currentSize(other.size()), allocatedSize(other.allocatedSize)
  {
    data = QuickMemoryManagementAllSizes<T>::quickMalloc(allocatedSize);
    copyFrom(other);
  }
  VectorMemoryPool& operator=(const VectorMemoryPool& other)
  {
    if (this == &other)
      return *this;
    if (allocatedSize != other.allocatedSize) {
      QuickMemoryManagementAllSizes<T>::free(data, allocatedSize);
      allocatedSize = other.allocatedSize;
      data = QuickMemoryManagementAllSizes<T>::quickMalloc(allocatedSize);
    }
    currentSize.store(other.size(), std::memory_order_relaxed);
    copyFrom(other);
    return *this;
  }
  ~VectorMemoryPool() { QuickMemoryManagementAllSizes<T>::free(data, allocatedSize); }

  // --- queries -------------------------------------------------------------------------------

  // Elements in use (acquire: the elements below it are written).
  inline int size() const { return currentSize.load(std::memory_order_acquire); }
  inline bool empty() const { return size() == 0; }
  inline T& operator[](int i) { return data[i]; }
  inline const T& operator[](int i) const { return data[i]; }

  // --- changes -------------------------------------------------------------------------------

  // Writes value at index currentSize WITHOUT raising currentSize (asserts room). The caller
  // raises the size (setSize / currentSize++) once everything of the new element is written.
  inline void push_backElementWithoutSize(const T& value)
  {
    ZK_ASSERT(currentSize<allocatedSize);
    data[currentSize.load(std::memory_order_relaxed)] = value;
  }
  // Writes value at index currentSize and then raises currentSize (asserts room).
  inline void push_back(const T& value)
  {
    push_backElementWithoutSize(value);
    currentSize.store(currentSize.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  // Lowers currentSize by one; the vector must not be empty.
  inline void pop_back()
  {
    ZK_ASSERT(currentSize>0);
    currentSize.store(currentSize.load(std::memory_order_relaxed) - 1, std::memory_order_release);
  }
  // Sets the number of elements in use (0 <= n <= allocatedSize), publishing the elements below n.
  inline void setSize(int n)
  {
    ZK_ASSERT(n>=0 && n<=allocatedSize);
    currentSize.store(n, std::memory_order_release);
  }

  // Changes the capacity to exactly n when it differs: a new array from the pool, the first
  // min(currentSize, n) elements copied, the rest zeroed, the old array given back. currentSize
  // becomes min(currentSize, n). Nothing when n == allocatedSize.
  void reallocate(int n)
  {
    if (n == allocatedSize)
      return;
    const int kept = std::min(size(), n);
    T* newData = QuickMemoryManagementAllSizes<T>::quickMalloc(n);
    if (kept > 0)
      std::memcpy(static_cast<void*>(newData), data, sizeof(T) * kept);
    QuickMemoryManagementAllSizes<T>::free(data, allocatedSize);
    data = newData;
    allocatedSize = n;
    zero(kept, n);
    currentSize.store(kept, std::memory_order_release);
  }
  // reallocate(n), then n elements in use (the sizing rule of the tree's value arrays).
  void resize(int n)
  {
    reallocate(n);
    currentSize.store(n, std::memory_order_release);
  }
  // Gives the array back to the pool; no array and both sizes 0 afterwards.
  void release()
  {
    QuickMemoryManagementAllSizes<T>::free(data, allocatedSize);
    data = nullptr;
    allocatedSize = 0;
    currentSize.store(0, std::memory_order_release);
  }

  // --- data ----------------------------------------------------------------------------------

  T* data;                      // allocatedSize elements from the shared pool of T, or null
  std::atomic<int> currentSize; // elements in use, 0..allocatedSize
  int allocatedSize;            // exact capacity; changes only by reallocate/resize/release

private:
  void zero(int from, int to)
  {
    for (int i = from; i < to; i++)
      data[i] = T();
  }
  void copyFrom(const VectorMemoryPool& other)
  {
    const int n = size();
    for (int i = 0; i < n; i++)
      data[i] = other.data[i];
    zero(n, allocatedSize);
  }
};

} // namespace Zelk
