/*
 * Implements the position evaluator's default behaviour and the simple heuristic evaluator that
 * works on a Goban. The base evaluateAll plays each useful point on a copy of the board and asks
 * the subclass's evaluate about the result. The heuristic kind instead values each point with
 * evaluateMoveByHeuristic, whose rules depend on mode, stretches that value around 0.5, and
 * returns it from black's side. configurationError lets the player builder refuse bad option
 * combinations before construction, where the mode assertion would otherwise end the process. Mode
 * 9 adds a base value from the distance to the last move, computed by a local helper.
 */
#include "players/scoreevaluator_zk.h"

#include <algorithm>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// ---------------------------------------------------------------------------------------------
// ScoreEvaluator

std::vector<double> ScoreEvaluator::evaluateAll(const Goban& goban, double* weight)
{
  // The result is indexed row x width + column, not by Location. Callers with a Location must
  // convert it through row and column.
  const int h = goban.heightOfGoban, w = goban.widthOfGoban;
  std::vector<double> result(h * w, 0.0);
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      const Location location = goban.indexOnArray(r, c);
      // Points that fail isNotUseless keep 0. Every other point gets evaluate of the position
      // after the move, as evaluate reports it for the side to move there.
      if (!goban.isNotUseless(location))
        continue;
      Goban after(goban);
      after.playMoveOnGoban(location);
      result[r * w + c] = evaluate(after, nullptr, 0);
    }
  if (weight)
    *weight = 1.0;
  return result;
}

// The base prints a notice and returns 0. Kinds that score simulation end positions override this
// method.
double ScoreEvaluator::evaluate(Goban&, NodeSequence&)
{
  GoTools::print("sorry but Orvel has changed here. search for FIXME EVALUATE please.\n");
  return 0;
}

void ScoreEvaluator::loadRootGoban(const Goban&, const std::vector<int>&)
{
  ZK_ASSERT_MSG(0, "this evaluator does not load a root position with its last moves");
}

// ---------------------------------------------------------------------------------------------
// SimpleHeuristicScoreEvaluator on a Goban

SimpleHeuristicScoreEvaluator::SimpleHeuristicScoreEvaluator(int mode, double coefAmplitude, double valueForSaveMove,
                                                             double equivalentSimulationsForInitializationForSaveMove,
                                                             double decDistanceSH, double coefDistanceSH,
                                                             double powDistanceSH)
  : coefAmplitude(coefAmplitude),
    valueForSaveMove(valueForSaveMove),
    equivalentSimulationsForInitializationForSaveMove(equivalentSimulationsForInitializationForSaveMove),
    decDistanceSH(decDistanceSH),
    coefDistanceSH(coefDistanceSH),
    powDistanceSH(powDistanceSH),
    mode(mode)
{
  ZK_ASSERT_MSG(isValidMode(mode), "heuristic mode must be 2..10");
}

const char* SimpleHeuristicScoreEvaluator::configurationError(int mode, int equivalentSimulations,
                                                              int useDistancesByBlock, bool fastBoardPriors)
{
  // The checks run in this order: mode, then the fast-board constraint, then useDistancesByBlock.
  // Only the first failure is reported. Example: mode 9 with 16 virtual games and fastBoardPriors
  // gives the second message. Mode 9 with 0 virtual games passes.
  if (!isValidMode(mode))
    return "useRLInitializor: must be 0, 1 or a heuristic mode from 2 to 10";
  if (fastBoardPriors && equivalentSimulations > 0 && mode != nodeInitialisationMode)
    return "useRLInitializor: node priors on the fast board (useNewTrainOneGame 4) need heuristic mode 10";
  if (useDistancesByBlock < 0 || useDistancesByBlock > 2)
    return "useDistancesByBlock: must be 0, 1 or 2";
  return nullptr;
}

double SimpleHeuristicScoreEvaluator::evaluate(const Goban&, double*, double)
{
  ZK_ASSERT_MSG(0, "SimpleHeuristicScoreEvaluator values moves, not positions");
}

double SimpleHeuristicScoreEvaluator::evaluate(Goban&, NodeSequence&)
{
  ZK_ASSERT_MSG(0, "SimpleHeuristicScoreEvaluator values moves, not positions");
}

namespace {

// Base value of mode 9 by the distance to the last move.
double distanceBase(const Goban& goban, Location location)
{
  // A pass as last move gives -0.1 everywhere.
  const Location last = goban.lastPlayedMove;
  if (last == PASSMOVE)
    return -0.1;
  const int dr = std::abs(goban.row(location) - goban.row(last));
  const int dc = std::abs(goban.column(location) - goban.column(last));
  // The key is dr + dc + max(dr, dc). An adjacent point (1,0) gives 2, so 0.4. A diagonal (1,1)
  // gives 3, so 0.25. Two points straight away (2,0) gives 4, so 0.1. A knight's move (2,1) gives
  // 5, so -0.1. Key 0 is the last move's own point.
  switch (dr + dc + std::max(dr, dc)) {
  case 0:
    return 0;
  case 2:
    return 0.4;
  case 3:
    return 0.25;
  case 4:
    return 0.1;
  default:
    return -0.1;
  }
}

} // namespace

double SimpleHeuristicScoreEvaluator::evaluateMoveByHeuristic(const Goban& goban, Location location) const
{
  ZK_ASSERT_MSG(isValidMode(mode), "heuristic mode must be 2..10");
  // The tests are lambdas so that each mode runs only the tests it reaches. The self-atari test is
  // computed once, before the switch, for every mode.
  auto atari = [&] { return goban.getAtariMoveTarget(location) != 0; };
  auto saves = [&] { return goban.saveStringOnAtari() == location; };
  auto by3x3 = [&](bool checkLiberties) { return goban.isInterestingMoveBy3x3Pattern(location, checkLiberties) != 0; };
  const int selfAtari = goban.isSelfAtari(location);
  // Most modes give 0 for self-atari, 1 for a good move and 0.5 for a plain one. Mode 8 gives 0.7
  // for a 3x3 pattern. Modes 3 and 5 never return 1.
  switch (mode) {
  case 2:
  case 4:
    if (selfAtari)
      return 0;
    if (atari() || saves())
      return 1;
    if (goban.isOnBorder(location) && goban.isYoseOnSide(location, -1))
      return 1;
    if (goban.isHanePattern(location) || goban.isCutPattern(location))
      return 1;
    return 0.5;
  case 3:
  case 5:
    return selfAtari ? 0 : 0.5;
  case 6:
  case 7:
    if (selfAtari)
      return 0;
    if (by3x3(mode == 7) || saves())
      return 1;
    return 0.5;
  case 8:
    if (selfAtari)
      return 0;
    if (saves())
      return 1;
    if (by3x3(false))
      return 0.7;
    return 0.5;
  // The first match returns, so a saving move that is also an atari gets b + 0.9, not b + 1.0.
  // Example: a move adjacent to the last move that puts a string in atari gives 0.4 + 0.9 = 1.3.
  case 9: {
    const double b = distanceBase(goban, location);
    if (selfAtari)
      return b;
    if (atari())
      return b + 0.9;
    if (by3x3(false))
      return b + 0.8;
    if (saves())
      return b + 1.0;
    return b + 0.5;
  }
  // In mode 10 a self-atari gets 0.9 only when isSelfAtari returns more than 1 and the move also
  // ataris. Every other self-atari gets 0.
  default:  // 10
    if (selfAtari)
      return selfAtari > 1 && atari() ? 0.9 : 0;
    if (goban.isKoLikeCapture(location) || by3x3(false) || saves())
      return 1;
    return 0.5;
  }
}

std::vector<double> SimpleHeuristicScoreEvaluator::evaluateAll(const Goban& goban, double* weight)
{
  const int h = goban.heightOfGoban, w = goban.widthOfGoban;
  std::vector<double> result(h * w, 0.0);
  // For modes 3 and 5 the result first serves as a marker array. Saving moves are set to 1.0,
  // while every other slot is still 0, so only saving moves match the 1.0 test below. Those moves
  // then get 0.99.
  if (mode == 3 || mode == 5)
    for (int move : goban.getSavingMovesOfLastMoveAtari())
      if (move != PASSMOVE)
        result[goban.row(move) * w + goban.column(move)] = 1.0;
  const bool blackToPlay = goban.isBlacksTurn();
  // largest and smallest are taken over useful points only. With no useful point they stay 0 and
  // 1, so the spread weight becomes max(0, -1) = 0.
  double largest = 0, smallest = 1;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      const Location location = goban.indexOnArray(r, c);
      double v = 0;
      if (goban.isNotUseless(location)) {
        if (result[r * w + c] == 1.0)
          v = 0.99;
        else {
          // Example: coefAmplitude 0.5 and heuristic 1 give 0.5 x 0.5 + 0.5 = 0.75. Heuristic 0
          // gives 0.25. A large coefAmplitude pushes values into the [0.01, 0.99] clamp.
          v = (evaluateMoveByHeuristic(goban, location) - 0.5) * coefAmplitude + 0.5;
          if (v <= 0.01)
            v = 0.01;
          if (v >= 0.99)
            v = 0.99;
        }
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
      }
      // With white to move the value is flipped to 1 - v, so a useless point holds 1 rather than
      // 0.
      result[r * w + c] = blackToPlay ? v : 1 - v;
    }
  if (weight) {
    // In modes 3, 4 and 7 the weight is the spread of the values. Useful points ranging from 0.25
    // to 0.75 give weight 0.5. If every point has the same value, the weight is 0.
    if (mode == 3 || mode == 4 || mode == 7)
      *weight = std::max(0.0, largest - smallest);
    else
      *weight = 1.0;
  }
  return result;
}

} // namespace Zelk
