// RLGoPlayer: the passing stub.
#include "otherplayers/rlgoplayer_zk.h"

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"

namespace Zelk {

RLGoPlayer::RLGoPlayer(void* wrapper) : komi(7.5), rlZelkWrapper(wrapper) {}

Location RLGoPlayer::generateOneMove(const Goban&, double)
{
  // The stub checks only that the handle is set; it never reads the handle, and it answers with a
  // pass.
  ZK_ASSERT(rlZelkWrapper);
  return PASSMOVE;
}

Location RLGoPlayer::playOneMove(Location, Goban& goban, double time)
{
  Location move = generateOneMove(goban, time);
  // When goban refuses the generated move, the playout policy's move takes its place, and the move
  // is played on goban either way.
  if (!goban.isLegal(move))
    move = goban.randomOutOneMove(2015441);
  goban.playMoveOnGoban(move);
  return move;
}

} // namespace Zelk
