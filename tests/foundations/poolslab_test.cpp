// The blocks behind the tree's pools: aligned pieces that never overlap, one block for many
// small pieces, and the rest of an ended thread's block kept for the next thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "foundations/poolslab_zk.h"
#include "slot_helpers.h"

using namespace Zelk;

namespace {

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % PoolSlab::alignment == 0; }

} // namespace

TEST(PoolSlab, PiecesAreAlignedDisjointAndShareOneBlock)
{
  ZK_IN_FRESH_PROCESS([] {
    const int blocksBefore = PoolSlab::nbBlocks();
    // Sizes of the tree's pieces: a node, 9x9 value and child arrays, odd small ones.
    const std::size_t sizes[] = {384, 496, 328, 4, 1, 65, 1776};
    std::vector<std::pair<char*, std::size_t>> pieces;
    for (int i = 0; i < 700; i++) {
      const std::size_t n = sizes[i % 7];
      char* p = static_cast<char*>(PoolSlab::allocate(n));
      if (!aligned(p))
        return false;
      std::memset(p, i & 0xff, n); // writable to its last byte
      pieces.emplace_back(p, n);
    }
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); i++)
      if (pieces[i - 1].first + pieces[i - 1].second > pieces[i].first)
        return false;
    return PoolSlab::nbBlocks() == blocksBefore + 1;
  });
}

TEST(PoolSlab, ALargeRequestGetsABlockOfItsOwnAndTheCurrentBlockGoesOn)
{
  ZK_IN_FRESH_PROCESS([] {
    char* small = static_cast<char*>(PoolSlab::allocate(100));
    const int blocks = PoolSlab::nbBlocks();
    const std::size_t large = PoolSlab::largestCarved + 1;
    char* big = static_cast<char*>(PoolSlab::allocate(large));
    std::memset(big, 7, large);
    char* next = static_cast<char*>(PoolSlab::allocate(100));
    return aligned(big) && PoolSlab::nbBlocks() == blocks + 1 && next == small + 128;
  });
}

TEST(PoolSlab, TheRestOfAnEndedThreadsBlockGoesToTheNextThread)
{
  ZK_IN_FRESH_PROCESS([] {
    char* first = nullptr;
    std::thread([&] { first = static_cast<char*>(PoolSlab::allocate(64)); }).join();
    if (PoolSlab::nbSpareBlocks() != 1)
      return false;
    const int blocks = PoolSlab::nbBlocks();
    char* second = nullptr;
    std::thread([&] { second = static_cast<char*>(PoolSlab::allocate(64)); }).join();
    // The second thread carved right after the first one's piece, from the same block.
    return second == first + 64 && PoolSlab::nbBlocks() == blocks && PoolSlab::nbSpareBlocks() == 1;
  });
}
