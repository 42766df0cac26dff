// Per-thread recycling pools of buffers. QuickMemoryManagement<T> keeps, for each
// of the 9 registry slots, one free-buffer stack per size class 10 x 5^k (10, 50, 250, ...).
// Buffers never go back to the heap; a buffer goes to the pool of the thread that releases it.
// Threads: no lock anywhere; a slot's stacks are touched only by the thread holding the slot.
#pragma once

#include <array>
#include <type_traits>
#include <vector>

#include "foundations/assert_zk.h"
#include "foundations/threadsmanagement_zk.h"

namespace Zelk {

// Storage that is constant-initialised and never destroyed: the pools can be used by static
// constructors of any file and by static destructors that run after this file's.
template <class T>
union NoDestroy
{
  T value;
  constexpr NoDestroy() : value() {}
  ~NoDestroy() {}
};

// A stack of free buffers. Entries above sizeM keep their storage for reuse; v never shrinks.
template <class P>
class QuickMemoryStack
{
public:
  // Pushes p on the stack.
  inline void push(P p)
  {
    if (sizeM < (int)v.size())
      v[sizeM] = p;
    else
      v.push_back(p);
    sizeM++;
  }
  // The top entry; the stack must not be empty.
  inline P top() const
  {
    ZK_ASSERT(sizeM<=(int)v.size());
    ZK_ASSERT(sizeM>0);
    return v[sizeM - 1];
  }
  // Removes the top entry; the stack must not be empty.
  inline void pop()
  {
    ZK_ASSERT(sizeM>0);
    sizeM--;
  }
  inline int size() const { return sizeM; }
  inline bool empty() const { return sizeM == 0; }

  int sizeM = 0;   // live entries: v[0 .. sizeM-1]
  std::vector<P> v; // storage; its length is the stack's high-water mark
};

// Size class of a request: the smallest 10 x 5^k >= size, with its index k.
// Requests above 488,281,250 elements are outside the design (assertion).
inline int quickMemoryClassOf(int size, int& classSize)
{
  ZK_ASSERT(size<=488281250);
  int k = 0;
  int c = 10;
  while (c < size) {
    k++;
    c *= 5;
  }
  classSize = c;
  return k;
}

// Pools of T buffers by size class, one list of stacks per registry slot. Static only.
// T is a plain type (int, double, bool, pointers) or a default-constructible class
// (LocationList, FastSmallVector<int,true>): class elements are constructed once, when the pool
// creates the block, and never destroyed.
template <class T>
class QuickMemoryManagement
{
public:
  using Stacks = std::vector<QuickMemoryStack<T*>>;

  // Raises size to its class size 10 x 5^k and writes it back (callers keep it as capacity);
  // returns a buffer of that many elements from the calling thread's slot, owned by the caller.
  static T* quickMalloc(int& size)
  {
    const int num = ThreadsManagement::getNumThread();
    Stacks& stacks = memory[num];
    if constexpr (std::is_same_v<T, int>) {
      if (!isPoolBuilt[num])
        seedIntPool(num);
    }
    int c;
    const int k = quickMemoryClassOf(size, c);
    if ((int)stacks.size() <= k)
      stacks.resize(k + 1);
    size = c;
    QuickMemoryStack<T*>& stack = stacks[k];
    if (stack.sizeM == 0)
      stack.push(new T[c]);
    T* tmp = stack.top();
    stack.pop();
    ZK_ASSERT(tmp);
    return tmp;
  }

  // Gives a buffer back to the calling thread's slot. size is the capacity quickMalloc wrote back
  // (any size of the same class works). Elements are not destroyed. A slot that never reached the
  // class gets the missing stacks (buffers migrate between slots when threads share boards).
  static void free(T* buffer, int size)
  {
    const int num = ThreadsManagement::getNumThread();
    Stacks& stacks = memory[num];
    int c;
    const int k = quickMemoryClassOf(size, c);
    if ((int)stacks.size() <= k)
      stacks.resize(k + 1);
    stacks[k].push(buffer);
  }

  // Free buffers of class k in slot num (0 when the slot never reached the class). For tests and
  // statistics; only the thread holding the slot may call it while threads run.
  static int freeBuffers(int num, int k)
  {
    const Stacks& stacks = memory[num];
    return k < (int)stacks.size() ? stacks[k].sizeM : 0;
  }

  // --- data ----------------------------------------------------------------------------------

  inline static constinit NoDestroy<std::array<Stacks, ThreadsManagement::maxThreads>> memoryStorage{};
  // memory[slot][k]: free buffers of class k of that slot. The outer array never changes.
  inline static constinit std::array<Stacks, ThreadsManagement::maxThreads>& memory = memoryStorage.value;
  // Int pool only: whether the slot's pool is seeded (one byte per slot, each written by the
  // thread holding that slot).
  inline static bool isPoolBuilt[ThreadsManagement::maxThreads] = {};

private:
  // First int request of a slot: 2,505 class-10 buffers and 501 class-50 buffers carved from two
  // blocks of 100,200 ints, so that a fresh slot does not go to the heap for small buffers.
  static void seedIntPool(int num)
  {
    Stacks& stacks = memory[num];
    if (stacks.size() < 2)
      stacks.resize(2);
    T* block10 = new T[100200];
    for (int offset = 0; offset <= 100160; offset += 40)
      stacks[0].push(block10 + offset);
    T* block50 = new T[100200];
    for (int offset = 0; offset <= 100000; offset += 200)
      stacks[1].push(block50 + offset);
    isPoolBuilt[num] = true;
  }
};

} // namespace Zelk
