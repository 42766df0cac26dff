// The start-up step that loads the learned knowledge the options ask for.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "foundations/cputimer_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "knowledge/decisiontree_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "knowledge/interestingmovefinderdecision_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"
#include "knowledge/smallsquarepatternsdb_zk.h"
#include "knowledge/yadtinterface_zk.h"
#include "players/scoreevaluator_zk.h"
#include "playout/patternclassifier_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk::GoExperiments {

namespace {

// The decision tree of option loadTree and its filter, installed until the process ends.
std::unique_ptr<DecisionTree> loadedTree;
std::unique_ptr<InterestingMoveFinderDecision> loadedFilter;
// The corner stores of option useLocalDatabase by file name, kept until the process ends (null:
// the file could not be used).
std::map<std::string, std::unique_ptr<LocalPatternsDatabase>> localDatabases;

// The program-wide small pattern store of option useSmallDatabase, loaded, compiled and installed
// for the playouts. A file that cannot be used leaves the store empty (answering false
// everywhere): said on standard error.
void loadSmallDatabase(int argc, char** argv)
{
  int use = 0, minPatternSize = 0;
  findIntOption(argc, argv, "useSmallDatabase", use);
  if (use == 0)
    return;
  playoutPatternClassifier = &smallPatternsDatabase;
  std::string name = "test.db";
  findStringOption(argc, argv, "smallDatabaseName", name);
  findIntOption(argc, argv, "minPatternSize", minPatternSize);
  std::string why;
  if (!smallPatternsDatabase.loadFromFile(name.c_str(), minPatternSize, &why))
    std::fprintf(stderr, "zelk: warning: option useSmallDatabase: %s; going on without small patterns\n",
                 why.c_str());
  CPUTimer timer;
  if (!smallPatternsDatabase.buildTreeFromPatterns(&why)) {
    std::fprintf(stderr, "zelk: warning: option useSmallDatabase: %s: %s; going on without small patterns\n",
                 name.c_str(), why.c_str());
    smallPatternsDatabase.patterns.clear();
  }
  GoTools::print("time to compile %f\n", timer.getTime());
}

// The 5x5 pattern ratings of the node priors' 5x5 variant (useDistancesByBlock 2), loaded while no
// search runs; false, with why, when they cannot be used.
bool loadPatternRatings(int argc, char** argv, std::string& why)
{
  int byBlock = 0;
  findIntOption(argc, argv, "useDistancesByBlock", byBlock);
  if (byBlock != 2)
    return true;
  const char* fileName = "patterns5x5";
  if (!SmallSquarePatternsDB::load(fileName, SimpleHeuristicScoreEvaluator::patternElos, &why)) {
    why = refusal("useDistancesByBlock", "2 reads the 5x5 pattern ratings: " + why);
    return false;
  }
  if (SimpleHeuristicScoreEvaluator::patternElos.empty()) {
    why = refusal("useDistancesByBlock", std::string("2 reads the 5x5 pattern ratings: the file ") + fileName +
                                             " holds no pattern");
    return false;
  }
  return true;
}

} // namespace

LocalPatternsDatabase* localDatabaseOfOptions(int argc, char** argv)
{
  int use = 0;
  findIntOption(argc, argv, "useLocalDatabase", use);
  if (use == 0)
    return nullptr;
  std::string name = "localDatabase19";
  findStringOption(argc, argv, "localDatabaseName", name);
  const auto known = localDatabases.find(name);
  if (known != localDatabases.end())
    return known->second.get();
  std::string why;
  std::unique_ptr<LocalPatternsDatabase> database(LocalPatternsDatabase::loadFromFile(name.c_str(), &why));
  if (!database)
    std::fprintf(stderr, "zelk: warning: option useLocalDatabase: %s; going on without the local pattern database\n",
                 why.c_str());
  return (localDatabases[name] = std::move(database)).get();
}

bool loadKnowledge(int argc, char** argv, int size, std::string& why)
{
  if (!loadPatternRatings(argc, argv, why))
    return false;
  int useTree = 0;
  findIntOption(argc, argv, "loadTree", useTree);
  if (useTree != 0) {
    const char* fileName = "tree_tmp.xml";
    std::unique_ptr<DecisionTree> tree(YaDTInterface::loadTree(fileName, &why));
    if (!tree) {
      why = refusal("loadTree", why);
      return false;
    }
    const int layout = PlayoutSettings::use25BlocksForGP;
    const int length = InterestingMoveFinderDecision::featureVectorLength(layout);
    if (tree->largestAttribute() >= length) {
      why = refusal("loadTree", std::string(fileName) + ": the tree tests feature " +
                                    std::to_string(tree->largestAttribute()) + ", beyond the " + std::to_string(length) +
                                    " features of use25BlocksForGP " + std::to_string(layout));
      return false;
    }
    auto filter = std::make_unique<InterestingMoveFinderDecision>(tree.get());
    activeInterestingMoveFinder = filter.get();
    loadedFilter = std::move(filter);
    loadedTree = std::move(tree);
  }
  int usePatterns = 0;
  findIntOption(argc, argv, "usePatternLearned", usePatterns);
  if (usePatterns != 0) {
    GeneticProgramming::resetPatternTables(size, size);
    GeneticProgramming::loadPatternSuccesses("patterns", size, size);
  }
  loadSmallDatabase(argc, argv);
  return true;
}

} // namespace Zelk::GoExperiments
