#pragma once
// PlayerSettings: program-wide settings of the playing engine that both the search player and the
// GTP front end read. Written by the start-up before any search; afterwards the GTP front end
// changes resignThreshold and earlyCut on the main thread, only between searches.

namespace Zelk {

struct PlayerSettings {
  // root value (opponent's win rate, 0..1) at which the player resigns
  static inline double resignThreshold = 0.99;
  // below this number of free points a search uses one thread and the time is not multiplied
  static inline int securityThreads = 0;
  // root visits after which the early-stop tests of a search apply; 0 or less: never
  static inline int earlyCut = 0;
  // move number below which the zone score evaluator scores by zones
  static inline int zoneModeStopNumber = 500;
};

} // namespace Zelk
