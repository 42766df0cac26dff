// PoolSlab (poolslab_zk.h): blocks from the heap, faulted in at once.
#include "foundations/poolslab_zk.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "foundations/assert_zk.h"

namespace Zelk {

thread_local PoolSlab::Carver PoolSlab::carver;

namespace {

std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Asks the kernel to back [p, p+bytes) with huge pages where it can, and to fault it in now; a
// kernel that cannot populate gets one write per page instead.
void faultIn(char* p, std::size_t bytes)
{
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  char* first = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(p), page));
  char* last = p + bytes;
  if (last <= first)
    return;
  const std::size_t length = std::size_t(last - first) / page * page;
#ifdef MADV_HUGEPAGE
  madvise(first, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  if (madvise(first, length, MADV_POPULATE_WRITE) == 0)
    return;
#endif
  for (std::size_t i = 0; i < bytes; i += page)
    p[i] = 0;
}

} // namespace

char* PoolSlab::takeFromHeap(std::size_t bytes)
{
  // Through the allocator (a mapping of its own at this size), so that its statistics count it.
  char* p = static_cast<char*>(::operator new(bytes, std::align_val_t(alignment)));
  faultIn(p, bytes);
  blocksTaken.fetch_add(1, std::memory_order_relaxed);
  return p;
}

PoolSlab::Remainder PoolSlab::newBlock()
{
  {
    std::lock_guard<std::mutex> lock(spareMutex);
    if (!spares.empty()) {
      const Remainder r = spares.back();
      spares.pop_back();
      return r;
    }
  }
  char* p = takeFromHeap(blockBytes);
  return Remainder{p, p + blockBytes};
}

void* PoolSlab::allocate(std::size_t bytes)
{
  ZK_ASSERT(bytes > 0);
  bytes = roundUp(bytes, alignment);
  if (bytes > largestCarved)
    return takeFromHeap(bytes);
  Remainder& left = carver.left;
  if (std::size_t(left.end - left.next) < bytes) {
    // The rest of the old block is too small to be worth keeping: at most largestCarved bytes.
    left = newBlock();
  }
  char* p = left.next;
  left.next += bytes;
  return p;
}

PoolSlab::Carver::~Carver()
{
  if (std::size_t(left.end - left.next) < largestCarved)
    return;
  std::lock_guard<std::mutex> lock(spareMutex);
  spares.push_back(left);
}

int PoolSlab::nbBlocks() { return blocksTaken.load(std::memory_order_relaxed); }

int PoolSlab::nbSpareBlocks()
{
  std::lock_guard<std::mutex> lock(spareMutex);
  return int(spares.size());
}

} // namespace Zelk
