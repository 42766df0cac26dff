// Concurrency test of the tree-search player whose playouts a simulation player plays (the
// builder's kind InnerMCGoPlayer3): every worker of a search plays with a player of its own
// (under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../search/search_helpers.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"

namespace ZelkTest {

TEST(StressSimulationPlayer, EveryWorkerPlaysWithItsOwnSimulationPlayer)
{
  for (const int workers : {2, 8}) {
    SCOPED_TRACE(workers);
    startUp(9);
    presetSettings(workers);
    // The research defaults of the kind: the classic scheme on Goban playouts.
    SearchSettings::useNewTrainOneGame = 0;
    SearchSettings::useFastBoard = 0;
    std::vector<std::string> words = {"zelk", "--mode", "gtp", "--player", "InnerMCGoPlayer3", "--nbTotalSimulations",
                                      "400"};
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string label;
    std::unique_ptr<GoPlayerFactory> factory(
        GoExperiments::createPlayerFactory(int(words.size()), argv.data(), "InnerMCGoPlayer3", label));
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<GoPlayer> made(factory->createPlayer());
    auto* player = dynamic_cast<InnerMCGoPlayer*>(made.get());
    ASSERT_NE(player, nullptr);

    const Goban empty(9, 9);
    const Location move = player->generateOneMove(empty, 0.0);
    EXPECT_TRUE(empty.isLegal(move));
    EXPECT_NE(move, PASSMOVE);
    std::set<GoPlayer*> own;
    for (int t = 0; t < workers; t++) {
      ASSERT_NE(player->simulationPlayerOf(t), nullptr) << t;
      own.insert(player->simulationPlayerOf(t));
    }
    EXPECT_EQ(int(own.size()), workers);
  }
  presetSettings(1);
}

} // namespace ZelkTest
