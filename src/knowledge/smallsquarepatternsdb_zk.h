#pragma once
// SmallSquarePatternsDB: ratings of the 5x5 patterns around empty points, learned from the moves
// of recorded games on the Elo scale (each played move wins one rated game against the pattern of
// every other empty point), with the binary file "patterns5x5" that the 5x5 node priors read.
// Owned by the experiment mode that learns it; one thread. load fills a caller's map, which nobody
// may read while it runs.

#include <string>
#include <unordered_map>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;

class SmallSquarePatternsDB
{
public:
  // 5x5 code to rating, as load fills it: every one of a pattern's eight codes is a key.
  using Ratings = std::unordered_map<long long, float>;

  static constexpr double initialElo = 1000.0;       // rating of a new pattern
  static constexpr int fileHeaderBytes = 4;          // the pattern count, 32-bit
  static constexpr int fileRecordBytes = 8 + 8 * 8;  // a rating, then eight 64-bit codes
  static constexpr int announceEvery = 100000;       // "database size" is printed at multiples of it

  // ---- learning ----
  // Registers the pattern around the empty point when its canonical code is new.
  void addPattern(const Goban& goban, Location location);
  // One rated game between two registered canonical codes; the loser's game count grows.
  void updateElo(long long winner, long long loser);
  // Learns the move (an empty point) of the side to move on goban, the position before it.
  void learn(const Goban& goban, Location move) { learnFromMove(goban, move); }
  void learnFromMove(const Goban& goban, Location move);
  // Registers the pattern of an empty point and counts one game (and one play when played);
  // an occupied point is ignored.
  void countPattern(const Goban& goban, Location location, bool played);

  // ---- queries (-1 for a pattern never registered) ----
  double getNbPlayed(const Goban& goban, Location location) const;
  double getNbGames(const Goban& goban, Location location) const;
  double getElo(const Goban& goban, Location location) const;
  // Pattern number of a registered canonical code (asserted).
  int getIndex(long long canonicalCode) const;
  // The empty point of best rating divided by 0.2 x (its distance by groups to the last move + 4);
  // the first in row order on ties; 0 (pass) when no point scores above -1.
  Location chooseMove(const Goban& goban) const;
  // The smallest of the point's eight 5x5 codes.
  static long long getRepresentation(const Goban& goban, Location location);
  int nbPatterns() const { return (int)elo.size(); }

  // ---- rating rule ----
  // The chance that rating a beats rating b: 1 / (10^((b - a) / 400) + 1).
  static double expectedScore(double a, double b);
  // 20 / sqrt(game count + 1) + 1.
  double kFactor(int index) const;
  static double updatedRating(double rating, double opponent, double k, bool won);

  // ---- file ----
  // Writes fileName: the count N (4 bytes), then per pattern its rating (8) and eight codes (8
  // each), little-endian. false, with why naming the file, when it cannot be written whole.
  bool save(const char* fileName, std::string* why = nullptr) const;
  // Empties ratings and fills it from fileName (every code of a pattern to its rating). A file that
  // cannot be opened, or is not exactly 4 + 72 N bytes for its N >= 0, gives false, why naming the
  // file, and an empty map.
  static bool load(const char* fileName, Ratings& ratings, std::string* why = nullptr);

private:
  std::unordered_map<long long, int> patternToIndex; // canonical code to pattern number
  std::vector<double> nbPlayed;                       // per pattern: times it was the played move
  std::vector<double> nbGames;                        // per pattern: rated games counted
  std::vector<double> elo;                            // per pattern: its rating
  std::vector<std::vector<long long>> allRepresentations; // per pattern: its eight codes, symmetry order
};

} // namespace Zelk
