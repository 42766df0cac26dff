// Concurrency tests of the other descent formulas of the main tree policy: four workers on one
// tree with the presets' asynchronous descent or the classic one (scheme 0), under
// ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>

#include "classic_helpers.h"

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

// The classic descent: urgency formulas 12, 17 (the free-move list, which a choice shortens) and
// 20, four workers choosing outside the tree lock, each in a node it protects, each with its own
// forbidden moves. No back-up is lost.
TEST(StressTreePolicy, FourWorkersOnTheClassicDescentChooseOutsideTheTreeLock)
{
  for (const int N : {16, 21, 24}) {
    SCOPED_TRACE(N);
    startUp(9);
    classicSettings(0, 4);
    SearchSettings::unlockChooseMove = 1;
    PresetStrategies presets(9);
    MoveSelectorGlobal selector(*presets.treeSelector);
    selector.useNewTrainOneGame = 0;
    selector.numUpdateFormulaeMoveSelector = N;
    std::atomic<int> backUps{0};
    CountingGlobalUpdator updator(&backUps, 0, 1.0, 0.0, 0, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 0.0, 0.0, 15, 0, 0, 0, 1,
                                  0, 1000, 1000, 1, 1, 2);
    const Goban goban = middleGame();
    InnerMCGoPlayer player(goban, &selector, presets.playSelector.get(), &updator, 7.5);
    player.setNbTotalSimulations(300);
    EXPECT_TRUE(goban.isLegal(player.generateOneMove(goban, 0.0)));
    GobanNode* root = player.getTree().findNode(goban);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(backUps.load(), 0);
    EXPECT_EQ(root->numberOfSimulation(), backUps.load());
    EXPECT_GT(root->childNode().size(), 1);
  }
  SearchSettings::unlockChooseMove = 0;
  presetSettings(1);
}

} // namespace ZelkTest
