// Checks of the pattern stores: the corner store taught from GNU Go's games, the small pattern
// store and its tree, and a decision tree read from PMML measured on labelled examples.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/decisiontree_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"
#include "knowledge/yadtinterface_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"

namespace Zelk {

namespace {

// The store is loaded from this file, saved to it after every taught game, and its games are shown
// from it.
const char* const localDatabaseFile = "t2";
const int gnugoGames = 100000;
const int movesPerGnugoGame = 41;

// The values of one example line: integers separated by commas. false, with why set, for a value
// that is no integer.
bool exampleValues(const std::string& line, std::vector<int>& values, std::string& why)
{
  // values holds only this line's numbers; on failure it keeps those read before the bad field.
  // For "3,0,1" it ends as {3, 0, 1}.
  values.clear();
  std::istringstream fields(line);
  for (std::string field; std::getline(fields, field, ',');) {
    int value = 0;
    if (!YaDTInterface::readInteger(field.c_str(), value)) {
      why = "value \"" + field + "\" is not an integer";
      return false;
    }
    values.push_back(value);
  }
  return true;
}

// Teaches database from gnugoGames self-play games of the "gnugoDefault" player (black first, at
// most movesPerGnugoGame moves, two passes in a row end a game), saving it after every game.
bool teachFromGnugo(int argc, char** argv, LocalPatternsDatabase& database)
{
  const char* mode = "testLocalDatabase";
  std::string name;
  // The player is built from the command-line options, with "gnugoDefault" as the default; a null
  // factory ends teaching with false.
  std::unique_ptr<GoPlayerFactory> factory(ExperimentPlayers::buildFactory(mode, argc, argv, "gnugoDefault", name));
  if (!factory)
    return false;
  std::unique_ptr<GoPlayer> player(factory->createPlayer());
  // Only a GTP player can report a dead child process, so a player of any other type is refused.
  auto* child = dynamic_cast<GTPGoPlayer*>(player.get());
  if (!child)
    return ExperimentModes::refuse(mode, "the player builder gives no GNU Go player");
  if (!ExperimentPlayers::checkChildStarted(mode, *child))
    return false;
  player->setBoardSize(19);
  for (int g = 0; g < gnugoGames; g++) {
    Goban board(19, 19);
    player->setGoban(board, -1);
    int passes = 0;
    for (int moves = 0; moves < movesPerGnugoGame && passes < 2; moves++) {
      // The position is copied before playOneMove, so the store learns each move in the position
      // where it was chosen.
      const Goban copy = board;
      const bool blackToPlay = board.isBlacksTurn();
      const Location m = player->playOneMove(-1, board, 0.0);
      // Failure is checked before the move is stored, so a move from a dead engine never enters
      // the store.
      if (child->hasFailed())
        return ExperimentModes::refuse(mode, ExperimentPlayers::childNotStarted(child->getName(), child->failureCause()));
      database.addMoveInPosition(copy, m, 1.0);
      passes = m == PASSMOVE ? passes + 1 : 0;
      if (m == PASSMOVE && blackToPlay)
        GoTools::print("black pass!\n");
    }
    GoTools::print("save %i\n", g);
    std::string why;
    // A failed save is reported on stderr and teaching goes on with the next game.
    if (!database.saveToFile(localDatabaseFile, &why))
      std::fprintf(stderr, "zelk: %s\n", why.c_str());
  }
  return true;
}

} // namespace

bool UnitTests::testLocalDatabase(int argc, char** argv)
{
  // The default of 1 skips teaching and only shows the stored games; 0 teaches first.
  int onlyPlay = 1;
  GoExperiments::findIntOption(argc, argv, "onlyPlay", onlyPlay);
  if (onlyPlay == 0) {
    ExperimentModes::useBoardSize(19);
    std::string why;
    std::unique_ptr<LocalPatternsDatabase> database(LocalPatternsDatabase::loadFromFile(localDatabaseFile, &why));
    // A missing or unreadable file is not fatal: a new empty 19x19 store is taught instead.
    if (!database) {
      std::fprintf(stderr, "zelk: %s; teaching a new store (corner size 7)\n", why.c_str());
      database = std::make_unique<LocalPatternsDatabase>(19, 7);
    }
    if (!teachFromGnugo(argc, argv, *database))
      return false;
  }
  // The games are read back from the file, so after teaching they show the last saved state.
  GoExperiments::showLocalDatabaseGames(localDatabaseFile);
  return true;
}

bool UnitTests::testSmallDatabase(int argc, char** argv)
{
  std::string fileName = "gnugo.db";
  GoExperiments::findStringOption(argc, argv, "fileName", fileName);
  SmallPatternsDatabase database;
  std::string why;
  // A failed load only warns; the store is printed as it stands.
  if (!database.loadFromFile(fileName.c_str(), -1, &why))
    std::fprintf(stderr, "zelk: %s; the store is empty\n", why.c_str());
  database.print();
  // If the tree cannot be built, the patterns are cleared and the tree is built again from the
  // empty list, so the second print shows an empty store.
  if (!database.buildTreeFromPatterns(&why)) {
    std::fprintf(stderr, "zelk: %s: %s; the store is empty\n", fileName.c_str(), why.c_str());
    database.patterns.clear();
    database.buildTreeFromPatterns();
  }
  database.print();
  return true;
}

bool UnitTests::testYaDTTree(int argc, char** argv)
{
  std::string fileName = "tree.xml", fileName2 = "resLearning_5x5.data";
  GoExperiments::findStringOption(argc, argv, "fileName", fileName);
  GoExperiments::findStringOption(argc, argv, "fileName2", fileName2);
  std::string why;
  int fields = 0;
  // loadTree also gives fields, the number of feature values that must come before the class value
  // on each example line.
  std::unique_ptr<DecisionTree> tree(YaDTInterface::loadTree(fileName.c_str(), &why, &fields));
  if (!tree)
    return ExperimentModes::refuse("testYADT", why);
  std::string text;
  if (!FileAccess::readWhole(fileName2, text, &why))
    return ExperimentModes::refuse("testYADT", fileName2 + ": " + why);
  std::istringstream in(text);
  std::vector<std::vector<int>> examples;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    lineNumber++;
    // Lines of only spaces, tabs or carriage returns are skipped, but lineNumber still counts
    // them, so messages name the line as it stands in the file.
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    std::vector<int> values;
    const std::string where = fileName2 + " line " + std::to_string(lineNumber) + ": ";
    if (!exampleValues(line, values, why))
      return ExperimentModes::refuse("testYADT", where + why);
    // Without a class the last feature would be taken for it.
    if ((int)values.size() <= fields)
      return ExperimentModes::refuse("testYADT", where + "no class after the " + std::to_string(fields) +
                                                     " field(s) of " + fileName + " (" + std::to_string(values.size()) +
                                                     " value(s))");
    examples.push_back(std::move(values));
  }
  const int n = int(examples.size());
  GoTools::print("data loaded %i\n", n);
  // With no example there is nothing to average, and error / n would divide by zero.
  if (n == 0)
    return ExperimentModes::refuse("testYADT", fileName2 + ": holds no example");
  CPUTimer timer;
  double error = 0;
  // Every example is classified 100 times, and error adds the absolute gap to the last value on
  // each pass, so error / n is 100 times the mean error: one example off by 1 prints 100.
  for (int pass = 0; pass < 100; pass++)
    for (const std::vector<int>& example : examples)
      error += std::abs(tree->classify(example) - example.back());
  const double time = timer.getTime();
  // n examples times 100 passes over the time gives classifications per second: 500 examples in 2
  // seconds give 25,000.
  const double speed = double(n) / time * 100;
  GoTools::print("error %f, over %i (time %f, speed %f)\n", error / n, n, time, speed);
  return true;
}

} // namespace Zelk
