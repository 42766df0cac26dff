// The player factories other than the tree-search one: random, random-near, GNU Go, minimax,
// reinforcement-learning stub, zelk child.
#include <string>

#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "otherplayers/rlgoplayer_zk.h"
#include "players/qscoreevaluator_zk.h"

namespace Zelk {

// Every created player gets the factory's playout mode and komi 7.5.
GoPlayer* RandomPlayerFactory::createPlayer() { return new RandomGoPlayer(randomMode, 7.5); }

RandomNearPlayerFactory::RandomNearPlayerFactory(int thresholdRandomIn, unsigned patternSizeIn, bool stableRegionIn,
                                                 bool useFirstMoveIn, bool chooseNearestFromCenterIn,
                                                 QScoreEvaluatorFromSimpleHeuristic* evaluatorIn)
    : thresholdRandom(thresholdRandomIn), patternSize(patternSizeIn), stableRegion(stableRegionIn),
      useFirstMove(useFirstMoveIn), chooseNearestFromCenter(chooseNearestFromCenterIn), evaluator(evaluatorIn)
{
}

GoPlayer* RandomNearPlayerFactory::createPlayer()
{
  // patternSize is stored unsigned and passed as int; each player gets the factory's evaluator
  // pointer, so every created player shares one evaluator, which may be null.
  return new RandomGoPlayerNear(thresholdRandom, (int)patternSize, stableRegion, useFirstMove,
                                chooseNearestFromCenter, evaluator, 7.5);
}

GnuGoPlayerFactory::GnuGoPlayerFactory(bool timeModeIn, int moveChoiceIn, int levelIn, bool japaneseRulesIn)
    : timeMode(timeModeIn), moveChoice(moveChoiceIn), level(levelIn), japaneseRules(japaneseRulesIn)
{
}

GoPlayer* GnuGoPlayerFactory::createPlayer()
{
  GTPGoPlayer* player = new GTPGoPlayer("gnugo", "");
  player->setJapaneseRules(japaneseRules);
  player->setTimeMode(timeMode);
  player->setVerbose(false);
  player->setMoveChoice(moveChoice);
  // sendCommand launches the child here, so japaneseRules and timeMode must be set before it:
  // launch picks the rules flag from the first and sends the time settings from the second.
  player->sendCommand("level " + std::to_string(level));
  return player;
}

MinimaxPlayerFactory::MinimaxPlayerFactory(int depthIn, QScoreEvaluatorFromScore* evaluatorIn,
                                           bool useGnugoCandidatesIn)
    : evaluator(evaluatorIn), ownsEvaluator(false), useGnugoCandidates(useGnugoCandidatesIn), depth(depthIn)
{
  // A caller's evaluator is used as it is and is never owned here; only a null one makes the
  // factory build the GNU Go chain.
  if (evaluator)
    return;
  GTPGoPlayer* gnugo = new GTPGoPlayer("gnugo", "");
  gnugo->setVerbose(false);
  gnugo->setTimeMode(true);
  // One GNU Go plays both colours; the referee deletes it once.
  MCScoreEvaluator* referee = new MCScoreEvaluator(gnugo, gnugo, 0.0, 0.0, true, true);
  referee->setGameParameters(3, true);
  referee->setUseHistory(true);
  evaluator = new QScoreEvaluatorFromScore(referee, 1);
  // The evaluator moves into the shared pointer, so the copies made by clone share it and the last
  // of them deletes it.
  setOwnsEvaluator(true);
}

void MinimaxPlayerFactory::setOwnsEvaluator(bool owns)
{
  // owned takes the pointer only the first time; a later true does nothing and false never
  // releases it, so ownsEvaluator just mirrors whether owned holds an evaluator.
  if (owns && !owned)
    owned.reset(evaluator);
  ownsEvaluator = owned != nullptr;
}

GoPlayer* MinimaxPlayerFactory::createPlayer()
{
  // Players are told not to own the evaluator, so one the factory owns must outlive every player
  // made from it.
  return new MinimaxPlayer(evaluator, depth, 81, false, useGnugoCandidates);
}

GoPlayer* RLGoPlayerFactory::createPlayer() { return new RLGoPlayer(rlZelkWrapper); }

// The child is this very program in GTP mode, with options split on blanks; it starts only when
// the player is first used.
GoPlayer* GTPZelkPlayerFactory::createPlayer() { return new GTPGoPlayer("zelk", options); }

} // namespace Zelk
