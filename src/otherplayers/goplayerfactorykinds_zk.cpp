// The light player factories: random, random-near, GNU Go, reinforcement-learning stub, zelk child.
#include <string>

#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "otherplayers/rlgoplayer_zk.h"

namespace Zelk {

GoPlayer* RandomPlayerFactory::createPlayer() { return new RandomGoPlayer(randomMode, 7.5); }

RandomNearPlayerFactory::RandomNearPlayerFactory(int thresholdRandomIn, unsigned patternSizeIn, bool stableRegionIn,
                                                 bool useFirstMoveIn, bool chooseNearestFromCenterIn)
    : thresholdRandom(thresholdRandomIn), patternSize(patternSizeIn), stableRegion(stableRegionIn),
      useFirstMove(useFirstMoveIn), chooseNearestFromCenter(chooseNearestFromCenterIn)
{
}

GoPlayer* RandomNearPlayerFactory::createPlayer()
{
  return new RandomGoPlayerNear(thresholdRandom, (int)patternSize, stableRegion, useFirstMove,
                                chooseNearestFromCenter, 7.5);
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
  player->sendCommand("level " + std::to_string(level));
  return player;
}

GoPlayer* RLGoPlayerFactory::createPlayer() { return new RLGoPlayer(rlZelkWrapper); }

GoPlayer* GTPZelkPlayerFactory::createPlayer() { return new GTPGoPlayer("zelk", options); }

} // namespace Zelk
