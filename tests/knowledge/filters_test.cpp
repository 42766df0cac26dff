// Term filters and the fixed filters: a disjunction of terms, terms of three literals, random
// initialisation within the bounds, and the random, always and never baselines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/gotools_zk.h"
#include "filtersfixture.h"
#include "foundations/threadsmanagement_zk.h"
#include "knowledge/interestingmovefindern_dnf_zk.h"
#include "knowledge/interestingmovefinderrandom_zk.h"

using namespace Zelk;

using namespace Zelk::FiltersFixture;

TEST(TermFilters, AFilterHoldsWhenOneOfItsTermsDoes)
{
  InterestingMoveFinderN_DNF filter;
  EXPECT_FALSE(filter.isInteresting({0, 1}));
  filter.terms = {termOf({{false, 0, 1, true}}), termOf({{true, 1, 1, true}})};
  EXPECT_TRUE(filter.isInteresting({1, 1}));
  EXPECT_TRUE(filter.isInteresting({0, 0}));
  EXPECT_FALSE(filter.isInteresting({0, 1}));
  EXPECT_EQ(printed([&] { filter.print(); }), "(v[0]==1) || (v[1]!=1)\n");
  filter.terms.push_back(termOf({{false, 0, 5, false}}));
  EXPECT_TRUE(filter.isInteresting({0, 1})); // a term without active literal holds everywhere

  InterestingMoveFinder3DNF three;
  three.terms = {{{false, 0, 1}, {true, 1, 2}, {false, 2, 0}}};
  EXPECT_TRUE(three.isInteresting({1, 0, 0}));
  EXPECT_FALSE(three.isInteresting({1, 2, 0}));
  EXPECT_EQ(printed([&] { three.print(); }), "(S0==1 AND S1!=2 AND S2==0)\n");
}

TEST(TermFilters, RandomInitialisationDrawsWithinTheBounds)
{
  ThreadsManagement::reset();
  GoTools::srand(33);
  InterestingMoveFinderN_DNF filter;
  filter.randomInitialisation(3, 4, 24, 8);
  ASSERT_EQ(filter.terms.size(), 4u);
  EXPECT_EQ(filter.nbVariables, 24);
  for (const auto& term : filter.terms) {
    ASSERT_EQ(term.numVariables.size(), 3u);
    for (int i = 0; i < 3; i++)
      EXPECT_TRUE(term.numVariables[i] < 24 && term.valueVariables[i] < 8);
  }
  InterestingMoveFinderN_DNF copy = filter;
  copy.mutate(0.0);
  EXPECT_EQ(copy.terms.size(), 4u);
}

TEST(FixedFilters, RandomAlwaysAndNever)
{
  ThreadsManagement::reset();
  GoTools::srand(33);
  const std::vector<int> features(8, 0);
  int hits0 = 0, hits1 = 0, hitsHalf = 0;
  for (int i = 0; i < 20000; i++) {
    hits0 += InterestingMoveFinderRandom(0.0).isInteresting(features);
    hits1 += InterestingMoveFinderRandom(1.0).isInteresting(features);
    hitsHalf += InterestingMoveFinderRandom(0.5).isInteresting(features);
  }
  EXPECT_EQ(hits0, 0);
  EXPECT_EQ(hits1, 20000);
  EXPECT_NEAR(hitsHalf, 20000 * 0.010772, 80); // q = 1 - 0.5^(1/64)
  EXPECT_TRUE(InterestingMoveFinderAlways().isInteresting(features));
  EXPECT_FALSE(InterestingMoveFinderNever().isInteresting(features));
}
