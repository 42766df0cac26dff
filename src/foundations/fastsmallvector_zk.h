// FastSmallVector<T, plain>: the growable array of the board world. Its buffer
// comes from the calling thread's pool (QuickMemoryManagement<T>): capacity 10 at first,
// multiplied by 5 when full; it goes back to the pool of the thread that releases it.
// One thread at a time uses a vector; the calling thread must be registered (ThreadsManagement).
// This header also brings the thread registry and the per-thread pools.
#pragma once

#include <cstring>

#include "foundations/assert_zk.h"
#include "foundations/quickmemorymanagement_zk.h"
#include "foundations/threadsmanagement_zk.h"

namespace Zelk {

// plain false: elements are copied with their own assignment. Used with elements of a class type
// (FastSmallVector<int,true>) that live in pool blocks: they are constructed when the pool creates
// a block and never destroyed, so this vector assigns into existing elements only.
// plain true (int, double, GobanNode*, ...): elements are copied as raw bytes.
template <class T, bool plain = false>
class FastSmallVector
{
public:
  // --- construction --------------------------------------------------------------------------

  // Empty, capacity 10.
  FastSmallVector() : currentSize(0), allocatedSize(10) { data = QuickMemoryManagement<T>::quickMalloc(allocatedSize); }
  // size elements (not initialised), capacity the smallest class >= size.
  explicit FastSmallVector(int size) : currentSize(size), allocatedSize(size)
  {
    data = QuickMemoryManagement<T>::quickMalloc(allocatedSize);
  }
  // Same size and capacity as other, a fresh buffer from the calling thread's pool.
  FastSmallVector(const FastSmallVector& other) : currentSize(other.currentSize), allocatedSize(other.allocatedSize)
  {
    data = QuickMemoryManagement<T>::quickMalloc(allocatedSize);
    copyElements(data, other.data, currentSize);
  }
  // Copies other's elements; the capacity grows to other's when smaller, never shrinks.
  FastSmallVector& operator=(const FastSmallVector& other)
  {
    if (this == &other)
      return *this;
    if (allocatedSize < other.allocatedSize) {
      QuickMemoryManagement<T>::free(data, allocatedSize);
      allocatedSize = other.allocatedSize;
      data = QuickMemoryManagement<T>::quickMalloc(allocatedSize);
    }
    currentSize = other.currentSize;
    copyElements(data, other.data, currentSize);
    return *this;
  }
  // Gives the buffer to the destroying thread's pool.
  ~FastSmallVector() { QuickMemoryManagement<T>::free(data, allocatedSize); }

  // --- queries -------------------------------------------------------------------------------

  inline int size() const { return currentSize; }
  inline bool empty() const { return currentSize == 0; }
  inline T& operator[](int i) { return data[i]; }
  inline const T& operator[](int i) const { return data[i]; }
  inline T& back() { return data[currentSize - 1]; }
  inline const T& back() const { return data[currentSize - 1]; }
  inline T* begin() { return data; }
  inline T* end() { return data + currentSize; }
  inline const T* begin() const { return data; }
  inline const T* end() const { return data + currentSize; }

  // --- changes -------------------------------------------------------------------------------

  // Appends value; when full, moves to a buffer 5 times larger first.
  inline void push_back(const T& value)
  {
    if constexpr (plain) {
      if (currentSize >= allocatedSize) [[unlikely]] {
        const T copy = value; // value may live in the buffer that grow() gives back
        grow();
        data[currentSize++] = copy;
        return;
      }
    } else {
      if (currentSize >= allocatedSize) [[unlikely]] {
        grow();
        ZK_ASSERT(currentSize<allocatedSize);
      }
    }
    data[currentSize++] = value;
  }
  // Removes the last element; the vector must not be empty. The buffer stays.
  inline void pop_back()
  {
    ZK_ASSERT(currentSize>0);
    currentSize--;
  }
  // Empties the vector, keeping its buffer.
  inline void clear() { currentSize = 0; }

  // --- data ----------------------------------------------------------------------------------

  T* data;           // allocatedSize elements from the pool of T
  int currentSize;   // elements in use
  int allocatedSize; // capacity, always a class size 10 x 5^k

private:
  static void copyElements(T* to, const T* from, int count)
  {
    if constexpr (plain) {
      if (count > 0)
        std::memcpy(static_cast<void*>(to), from, sizeof(T) * count);
    } else {
      for (int i = 0; i < count; i++)
        to[i] = from[i];
    }
  }
  void grow()
  {
    int newSize = allocatedSize * 5;
    T* newData = QuickMemoryManagement<T>::quickMalloc(newSize);
    copyElements(newData, data, currentSize);
    QuickMemoryManagement<T>::free(data, allocatedSize);
    data = newData;
    allocatedSize = newSize;
  }
};

} // namespace Zelk
