#pragma once
// QScoreEvaluator: the evaluator of one move in a position (how good it is for the side to move
// to play a location), with its two kinds: QScoreEvaluatorFromScore negates a position
// evaluator's value of the position after the move; QScoreEvaluatorFromSimpleHeuristic rewards
// moves near strings short of liberties. Built by the player builder and factories of the minimax
// and near-random players, which own them; both kinds are fixed after construction.
// Threads: FromSimpleHeuristic only reads; FromScore is as safe as its position evaluator.

#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;
class ScoreEvaluator;

class QScoreEvaluator
{
public:
  virtual ~QScoreEvaluator() = default;
  // Value for the side to move of playing location; time is a budget in seconds.
  virtual double evaluate(const Goban& goban, Location location, double time) = 0;
  // evaluate of each move in the order given, each with time / the number of moves.
  virtual std::vector<double> evaluateMoves(const Goban& goban, const std::vector<int>& moves, double time);
  // Base: nothing.
  virtual void setKomi(double) {}
};

class QScoreEvaluatorFromScore : public QScoreEvaluator
{
public:
  // scoreEvaluator may be null; ownsEvaluator non-zero: the destructor deletes it.
  QScoreEvaluatorFromScore(ScoreEvaluator* scoreEvaluator, int ownsEvaluator);
  ~QScoreEvaluatorFromScore() override;
  QScoreEvaluatorFromScore(const QScoreEvaluatorFromScore&) = delete;
  QScoreEvaluatorFromScore& operator=(const QScoreEvaluatorFromScore&) = delete;

  // Without position evaluator a uniform random number in [0, 1); -1e50 for an illegal move;
  // else minus the position evaluator's value (for its side to move) after the move.
  double evaluate(const Goban& goban, Location location, double time) override;

  ScoreEvaluator* scoreEvaluator; // values positions (the match referee); may be null
  bool ownsEvaluator;             // the destructor deletes scoreEvaluator
};

class QScoreEvaluatorFromSimpleHeuristic : public QScoreEvaluator
{
public:
  // patternSize: side of the square around the move (odd); alphaSame and alphaOther weigh the
  // danger of friendly and of enemy strings.
  QScoreEvaluatorFromSimpleHeuristic(int patternSize, double alphaSame, double alphaOther);

  // 1 + alphaSame x the largest danger of a friendly string in the square around location +
  // alphaOther x the same for enemy strings. An even patternSize ends the process.
  double evaluate(const Goban& goban, Location location, double time) override;
  // (4 - liberties) x stones, not below 0.
  static int danger(int liberties, int stones);

  int patternSize;   // side of the square, odd
  double alphaSame;  // weight of friendly danger
  double alphaOther; // weight of enemy danger
};

} // namespace Zelk
