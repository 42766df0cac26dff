// Search tests: budgets, tree limits, resignation, repetitions, failed worker start, move sources.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "players/rlscoreevaluator_zk.h"
#include "search_helpers.h"
#include "selection/choosetheurgentestselector_zk.h"

namespace ZelkTest {

// One worker with a budget of 2000 simulations: the move must be legal and not a pass (0), the
// root must get more than 1000 visits, and the play selector's forbidden list must be empty once
// the search is over.
TEST_F(SearchTest, SimulationBudgetSearchReturnsLegalMove)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(2000);
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_NE(move, 0);
  EXPECT_FALSE(player->hasResigned());
  EXPECT_GT(player->getTree().rootNode()->numberOfSimulation(), 1000);
  EXPECT_EQ(player->playSelector->forbiddenMoves().size(), 0);
}

// The time rule: a search of t seconds stops once the process has used about t CPU seconds,
// whatever the number of workers. Generous bounds: this checks the rule, not speed (wall time
// depends on the machine's load and is left to the benchmark).
TEST_F(SearchTest, TimeBudgetIsRespectedInCpuTime)
{
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    // The settings are set inside the loop so that each player is built with the thread count of
    // its case.
    presetSettings(threads);
    PresetStrategies strategies(9);
    Goban goban(9, 9);
    auto player = strategies.player(goban);
    const double budget = 0.6; // 0.582 CPU seconds for the simulations
    CPUTimer cpu;
    const Location move = player->generateOneMove(goban, budget);
    const double usedCpu = cpu.getTime();
    EXPECT_TRUE(goban.isLegal(move));
    // The lower bound is 0.6 x 0.97 x 0.9 = 0.5238 CPU seconds, 10% under the simulation share;
    // the upper bound is 1.6 seconds, to allow for the set-up and the stop.
    EXPECT_GT(usedCpu, budget * 0.97 * 0.9);
    EXPECT_LT(usedCpu, budget + 1.0);
    EXPECT_GT(player->getTree().rootNode()->numberOfSimulation(), 100);
  }
}

// A move of no time and no simulation budget: 3000 simulations on the calling thread.
TEST_F(SearchTest, NoBudgetSearchesThreeThousandSimulationsOnTheCallingThread)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  const int visits = player->getTree().rootNode()->numberOfSimulation();
  // Up to 100 visits fewer than the 3000 are allowed, and one more.
  EXPECT_GE(visits, 2900);
  EXPECT_LE(visits, 3001);
}

TEST_F(SearchTest, TreeSizeLimitStopsTheSearchWithALegalMove)
{
  SearchSettings::exitTreeNbSimulations = 0;
  // A 500-node limit against a budget of 100000 simulations: the search must stop on the full
  // tree, well before the budget, so the tree stays under 600 nodes and the root under 1000
  // visits.
  SearchSettings::limitTreeSize = 500;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(100000);
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_TRUE(player->isTreeFull());
  EXPECT_LT(player->getTree().size(), 600);
  EXPECT_LT(player->getTree().rootNode()->numberOfSimulation(), 1000);
}

TEST_F(SearchTest, PruningKeepsTheTreeBelowTheCollectorLimit)
{
  SearchSettings::exitTreeNbSimulations = 0;
  // The collector limit is set at its minimum; with 25000 simulations the root must pass 20000
  // visits while the tree stays within 1100 nodes of that limit, so pruning keeps the tree small
  // rather than the search stopping, and no node may be left on the retire list.
  SearchSettings::collectorLimitTreeSize = SearchSettings::minCollectorLimitTreeSize;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(25000);
  const Location move = player->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_LT(player->getTree().size(), SearchSettings::minCollectorLimitTreeSize + 1100);
  EXPECT_GT(player->getTree().rootNode()->numberOfSimulation(), 20000);
  EXPECT_EQ(NodeRetireList::nbRetiredNodes(), 0);
}

// Black to play behind a white wall, with no stone of its own.
const std::vector<std::string> hopeless = {
    ".........",
    "OOOOOOOOO",
    ".........",
    "...O.O...",
    "OOOOOOOOO",
    ".........",
    "..O...O..",
    ".........",
    ".........",
};

TEST_F(SearchTest, HopelessPositionResignsOnlyBelowTheRootValue)
{
  // Lowered from the preset's 10000 so that a 4000-simulation search is allowed to resign at all.
  SearchSettings::minNumberOfSimulationsOfResign = 1000;
  struct Case
  {
    double threshold;
    bool resigns;
  };
  // At threshold 0.9 the hopeless root is expected to resign and answer a pass (0); at 1.01 no
  // resignation is expected, and a legal move must come back. The root value is printed when the
  // check fails.
  for (const Case& test : {Case{0.9, true}, Case{1.01, false}}) {
    SCOPED_TRACE(test.threshold);
    PlayerSettings::resignThreshold = test.threshold;
    const Goban goban = boardOfDiagram(hopeless, true);
    PresetStrategies strategies(9);
    auto player = strategies.player(goban);
    player->setNbTotalSimulations(4000);
    const Location move = player->generateOneMove(goban, 0.0);
    EXPECT_EQ(player->hasResigned(), test.resigns) << player->getRootValue(goban, player->mainSequence);
    if (test.resigns)
      EXPECT_EQ(move, 0);
    else
      EXPECT_TRUE(goban.isLegal(move));
  }
}

TEST_F(SearchTest, RootVisitedTooLittleNeverResigns)
{
  PlayerSettings::resignThreshold = 0.6;
  // The threshold is lower than in the test above, but 1000 simulations fall short of the 10000
  // needed before resigning, so no resignation is expected.
  SearchSettings::minNumberOfSimulationsOfResign = 10000;
  const Goban goban = boardOfDiagram(hopeless, true);
  PresetStrategies strategies(9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(1000);
  player->generateOneMove(goban, 0.0);
  EXPECT_FALSE(player->hasResigned());
}

// Whatever the search prefers, the answer never recreates a position of the game: the positions
// after the first answers are put in the history one after the other.
TEST_F(SearchTest, NoMoveRecreatesAnEarlierPosition)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  // A black stone first, so every round asks for white's answer in the same position.
  goban.playMoveOnGoban(goban.indexOnArray(4, 4));
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(1500);
  std::vector<Location> refused;
  for (int round = 0; round < 4; round++) {
    const Location move = player->generateOneMove(goban, 0.0);
    ASSERT_TRUE(goban.isLegal(move));
    ASSERT_NE(move, 0);
    Goban after(goban);
    after.playMoveOnGoban(move);
    EXPECT_FALSE(player->isInHistory(after));
    for (Location earlier : refused)
      EXPECT_NE(move, earlier);
    EXPECT_EQ(player->playSelector->forbiddenMoves().size(), 0);
    refused.push_back(move);
    // Marking the position after this answer as seen makes the same move a repetition in the next
    // round, so each round must find a move not yet in `refused`, and the forbidden list must be
    // empty after each search.
    player->historyKeys[GoPlayer::historyKeyOf(after)] = 1;
  }
}

TEST_F(SearchTest, NoUsefulMoveLeftPasses)
{
  // Every empty point is an own eye of black.
  const Goban goban = boardOfDiagram({".X.X.", "XXXXX", "X.X.X", "XXXXX", ".X.X."}, true);
  PresetStrategies strategies(5);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(200);
  // Every empty point of this 5x5 board is a black eye, so there is no useful move: the answer
  // must be a pass (0), without resigning.
  ASSERT_TRUE(goban.noMoreUsefulMove());
  EXPECT_EQ(player->generateOneMove(goban, 0.0), 0);
  EXPECT_FALSE(player->hasResigned());
}

TEST_F(SearchTest, MasterWorkerThatCannotStartFailsTheSearchCleanly)
{
  presetSettings(4);
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(5000);
  // Index 0 makes thread creation fail for the master worker: selfTrainMultithreads reports
  // failure, and the next generateOneMove is expected to return a legal move with 0 root visits
  // and both stopThinking and searchStarted false.
  InnerMCGoPlayer::failThreadCreationForTest = 0;
  EXPECT_FALSE(player->selfTrainMultithreads(goban, 1000000000, 0.0));
  const Location move = player->generateOneMove(goban, 0.0);
  // Reset to -1 before the checks, so no later test sees a failing thread creation.
  InnerMCGoPlayer::failThreadCreationForTest = -1;
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_EQ(player->getTree().rootNode()->numberOfSimulation(), 0);
  EXPECT_FALSE(player->stopThinking.load());
  EXPECT_FALSE(player->searchStarted.load());
}

TEST_F(SearchTest, AnotherWorkerThatCannotStartLeavesTheSearchToTheOthers)
{
  presetSettings(4);
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(2000);
  // Worker 2 of 4 fails to start; the other workers are still expected to reach the whole budget
  // of 2000 simulations.
  InnerMCGoPlayer::failThreadCreationForTest = 2;
  const Location move = player->generateOneMove(goban, 0.0);
  InnerMCGoPlayer::failThreadCreationForTest = -1;
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_GE(player->getTree().rootNode()->numberOfSimulation(), 2000);
}

// Each worker's playout stamps grow by 3 per playout, so a worker that never simulated keeps 0.
TEST_F(SearchTest, FewerFreePointsThanSecurityThreadsLeaveTheSearchToOneWorker)
{
  struct Case
  {
    int securityThreads; // the empty 9x9 board has 81 free points
    bool othersSimulate;
  };
  // With 0 security threads all four workers simulate; with 82, more than the 81 free points, only
  // worker 0 is expected to simulate, so the stamps of workers 1 to 3 stay at 0.
  for (const Case& c : {Case{0, true}, Case{82, false}}) {
    SCOPED_TRACE(c.securityThreads);
    presetSettings(4);
    PlayerSettings::securityThreads = c.securityThreads;
    PresetStrategies strategies(9);
    Goban goban(9, 9);
    auto player = strategies.player(goban);
    player->setNbTotalSimulations(5000);
    EXPECT_TRUE(goban.isLegal(player->generateOneMove(goban, 0.0)));
    EXPECT_GT(player->playoutFirstPlayed[0][0], 0);
    int othersStamps = 0;
    for (int t = 1; t < 4; t++)
      othersStamps += player->playoutFirstPlayed[t][0];
    EXPECT_EQ(othersStamps > 0, c.othersSimulate);
  }
  PlayerSettings::securityThreads = 0;
}

namespace {
// The static count of living instances shows whether the player deleted an evaluator; evaluate
// always returns 0.5.
struct CountedEvaluator : ScoreEvaluator
{
  static inline int alive = 0;
  CountedEvaluator() { alive++; }
  ~CountedEvaluator() override { alive--; }
  double evaluate(const Goban&, double*, double) override { return 0.5; }
};
} // namespace

TEST_F(SearchTest, ScoreEvaluatorIsDeletedOnlyWhenOwned)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  CountedEvaluator shared;
  {
    auto player = strategies.player(goban);
    // Ownership flag 0: the player must not delete the evaluator, which lives on this test's
    // stack.
    player->setScoreEvaluator(&shared, 0);
  }
  EXPECT_EQ(CountedEvaluator::alive, 1) << "a shared evaluator outlives the player";
  {
    auto player = strategies.player(goban);
    player->setScoreEvaluator(new CountedEvaluator, 1);
    player->setScoreEvaluator(new CountedEvaluator, 1); // the owned one it replaces goes
    // Two alive: the shared one and the second owned one, the first owned one having gone when it
    // was replaced.
    EXPECT_EQ(CountedEvaluator::alive, 2);
  }
  EXPECT_EQ(CountedEvaluator::alive, 1) << "an owned evaluator goes with the player";
}

TEST_F(SearchTest, KeptTreeReusesTheStatisticsOfTheNewRoot)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setKeepTreeIfPossible(1);
  player->setNbTotalSimulations(3000);
  const Location move = player->generateOneMove(goban, 0.0);
  goban.playMoveOnGoban(move);
  GobanNode* child = player->getTree().findNode(goban);
  ASSERT_NE(child, nullptr);
  const int visits = child->numberOfSimulation();
  player->setNbTotalSimulations(0);
  // With a budget of 0 the call runs no simulation, so a kept tree must make the child found for
  // the new position the root, with the visit count it had after the search.
  player->initiateSelfTrain(goban, player->mainSequence, 1.0);
  EXPECT_EQ(player->getTree().rootNode(), child);
  EXPECT_EQ(child->numberOfSimulation(), visits);
}

// ===== Move sources before the search ========================================================

TEST_F(SearchTest, MirrorModeAnswersThePointSymmetricMove)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  // Mode 1 answers the point symmetric through the centre: (r, c) gives (8 - r, 8 - c) on 9x9. On
  // the empty board that is the centre (4,4) itself, and white's (2,6) gets (6,2).
  player->setImitateMode(1, 40);
  Location move = 0;
  ASSERT_TRUE(player->imitateMove(goban, move));
  EXPECT_EQ(move, goban.indexOnArray(4, 4));
  goban.playMoveOnGoban(move);
  goban.playMoveOnGoban(goban.indexOnArray(2, 6));
  ASSERT_TRUE(player->imitateMove(goban, move));
  EXPECT_EQ(move, goban.indexOnArray(6, 2));
  // After a pass there is no mirror point: the mode stays off for the rest of the game.
  goban.playMoveOnGoban(move);
  goban.playMoveOnGoban(0);
  EXPECT_FALSE(player->imitateMove(goban, move));
  goban.playMoveOnGoban(goban.indexOnArray(0, 0));
  goban.playMoveOnGoban(goban.indexOnArray(1, 0));
  // Moves on points again, after the pass, still get no mirror answer.
  EXPECT_FALSE(player->imitateMove(goban, move));
}

TEST_F(SearchTest, MirrorModeIsSkippedForTheColourNotAsked)
{
  SearchSettings::imitateOnlyAsWhite = 1;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setImitateMode(1, 40);
  player->setNbTotalSimulations(300);
  const Location move = player->generateOneMove(goban, 0.0);
  // Only white is asked to imitate, and black plays first on the empty board, so imitateActive
  // must stay false and the search gives a legal move.
  EXPECT_FALSE(player->imitateActive) << "no mirror attempt for black";
  EXPECT_TRUE(goban.isLegal(move));
}

// ===== Komi ===================================================================================

TEST_F(SearchTest, KomiModifierSlidesWithTheFreePointsAndTurnsWithTheSide)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->addKomiMax = 4.0;
  player->addKomiMin = 1.0;
  player->initiateKomiModifier(goban);
  EXPECT_DOUBLE_EQ(player->komiModifier, 4.0);
  goban.playMoveOnGoban(goban.indexOnArray(4, 4));
  player->initiateKomiModifier(goban);
  // On the empty board all 81 points are free, giving the maximum 4.0. After one stone 80 are free
  // and white plays: 1 + 3 x 80/81, about 3.963, slides between the minimum 1 and the maximum 4,
  // then the sign turns for white.
  EXPECT_DOUBLE_EQ(player->komiModifier, -(3.0 * 80.0 / 81.0 + 1.0));
  EXPECT_DOUBLE_EQ(player->effectiveKomi(), 7.5 + player->komiModifier);
}

TEST_F(SearchTest, AutomaticKomiChoosesTheMarginReachedByEnoughResults)
{
  struct Case
  {
    double margin;
    bool blackToPlay;
    double modifier;
  };
  const Case cases[] = {
      {12.0, true, 10.0},  // above the histogram: the top margin
      {12.0, false, -10.0},
      {3.0, true, 3.0},    // bin 4 is the first from the top whose running share exceeds 0.7
      {-5.0, true, 0.0},   // all below: autoKomiMin
      {10.0, true, 10.0},  // a margin equal to autoKomiMax is in the last bin
  };
  PresetStrategies strategies(9);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.margin);
    Goban goban(9, 9);
    if (!test.blackToPlay)
      goban.playMoveOnGoban(0);
    auto player = strategies.player(goban);
    player->setAutoKomi(1, 0.7, 0.3, 0, 10, 100);
    player->initiateKomiModifier(goban);
    // The margin is for the side to play: margin 12 with white to play gives score 7.5 - 12 =
    // -4.5, and the expected modifier is -10 instead of 10.
    const double score = test.blackToPlay ? 7.5 + test.margin : 7.5 - test.margin;
    for (int i = 0; i < 99; i++)
      player->updateAutoKomi(goban, score);
    EXPECT_EQ(player->autoKomiModifier.load(), 0.0) << "no decision before 100 results";
    player->updateAutoKomi(goban, score);
    EXPECT_DOUBLE_EQ(player->autoKomiModifier.load(), test.modifier);
  }
}

TEST_F(SearchTest, AutomaticKomiOffKeepsTheModifierAtZero)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->initiateKomiModifier(goban);
  // setAutoKomi is never called, so 200 results at score 50 leave the modifier at 0 and collect no
  // score distribution.
  for (int i = 0; i < 200; i++)
    player->updateAutoKomi(goban, 50.0);
  EXPECT_EQ(player->autoKomiModifier.load(), 0.0);
  EXPECT_TRUE(player->scoreDistributionSum.empty());
}

// ===== Player object ==========================================================================

TEST_F(SearchTest, BoardSizeAndRandomModeResetTheTree)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(500);
  player->generateOneMove(goban, 0.0);
  GobanNode* root = player->getTree().rootNode();
  const int visits = root->numberOfSimulation();
  // The same size 9 keeps the tree, its root and its visits; setRandomMode then resets the tree to
  // a single initiated root.
  player->setBoardSize(9);
  EXPECT_EQ(player->getTree().rootNode(), root);
  EXPECT_EQ(root->numberOfSimulation(), visits);
  player->setRandomMode(7, goban);
  EXPECT_EQ(player->getRandomMode(), 7);
  EXPECT_EQ(player->getTree().size(), 1);
  EXPECT_TRUE(player->getTree().rootNode()->isInitiated());
}

TEST_F(SearchTest, ValueQueriesOfPositions)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(500);
  player->generateOneMove(goban, 0.0);
  double sum = -1;
  int visits = -1;
  Goban absent(9, 9);
  absent.playMoveOnGoban(absent.indexOnArray(0, 0));
  absent.playMoveOnGoban(absent.indexOnArray(0, 1));
  absent.playMoveOnGoban(absent.indexOnArray(0, 2));
  // The three-stone position is expected absent from the tree: the call returns false and leaves
  // sum and visits at their -1.
  EXPECT_FALSE(player->getValueAndNbSimulations(absent.getGobanKey(), sum, visits));
  EXPECT_EQ(sum, -1);
  EXPECT_EQ(visits, -1);
  ASSERT_TRUE(player->getValueAndNbSimulations(goban.getGobanKey(), sum, visits));
  EXPECT_EQ(visits, player->getTree().rootNode()->numberOfSimulation());
  int n = -1;
  // For a position the tree does not hold, the value is 0 with 0 visits; for the root it is sum /
  // visits from the query above.
  EXPECT_EQ(player->getValueOfPosition(absent, n), 0.0);
  EXPECT_EQ(n, 0);
  const double value = player->getValueOfPosition(goban, n);
  EXPECT_EQ(n, visits);
  EXPECT_NEAR(value, sum / visits, 1e-6);
}

TEST_F(SearchTest, SetGobanZeroesTheGameStatistics)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->timeUsedTotal = 3;
  player->nbMovesCounted = 2;
  player->simulationsTotal = 100;
  // The -1 argument is passed with these three game statistics set non-zero; the call must zero
  // all three.
  player->setGoban(goban, -1);
  EXPECT_EQ(player->timeUsedTotal, 0);
  EXPECT_EQ(player->nbMovesCounted, 0);
  EXPECT_EQ(player->simulationsTotal, 0);
}

TEST_F(SearchTest, CloneHasItsOwnStrategiesAndTheSameSettings)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(1234);
  player->setImitateMode(2, 30);
  std::unique_ptr<GoPlayer> copy(player->clone());
  auto* clone = dynamic_cast<InnerMCGoPlayer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  // The clone must have its own tree selector and updator, wired together as the original's are,
  // while the budget of 1234, imitate mode 2 and the name are carried over.
  EXPECT_NE(clone->treeSelector, player->treeSelector);
  EXPECT_NE(clone->treeUpdator, player->treeUpdator);
  EXPECT_EQ(clone->treeSelector->treeUpdator, clone->treeUpdator);
  EXPECT_EQ(clone->nbTotalSimulations, 1234);
  EXPECT_EQ(clone->imitateMode, 2);
  EXPECT_EQ(clone->getName(), "Zelk");
}

TEST_F(SearchTest, CloneOfAPlayerThatHasNotPlayedKeepsTheBoardSize)
{
  // A 19x19 player before its first move: the copy's tree is 19x19 too, and the node size of
  // every tree stays that of the board in use.
  startUp(19);
  PresetStrategies strategies(19);
  Goban goban(19, 19);
  auto player = strategies.player(goban);
  std::unique_ptr<GoPlayer> copy(player->clone());
  auto* clone = dynamic_cast<InnerMCGoPlayer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->boardSize, 19);
  EXPECT_EQ(GobanNode::height, 19);
  // The low five bits of the root key's first word are expected to hold 19, the board size in use.
  EXPECT_EQ(clone->getTree().rootNode()->gobanKey()[0] & 31, 19u);
  clone->setNbTotalSimulations(300);
  const Location move = clone->generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
}

TEST_F(SearchTest, NullUpdatorGetsTheDefaultBackUp)
{
  PresetStrategies strategies(9);
  SearchSettings::useNewTrainOneGame = 0; // the Goban road of node initiation
  Goban goban(9, 9);
  // A null updator: the player must build a NegaMaxUpdator and give it to the tree selector too.
  InnerMCGoPlayer player(goban, strategies.treeSelector.get(), strategies.playSelector.get(), nullptr, 7.5);
  EXPECT_NE(dynamic_cast<NegaMaxUpdator*>(player.treeUpdator), nullptr);
  EXPECT_EQ(player.treeSelector->treeUpdator, player.treeUpdator);
}

} // namespace ZelkTest

namespace ZelkTest {

// A player given no strategy gets the defaults: it is built (its root initialised on the board),
// though its tree selector cannot descend.
TEST_F(SearchTest, NullStrategiesGetTheDefaults)
{
  // Both scheme 4 and scheme 0 must give the same defaults with null strategies: an initiated root
  // whose centre urgency is 10000 and no reinforcement-learning evaluator. presetSettings(1) puts
  // scheme 4 back afterwards.
  for (int scheme : {4, 0}) {
    SCOPED_TRACE(scheme);
    SearchSettings::useNewTrainOneGame = scheme;
    Goban goban(9, 9);
    InnerMCGoPlayer player(goban, nullptr, nullptr, nullptr, 7.5);
    EXPECT_TRUE(dynamic_cast<ChooseAccordingToUrgencySelector*>(player.treeSelector));
    EXPECT_TRUE(dynamic_cast<ChooseTheUrgentestSelector*>(player.playSelector));
    EXPECT_TRUE(dynamic_cast<NegaMaxUpdator*>(player.treeUpdator));
    EXPECT_EQ(player.treeSelector->treeUpdator, player.treeUpdator);
    EXPECT_TRUE(player.getTree().rootNode()->isInitiated());
    EXPECT_FLOAT_EQ(player.getTree().rootNode()->nodeUrgency()[goban.indexOnArray(4, 4)], 10000.0f);
    EXPECT_EQ(player.getRlScoreEvaluator(), nullptr);
  }
  presetSettings(1);
}

TEST_F(SearchTest, TheReinforcementLearningPriorsOfTheGlobalPolicy)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  EXPECT_EQ(strategies.player(goban)->getRlScoreEvaluator(), nullptr); // heuristic priors
  RlScoreEvaluator stub(nullptr, 0, 0, false, 1.0);
  // The stub becomes the global selector's prior evaluator, and the player must report it through
  // getRlScoreEvaluator.
  strategies.treeSelector->priorEvaluator = &stub;
  strategies.treeSelector->equivalentSimulationsForInitialization = 0; // the stub values no move
  EXPECT_EQ(strategies.player(goban)->getRlScoreEvaluator(), &stub);
}

} // namespace ZelkTest

namespace ZelkTest {

// Lock modes without a lock around selection: a worker that finds another one choosing in a node
// values the node's statistics, whatever the node's cached choice, and leaves that cache alone.
// Here the cache holds A9 (a child won once in five), while E5 has won 9 of its 10 AMAF games.
TEST_F(SearchTest, AWorkerFindingAChoiceUnderWayValuesTheNodeItself)
{
  PresetStrategies strategies(9);
  const Goban goban(9, 9);
  auto player = strategies.player(goban);
  MoveSelectorGlobal* selector = strategies.treeSelector.get();
  const Location edge = goban.indexOnArray(0, 0), centre = goban.indexOnArray(4, 4);
  const int cells = 11 * 11;
  for (const int formula : {15, 16, 17}) {
    SCOPED_TRACE("formula " + std::to_string(formula));
    selector->numUpdateFormulaeMoveSelector = formula;
    // The key words 7000 + formula and 7100 + formula keep the node and its child different in
    // each round of the loop.
    GobanNode* node = GobanNode::create({9u | 9u << 5, 7000u + unsigned(formula), 0x10cu, 0, 0, 0});
    node->allocateChildArrays();
    for (int i = 0; i < cells; i++)
      node->nodeUrgency()[i] = 0;
    // Three leading values, then one per cell of the 11 x 11 array, so the centre's AMAF sum sits
    // at 3 + centre: 10 for its 10 AMAF games.
    node->growValueArray(3 + cells);
    node->setNumberOfSimulation(30);
    GobanNode* child = GobanNode::create({9u | 9u << 5, 7100u + unsigned(formula), 0xc41du, 0, 0, 0});
    node->addChild(edge, child);
    child->setNumberOfSimulation(5);
    // 4 wins of 5 for the side to play at the child means 1 of 5 for the side choosing at the
    // node, so the edge looks poor next to the centre's 9 of 10.
    child->setValueAt(1, 4.0f); // 4 of 5 for the side to play at the child
    node->nodeUrgency().store(centre, 9.0f);
    node->setValueAt(3 + centre, 10.0f);
    const int cached = GobanNode::getNextInfo(edge, 0);
    node->nextInfo.store(cached);
    node->upToDate.store(true);
    const int nBest = node->nBestCount(), countDown = node->countDown.load();

    std::promise<void> held, release;
    // The holder thread keeps the node's mutex until `release` is set; waiting on `held` makes
    // sure the lock is taken before the worker chooses.
    std::thread holder([&] {
      std::lock_guard<std::mutex> lock(node->mutex());
      held.set_value();
      release.get_future().wait();
    });
    held.get_future().wait();
    // Preset to 5 so that the -1 written for a move without a child node is seen.
    int childIndex = 5;
    // With the mutex held by another thread, the worker must answer from the statistics (the
    // centre) and leave the cached choice, upToDate flag, nBest count and countdown as they were.
    EXPECT_EQ(player->chooseWithoutWaiting(selector, node, goban, childIndex), centre);
    EXPECT_EQ(childIndex, -1);
    EXPECT_EQ(node->nextInfo.load(), cached);
    EXPECT_TRUE(node->upToDate.load());
    EXPECT_EQ(node->nBestCount(), nBest);
    EXPECT_EQ(node->countDown.load(), countDown);
    release.set_value();
    holder.join();

    // With the mutex free the worker chooses as one worker alone: the cache holds until a back-up.
    EXPECT_EQ(player->chooseWithoutWaiting(selector, node, goban, childIndex), edge);
    EXPECT_EQ(childIndex, 0);
  }
  selector->numUpdateFormulaeMoveSelector = 17;
}

} // namespace ZelkTest
