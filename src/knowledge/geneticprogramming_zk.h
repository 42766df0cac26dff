// GeneticProgramming: the learned 3x3 pattern statistics (success rule, the "patterns" file,
// estimation by playouts) and the fitness of a list of errors over stored positions. The static
// operations run on the main thread (or on the thread that asks a player for a move, before its
// search starts); the program-wide tables they fill are read by playouts only while nobody writes
// them. The fitness by games, which needs the match referee and the position book, is
// GeneticProgrammingMatches' (src/experiments).
#pragma once

#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;

class GeneticProgramming
{
public:
  // ================= Pattern statistics =================
  // One table per pattern location class, one counter per 3x3 pattern code.
  typedef std::vector<std::vector<int>> PatternTables;
  static constexpr int patternTableSize = 131072; // 3x3 pattern codes (2^17)

  // Whether a move of a playout counts as a success under learningType: types 0, 2, 4, 5, 6, 7
  // and 11 when the mover won; 1, 3, 8 and 10 when the playout's winner agrees with the known
  // result. Other types have no rule (assertion "0"): check hasSuccessRule first.
  static bool successForThisMove(Location move, bool blackWon, bool agreesWithResult, int learningType,
                                 int unused, bool blackPlayed);
  static bool hasSuccessRule(int learningType);

  // Number of pattern tables of a height x width board: one per Location, (height+2)*(width+2).
  static int nbPatternTables(int height, int width) { return (height + 2) * (width + 2); }
  static constexpr int maxPatternTables = (19 + 2) * (19 + 2); // of the largest board
  // Both statistics tables (Goban::nbSeenPattern, Goban::nbSuccessPattern) become
  // nbPatternTables(height, width) tables of patternTableSize zeros.
  static void resetPatternTables(int height, int width);
  // Replaces both statistics tables by the file's when it is sound for a height x width board (as
  // many tables as useGlobalPatterns needs: exactly nbPatternTables for 0, at least 1 or 2 for 1
  // or 2); otherwise keeps the tables and returns false with "<file>: line L: <what>" in *why, or a
  // printed warning when why is null. A file that cannot be opened changes nothing, silently (true).
  static bool loadPatternSuccesses(const char* fileName, int height, int width, std::string* why = nullptr);
  // Reads a statistics file into seen and success (replaced only on success). The file must hold
  // nbTables tables (from nbTables to maxPatternTables when exact is false) of patternTableSize entries, counts
  // not negative, successes not above sightings, runs of unseen entries from 1 to the rest of
  // their table, and end no earlier. false, with why set, otherwise.
  static bool readPatternTables(const char* fileName, int nbTables, bool exact, PatternTables& seen,
                                PatternTables& success, std::string& why);

  // Writes seen and success (same shape) to fileName, replacing it: the table count, then per table
  // its size and one line per sighted entry ("seen success") or per run of unsighted ones ("0 n").
  // false when the file cannot be written.
  static bool writePatternTables(const char* fileName, const PatternTables& seen, const PatternTables& success);
  // writePatternTables of Goban::nbSeenPattern and Goban::nbSuccessPattern; nothing when the file
  // cannot be created.
  static void savePatternSuccesses(const char* fileName);

  // ================= Fitness =================
  // Fitness of the errors (each in 0..1) of the stored positions, in list order: with useMedian
  // 1 minus the element at index n/2 of the errors sorted ascending, else 1 - sqrt(mean square).
  // 0 for no errors.
  static double fitnessOfErrors(const std::vector<double>& errors, bool useMedian);

  // ================= Estimation by playouts =================
  // Plays playouts of the learned-pattern policy 123456789 from position (black's known result
  // knownResult), counting their moves into the statistics when learn is set (nbPlayouts
  // playouts; window playouts otherwise); prints the running estimate every printPeriod playouts
  // and saves "patterns" every tenth print. Types 6 to 8 first set the priors (nbPlayouts / 3).
  // Returns (knownResult - mean of the last window results)^2. window, printPeriod >= 1.
  static double estimatePatternValues(const Goban& position, double knownResult, bool learn, int learningType,
                                      int nbPlayouts, int window, int printPeriod);
  // nbPlayouts counted playouts from the first stored position (keys[0], number results[0]),
  // following how often the winner disagrees with its known result. window, printPeriod >= 1.
  static void estimatePatternErrors(const std::vector<std::vector<unsigned int>>& keys, const std::vector<int>& results,
                                    int learningType, int nbPlayouts, int window, int printPeriod);
  // Every pattern code whose 3x3 memo value is known gets count sightings in every table, and
  // count successes when the value is odd (interesting), else 0; only within the tables.
  static void setPatternPriors(int count);

  // Stands in for an outside genetic-programming library's search: does nothing.
  static void optimizeWithBeagle(int, char**, int, int) {}
};

} // namespace Zelk
