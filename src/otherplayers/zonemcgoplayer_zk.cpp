// The zone player: zone-by-zone search of the inner tree-search player, and its factory.
#include "otherplayers/zonemcgoplayer_zk.h"

#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/dontdisplayguard_zk.h"
#include "players/zonesscoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {

ZoneMCGoPlayer::ZoneMCGoPlayer(InnerMCGoPlayer* innerPlayerIn, ZonesScoreEvaluator* zonesEvaluatorIn)
    : innerPlayer(innerPlayerIn), zonesEvaluator(zonesEvaluatorIn), mode(0), gameKomi(7.5)
{
}

Location ZoneMCGoPlayer::generateOneMove(const Goban& goban, double time)
{
  // The guard gives back the caller's display setting on every return, so the setDontDisplay(true)
  // of the zone search does not outlast this call.
  DontDisplayGuard guard;
  return mode == 1 ? generateOneMoveInZone(goban, time) : generateOneMoveByZones(goban, time);
}

void ZoneMCGoPlayer::loadZones(const Goban& goban)
{
  // When the evaluator refuses the position, the division loaded earlier stays in zonesEvaluator
  // and is used again.
  if (zonesEvaluator->canEvaluate(goban, -1.0))
    zonesEvaluator->loadRootGoban(goban, lastMoves);
}

Location ZoneMCGoPlayer::innerSearch(const Goban& goban, double komi, double time)
{
  innerPlayer->clearTree();
  innerPlayer->setKomi(komi);
  return innerPlayer->generateOneMove(goban, time);
}

Location ZoneMCGoPlayer::wholeBoardMove(const Goban& goban, double time) { return innerSearch(goban, gameKomi, time); }

Goban ZoneMCGoPlayer::restrictedCopy(const Goban& goban, int zone) const
{
  Goban copy(goban);
  // The copy is cut down to the zone's points and range, so the inner search can only offer moves
  // inside that zone.
  copy.restrictToZone(zonesEvaluator->zones[zone], zonesEvaluator->ranges[zone], true);
  copy.textModeShowGoban(0, false, &zonesEvaluator->zones[zone]);
  return copy;
}

double ZoneMCGoPlayer::innerMean(const Goban& goban)
{
  double valueSum = 0;
  int nbSimulations = 0;
  if (!innerPlayer->getValueAndNbSimulations(goban.getGobanKey(), valueSum, nbSimulations) || nbSimulations <= 0)
    return 0.5;
  return valueSum / nbSimulations;
}

Location ZoneMCGoPlayer::checkedMove(const Goban& goban, Location move)
{
  if (goban.isLegal(move))
    return move;
  GoTools::print("one illegal move is proposed by the InnerMCGoPlayer in ZoneMCGoPlayer. Caused by the zone "
                 "division(probably the patch for the zero-liberty-string).\n");
  goban.textModeShowGoban();
  goban.textModeShowPosition(move);
  // The replacement comes from the inner player's own playout policy on the whole board, not from
  // another search.
  return goban.randomOutOneMove(innerPlayer->getRandomMode());
}

Location ZoneMCGoPlayer::generateOneMoveByZones(const Goban& goban, double time)
{
  loadZones(goban);
  const int n = (int)zonesEvaluator->zones.size();
  // This is set before the empty-division check, so the whole-board fallback also runs without
  // display.
  GoTools::setDontDisplay(true);
  if (n == 0)
    return wholeBoardMove(goban, time);
  // Each zone is searched twice, so the time is split into 2 x n parts: 10 seconds over 5 zones
  // gives 1 second per search.
  const double zoneTime = time / (2 * n);
  // The komi of each zone is its share of the board by points: 7.5 on 9x9 (81 points) with a
  // 27-point zone gives 2.5.
  const double nbPoints = goban.heightOfGoban * goban.widthOfGoban;
  std::vector<Location> moves(n, 0);
  std::vector<double> values(n, 0.0);
  for (int i = 0; i < n; i++) {
    const int size = zonesEvaluator->zoneLengths[i];
    GoTools::print("zone %d (size %i):\nZelk plays first:\n", i, size);
    Goban copy = restrictedCopy(goban, i);
    moves[i] = innerSearch(copy, gameKomi * size / nbPoints, zoneTime);
    const double value1 = innerMean(copy);
    // Location 0 is played on the copy, so the second search starts with the other side to move in
    // the same zone.
    copy.playMoveOnGoban(0);
    GoTools::print("Zelk plays second:\n");
    innerSearch(copy, gameKomi * size / nbPoints, zoneTime);
    // Worked example: a first mean of 0.7 and a second mean of 0.6 give value2 0.4 and, for a zone
    // of size 20, a zone value of (0.7 - 0.4) x 20 = 6.
    const double value2 = 1.0 - innerMean(copy);
    values[i] = (value1 - value2) * size;
    GoTools::print("value1 : %f value2 : %f zonevalue: %f size: %i\n", value1, value2, values[i], size);
  }
  int best = 0;
  for (int i = 1; i < n; i++)
    if (values[i] > values[best])
      best = i;
  GoTools::print("ZoneMCGoPlayer has chosen the zone %i, and the move %i with value %f\n", best, moves[best],
                 values[best]);
  return checkedMove(goban, moves[best]);
}

Location ZoneMCGoPlayer::generateOneMoveInZone(const Goban& goban, double time)
{
  if (goban.freeLocationCount() > goban.heightOfGoban * goban.widthOfGoban)
    return wholeBoardMove(goban, time);
  loadZones(goban);
  if (zonesEvaluator->zones.empty())
    return wholeBoardMove(goban, time);
  // Only zone 0 is searched, and it is given the whole game's komi rather than a share by size.
  Goban copy = restrictedCopy(goban, 0);
  return checkedMove(goban, innerSearch(copy, gameKomi, time));
}

ZoneMCGoPlayerFactory::ZoneMCGoPlayerFactory(InnerMCGoPlayer* innerPlayerIn, ZonesScoreEvaluator* zonesEvaluatorIn)
    : innerPlayer(innerPlayerIn), zonesEvaluator(zonesEvaluatorIn), mode(0), ownedPlayer(innerPlayerIn),
      ownedEvaluator(zonesEvaluatorIn)
{
}

GoPlayer* ZoneMCGoPlayerFactory::createPlayer()
{
  // The player gets raw pointers, so it must not be used after the last copy of the factory is
  // gone.
  ZoneMCGoPlayer* player = new ZoneMCGoPlayer(innerPlayer, zonesEvaluator);
  // The constructor always starts in mode 0, so the factory's mode is copied in afterwards.
  player->setMode(mode);
  return player;
}

} // namespace Zelk
