// LearningSimulationPlayer: turns positions and moves into examples for an outside classifier
// (the feature vector of a move, or of the whole board, followed by a class) and writes them as
// one ARFF file or as a names/data pair; its experiment modes build the examples from playouts,
// self-play and recorded games. A small value object of its caller; calling thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "foundations/fileaccess_zk.h"

namespace Zelk {

class Goban;

class LearningSimulationPlayer
{
public:
  // ---- construction ----
  // patternSize: 3 or 5 for types 0 and 1, the board size for type 2; typeOfRepresentation 0..2.
  LearningSimulationPlayer(int patternSize, int typeOfRepresentation);

  // Why this pair cannot describe examples on size x size boards (the file form included when
  // arff), "" when it can: a pattern size other than 3 or 5 for types 0 and 1, another type,
  // type 2 with a pattern size other than size, ARFF for types 1 and 2.
  std::string settingsError(int size, bool arff) const;

  // ---- examples ----
  // The representation of allMoves[index] in position: type 0 getLocationRepresentation, type 1
  // getLocationRepresentation2, type 2 the whole board with the symmetry number appended.
  std::vector<int> getRepresentation(const Goban& position, const std::vector<int>& allMoves, int index) const;
  // One example per position (a pass gives none), allGobans[i] the position of allMoves[i] (same
  // lengths), class value (types 0 and 1) or the move (type 2: row + column * width of its place in
  // the frame the board vector is written in). Without append the output starts
  // afresh with its header (ARFF file, or names file and an emptied data file). false, with the
  // file named on standard error, when a file cannot be written.
  bool saveAllResults(const char* fileName, const std::vector<Goban>& allGobans, const std::vector<int>& allMoves,
                      double value, bool append, bool arff) const;
  // The files of one output of examples (an ARFF file, or a names/data pair under fileName),
  // written beside their names and put in place by commit(): until then, and when the output is
  // abandoned (destroyed uncommitted), the files on disk keep their text.
  class ExampleFiles
  {
  public:
    // Starts the output: continued from the data file (append), or afresh with its header.
    ExampleFiles(const LearningSimulationPlayer& player, const std::string& fileName, bool append, bool arff);
    // Whether every file could be started (false names the file on standard error).
    bool good() const { return ok; }
    // Adds one example per position, as saveAllResults does.
    void add(const std::vector<Goban>& allGobans, const std::vector<int>& allMoves, double value);
    // Puts the files in place; false, with the file named on standard error, when one fails.
    bool commit();
    // Bytes in the data file so far (what it continues included).
    long dataBytes() const;

  private:
    const LearningSimulationPlayer& player;
    bool arff;
    std::unique_ptr<ReplacingFile> names; // null for ARFF and when continued
    std::unique_ptr<ReplacingFile> data;
    bool ok = true;
  };

  // Appends example index of the lists to the open data file: the values, each followed by the
  // separator (a blank in ARFF, a comma in data), then the class and a line end.
  void saveOneResult(FILE* file, const std::vector<Goban>& allGobans, const std::vector<int>& allMoves, int index,
                     double value, bool arff) const;

  // ---- experiment modes (options as command-line pairs; true when the work was done) ----
  // "generateLearningSimulationPlayer": learnFromPlayouts with option patternSize.
  static bool generateLearningValues(int argc, char** argv);
  // "generateLearningPlayer": options patternSize, typeOfRepresentation, proGames.
  static bool generateLearningPlayerValues(int argc, char** argv);
  // Option method: 0 learnFromProGames, 1 learnPatternsFromProGames.
  bool generateLearningPlayerProM(int argc, char** argv);
  // Random playouts from the first stored position of "fileName", valued against its result.
  bool learnFromPlayouts(int argc, char** argv);
  // Self-play of one player (option player), its moves against a playout policy's moves.
  bool learnFromSelfPlay(int argc, char** argv);
  // The moves of the recorded games of the list "fileList" against the neighbours of the last move.
  bool learnFromProGames(int argc, char** argv);
  // 3x3 pattern statistics of the recorded games, saved after each game.
  bool learnPatternsFromProGames(int argc, char** argv);

  // ---- data ----
  int patternSize;          // side of the square described around a move; the board size for type 2
  int typeOfRepresentation; // 0 neighbourhood and distance, 1 neighbourhood and last moves, 2 whole board

private:
  // The header of an ARFF file (type 0) or of a names file.
  void writeArffHeader(FILE* file) const;
  void writeNamesHeader(FILE* file) const;
};

} // namespace Zelk
