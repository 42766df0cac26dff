// FastBoardLearning: the learning run of the fast board's 3x3 pattern table (setting
// initiateByFile 0). Random games are played on a Goban and, move by move, on a fast board beside
// it; the Goban's 3x3 value of every pattern index met is recorded, both boards are checked
// against each other, and the three tables are written to a text file.
// Main thread only, at start-up, before any worker thread exists.
#pragma once

namespace Zelk {

class FastBoardLearning
{
public:
  // Games of a full run at the current fast-board size: 1,620,000 / size / size.
  static int defaultNumberOfGames();
  // The full run into "precomputedValuesTmp" (the fast board's learning hook).
  static void run();
  // Plays nbGames learning games at the current fast-board size, filling
  // FastBoard::simplePatternDatabase (entries still -1 get the Goban's value), and writes the
  // three tables to fileName (a warning and no file when it cannot be created). A board
  // disagreement ends the process with an assertion.
  static void learn(int nbGames, const char* fileName);
  // Writes the three tables as runs of equal entries, one assignment statement per run; false
  // when the file cannot be created.
  static bool writeTables(const char* fileName);
  // Makes run() the fast board's learning hook.
  static void install();
};

} // namespace Zelk
