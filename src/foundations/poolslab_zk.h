// PoolSlab: the memory behind the tree's pools (nodes and exact-size arrays), carved from large
// blocks that are faulted in when taken, so that a growing tree costs one system call per block
// instead of a heap extension and a page fault per page. Memory carved here is never given back:
// the pools recycle it. Static only.
// Threads: any; each thread carves from its own block without a lock; a thread that ends leaves
// the rest of its block to the next thread that needs one (under the spare-block mutex).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "foundations/quickmemorymanagement_zk.h"

namespace Zelk {

class PoolSlab
{
public:
  static constexpr std::size_t alignment = 64;           // bytes; every piece starts on a cache line
  static constexpr std::size_t blockBytes = 4u << 20;    // bytes of one block
  static constexpr std::size_t largestCarved = 256u << 10; // bytes; larger requests get their own block

  // bytes (> 0) of uninitialised memory aligned to 64 bytes, owned by the caller for ever.
  static void* allocate(std::size_t bytes);

  // Blocks taken from the heap since the process started (for tests and statistics).
  static int nbBlocks();
  // Leftover blocks of ended threads waiting for a new carver (for tests).
  static int nbSpareBlocks();

private:
  struct Remainder
  {
    char* next; // first free byte, 64-byte aligned
    char* end;  // one past the block
  };
  // The calling thread's block; its destructor hands the rest to the spare list.
  struct Carver
  {
    Remainder left{nullptr, nullptr};
    ~Carver();
  };
  static Remainder newBlock();
  static char* takeFromHeap(std::size_t bytes);

  static thread_local Carver carver;
  inline static constinit std::mutex spareMutex{}; // guards spares
  // Remainders of ended threads' blocks; never destroyed, since a thread may end after exit().
  inline static constinit NoDestroy<std::vector<Remainder>> sparesStorage{};
  inline static constinit std::vector<Remainder>& spares = sparesStorage.value;
  inline static std::atomic<int> blocksTaken{0};
};

} // namespace Zelk
