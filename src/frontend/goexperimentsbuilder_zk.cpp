// The player builder: options turned into a factory of the tree-search player over the triple
// that option "playerName" chooses (the global tree policy with the heuristic node priors, or a
// MoveSelector1 with the win-rate back-up), with the player's settings.
#include <cstdio>
#include <memory>
#include <string>

#include "board/goban_zk.h"
#include "cfg/cfg_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/builderoptions_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "players/goplayer_zk.h"
#include "players/mmscoreevaluator_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/playersettings_zk.h"
#include "players/rlscoreevaluator_zk.h"
#include "players/scoreevaluator_zk.h"
#include "players/zonesscoreevaluator_zk.h"
#include "playout/playoutsettings_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/uctselector1_zk.h"
#include "selection/uctselectoralpha_zk.h"
#include "tree/mixupdator_zk.h"
#include "tree/stupidcenteropeningscorerupdator_zk.h"
#include "tree/uctupdator_zk.h"
#include "tree/uctupdatoradvanced_zk.h"
#include "tree/uctupdatoralpha_zk.h"
#include "tree/uctupdatorglobal_zk.h"
#include "tree/uctupdatorkomi_zk.h"

namespace Zelk::GoExperiments {

namespace {

// The three strategies of the chosen triple; the factory keeps clones of them.
struct Strategies
{
  // Policy of the descent; after the triple is built, the builder also sets its local-pattern
  // database and tenuki mode.
  std::unique_ptr<MoveSelector> treePolicy;
  // Chooses the move finally played; a UCTSelector1 or one of its variants in every triple.
  std::unique_ptr<MoveSelector> finalChoice;
  // Backs a simulation's result up the tree.
  std::unique_ptr<TreeUpdator> updator;
};

// Block settings and distances of a tree policy that reads them.
void setBlockSettings(MoveSelector& policy, int blockMode, int metaBlockMode, int freeLocationSize, int distance1,
                      int distance2)
{
  // Writes the public fields directly. The global and the option-built triples call it; the fixed
  // triples keep their selectors' own values.
  policy.blockMode_ = blockMode;
  policy.metaBlockMode = metaBlockMode;
  policy.freeLocationSize = freeLocationSize;
  policy.distance1 = distance1;
  policy.distance2 = distance2;
}

// The settings of the MoveSelector1 instances that the fixed triples share.
struct FixedSelectorSettings
{
  // Filled positionally by the brace list in buildTreeSearchFactory, so the field order here must
  // match that list.
  int randomThreshold;
  double p1, p2, firstPlayUrgency;
  int firstPlayUrgencyByGrandFather;
  double alpha2;        // eighth argument of the power instance
  int relativeDepthMax; // of the depth instance
  double alpha, beta;   // first arguments of UCTUpdatorAlpha and UCTUpdatorBeta
  int mixThreshold;     // of MixUpdator and MixUpdatorSmooth
};

// A fixed MoveSelector1 of formula over the shared settings (urgencySelectorMode 0, c 1.0).
std::unique_ptr<MoveSelector1> fixedSelector(int formula, const FixedSelectorSettings& f, double eighth = 0.4)
{
  // Only powerTriple passes an eighth argument (alpha2); the other fixed triples get 0.4, the
  // value the option-built MoveSelector1 also uses.
  return std::make_unique<MoveSelector1>(formula, 0, 1.0, f.randomThreshold, f.p1, f.p2, f.firstPlayUrgency, eighth,
                                         0.25);
}

// Selector formula 10, with alpha2 in the eighth argument, and a plain UCTUpdator.
Strategies powerTriple(const FixedSelectorSettings& f)
{
  return {fixedSelector(10, f, f.alpha2), std::make_unique<UCTSelector1>(0),
          std::make_unique<UCTUpdator>(1.0, 1, 1, 2, 0)};
}

// Selector formula 8; the depth limit is set after construction, so it is not among the
// constructor's arguments.
Strategies depthTriple(const FixedSelectorSettings& f)
{
  // Built as MoveSelector1 and not as MoveSelector so that setRelativeDepthMax can be called
  // before ownership moves into Strategies.
  auto policy = fixedSelector(8, f);
  policy->setRelativeDepthMax(f.relativeDepthMax);
  return {std::move(policy), std::make_unique<UCTSelector1>(0), std::make_unique<UCTUpdator>(1.0, 1, 1, 2, 0)};
}

// Formula 6 with the alpha selector and updator; f.alpha is the updator's first argument.
Strategies testAlphaTriple(const FixedSelectorSettings& f)
{
  auto policy = fixedSelector(6, f);
  policy->setFirstPlayUrgencyByGrandFather(f.firstPlayUrgencyByGrandFather);
  return {std::move(policy), std::make_unique<UCTSelectorAlpha>(),
          std::make_unique<UCTUpdatorAlpha>(f.alpha, 1, 1, 2, 3, 4)};
}

// Formula 7 with the beta selector and updator; f.beta is the updator's first argument.
Strategies testBetaTriple(const FixedSelectorSettings& f)
{
  auto policy = fixedSelector(7, f);
  policy->setFirstPlayUrgencyByGrandFather(f.firstPlayUrgencyByGrandFather);
  return {std::move(policy), std::make_unique<UCTSelectorBeta>(), std::make_unique<UCTUpdatorBeta>(f.beta, 1, 1, 2, 3)};
}

// Formula 4; MixUpdator takes mixThreshold (default -1 from the options).
Strategies mixTriple(const FixedSelectorSettings& f)
{
  return {fixedSelector(4, f), std::make_unique<UCTSelector1>(0), std::make_unique<MixUpdator>(f.mixThreshold, 1, 1, 2)};
}

// Formula 9; the smooth mix pairs its own final selector with MixUpdatorSmooth.
Strategies mixSmoothTriple(const FixedSelectorSettings& f)
{
  return {fixedSelector(9, f), std::make_unique<UCTSelectorMixSmooth>(),
          std::make_unique<MixUpdatorSmooth>(f.mixThreshold, 1, 1, 2, 3)};
}

Strategies openingTriple(const FixedSelectorSettings& f)
{
  // Does not use fixedSelector: of f it takes only randomThreshold, with p1 and p2 fixed at 1.0
  // and first-play urgency at 10000.
  return {std::make_unique<MoveSelector1>(4, 0, 1.0, f.randomThreshold, 1.0, 1.0, 10000.0, 0.4, 0.25),
          std::make_unique<UCTSelector1>(0), std::make_unique<StupidCenterOpeningScorerUpdator>(0, 1, 2)};
}

// The triple of a fixed set-up (neither global nor over the option-built MoveSelector1).
Strategies fixedTriple(PlayerTriple triple, const FixedSelectorSettings& f)
{
  // Maps each fixed triple to its builder; adding a fixed triple needs a row here.
  struct Row
  {
    PlayerTriple triple;
    Strategies (*build)(const FixedSelectorSettings&);
  };
  // Static, so the table is built once per process.
  static const Row rows[] = {
      {PlayerTriple::power, powerTriple},         {PlayerTriple::depthZelk, depthTriple},
      {PlayerTriple::testAlpha, testAlphaTriple}, {PlayerTriple::testBeta, testBetaTriple},
      {PlayerTriple::mix, mixTriple},             {PlayerTriple::mixSmooth, mixSmoothTriple},
      {PlayerTriple::opening1, openingTriple},
  };
  // Linear search over seven rows; the first match builds and returns its triple.
  for (const Row& row : rows)
    if (row.triple == triple)
      return row.build(f);
  // A triple without a row fails this assertion.
  ZK_ASSERT_MSG(0, "a fixed triple without a set-up");
  return {};
}

// Options of the tree-search kind, in the order they are read.
GoPlayerFactory* buildTreeSearchFactory(const BuilderOptions& o, int randomMode, int randomMode2, int randomThreshold,
                                        std::string& label)
{
  // Every o.d/o.i returns its default when the option is absent or does not parse, e.g. p1 missing
  // gives 1.0.
  const double p1 = o.d("p1", 1.0), p2 = o.d("p2", 1.0);
  const double komi2 = o.d("komi2", 0.0);
  const int nbSimulationsForEachNode = o.i("nbSimulationsForEachNode", 1);
  const int nbTotalSimulations = o.i("nbTotalSimulations", -1);
  const int useOpeningDatabase = o.i("useOpeningDatabase", 0);
  const int numUpdateFormulaeMoveSelector = o.i("numUpdateFormulaeMoveSelector", 4);
  const double firstPlayUrgency = o.d("firstPlayUrgency", 10000.0);
  const int openingMode = o.i("openingMode", 0), openingMoveNumber = o.i("openingMoveNumber", 10);
  const int distance1 = o.i("distance1", 2), distance2 = o.i("distance2", 1);
  // Sets group distances globally before any triple is chosen, so every triple sees them.
  CFGGroup::setDistance(o.i("grDistance1", 2), o.i("grDistance2", 1));
  const int pondering = o.i("pondering", 0);
  // Defaults to the pondering value: pondering=1 with no keepTreeIfPossible option keeps the tree.
  const int keepTreeIfPossible = o.i("keepTreeIfPossible", pondering);
  const int urgencySelectorMode = o.i("urgencySelectorMode", 0);
  const int nearMode = o.i("nearMode", -1), sizeNear = o.i("sizeNear", 0);
  const int nearMode2 = o.i("nearMode2", -1);
  const double alphaSqrt = o.d("alphaSqrt", 0.5);
  const int firstPlayUrgencyByGrandFather = o.i("firstPlayUrgencyByGrandFather", -1);
  // These three settings are static and are written for every tree-search triple, not only the
  // global one.
  PlayerSettings::earlyCut = o.i("earlyCut", 0);
  SearchSettings::earlyCutRatioFirstMove = o.d("earlyCutRatioFirstMove", 0.3);
  SearchSettings::earlyCutRatioVSSecondMove = o.d("earlyCutRatioVSSecondMove", 2.0);
  const int selectorMode = o.i("selectorMode", 0);
  const double passMoveFirstPlayUrgency = o.d("passMoveFirstPlayUrgency", -1.0);
  const double logShift = o.d("logShift", 0.0), invShift = o.d("invShift", 0.0);

  // Back-up.
  const double explorationParam = o.d("explorationParam", 1.0), explorationParam2 = o.d("explorationParam2", 0.0);
  const double coefParam = o.d("coefParam", 1.0), coefPow = o.d("coefPow", 0.5);
  const int stopUsingGlobal = o.i("stopUsingGlobal", 0);
  const int initializeByGrandFather = o.i("initializeByGrandFather", 0);
  const int treeDepthAllAtFirstLimit = o.i("treeDepthAllAtFirstLimit", 3);
  const int simulationDepthAllAtFirstLimit = o.i("simulationDepthAllAtFirstLimit", 1000);
  const int keepDataForCorrelations = o.i("keepDataForCorrelations", 0);
  const int globalPlayerUseMemoryEconomy = o.i("globalPlayerUseMemoryEconomy", 0);
  const int useEndTerritories = o.i("useEndTerritories", 0);
  const double territoriesLimit = o.d("territoriesLimit", 0.2);
  const int updateFormula = o.i("updateFormula", 0);
  const int useRLInitializor = o.i("useRLInitializor", 0);
  const int equivalentSimulationsForInitialization = o.i("equivalentSimulationsForInitialization", 0);
  const double coefForTerritoryScore = o.d("coefForTerritoryScore", 0.0);
  const double betaForTerritoryScore = o.d("betaForTerritoryScore", 1.0);
  const double coefTwice = o.d("coefTwice", 0.0);
  const int keepNodesOrdered = o.i("keepNodesOrdered", 0);
  const double lambdaForAMAF = o.d("lambdaForAMAF", 1.0), lambdaForAMAF2 = o.d("lambdaForAMAF2", 1.0);
  const int useEyes = o.i("useEyes", 0);
  const int updatorMode = o.i("updatorMode", 1);
  const double discountBeta = o.d("discountBeta", 1.0);
  const int keepSequences = o.i("keepSequences", 0);
  const int avoidAMAFPreventInTree = o.i("avoidAMAFPreventInTree", 0);
  const double powUpdate = o.d("powUpdate", 0.0), alphaUpdate = o.d("alphaUpdate", 1.0);
  const int useNewTrainOneGame = o.i("useNewTrainOneGame", 0);

  // Tree policy and the prior evaluator.
  const int maxDepth = o.i("maxDepth", 1), localFirst = o.i("localFirst", 0);
  const int initiateGobanNodeUrgencyWhenAsked = o.i("initiateGobanNodeUrgencyWhenAsked", 1);
  const int nbSimulationsRandomInTree = o.i("nbSimulationsRandomInTree", -1);
  const int randomModeInTree = o.i("randomModeInTree", 0), hardLocalFirst = o.i("hardLocalFirst", 0);
  const double coefInterestingMoves = o.d("coefInterestingMoves", 0.0);
  const double minInterestingMoves = o.d("minInterestingMoves", 0.0);
  const double powInterestingMoves = o.d("powInterestingMoves", 0.5);
  const int interestingMoveMode = o.i("interestingMoveMode", 0);
  const double powForLogReplacement = o.d("powForLogReplacement", 0.5);
  const double coefAmplitude = o.d("coefAmplitude", 1.0);
  const int passOnlyIfNoChoice = o.i("passOnlyIfNoChoice", 0);
  const double limitInterestingMoveCoef = o.d("limitInterestingMoveCoef", 0.0);
  const double bias = o.d("bias", 0.0), nbEqEstimator2 = o.d("nbEqEstimator2", 0.0), bias2 = o.d("bias2", 0.0);
  const int historySizeForPrecomputed = o.i("historySizeForPrecomputed", 10);
  const int optimizeSelectMove = o.i("optimizeSelectMove", -1);
  const int keepBonusNbSimulations = o.i("keepBonusNbSimulations", 10);
  const int movingConstantMode = o.i("movingConstantMode", 0);
  const double movingConstantSpeed = o.d("movingConstantSpeed", 4.0);
  const double powTerritoriesBonus = o.d("powTerritoriesBonus", 1.0);
  const double biasInAMAFCoef = o.d("biasInAMAFCoef", 0.0), coefBonusAMAF = o.d("coefBonusAMAF", 0.0);
  // Static setting, written for every triple as the early-cut ones above.
  SearchSettings::exitTreeNbSimulations = o.i("exitTreeNbSimulations", 0);
  const double valueForSaveMove = o.d("valueForSaveMove", 1.0);
  // Defaults to the integer option converted: equivalentSimulationsForInitialization=50 gives 50.0
  // here.
  const double equivalentForSaveMove =
      o.d("equivalentSimulationsForInitializationForSaveMove", double(equivalentSimulationsForInitialization));
  const double decDistanceSH = o.d("decDistanceSH", 4.0), coefDistanceSH = o.d("coefDistanceSH", 0.2);
  const double powDistanceSH = o.d("powDistanceSH", 1.0);
  const double deltaPow = o.d("deltaPow", 1.0), delta = o.d("delta", 0.1);
  const int avoidDeltaForRoot = o.i("avoidDeltaForRoot", 0);
  const int useBitmapNeighborhood = o.i("useBitmapNeighborhood", 0);
  const int maxRandomOptimizeSelectMove = o.i("maxRandomOptimizeSelectMove", 30);
  const int startCountDown = o.i("startCountDown", 10), nBestSize = o.i("nBestSize", 4);
  const double powStarCountDown = o.d("powStarCountDown", 0.0);
  const int useDistancesByBlock = o.i("useDistancesByBlock", 0);
  const int blockMode = o.i("blockMode", 0);
  int metaBlockMode = o.i("metaBlockMode", 0);
  // A non-zero blockMode forces metaBlockMode to at least 1: blockMode=2 with no metaBlockMode
  // option gives 1, while an explicit metaBlockMode=3 is kept.
  if (blockMode != 0 && metaBlockMode == 0)
    metaBlockMode = 1;
  const int freeLocationSize = o.i("freeLocationSize", 50);
  const int uctUpdateMode = o.i("uctUpdateMode", 1);
  const double alpha = o.d("alpha", 0.002), beta = o.d("beta", 1.0);
  const int mixThreshold = o.i("mixThreshold", -1);
  const double alpha2 = o.d("alpha2", 0.25);
  const int relativeDepthMax = o.i("relativeDepthMax", 0);

  // The triple: only the one "playerName" chooses is built.
  const PlayerTripleInfo triple = playerTriple(o.s("playerName", "Zelk"));
  Strategies chosen;
  if (triple.triple == PlayerTriple::global) {
    // Positional arguments; the integer flags are turned into bools with != 0, and the last two
    // are fixed at 1 and 2.
    chosen.updator = std::make_unique<UCTUpdatorGlobal>(
        useNewTrainOneGame, powUpdate, alphaUpdate, avoidAMAFPreventInTree, keepSequences, discountBeta, useEyes,
        lambdaForAMAF2, lambdaForAMAF, keepNodesOrdered, coefTwice, betaForTerritoryScore, coefForTerritoryScore,
        equivalentSimulationsForInitialization, updateFormula, useEndTerritories, initializeByGrandFather != 0,
        globalPlayerUseMemoryEconomy != 0, keepDataForCorrelations != 0, treeDepthAllAtFirstLimit,
        simulationDepthAllAtFirstLimit, updatorMode, 1, 2);
    // Shared by the policy, its clones and every player's clones: lives until the process ends.
    ScoreEvaluator* priorEvaluator = nullptr;
    // Mode 1 reads the RL parameters first and builds an RL evaluator; 2 and above build the
    // heuristic evaluator, given the mode; 0 and below leave the prior evaluator null.
    if (useRLInitializor == 1) {
      rlGoParameters(o.argc, o.argv);
      priorEvaluator = new RlScoreEvaluator(new char(0), o.i("RLlearnMode", 0), o.i("RLuseMode", 0), false,
                                            coefAmplitude);
    } else if (useRLInitializor >= 2)
      priorEvaluator = new SimpleHeuristicScoreEvaluator(useRLInitializor, coefAmplitude, valueForSaveMove,
                                                         equivalentForSaveMove, decDistanceSH, coefDistanceSH,
                                                         powDistanceSH);
    // Registered with GoTools so the evaluator lives until the process ends, as the comment above
    // requires.
    GoTools::keepUntilExit(priorEvaluator);
    auto policy = std::make_unique<MoveSelectorGlobal>(
        useDistancesByBlock, powStarCountDown, nBestSize, startCountDown, maxRandomOptimizeSelectMove,
        useBitmapNeighborhood, useNewTrainOneGame, avoidDeltaForRoot, deltaPow, delta, nbEqEstimator2, bias2,
        coefBonusAMAF, biasInAMAFCoef, powTerritoriesBonus, movingConstantSpeed, movingConstantMode,
        keepBonusNbSimulations, historySizeForPrecomputed, optimizeSelectMove, bias, limitInterestingMoveCoef,
        passOnlyIfNoChoice, powForLogReplacement, interestingMoveMode, minInterestingMoves, powInterestingMoves,
        coefInterestingMoves, hardLocalFirst, randomModeInTree, nbSimulationsRandomInTree,
        equivalentSimulationsForInitialization, priorEvaluator, initiateGobanNodeUrgencyWhenAsked != 0, localFirst,
        maxDepth, territoriesLimit, initializeByGrandFather != 0, stopUsingGlobal, explorationParam,
        explorationParam2, coefParam, coefPow, numUpdateFormulaeMoveSelector, urgencySelectorMode, p2);
    setBlockSettings(*policy, blockMode, metaBlockMode, freeLocationSize, distance1, distance2);
    policy->setOpeningMode(openingMode, openingMoveNumber);
    chosen.treePolicy = std::move(policy);
    // Final choice uses selectorMode as given.
    chosen.finalChoice = std::make_unique<UCTSelector1>(selectorMode);
  } else if (triple.optionBuiltSelector) {
    // The third argument is the negated passMoveFirstPlayUrgency: the default -1.0 passes 1.0.
    auto policy = std::make_unique<MoveSelector1>(numUpdateFormulaeMoveSelector, urgencySelectorMode,
                                                  -passMoveFirstPlayUrgency, randomThreshold, p1, p2,
                                                  firstPlayUrgency, 0.4, 0.25);
    policy->setFirstPlayUrgencyByGrandFather(firstPlayUrgencyByGrandFather);
    policy->setNearMode(nearMode, sizeNear);
    policy->setAlphaSqrt(alphaSqrt);
    policy->setNearMode2(nearMode2);
    policy->logShift = logShift;
    policy->invShift = invShift;
    setBlockSettings(*policy, blockMode, metaBlockMode, freeLocationSize, distance1, distance2);
    policy->setOpeningMode(openingMode, openingMoveNumber);
    chosen.treePolicy = std::move(policy);
    // The newSelector triple forces mode 1 whatever selectorMode says.
    chosen.finalChoice = std::make_unique<UCTSelector1>(triple.triple == PlayerTriple::newSelector ? 1 : selectorMode);
    if (triple.triple == PlayerTriple::advanced) {
      chosen.updator = std::make_unique<UCTUpdatorAdvanced>(1, 1, 2);
    } else if (triple.triple == PlayerTriple::komi) {
      chosen.updator = std::make_unique<UCTUpdatorKomi>(1, komi2, 1, 2);
    } else {
      // The first argument is 2.0 when nbSimulationsForEachNode is 2 or more, else 1.0.
      auto main = std::make_unique<UCTUpdator>(nbSimulationsForEachNode >= 2 ? 2.0 : 1.0, 0, 1, 2, 0);
      // Only zero or negative modes are applied; a positive uctUpdateMode (default 1) leaves the
      // constructor's mode.
      if (uctUpdateMode <= 0)
        main->changeMode(uctUpdateMode);
      chosen.updator = std::move(main);
    }
  } else {
    // The brace list follows FixedSelectorSettings field by field.
    chosen = fixedTriple(triple.triple, {randomThreshold, p1, p2, firstPlayUrgency, firstPlayUrgencyByGrandFather,
                                         alpha2, relativeDepthMax, alpha, beta, mixThreshold});
  }
  // Every branch above sets treePolicy, so the fields below are written on whichever selector was
  // built.
  MoveSelector& treePolicy = *chosen.treePolicy;
  // Read only so that the option counts as known.
  o.i("meta", 0); // accepted, no effect
  // The same database pointer goes to the policy here and to the factory at 1174.
  LocalPatternsDatabase* const localDatabase = localDatabaseOfOptions(o.argc, o.argv);
  treePolicy.localDatabase = localDatabase;
  treePolicy.localDatabaseModeTree = o.i("localDatabaseModeTree", 0);
  treePolicy.tenukiMode = o.i("tenukiMode", 0);

  char text[64];
  // Two decimals each: p1=1 and p2=0.5 give "p1_1.00_p2_0.50"; snprintf cuts the text at 63
  // characters.
  std::snprintf(text, sizeof text, "p1_%4.2f_p2_%4.2f", p1, p2);
  label = text;

  // The factory keeps clones of the three.
  InnerMCGoPlayerFactory* factory =
      new InnerMCGoPlayerFactory(chosen.treePolicy.get(), chosen.finalChoice.get(), chosen.updator.get());
  factory->setImitateMode(o.i("imitateMode", 0), o.i("imitateMoveNumber", 40));
  // Static setting, not stored in the factory.
  SearchSettings::imitateOnlyAsWhite = o.i("imitateOnlyAsWhite", 0);
  factory->setRandomModes(randomMode, randomMode2);
  factory->setNbSimulationsForEachNode(nbSimulationsForEachNode);
  factory->setKeepTreeIfPossible(keepTreeIfPossible != 0);
  setUpClusterServer(o.argc, o.argv, *factory);
  // Only the exact value "on" enables correlated mode; any other value leaves it off.
  factory->setCorrelatedMode(o.s("correlatedMode", "off") == "on");
  factory->setUseOpeningDatabase(useOpeningDatabase != 0);
  factory->setNbTotalSimulations(nbTotalSimulations);
  factory->setNoiseLevel(o.d("noiseLevel", 0.0));
  factory->localPatternsDatabase = localDatabase;
  factory->localDatabaseModePlayer = o.i("localDatabaseModePlayer", 0);
  // Score evaluators, shared by the factory's players until the process ends; a later one
  // replaces an earlier one. The opening player scores its simulations with its evaluator alone.
  if (triple.triple == PlayerTriple::opening1) {
    // Evaluation mode 1 stays set even when a later evaluator below replaces this one; for example
    // opening1 with zoneMode=1 ends with the zones evaluator in mode 1.
    factory->setScoreEvaluator(new StupidCenterOpeningEvaluator(0, 9, 9));
    factory->setEvaluationMode(1);
  }
  const int useRLEvaluator = o.i("useRLEvaluator", 0), useMCForRL = o.i("useMCForRL", 0);
  if (useRLEvaluator != 0) {
    // Reads the RL parameters again, even when the prior evaluator already read them at 1100.
    rlGoParameters(o.argc, o.argv);
    factory->setScoreEvaluator(new RlScoreEvaluator(new char(0), 0, 0, useMCForRL != 0, coefAmplitude));
  }
  const int zoneMode = o.i("zoneMode", 0);
  // Created last, so it replaces any evaluator set above.
  if (zoneMode != 0)
    factory->setScoreEvaluator(createZonesScoreEvaluator(o.argc, o.argv, randomMode, zoneMode));
  // Stored in the factory's public fields; the defaults apply when an option is absent.
  factory->addKomiMax = o.d("addKomiMax", 0.0);
  factory->addKomiMin = o.d("addKomiMin", 0.0);
  factory->addKomiAlpha = o.d("addKomiAlpha", 1.0);
  factory->autoKomiMode = o.i("autoKomiMode", 0);
  factory->winLimitIncreaseKomi = o.d("winLimitIncreaseKomi", 0.7);
  factory->winLimitDecreaseKomi = o.d("winLimitDecreaseKomi", 0.3);
  factory->autoKomiMin = o.i("autoKomiMin", 0);
  factory->autoKomiMax = o.i("autoKomiMax", 10);
  factory->iterationsBeforeModifyKomi = o.i("iterationsBeforeModifyKomi", 100);
  factory->startSimulationMode = o.i("startSimulationMode", 0);
  factory->startSimulationNbSimulations = o.i("startSimulationNbSimulations", 100);
  factory->startSimulationNbNodes = o.i("startSimulationNbNodes", 10);
  factory->initiateStaticAnalysisOfBoardMode = o.i("initiateStaticAnalysisOfBoardMode", 0);
  return factory;
}

} // namespace

// Reads the settings shared by every kind before dispatching on kind, so even a non-tree player
// changes the static board and playout thresholds.
GoPlayerFactory* createPlayerFactory(int argc, char** argv, const std::string& kind, std::string& label)
{
  const BuilderOptions o{argc, argv};
  const int randomMode = o.i("randomMode", 1);
  // Defaults to randomMode: randomMode=3 with no randomMode2 gives 3 for both.
  const int randomMode2 = o.i("randomMode2", randomMode);
  const int mixRatio = o.i("mixRandomModeRatio", 0);
  // The mix settings are written only when the ratio is positive; otherwise SearchSettings keeps
  // the values it had.
  if (mixRatio > 0) {
    SearchSettings::mixRandomModeRatio = mixRatio;
    SearchSettings::mixRandomMode1 = o.i("mixRandomMode1", 1);
    SearchSettings::mixRandomMode2 = o.i("mixRandomMode2", 1);
  }
  const int randomThreshold = o.i("randomThreshold", 0);
  Goban::setThresholdRandomSwitch(o.i("thresholdRandomSwitch", 30));
  Goban::setThresholdSelfAtari(o.i("thresholdSelfAtari", 2));
  PlayoutSettings::thresholdEatingMove = o.i("thresholdEatingMove", 0);
  // Opening-book name and threshold are written globally for every kind.
  openingBookFileName = o.s("databaseName", "openingValues_merged");
  minimumDatabaseUse = o.i("minimumDatabaseUse", 20);

  // Only this exact kind gets the tree-search factory; any other kind goes to
  // createOtherPlayerFactory.
  if (kind == "InnerMCGoPlayer")
    return buildTreeSearchFactory(o, randomMode, randomMode2, randomThreshold, label);
  if (GoPlayerFactory* factory = createOtherPlayerFactory(argc, argv, kind, randomMode, label))
    return factory;
  // No factory knows the kind: it is printed and null returned.
  GoTools::print("can't find %s\n", kind.c_str());
  return nullptr;
}

} // namespace Zelk::GoExperiments
