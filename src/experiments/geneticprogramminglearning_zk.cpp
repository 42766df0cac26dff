// GeneticProgrammingMatches::learnPatterns, the mode "learnPatterns": learns the 3x3 pattern
// statistics from the first stored position, then compares how well the learned-pattern policy and
// two fixed policies predict the known results of the stored positions. Main thread only.
#include "experiments/geneticprogrammingmatches_zk.h"

#include <cmath>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// Reads the options, refuses bad counts before touching any file, loads the 9x9 book
// "resPositions", learns the pattern tables over all its entries, then scores the two fixed
// policies and the learned one on a slice of the positions and saves the tables to "patterns".
bool GeneticProgrammingMatches::learnPatterns(int argc, char** argv)
{
  const char* word = "learnPatterns";
  int nbMoy = 1000, learningTime = 10000, learningType = 1, nbPositions = 10, retry = 0, loadPatterns = 0;
  double interesting = 0.7, nonInteresting = 0.0;
  GoExperiments::findIntOption(argc, argv, "nbMoy", nbMoy);
  GoExperiments::findIntOption(argc, argv, "learningTime", learningTime);
  GoExperiments::findIntOption(argc, argv, "learningType", learningType);
  GoExperiments::findIntOption(argc, argv, "nbPositions", nbPositions);
  GoExperiments::findDoubleOption(argc, argv, "successThresholdForInterestingMoves", interesting);
  GoExperiments::findDoubleOption(argc, argv, "successThresholdForNonInterestingMoves", nonInteresting);
  GoExperiments::findIntOption(argc, argv, "retryForNonInterestingMoves", retry);
  GoExperiments::findIntOption(argc, argv, "loadPatterns", loadPatterns);
  if (nbMoy < 1)
    return ExperimentModes::refuse(word, "nbMoy must be at least 1");
  if (nbPositions < 1)
    return ExperimentModes::refuse(word, "nbPositions must be at least 1");
  // A success rule is needed only when learning runs, so with learningTime 0 or below any
  // learningType passes.
  if (learningTime > 0 && !GeneticProgramming::hasSuccessRule(learningType))
    return ExperimentModes::refuse(word, "learningType " + std::to_string(learningType) + " has no success rule");

  // The geometry must be 9x9 before the 9x9 book is loaded and before any Goban is rebuilt from
  // its keys.
  ExperimentModes::useBoardSize(9);
  Database3 book(9, false);
  if (!ExperimentModes::loadStoredPositions(word, "resPositions", book))
    return false;
  std::vector<Database3::Key> keys;
  std::vector<Location> numbers;
  book.getAllEntries(keys, numbers);
  if (keys.empty())
    return ExperimentModes::refuse(word, "the positions file \"resPositions\" holds no position");
  // The tables are emptied before the optional load, so loaded statistics start from zero counts
  // rather than adding to old ones.
  GeneticProgramming::resetPatternTables(9, 9);

  // Two fixed policies, 2015445 and 0, both with komi 7.5, serve as the baselines.
  RandomGoPlayer oldPlayer(2015445, 7.5), plainPlayer(0, 7.5);
  // These thresholds are global playout settings and stay set after the mode returns.
  PlayoutSettings::successThresholdForInterestingMoves = interesting;
  PlayoutSettings::successThresholdForNonInterestingMoves = nonInteresting;
  PlayoutSettings::retryForNonInterestingMoves = retry;
  // A statistics file read in part would be written over by the tables learnt here.
  if (std::string why; loadPatterns != 0 && !GeneticProgramming::loadPatternSuccesses("patterns", 9, 9, &why))
    return ExperimentModes::refuse(word, "option loadPatterns: " + why + "; the file is left as it is");

  // The stored move numbers become the known results that the pattern learning reads.
  const std::vector<int> results(numbers.begin(), numbers.end());
  GeneticProgramming::estimatePatternErrors(keys, results, learningType, learningTime, nbMoy, 1000);

  double oldSum = 0, plainSum = 0, learnedSum = 0;
  // With learningType 4 the tested slice is the next nbPositions entries, so it avoids the first
  // ones: for nbPositions 10 that is indices 10 to 19; any other type tests indices 0 to 9. The
  // loop also stops at the book's end.
  const int start = learningType == 4 ? nbPositions : 0, end = learningType == 4 ? 2 * nbPositions : nbPositions;
  for (int i = start; i < (int)keys.size() && i < end; i++) {
    const Goban position(keys[i]);
    // Move number 60 marks a black loss, giving 0.0; any other number gives 1.0.
    const double known = numbers[i] == 60 ? 0.0 : 1.0;
    GoTools::print("study this position, with result %f for black\n", known);
    position.textModeShowGoban();
    const double oldRate = MCScoreEvaluator::blackWinRate(&oldPlayer, &oldPlayer, position, nbMoy);
    const double plainRate = MCScoreEvaluator::blackWinRate(&plainPlayer, &plainPlayer, position, nbMoy);
    // Type 4 relearns each tested position from empty tables, so no position benefits from
    // another's statistics.
    if (learningType == 4)
      GeneticProgramming::resetPatternTables(9, 9);
    learnedSum +=
        GeneticProgramming::estimatePatternValues(position, known, false, learningType, nbMoy, nbMoy, 1000);
    // Squared errors: a win rate of 0.8 on a won position adds 0.04.
    oldSum += (oldRate - known) * (oldRate - known);
    plainSum += (plainRate - known) * (plainRate - known);
  }
  // Each sum is divided by nbPositions before the square root: a sum of 0.29 with nbPositions 2
  // prints sqrt(0.145), about 0.381.
  GoTools::print("results old: %f (%f), new %f\n", std::sqrt(oldSum / nbPositions), std::sqrt(plainSum / nbPositions),
                 std::sqrt(learnedSum / nbPositions));
  // The counters kept on Goban overwrite "patterns"; this is why a failed partial load refused
  // earlier.
  if (!GeneticProgramming::writePatternTables("patterns", Goban::nbSeenPattern, Goban::nbSuccessPattern))
    return ExperimentModes::refuse("learnPatterns", "the pattern statistics file patterns cannot be written");
  return true;
}

} // namespace Zelk
