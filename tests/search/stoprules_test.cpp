// Stop rules of a search on hand-set root statistics, tree-size limits and the settings checks.
#include <gtest/gtest.h>

#include "search_helpers.h"

namespace ZelkTest {

namespace {

// The player's root gets children (moves on the first row) with the given visit counts; the
// root's own count is their sum.
void setRootChildren(InnerMCGoPlayer& player, const Goban& goban, const std::vector<int>& visits)
{
  // Each child is a distinct point on row 0, one per entry of visits. The root's count is written
  // only after the loop, so it equals the children's sum: {1700, 50, 100, 50, 100} gives 2000.
  GobanNode* root = player.getTree().rootNode();
  int total = 0;
  for (size_t i = 0; i < visits.size(); i++) {
    Goban child(goban);
    const Location move = goban.indexOnArray(0, int(i));
    // The move is played on a copy, so goban stays the same empty position for every child, and
    // each node is added from its own resulting board.
    child.playMoveOnGoban(move);
    GobanNode* node = player.getTree().addChildToNodeFromGoban(root, move, child);
    node->setNumberOfSimulation(visits[i]);
    total += visits[i];
  }
  root->setNumberOfSimulation(total);
}

} // namespace

// Simulation budget N = 10000 (so the used fraction is s / N); earlyCut 1000; ratios of the
// 19x19 presets (m 0.8, o 10).
TEST_F(SearchTest, EarlyCutStopsOnAnOverwhelmingMoveAtHalfOrAQuarterOfTheBudget)
{
  // These settings are static and shared by all tests, so each test sets the ones it relies on
  // before it builds its player.
  PlayerSettings::earlyCut = 1000;
  SearchSettings::earlyCutRatioFirstMove = 0.8;
  SearchSettings::earlyCutRatioVSSecondMove = 10;
  struct Case
  {
    const char* what;
    std::vector<int> visits;
    int simulations;
    bool stops;
  };
  // Tracing the first case: root 2000 is at least earlyCut 1000, the best share is 1700 / 2000 =
  // 0.85 > 0.8, and 1700 / 100 = 17 > 10. At 5001 of 10000 more than half is used. In the decided
  // pair, the lead 5000 - 4000 = 1000 beats the 100 simulations left at 9900 but not the 5000 left
  // at 5000.
  const Case cases[] = {
      {"85% and 17 times the second: soft, stops past half", {1700, 50, 100, 50, 100}, 5001, true},
      {"soft, not yet at half", {1700, 50, 100, 50, 100}, 4999, false},
      {"95% and 47 times the second: hard, stops past a quarter", {1900, 40, 60}, 2501, true},
      {"hard, not yet at a quarter", {1900, 40, 60}, 2499, false},
      {"two equal best children never cut early", {1000, 1000}, 9000, false},
      {"the lead exceeds what the rest of the budget can bring", {5000, 4000}, 9900, true},
      {"the same lead with more of the budget left", {5000, 4000}, 5000, false},
      {"past the budget", {500, 500}, 10001, true},
      {"fewer root visits than earlyCut", {600, 10, 10}, 9000, false},
  };
  PresetStrategies strategies(9);
  // Each case builds a fresh board and player, so no tree or root count carries over between
  // cases.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Goban goban(9, 9);
    auto player = strategies.player(goban);
    setRootChildren(*player, goban, test.visits);
    player->rootSimulationsAtStart = 0;
    CPUTimer stopwatch;
    // The third argument is s, the simulations done, and the fourth is the budget N of 10000.
    EXPECT_EQ(player->earlyCut(stopwatch, 100.0, test.simulations, 10000), test.stops);
  }
}

TEST_F(SearchTest, EarlyCutOffStopsOnlyWhenTheTimeIsSpent)
{
  // With earlyCut 0 the 20000 to 1 lead below is ignored, and only the time or the budget ends the
  // search.
  PlayerSettings::earlyCut = 0;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  setRootChildren(*player, goban, {20000, 1});
  CPUTimer stopwatch;
  // A budget of -1 leaves only the time, 100.0, which is not spent.
  EXPECT_FALSE(player->earlyCut(stopwatch, 100.0, 5, -1));
  EXPECT_TRUE(player->earlyCut(stopwatch, -0.01, 5, -1)) << "preparation took the whole budget";
  // Right at the budget the boundary is strict: 9999 of 10000 continues and 10001 stops.
  EXPECT_FALSE(player->earlyCut(stopwatch, 100.0, 9999, 10000));
  EXPECT_TRUE(player->earlyCut(stopwatch, 100.0, 10001, 10000));
}

// Nine by nine ratio m = 1.0: the share of the best child never exceeds it, only the decided
// rule can stop a time-budgeted search early.
TEST_F(SearchTest, EarlyCutOnNineByNineNeedsTheDecidedRule)
{
  PlayerSettings::earlyCut = 1000;
  SearchSettings::earlyCutRatioFirstMove = 1.0;
  SearchSettings::earlyCutRatioVSSecondMove = 200;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  setRootChildren(*player, goban, {100000, 1});
  CPUTimer stopwatch;
  // With the budget -1 the search is limited by time only, and 1000.0 is the time argument.
  EXPECT_FALSE(player->earlyCut(stopwatch, 1000.0, 5, -1)) << "the lead is small against the time left";
}

TEST_F(SearchTest, EarlyCutInASearchEndsItBeforeItsBudget)
{
  // The low ratios 0.3 and 1.0 with earlyCut 500 make the cut reachable in a real search of 20000
  // simulations.
  PlayerSettings::earlyCut = 500;
  SearchSettings::earlyCutRatioFirstMove = 0.3;
  SearchSettings::earlyCutRatioVSSecondMove = 1.0;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(20000);
  player->generateOneMove(goban, 0.0);
  // A stop number strictly between 0 and the budget shows that the cut, not the budget, ended the
  // search.
  EXPECT_GT(player->stopSimulationNumber, 0);
  EXPECT_LT(player->stopSimulationNumber, 20000);
  EXPECT_EQ(player->nbMovesCounted, 1);
}

// Black's eight stones on the fifth line are in atari; the only move that saves them captures the
// white stone at the right end (J6). The search sees that quickly and stops well before its budget.
TEST_F(SearchTest, EarlyCutFiresOnAPositionWithOneOverwhelmingMove)
{
  PlayerSettings::earlyCut = 1000;
  SearchSettings::earlyCutRatioFirstMove = 0.8;
  SearchSettings::earlyCutRatioVSSecondMove = 10;
  const Goban goban = boardOfDiagram({".........", "XXXXXXXXX", ".........", "OOOOOOOO.", "XXXXXXXXO",
                                      ".OOOOOOOX", ".........", "XXXXXXXXX", "........."},
                                     true);
  PresetStrategies strategies(9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(20000);
  const Location move = player->generateOneMove(goban, 0.0);
  // (3, 8) is the empty end of the white row in the diagram. Playing it takes the last liberty of
  // the white stone at (4, 8), whose other neighbours are black.
  EXPECT_EQ(move, goban.indexOnArray(3, 8));
  // The lower bound is earlyCut, since fewer root visits never cut. The upper bound is half of
  // 20000 plus one.
  EXPECT_GE(player->stopSimulationNumber, 1000);
  EXPECT_LE(player->stopSimulationNumber, 10001) << "stopped at half the budget or earlier";
}

TEST_F(SearchTest, MaxTreeSizeAcceptsFourMillionAndNoMore)
{
  InnerMCGoPlayer::setMaxTreeSize(4000000);
  EXPECT_EQ(SearchSettings::limitTreeSize, 4000000);
  // A value above the cap is refused and leaves the previous 4000000. 1000 is then accepted, so
  // small values pass unchanged.
  InnerMCGoPlayer::setMaxTreeSize(4000001);
  EXPECT_EQ(SearchSettings::limitTreeSize, 4000000);
  InnerMCGoPlayer::setMaxTreeSize(1000);
  EXPECT_EQ(SearchSettings::limitTreeSize, 1000);
}

TEST_F(SearchTest, MemoryLimitNeverStopsTheSearch)
{
  SearchSettings::limitMemoryUsed = 500;
  // Even a tree limit of 1 and 20000 simulations give false.
  SearchSettings::limitTreeSize = 1;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  for (int s : {1, 10000, 20000})
    EXPECT_FALSE(player->checkTreeSizeLimit(s));
}

TEST(SearchSettingsTest, ClampCorrectsWhatTheSearchCannotUse)
{
  struct Case
  {
    int threads, collector, threadsAfter, collectorAfter;
  };
  // The thread counts go 0 to 1 and 12 to 8. The collector limit 100 is raised to the minimum,
  // while -1, 0 and 400000 stay as given.
  for (const Case& test : {Case{0, -1, 1, -1}, Case{12, 100, 8, SearchSettings::minCollectorLimitTreeSize},
                           Case{4, 400000, 4, 400000}, Case{8, 0, 8, 0}}) {
    SearchSettings::nbThreads = test.threads;
    SearchSettings::collectorLimitTreeSize = test.collector;
    SearchSettings::clampSettings();
    EXPECT_EQ(SearchSettings::nbThreads, test.threadsAfter);
    EXPECT_EQ(SearchSettings::collectorLimitTreeSize, test.collectorAfter);
  }
}

TEST(SearchSettingsTest, ConfigurationErrorNamesTheSetting)
{
  presetSettings(1);
  SearchSettings::movesEndWithGnugo = 10000;
  SearchSettings::useSequencesInTree = 0;
  EXPECT_EQ(SearchSettings::configurationError(), "");
  // The GNU Go child player of late positions is built.
  SearchSettings::movesEndWithGnugo = 999;
  EXPECT_EQ(SearchSettings::configurationError(), "");
  struct Case
  {
    int scheme, fastBoard, libEgo;
    const char* word;
  };
  // Each invalid combination must yield a message containing the named setting. These are schemes
  // 5 and -1, schemes 2 to 4 on Goban playouts (fastBoard 0), and libEgo 1 with scheme 4.
  for (const Case& test :
       {Case{5, 3, 0, "useNewTrainOneGame"}, Case{-1, 3, 0, "useNewTrainOneGame"}, Case{4, 0, 0, "useFastBoard"},
        Case{3, 0, 0, "useFastBoard"}, Case{2, 0, 0, "useFastBoard"}, Case{4, 3, 1, "useLibEgoTest"}}) {
    SearchSettings::useNewTrainOneGame = test.scheme;
    SearchSettings::useFastBoard = test.fastBoard;
    SearchSettings::useLibEgoTest = test.libEgo;
    EXPECT_NE(SearchSettings::configurationError().find(test.word), std::string::npos) << test.word;
  }
  // The classic schemes 0 to 3 run; schemes 0 and 1 also on Goban playouts.
  for (const Case& test : {Case{0, 0, 0, ""}, Case{0, 3, 0, ""}, Case{1, 0, 0, ""}, Case{1, 3, 0, ""},
                           Case{2, 3, 0, ""}, Case{3, 3, 0, ""}}) {
    SearchSettings::useNewTrainOneGame = test.scheme;
    SearchSettings::useFastBoard = test.fastBoard;
    // This is reset because the last failing case left useLibEgoTest at 1.
    SearchSettings::useLibEgoTest = 0;
    EXPECT_EQ(SearchSettings::configurationError(), "") << "scheme " << test.scheme;
  }
  // Random opening moves (policy 10000) need nothing more.
  presetSettings(1);
  SearchSettings::movesEndWithGnugo = 10000;
  SearchSettings::nbMovesRandomAtOpening = 6;
  EXPECT_EQ(SearchSettings::configurationError(), "");
  // This is put back so later tests do not inherit random opening moves.
  SearchSettings::nbMovesRandomAtOpening = 0;
}

TEST(SearchSettingsTest, OptionsAreReadByName)
{
  std::vector<std::string> words = {"zelk", "--nbThreads", "4", "--useNewTrainOneGame", "4",
                                    "--limitTreeSize", "5000000", "--collectorLimitTreeSize", "300",
                                    "--playsAgainstHuman", "1", "--earlyCut", "10000"};
  // argv points into the strings of words, so words must outlive readOptions.
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  // Starting from 400000 makes a refused 5000000 show as an unchanged value.
  SearchSettings::limitTreeSize = 400000;
  SearchSettings::readOptions(int(argv.size()), argv.data());
  EXPECT_EQ(SearchSettings::nbThreads, 4);
  EXPECT_EQ(SearchSettings::limitTreeSize, 400000) << "above 4000000 refused";
  EXPECT_EQ(SearchSettings::collectorLimitTreeSize, 300);
  // The expected resign threshold of 0.8 comes from --playsAgainstHuman 1 alone, since no option
  // names it directly.
  EXPECT_DOUBLE_EQ(PlayerSettings::resignThreshold, 0.8);
  EXPECT_EQ(PlayerSettings::earlyCut, 10000);
  // This restores the static settings that the options changed, for the tests that follow.
  presetSettings(1);
}

} // namespace ZelkTest
