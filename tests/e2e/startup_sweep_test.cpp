// The start-up sweep: every numeric option of the player builder and of the search settings, set
// at its edges (0, negative, huge, NaN), either refuses the start-up (exit status 1, one line on
// standard error naming the option) or gives an engine that answers two genmoves which GNU Go
// accepts and then quits with status 0. The engines run one per processor the test may use, each
// with a fixed seed, one worker and a budget of 50 simulations.
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace startup_sweep_test {

namespace {

// The roads an option is read on, each a command line the option words are appended to.
enum class Road
{
  preset,    // "--9": the global triple, scheme 4 on the fast board
  classic,   // the global triple on scheme 0 (the Goban descent and the formula dispatcher)
  selector1, // "--mode gtp": the option-built MoveSelector1 with the win-rate back-up
  global,    // "--mode gtp" with the global triple and none of the presets' settings
};

// Gives the words a case starts with; sweepCases then appends the row's extra words, the fixed
// budget, seed, thread and display words, and finally the option and its value. For example,
// Road::classic starts a case with "--9 --useNewTrainOneGame 0".
std::vector<std::string> roadWords(Road road)
{
  switch (road) {
  case Road::preset:
    return {"--9"};
  case Road::classic:
    return {"--9", "--useNewTrainOneGame", "0"};
  case Road::selector1:
    return {"--mode", "gtp"};
  case Road::global:
    return {"--mode", "gtp", "--playerName", "global", "--numUpdateFormulaeMoveSelector", "16"};
  }
  // Reached only by a Road value outside the four named ones, and such a case then starts with no
  // road words.
  return {};
}

// Chooses which edge list a row is swept over when the row gives no values of its own.
enum class Kind
{
  integer,
  real
};

// Zero, a negative, and the two extremes of a 32-bit int.
const std::vector<std::string> integerEdges = {"0", "-1", "2147483647", "-2147483648"};
// Zero, a negative, a number near the top of the double range, and nan.
const std::vector<std::string> realEdges = {"0", "-1", "1e300", "nan"};

// One option swept at its edges on some roads, after the extra words (a formula that reads it).
struct Row
{
  std::string option;
  // Chooses integerEdges or realEdges, and is used only when values is empty.
  Kind kind;
  // Each road listed gives its own case for every value, so a row on two roads doubles its cases.
  std::vector<Road> roads;
  // Inserted before the fixed words and the swept option, so the setting that makes the engine
  // read the option is already on the command line.
  std::vector<std::string> extra = {};
  std::vector<std::string> values = {}; // instead of the edges of its kind
};

// The one-letter aliases keep each table row short; PC names both the preset and classic roads.
constexpr Kind I = Kind::integer, R = Kind::real;
const std::vector<Road> P = {Road::preset}, C = {Road::classic}, PC = {Road::preset, Road::classic},
                        S = {Road::selector1}, G = {Road::global};

// Built once, on the first call (a function-local static), and returned by reference. An option
// may appear in several rows with different extra words or values, and each row is swept on its
// own. For example, the two numUpdateFormulaeMoveSelector rows on PC give 4×2 + 16×2 = 40 cases.
const std::vector<Row>& sweepTable()
{
  static const std::vector<Row> rows = {
      // The global tree policy and its node priors.
      {"useDistancesByBlock", I, P},
      {"powStarCountDown", R, P},
      {"nBestSize", I, P},
      {"startCountDown", I, P},
      {"maxRandomOptimizeSelectMove", I, P, {"--optimizeSelectMove", "1"}},
      {"useBitmapNeighborhood", I, PC},
      {"avoidDeltaForRoot", I, P},
      {"deltaPow", R, P},
      {"delta", R, P},
      {"nbEqEstimator2", R, P},
      {"bias2", R, P},
      {"coefBonusAMAF", R, P},
      {"biasInAMAFCoef", R, P},
      {"powTerritoriesBonus", R, C,
       {"--useFastBoard", "0", "--useEndTerritories", "1", "--interestingMoveMode", "1000"}},
      {"movingConstantSpeed", R, P},
      {"movingConstantMode", I, P},
      {"keepBonusNbSimulations", I, P},
      {"historySizeForPrecomputed", I, P},
      {"optimizeSelectMove", I, PC},
      {"bias", R, PC},
      {"limitInterestingMoveCoef", R, P},
      {"passOnlyIfNoChoice", I, P},
      {"powForLogReplacement", R, P},
      {"interestingMoveMode", I, PC},
      {"minInterestingMoves", R, P, {"--coefInterestingMoves", "1"}},
      {"powInterestingMoves", R, P, {"--coefInterestingMoves", "1"}},
      {"coefInterestingMoves", R, P},
      {"hardLocalFirst", I, P},
      {"randomModeInTree", I, PC},
      {"nbSimulationsRandomInTree", I, PC, {"--randomModeInTree", "1"}},
      {"equivalentSimulationsForInitialization", I, PC},
      {"initiateGobanNodeUrgencyWhenAsked", I, PC},
      {"localFirst", I, PC},
      {"maxDepth", I, P},
      {"territoriesLimit", R, C, {"--useFastBoard", "0", "--useEndTerritories", "1", "--interestingMoveMode", "1000"}},
      {"initializeByGrandFather", I, PC},
      {"stopUsingGlobal", I, C},
      {"explorationParam", R, P},
      {"explorationParam2", R, P},
      {"coefParam", R, P},
      {"coefPow", R, P},
      {"numUpdateFormulaeMoveSelector", I, PC},
      {"numUpdateFormulaeMoveSelector", I, PC, {}, {"10", "11", "12", "13", "14", "15", "16", "18", "19", "20", "21",
                                                    "22", "23", "24", "25", "26"}},
      {"urgencySelectorMode", I, P},
      {"p2", R, P},
      {"useRLInitializor", I, PC},
      {"coefAmplitude", R, C, {"--useRLInitializor", "4"}},
      {"valueForSaveMove", R, P},
      {"equivalentSimulationsForInitializationForSaveMove", R, P},
      {"decDistanceSH", R, P, {"--useDistancesByBlock", "1"}},
      {"coefDistanceSH", R, P, {"--useDistancesByBlock", "1"}},
      {"powDistanceSH", R, P, {"--useDistancesByBlock", "1"}},
      // The global back-up.
      {"updateFormula", I, PC},
      {"updateFormula", I, C, {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
      {"initializeByGrandFather", I, G, {}, {"1"}},
      {"initializeByGrandFather", I, G, {"--equivalentSimulationsForInitialization", "15"}, {"1"}},
      {"treeDepthAllAtFirstLimit", I, PC},
      {"simulationDepthAllAtFirstLimit", I, PC},
      {"keepDataForCorrelations", I, PC},
      {"globalPlayerUseMemoryEconomy", I, PC},
      {"useEndTerritories", I, C, {"--useFastBoard", "0"}},
      {"useEyes", I, C, {"--useFastBoard", "0"}},
      {"keepNodesOrdered", I, PC},
      {"updatorMode", I, PC},
      {"discountBeta", R, PC},
      {"keepSequences", I, C},
      {"avoidAMAFPreventInTree", I, PC},
      {"powUpdate", R, C},
      {"alphaUpdate", R, C, {"--useFastBoard", "0", "--useEndTerritories", "1"}},
      {"coefTwice", R, C, {"--updateFormula", "2"}},
      {"coefTwice", R, C, {"--updateFormula", "8"}},
      {"coefTwice", R, C, {"--updateFormula", "11"}},
      {"coefForTerritoryScore", R, C, {"--updateFormula", "4"}},
      {"useEndTerritories", I, C, {"--useFastBoard", "0", "--updateFormula", "4"}},
      {"coefForTerritoryScore", R, C, {"--updateFormula", "8", "--coefTwice", "0.5"}},
      {"coefForTerritoryScore", R, C, {"--useFastBoard", "0", "--useEndTerritories", "1"}},
      {"coefForTerritoryScore", R, C, {"--useFastBoard", "0", "--useEndTerritories", "1"}, {"0.5", "1", "1000"}},
      {"coefForTerritoryScore", R, C, {"--updateFormula", "12"}, {"1000", "1e9", "1e300"}},
      {"betaForTerritoryScore", R, C,
       {"--useFastBoard", "0", "--useEndTerritories", "1", "--coefForTerritoryScore", "0.5"}},
      {"betaForTerritoryScore", R, C, {"--updateFormula", "12", "--coefForTerritoryScore", "1000"}},
      {"lambdaForAMAF", R, C, {"--updateFormula", "5"}},
      {"lambdaForAMAF", R, C, {"--useFastBoard", "0", "--useEndTerritories", "1"}},
      {"lambdaForAMAF2", R, C, {"--updateFormula", "3"}},
      {"lambdaForAMAF2", R, C, {"--updateFormula", "4"}},
      {"lambdaForAMAF2", R, C, {"--updateFormula", "10"}},
      {"lambdaForAMAF2", R, P, {"--numUpdateFormulaeMoveSelector", "16"}},
      {"useNewTrainOneGame", I, P},
      // Blocks, distances and the opening.
      {"blockMode", I, C, {"--cfgMode", "2"}},
      {"metaBlockMode", I, C, {"--cfgMode", "2", "--blockMode", "3"}},
      {"freeLocationSize", I, C, {"--cfgMode", "2", "--blockMode", "3"}},
      {"distance1", I, C, {"--cfgMode", "2", "--blockMode", "3"}},
      {"distance2", I, C, {"--cfgMode", "2", "--blockMode", "3"}},
      {"grDistance1", I, C, {"--cfgMode", "2", "--blockMode", "3"}},
      {"grDistance2", I, C, {"--cfgMode", "2", "--blockMode", "3"}},
      {"openingMode", I, C},
      {"openingMoveNumber", I, C, {"--openingMode", "2"}},
      {"selectorMode", I, PC},
      {"tenukiMode", I, P, {"--useDistancesByBlock", "1"}},
      {"localDatabaseModeTree", I, P},
      // The option-built MoveSelector1.
      {"p1", R, S},
      {"p2", R, S},
      {"firstPlayUrgency", R, S, {"--numUpdateFormulaeMoveSelector", "5"}},
      {"firstPlayUrgency", R, S},
      {"numUpdateFormulaeMoveSelector", I, S},
      {"numUpdateFormulaeMoveSelector", I, S, {}, {"1", "2", "3", "5", "6", "8", "10", "11", "12", "13", "14", "15",
                                                   "16", "17", "18", "19", "20"}},
      {"urgencySelectorMode", I, S},
      {"nearMode", I, S, {"--sizeNear", "1"}},
      {"sizeNear", I, S, {"--nearMode", "1"}},
      {"nearMode", I, S, {"--sizeNear", "1", "--numUpdateFormulaeMoveSelector", "17"}},
      {"sizeNear", I, S, {"--nearMode", "1", "--numUpdateFormulaeMoveSelector", "17"}},
      {"nearMode2", I, S},
      {"alphaSqrt", R, S, {"--numUpdateFormulaeMoveSelector", "5"}},
      {"firstPlayUrgencyByGrandFather", I, S},
      {"passMoveFirstPlayUrgency", R, S},
      {"logShift", R, S},
      {"invShift", R, S},
      {"randomThreshold", I, S},
      {"selectorMode", I, S},
      {"uctUpdateMode", I, S},
      {"komi2", R, S, {"--playerName", "komi"}},
      // The fixed triples.
      {"alpha", R, S, {"--playerName", "testAlpha"}},
      {"beta", R, S, {"--playerName", "testBeta"}},
      {"mixThreshold", I, S, {"--playerName", "mixSmooth"}},
      {"mixThreshold", I, S, {"--playerName", "mix"}},
      {"alpha2", R, S, {"--playerName", "power"}},
      {"relativeDepthMax", I, S, {"--playerName", "depthZelk"}},
      // The tree-search player and its factory.
      {"nbSimulationsForEachNode", I, PC},
      {"useOpeningDatabase", I, P},
      {"pondering", I, P},
      {"keepTreeIfPossible", I, P},
      {"earlyCut", I, P},
      {"earlyCutRatioFirstMove", R, P},
      {"earlyCutRatioVSSecondMove", R, P},
      {"exitTreeNbSimulations", I, PC},
      {"imitateMode", I, P},
      {"imitateMoveNumber", I, P, {"--imitateMode", "1"}},
      {"imitateOnlyAsWhite", I, P},
      {"noiseLevel", R, P},
      {"localDatabaseModePlayer", I, P},
      {"useRLEvaluator", I, C},
      {"useMCForRL", I, C},
      {"zoneMode", I, C},
      {"addKomiMax", R, P},
      {"addKomiMin", R, P},
      {"addKomiAlpha", R, P},
      {"autoKomiMode", I, P},
      {"winLimitIncreaseKomi", R, P, {"--autoKomiMode", "1"}},
      {"winLimitDecreaseKomi", R, P, {"--autoKomiMode", "1"}},
      {"autoKomiMin", I, P, {"--autoKomiMode", "1"}},
      {"autoKomiMax", I, P, {"--autoKomiMode", "1"}},
      {"iterationsBeforeModifyKomi", I, P, {"--autoKomiMode", "1"}},
      {"startSimulationMode", I, C},
      {"startSimulationNbSimulations", I, C, {"--startSimulationMode", "1"}},
      {"startSimulationNbNodes", I, C, {"--startSimulationMode", "1"}},
      {"initiateStaticAnalysisOfBoardMode", I, P},
      {"randomMode", I, PC},
      {"randomMode2", I, C},
      {"mixRandomModeRatio", I, P},
      {"mixRandomMode1", I, P, {"--mixRandomModeRatio", "2"}},
      {"mixRandomMode2", I, P, {"--mixRandomModeRatio", "2"}},
      {"thresholdRandomSwitch", I, C},
      {"thresholdSelfAtari", I, PC},
      {"thresholdEatingMove", I, C},
      {"minimumDatabaseUse", I, P},
      // Other player kinds.
      {"patternSize", I, S, {"--player", "RandomGoPlayerNear"}, {"0", "-1", "4", "19", "21", "46341", "2147483647"}},
      {"thresholdRandom", I, S, {"--player", "RandomGoPlayerNear"}},
      {"thresholdRandom", I, S, {"--player", "RandomGoPlayerNear"}, {"361", "-361", "362"}},
      {"komi", R, P},
      {"komi", R, P, {}, {"10000", "-10000", "10001"}},
      {"patternSize", I, S, {"--player", "InnerMCGoPlayer3"}, {"21", "46341"}},
      {"patternSize", I, S, {"--player", "MinimaxPlayerNearRandom"}, {"21", "46341"}},
      {"depth", I, S, {"--player", "MinimaxPlayerNearRandom"}, {"0", "-1", "723", "2147483647"}},
      // The search settings.
      {"nbThreads", I, P},
      {"useFastBoard", I, PC},
      {"innerMCGoPlayerStaticV1", I, PC},
      {"innerMCGoPlayerStaticV2", I, C},
      {"moveSelectionByUpdate", I, PC},
      {"useSequencesInTree", I, C},
      {"stackSizePerThread", I, P, {"--useNewTrainOneGame", "3"}},
      {"commonStack", I, P, {"--useNewTrainOneGame", "3"}},
      {"useLibEgoTest", I, P},
      {"movesEndWithGnugo", I, P},
      {"firstMoveFixed", I, P},
      {"nbMovesRandomAtOpening", I, P},
      {"minNumberOfSimulationsOfResign", I, P},
      {"reAllowMovesOutsideBitmapAtRoot", I, P},
      {"openingTestMode", I, P},
      {"openingTestThreshold", R, P, {"--openingTestMode", "1"}},
      {"accelerateMode", I, C},
      {"earlyStop", I, P},
      {"stopDifference", I, P, {"--earlyStop", "1"}},
      {"allowDoublePassInTree", I, PC},
      {"allAllMovesAtFirst", I, C},
      {"stopAMAFOnBigCaptures", I, PC},
      {"unlockChooseMove", I, P},
      {"usesSuperKoInTree", I, PC},
      {"useLockSafer", I, P},
      {"limitTreeSize", I, P},
      {"collectorLimitTreeSize", I, P},
      {"limitMemoryUsed", R, P},
      {"resignThreshold", R, P},
      {"securityThreads", I, P},
  };
  return rows;
}

// Keeps the option's name beside the full command line, so verdict can check that a refusal's
// error line names it.
struct Case
{
  std::vector<std::string> args; // the words after the program name
  std::string option;            // the option swept
};

// Cases come in table order, then road order, then value order, and runEngineBatch's results are
// read by the same index. For example, {"bias", R, PC} yields 2 roads × 4 real edges = 8 cases.
std::vector<Case> sweepCases()
{
  std::vector<Case> cases;
  for (const Row& row : sweepTable())
    for (Road road : row.roads)
      for (const std::string& value :
           !row.values.empty() ? row.values : row.kind == Kind::integer ? integerEdges : realEdges) {
        std::vector<std::string> args = roadWords(road);
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        // These fixed words set the 50-simulation budget, turn off seeding by time, use one thread
        // and set dontDisplay; because they come before the swept option, a row sweeping nbThreads
        // repeats that option after "--nbThreads 1".
        for (const char* word : {"--nbTotalSimulations", "50", "--srandByTime", "off", "--nbThreads", "1",
                                 "--dontDisplay", "1"})
          args.push_back(word);
        // The swept option and its value always come last on the command line.
        args.push_back("--" + row.option);
        args.push_back(value);
        cases.push_back({args, row.option});
      }
  return cases;
}

// A 9x9 position whose last move captured a stone (its point is a suicide for white); the engine
// then plays both colours.
const std::vector<std::string> fixtureMoves = {"b E5", "w D5", "b D4", "w E4", "b F4", "w C4", "b E3"};

std::string sessionInput()
{
  // The session gives three set-up commands, seven plays, two genmoves and quit, so a full
  // transcript holds 3 + 7 + 2 + 1 = 13 replies, which is the count verdict expects.
  std::string input = "boardsize 9\nclear_board\nkomi 7.5\n";
  for (const std::string& move : fixtureMoves)
    input += "play " + move + "\n";
  return input + "genmove b\ngenmove w\nquit\n";
}

// The processors this process may run on (taskset and container limits included), at least 1.
int usableProcessors()
{
  // Counts the processors in this process's affinity mask; if the call fails, the count falls back
  // to 1.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return 1;
  // The max keeps the batch at one engine or more, even if the mask counts zero.
  return std::max(1, CPU_COUNT(&set));
}

std::vector<std::string> gnugo()
{
  // Uses /usr/games/gnugo when it is executable, and otherwise the bare name gnugo.
  const std::string program = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  // The referee speaks GTP with Chinese rules, and --quiet is passed to it.
  return {program, "--mode", "gtp", "--quiet", "--chinese-rules"};
}

// Why the run is neither a refusal naming the option nor a session of two accepted genmoves ("" when
// it is one of them).
std::string verdict(const Case& c, const ZelkRun& run, GtpProcess& referee)
{
  // Blank lines are dropped first, so a trailing empty line is not counted as a second error line.
  std::vector<std::string> errLines;
  for (const std::string& line : linesOf(run.err))
    if (!line.empty())
      errLines.push_back(line);
  // Status 1 is a refusal. It passes only with nothing on standard output and exactly one
  // non-empty error line that contains the option's name.
  if (run.status == 1) {
    if (run.out != "")
      return "refused after writing on the GTP channel: " + run.out;
    if (errLines.size() != 1 || errLines[0].find(c.option) == std::string::npos)
      return "refused without one line naming the option: " + run.err;
    return "";
  }
  // Any other non-zero status is a fault, reported with the last error line. This includes -1, an
  // engine killed at the batch's time limit, and 128 + a signal.
  if (run.status != 0)
    return "status " + std::to_string(run.status) + ": " + (errLines.empty() ? "" : errLines.back());
  const std::vector<std::string> replies = gtpReplies(run.out);
  // Here setUp is 3 + 7 = 10 replies; the 13 needed are these ten, the two genmove replies and the
  // reply to quit.
  const size_t setUp = 3 + fixtureMoves.size();
  if (replies.size() != setUp + 3)
    return "transcript: " + run.out;
  // Every set-up reply must pass gtpSuccess before any move is judged.
  for (size_t i = 0; i < setUp; i++)
    if (!gtpSuccess(replies[i]))
      return "set-up answered '" + replies[i] + "'";
  // One referee serves every case, so each verdict resets its board and replays the fixture.
  // Without this, the previous case's moves would still be on the referee's board.
  for (const char* command : {"boardsize 9", "clear_board"})
    if (!gtpSuccess(referee.send(command)))
      return "the referee does not answer";
  for (const std::string& move : fixtureMoves)
    if (!gtpSuccess(referee.send("play " + move)))
      return "the referee refuses the fixture";
  // Black is checked first and white second, in the order the session asked for them.
  const char* colours[] = {"b", "w"};
  // Each move is played on the referee in turn, so white's move is judged in the position after
  // black's move.
  for (int k = 0; k < 2; k++) {
    const std::string& reply = replies[setUp + k];
    // A reply that does not begin with "= " (for example a GTP error starting with "?") is a
    // fault.
    if (reply.rfind("= ", 0) != 0)
      return std::string("genmove ") + colours[k] + " answered '" + reply + "'";
    // The move is the reply's text after "= ".
    const std::string move = reply.substr(2);
    // A resignation ends the check as a pass; any later genmove reply is then not checked.
    if (move == "resign")
      return "";
    // GNU Go's answer to play decides legality; for example, white playing on the point of the
    // captured stone is a suicide and is refused.
    const std::string check = referee.send(std::string("play ") + colours[k] + " " + move);
    if (!gtpSuccess(check))
      return std::string("genmove ") + colours[k] + " " + move + " refused by GNU Go: " + check;
  }
  // Both genmoves were answered with moves the referee accepted, or the engine resigned.
  return "";
}

} // namespace

// Every case runs as a separate engine process, as many at once as there are usable processors,
// each killed after 300 seconds. All verdicts are judged only after the whole batch has finished.
TEST(StartupSweep, EveryOptionEdgeIsRefusedByNameOrPlaysLegalMoves)
{
  const std::vector<Case> cases = sweepCases();
  const TestDirectory scratch("startup_sweep");
  std::vector<EngineJob> jobs;
  // Each job gets the same session and no stopAfter, so an engine ends by quitting, failing or
  // reaching the time limit.
  for (const Case& c : cases)
    jobs.push_back({c.args, sessionInput()});
  // runs[i] belongs to cases[i], since runEngineBatch keeps each result at its job's index.
  const std::vector<EngineRun> runs = runEngineBatch(jobs, scratch.path, usableProcessors(), 300.0);
  // Runs longer than 2 seconds are only printed for information, and they never fail the test.
  for (size_t i = 0; i < cases.size(); i++)
    if (runs[i].seconds > 2.0)
      std::printf("slow %.1f s: %s\n", runs[i].seconds, joinedWords(cases[i].args).c_str());
  // A single GNU Go referee is started after the batch and is used by every verdict in turn.
  GtpProcess referee(gnugo());
  ASSERT_TRUE(referee.started());
  int refused = 0, played = 0;
  std::ostringstream faults;
  // Cases with an empty verdict are counted as refused when the status is 1, and as played
  // otherwise, which includes resignations.
  for (size_t i = 0; i < cases.size(); i++) {
    const std::string why = verdict(cases[i], runs[i].run, referee);
    if (!why.empty())
      faults << joinedWords(cases[i].args) << "-> " << why << "\n";
    else if (runs[i].run.status == 1)
      refused++;
    else
      played++;
  }
  std::printf("%zu start-ups: %d refused, %d played\n", cases.size(), refused, played);
  // Comparing the collected text with "" makes a failure print each faulty command line next to
  // its reason.
  EXPECT_EQ(faults.str(), "");
}

} // namespace startup_sweep_test
