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
  // A filter with no terms marks nothing as interesting.
  InterestingMoveFinderN_DNF filter;
  EXPECT_FALSE(filter.isInteresting({0, 1}));
  // Each literal is {negated, variable, value, active}: the first term holds when v[0] is 1, the
  // second when v[1] is not 1. For {1, 1} the first term holds, for {0, 0} the second, and for {0,
  // 1} neither.
  filter.terms = {termOf({{false, 0, 1, true}}), termOf({{true, 1, 1, true}})};
  EXPECT_TRUE(filter.isInteresting({1, 1}));
  EXPECT_TRUE(filter.isInteresting({0, 0}));
  EXPECT_FALSE(filter.isInteresting({0, 1}));
  EXPECT_EQ(printed([&] { filter.print(); }), "(v[0]==1) || (v[1]!=1)\n");
  // The added term's only literal is inactive, so its comparison of v[0] with 5 is ignored.
  filter.terms.push_back(termOf({{false, 0, 5, false}}));
  EXPECT_TRUE(filter.isInteresting({0, 1})); // a term without active literal holds everywhere

  InterestingMoveFinder3DNF three;
  // The three-literal form has no active flag; each literal is {negated, variable, value} and all
  // three must hold, so {1, 2, 0} fails only on S1 != 2.
  three.terms = {{{false, 0, 1}, {true, 1, 2}, {false, 2, 0}}};
  EXPECT_TRUE(three.isInteresting({1, 0, 0}));
  EXPECT_FALSE(three.isInteresting({1, 2, 0}));
  EXPECT_EQ(printed([&] { three.print(); }), "(S0==1 AND S1!=2 AND S2==0)\n");
}

TEST(TermFilters, RandomInitialisationDrawsWithinTheBounds)
{
  // Resetting the thread state and seeding with a fixed value makes the draws repeat from run to
  // run.
  ThreadsManagement::reset();
  GoTools::srand(33);
  // 300 filters of 4 terms of 3 literals: 3600 literals, each variable below 24 and value below 8
  // drawn uniformly, negation and activity each about half the time.
  std::vector<int> variables(24, 0), values(8, 0);
  int literals = 0, negated = 0, active = 0;
  for (int f = 0; f < 300; f++) {
    InterestingMoveFinderN_DNF filter;
    filter.randomInitialisation(3, 4, 24, 8);
    ASSERT_EQ(filter.terms.size(), 4u);
    EXPECT_EQ(filter.nbVariables, 24);
    EXPECT_EQ(filter.nbValues, 8);
    for (const auto& term : filter.terms) {
      ASSERT_EQ(term.numVariables.size(), 3u);
      ASSERT_EQ(term.activeLiterals.size(), 3u);
      for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(term.numVariables[i] >= 0 && term.numVariables[i] < 24) << term.numVariables[i];
        ASSERT_TRUE(term.valueVariables[i] >= 0 && term.valueVariables[i] < 8) << term.valueVariables[i];
        variables[term.numVariables[i]]++;
        values[term.valueVariables[i]]++;
        negated += term.notOperators[i];
        active += term.activeLiterals[i];
        literals++;
      }
    }
  }
  // The tolerances sit around the expected counts: 3600 / 24 = 150 per variable within 60, 3600 /
  // 8 = 450 per value within 120, and 1800 within 180 for negation and activity.
  for (int v = 0; v < 24; v++)
    EXPECT_NEAR(variables[v], literals / 24.0, 60) << "variable " << v;
  for (int v = 0; v < 8; v++)
    EXPECT_NEAR(values[v], literals / 8.0, 120) << "value " << v;
  EXPECT_NEAR(negated, literals / 2.0, 180);
  EXPECT_NEAR(active, literals / 2.0, 180);
}

TEST(TermFilters, AFilterMutatesOneTermDrawnAtRandom)
{
  ThreadsManagement::reset();
  GoTools::srand(33);
  InterestingMoveFinderN_DNF filter;
  filter.randomInitialisation(3, 4, 24, 8);
  auto same = [](const InterestingMoveFinderN_Term& a, const InterestingMoveFinderN_Term& b) {
    return a.notOperators == b.notOperators && a.numVariables == b.numVariables &&
           a.valueVariables == b.valueVariables && a.activeLiterals == b.activeLiterals;
  };
  // A redraw can give back the same literal (1 in 384), so a mutation changes at most one term.
  std::vector<int> changed(4, 0);
  for (int i = 0; i < 2000; i++) {
    // Each round mutates a fresh copy of the same filter, so every mutation is measured against
    // the unchanged original.
    InterestingMoveFinderN_DNF copy = filter;
    copy.mutate(0.0);
    ASSERT_EQ(copy.terms.size(), 4u);
    int differing = 0;
    for (int t = 0; t < 4; t++)
      if (!same(copy.terms[t], filter.terms[t])) {
        differing++;
        changed[t]++;
      }
    ASSERT_LE(differing, 1) << "mutation " << i;
  }
  // With 2000 mutations spread evenly over 4 terms, each term is expected to change about 500
  // times; the tolerance of 100 also absorbs redraws that leave the term as it was.
  for (int t = 0; t < 4; t++)
    EXPECT_NEAR(changed[t], 500, 100) << "term " << t;
}

TEST(FixedFilters, RandomAlwaysAndNever)
{
  ThreadsManagement::reset();
  GoTools::srand(33);
  const std::vector<int> features(8, 0);
  int hits0 = 0, hits1 = 0, hitsHalf = 0;
  for (int i = 0; i < 20000; i++) {
    // A new finder is built for each call: 0.0 never fires and 1.0 always does.
    hits0 += InterestingMoveFinderRandom(0.0).isInteresting(features);
    hits1 += InterestingMoveFinderRandom(1.0).isInteresting(features);
    hitsHalf += InterestingMoveFinderRandom(0.5).isInteresting(features);
  }
  EXPECT_EQ(hits0, 0);
  EXPECT_EQ(hits1, 20000);
  // 20000 * 0.010772 is about 215, so hitsHalf must fall between roughly 135 and 295.
  EXPECT_NEAR(hitsHalf, 20000 * 0.010772, 80); // q = 1 - 0.5^(1/64)
  EXPECT_TRUE(InterestingMoveFinderAlways().isInteresting(features));
  EXPECT_FALSE(InterestingMoveFinderNever().isInteresting(features));
}
