// The player builder: the presets give the global tree policy, the final choice by visits, the
// global back-up and the heuristic priors; the factory and the program-wide settings carry the
// options; an unknown kind gives no factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "commandline_fixture.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "players/goplayer_zk.h"
#include "players/mmscoreevaluator_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/playersettings_zk.h"
#include "players/rlscoreevaluator_zk.h"
#include "players/scoreevaluator_zk.h"
#include "players/zonesscoreevaluator_zk.h"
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

using namespace Zelk;

namespace {

// Holds the factory the builder made, when it is an InnerMCGoPlayerFactory, and the label it
// wrote. Each accessor is a dynamic_cast, so it gives null when that piece is of another class,
// which lets a test both check the class and read its fields; priors() dereferences tree() and so
// needs a MoveSelectorGlobal tree policy.
struct Built
{
  std::unique_ptr<InnerMCGoPlayerFactory> factory;
  std::string label;
  MoveSelectorGlobal* tree() const { return dynamic_cast<MoveSelectorGlobal*>(factory->treeSelector); }
  UCTSelector1* finalChoice() const { return dynamic_cast<UCTSelector1*>(factory->playSelector); }
  UCTUpdatorGlobal* updator() const { return dynamic_cast<UCTUpdatorGlobal*>(factory->updator); }
  SimpleHeuristicScoreEvaluator* priors() const
  {
    return dynamic_cast<SimpleHeuristicScoreEvaluator*>(tree()->priorEvaluator);
  }
};

// The builder over "zelk" followed by the words, after preset expansion.
Built build(std::vector<std::string> words, const std::string& kind = "InnerMCGoPlayer")
{
  const testing_startup::CommandLine line = testing_startup::commandLine(std::move(words));
  int argc = line.argc;
  char** argv = line.argv;
  Built b;
  // The builder writes the label through b.label, which starts empty; kind picks the factory
  // class, and a kind it does not know gives null.
  GoPlayerFactory* made = GoExperiments::createPlayerFactory(argc, argv, kind, b.label);
  // A factory of another class is deleted at once, so the test holds nothing it cannot read; in
  // that case, as with a null result, factory stays empty and the tests' check on it fails.
  b.factory.reset(dynamic_cast<InnerMCGoPlayerFactory*>(made));
  if (made && !b.factory)
    delete made;
  return b;
}

} // namespace

TEST(PlayerBuilder, NinePresetBuildsTheGlobalTripleWithHeuristicPriors)
{
  Built b = build({"--9"});
  ASSERT_TRUE(b.factory);
  ASSERT_TRUE(b.tree() && b.finalChoice() && b.updator());
  EXPECT_EQ(b.label, "p1_1.00_p2_1.00");
  EXPECT_EQ(b.factory->configurationError(), "");

  EXPECT_EQ(b.tree()->numUpdateFormulaeMoveSelector, 17); // the later of 16 and 17
  EXPECT_EQ(b.tree()->useNewTrainOneGame, 4);
  EXPECT_DOUBLE_EQ(b.tree()->bias, 0.0125);
  EXPECT_EQ(b.tree()->nBestSize, 6);
  EXPECT_EQ(b.tree()->startCountDown, 1);
  EXPECT_DOUBLE_EQ(b.tree()->powStarCountDown, 0.5);
  EXPECT_EQ(b.tree()->optimizeSelectMove, -1);
  EXPECT_EQ(b.tree()->equivalentSimulationsForInitialization, 15);
  EXPECT_EQ(b.tree()->useDistancesByBlock, 0);
  EXPECT_EQ(b.finalChoice()->selectorMode, 2);
  EXPECT_EQ(b.updator()->updateFormula, 0);
  EXPECT_EQ(b.updator()->getTreeDepthAllAtFirstLimit(), 1000);
  EXPECT_TRUE(b.updator()->useMemoryEco());

  ASSERT_TRUE(b.priors());
  EXPECT_EQ(b.priors()->mode, 10);
  EXPECT_DOUBLE_EQ(b.priors()->valueForSaveMove, 1.0);
  // Without its own option, the save-move weight copies the prior weight as a real.
  EXPECT_DOUBLE_EQ(b.priors()->equivalentSimulationsForInitializationForSaveMove, 15.0);

  EXPECT_EQ(b.factory->randomMode, 2015445);
  EXPECT_EQ(b.factory->randomMode2, 2015445);
  EXPECT_TRUE(b.factory->useOpeningDatabase);
  EXPECT_FALSE(b.factory->keepTreeIfPossible);
  EXPECT_EQ(b.factory->nbTotalSimulations, -1);
  // A preset attaches no server and no score evaluator to the factory.
  EXPECT_EQ(b.factory->server, nullptr);
  EXPECT_EQ(b.factory->scoreEvaluator, nullptr);

  // Program-wide settings written by the builder.
  EXPECT_EQ(openingBookFileName, "opening");
  // These are program-wide variables, not factory fields, so each build() overwrites them and a
  // test reads the values of its latest build.
  EXPECT_EQ(minimumDatabaseUse, 1000000);
  EXPECT_EQ(PlayerSettings::earlyCut, 10000);
  EXPECT_DOUBLE_EQ(SearchSettings::earlyCutRatioFirstMove, 1.0);
  EXPECT_DOUBLE_EQ(SearchSettings::earlyCutRatioVSSecondMove, 200.0);
  EXPECT_EQ(SearchSettings::exitTreeNbSimulations, 5);
  EXPECT_EQ(thresholdSelfAtari, 4);
  EXPECT_EQ(thresholdRandomSwitch, 30);
}

TEST(PlayerBuilder, PresetsDifferInBookPriorsAndBackUp)
{
  Built thirteen = build({"--13"});
  ASSERT_TRUE(thirteen.factory);
  EXPECT_FALSE(thirteen.factory->useOpeningDatabase); // no book on 13x13
  EXPECT_EQ(thirteen.updator()->updateFormula, 1);
  EXPECT_EQ(thirteen.tree()->useDistancesByBlock, 1);

  Built nineteen = build({"--19"});
  ASSERT_TRUE(nineteen.factory);
  EXPECT_TRUE(nineteen.factory->useOpeningDatabase);
  // Read after the second build, so these globals show the "--19" values that replaced those
  // written for "--13".
  EXPECT_EQ(openingBookFileName, "openingValues_19");
  EXPECT_EQ(minimumDatabaseUse, 10);
  EXPECT_DOUBLE_EQ(SearchSettings::earlyCutRatioFirstMove, 0.8);
  EXPECT_DOUBLE_EQ(nineteen.priors()->valueForSaveMove, 1.3);
  EXPECT_DOUBLE_EQ(nineteen.priors()->equivalentSimulationsForInitializationForSaveMove, 50.0);
}

TEST(PlayerBuilder, FactoryOptions)
{
  // "--pondering 1" turns keepTreeIfPossible on, but an explicit "--keepTreeIfPossible 0" placed
  // after it wins.
  EXPECT_TRUE(build({"--9", "--pondering", "1"}).factory->keepTreeIfPossible);
  EXPECT_FALSE(build({"--9", "--pondering", "1", "--keepTreeIfPossible", "0"}).factory->keepTreeIfPossible);
  EXPECT_EQ(build({"--9", "--selectorMode", "0"}).finalChoice()->selectorMode, 0);
  // The label prints p1 and p2 with two decimals: 0.5 and 2 give p1_0.50_p2_2.00.
  EXPECT_EQ(build({"--9", "--p1", "0.5", "--p2", "2"}).label, "p1_0.50_p2_2.00");

  // An explicit "--randomMode2" replaces the 2015445 that "--9" gives both random modes.
  Built plain = build({"--9", "--randomMode2", "2015441"});
  EXPECT_EQ(plain.factory->randomMode2, 2015441);
  // The builder's own defaults of the automatic komi and start simulations, not the factory's.
  EXPECT_DOUBLE_EQ(plain.factory->winLimitIncreaseKomi, 0.7);
  EXPECT_DOUBLE_EQ(plain.factory->winLimitDecreaseKomi, 0.3);
  EXPECT_EQ(plain.factory->autoKomiMin, 0);
  EXPECT_EQ(plain.factory->autoKomiMax, 10);
  EXPECT_EQ(plain.factory->iterationsBeforeModifyKomi, 100);
  EXPECT_EQ(plain.factory->imitateMoveNumber, 40);
  EXPECT_EQ(plain.factory->startSimulationNbSimulations, 100);
  EXPECT_EQ(plain.factory->startSimulationNbNodes, 10);

  // blockMode without metaBlockMode means meta mode 1 (the factory is only built, not run).
  Built block = build({"--9", "--blockMode", "3"});
  EXPECT_EQ(block.tree()->blockMode_, 3);
  EXPECT_EQ(block.tree()->metaBlockMode, 1);
  // An explicit "--metaBlockMode" replaces the default of 1.
  EXPECT_EQ(build({"--9", "--blockMode", "3", "--metaBlockMode", "6"}).tree()->metaBlockMode, 6);
}

TEST(PlayerBuilder, UnknownKindGivesNoFactoryAndIsPrintedAsText)
{
  // Print mode 3 is set before capturing, and the "can't find" message is expected on standard
  // output under it.
  GoTools::setPrintMode(3);
  // Each kind misses "InnerMCGoPlayer" by letter case, by a trailing space, or is made of format
  // directives, so the match must be exact and the kind printed as plain text.
  for (const std::string kind : {"innerMCGoPlayer", "InnerMCGoPlayer ", "%s%n%x"}) {
    ::testing::internal::CaptureStdout();
    Built b = build({"--9"}, kind);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(b.factory) << kind;
    EXPECT_EQ(b.label, "") << kind; // the label starts empty in build()
    // Finding "%s%n%x" verbatim in the output shows the kind was written as text rather than read
    // as a format.
    EXPECT_NE(printed.find("can't find " + kind + "\n"), std::string::npos) << printed;
  }
}

TEST(PlayerBuilder, WithoutPresetTheResearchTripleOfMoveSelector1)
{
  Built b = build({"--mode", "gtp"});
  ASSERT_TRUE(b.factory);
  // Without a preset the tree policy is a MoveSelector1 and the back-up a UCTUpdator; the final
  // choice is still a UCTSelector1.
  auto* tree = dynamic_cast<MoveSelector1*>(b.factory->treeSelector);
  auto* updator = dynamic_cast<UCTUpdator*>(b.factory->updator);
  ASSERT_TRUE(tree && b.finalChoice() && updator);
  EXPECT_FALSE(b.updator()); // not the global back-up
  EXPECT_EQ(b.label, "p1_1.00_p2_1.00");
  EXPECT_EQ(tree->updateFormula, 4);
  EXPECT_EQ(tree->urgencySelectorMode, 0);
  EXPECT_DOUBLE_EQ(tree->formulaConstant, 1.0);
  EXPECT_EQ(tree->randomThreshold, 0);
  EXPECT_DOUBLE_EQ(tree->p1, 1.0);
  EXPECT_DOUBLE_EQ(tree->p2, 1.0);
  EXPECT_DOUBLE_EQ(tree->firstPlayUrgency, 10000.0);
  EXPECT_DOUBLE_EQ(tree->alphaSqrt, 0.5);
  EXPECT_EQ(tree->nearMode2, -1);
  EXPECT_EQ(b.finalChoice()->selectorMode, 0);
  EXPECT_EQ(updator->mode, 0);
  EXPECT_DOUBLE_EQ(updator->discountBeta, 1.0);
}

TEST(PlayerBuilder, OptionsOfTheMoveSelector1Triples)
{
  auto tree = [](const Built& b) { return dynamic_cast<MoveSelector1*>(b.factory->treeSelector); };
  auto updator = [](const Built& b) { return dynamic_cast<UCTUpdator*>(b.factory->updator); };

  Built passFirst = build({"--mode", "gtp", "--passMoveFirstPlayUrgency", "0.5", "--randomThreshold", "5",
                           "--nearMode", "1", "--sizeNear", "3", "--firstPlayUrgencyByGrandFather", "2",
                           "--logShift", "1.5", "--tenukiMode", "2", "--blockMode", "3", "--openingMode", "1"});
  // "--passMoveFirstPlayUrgency 0.5" arrives negated, as formulaConstant -0.5, while the other
  // options are copied as given.
  EXPECT_DOUBLE_EQ(tree(passFirst)->formulaConstant, -0.5);
  EXPECT_EQ(tree(passFirst)->randomThreshold, 5);
  EXPECT_EQ(tree(passFirst)->nearMode, 1);
  EXPECT_EQ(tree(passFirst)->sizeNear, 3);
  EXPECT_EQ(tree(passFirst)->firstPlayUrgencyByGrandFather, 2);
  EXPECT_DOUBLE_EQ(tree(passFirst)->logShift, 1.5);
  EXPECT_EQ(tree(passFirst)->tenukiMode, 2);
  EXPECT_EQ(tree(passFirst)->blockMode_, 3);
  // "--blockMode 3" alone gives meta mode 1 here too, as on the global tree policy.
  EXPECT_EQ(tree(passFirst)->metaBlockMode, 1);
  EXPECT_EQ(tree(passFirst)->openingMode, 1);

  // "new" always chooses with mode 1; "uctUpdateMode" 0 or less changes the back-up's mode.
  Built fresh = build({"--mode", "gtp", "--playerName", "new", "--selectorMode", "2", "--uctUpdateMode", "-1"});
  EXPECT_EQ(fresh.finalChoice()->selectorMode, 1);
  EXPECT_EQ(updator(fresh)->mode, -1);
  // A positive "--uctUpdateMode" leaves the back-up's mode at 0.
  EXPECT_EQ(updator(build({"--mode", "gtp", "--uctUpdateMode", "2"}))->mode, 0);

  Built power = build({"--mode", "gtp", "--playerName", "power", "--alpha2", "0.3", "--urgencySelectorMode", "3"});
  // The name "power" fixes formula 10, a final choice in mode 0 and a back-up mode of 1; 0.25
  // comes from no option given here.
  EXPECT_EQ(tree(power)->updateFormula, 10);
  EXPECT_DOUBLE_EQ(tree(power)->reservedCoefficient, 0.3); // "alpha2" is the eighth argument
  EXPECT_DOUBLE_EQ(tree(power)->auxiliaryParameter, 0.25);
  EXPECT_EQ(tree(power)->urgencySelectorMode, 0); // the option reaches the option-built instance only
  EXPECT_EQ(power.finalChoice()->selectorMode, 0);
  EXPECT_EQ(updator(power)->mode, 1);

  Built depth = build({"--mode", "gtp", "--playerName", "depthZelk", "--relativeDepthMax", "3"});
  // "depthZelk" selects formula 8 and takes "--relativeDepthMax" into its tree policy.
  EXPECT_EQ(tree(depth)->updateFormula, 8);
  EXPECT_EQ(tree(depth)->relativeDepthMax, 3);

  // Other letter cases name no triple: the default one.
  EXPECT_TRUE(tree(build({"--9", "--playerName", "Global"})));
}

// Each research name: its tree policy's formula, its final choice and its back-up with the options
// that feed it.
TEST(PlayerBuilder, TheResearchTriplesAndTheirBackUps)
{
  auto tree = [](const Built& b) { return dynamic_cast<MoveSelector1*>(b.factory->treeSelector); };
  // Options every research name shares; each name reads only the options that feed it, and "--p1
  // 0.7" shows which names take p1 from the command line.
  const std::vector<std::string> options = {"--mode", "gtp", "--alpha", "0.01", "--beta", "0.9", "--mixThreshold",
                                            "30", "--komi2", "2.5", "--p1", "0.7", "--firstPlayUrgencyByGrandFather",
                                            "3"};
  // Copies the shared options and appends "--playerName" with the given name, so each build starts
  // from the same words.
  auto built = [&](const char* name) {
    std::vector<std::string> words = options;
    words.insert(words.end(), {"--playerName", name});
    return build(words);
  };
  Built alpha = built("testAlpha");
  // "testAlpha": formula 6, a UCTSelectorAlpha final choice and a UCTUpdatorAlpha taking "--alpha
  // 0.01", with mean and variance indices 3 and 4.
  EXPECT_EQ(tree(alpha)->updateFormula, 6);
  EXPECT_EQ(tree(alpha)->firstPlayUrgencyByGrandFather, 3);
  EXPECT_TRUE(dynamic_cast<UCTSelectorAlpha*>(alpha.factory->playSelector));
  auto* a = dynamic_cast<UCTUpdatorAlpha*>(alpha.factory->updator);
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(a->alpha, 0.01);
  EXPECT_EQ(a->mode, 1);
  EXPECT_EQ(a->alphaMeanIndex, 3);
  EXPECT_EQ(a->alphaVarianceIndex, 4);

  Built beta = built("testBeta");
  // "testBeta": formula 7 and a UCTUpdatorBeta taking "--beta 0.9".
  EXPECT_EQ(tree(beta)->updateFormula, 7);
  EXPECT_TRUE(dynamic_cast<UCTSelectorBeta*>(beta.factory->playSelector));
  auto* b = dynamic_cast<UCTUpdatorBeta*>(beta.factory->updator);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->beta, 0.9);
  EXPECT_EQ(b->betaSumExpIndex, 3);

  Built mix = built("mix");
  // "mix" keeps formula 4 and takes "--p1 0.7" and "--mixThreshold 30".
  EXPECT_EQ(tree(mix)->updateFormula, 4);
  EXPECT_DOUBLE_EQ(tree(mix)->p1, 0.7);
  EXPECT_EQ(mix.finalChoice()->selectorMode, 0);
  ASSERT_TRUE(dynamic_cast<MixUpdator*>(mix.factory->updator));
  EXPECT_EQ(dynamic_cast<MixUpdator*>(mix.factory->updator)->mixThreshold, 30);

  Built smooth = built("mixSmooth");
  // "mixSmooth": formula 9, a UCTSelectorMixSmooth and a MixUpdatorSmooth with smoothIndex 3.
  EXPECT_EQ(tree(smooth)->updateFormula, 9);
  EXPECT_TRUE(dynamic_cast<UCTSelectorMixSmooth*>(smooth.factory->playSelector));
  ASSERT_TRUE(dynamic_cast<MixUpdatorSmooth*>(smooth.factory->updator));
  EXPECT_EQ(dynamic_cast<MixUpdatorSmooth*>(smooth.factory->updator)->smoothIndex, 3);

  Built komi = built("komi");
  EXPECT_EQ(tree(komi)->updateFormula, 4); // the option-built instance
  auto* k = dynamic_cast<UCTUpdatorKomi*>(komi.factory->updator);
  ASSERT_TRUE(k);
  // "--komi2 2.5" becomes the komi back-up's komiDelta.
  EXPECT_DOUBLE_EQ(k->komiDelta, 2.5);
  EXPECT_EQ(k->mode, 1);

  Built advanced = built("advanced");
  ASSERT_TRUE(dynamic_cast<UCTUpdatorAdvanced*>(advanced.factory->updator));
  // "advanced" is checked by its back-up alone: a UCTUpdatorAdvanced in mode 1.
  EXPECT_EQ(dynamic_cast<UCTUpdatorAdvanced*>(advanced.factory->updator)->mode, 1);

  // The opening player: fixed p1 and p2, its evaluator scores the simulations.
  Built opening = built("opening1");
  // p1 stays 1.0 though the shared options give "--p1 0.7".
  EXPECT_DOUBLE_EQ(tree(opening)->p1, 1.0);
  EXPECT_DOUBLE_EQ(tree(opening)->firstPlayUrgency, 10000.0);
  auto* o = dynamic_cast<StupidCenterOpeningScorerUpdator*>(opening.factory->updator);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->mode, 0);
  EXPECT_TRUE(dynamic_cast<StupidCenterOpeningEvaluator*>(opening.factory->scoreEvaluator));
  // Evaluation mode 1 goes with the opening evaluator set on the factory.
  EXPECT_EQ(opening.factory->evaluationMode, 1);
}

TEST(PlayerBuilder, EvaluatorsOfTheOptions)
{
  // "--useRLEvaluator 1" makes the factory's score evaluator an RlScoreEvaluator; "--useMCForRL"
  // and "--coefAmplitude" reach it, and learnMode stays 0 without "--RLlearnMode".
  Built rl = build({"--mode", "gtp", "--useRLEvaluator", "1", "--useMCForRL", "1", "--coefAmplitude", "0.5"});
  auto* stub = dynamic_cast<RlScoreEvaluator*>(rl.factory->scoreEvaluator);
  ASSERT_TRUE(stub);
  EXPECT_TRUE(stub->useMC);
  EXPECT_DOUBLE_EQ(stub->coefAmplitude, 0.5);
  EXPECT_EQ(stub->learnMode, 0);

  // "zoneMode" wins over "useRLEvaluator".
  Built zoned = build({"--mode", "gtp", "--useRLEvaluator", "1", "--zoneMode", "2", "--randomMode", "7",
                       "--zP1", "4", "--zoneScoreBlockMode", "1"});
  auto* zones = dynamic_cast<ZonesScoreEvaluator*>(zoned.factory->scoreEvaluator);
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->zoneMode, 2);
  EXPECT_EQ(zones->zoneScoreBlockMode, 1);
  EXPECT_EQ(zones->randomMode, 7);
  EXPECT_EQ(zones->zP1, 4);
  // zP2 was not given and comes as 2.
  EXPECT_EQ(zones->zP2, 2);

  // "useRLInitializor" 1: the stub becomes the global policy's prior evaluator.
  Built priors = build({"--9", "--useRLInitializor", "1", "--RLlearnMode", "1", "--RLuseMode", "2",
                        "--equivalentSimulationsForInitialization", "0"});
  auto* prior = dynamic_cast<RlScoreEvaluator*>(priors.tree()->priorEvaluator);
  ASSERT_TRUE(prior);
  EXPECT_EQ(prior->learnMode, 1);
  EXPECT_EQ(prior->useMode, 2);
  // useMC is off since "--useMCForRL" is not given.
  EXPECT_FALSE(prior->useMC);
  // An empty command line gives no rlgo pairs.
  EXPECT_EQ(GoExperiments::rlGoParameters(0, nullptr).size(), 0u);
}

TEST(PlayerBuilder, PairsForTheOutsideLearningProgram)
{
  // Index 0 has a name and a value, index 1 a name only; the value carries "%n" to show it is
  // handled as text.
  const testing_startup::CommandLine line = testing_startup::commandLine(
      {"--mode", "gtp", "--rlgoVariable1", "late", "--rlgoVariable0", "alpha", "--rlgoValue0", "0.5%n"});
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  // Collects rlgoVariableN and rlgoValueN pairs from index 0 upward and stops at the first index
  // lacking a value; the pair's line appears twice in the captured output.
  const auto pairs = GoExperiments::rlGoParameters(line.argc, line.argv);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(pairs.size(), 1u); // index 1 has no value: the list ends there
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"alpha", "0.5%n"}));
  EXPECT_EQ(printed, "alpha 0.5%n\nalpha 0.5%n\n");
  // Names the option word that has a name but no value, the one that ended the list.
  EXPECT_EQ(GoExperiments::rlGoVariableWithoutValue(line.argc, line.argv), "rlgoVariable1");
}
