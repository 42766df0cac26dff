// PlayoutSettings: the program-wide settings of the Goban playout policies and of the
// dead-string estimation, with their defaults. Written once by the start-up (option reading)
// before any search thread exists; read-only afterwards, so any thread may read them.
#pragma once

#include <vector>

namespace Zelk {

struct PlayoutSettings
{
  // rule of the self-atari refusal in playouts: 0 the threshold rule, 10000..10012 its variants,
  // other positive values the probabilistic rule, negative values the near-corner exemption
  static inline int avoidSelfAtariMode = 0;
  // what policy 0 does with a point of the second useless kind (uselessness code -4): 0 play it,
  // 1 drop it from freeLocation, 2 play its single empty neighbour when that one is useful
  static inline int moveChangedMode = 0;
  // probability (0..1) of a uniform random move in policy 2015441; refusal probability of
  // self-atari rule 10003
  static inline double epsilonGreedy = 0.0;
  // a positive value turns on the ko step of policy 2015441
  static inline int koUseMode = 0;
  // on: an escape point next to an empty point outside the simulation range stops the atari
  // answer; policy 50 also plays the atari on the last move's two-liberty string
  static inline bool shishoLikeMoveForced = false;
  // policy 2015442 replaces a capture with probability (death probability)^(2 * this)
  static inline double powProbabilityOfStringSurvival = 1.0;
  // captures of fewer stones are refused by the big-eats fallback of policy 2015446 (0: none)
  static inline int thresholdEatingMove = 0;
  // value threshold (0..1) of self-atari rule 10001
  static inline double successThresholdForNonInterestingMoves = 0.5;

  // ---- Settings of the side-road policies ----
  // a own string with more liberties is in no liberty race; a race whose attainable liberties
  // exceed it is left alone (policy 2015448)
  static inline int raceForLibertiesThreshold = 3;
  // least number of stones of a race string (policy 2015448)
  static inline int raceForLibertiesLengthThreshold = 3;
  // move-number margin of variant 0 of policies 200 and 203
  static inline int eatingSizePrefered = 3;
  // number of samples of the preference draw of policies 200 to 203
  static inline int random200Iterations = 3;
  // ---- end of the side-road settings ----

  // Reads the settings above from the option pairs of the command line (the last pair of a name
  // wins; an unparsable value keeps the current one). Start-up, main thread.
  static void readOptions(int argc, char** argv);

  // ---- Written by the start-up settings step (src/frontend) ----
  // move probabilities of the learned-filter policies, 6 entries
  static inline std::vector<double> probabilitiesOfinterestingMovesStatic;
  // weights of the weighted-pattern policy 3015445, 20 entries
  static inline std::vector<int> allPatternWeights;
  // Settings of the learned move filters and pattern statistics, stored for them.
  static inline int use25BlocksForGP = 1;            // feature set number fed to the learned filters
  static inline bool useLibertiesForGP = true;       // the filters' features include liberties
  static inline bool useLastLastMove = false;        // candidates also around the move before the last
  static inline bool useDistanceInGPPatterns = false; // distance condition on the filters' candidates
  static inline double successThresholdForInterestingMoves = 0.7; // success rate (0..1) of interesting moves
  static inline int retryForNonInterestingMoves = 0; // retries of a move that is not interesting
  static inline int useGlobalPatterns = 0;           // 0, 1 or 2: counting and look-up of the pattern statistics
  // ---- end of the start-up section ----

  // String death table: for each StringNumber of the root position of the last analysis, the
  // probability (0..1) that the string dies; filled by Goban::retrieveDeadStrings between
  // searches (main thread only) and read by policy 2015442 during playouts.
  static inline std::vector<double> stringDeathTable;
};

} // namespace Zelk
