// Search tests: budgets, stop rules, tree limits, resignation, repetition, move sources.
#include <gtest/gtest.h>

#include "search_helpers.h"

namespace ZelkTest {

TEST_F(SearchTest, SmokeSearchReturnsLegalMove)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(2000);
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_NE(move, 0);
  EXPECT_GT(player->getTree().rootNode()->numberOfSimulation(), 1000);
}

} // namespace ZelkTest
