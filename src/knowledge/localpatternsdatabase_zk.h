#pragma once
// LocalPatternsDatabase: moves played in board corners, learned from game records and keyed by the
// corner's configuration read in that corner's mirrored frame, so the four corners share one store.
// Owned by its creator (start-up keeps the one of option useLocalDatabase for the whole process; an
// experiment mode owns its own). Filled on one thread before any search; afterwards every worker
// reads it at once without locks: no query changes it.

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;

class LocalPatternsDatabase {
public:
  // Hash of a corner key: the XOR of its words.
  struct KeyHash {
    std::size_t operator()(const std::vector<int>& key) const;
  };
  static constexpr int nbPatterns = 4; // corners
  static constexpr int maxGobanSize = 19;

  // ================= Construction =================
  // An empty store for gobanSize x gobanSize boards with corner regions of cornerSize x cornerSize
  // points (moves taught in the (cornerSize-1) x (cornerSize-1) corner squares). 1 <= cornerSize <=
  // gobanSize ("cornerSize<=gobanSize").
  LocalPatternsDatabase(int gobanSize, int cornerSize);
  // gobanSize 0 and every table empty; only the file loader fills one.
  LocalPatternsDatabase();

  // ================= Learning =================
  // Teaches move, about to be played on goban, with weight in every corner whose move region holds
  // it. A pass, a move outside every move region or a board of another size teaches nothing.
  void addMoveInPosition(const Goban& goban, Location move, double weight);
  // Adds weight to the move at index position of the move region of pattern index (created with
  // that weight when new, in all four corners). Returns 0.
  int addMove(int index, int position, double weight);

  // ================= Queries (any thread, nothing changes) =================
  // Key of corner numPattern of goban: 2 bits a point (0 empty, 1 side to move, 2 other), 16 points
  // a word.
  std::vector<int> getRepresentation(const Goban& goban, int numPattern) const;
  // A stored move of the position that goban.isNotUseless accepts, drawn uniformly among the stored
  // moves of every known corner (weights ignored) with GoTools::zelkRand; 0 when none or when
  // goban is of another size.
  Location getOneRandomMoveInPosition(const Goban& goban) const;
  // Every stored move of every known corner, corner 0 first, unfiltered; weights (emptied first)
  // receives their summed weights in the same order. Empty for a board of another size.
  std::vector<int> getAllMovesInPosition(const Goban& goban, std::vector<double>& weights) const;

  // ================= File =================
  // Writes the store as text (beside fileName, renamed over it once whole); false,
  // with a message in *why when given, when the file cannot be written.
  bool saveToFile(const char* fileName, std::string* why = nullptr) const;
  // A new store read from fileName, owned by the caller. Null when the file cannot be opened or
  // is not a well-formed store (cut, a count that disagrees with what was read, an index out of
  // range); then *why, when given, names the file and the section.
  static LocalPatternsDatabase* loadFromFile(const char* fileName, std::string* why = nullptr);

  // ================= Size =================
  int getGobanSize() const { return gobanSize; }
  // Corner configurations stored.
  int nbStoredPatterns() const { return int(moves.size()); }

private:
  // The pattern index of a key, -1 when unknown; never inserts.
  int findPattern(const std::vector<int>& key) const;
  // Words of a key for corner regions of cornerSize points a side.
  static int keyWords(int cornerSize) { return (cornerSize * cornerSize + 15) / 16; }

  int gobanSize;                                              // rows = columns of the boards served
  std::vector<std::vector<Location>> patternToLocation;       // per corner: its key region, row by row
  std::vector<std::vector<Location>> patternToMoveLocation;   // per corner: its move region
  std::vector<std::vector<int>> locationToPatterns;           // per Location: corners whose move region holds it
  std::vector<std::vector<int>> locationToPositionInPattern;  // per Location: 4 indexes in the move regions (-1 none), or empty
  std::unordered_map<std::vector<int>, int, KeyHash> allGobans; // corner key -> pattern index
  std::vector<std::vector<double>> movesImportance;           // per pattern: summed weight of each stored move
  std::vector<std::vector<std::vector<Location>>> moves;      // per pattern, per corner: the stored moves
};

} // namespace Zelk
