// The GTP set-up: options of the front end, the player through its factory, the engine's loop.
#include <cstdio>
#include <string>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "frontend/gtpengine_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk::GoExperiments {

namespace {

// The child engine a player needs for its first move: the player itself, or the GNU Go mirror of
// a minimax player, started here; null for a player without one.
GTPGoPlayer* childEngineOf(GoPlayer* player)
{
  if (auto* child = dynamic_cast<GTPGoPlayer*>(player))
    return child;
  if (auto* minimax = dynamic_cast<MinimaxPlayer*>(player))
    return minimax->startMirror();
  return nullptr;
}

} // namespace

GTPSettings readGTPSettings(int argc, char** argv)
{
  GTPSettings s;
  findDoubleOption(argc, argv, "time", s.time);
  findDoubleOption(argc, argv, "komi", s.komi);
  findIntOption(argc, argv, "allGameTime", s.allGameTime);
  int pondering = 0;
  findIntOption(argc, argv, "pondering", pondering);
  int thinkOverOtherTime = pondering;
  findIntOption(argc, argv, "thinkOverOtherTime", thinkOverOtherTime);
  s.thinkOverOtherTime = thinkOverOtherTime != 0;
  findStringOption(argc, argv, "player", s.player);
  // The budget is CPU time of the whole process: only a kind that searches with the workers of a
  // tree search can spend the thread count's multiple of it.
  int nbThreads = 1;
  findIntOption(argc, argv, "nbThreads", nbThreads);
  s.timeMultiplier = isTreeSearchKind(s.player) ? nbThreads : 1;
  findDoubleOption(argc, argv, "timeMultiplier", s.timeMultiplier);
  findDoubleOption(argc, argv, "timeDivider", s.timeDivider);
  findDoubleOption(argc, argv, "timeShift", s.timeShift);
  findDoubleOption(argc, argv, "forgetKomiValue", s.forgetKomiValue);
  findIntOption(argc, argv, "playsAgainstHuman", s.playsAgainstHuman);
  findIntOption(argc, argv, "defaultParameterSize", s.defaultParameterSize);
  findIntOption(argc, argv, "timeManagementMode", s.timeManagementMode);
  findDoubleOption(argc, argv, "maxBeginning", s.maxBeginning);
  findIntOption(argc, argv, "numMoveBeginning", s.numMoveBeginning);
  if (s.maxBeginning < 0)
    s.maxBeginning = s.time * 0.25;
  std::string saveMode = "off";
  findStringOption(argc, argv, "saveMode", saveMode);
  s.recordGames = saveMode == "on";
  return s;
}

int playGTP(int argc, char** argv)
{
  GoTools::setPrintMode(0);
  const GTPSettings s = readGTPSettings(argc, argv);

  std::string label;
  GoPlayerFactory* factory = createPlayerFactory(argc, argv, s.player, label);
  if (!factory) // the builder has named the kind it does not know
    return 1;
  if (auto* treeSearch = dynamic_cast<InnerMCGoPlayerFactory*>(factory)) {
    const std::string refused = treeSearch->configurationError();
    if (!refused.empty()) {
      std::fprintf(stderr, "zelk: %s\n", refused.c_str());
      delete factory;
      return 1;
    }
  }
  GoPlayer* player = nullptr;
  {
    // A child engine that cannot play stops the start-up with one line (the factory's settings or
    // the komi have started it, or childEngineOf a minimax player's mirror): what the player says
    // while it starts is shown only when it plays.
    // The tree-search kinds start no child here.
    std::string said;
    GTPGoPlayer* child = nullptr;
    if (isTreeSearchKind(s.player)) {
      player = factory->createPlayer();
      player->setKomi(s.komi);
    } else {
      const bool quiet = dontDisplay;
      GoTools::TextCapture capture(said);
      GoTools::setDontDisplay(true);
      player = factory->createPlayer();
      player->setKomi(s.komi);
      child = childEngineOf(player);
      GoTools::setDontDisplay(quiet);
    }
    if (child && child->hasFailed()) {
      std::fprintf(stderr, "zelk: %s\n",
                   refusal("player", s.player + ": child engine failed: " + child->failureCause()).c_str());
      delete player;
      delete factory;
      return 1;
    }
    GoTools::printText(said.c_str());
  }
  {
    GTPEngine engine(player, s.playsAgainstHuman, s.timeMultiplier, s.timeDivider, s.timeShift, s.komi,
                     s.forgetKomiValue, s.defaultParameterSize);
    engine.setTimeSettings(s.time, s.timeManagementMode, s.maxBeginning, s.numMoveBeginning);
    engine.setAllGameTime(s.allGameTime);
    engine.setThinkOverOtherTime(s.thinkOverOtherTime);
    engine.setRecordGames(s.recordGames);
    engine.run();
  } // the engine goes first: its destructor may still ask the player
  delete player;
  delete factory;
  return 0;
}

} // namespace Zelk::GoExperiments
