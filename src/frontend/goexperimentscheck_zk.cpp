// The start-up check of the expanded command line: values out of range and options that select a
// part this build does not hold stop the start-up before anything is built. An experiment run gets
// the checks of the settings step; the player's run when a mode builds one.
#include <cmath>
#include <cstring>
#include <string>

#include "board/goban_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "players/scoreevaluator_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/mixupdator_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk::GoExperiments {

namespace {

// Every playout of the policy options is a leaf playout of the tree-search player's classic
// scheme, before which the search fills the move-value tables (policies 201 and 202).
bool treeFillsMoveValues(int argc, char** argv)
{
  return isGTPRun(argc, argv) && stringOption(argc, argv, "player", "InnerMCGoPlayer") == "InnerMCGoPlayer" &&
         intOption(argc, argv, "useNewTrainOneGame", 0) == 0 && intOption(argc, argv, "zoneMode", 0) == 0 &&
         intOption(argc, argv, "useRLEvaluator", 0) == 0 && intOption(argc, argv, "fillRangeFirstMode", 0) == 0;
}

// The global triple: the heuristic prior evaluator, MoveSelectorGlobal, UCTUpdatorGlobal and the
// final choice over a back-up without square sums.
std::string globalTripleError(int argc, char** argv, int scheme, int updatorMode, int openingMode, int blockMode)
{
  // Prior evaluator of new nodes (the reinforcement-learning stub's refusal is the policy's). Only
  // scheme 4 initialises nodes on the fast board; the others value every heuristic mode on the Goban.
  const int initializor = intOption(argc, argv, "useRLInitializor", 0);
  if (initializor >= 2) {
    const int equivalent = intOption(argc, argv, "equivalentSimulationsForInitialization", 0);
    const int byBlock = intOption(argc, argv, "useDistancesByBlock", 0);
    if (const char* why =
            SimpleHeuristicScoreEvaluator::configurationError(initializor, equivalent, byBlock, scheme == 4))
      return namedRefusal(why);
  }

  MoveSelectorGlobal::Choices policy;
  policy.useNewTrainOneGame = scheme;
  policy.numUpdateFormulaeMoveSelector = intOption(argc, argv, "numUpdateFormulaeMoveSelector", 4);
  policy.urgencySelectorMode = intOption(argc, argv, "urgencySelectorMode", 0);
  policy.randomModeInTree = intOption(argc, argv, "randomModeInTree", 0);
  policy.nbSimulationsRandomInTree = intOption(argc, argv, "nbSimulationsRandomInTree", -1);
  policy.useBitmapNeighborhood = intOption(argc, argv, "useBitmapNeighborhood", 0);
  policy.localFirst = intOption(argc, argv, "localFirst", 0);
  policy.blockMode = blockMode;
  policy.interestingMoveMode = intOption(argc, argv, "interestingMoveMode", 0);
  policy.useDistancesByBlock = intOption(argc, argv, "useDistancesByBlock", 0);
  policy.nBestSize = intOption(argc, argv, "nBestSize", 4);
  policy.historySizeForPrecomputed = intOption(argc, argv, "historySizeForPrecomputed", 10);
  policy.optimizeSelectMove = intOption(argc, argv, "optimizeSelectMove", -1);
  policy.maxRandomOptimizeSelectMove = intOption(argc, argv, "maxRandomOptimizeSelectMove", 30);
  policy.useRLInitializor = initializor;
  policy.equivalentSimulationsForInitialization = intOption(argc, argv, "equivalentSimulationsForInitialization", 0);
  policy.shishoCheckMode = intOption(argc, argv, "shishoCheckMode", 0);
  policy.shishoCheckModeNew = intOption(argc, argv, "shishoCheckModeNew", 0);
  policy.openingMode = openingMode;
  policy.updateFormula = intOption(argc, argv, "updateFormula", 0);
  policy.useEndTerritories = intOption(argc, argv, "useEndTerritories", 0);
  policy.useEyes = intOption(argc, argv, "useEyes", 0);
  policy.innerMCGoPlayerStaticV1 = intOption(argc, argv, "innerMCGoPlayerStaticV1", 0);
  policy.unlockChooseMove = intOption(argc, argv, "unlockChooseMove", 0);
  // The back-up first: its refusals name the back-up option, also for a scheme the policy refuses.
  if (const char* why = UCTUpdatorGlobal::configurationError(
          scheme, intOption(argc, argv, "updateFormula", 0), intOption(argc, argv, "avoidAMAFPreventInTree", 0),
          intOption(argc, argv, "globalPlayerUseMemoryEconomy", 0), doubleOption(argc, argv, "discountBeta", 1.0),
          updatorMode, intOption(argc, argv, "useEndTerritories", 0), intOption(argc, argv, "useEyes", 0),
          intOption(argc, argv, "useFastBoard", 0), policy.numUpdateFormulaeMoveSelector))
    return namedRefusal(why);
  if (const char* why = MoveSelectorGlobal::configurationError(policy))
    return namedRefusal(why);

  // Weights of the all-moves-as-first credits: a credit of weight w adds w times a result of 0 to 1
  // to a win sum and w to its count, which keeps the sum within the count for w from 0 to 1 only.
  const int formula = intOption(argc, argv, "updateFormula", 0);
  const auto isWeight = [](double w) { return w >= 0 && w <= 1; };
  if (!isWeight(doubleOption(argc, argv, "lambdaForAMAF2", 1.0)))
    return refusal("lambdaForAMAF2", "the weight of the playout credits one node further up must be from 0 to 1");
  if (formula == 5 && !isWeight(doubleOption(argc, argv, "lambdaForAMAF", 1.0)))
    return refusal("lambdaForAMAF", "the weight of the tree moves' credits (updateFormula 5) must be from 0 to 1");
  if (formula == 2 && !isWeight(doubleOption(argc, argv, "coefTwice", 0.0)))
    return refusal("coefTwice", "the weight of the brothers' credits (updateFormula 2) must be from 0 to 1");
  if (formula == 8 && !isWeight(doubleOption(argc, argv, "coefTwice", 0.0)))
    return refusal("coefTwice", "the share of the capture value in a credit (updateFormula 8) must be from 0 to 1");
  // The territory estimate mixes each point's owner with the reference node's average owner; only
  // scheme 0 runs the territory back-up.
  if (scheme == 0 && intOption(argc, argv, "useEndTerritories", 0) != 0 &&
      !isWeight(doubleOption(argc, argv, "coefForTerritoryScore", 0.0)))
    return refusal("coefForTerritoryScore",
                   "the share of the average owners in the territory estimate (useEndTerritories) must be from 0 to 1");
  // Numbers of simulations, compared as ints.
  for (const char* threshold : {"coefForTerritoryScore", "betaForTerritoryScore"})
    if (std::fabs(doubleOption(argc, argv, threshold, 0.0)) > 2147483647.0)
      return refusal(threshold, "a number of simulations: must lie within the int range");

  // Schemes 0 to 3 give a new node its virtual counts apart from its prior wins: without a
  // grandfather, initializeByGrandFather gives it none, and without the memory economy the
  // back-up checks that a new node holds no prior wins.
  const int equivalent = intOption(argc, argv, "equivalentSimulationsForInitialization", 0);
  const int byGrandFather = intOption(argc, argv, "initializeByGrandFather", 0);
  if (scheme <= 3 && equivalent > 0) {
    if (initializor >= 1 && byGrandFather != 0)
      return refusal("initializeByGrandFather", "gives the children of the root no virtual games, under which the "
                                                "node priors of useRLInitializor would exceed their counts");
    if ((initializor >= 1 || byGrandFather != 0) && intOption(argc, argv, "globalPlayerUseMemoryEconomy", 0) == 0)
      return refusal("globalPlayerUseMemoryEconomy",
                     "0 checks that a new node holds no prior wins, which the node priors of useRLInitializor or "
                     "initializeByGrandFather (with equivalentSimulationsForInitialization above 0) write");
  }
  // The territory and eye back-ups read what the leaf playout's final scoring writes.
  for (const char* statistics : {"useEndTerritories", "useEyes"})
    if (intOption(argc, argv, statistics, 0) != 0)
      for (const char* evaluator : {"zoneMode", "useRLEvaluator"})
        if (intOption(argc, argv, evaluator, 0) != 0)
          return refusal(statistics, std::string("reads the ownership of the leaf playout, which a score "
                                                 "evaluator (") + evaluator + ") replaces");
  // Formula 17's prior term reads the worker's fast board in the node's position, which the job
  // master and the descents of schemes 1 and 2 without the fast board never update.
  if (doubleOption(argc, argv, "coefInterestingMoves", 0.0) > 0 &&
      (scheme == 3 || ((scheme == 1 || scheme == 2) && intOption(argc, argv, "useFastBoard", 0) == 0)))
    return refusal("coefInterestingMoves", "the prior term needs a descent on the fast board (schemes 1 and 2 with "
                                           "useFastBoard, or scheme 4)");

  // Final choice (the global back-up keeps no square sums).
  if (const char* why = UCTSelector1::configurationError(intOption(argc, argv, "selectorMode", 0), false))
    return namedRefusal(why);
  return "";
}

// The MoveSelector1 triples: the tree policy's settings, its final choice over the win-rate
// back-up (which keeps square sums) and its scheme.
std::string selector1TripleError(int argc, char** argv, const PlayerTripleInfo& triple, const std::string& playerName,
                                 int scheme)
{
  const double p1 = doubleOption(argc, argv, "p1", 1.0);
  const char* why = nullptr;
  if (triple.optionBuiltSelector) {
    why = MoveSelector1::configurationError(intOption(argc, argv, "numUpdateFormulaeMoveSelector", 4),
                                            intOption(argc, argv, "urgencySelectorMode", 0), p1,
                                            doubleOption(argc, argv, "alphaSqrt", 0.5), false);
  } else {
    // The fixed instances: their formula, and whether their back-up keeps the cells it reads.
    struct Fixed
    {
      PlayerTriple triple;
      int formula;
      bool researchCells;
    };
    static const Fixed fixed[] = {
        {PlayerTriple::mix, 4, false},      {PlayerTriple::mixSmooth, 9, true}, {PlayerTriple::testAlpha, 6, true},
        {PlayerTriple::testBeta, 7, true},  {PlayerTriple::depthZelk, 8, false}, {PlayerTriple::power, 10, false},
        {PlayerTriple::opening1, 4, false},
    };
    for (const Fixed& f : fixed)
      if (f.triple == triple.triple)
        why = MoveSelector1::configurationError(f.formula, 0, triple.triple == PlayerTriple::opening1 ? 1.0 : p1, 0.0,
                                                f.researchCells);
  }
  if (why)
    return namedRefusal(why);
  if (triple.triple == PlayerTriple::mixSmooth)
    if (const char* why = MixUpdatorSmooth::configurationError(intOption(argc, argv, "mixThreshold", -1)))
      return refusal("mixThreshold", why);
  if (triple.triple == PlayerTriple::testBeta) {
    const double beta = doubleOption(argc, argv, "beta", 1.0);
    if (!(beta >= 0 && beta <= 1))
      return refusal("beta", "the discount of the past results must be from 0 to 1");
  }
  const int selectorMode = triple.triple == PlayerTriple::newSelector ? 1
                           : triple.optionBuiltSelector             ? intOption(argc, argv, "selectorMode", 0)
                                                                    : 0;
  if (const char* why = UCTSelector1::configurationError(selectorMode, true))
    return namedRefusal(why);
  // A name given beside a scheme (a preset's) chose the triple that cannot run it.
  std::string given;
  if (scheme != 0)
    return refusal(findStringOption(argc, argv, "playerName", given) ? "playerName" : "useNewTrainOneGame",
                   "MoveSelector1 (playerName '" + playerName +
                       "') searches under useNewTrainOneGame 0 only; schemes 1 to 4 descend with MoveSelectorGlobal "
                       "(playerName global)");
  return "";
}

} // namespace

std::string configurationError(int argc, char** argv)
{
  if (argc == 2 && std::strcmp(argv[1], "--mode") == 0)
    return refusal("mode", "a value is needed (gtp, or another word for the experiment modes)");
  std::string refused = environmentError(argc, argv);
  // An experiment mode checks the player's options when it builds a player.
  if (refused.empty() && isGTPRun(argc, argv))
    refused = playerConfigurationError(argc, argv);
  return refused;
}

std::string environmentError(int argc, char** argv)
{
  // Values out of their range.
  const int nbThreads = intOption(argc, argv, "nbThreads", 1);
  if (nbThreads < 1 || nbThreads > 8)
    return refusal("nbThreads", "must be from 1 to 8");
  const int size = intOption(argc, argv, "gobanSize", 9);
  if (size < 3 || size > 19)
    return refusal("gobanSize", "must be from 3 to 19");
  const int graphMode = intOption(argc, argv, "cfgMode", 0);
  if (graphMode < 0 || graphMode > 2)
    return refusal("cfgMode", "must be 0, 1 or 2");
  const int updatorMode = intOption(argc, argv, "updatorMode", 1);
  if (updatorMode < -1 || updatorMode > 2)
    return refusal("updatorMode", "must be -1, 0, 1 or 2");
  const int useless = intOption(argc, argv, "uselessMode", 0);
  if (useless < 0 || useless > 5)
    return refusal("uselessMode", "must be from 0 to 5");
  const int fastBoard = intOption(argc, argv, "useFastBoard", 0);
  if (fastBoard != 0 && fastBoard != 3)
    return refusal("useFastBoard", "the fast board plays with policy 3 only");
  for (const char* real : {"komi", "time", "timeMultiplier", "timeShift"})
    if (!std::isfinite(doubleOption(argc, argv, real, 0.0)))
      return refusal(real, "must be a finite number");
  // The bound of the GTP command komi; the playouts count the komi in whole points.
  if (std::fabs(doubleOption(argc, argv, "komi", 7.5)) > 10000)
    return refusal("komi", "must be from -10000 to 10000");
  if (doubleOption(argc, argv, "timeDivider", 14.0) <= 0)
    return refusal("timeDivider", "must be positive (the remaining time is divided by it)");
  const int history = intOption(argc, argv, "historySizeForPrecomputed", 10);
  if (history < 0 || history > 1000)
    return refusal("historySizeForPrecomputed", "must be from 0 to 1000 (value arrays kept per worker)");
  if (intOption(argc, argv, "stackSizePerThread", 50) > 10000)
    return refusal("stackSizePerThread", "must be at most 10000 jobs per worker");
  for (const char* real : {"openingTestThreshold", "earlyCutRatioFirstMove", "earlyCutRatioVSSecondMove",
                           "limitMemoryUsed", "resignThreshold"})
    if (!std::isfinite(doubleOption(argc, argv, real, 0.0)))
      return refusal(real, "must be a finite number");

  // Playout settings whose value would end every playout at its first move.
  if (intOption(argc, argv, "thresholdSelfAtari", 2) < 1)
    return refusal("thresholdSelfAtari", "must be at least 1: the playouts refuse a self-atari of that many stones or "
                                         "more, so below 1 every move is refused and every playout passes at once");
  if (intOption(argc, argv, "random200Iterations", 3) < 1)
    return refusal("random200Iterations", "must be at least 1: the move-preference policies (200 to 202) draw that "
                                          "many candidates and pass when they draw none");
  if (intOption(argc, argv, "earlyStop", 0) != 0 && intOption(argc, argv, "stopDifference", 30) < 0)
    return refusal("stopDifference", "must not be negative with earlyStop: a playout stops once the captured "
                                     "stones differ by more, so every playout would stop at its first move");

  // Node initialisation settings of every tree policy.
  const int openingMode = intOption(argc, argv, "openingMode", 0);
  if (openingMode < 0 || openingMode > 2)
    return refusal("openingMode", "must be 0, 1 or 2");
  const int blockMode = intOption(argc, argv, "blockMode", 0);
  if (blockMode < 0 || blockMode > 3)
    return refusal("blockMode", "must be 0 (off) or a zone kind 1, 2 or 3");
  const int metaBlockMode = intOption(argc, argv, "metaBlockMode", 0);
  if (metaBlockMode < 0 || metaBlockMode > 6)
    return refusal("metaBlockMode", "must be from 0 to 6");
  if (blockMode != 0 && intOption(argc, argv, "freeLocationSize", 50) < 1)
    return refusal("freeLocationSize", "a block needs room for at least one free point");
  // A zone grows by one point per step: beyond the span of the largest board a step adds nothing.
  for (const char* distance : {"distance1", "distance2"})
    if (intOption(argc, argv, distance, 1) > 2 * 19)
      return refusal(distance, "must be at most 38, the span of the largest board");
  return "";
}

std::string playerConfigurationError(int argc, char** argv)
{
  const int nbThreads = intOption(argc, argv, "nbThreads", 1);
  const int graphMode = intOption(argc, argv, "cfgMode", 0);
  const int updatorMode = intOption(argc, argv, "updatorMode", 1);
  const int openingMode = intOption(argc, argv, "openingMode", 0);
  const int blockMode = intOption(argc, argv, "blockMode", 0);

  // Score evaluators of the player: read by the Goban playouts of schemes 0 to 2.
  const int scheme = intOption(argc, argv, "useNewTrainOneGame", 0);
  const int zoneMode = intOption(argc, argv, "zoneMode", 0);
  if (zoneMode < 0 || zoneMode > 6)
    return refusal("zoneMode", "must be from 0 to 6");
  const int zoneScoreBlockMode = intOption(argc, argv, "zoneScoreBlockMode", 3);
  if (zoneMode != 0 && (zoneScoreBlockMode < 1 || zoneScoreBlockMode > 3))
    return refusal("zoneScoreBlockMode", "must be 1, 2 or 3");
  if (zoneMode != 0 && graphMode == 1)
    return refusal("zoneMode", "the zone simulations switch the graph off and play on the string table, "
                               "which cfgMode 1 does not keep (cfgMode 2 or 0)");
  const std::string lonelyVariable = rlGoVariableWithoutValue(argc, argv);
  if (!lonelyVariable.empty())
    return refusal(lonelyVariable.c_str(), "has no rlgoValue of the same index");

  // Player kind and the tree-search player's triple; the triple's checks only for the kinds whose
  // triple the options choose.
  const std::string kind = stringOption(argc, argv, "player", "InnerMCGoPlayer");
  if (const std::string why = playerKindError(kind); !why.empty())
    return refusal("player", why);
  if (const std::string why = otherPlayersConfigurationError(argc, argv); !why.empty())
    return why;
  const bool tripleOptions = usesTripleOptions(kind);
  const std::string playerName = stringOption(argc, argv, "playerName", "Zelk");
  const PlayerTripleInfo triple = playerTriple(playerName);
  if (tripleOptions) {
    if (triple.triple == PlayerTriple::opening1 && zoneMode != 0)
      return refusal("zoneMode", "playerName opening1 evaluates positions with its evaluator alone (evaluation "
                                 "mode 1), which the zones evaluator cannot do");
    for (const char* option : {"zoneMode", "useRLEvaluator"})
      if (intOption(argc, argv, option, 0) != 0 && scheme > 2)
        return refusal(option, "the playout of useNewTrainOneGame " + std::to_string(scheme) +
                                   " reads no score evaluator (the Goban playouts of schemes 0 to 2 do)");
  }
  const bool global = triple.triple == PlayerTriple::global;

  const std::string cluster = clusterConfigurationError(argc, argv);
  if (!cluster.empty())
    return cluster;
  if (intOption(argc, argv, "nbSimulationsForEachNode", 1) != 1)
    return refusal("nbSimulationsForEachNode",
                   "several playouts per leaf give a win fraction, which no back-up of this build reads (1 only)");
  for (const char* real :
       {"p1", "p2", "komi2", "firstPlayUrgency", "alphaSqrt", "passMoveFirstPlayUrgency", "logShift", "invShift",
        "explorationParam", "explorationParam2", "coefParam", "coefPow", "territoriesLimit", "coefForTerritoryScore",
        "betaForTerritoryScore", "coefTwice", "lambdaForAMAF", "lambdaForAMAF2", "discountBeta", "powUpdate",
        "alphaUpdate", "coefInterestingMoves", "minInterestingMoves", "powInterestingMoves", "powForLogReplacement",
        "coefAmplitude", "limitInterestingMoveCoef", "bias", "nbEqEstimator2", "bias2", "movingConstantSpeed",
        "powTerritoriesBonus", "biasInAMAFCoef", "coefBonusAMAF", "valueForSaveMove",
        "equivalentSimulationsForInitializationForSaveMove", "decDistanceSH", "coefDistanceSH", "powDistanceSH",
        "deltaPow", "delta", "powStarCountDown", "alpha", "beta", "alpha2", "noiseLevel", "addKomiMax", "addKomiMin",
        "addKomiAlpha", "winLimitIncreaseKomi", "winLimitDecreaseKomi", "alphaSame", "alphaOther"})
    if (!std::isfinite(doubleOption(argc, argv, real, 0.0)))
      return refusal(real, "must be a finite number");
  // The komi added in the opening goes from addKomiMin to addKomiMax as the share of free points
  // (from 0 to 1) raised to addKomiAlpha; the playouts count it in whole points, like the komi.
  for (const char* bound : {"addKomiMax", "addKomiMin"})
    if (std::fabs(doubleOption(argc, argv, bound, 0.0)) > 10000)
      return refusal(bound, "must be from -10000 to 10000, like the komi");
  if (doubleOption(argc, argv, "addKomiAlpha", 1.0) < 0)
    return refusal("addKomiAlpha", "must not be negative (a power of the share of free points)");
  // The exponent of formula 8 is 1 / (relativeDepthMax - depth + 1) above that depth.
  if (intOption(argc, argv, "relativeDepthMax", 0) > 2 * 19 * 19)
    return refusal("relativeDepthMax", "must be at most 722, the length of the longest game");
  // One bin per point of margin between the two bounds, and one beyond each.
  if (intOption(argc, argv, "autoKomiMode", 0) == 1) {
    const long long span =
        (long long)intOption(argc, argv, "autoKomiMax", 10) - intOption(argc, argv, "autoKomiMin", 0);
    if (span < 0 || span > 10000)
      return refusal("autoKomiMax", "autoKomiMin to autoKomiMax must span 0 to 10000 points of margin");
  }
  // Correlated playouts reseed the worker's own draws; rand() alone is shared by every worker.
  if (stringOption(argc, argv, "correlatedMode", "off") == "on" && intOption(argc, argv, "fastRand", 0) == 0 &&
      nbThreads > 1)
    return refusal("correlatedMode", "with several workers needs the per-thread generator (--fastRand 1)");

  // The policies of the mix are checked like randomMode.
  if (intOption(argc, argv, "mixRandomModeRatio", 0) > 0)
    for (const char* option : {"mixRandomMode1", "mixRandomMode2"}) {
      const int mode = intOption(argc, argv, option, 1);
      if (!Goban::isPlayoutModeUsable(mode, treeFillsMoveValues(argc, argv)))
        return refusal(option, "playout policy " + std::to_string(mode) + " is not part of this build");
    }

  if (intOption(argc, argv, "fillRangeFirstMode", 0) != 0 && graphMode == 0)
    return refusal("fillRangeFirstMode", "the range-first playout needs the common-fate graph (cfgMode 1 or 2)");

  if (!tripleOptions)
    return "";
  if (global)
    return globalTripleError(argc, argv, scheme, updatorMode, openingMode, blockMode);
  return selector1TripleError(argc, argv, triple, playerName, scheme);
}

std::string playoutModesError(int argc, char** argv)
{
  // A mode that cannot be played would stop the engine at its first use.
  for (const char* option : {"randomMode", "randomMode2"}) {
    int mode = 1;
    if (!findIntOption(argc, argv, option, mode))
      continue;
    if (const char* why = Goban::playoutModeRefusal(mode, treeFillsMoveValues(argc, argv)))
      return refusal(option, "playout policy " + std::to_string(mode) + " cannot be played here: " + why);
  }
  return "";
}

} // namespace Zelk::GoExperiments
