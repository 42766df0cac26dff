#pragma once
// ScoreEvaluator: the abstract evaluator of a position (one number for the side to move) that can also
// value every move of a position at once. SimpleHeuristicScoreEvaluator values single moves by fixed
// Go heuristics and writes the priors of new tree nodes as virtual all-moves-as-first games.
// Built once by the player builder and read-only afterwards: all search threads may call the const
// operations at once, each with its own fast board and on a different node.

#include <unordered_map>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class FastBoard;
class Goban;
class GobanNode;
class NodeSequence;

class ScoreEvaluator {
public:
  ScoreEvaluator() : komi(7.5) {}
  virtual ~ScoreEvaluator() {}

  // Value of the position for the side to move; the pointer (may be null) receives a second output,
  // time is a budget in seconds.
  virtual double evaluate(const Goban& goban, double* second, double time) = 0;
  // One value per board point, row-major (row x width + column), seen from black's side; weight (may
  // be null) receives the weight of the values. Base: evaluate() of the position after each useful
  // point, 0 for the others, weight 1.
  virtual std::vector<double> evaluateAll(const Goban& goban, double* weight);
  // Value of the end position of one simulation with its path; the base has none and returns 0.
  virtual double evaluate(Goban& goban, NodeSequence& path);
  virtual void setKomi(double newKomi) { komi = newKomi; }
  // A new copy owned by the caller; the base gives null.
  virtual ScoreEvaluator* clone() const { return nullptr; }
  virtual void loadRootGoban(const Goban&, Location) {}
  // Not supported by the base: a kind that is asked for it overrides it.
  virtual void loadRootGoban(const Goban& goban, const std::vector<int>& lastMoves);
  // Whether the evaluator may load this root (time: the move's budget, or -1.0), or score a
  // simulation's end position (time simulationQueryTime). Base: true.
  virtual bool canEvaluate(const Goban&, double) { return true; }

  // The time the search passes to canEvaluate when it asks about a simulation's end position.
  static constexpr double simulationQueryTime = 100.0;

  double komi;  // komi of the evaluated games, 7.5 at construction
};

class SimpleHeuristicScoreEvaluator : public ScoreEvaluator {
public:
  // mode selects the heuristic (2..10); the node initialisers need mode 10.
  SimpleHeuristicScoreEvaluator(int mode, double coefAmplitude, double valueForSaveMove,
                                double equivalentSimulationsForInitializationForSaveMove, double decDistanceSH,
                                double coefDistanceSH, double powDistanceSH);

  // Modes evaluateMoveByHeuristic knows; the builder refuses others at start-up.
  static bool isValidMode(int mode) { return mode >= 2 && mode <= 10; }
  // The only mode the fast-board node initialisers work in.
  static constexpr int nodeInitialisationMode = 10;
  // For the player builder at start-up: why the evaluator of option useRLInitializor (mode), with
  // the tree policy's virtual games per point and its useDistancesByBlock, cannot be used, or null.
  // Refused: a mode outside 2..10, a useDistancesByBlock other than 0, 1 and 2, and, when the
  // priors are written by the fast-board initialisers (fastBoardPriors, scheme 4), node priors
  // (virtual games above 0) in a mode other than 10; the Goban road values every mode 2..10. The
  // 5x5 variant (2) also needs patternElos, which start-up loads from "patterns5x5" (and refuses
  // to start without).
  static const char* configurationError(int mode, int equivalentSimulations, int useDistancesByBlock,
                                        bool fastBoardPriors);

  // ---- ScoreEvaluator ----
  // Never called: this evaluator values moves, not positions (ends the process).
  double evaluate(const Goban& goban, double* second, double time) override;
  double evaluate(Goban& goban, NodeSequence& path) override;
  // Per point: useless points 0 (from the side to move), else the heuristic stretched around 0.5 by
  // coefAmplitude and kept in [0.01, 0.99], seen from black's side.
  std::vector<double> evaluateAll(const Goban& goban, double* weight) override;
  ScoreEvaluator* clone() const override { return new SimpleHeuristicScoreEvaluator(*this); }
  void loadRootGoban(const Goban&, const std::vector<int>&) override {}
  bool canEvaluate(const Goban&, double) override { return true; }

  // ---- move values ----
  // Heuristic value of playing location (an empty point) for the side to move, by mode.
  double evaluateMoveByHeuristic(const Goban& goban, Location location) const;
  // Mode-10 value of a location on a fast board; -1 means the point is not to be played.
  double evaluateMoveByFastBoard(const FastBoard& board, Location location, Location saveMove, int numThread) const;
  // coefDistanceSH x (distance + decDistanceSH) ^ powDistanceSH.
  double distanceFactor(double distance) const;

  // ---- node priors (mode 10; the caller holds the node's mutex) ----
  // For every board point: wins into nodeUrgency()[L], virtual games into nodeValue()[3+L]; n is the
  // caller's number of virtual games per point. The node's arrays are fully sized.
  void initialiseNodeUrgencyByFastBoard(const FastBoard& board, GobanNode* node, double n) const;
  // The same, a point's virtual games multiplied by distanceFactor(distances[L]) (indexed by Location).
  void initialiseNodeUrgencyByFastBoardAndDistances(const FastBoard& board, GobanNode* node, double n,
                                                    const double* distances) const;
  // The distance variant, a point of plain value 0.5 whose 5x5 code (the board's own orientation)
  // is a key of patternElos valued sqrt(0.5 x 1 / (10^2.49875 + 1)) instead. patternElos must be
  // loaded.
  void initialiseNodeUrgencyByFastBoardAndDistancesAnd5x5(const FastBoard& board, GobanNode* node, double n,
                                                          const double* distances) const;
  // The 5x5 code of an empty point of the fast board, as Goban::pattern5x5Code gives it for the same
  // position: 0 empty, 1 side to move, 2 opponent, 3 off the board, row by row from (-2, -2).
  static long long pattern5x5Code(const FastBoard& board, Location location);

  // 5x5 codes of rated patterns (every orientation) to their rating, read by the 5x5 variant, which
  // only asks whether a code is present. Filled at start-up before any search, read-only after.
  static std::unordered_map<long long, float> patternElos;

  // ---- settings, fixed after construction ----
  double coefAmplitude;                                      // stretch of evaluateAll's values around 0.5
  double valueForSaveMove;                                   // value of the atari-saving move near the last move
  double equivalentSimulationsForInitializationForSaveMove;  // virtual games of values >= valueForSaveMove
  double decDistanceSH;                                      // offset added to a distance
  double coefDistanceSH;                                     // factor of the distance term
  double powDistanceSH;                                      // power of the distance term
  int mode;                                                  // heuristic variant, 2..10

private:
  void initialiseNodeUrgency(const FastBoard& board, GobanNode* node, double n, const double* distances,
                             bool with5x5) const;
};

} // namespace Zelk
