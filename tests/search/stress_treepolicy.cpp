// Concurrency tests of the other descent formulas of the main tree policy: four workers on one
// tree with the presets' asynchronous descent, under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "search_helpers.h"

namespace ZelkTest {

// Descent formulas 15 and 16, each with the widening of node bitmaps (and local first): every
// node a worker chooses in gets its bitmap built and widened by the worker holding the node.
TEST(StressTreePolicy, FourWorkersWithFormulasFifteenAndSixteenAndWidening)
{
  struct Case {
    int formula;
    int localFirst;
  };
  for (const Case c : {Case{15, 0}, Case{15, 100}, Case{16, 100}}) {
    SCOPED_TRACE(c.formula);
    startUp(9);
    presetSettings(4);
    PresetStrategies strategies(9);
    strategies.treeSelector->numUpdateFormulaeMoveSelector = c.formula;
    strategies.treeSelector->useBitmapNeighborhood = 1;
    strategies.treeSelector->localFirst = c.localFirst;
    Goban goban(9, 9);
    goban.playMoveOnGoban(goban.indexOnArray(2, 2));
    auto player = strategies.player(goban);
    player->setKeepTreeIfPossible(1);
    player->setNbTotalSimulations(300);
    for (int move = 0; move < 2; move++) {
      const Location chosen = player->generateOneMove(goban, 0.0);
      ASSERT_TRUE(goban.isLegal(chosen));
      goban.playMoveOnGoban(chosen);
      player->addHistoryGoban(goban);
    }
    GobanNode* root = player->getTree().rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(int(root->bitmap().size()), 9);
  }
}

} // namespace ZelkTest
