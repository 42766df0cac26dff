// The start-up check: the presets run in this build; settings that select parts it does not hold,
// or values out of range, are refused with a text naming the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandline_fixture.h"
#include "frontend/goexperimentsstartup_zk.h"

using namespace Zelk;

namespace {

using testing_startup::check;

} // namespace

TEST(StartupCheck, TheBoardSizePresetsAndTheirTuningsRun)
{
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--9"},
           {"--13"},
           {"--19"},
           {"--mode", "gtp", "--9"},
           {"--mode", "gtp", "--defaultNew9"},
           {"--mode", "gtp", "--defaultNew19"},
           {"--9", "--nbThreads", "8", "--selectorMode", "0", "--player", "InnerMCGoPlayer"},
           {"--19", "--updatorMode", "1", "--historySizeForPrecomputed", "1", "--gobanSize", "3"},
           // The reinforcement-learning stub as prior evaluator, when no priors are asked.
           {"--9", "--useRLInitializor", "1", "--equivalentSimulationsForInitialization", "0"},
           // The other descent formulas and the widening of node bitmaps.
           {"--9", "--numUpdateFormulaeMoveSelector", "15"},
           {"--9", "--numUpdateFormulaeMoveSelector", "16"},
           {"--9", "--useBitmapNeighborhood", "1", "--localFirst", "100"},
           // The classic schemes beside the presets' asynchronous one.
           {"--9", "--useNewTrainOneGame", "1"},
           {"--9", "--useNewTrainOneGame", "2"},
           {"--13", "--useNewTrainOneGame", "3"},
           {"--13", "--useNewTrainOneGame", "1", "--updateFormula", "0", "--useFastBoard", "0"},
           {"--9", "--useNewTrainOneGame", "3", "--useSequencesInTree", "1", "--noiseLevel", "0.5"},
           {"--9", "--mixRandomModeRatio", "3", "--mixRandomMode1", "2015445", "--mixRandomMode2", "1"},
           {"--9", "--correlatedMode", "on", "--startSimulationMode", "-2"},
           // The classic back-up formulas under scheme 0, with tree stamps as the presets set them.
           {"--9", "--useNewTrainOneGame", "0"},
           {"--mode", "gtp", "--default19"},
           {"--9", "--useNewTrainOneGame", "0", "--updateFormula", "7", "--numUpdateFormulaeMoveSelector", "19"},
           {"--9", "--useNewTrainOneGame", "0", "--updateFormula", "12", "--unlockChooseMove", "1"},
           // The presets' scheme runs no territory back-up, which alone reads the territory share.
           {"--9", "--useEndTerritories", "1", "--coefForTerritoryScore", "100"},
           // The smallest playout thresholds that leave moves to play.
           {"--9", "--thresholdSelfAtari", "1", "--random200Iterations", "1"},
           {"--mode", "gtp", "--stopDifference", "-1"},
           {"--mode", "gtp", "--earlyStop", "1", "--stopDifference", "0"}}) {
    std::string shown;
    for (const std::string& w : words)
      shown += w + " ";
    EXPECT_EQ(check(words), "") << shown;
  }
}

TEST(StartupCheck, RefusalsNameTheOption)
{
  struct Case
  {
    std::vector<std::string> words;
    const char* option;
  };
  const Case cases[] = {
      {{"--9", "--selectorMode", "1"}, "selectorMode"}, // needs square sums the global back-up lacks
      {{"--9", "--selectorMode", "3"}, "selectorMode"},
      {{"--9", "--useRLInitializor", "5"}, "useRLInitializor"}, // node priors need heuristic mode 10
      {{"--9", "--nbSimulationsForEachNode", "2"}, "nbSimulationsForEachNode"},
      {{"--9", "--mixRandomModeRatio", "2", "--mixRandomMode2", "202"}, "mixRandomMode2"},
      {{"--9", "--mixRandomModeRatio", "2", "--mixRandomMode1", "201"}, "mixRandomMode1"},
      {{"--9", "--correlatedMode", "on", "--fastRand", "0", "--nbThreads", "2"}, "correlatedMode"},
      {{"--13", "--useNewTrainOneGame", "1"}, "updateFormula"},
      {{"--19", "--useNewTrainOneGame", "1"}, "updateFormula"},
      // The classic back-up formulas: what each needs beside it.
      {{"--9", "--updateFormula", "13"}, "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "0", "--updateFormula", "8", "--useFastBoard", "0"}, "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "0", "--updateFormula", "9", "--useFastBoard", "0"}, "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "0", "--updateFormula", "3", "--useEyes", "1"}, "useEyes"},
      {{"--9", "--useNewTrainOneGame", "0", "--updateFormula", "7"}, "updateFormula"},
      // Formula 4 under the territory back-up, which gives it no tree policy; the share of the
      // territory estimate, which only that back-up reads.
      {{"--mode", "gtp", "--playerName", "global", "--numUpdateFormulaeMoveSelector", "16", "--useNewTrainOneGame",
        "0", "--updateFormula", "4", "--coefForTerritoryScore", "100", "--useEndTerritories", "10"},
       "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "0", "--useFastBoard", "0", "--updateFormula", "4", "--useEyes", "1"},
       "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "0", "--useFastBoard", "0", "--useEndTerritories", "1",
        "--coefForTerritoryScore", "2"},
       "coefForTerritoryScore"},
      {{"--9", "--useNewTrainOneGame", "3", "--updateFormula", "2"}, "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "2", "--updateFormula", "1"}, "updateFormula"},
      {{"--9", "--useNewTrainOneGame", "3", "--useEyes", "1"}, "useEyes"},
      {{"--9", "--useNewTrainOneGame", "1", "--useEndTerritories", "1"}, "useEndTerritories"},
      {{"--9", "--useNewTrainOneGame", "3", "--globalPlayerUseMemoryEconomy", "0"}, "globalPlayerUseMemoryEconomy"},
      {{"--9", "--useNewTrainOneGame", "2", "--avoidAMAFPreventInTree", "0"}, "avoidAMAFPreventInTree"},
      {{"--9", "--useNewTrainOneGame", "1", "--updatorMode", "0"}, "updatorMode"},
      {{"--9", "--useNewTrainOneGame", "3", "--coefInterestingMoves", "1"}, "coefInterestingMoves"},
      {{"--9", "--useNewTrainOneGame", "1", "--useFastBoard", "0", "--coefInterestingMoves", "1"},
       "coefInterestingMoves"},
      {{"--9", "--fillRangeFirstMode", "1"}, "fillRangeFirstMode"},
      {{"--9", "--useRLEvaluator", "1"}, "useRLEvaluator"},
      {{"--9", "--numUpdateFormulaeMoveSelector", "14"}, "numUpdateFormulaeMoveSelector"},
      {{"--9", "--localFirst", "100"}, "localFirst"}, // tests the node bitmaps of useBitmapNeighborhood
      {{"--9", "--updateFormula", "2"}, "updateFormula"},
      {{"--9", "--updatorMode", "0"}, "updatorMode"}, // the asynchronous back-up needs mode 1
      // Node initialisation settings of every tree policy.
      {{"--9", "--openingMode", "3"}, "openingMode"},
      {{"--9", "--blockMode", "4"}, "blockMode"},
      {{"--9", "--metaBlockMode", "7"}, "metaBlockMode"},
      {{"--9", "--blockMode", "1"}, "blockMode"}, // the block modes are not on the fast board
      // The research triples: what MoveSelector1 cannot run, then the scheme it needs.
      {{"--mode", "gtp", "--urgencySelectorMode", "1"}, "urgencySelectorMode"},
      {{"--mode", "gtp", "--urgencySelectorMode", "6"}, "urgencySelectorMode"},
      {{"--mode", "gtp", "--p1", "-0.5"}, "p1"},
      {{"--mode", "gtp", "--alphaSqrt", "-1"}, "alphaSqrt"},
      {{"--mode", "gtp", "--numUpdateFormulaeMoveSelector", "7"}, "numUpdateFormulaeMoveSelector"},
      {{"--mode", "gtp", "--selectorMode", "4"}, "selectorMode"},
      {{"--9", "--playerName", "Zelk"}, "playerName"},
      {{"--9", "--playerName", "power"}, "playerName"},
      {{"--9", "--playerName", "testBeta"}, "playerName"},
      {{"--mode", "gtp", "--playerName", "mixSmooth"}, "mixThreshold"}, // the default -1
      {{"--mode", "gtp", "--playerName", "mixSmooth", "--mixThreshold", "0"}, "mixThreshold"},
      // Evaluators.
      {{"--mode", "gtp", "--playerName", "opening1", "--zoneMode", "1"}, "zoneMode"},
      {{"--mode", "gtp", "--zoneMode", "7"}, "zoneMode"},
      {{"--mode", "gtp", "--zoneMode", "2", "--zoneScoreBlockMode", "4"}, "zoneScoreBlockMode"},
      {{"--mode", "gtp", "--zoneMode", "2", "--cfgMode", "1"}, "zoneMode"},
      {{"--9", "--zoneMode", "3"}, "zoneMode"}, // the fast-board playout reads no evaluator
      {{"--mode", "gtp", "--rlgoVariable0", "alpha", "--rlgoVariable1", "beta", "--rlgoValue0", "1"},
       "rlgoVariable1"},
      // Playout settings under which every playout ends at its first move.
      {{"--9", "--thresholdSelfAtari", "0"}, "thresholdSelfAtari"},
      {{"--mode", "gtp", "--player", "RandomGoPlayer", "--thresholdSelfAtari", "-1"}, "thresholdSelfAtari"},
      {{"--9", "--random200Iterations", "0"}, "random200Iterations"},
      {{"--mode", "gtp", "--earlyStop", "1", "--stopDifference", "-1"}, "stopDifference"},
  };
  for (const Case& c : cases) {
    // The shared form, the option first (for a combination, the one that makes it unsound).
    const std::string why = check(c.words);
    EXPECT_EQ(why.rfind("option " + std::string(c.option) + ": ", 0), 0u) << c.option << ": '" << why << "'";
  }
}

// A number option whose value is not wholly a number ends the start-up at its look-up, with the
// one line of the other refusals: the check's own options, a player kind's, and the cluster's
// while the cluster is off.
TEST(StartupCheckDeathTest, ValuesThatAreNotNumbersEndTheCheck)
{
  struct Case
  {
    std::vector<std::string> words;
    const char* line; // the start of the line on standard error
  };
  const Case cases[] = {
      {{"--9", "--noiseLevel", "nan"}, "zelk: option noiseLevel: must be a finite number, not 'nan'"},
      {{"--9", "--childEngineTimeout", "nan"}, "zelk: option childEngineTimeout: must be a finite number"},
      {{"--9", "--nbThreads", "four"}, "zelk: option nbThreads: must be a whole number, not 'four'"},
      {{"--mode", "gtp", "--player", "MinimaxPlayerRandom", "--depth", "2x"}, "zelk: option depth: must be a whole"},
      {{"--9", "--serverPort", "text"}, "zelk: option serverPort: must be a whole number, not 'text'"},
      {{"--9", "--masterSilence", "10s"}, "zelk: option masterSilence: must be a number, not '10s'"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(check(c.words), ::testing::ExitedWithCode(1), std::string("^") + c.line) << c.line;
}

// The values beside them start.
TEST(StartupCheck, NumbersInEveryFormTheyHadStart)
{
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--9", "--nbThreads", "4"},
           {"--9", "--nbThreads", "4.0"},
           {"--9", "--komi", "-0.5", "--time", "5"},
           {"--9", "--komi", "6.5", "--time", ".5"},
           {"--9", "--serverPort", "7000", "--masterSilence", "10"}}) {
    std::string shown;
    for (const std::string& w : words)
      shown += w + " ";
    EXPECT_EQ(check(words), "") << shown;
  }
}
