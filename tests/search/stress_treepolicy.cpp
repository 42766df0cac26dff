// Concurrency tests of the other descent formulas of the main tree policy: four workers on one
// tree with the presets' asynchronous descent or the classic one (scheme 0), under
// ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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

// The classic descent: urgency formulas 12, 17 (the free-move list, which a choice shortens), and
// 18 to 21 on the statistics rows their back-ups write (updateFormula 9, 10 and 8), four workers
// choosing outside the tree lock, each in a node it protects, each with its own forbidden moves.
// No back-up is lost, and a bonus formula finds a bonus in the rows the search left at the root.
TEST(StressTreePolicy, FourWorkersOnTheClassicDescentChooseOutsideTheTreeLock)
{
  using BonusMap = void (MoveSelectorGlobal::*)(GobanNode*, const Goban&, double*);
  struct Case {
    int N;
    int updateFormula;
    BonusMap bonus; // null: a formula without one
  };
  const Case cases[] = {{16, 0, nullptr},
                        {21, 0, nullptr},
                        {22, 9, &MoveSelectorGlobal::bonusMap18},
                        {23, 9, &MoveSelectorGlobal::bonusMap19},
                        {24, 10, &MoveSelectorGlobal::bonusMap20},
                        {25, 8, &MoveSelectorGlobal::bonusMap21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.N);
    startUp(9);
    classicSettings(0, 4);
    SearchSettings::unlockChooseMove = 1;
    PresetStrategies presets(9);
    MoveSelectorGlobal selector(*presets.treeSelector);
    selector.useNewTrainOneGame = 0;
    selector.numUpdateFormulaeMoveSelector = c.N;
    selector.coefBonusAMAF = 1;
    std::atomic<int> backUps{0};
    CountingGlobalUpdator updator(&backUps, 0, 1.0, 0.0, 0, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 0.0, 0.0, 15,
                                  c.updateFormula, 0, 0, 1, 0, 1000, 1000, 1, 1, 2);
    const Goban goban = middleGame();
    InnerMCGoPlayer player(goban, &selector, presets.playSelector.get(), &updator, 7.5);
    player.setNbTotalSimulations(300);
    EXPECT_TRUE(goban.isLegal(player.generateOneMove(goban, 0.0)));
    GobanNode* root = player.getTree().findNode(goban);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(backUps.load(), 0);
    EXPECT_EQ(root->numberOfSimulation(), backUps.load());
    EXPECT_GT(root->childNode().size(), 1);
    if (c.bonus) {
      EXPECT_GE(root->getStats().getNbStats(), 5);
      std::vector<double> bonus(MoveSelectorGlobal::valuesArraySize, 0.0);
      (selector.*c.bonus)(root, goban, bonus.data());
      int nonZero = 0;
      for (double b : bonus)
        nonZero += b != 0.0;
      EXPECT_GT(nonZero, 0);
    }
  }
  SearchSettings::unlockChooseMove = 0;
  presetSettings(1);
}

} // namespace ZelkTest
