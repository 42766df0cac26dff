// Shared exact-size pools and VectorMemoryPool.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundations/vectormemorypool_zk.h"
#include "slot_helpers.h"

using namespace Zelk;

TEST(QuickMemoryManagementAllSizes, SizeZeroGivesNoArray)
{
  // A size of 0 yields nullptr, and freeing nullptr with size 0 is a no-op.
  EXPECT_EQ(QuickMemoryManagementAllSizes<float>::quickMalloc(0), nullptr);
  QuickMemoryManagementAllSizes<float>::free(nullptr, 0); // nothing happens
}

TEST(QuickMemoryManagementAllSizes, AFirstRequestLeavesThePoolEmptyAndAReleasedArrayComesBack)
{
  // Runs in a fresh process, so the pools are exactly as start-up leaves them, with the memory
  // vector empty.
  ZK_IN_FRESH_PROCESS([] {
    if (!QuickMemoryManagementAllSizes<float>::memory.empty())
      return false;
    float* a = QuickMemoryManagementAllSizes<float>::quickMalloc(361);
    // The first request for 361 makes a new array and leaves no free array of that size.
    if (!a || QuickMemoryManagementAllSizes<float>::freeArrays(361) != 0)
      return false;
    a[360] = 1.5f;
    QuickMemoryManagementAllSizes<float>::free(a, 361);
    // Releasing the array grows the memory vector to 362 entries, one per size from 0 to 361, and
    // pools it; the next request returns the same pointer.
    if (QuickMemoryManagementAllSizes<float>::memory.size() != 362 ||
        QuickMemoryManagementAllSizes<float>::freeArrays(361) != 1)
      return false;
    return QuickMemoryManagementAllSizes<float>::quickMalloc(361) == a;
  });
}

TEST(QuickMemoryManagementAllSizes, ArraysOfDifferentSizesNeverMix)
{
  // Pools are kept per exact size, so a free array of size 363 is never handed out for a 362
  // request.
  int* a363 = QuickMemoryManagementAllSizes<int>::quickMalloc(363);
  QuickMemoryManagementAllSizes<int>::free(a363, 363);
  const int free363 = QuickMemoryManagementAllSizes<int>::freeArrays(363);
  int* a362 = QuickMemoryManagementAllSizes<int>::quickMalloc(362);
  EXPECT_NE(a362, a363);
  EXPECT_EQ(QuickMemoryManagementAllSizes<int>::freeArrays(363), free363);
  EXPECT_EQ(QuickMemoryManagementAllSizes<int>::quickMalloc(363), a363);
  QuickMemoryManagementAllSizes<int>::free(a362, 362);
  QuickMemoryManagementAllSizes<int>::free(a363, 363);
}

TEST(VectorMemoryPool, ConstructionTakesAnExactZeroedArray)
{
  // Construction takes an array of exactly the requested size, zero-filled, with the size equal to
  // the capacity.
  VectorMemoryPool<float> v(82);
  EXPECT_EQ(v.size(), 82);
  EXPECT_EQ(v.allocatedSize, 82);
  for (int i = 0; i < 82; i++)
    EXPECT_EQ(v[i], 0.0f);
  // A default vector holds no array.
  VectorMemoryPool<float> empty;
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.allocatedSize, 0);
}

TEST(VectorMemoryPool, PushWithoutSizeWritesAtTheSizeAndLeavesTheSize)
{
  // A tree node appends a child: move and pointer written first, then both sizes raised.
  VectorMemoryPool<int> moves(3);
  // Raising the capacity to 5 keeps the size at 3, which leaves room to append.
  moves.reallocate(5);
  ASSERT_EQ(moves.size(), 3);
  // The element is written at index size while the size stays put, so readers scanning up to the
  // size never reach an unwritten slot; the caller raises the size afterwards.
  moves.push_backElementWithoutSize(44);
  EXPECT_EQ(moves.size(), 3);
  EXPECT_EQ(moves[3], 44);
  moves.currentSize++;
  EXPECT_EQ(moves.size(), 4);
  moves.push_back(55);
  EXPECT_EQ(moves.size(), 5);
  EXPECT_EQ(moves[4], 55);
  moves.pop_back();
  EXPECT_EQ(moves.size(), 4);
}

TEST(VectorMemoryPool, PushWithoutSizeOnAFullVectorEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        VectorMemoryPool<int> full(2);
        full.push_backElementWithoutSize(1);
      },
      "Assertion failed: currentSize<allocatedSize");
}

TEST(VectorMemoryPool, PopBackOnEmptyEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        VectorMemoryPool<float> empty(0);
        empty.pop_back();
      },
      "Assertion failed: currentSize>0");
}

TEST(VectorMemoryPool, ReallocationKeepsTheUsedElementsAndZeroesTheRest)
{
  VectorMemoryPool<float> v(10);
  for (int i = 0; i < 10; i++)
    v[i] = 7.0f + i;
  v.setSize(5);
  float* before = v.data;
  // Only the 5 used elements are copied; indexes 5 to 81 are zero, and the old size-10 array
  // returns to the size-10 pool.
  v.reallocate(82);
  EXPECT_NE(v.data, before);
  EXPECT_EQ(v.allocatedSize, 82);
  EXPECT_EQ(v.size(), 5);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(v[i], 7.0f + i);
  for (int i = 5; i < 82; i++)
    EXPECT_EQ(v[i], 0.0f) << i;
  // The old array went back to the pool of its exact size.
  EXPECT_EQ(QuickMemoryManagementAllSizes<float>::quickMalloc(10), before);
  QuickMemoryManagementAllSizes<float>::free(before, 10);

  float* same = v.data;
  // Asking for the current capacity keeps the same array and size.
  v.reallocate(82); // its own capacity: nothing
  EXPECT_EQ(v.data, same);
  EXPECT_EQ(v.size(), 5);
}

TEST(VectorMemoryPool, ShrinkingKeepsTheFirstElementsAndResizeSetsTheSize)
{
  VectorMemoryPool<int> v(6);
  for (int i = 0; i < 6; i++)
    v[i] = i + 1;
  // Shrinking to 4 cuts the size to 4 and keeps the first four elements; resize(9) then sets both
  // the size and the capacity to 9, with the new elements zeroed.
  v.reallocate(4);
  EXPECT_EQ(v.size(), 4);
  EXPECT_EQ(v[3], 4);
  v.resize(9);
  EXPECT_EQ(v.size(), 9);
  EXPECT_EQ(v.allocatedSize, 9);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(v[4], 0);
}

TEST(VectorMemoryPool, ReleaseGivesTheArrayBack)
{
  VectorMemoryPool<float> v(1); // a node's first value array
  float* a = v.data;
  // The array goes back to the size-1 pool, and the vector returns to the empty state; a second
  // release is a no-op.
  v.release();
  EXPECT_EQ(v.data, nullptr);
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.allocatedSize, 0);
  float* again = QuickMemoryManagementAllSizes<float>::quickMalloc(1);
  EXPECT_EQ(again, a);
  QuickMemoryManagementAllSizes<float>::free(again, 1);
  v.release(); // a second release does nothing
}

TEST(VectorMemoryPool, CopiesAreDeep)
{
  VectorMemoryPool<float> a(4);
  a[0] = 1;
  a[1] = 2;
  a.setSize(2);
  // The copy gets its own array with the source's capacity of 4 and size of 2.
  VectorMemoryPool<float> b(a);
  EXPECT_NE(b.data, a.data);
  EXPECT_EQ(b.size(), 2);
  EXPECT_EQ(b.allocatedSize, 4);
  EXPECT_EQ(b[1], 2.0f);
  VectorMemoryPool<float> c(7);
  // Assignment takes the source's capacity of 4 even into a larger vector; element 2, beyond the
  // size, reads 0.
  c = a;
  EXPECT_EQ(c.allocatedSize, 4);
  EXPECT_EQ(c.size(), 2);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[2], 0.0f);
}
