// Term filters: literals that demand or forbid a value, terms that hold when all their active
// literals do, their text and their drawing over the 3x3 square.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundations/gotools_zk.h"
#include "filtersfixture.h"
#include "foundations/threadsmanagement_zk.h"
#include "knowledge/interestingmovefindern_term_zk.h"
#include "playout/playoutsettings_zk.h"

using namespace Zelk;

using namespace Zelk::FiltersFixture;

TEST(TermFilters, ATermHoldsWhenEachActiveLiteralDoes)
{
  const auto forbid3At2 = termOf({{true, 2, 3, true}});
  EXPECT_TRUE(forbid3At2.isTrue({0, 0, 1}));
  EXPECT_FALSE(forbid3At2.isTrue({0, 0, 3}));
  EXPECT_TRUE(termOf({{false, 1, 2, false}}).isTrue({0, 0, 0})); // no active literal
  EXPECT_TRUE(termOf({}).isTrue({}));
  const auto both = termOf({{false, 0, 1, true}, {true, 1, 0, true}});
  EXPECT_TRUE(both.isTrue({1, 2}));
  EXPECT_FALSE(both.isTrue({1, 0}));
  EXPECT_FALSE(both.isTrue({2, 2}));
  EXPECT_FALSE(both.isTrue({1})); // a feature beyond the vector does not hold
}

TEST(TermFilters, PrintShowsTheActiveLiterals)
{
  EXPECT_EQ(printed([] { termOf({{false, 3, 1, true}, {false, 4, 4, false}, {true, 5, 0, true}}).print(); }),
            "(v[3]==1 && v[5]!=0)");
  EXPECT_EQ(printed([] { termOf({{false, 3, 1, true}, {false, 4, 4, false}}).print(); }), "(v[3]==1)");
}

TEST(TermFilters, DetailsDrawTheSquare)
{
  PlayoutSettings::useLibertiesForGP = false;
  EXPECT_EQ(printed([] { termOf({{false, 0, 1, true}, {true, 7, 0, true}}).printDetails(); }),
            "\n\n X  ?  ? \n ?     ? \n ?  ? !+ \n");
  EXPECT_EQ(printed([] { termOf({{false, 2, 1, true}, {false, 2, 2, true}}).printDetails(); }), "");
  EXPECT_EQ(printed([] { termOf({{false, 9, 1, true}}).printDetails(); }), "\n");
  PlayoutSettings::useLibertiesForGP = true;
  EXPECT_EQ(printed([] { termOf({{true, 1, 4, true}, {true, 1, 7, true}}).printDetails(); }),
            "\n\n ? !O1@   ? \n ?      ? \n ?  ?  ? \n");
}

TEST(TermFilters, MutationSwitchesOnFirstThenRedrawsOrSwitchesOff)
{
  ThreadsManagement::reset();
  GoTools::srand(33);
  // An inactive literal is switched on as it stands.
  auto term = termOf({{true, 6, 5, false}});
  term.mutate(0.0, 24, 8);
  EXPECT_TRUE(term.activeLiterals[0]);
  EXPECT_TRUE(term.notOperators[0]);
  EXPECT_EQ(term.numVariables[0], 6);
  EXPECT_EQ(term.valueVariables[0], 5);
  // An active one is switched off 20 times in 100, otherwise redrawn: negation, variable below
  // 24 and value below 8 drawn anew, so over 2000 mutations every variable and value comes up.
  const int mutations = 2000;
  int switchedOff = 0, unchanged = 0;
  std::set<int> variables, values, negations;
  for (int i = 0; i < mutations; i++) {
    auto copy = term;
    copy.mutate(0.0, 24, 8);
    ASSERT_EQ(copy.activeLiterals.size(), 1u);
    if (!copy.activeLiterals[0]) {
      switchedOff++;
      EXPECT_EQ(copy.numVariables[0], 6);
      EXPECT_EQ(copy.valueVariables[0], 5);
      continue;
    }
    ASSERT_TRUE(copy.numVariables[0] >= 0 && copy.numVariables[0] < 24) << copy.numVariables[0];
    ASSERT_TRUE(copy.valueVariables[0] >= 0 && copy.valueVariables[0] < 8) << copy.valueVariables[0];
    variables.insert(copy.numVariables[0]);
    values.insert(copy.valueVariables[0]);
    negations.insert(copy.notOperators[0]);
    unchanged += copy.notOperators[0] && copy.numVariables[0] == 6 && copy.valueVariables[0] == 5;
  }
  EXPECT_NEAR(switchedOff, mutations * 0.2, 100);
  EXPECT_EQ(variables.size(), 24u);
  EXPECT_EQ(values.size(), 8u);
  EXPECT_EQ(negations.size(), 2u);
  EXPECT_LT(unchanged, 20); // a redraw repeats the literal 1 time in 384
}
