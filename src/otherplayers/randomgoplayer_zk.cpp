// RandomGoPlayer and RandomGoPlayerNear: the policy move and the weighted window move.
#include "otherplayers/randomgoplayer_zk.h"

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/qscoreevaluator_zk.h"

namespace Zelk {

// ===== RandomGoPlayer ===========================================================================

RandomGoPlayer::RandomGoPlayer(int randomModeIn, double komiIn) : komi(komiIn), randomMode(randomModeIn) {}

// A negative randomMode always passes; otherwise the move is drawn by the board's randomOutOneMove
// with randomMode on a copy, and nothing is played.
Location RandomGoPlayer::generateOneMove(const Goban& goban, double)
{
  if (randomMode < 0)
    return PASSMOVE;
  const Goban copy(goban);
  return copy.randomOutOneMove(randomMode);
}

// The same draw, on the given board this time, and the move (a pass too) is then played on it.
Location RandomGoPlayer::playOneMove(Location, Goban& goban, double)
{
  const Location move = randomMode < 0 ? PASSMOVE : goban.randomOutOneMove(randomMode);
  goban.playMoveOnGoban(move);
  return move;
}

// ===== RandomGoPlayerNear =======================================================================

RandomGoPlayerNear::RandomGoPlayerNear(int thresholdRandomIn, int patternSizeIn, bool stableRegionIn,
                                       bool useFirstMoveIn, bool chooseNearestFromCenterIn,
                                       QScoreEvaluatorFromSimpleHeuristic* evaluatorIn, double komiIn)
    : komi(komiIn), lastMove(-1), patternSize(patternSizeIn),
      windowValues(patternSizeIn * patternSizeIn, 0.0), windowLocations(patternSizeIn * patternSizeIn, 0),
      thresholdRandom(thresholdRandomIn), stableRegion(stableRegionIn), useFirstMove(useFirstMoveIn),
      chooseNearestFromCenter(chooseNearestFromCenterIn), evaluator(evaluatorIn)
{
}

void RandomGoPlayerNear::setGoban(const Goban& goban, Location move)
{
  GoPlayer::setGoban(goban, move);
  setLastMove(move);
}

// The centre is kept only with useFirstMove; -1 otherwise, so that the next move comes from the
// policy until policyMove sets a centre.
void RandomGoPlayerNear::setLastMove(Location move) { lastMove = useFirstMove ? move : -1; }

Location RandomGoPlayerNear::policyMove(const Goban& goban)
{
  // The drawn move becomes the centre of the next window.
  lastMove = goban.randomOutOneMove(1);
  return lastMove;
}

Location RandomGoPlayerNear::generateOneMove(const Goban& goban, double time)
{
  // A last pass gives -1, so that the centre falls back to lastMove.
  return generateOneMove(goban.lastPlayedMove == PASSMOVE ? -1 : goban.lastPlayedMove, goban, time);
}

Location RandomGoPlayerNear::generateOneMove(Location givenMove, const Goban& goban, double)
{
  const Location centre = givenMove < 0 ? lastMove : givenMove;
  const int candidates = goban.freeLocationCount();
  // A threshold of 0 or more draws at random once the free points are at most it; a negative one
  // does so while they exceed its size. For example, -50 with 60 free points draws at random.
  const bool pureRandom = thresholdRandom >= 0 ? candidates <= thresholdRandom : candidates > -thresholdRandom;
  if (pureRandom || centre <= PASSMOVE)
    return policyMove(goban);

  ZK_ASSERT(patternSize % 2 == 1);
  const int half = patternSize / 2;
  // The window is patternSize by patternSize around the centre: with 5, half is 2, and i = 0, j =
  // 4 reads row centreRow - 2, column centreColumn + 2.
  const int centreRow = goban.row(centre), centreColumn = goban.column(centre);
  double sum = 0.0;
  double nearestDistance = 1e50;
  Location nearest = PASSMOVE;
  for (int i = 0; i < patternSize; i++)
    for (int j = 0; j < patternSize; j++) {
      const int k = i * patternSize + j;
      if (i == half && j == half)
        continue;
      // The weights are cleared on each call, so a point that is skipped keeps weight 0 and can
      // never be drawn.
      windowValues[k] = 0.0;
      const int row = centreRow + i - half, column = centreColumn + j - half;
      const Location point = goban.indexOnArrayChecked(row, column);
      if (point < 0 || !goban.isLegal(point) || !goban.isNotUseless(point))
        continue;
      windowValues[k] = evaluator ? evaluator->evaluate(goban, point, 0.0) : 1.0;
      windowLocations[k] = point;
      sum += windowValues[k];
      if (chooseNearestFromCenter) {
        const double distance = goban.distanceToCenter(row, column);
        if (distance < nearestDistance) {
          nearestDistance = distance;
          nearest = point;
        }
      }
    }

  if (sum <= 0)
    return policyMove(goban);
  // The first point of least distance to the board's centre is chosen, and lastMove is left
  // unchanged.
  if (chooseNearestFromCenter)
    return nearest;
  // A roulette draw: with weights 1 and 3 and r = 2.5, the running sum goes 1, then 4 > 2.5, which
  // picks the second point.
  const double r = GoTools::zelkRandUniform() * sum;
  double running = 0.0;
  Location move = PASSMOVE;
  for (int k = 0; k < patternSize * patternSize; k++) {
    running += windowValues[k];
    if (running > r) {
      move = windowLocations[k];
      break;
    }
  }
  // A stable region keeps its centre; otherwise the next window centres on this move.
  if (!stableRegion)
    lastMove = move;
  return move;
}

} // namespace Zelk
