// MCGoEvaluator: plain games between two players and their mean score.
#include "otherplayers/mcgoevaluator_zk.h"

#include <cmath>
#include <limits>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk {

namespace {

// Prints the header, then each player's own name display, black first.
void announce(const GoPlayer* black, const GoPlayer* white)
{
  GoTools::print("MCGoEvaluator loaded.\nBlack Player :");
  black->showName();
  GoTools::print("White Player :");
  white->showName();
}

} // namespace

MCGoEvaluator::MCGoEvaluator(GoPlayer* blackIn, GoPlayer* whiteIn)
{
  ZK_ASSERT(blackIn);
  ZK_ASSERT(whiteIn);
  announce(blackIn, whiteIn);
  black = blackIn;
  white = whiteIn;
  announce(black, white);
}

double MCGoEvaluator::oneSimulation(const Goban& position) const
{
  // The players are bound to a private copy, so the caller's position never changes; one object
  // playing both colours is bound only once.
  Goban copy(position);
  black->setGoban(copy, -1);
  if (white != black)
    white->setGoban(copy, -1);
  Location lastMove = -1;
  int passes = 0;
  // As the referee's games without history: a game of players that never pass twice ends here.
  const int maxMoves = 2 * copy.heightOfGoban * copy.widthOfGoban;
  for (int moves = 0; passes < 2 && moves < maxMoves; moves++) {
    GoPlayer* mover = copy.isBlacksTurn() ? black : white;
    const Location move = mover->playOneMove(lastMove, copy, 0.0);
    if (move < 0)
      return std::numeric_limits<double>::quiet_NaN();
    // When one object plays both colours, lastMove stays -1, so that player is never handed its
    // own previous move as the opponent's.
    if (black != white)
      lastMove = move;
    // Any other move resets the count, so only two passes in a row end the game.
    passes = move == PASSMOVE ? passes + 1 : 0;
  }
  const double score = copy.score();
  black->gameFinished(score);
  if (white != black)
    white->gameFinished(score);
  return score;
}

double MCGoEvaluator::scoreEstimation(const Goban& position, int simuNumber) const
{
  ZK_ASSERT(simuNumber>=0);
  if (simuNumber == 0)
    return 0.0;
  double sum = 0;
  // One game without a move gives NaN, which makes the whole mean NaN.
  for (int i = 0; i < simuNumber; i++)
    sum += oneSimulation(position);
  return sum / simuNumber;
}

void MCGoEvaluator::playGames(const Goban& position, int simuNumber) const
{
  ZK_ASSERT(simuNumber>=0);
  // The scores are dropped, but each game still ends with gameFinished on the players.
  for (int i = 0; i < simuNumber; i++)
    oneSimulation(position);
}

} // namespace Zelk
