// Concurrency tests of the search: eight workers on one tree, under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "search_helpers.h"

namespace ZelkTest {

// Eight workers search two moves in a row (the second keeps the first move's sub-tree); the
// pruning threshold is set (past the start-up clamp) so low that the master stops every worker
// for a pruning after each of its simulations once the tree is that large.
TEST(StressSearch, EightWorkersSearchKeepAndPruneTheTree)
{
  startUp(9);
  presetSettings(8);
  SearchSettings::collectorLimitTreeSize = 2800;
  SearchSettings::exitTreeNbSimulations = 0; // every descent creates a node: the tree grows fast
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setKeepTreeIfPossible(1);
  player->setNbTotalSimulations(400);
  for (int move = 0; move < 2; move++) {
    const Location chosen = player->generateOneMove(goban, 0.0);
    ASSERT_TRUE(goban.isLegal(chosen));
    goban.playMoveOnGoban(chosen);
    player->addHistoryGoban(goban);
  }
  EXPECT_LT(player->getTree().size(), SearchSettings::limitTreeSize);
  EXPECT_EQ(NodeRetireList::nbRetiredArrays(), 0);
  EXPECT_EQ(NodeRetireList::nbRetiredNodes(), 0);
}

} // namespace ZelkTest

namespace ZelkTest {

// The 19x19 road: distance priors and the root's ladder checks, four workers; each back-up also
// precomputes the next move of the path's nodes.
TEST(StressSearch, FourWorkersOnNineteenByNineteen)
{
  startUp(19);
  presetSettings(4);
  shishoCheckMode = 2;
  SearchSettings::moveSelectionByUpdate = 1;
  PresetStrategies strategies(19);
  Goban goban(19, 19);
  goban.playMoveOnGoban(goban.indexOnArray(3, 3));
  goban.playMoveOnGoban(goban.indexOnArray(15, 15));
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(150);
  const Location chosen = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(chosen));
  shishoCheckMode = 0;
  SearchSettings::moveSelectionByUpdate = 0;
  useSize(9);
}

} // namespace ZelkTest

#include <thread>

namespace ZelkTest {

// A worker backs up into the last node of its path while another worker initiates that node
// (which replaces the node's value array): the back-up does not wait for the initiation, and its
// result is carried into the new array.
TEST(StressSearch, BackUpIntoANodeUnderInitiationDoesNotWaitAndIsKept)
{
  startUp(9);
  presetSettings(1);
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  GobanNode* root = player->getTree().rootNode();
  Goban next(goban);
  const Location move = next.indexOnArray(4, 4);
  next.playMoveOnGoban(move);
  GobanNode* node = nullptr;
  ASSERT_TRUE(player->getTree().connectToTree(root, next.getGobanKey(), move, -1, node, true));
  ASSERT_FALSE(node->isInitiated());
  NodeSequence path;
  path.push_back(root, -1, 0);
  path.push_back(node, -1, 0);
  std::vector<int> moves = {0, move};
  const double whiteWins = player->effectiveKomi() - 10;

  NodeRetireList::setSearching(true);
  std::unique_lock<std::mutex> initiation(node->mutex()); // the initiation under way
  std::thread worker([&] {
    {
      std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
      ThreadsManagement::addThread();
    }
    player->updateTreeWithScore(whiteWins, goban, path, moves, 1);
  });
  worker.join(); // returns while the initiation still holds the node
  EXPECT_EQ(node->numberOfSimulation(), 1);
  node->growValueArray(3 + 11 * 11);
  node->setInitiated(true);
  initiation.unlock();
  ThreadsManagement::reset();
  NodeRetireList::setSearching(false);
  NodeRetireList::releaseRetired();

  EXPECT_EQ(node->numberOfSimulation(), 1);
  EXPECT_EQ(node->valueAt(1), 1.0f) << "white, to play at the node, won";
  EXPECT_EQ(root->numberOfSimulation(), 1);
  EXPECT_EQ(root->valueAt(1), 0.0f);
}

} // namespace ZelkTest
