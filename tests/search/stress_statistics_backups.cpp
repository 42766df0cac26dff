// The statistics back-ups in real scheme-0 searches with four workers (under ThreadSanitizer in
// CI): the eye back-up grows and fills rows under the tree lock while the playouts of policy 202
// read them outside it and choices run outside it too; the territory back-up with the tree
// policy's territory penalty reading the rows it grows.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "classic_helpers.h"
#include "tree/uctupdatorglobal_zk.h"

namespace ZelkTest {

namespace {

struct StatisticsSearch
{
  // useEyes or useEndTerritories at threshold 1, the main tree policy of the classic descent,
  // Goban playouts with the given policy, four workers choosing outside the tree lock.
  StatisticsSearch(int eyes, int territories, int policy, int interestingMoveMode)
  {
    startUp(9);
    classicSettings(0, 4);
    SearchSettings::useFastBoard = 0;
    SearchSettings::unlockChooseMove = 1;
    PresetStrategies presets(9);
    MoveSelectorGlobal selector(*presets.treeSelector);
    selector.useNewTrainOneGame = 0;
    selector.numUpdateFormulaeMoveSelector = 17;
    selector.interestingMoveMode = interestingMoveMode;
    CountingGlobalUpdator updator(&backUps, 0, 1.0, 0.0, 1, 0, 1.0, eyes, 1.0, 1.0, 0, 0.0, 1.0, 0.3, 15, 0,
                                  territories, 0, 1, 0, 1000, 1000, 1, 1, 2);
    const Goban goban = middleGame();
    InnerMCGoPlayer player(goban, &selector, presets.playSelector.get(), &updator, 7.5);
    player.setRandomMode(policy, goban);
    player.setNbTotalSimulations(400);
    legal = goban.isLegal(player.generateOneMove(goban, 0.0));
    GobanNode* root = player.getTree().findNode(goban);
    rootCount = root ? root->numberOfSimulation() : 0;
    rootRows = root && root->getStats().getStride() > 0 ? root->getStats().getNbStats() : -1;
    SearchSettings::unlockChooseMove = 0;
    presetSettings(1);
  }
  std::atomic<int> backUps{0};
  bool legal = false;
  int rootCount = 0, rootRows = -1;
};

} // namespace

TEST(StressStatisticsBackUps, EyeRowsReadByPolicy202WhileGrowing)
{
  const StatisticsSearch search(1, 0, 202, 0);
  EXPECT_TRUE(search.legal);
  EXPECT_GT(search.rootCount, 0);
  EXPECT_EQ(search.rootCount, search.backUps.load()); // no back-up lost
  EXPECT_EQ(search.rootRows, 2);
}

TEST(StressStatisticsBackUps, TerritoryRowsReadByTheTreePolicy)
{
  const StatisticsSearch search(0, 1, 201, 1000);
  EXPECT_TRUE(search.legal);
  EXPECT_EQ(search.rootCount, search.backUps.load());
  EXPECT_EQ(search.rootRows, 1);
}

} // namespace ZelkTest
