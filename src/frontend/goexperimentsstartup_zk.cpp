// Option presets: one word standing for a fixed list of option words.
#include "frontend/goexperimentsstartup_zk.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk::GoExperiments {

namespace {

// A preset pairs its word with one space-separated string literal; both pointers refer to
// literals, so the table needs no ownership or cleanup.
struct Preset
{
  const char* word; // the preset word, compared whole
  // Split on whitespace in getDefaultOptions, so any run of blanks separates words and no empty
  // word comes out.
  const char* text; // its option words, separated by blanks
};

// The board-size presets begin with "--mode gtp" (start-up relies on it). Repeated options:
// the later value counts.
const Preset presets[] = {
    {"--default9",
     "--randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 10 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove 1. --earlyCutRatioVSSecondMove 200 --optimizeSelectMove 1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --avoidAMAFPreventInTree 1 --timeDivider 14 --playsAgainstHuman 1 --collectorLimitTreeSize 1000000 --limitTreeSize 1200000"},
    {"--default13",
     "--randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 6 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove 1. --earlyCutRatioVSSecondMove 200 --optimizeSelectMove 1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --avoidAMAFPreventInTree 1 --timeDivider 25 --playsAgainstHuman 1 --collectorLimitTreeSize 700000 --limitTreeSize 800000 --firstMoveFixed 4 --gobanSize 13 --tenukiMode 1 --shishoCheckMode 2 --cfgMode 2 --blockMode 3 --metaBlockMode 6"},
    {"--default19",
     "--randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --earlyCut 10000 --earlyCutRatioFirstMove 1. --earlyCutRatioVSSecondMove 200 --optimizeSelectMove 1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 1 --avoidAMAFPreventInTree 1 --timeDivider 50 --playsAgainstHuman 1 --collectorLimitTreeSize 470000 --limitTreeSize 600000 --firstMoveFixed 7 --useOpeningDatabase 1 --minimumDatabaseUse 10 --databaseName openingValues_19 --gobanSize 19 --tenukiMode 1 --shishoCheckMode 2 --cfgMode 2 --blockMode 3 --metaBlockMode 6 --coefInterestingMoves 10. --minInterestingMoves .1 --powInterestingMoves 1. --keepBonusNbSimulations -1 --interestingMoveMode 11"},
    {"--defaultNew9",
     "--randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --numUpdateFormulaeMoveSelector 17 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 10 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove 1. --earlyCutRatioVSSecondMove 200 --optimizeSelectMove -1 --optimizeSelectMove -1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --avoidAMAFPreventInTree 1 --timeDivider 14 --playsAgainstHuman 1 --limitMemoryUsed -1 --collectorLimitTreeSize 1000000 --limitTreeSize 1200000 --useNewTrainOneGame 4 --moveSelectionByUpdate 0 --mercyThresholdDivider 4 --updateFormula 0 --innerMCGoPlayerStaticV1 3 --nBestSize 6 --startCountDown 1 --powStarCountDown 0.5 --defaultParameterSize 9 --firstMoveFixed 1 --useOpeningDatabase 1 --minimumDatabaseUse 1000000 --databaseName opening"},
    {"--defaultNew19",
     "--randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --numUpdateFormulaeMoveSelector 17 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 10 --equivalentSimulationsForInitialization 15 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove .8 --earlyCutRatioVSSecondMove 10 --optimizeSelectMove -1 --optimizeSelectMove -1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --playNearMode 1 --avoidAMAFPreventInTree 1 --timeDivider 40 --playsAgainstHuman 1 --limitMemoryUsed -1 --collectorLimitTreeSize 400000 --limitTreeSize 600000 --useNewTrainOneGame 4 --moveSelectionByUpdate 0 --mercyThresholdDivider 10 --updateFormula 1 --innerMCGoPlayerStaticV1 3 --nBestSize 6 --startCountDown 1 --powStarCountDown 0.5 --defaultParameterSize 19 --firstMoveFixed 7 --useOpeningDatabase 1 --minimumDatabaseUse 10 --databaseName openingValues_19 --gobanSize 19 --valueForSaveMove 1.3 --equivalentSimulationsForInitializationForSaveMove 50 --useDistancesByBlock 1 --decDistanceSH 4 --coefDistanceSH 0.2 --powDistanceSH 1. --tenukiMode 0 --shishoCheckMode 2 --reAllowMovesOutsideBitmapAtRoot 1 --allowAttackInLadderWhenAdjacent 1"},
    {"--9",
     "--mode gtp --randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --numUpdateFormulaeMoveSelector 17 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 10 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove 1. --earlyCutRatioVSSecondMove 200 --optimizeSelectMove -1 --optimizeSelectMove -1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --avoidAMAFPreventInTree 1 --timeDivider 12 --playsAgainstHuman 1 --limitMemoryUsed -1 --collectorLimitTreeSize 400000 --limitTreeSize 1000000 --useNewTrainOneGame 4 --moveSelectionByUpdate 0 --mercyThresholdDivider 4 --updateFormula 0 --innerMCGoPlayerStaticV1 3 --nBestSize 6 --startCountDown 1 --powStarCountDown 0.5 --defaultParameterSize 9 --firstMoveFixed 1 --useOpeningDatabase 1 --minimumDatabaseUse 1000000 --databaseName opening --srandByTime on"},
    {"--19",
     "--mode gtp --randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --numUpdateFormulaeMoveSelector 17 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 10 --equivalentSimulationsForInitialization 15 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove .8 --earlyCutRatioVSSecondMove 10 --optimizeSelectMove -1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --playNearMode 1 --avoidAMAFPreventInTree 1 --timeDivider 40 --playsAgainstHuman 1 --limitMemoryUsed -1 --collectorLimitTreeSize 100000 --limitTreeSize 1000000 --useNewTrainOneGame 4 --moveSelectionByUpdate 0 --mercyThresholdDivider 10 --updateFormula 1 --innerMCGoPlayerStaticV1 3 --nBestSize 6 --startCountDown 1 --powStarCountDown 0.5 --defaultParameterSize 19 --firstMoveFixed 7 --useOpeningDatabase 1 --minimumDatabaseUse 10 --databaseName openingValues_19 --gobanSize 19 --valueForSaveMove 1.3 --equivalentSimulationsForInitializationForSaveMove 50 --useDistancesByBlock 1 --decDistanceSH 4 --coefDistanceSH 0.2 --powDistanceSH 1. --tenukiMode 0 --shishoCheckMode 2 --reAllowMovesOutsideBitmapAtRoot 1 --allowAttackInLadderWhenAdjacent 1 --timeManagementMode 3 --numMoveBeginning 75 --maxBeginning -1 --srandByTime on"},
    {"--13",
     "--mode gtp --randomMode 2015445 --fastRand 1 --isSelfAtariMode 1 --thresholdSelfAtari 3 --thresholdSelfAtari 4 --recheckEyeMode 1 --useColor 0 --playerName global --treeDepthAllAtFirstLimit 1000 --simulationDepthAllAtFirstLimit 1000 --selectorMode 2 --numUpdateFormulaeMoveSelector 16 --numUpdateFormulaeMoveSelector 17 --bias 0.0125 --globalPlayerUseMemoryEconomy 1 --updateEatingLocations 0 --useRLInitializor 10 --equivalentSimulationsForInitialization 15 --equivalentSimulationsForInitialization 15 --earlyCut 10000 --earlyCutRatioFirstMove .8 --earlyCutRatioVSSecondMove 10 --optimizeSelectMove -1 --exitTreeNbSimulations 5 --avoidSuicide 1 --useFastBoard 3 --playNearMode 0 --playNearMode 0 --avoidAMAFPreventInTree 1 --timeDivider 25 --playsAgainstHuman 1 --limitMemoryUsed -1 --collectorLimitTreeSize 200000 --limitTreeSize 1000000 --useNewTrainOneGame 4 --moveSelectionByUpdate 0 --mercyThresholdDivider 5 --updateFormula 1 --innerMCGoPlayerStaticV1 3 --nBestSize 6 --startCountDown 1 --powStarCountDown 0.5 --defaultParameterSize 13 --firstMoveFixed 7 --gobanSize 13 --valueForSaveMove 1.3 --equivalentSimulationsForInitializationForSaveMove 50 --useDistancesByBlock 1 --decDistanceSH 4 --coefDistanceSH 0.2 --powDistanceSH 1. --tenukiMode 0 --shishoCheckMode 2 --reAllowMovesOutsideBitmapAtRoot 1 --allowAttackInLadderWhenAdjacent 1 --srandByTime on"},
};

// Words of the expanded vectors; never freed, since option look-ups read them for the whole run.
std::deque<std::string>& expandedWords()
{
  // A deque rather than a vector: push_back on a deque never moves the existing elements, so the
  // char pointers taken from earlier words in expandDefaultOptions stay valid as more words are
  // added, even for short strings whose characters sit inside the element itself.
  static std::deque<std::string> words;
  return words;
}

} // namespace

// Only the exact words listed match; a preset such as "--default9", or a longer word such as
// "--9x", is refused as the first word.
bool isAcceptedFirstWord(const char* word)
{
  for (const char* accepted : {"--9", "--13", "--19", "--mode"})
    if (std::strcmp(word, accepted) == 0)
      return true;
  return false;
}

const char* usageMessage()
{
  // Adjacent literals join into one string with static storage, so the caller may keep the
  // pointer.
  return "\nThe first argument has to be either --9, --13 or --19.\n"
         "Or --mode: \"--mode gtp [--9|--13|--19] [options]\" starts the GTP front end, "
         "\"--mode test [--9|--13|--19] --test <mode> [options]\" runs an experiment mode.\n"
         "See README.md in the source tree for instructions.\n\n";
}

bool isGTPRun(int argc, char** argv)
{
  // The argc test comes first so that argv[2] is never read past the end. Run on the expanded
  // words, "zelk --9" counts as GTP, because argv[1] "--9" is replaced by the preset's leading
  // "--mode" and "gtp".
  return argc >= 3 && std::strcmp(argv[1], "--mode") == 0 && std::strcmp(argv[2], "gtp") == 0;
}

bool getDefaultOptions(int argc, char** argv, const std::string& word, std::vector<std::string>& words)
{
  const Preset* found = nullptr;
  // A linear scan; the preset words are distinct, so the first match is the only one.
  for (const Preset& preset : presets)
    if (word == preset.word) {
      found = &preset;
      break;
    }
  // With no match, words keeps whatever it held before; expandDefaultOptions does not read it
  // then.
  if (!found)
    return false;

  // Cleared only after a match, so on return the vector holds just this preset's words and its
  // time words.
  words.clear();
  std::istringstream text(found->text);
  for (std::string w; text >> w;)
    words.push_back(w);

  const bool nine = word == "--9", thirteen = word == "--13", nineteen = word == "--19";
  // Only the board-size presets get time words; the default presets return their text alone.
  if (nine || thirteen || nineteen) {
    // Stays -1 when totalTime is absent, which leads to the else branch below.
    double totalTime = -1.0;
    findDoubleOption(argc, argv, "totalTime", totalTime);
    if (totalTime > 0) {
      // Example: --9 with --totalTime 1300 gives 1300 × 0.07692307692307693 = 100, so "--time
      // 100.000000" is appended; --13 with --totalTime 1200 gives 1200 × 0.025 = 30.
      const double share = nine ? 0.07692307692307693 : thirteen ? 0.025 : 0.0125;
      char value[64];
      // %f prints six decimals; snprintf writes at most 64 bytes, terminator included.
      std::snprintf(value, sizeof value, "%f", totalTime * share);
      // Appended after the preset text, so, because the later value counts, this --time overrides
      // any time word the text holds.
      words.push_back("--time");
      words.push_back(value);
    } else if (nineteen) {
      // Overrides the "--timeManagementMode 3" in the --19 text, because the later value counts;
      // with a positive totalTime the 3 stays in force.
      words.push_back("--timeManagementMode");
      words.push_back("0");
    }
  }
  return true;
}

void expandDefaultOptions(int& argc, char**& argv)
{
  // The words after the last "ZelkGTPSplit" are a child engine's command line.
  int childWords = argc;
  // The loop has no break, so the last "ZelkGTPSplit" sets the bound. With none, childWords stays
  // argc and every word is examined; the split word and all words after it are copied unchanged.
  for (int i = 0; i < argc; i++)
    if (std::strcmp(argv[i], "ZelkGTPSplit") == 0)
      childWords = i;
  std::vector<char*> expanded;
  std::vector<std::string> words;
  for (int i = 0; i < argc; i++) {
    // totalTime is looked up in the arguments as given, not in the words of other presets. argv[0]
    // is tested too, but it is only replaced if it equals a preset word exactly. words is reused
    // across iterations and is refilled on each match.
    if (i < childWords && getDefaultOptions(argc, argv, argv[i], words)) {
      for (const std::string& w : words) {
        expandedWords().push_back(w);
        // A pointer into the string just stored in the deque; since C++17, data() on a non-const
        // string yields the char* the vector needs.
        expanded.push_back(expandedWords().back().data());
      }
    } else
      expanded.push_back(argv[i]);
  }
  // One extra slot for the null terminator, keeping the argv rule that argv[argc] is null.
  char** vector = new char*[expanded.size() + 1]; // lives for the whole run
  for (size_t i = 0; i < expanded.size(); i++)
    vector[i] = expanded[i];
  vector[expanded.size()] = nullptr;
  // Handed to GoTools::keepUntilExit; the caller's old array is not freed, and words that are not
  // presets still point into the caller's original strings.
  GoTools::keepUntilExit(vector);
  // argc counts the words only, not the terminator: "zelk --9" becomes 1 plus the --9 preset's
  // word count, plus two more when totalTime is positive.
  argc = int(expanded.size());
  argv = vector;
}

} // namespace Zelk::GoExperiments
