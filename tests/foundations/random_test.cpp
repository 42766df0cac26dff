// Random numbers: rand() path, per-slot table path, wrap-around, uniform doubles,
// fastRand, the permutation table.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "foundations/gotools_zk.h"
#include "slot_helpers.h"

using namespace Zelk;
using ZelkTest::SlotWorker;

namespace {

// |offset + entry| as the table path computes it: 32-bit wrap, mirrored, INT_MIN gives 0.
int mirrored(int offset, int entry)
{
  // Adding as unsigned wraps modulo 2^32 without signed overflow; for example, offset INT_MAX plus
  // entry 2 wraps to INT_MIN + 1, which mirrors to INT_MAX.
  const int v = (int)((unsigned)offset + (unsigned)entry);
  // INT_MIN has no positive negation in int, so it maps to 0 rather than staying negative.
  return v == INT_MIN ? 0 : (v < 0 ? -v : v);
}

class Random : public ::testing::Test
{
protected:
  // Each test starts from a reset registry, so the test thread is slot 0 and its draws use the
  // slot-0 counter and offset.
  void SetUp() override { ThreadsManagement::reset(); }
};

} // namespace

TEST_F(Random, TableIsTheUnseededCGeneratorSequence)
{
  // Filled before main with rand() in its unseeded state, which is the state of seed 1.
  ::srand(1);
  // Reseeding the C generator with 1 replays the sequence the table was filled from; a mismatch
  // reports its index.
  for (int i = 0; i < GoTools::randomTableSize; i++)
    ASSERT_EQ(GoTools::randomTable[i], ::rand()) << i;
}

TEST_F(Random, SrandDrawsTheNineOffsetsAndClearsTheCounters)
{
  // A nonzero counter in slot 3 (counters of slot k sit at k * randomCounterStride) shows that
  // srand clears it.
  GoTools::randomCounters[3 * GoTools::randomCounterStride] = 77;
  GoTools::srand(33);
  ::srand(33);
  // After seeding with 33, srand takes the next nine rand() values as offsets, so replaying
  // ::srand(33) must yield them in the same order.
  for (int k = 0; k < 9; k++)
    EXPECT_EQ(GoTools::randomOffsets[k], ::rand()) << k;
  for (int k = 0; k < 9; k++)
    EXPECT_EQ(GoTools::randomCounters[k * GoTools::randomCounterStride], 0);
}

TEST_F(Random, WithoutFastRandZelkRandFollowsRandModuloMax)
{
  // With the fast path off, zelkRand takes ::rand() % max directly, after the nine rand() calls
  // srand used for the offsets.
  GoTools::setFastRand(false);
  GoTools::srand(5);
  int draws[100];
  for (int& d : draws)
    d = GoTools::zelkRand(1000);
  ::srand(5);
  for (int k = 0; k < 9; k++) // the offsets srand drew
    ::rand();
  for (int d : draws)
    EXPECT_EQ(d, ::rand() % 1000);
  // Any value modulo 1 is 0, so a bound of 1 always yields 0.
  for (int i = 0; i < 50; i++)
    EXPECT_EQ(GoTools::zelkRand(1), 0);
}

TEST_F(Random, WithFastRandTheFirstDrawOfSlotKUsesOffsetKAndEntryZero)
{
  GoTools::srand(12345);
  GoTools::setFastRand(true);
  const int max = 1000003;
  // Slot 0 reads table entries in order, one per draw; two draws leave its counter at 2.
  EXPECT_EQ(GoTools::zelkRand(max), mirrored(GoTools::randomOffsets[0], GoTools::randomTable[0]) % max);
  EXPECT_EQ(GoTools::zelkRand(max), mirrored(GoTools::randomOffsets[0], GoTools::randomTable[1]) % max);
  EXPECT_EQ(GoTools::randomCounters[0], 2);

  // w1 and w2 exist only so that w3 registers as slot 3; slots are handed out in creation order
  // after reset.
  SlotWorker w1, w2, w3;
  int first3 = -1;
  w3.run([&] { first3 = GoTools::zelkRand(max); });
  EXPECT_EQ(first3, mirrored(GoTools::randomOffsets[3], GoTools::randomTable[0]) % max);
  EXPECT_EQ(GoTools::randomCounters[3 * GoTools::randomCounterStride], 1);
  EXPECT_EQ(GoTools::randomCounters[1 * GoTools::randomCounterStride], 0); // slots do not share
  ::srand(12345);
  int expectedOffset3 = 0;
  // Offset k is the (k + 1)th rand() after seeding, so the loop keeps the fourth value.
  for (int k = 0; k <= 3; k++)
    expectedOffset3 = ::rand();
  EXPECT_EQ(GoTools::randomOffsets[3], expectedOffset3);
}

TEST_F(Random, AfterNinetyNineThousandNineHundredNinetyDrawsASlotTakesANewOffset)
{
  ::srand(7);
  int tenth = 0;
  // Nine rand() calls give the offsets; the tenth is the value a slot takes when it renews its
  // offset.
  for (int k = 0; k < 10; k++) // nine offsets, then the renewal
    tenth = ::rand();
  GoTools::srand(7);
  GoTools::setFastRand(true);
  // These draws raise the counter to 99990; the next draw replaces the offset with the next
  // rand(), sets the counter to 1 and reads entry 0 again.
  for (int i = 0; i < 99990; i++)
    GoTools::zelkRandRaw();
  EXPECT_EQ(GoTools::randomCounters[0], 99990);
  const int draw = GoTools::zelkRandRaw();
  EXPECT_EQ(GoTools::randomOffsets[0], tenth);
  EXPECT_EQ(GoTools::randomCounters[0], 1);
  EXPECT_EQ(draw, mirrored(tenth, GoTools::randomTable[0]));
}

TEST_F(Random, SumsBelowZeroAreMirrored)
{
  GoTools::srand(1);
  GoTools::setFastRand(true);
  // The offset is chosen so that offset + table[0] wraps to -5, which mirrors to 5.
  GoTools::randomOffsets[0] = (int)((unsigned)-5 - (unsigned)GoTools::randomTable[0]);
  EXPECT_EQ(GoTools::zelkRandRaw(), 5);
  // A sum of exactly INT_MIN gives 0.
  GoTools::randomOffsets[0] = (int)((unsigned)INT_MIN - (unsigned)GoTools::randomTable[1]);
  EXPECT_EQ(GoTools::zelkRandRaw(), 0);
  // Two large positive values wrap below zero in 32 bits.
  GoTools::randomOffsets[0] = INT_MAX;
  const int entry = GoTools::randomTable[2];
  EXPECT_EQ(GoTools::zelkRandRaw(), mirrored(INT_MAX, entry));
  // Checked with GE since this is only a lower bound: at least three draws were made.
  EXPECT_GE(GoTools::randomCounters[0], 3);
}

TEST_F(Random, ZelkRandWithANonPositiveBoundEndsTheProcessOnBothPaths)
{
  // The threadsafe style re-executes the binary, so each death runs in a separate process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        GoTools::setFastRand(true);
        GoTools::zelkRand(0);
      },
      "Assertion failed: max>0");
  EXPECT_DEATH(
      {
        GoTools::setFastRand(false);
        GoTools::zelkRand(-3);
      },
      "Assertion failed: max>0");
}

TEST_F(Random, DrawsAreInRangeAndRoughlyUniformInBothModes)
{
  // For 100000 draws over 10 values, each count should be near 10000; the bounds allow 5% either
  // way.
  for (bool fast : {false, true}) {
    GoTools::srand(99);
    GoTools::setFastRand(fast);
    int counts[10] = {};
    for (int i = 0; i < 100000; i++) {
      const int r = GoTools::zelkRand(10);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, 10);
      counts[r]++;
    }
    for (int c : counts) {
      EXPECT_GT(c, 9500) << "fast " << fast;
      EXPECT_LT(c, 10500) << "fast " << fast;
    }
  }
}

TEST_F(Random, UniformDoublesLieOnTheGridBelowOne)
{
  for (bool fast : {false, true}) {
    GoTools::srand(3);
    GoTools::setFastRand(fast);
    for (int i = 0; i < 100000; i++) {
      const double u = GoTools::zelkRandUniform();
      ASSERT_GE(u, 0.0);
      ASSERT_LT(u, 1.0);
      // Every uniform value is a whole multiple of 1/258945, so scaling back gives an integer
      // within rounding.
      const double steps = u * 258945.0;
      ASSERT_NEAR(steps, std::round(steps), 1e-6);
    }
  }
  // The largest integer draw, 258944, still maps below 1.0.
  EXPECT_LT(258944 * (1.0 / 258945.0), 1.0); // the largest value
}

TEST_F(Random, UniformIsZeroExactlyWhenTheIntegerDrawIsZero)
{
  GoTools::srand(1);
  GoTools::setFastRand(true);
  // Make the next table draw a multiple of 258945: the integer draw is 0.
  const int counter = GoTools::randomCounters[0];
  // offset + table[counter] equals 3 * 258945, a multiple of 258945, so the integer draw is 0 and
  // the uniform value is exactly 0.
  GoTools::randomOffsets[0] = 258945 * 3 - GoTools::randomTable[counter];
  EXPECT_EQ(GoTools::zelkRandUniform(), 0.0);
}

TEST_F(Random, FastRandStaysBelowItsBound)
{
  for (bool fast : {false, true}) {
    GoTools::srand(11);
    GoTools::setFastRand(fast);
    std::set<int> seen;
    for (int i = 0; i < 20000; i++) {
      const int r = GoTools::fastRand(10);
      ASSERT_GE(r, 0);
      ASSERT_LE(r, 9);
      seen.insert(r);
    }
    // 20000 draws are expected to hit all ten values in both modes.
    EXPECT_EQ(seen.size(), 10u);
    // A bound of 0 gives 0 rather than ending the process.
    EXPECT_EQ(GoTools::fastRand(0), 0);
    const int big = GoTools::fastRand(32768);
    EXPECT_GE(big, 0);
    EXPECT_LT(big, 32768);
  }
}

TEST_F(Random, FastRandUsesTheLowSixteenBitsOfTheRawDraw)
{
  GoTools::srand(21);
  GoTools::setFastRand(true);
  const int raw = mirrored(GoTools::randomOffsets[0], GoTools::randomTable[0]);
  // The low 16 bits are scaled into [0, max); for example, 65535 * 361 >> 16 = 360.
  EXPECT_EQ(GoTools::fastRand(361), ((raw & 65535) * 361) >> 16);
}

TEST_F(Random, SrandByTimeReseedsAndClearsCounters)
{
  GoTools::setFastRand(true);
  GoTools::zelkRand(5);
  GoTools::srandByTime();
  // The single draw moved the counter off 0, and the reseed sets it back.
  EXPECT_EQ(GoTools::randomCounters[0], 0);
}

TEST_F(Random, PermutationTableHoldsEveryOrderingInOdometerOrder)
{
  GoTools::initializePermutations();
  const auto& p = GoTools::permutations;
  // 8! = 40320 orderings of 0..7.
  ASSERT_EQ(p.size(), 40320u);
  // Starting from descending order, entries step like an odometer: the first positions change
  // fastest, ending in ascending order.
  EXPECT_EQ(p[0], (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(p[1], (std::vector<int>{6, 7, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(p[2], (std::vector<int>{7, 5, 6, 4, 3, 2, 1, 0}));
  EXPECT_EQ(p.back(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  std::set<std::vector<int>> distinct(p.begin(), p.end());
  EXPECT_EQ(distinct.size(), 40320u);
  for (const std::vector<int>& perm : p) {
    std::vector<int> sorted = perm;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  }
}

TEST_F(Random, RandomPermutationIsOneTableEntryDrawnWithOneZelkRand)
{
  GoTools::srand(17);
  GoTools::setFastRand(true);
  const std::vector<int>& drawn = GoTools::randomPermutation();
  const int index = mirrored(GoTools::randomOffsets[0], GoTools::randomTable[0]) % 40320;
  // The draw is a reference into the table, picked by one zelkRand(40320), so slot 0's counter is
  // 1.
  EXPECT_EQ(&drawn, &GoTools::permutations[index]);
  EXPECT_EQ(GoTools::randomCounters[0], 1);
}

TEST(NextTuple, CountsInTheBaseDigitZeroFirst)
{
  // Digit 0 counts fastest in base 3 and carries into digit 1; there are 3^2 = 9 tuples, and
  // nextTuple returns false once the digits wrap back to all zeros.
  std::vector<int> d = {0, 0};
  std::vector<std::vector<int>> seen;
  do
    seen.push_back(d);
  while (GoTools::nextTuple(d, 3));
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[1], (std::vector<int>{1, 0}));
  EXPECT_EQ(seen[3], (std::vector<int>{0, 1}));
  EXPECT_EQ(seen[8], (std::vector<int>{2, 2}));
  EXPECT_EQ(d, (std::vector<int>{0, 0})); // wrapped
}
