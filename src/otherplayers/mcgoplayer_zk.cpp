// MCGoPlayer: the hand-over from the opening player to the inner player.
#include "otherplayers/mcgoplayer_zk.h"

#include <algorithm>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {

// openingFinished starts true when there is no opening player. komi is copied from the inner
// player and is not passed on later.
MCGoPlayer::MCGoPlayer(const Goban&, InnerMCGoPlayer* inner, InnerMCGoPlayer* opening)
    : openingPlayer(opening), innerPlayer(inner), openingFinished(opening == nullptr), komi(0.0)
{
  ZK_ASSERT(innerPlayer);
  komi = innerPlayer->getKomi();
}

bool MCGoPlayer::isOpening(const Goban& goban) const
{
  const int points = goban.heightOfGoban * goban.widthOfGoban;
  GoTools::print("%d %d\n", points, goban.nbCandidateMoves());
  // On 19x19 (361 points), 355 candidate moves give 6, which is still the opening; 351 give 10,
  // which ends it.
  return points - goban.nbCandidateMoves() < 10;
}

InnerMCGoPlayer* MCGoPlayer::activePlayer(const Goban& goban, double& time)
{
  // Once the switch has happened, the board is no longer examined and the inner player stays
  // active until restart().
  if (openingFinished)
    return innerPlayer;
  if (isOpening(goban)) {
    // time is a reference, so the cap reaches the move request the caller forwards; a request for
    // 40 s becomes 25 s.
    time = std::min(time, 25.0);
    return openingPlayer;
  }
  GoTools::print("opening finished.\n");
  openingFinished = true;
  return innerPlayer;
}

Location MCGoPlayer::generateOneMove(const Goban& goban, double time)
{
  InnerMCGoPlayer* player = activePlayer(goban, time);
  // activePlayer runs first, so the switch and the time cap are settled before the chosen player
  // is asked.
  return static_cast<GoPlayer*>(player)->generateOneMove(goban, time);
}

Location MCGoPlayer::generateOneMove(Location, const Goban& goban, double time)
{
  return generateOneMove(goban, time);
}

Location MCGoPlayer::playOneMove(Location lastMove, Goban& goban, double time)
{
  InnerMCGoPlayer* player = activePlayer(goban, time);
  return static_cast<GoPlayer*>(player)->playOneMove(lastMove, goban, time);
}

// Without an opening player, the inner player stays active.
void MCGoPlayer::restart() { openingFinished = openingPlayer == nullptr; }

void MCGoPlayer::showStatistics(const Goban& goban)
{
  // Shows whichever player is active now, without calling activePlayer, so a display never causes
  // the switch.
  InnerMCGoPlayer* player = openingFinished ? innerPlayer : openingPlayer;
  static_cast<GoPlayer*>(player)->showTreeStatistics(goban, -1, 3);
}

void MCGoPlayer::showGobanUrgency(const Goban& goban)
{
  (openingFinished ? innerPlayer : openingPlayer)->showGobanUrgency(goban);
}

void MCGoPlayer::showTreeSize() { innerPlayer->showTreeSize(); }

} // namespace Zelk
