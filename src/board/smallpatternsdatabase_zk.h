#pragma once
// Store of hand-drawn local patterns (each diagram kept in its eight orientations) with an optional
// compiled decision tree. One program-wide instance, built empty before main and filled at start-up
// on the main thread when the option asks for it; read-only afterwards.

#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;
class SPDecisionTree;

// One pattern in one orientation.
struct DummyPatternRepresentation {
  std::vector<int> toMatch;        // element codes: 0 empty, 1 other, 2 own, 3 outside, ...
  std::vector<int> positionsDiffX; // row offset of each element from the move point
  std::vector<int> positionsDiffY; // column offset of each element from the move point
  std::string name;                // the pattern's name
};

class SmallPatternsDatabase {
public:
  // An empty database: no patterns, no tree.
  SmallPatternsDatabase();
  // Frees the tree when there is one (through treeDeleter) and the patterns.
  ~SmallPatternsDatabase();
  SmallPatternsDatabase(const SmallPatternsDatabase&) = delete;
  SmallPatternsDatabase& operator=(const SmallPatternsDatabase&) = delete;

  // Whether the store accepts a move of the side to play at location of goban; false for the empty
  // store. Defined with the pattern code (src/knowledge). Any thread while nobody fills the store.
  bool classify(const Goban& goban, Location location) const;

  std::vector<DummyPatternRepresentation> patterns; // eight consecutive entries per diagram
  SPDecisionTree* tree;                             // compiled tree, owned; null until compiled
  // Frees a tree; set by the code that compiles one (the tree type lives with the pattern code).
  void (*treeDeleter)(SPDecisionTree*);
};

// The program-wide instance.
extern SmallPatternsDatabase smallPatternsDatabase;

} // namespace Zelk
