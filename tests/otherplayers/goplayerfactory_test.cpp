// Player factory tests: what a created tree-search player receives, copies and ownership.
#include <gtest/gtest.h>

#include "../search/search_helpers.h"
#include "otherplayers/goplayerfactory_zk.h"

namespace ZelkTest {

class FactoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    startUp(9);
    presetSettings(1);
  }
  // Declared before the factory, so it is built first and the raw selector and updater pointers
  // handed to the factory below point at live objects; the factory is built before SetUp runs.
  PresetStrategies strategies{9};
  InnerMCGoPlayerFactory factory{strategies.treeSelector.get(), strategies.playSelector.get(),
                                 strategies.updator.get()};
};

// Each created player must own separate selector and updater objects, none of them the factory's
// own.
TEST_F(FactoryTest, PlayersHaveTheirOwnStrategyClones)
{
  factory.setUseOpeningDatabase(false);
  std::unique_ptr<GoPlayer> first(factory.createPlayer());
  std::unique_ptr<GoPlayer> second(factory.createPlayer());
  auto* a = dynamic_cast<InnerMCGoPlayer*>(first.get());
  auto* b = dynamic_cast<InnerMCGoPlayer*>(second.get());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->treeSelector, b->treeSelector);
  EXPECT_NE(a->playSelector, b->playSelector);
  EXPECT_NE(a->treeUpdator, b->treeUpdator);
  EXPECT_NE(a->treeSelector, factory.treeSelector);
  EXPECT_EQ(a->getKomi(), 0.0);
  // A forbidden move added through one player's selector leaves the other's list empty, so no
  // state is shared between players.
  a->treeSelector->addForbiddenMove(40);
  EXPECT_EQ(b->treeSelector->forbiddenMoves().size(), 0);
}

// Every setter and public field set on the factory must reach the created player unchanged; the
// server fields, never set here, arrive as -1 and false.
TEST_F(FactoryTest, CreatedPlayerReceivesEverySetting)
{
  factory.setUseOpeningDatabase(false);
  factory.setRandomModes(3, 4);
  factory.setNbTotalSimulations(777);
  factory.setKeepTreeIfPossible(true);
  factory.setImitateMode(1, 30);
  factory.addKomiMax = 2.0;
  factory.autoKomiMode = 1;
  factory.autoKomiMax = 12;
  factory.winLimitIncreaseKomi = 0.7;
  factory.initiateStaticAnalysisOfBoardMode = 1;
  std::unique_ptr<GoPlayer> created(factory.createPlayer());
  auto* player = dynamic_cast<InnerMCGoPlayer*>(created.get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->randomMode, 3);
  EXPECT_EQ(player->randomMode2, 4);
  EXPECT_EQ(player->nbTotalSimulations, 777);
  EXPECT_TRUE(player->keepTreeIfPossible);
  EXPECT_EQ(player->imitateMode, 1);
  EXPECT_EQ(player->imitateMoveNumber, 30);
  EXPECT_EQ(player->addKomiMax, 2.0);
  EXPECT_EQ(player->autoKomiMode, 1);
  EXPECT_EQ(player->autoKomiMax, 12);
  EXPECT_EQ(player->iterationsBeforeModifyKomi, 100);
  EXPECT_EQ(player->initiateStaticAnalysisOfBoardMode, 1);
  EXPECT_EQ(player->serverType, -1);
  EXPECT_FALSE(player->simpleServerVersion2);
}

TEST_F(FactoryTest, ServerParametersAreKeptOnlyWithoutTheSimpleVersion)
{
  // With the third argument 1, the adding and multiplying counts stay 0; with 0, both are stored
  // as given, here 1000 and 5.
  factory.setServerParameters(1000, 5, 1);
  EXPECT_EQ(factory.addingOwnSimulations, 0);
  EXPECT_EQ(factory.multiplyingOwnSimulations, 0);
  EXPECT_EQ(factory.useSimpleServerVersion, 1);
  factory.setServerParameters(1000, 5, 0);
  EXPECT_EQ(factory.addingOwnSimulations, 1000);
  EXPECT_EQ(factory.multiplyingOwnSimulations, 5);
  EXPECT_EQ(factory.useSimpleServerVersion, 0);
}

TEST_F(FactoryTest, SubFactoryIsClonedAndNullRemovesIt)
{
  // Passing nullptr clears the sub-factory, both before one is set and after.
  factory.setSubFactory(nullptr);
  EXPECT_EQ(factory.subFactory, nullptr);
  InnerMCGoPlayerFactory inner(strategies.treeSelector.get(), strategies.playSelector.get(), strategies.updator.get());
  inner.setUseOpeningDatabase(false);
  factory.setSubFactory(&inner);
  ASSERT_NE(factory.subFactory, nullptr);
  // The factory keeps its own copy of the sub-factory, not the address it was given.
  EXPECT_NE(factory.subFactory, &inner);
  factory.setUseOpeningDatabase(false);
  std::unique_ptr<GoPlayer> created(factory.createPlayer());
  // With a sub-factory set, the created player has a simulation player at index 0.
  EXPECT_NE(dynamic_cast<InnerMCGoPlayer*>(created.get())->simulationPlayerOf(0), nullptr);
  factory.setSubFactory(nullptr);
  EXPECT_EQ(factory.subFactory, nullptr);
}

TEST_F(FactoryTest, CloneCopiesTheContentsWithFreshStrategies)
{
  factory.setNbTotalSimulations(321);
  factory.setUseOpeningDatabase(false);
  // The clone gets new strategy objects of its own but copies plain settings, here 321 simulations
  // and the opening database turned off.
  std::unique_ptr<GoPlayerFactory> copy(factory.clone());
  auto* clone = dynamic_cast<InnerMCGoPlayerFactory*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->treeSelector, factory.treeSelector);
  EXPECT_NE(clone->updator, factory.updator);
  EXPECT_EQ(clone->nbTotalSimulations, 321);
  EXPECT_FALSE(clone->useOpeningDatabase);
}

// Every board in use has the geometry's size: the player's first board is not 9x9 under 19x19.
TEST_F(FactoryTest, FirstBoardHasTheSizeInForce)
{
  // useSize changes a size shared by every board, so the last line sets it back to 9 for the
  // fixture's other tests.
  useSize(19);
  InnerMCGoPlayerFactory big(strategies.treeSelector.get(), strategies.playSelector.get(), strategies.updator.get());
  big.setUseOpeningDatabase(false);
  std::unique_ptr<GoPlayer> created(big.createPlayer());
  auto* player = dynamic_cast<InnerMCGoPlayer*>(created.get());
  EXPECT_EQ(player->boardSize, 19);
  EXPECT_EQ(GobanNode::height, 19);
  // Masking with 31 keeps the low five bits of the root's first key word, which hold the board
  // size: 19 & 31 = 19.
  EXPECT_EQ(player->getTree().rootNode()->gobanKey()[0] & 31, 19u);
  useSize(9);
}

TEST_F(FactoryTest, ConfigurationErrorRefusesWhatThisBuildCannotSearch)
{
  // An empty string means the factory's settings are accepted; each later check looks for the name
  // of the offending setting in the message.
  EXPECT_EQ(factory.configurationError(), "");
  factory.initiateStaticAnalysisOfBoardMode = -1;
  EXPECT_NE(factory.configurationError().find("initiateStaticAnalysisOfBoardMode"), std::string::npos);
  factory.initiateStaticAnalysisOfBoardMode = 0;
  factory.autoKomiMode = 1;
  factory.iterationsBeforeModifyKomi = 0;
  EXPECT_NE(factory.configurationError().find("iterationsBeforeModifyKomi"), std::string::npos);
  factory.autoKomiMode = 0;
  // An updater of another kind than the one the search needs is refused, and the message names
  // UCTUpdatorGlobal.
  NegaMaxUpdator negaMax;
  InnerMCGoPlayerFactory other(strategies.treeSelector.get(), strategies.playSelector.get(), &negaMax);
  EXPECT_NE(other.configurationError().find("UCTUpdatorGlobal"), std::string::npos);
  // The play selector given in the tree selector's place is refused, and the message names
  // MoveSelectorGlobal.
  InnerMCGoPlayerFactory wrongPolicy(strategies.playSelector.get(), strategies.playSelector.get(),
                                     strategies.updator.get());
  EXPECT_NE(wrongPolicy.configurationError().find("MoveSelectorGlobal"), std::string::npos);
}

TEST_F(FactoryTest, CreatedPlayerSearches)
{
  factory.setUseOpeningDatabase(false);
  factory.setNbTotalSimulations(500);
  std::unique_ptr<GoPlayer> player(factory.createPlayer());
  player->setKomi(7.5);
  Goban goban(9, 9);
  // After 500 simulations on an empty 9x9 board, the move must be legal and not 0, the pass
  // location.
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_NE(move, 0);
}

} // namespace ZelkTest
