#pragma once
// PatternClassifier: a store of local patterns that says whether a move of the side to play at a
// point matches one of them. The program-wide slot only points at a store owned elsewhere; it is
// written by the main thread before any playout and read by playouts of any thread afterwards.

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;

class PatternClassifier {
public:
  virtual ~PatternClassifier();

  // Whether some pattern accepts a move of the side to play at location of goban.
  virtual bool classify(const Goban& goban, Location location) const = 0;
};

// The store consulted by playout policy 201544500; null (no point accepted) until installed.
// Never owned.
extern const PatternClassifier* playoutPatternClassifier;

} // namespace Zelk
