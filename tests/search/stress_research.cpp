// Concurrency tests of the research back-ups: the tree policies and back-ups that option
// "playerName" pairs search a 9x9 middle game with two workers of the classic scheme, whose
// playouts run outside the tree lock (under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <memory>

#include "classic_helpers.h"
#include "players/mmscoreevaluator_zk.h"
#include "selection/uctselector1_zk.h"
#include "selection/uctselectoralpha_zk.h"
#include "tree/mixupdator_zk.h"
#include "tree/stupidcenteropeningscorerupdator_zk.h"
#include "tree/uctupdatoradvanced_zk.h"
#include "tree/uctupdatoralpha_zk.h"
#include "tree/uctupdatorkomi_zk.h"

namespace ZelkTest {

namespace {

struct ResearchCase
{
  const char* name;
  int formula;                                 // of the MoveSelector1 tree policy
  std::unique_ptr<MoveSelector> finalChoice;   //
  std::unique_ptr<TreeUpdator> updator;        // counted
  bool evaluated;                              // simulations scored by the opening evaluator
};

// Searches the middle game with every research triple; unlock: four workers choosing outside the
// tree lock.
void searchEveryTriple(int unlock)
{
  std::atomic<int> backUps{0};
  ResearchCase cases[] = {
      {"komi", 4, std::make_unique<UCTSelector1>(0),
       std::make_unique<CountingUpdator<UCTUpdatorKomi>>(&backUps, 1, 3.0, 1, 2), false},
      {"advanced", 4, std::make_unique<UCTSelector1>(0),
       std::make_unique<CountingUpdator<UCTUpdatorAdvanced>>(&backUps, 1, 1, 2), false},
      {"testAlpha", 6, std::make_unique<UCTSelectorAlpha>(),
       std::make_unique<CountingUpdator<UCTUpdatorAlpha>>(&backUps, 0.002, 1, 1, 2, 3, 4), false},
      {"testBeta", 7, std::make_unique<UCTSelectorBeta>(),
       std::make_unique<CountingUpdator<UCTUpdatorBeta>>(&backUps, 0.9, 1, 1, 2, 3), false},
      {"mix", 4, std::make_unique<UCTSelector1>(0),
       std::make_unique<CountingUpdator<MixUpdator>>(&backUps, 10, 1, 1, 2), false},
      {"mixSmooth", 9, std::make_unique<UCTSelectorMixSmooth>(),
       std::make_unique<CountingUpdator<MixUpdatorSmooth>>(&backUps, 20, 1, 1, 2, 3), false},
      {"opening1", 4, std::make_unique<UCTSelector1>(0),
       std::make_unique<CountingUpdator<StupidCenterOpeningScorerUpdator>>(&backUps, 0, 1, 2), true},
  };
  for (ResearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    startUp(9);
    classicSettings(0, unlock ? 4 : 2);
    SearchSettings::unlockChooseMove = unlock;
    SearchSettings::useFastBoard = 0;
    backUps.store(0);
    MoveSelector1 treeSelector(c.formula, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
    treeSelector.setNearMode(-1, 0);
    treeSelector.setNearMode2(-1);
    const Goban goban = middleGame();
    InnerMCGoPlayer player(goban, &treeSelector, c.finalChoice.get(), c.updator.get(), 7.5);
    StupidCenterOpeningEvaluator evaluator(0, 9, 9);
    if (c.evaluated) {
      player.setScoreEvaluator(&evaluator, 0);
      player.setEvaluationMode(1);
    }
    player.setNbTotalSimulations(300);
    const Location move = player.generateOneMove(goban, 0.0);
    EXPECT_TRUE(goban.isLegal(move));
    GobanNode* root = player.getTree().findNode(goban);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(backUps.load(), 0);
    EXPECT_EQ(root->numberOfSimulation(), backUps.load());
  }
}
} // namespace

// Each research triple returns a legal move, and every simulation reaches the root once: two
// workers choosing under the tree lock, then four choosing outside it while others back up.
TEST(StressResearch, EveryResearchTripleBacksUpEverySimulation)
{
  for (const int unlock : {0, 1}) {
    SCOPED_TRACE(unlock ? "four workers, unlockChooseMove 1" : "two workers");
    searchEveryTriple(unlock);
  }
  SearchSettings::unlockChooseMove = 0;
  presetSettings(1);
}

} // namespace ZelkTest
