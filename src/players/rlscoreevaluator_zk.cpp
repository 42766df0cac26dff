// RlScoreEvaluator: fixed answers and the bookkeeping of moves.
#include "players/rlscoreevaluator_zk.h"

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

RlScoreEvaluator::RlScoreEvaluator(void* rlZelkWrapper, int learnMode, int useMode, bool useMC, double coefAmplitude)
    : rlZelkWrapper(rlZelkWrapper), useMC(useMC), coefAmplitude(coefAmplitude), learnMode(learnMode), useMode(useMode)
{
}

// The value does not depend on the board, so every position gets the same answer.
double RlScoreEvaluator::evaluate(const Goban&, double*, double) { return useMC ? komi - 10 : -10000; }

double RlScoreEvaluator::evaluate(Goban& goban, NodeSequence&) { return evaluate(goban, nullptr, 0); }

std::vector<double> RlScoreEvaluator::evaluateAll(const Goban& goban, double* weight)
{
  GoTools::print("evaluateAll in this position\n");
  goban.textModeShowGoban();
  if (weight)
    *weight = 1.0;
  return {};
}

// The assertion enforces alternating colours across play calls. playCount rises only on the first
// move after startThinking (moveDepth 0), so it counts thinks, not moves. Every 100th think prints
// a line with the fixed value 0.5.
void RlScoreEvaluator::play(Location, bool blackPlay)
{
  if (learnMode == 1)
    return;
  ZK_ASSERT(blackPlay == blackToPlay);
  blackToPlay = !blackToPlay;
  if (moveDepth == 0) {
    if (playCount % 100 == 0)
      GoTools::print("count = %i, value = %f\n", playCount, 0.5);
    playCount++;
  }
  moveDepth++;
}

void RlScoreEvaluator::startThinking(const Goban& goban)
{
  if (learnMode == 1)
    return;
  // Resetting moveDepth makes the next play call count as the first move of a new think.
  thinking = true;
  moveDepth = 0;
  blackToPlay = goban.isBlacksTurn();
}

void RlScoreEvaluator::showThinking(const Goban& goban)
{
  if (learnMode != 1)
    return;
  GoTools::print("Start RLGO thinking on the following position:\n");
  goban.textModeShowGoban();
  GoTools::print("End RLGO thinking\n");
}

// Outside learnMode 1 the call also clears the flag. A think started by startThinking therefore
// reports false here.
bool RlScoreEvaluator::isThinking()
{
  if (learnMode == 1)
    return thinking;
  thinking = false;
  return false;
}

// playCount and moveDepth are left as they are. These fields are static, so the reset affects
// every instance.
void RlScoreEvaluator::resetState()
{
  thinking = false;
  blackToPlay = true;
}

} // namespace Zelk
