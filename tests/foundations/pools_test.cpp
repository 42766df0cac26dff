// Per-thread pools and small vectors: size classes, seeding of the int pool,
// reuse within a slot and across slots, the mended release into a slot that lacks the class,
// and FastSmallVector's capacities and copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "foundations/fastsmallvector_zk.h"
#include "slot_helpers.h"

using namespace Zelk;
using ZelkTest::SlotWorker;
using IntVec = FastSmallVector<int, true>;
using DoubleVec = FastSmallVector<double, true>;

namespace {

// Used inside ZK_IN_FRESH_PROCESS bodies, which report by returning bool. It prints the failed
// condition and its line to stderr and makes the body return false. The do/while(0) wrapper keeps
// the macro a single statement after an unbraced if.
#define FRESH_CHECK(cond)                                                                          \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                       \
      return false;                                                                                \
    }                                                                                              \
  } while (0)

} // namespace

// ---- size classes ------------------------------------------------------------------------------

struct ClassCase
{
  // The size asked for, the capacity it is raised to, and the index quickMemoryClassOf gives it.
  int request;
  int classSize;
  int classIndex;
};

class PoolSizeClass : public ::testing::TestWithParam<ClassCase>
{};

TEST_P(PoolSizeClass, RequestIsRaisedToItsClassAndWrittenBack)
{
  ThreadsManagement::reset();
  const ClassCase c = GetParam();
  // quickMalloc takes the size by reference and writes the class capacity back into it; a request
  // of 11 leaves 50 here.
  int size = c.request;
  int* buffer = QuickMemoryManagement<int>::quickMalloc(size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, c.classSize);
  buffer[0] = 1;
  buffer[size - 1] = 2; // the whole class is usable
  int classSize;
  EXPECT_EQ(quickMemoryClassOf(c.request, classSize), c.classIndex);
  // free is given the written-back class size, not the original request.
  QuickMemoryManagement<int>::free(buffer, size);

  // The double pool is expected to use the same class sizes as the int pool.
  int dsize = c.request;
  double* d = QuickMemoryManagement<double>::quickMalloc(dsize);
  EXPECT_EQ(dsize, c.classSize);
  QuickMemoryManagement<double>::free(d, dsize);
}

// The classes grow by a factor of five: 10, 50, 250, 1250, 6250. Rows check both ends of a class.
// For example, 11 and 50 both land in class 1 of size 50, while 51 moves to class 2 of size 250. A
// request of 0 still gets class 0.
INSTANTIATE_TEST_SUITE_P(Classes, PoolSizeClass,
                         ::testing::Values(ClassCase{0, 10, 0}, ClassCase{1, 10, 0}, ClassCase{10, 10, 0},
                                           ClassCase{11, 50, 1}, ClassCase{50, 50, 1}, ClassCase{51, 250, 2},
                                           ClassCase{250, 250, 2}, ClassCase{251, 1250, 3},
                                           ClassCase{1251, 6250, 4}));

// ---- seeding of the int pool -------------------------------------------------------------------

TEST(IntPool, FirstSmallRequestOfASlotSeedsBothSmallClasses)
{
  // The body returns true on success; the first check asserts that slot 0's int pool is not built
  // yet, which the counts below rely on.
  ZK_IN_FRESH_PROCESS([] {
    ThreadsManagement::reset();
    FRESH_CHECK(!QuickMemoryManagement<int>::isPoolBuilt[0]);
    int size = 3;
    // One small request builds slot 0's pool with stacks for classes 0 and 1 only.
    int* b = QuickMemoryManagement<int>::quickMalloc(size);
    FRESH_CHECK(b != nullptr && size == 10);
    FRESH_CHECK(QuickMemoryManagement<int>::isPoolBuilt[0]);
    FRESH_CHECK(QuickMemoryManagement<int>::memory[0].size() == 2);
    // The next test shows seeding leaves 2505 buffers of class 0. This request took one of them,
    // hence 2504.
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(0, 0) == 2504);
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(0, 1) == 501);
    // Seed buffers are 40 ints apart (class 10) and 200 apart (class 50): no overlap.
    int s50 = 50;
    int* c = QuickMemoryManagement<int>::quickMalloc(s50);
    int* c2 = QuickMemoryManagement<int>::quickMalloc(s50);
    // Two consecutive class-1 buffers are 200 ints apart; either may come out first, so both
    // orders are accepted.
    FRESH_CHECK(c - c2 == 200 || c2 - c == 200);
    return true;
  });
}

TEST(IntPool, FirstRequestOfSixtyCreatesClassTwoFromTheHeap)
{
  ZK_IN_FRESH_PROCESS([] {
    ThreadsManagement::reset();
    // 60 is above both seeded classes, so slot 0 gets a third stack, for class 2. It stays empty
    // because its only buffer came from the heap and is still in use. The two seeded stacks stay
    // full: 2505 and 501.
    int size = 60;
    int* b = QuickMemoryManagement<int>::quickMalloc(size);
    FRESH_CHECK(b != nullptr && size == 250);
    FRESH_CHECK(QuickMemoryManagement<int>::memory[0].size() == 3);
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(0, 0) == 2505);
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(0, 1) == 501);
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(0, 2) == 0);
    return true;
  });
}

TEST(IntPool, EachSlotSeedsItsOwnPoolOnItsFirstRequest)
{
  ZK_IN_FRESH_PROCESS([] {
    ThreadsManagement::reset();
    // w1 takes slot 1 but never allocates. Only w2 does, so only slot 2's pool is built, and slot
    // 1's class-0 stack reports 0.
    SlotWorker w1, w2;
    bool ok = true;
    w2.run([&] {
      int size = 10;
      QuickMemoryManagement<int>::quickMalloc(size);
    });
    ok = ok && QuickMemoryManagement<int>::isPoolBuilt[2] && !QuickMemoryManagement<int>::isPoolBuilt[1] &&
         !QuickMemoryManagement<int>::isPoolBuilt[0];
    FRESH_CHECK(ok);
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(2, 0) == 2504);
    FRESH_CHECK(QuickMemoryManagement<int>::freeBuffers(1, 0) == 0);
    return true;
  });
}

// ---- reuse -------------------------------------------------------------------------------------

TEST(PoolReuse, AReleasedBufferIsTheNextOneHandedOutInItsSlotAndClass)
{
  ThreadsManagement::reset();
  int size = 200;
  double* a = QuickMemoryManagement<double>::quickMalloc(size);
  ASSERT_EQ(size, 250);
  // The release pushes the buffer onto slot 0's class-2 stack. The next class-2 request, any size
  // from 51 to 250, pops that same buffer.
  QuickMemoryManagement<double>::free(a, size);
  int again = 249; // any size of the same class
  EXPECT_EQ(QuickMemoryManagement<double>::quickMalloc(again), a);
  int other = 50; // another class never gives it
  double* b = QuickMemoryManagement<double>::quickMalloc(other);
  EXPECT_NE(b, a);
  // again now holds the written-back 250, so the buffer is returned with its class size.
  QuickMemoryManagement<double>::free(a, again);
  QuickMemoryManagement<double>::free(b, other);
}

TEST(PoolReuse, ABufferFreedBySlotTwoIsHandedOutBySlotTwoNotByItsAllocator)
{
  ThreadsManagement::reset();
  SlotWorker w1, w2;
  ASSERT_EQ(w1.slot(), 1);
  ASSERT_EQ(w2.slot(), 2);
  auto seed = [] { // both slots have used their int pools before, as in a search
    int s = 10;
    QuickMemoryManagement<int>::free(QuickMemoryManagement<int>::quickMalloc(s), s);
  };
  w1.run(seed);
  w2.run(seed);
  int* buffer = nullptr;
  int size = 50;
  // Allocated in slot 1 but released in slot 2: the buffer joins the releasing thread's class-1
  // stack.
  w1.run([&] { buffer = QuickMemoryManagement<int>::quickMalloc(size); });
  w2.run([&] { QuickMemoryManagement<int>::free(buffer, size); });
  int* fromSlot1 = nullptr;
  int* fromSlot2 = nullptr;
  w1.run([&] {
    int s = 50;
    fromSlot1 = QuickMemoryManagement<int>::quickMalloc(s);
  });
  w2.run([&] {
    int s = 50;
    fromSlot2 = QuickMemoryManagement<int>::quickMalloc(s);
  });
  // Slot 1 therefore hands out some other buffer, while slot 2 gives this one back.
  EXPECT_NE(fromSlot1, buffer);
  EXPECT_EQ(fromSlot2, buffer);
}

TEST(PoolReuse, ReleaseInASlotThatNeverReachedTheClassCreatesTheStack)
{
  // Mended fault: the original asserted here, although boards migrate between threads.
  ZK_IN_FRESH_PROCESS([] {
    ThreadsManagement::reset();
    SlotWorker w1, w2;
    int* ints = nullptr;
    double* doubles = nullptr;
    // 1250 ints is class 3 and 250 doubles is class 2. Slot 2 has neither stack before these
    // releases.
    int isize = 1250, dsize = 250;
    w1.run([&] {
      ints = QuickMemoryManagement<int>::quickMalloc(isize);
      doubles = QuickMemoryManagement<double>::quickMalloc(dsize);
    });
    bool ok = true;
    w2.run([&] {
      QuickMemoryManagement<int>::free(ints, isize);       // slot 2 has no int pool at all
      QuickMemoryManagement<double>::free(doubles, dsize); // nor any double stack
      // Each release creates the missing stack in slot 2, holding just the released buffer.
      ok = ok && QuickMemoryManagement<int>::freeBuffers(2, 3) == 1;
      ok = ok && QuickMemoryManagement<double>::freeBuffers(2, 2) == 1;
      int s = 250;
      ok = ok && QuickMemoryManagement<double>::quickMalloc(s) == doubles;
      int t = 1250;
      ok = ok && QuickMemoryManagement<int>::quickMalloc(t) == ints; // seeding keeps the stack
      ok = ok && QuickMemoryManagement<int>::isPoolBuilt[2];
      // Seeding on the 1250 request fills class 0 to its full 2505. That request itself was served
      // from the kept class-3 stack, not from class 0.
      ok = ok && QuickMemoryManagement<int>::freeBuffers(2, 0) == 2505;
    });
    FRESH_CHECK(ok);
    return true;
  });
}

// ---- FastSmallVector ---------------------------------------------------------------------------

TEST(FastSmallVector, CapacityGrowsByFiveAndNeverShrinksByPopOrAssignment)
{
  ThreadsManagement::reset();
  // A fresh vector starts at capacity 10. The eleventh push moves it to 50 and the 51st to 250:
  // the next class each time, not the exact need.
  FastSmallVector<int, true> v;
  EXPECT_EQ(v.allocatedSize, 10);
  for (int i = 0; i < 11; i++)
    v.push_back(i);
  EXPECT_EQ(v.allocatedSize, 50);
  for (int i = 11; i < 51; i++)
    v.push_back(i);
  EXPECT_EQ(v.allocatedSize, 250);
  EXPECT_EQ(v.size(), 51);
  for (int i = 0; i < 51; i++)
    EXPECT_EQ(v[i], i);
  // Popping lowers only the size; the capacity stays at 250.
  while (!v.empty())
    v.pop_back();
  EXPECT_EQ(v.allocatedSize, 250);

  FastSmallVector<int, true> three;
  three.push_back(7);
  three.push_back(8);
  three.push_back(9);
  // Assigning a smaller vector copies into the existing buffer and keeps its capacity.
  v = three;
  EXPECT_EQ(v.allocatedSize, 250);
  EXPECT_EQ(v.size(), 3);
  EXPECT_EQ(v[2], 9);
}

TEST(FastSmallVector, AssigningALargerVectorReplacesTheBuffer)
{
  ThreadsManagement::reset();
  FastSmallVector<int, true> big(1000);
  EXPECT_EQ(big.allocatedSize, 1250);
  for (int i = 0; i < 1000; i++)
    big[i] = 3 * i;
  FastSmallVector<int, true> small;
  int* old = small.data;
  // The target's 10-element buffer cannot hold 1000 elements. Assignment gives it a new buffer of
  // the source's class, 1250.
  small = big;
  EXPECT_NE(small.data, old);
  EXPECT_EQ(small.allocatedSize, 1250);
  EXPECT_EQ(small.size(), 1000);
  EXPECT_EQ(small[999], 2997);
  small = small; // self-assignment changes nothing
  EXPECT_EQ(small[999], 2997);
}

TEST(FastSmallVector, SizedConstructionStartsAtTheSmallestClass)
{
  ThreadsManagement::reset();
  // Sized construction picks the smallest class that fits: 0 and 10 give 10, 11 gives 50, and 251
  // doubles give 1250. The size equals the count asked for.
  EXPECT_EQ(IntVec(0).allocatedSize, 10);
  EXPECT_EQ(IntVec(10).allocatedSize, 10);
  EXPECT_EQ(IntVec(11).allocatedSize, 50);
  EXPECT_EQ(IntVec(11).size(), 11);
  EXPECT_EQ(DoubleVec(251).allocatedSize, 1250);
}

TEST(FastSmallVector, CopyHasItsOwnBufferOfTheSameCapacity)
{
  ThreadsManagement::reset();
  FastSmallVector<double, true> a;
  for (int i = 0; i < 20; i++)
    a.push_back(i * 0.5);
  // The copy gets its own buffer of the source's class (20 elements, so 50), and writing to it
  // leaves the source unchanged.
  FastSmallVector<double, true> b(a);
  EXPECT_NE(a.data, b.data);
  EXPECT_EQ(b.allocatedSize, 50);
  EXPECT_EQ(b.size(), 20);
  b[0] = 42;
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(b[19], 9.5);
}

TEST(FastSmallVector, PushBackOfOwnElementWhileGrowing)
{
  ThreadsManagement::reset();
  FastSmallVector<int, true> v;
  for (int i = 0; i < 10; i++)
    v.push_back(i + 100);
  v.push_back(v[3]); // reference into the buffer that growth gives back
  EXPECT_EQ(v.size(), 11);
  EXPECT_EQ(v[10], 103);
}

TEST(FastSmallVector, ClearKeepsTheBuffer)
{
  ThreadsManagement::reset();
  FastSmallVector<int, true> v;
  for (int i = 0; i < 30; i++)
    v.push_back(i);
  int* data = v.data;
  // clear only resets the size; the data pointer and the capacity of 50 stay.
  v.clear();
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.data, data);
  EXPECT_EQ(v.allocatedSize, 50);
}

TEST(FastSmallVector, PopBackOnEmptyEndsTheProcess)
{
  // The threadsafe style re-executes the test binary to run the death statement, rather than
  // forking the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The message is matched against the dying process's stderr: pop_back on an empty vector fails
  // its currentSize>0 assertion.
  EXPECT_DEATH(
      {
        ThreadsManagement::reset();
        IntVec v;
        v.pop_back();
      },
      "Assertion failed: currentSize>0");
}

TEST(FastSmallVector, DestructionReturnsTheBufferToTheDestroyingThreadsPool)
{
  ThreadsManagement::reset();
  SlotWorker w1;
  FastSmallVector<int, true>* v = nullptr;
  // 300 elements need class 3 (1250), allocated in slot 1. The delete on the main thread puts the
  // buffer on slot 0's class-3 stack, so slot 0's next 1250 request returns that very buffer.
  w1.run([&] {
    v = new FastSmallVector<int, true>();
    for (int i = 0; i < 300; i++) // class 1250 in slot 1
      v->push_back(i);
  });
  int* data = v->data;
  const int before = QuickMemoryManagement<int>::freeBuffers(0, 3);
  delete v; // main thread, slot 0
  EXPECT_EQ(QuickMemoryManagement<int>::freeBuffers(0, 3), before + 1);
  int s = 1250;
  EXPECT_EQ(QuickMemoryManagement<int>::quickMalloc(s), data);
  QuickMemoryManagement<int>::free(data, s);
}

TEST(FastSmallVector, VectorOfVectorsAssignsElementByElement)
{
  ThreadsManagement::reset();
  using Inner = FastSmallVector<int, true>;
  FastSmallVector<Inner, false> outer;
  EXPECT_EQ(outer.allocatedSize, 10);
  EXPECT_EQ(outer.data[9].allocatedSize, 10); // pool blocks hold constructed vectors
  // Row i holds i*10+1 elements, so row 11 has 111 and needs class 2 (250).
  for (int i = 0; i < 12; i++) {
    Inner inner;
    for (int j = 0; j <= i * 10; j++)
      inner.push_back(i * 1000 + j);
    // The rows are checked after inner goes out of scope, so push_back must have copied the inner
    // vector.
    outer.push_back(inner);
  }
  EXPECT_EQ(outer.allocatedSize, 50);
  EXPECT_EQ(outer.size(), 12);
  for (int i = 0; i < 12; i++) {
    ASSERT_EQ(outer[i].size(), i * 10 + 1);
    EXPECT_EQ(outer[i][i * 10], i * 1000 + i * 10);
  }
  EXPECT_EQ(outer[11].allocatedSize, 250);

  // The copy duplicates each inner vector into its own buffer, so writing to copy[5] leaves
  // outer[5][50] at 5050.
  FastSmallVector<Inner, false> copy(outer);
  EXPECT_NE(copy.data, outer.data);
  EXPECT_NE(copy[5].data, outer[5].data);
  EXPECT_EQ(copy[5][50], 5050);
  copy[5][50] = -1;
  EXPECT_EQ(outer[5][50], 5050);

  FastSmallVector<Inner, false> assigned;
  // Assignment into an empty outer vector also copies element by element; row 11 ends with
  // 11*1000+110 = 11110.
  assigned = outer;
  EXPECT_EQ(assigned.size(), 12);
  EXPECT_EQ(assigned[11][110], 11110);
}

TEST(FastSmallVector, RangeForVisitsElementsInOrder)
{
  ThreadsManagement::reset();
  FastSmallVector<int, true> v;
  for (int i = 1; i <= 4; i++)
    v.push_back(i);
  int sum = 0;
  // Folding digits gives 1234 only if range-for walks the buffer from index 0 upward.
  for (int x : v)
    sum = sum * 10 + x;
  EXPECT_EQ(sum, 1234);
  EXPECT_EQ(v.back(), 4);
}
