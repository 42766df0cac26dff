// The GTP set-up: options of the front end, the player through its factory, the engine's loop.
#include <cstdio>
#include <string>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "frontend/gtpengine_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk::GoExperiments {

int playGTP(int argc, char** argv)
{
  GoTools::setPrintMode(0);

  double time = 20.0, komi = 7.5;
  findDoubleOption(argc, argv, "time", time);
  findDoubleOption(argc, argv, "komi", komi);
  int allGameTime = 2000, pondering = 0;
  findIntOption(argc, argv, "allGameTime", allGameTime);
  findIntOption(argc, argv, "pondering", pondering);
  int thinkOverOtherTime = pondering;
  findIntOption(argc, argv, "thinkOverOtherTime", thinkOverOtherTime);
  int nbThreads = 1;
  findIntOption(argc, argv, "nbThreads", nbThreads);
  double timeMultiplier = nbThreads, timeDivider = 14.0, timeShift = 0.0, forgetKomiValue = -100000.0;
  findDoubleOption(argc, argv, "timeMultiplier", timeMultiplier);
  findDoubleOption(argc, argv, "timeDivider", timeDivider);
  findDoubleOption(argc, argv, "timeShift", timeShift);
  findDoubleOption(argc, argv, "forgetKomiValue", forgetKomiValue);
  int playsAgainstHuman = 0, defaultParameterSize = 0, timeManagementMode = 0, numMoveBeginning = 0;
  findIntOption(argc, argv, "playsAgainstHuman", playsAgainstHuman);
  findIntOption(argc, argv, "defaultParameterSize", defaultParameterSize);
  findIntOption(argc, argv, "timeManagementMode", timeManagementMode);
  double maxBeginning = 0.0;
  findDoubleOption(argc, argv, "maxBeginning", maxBeginning);
  findIntOption(argc, argv, "numMoveBeginning", numMoveBeginning);
  std::string kind = "InnerMCGoPlayer";
  findStringOption(argc, argv, "player", kind);
  if (maxBeginning < 0)
    maxBeginning = time * 0.25;

  std::string label;
  GoPlayerFactory* factory = createPlayerFactory(argc, argv, kind, label);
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
  GoPlayer* player = factory->createPlayer();
  player->setKomi(komi);
  {
    GTPEngine engine(player, playsAgainstHuman, timeMultiplier, timeDivider, timeShift, komi, forgetKomiValue,
                     defaultParameterSize);
    engine.setTimeSettings(time, timeManagementMode, maxBeginning, numMoveBeginning);
    engine.setAllGameTime(allGameTime);
    engine.setThinkOverOtherTime(thinkOverOtherTime != 0);
    std::string saveMode = "off";
    findStringOption(argc, argv, "saveMode", saveMode);
    engine.setRecordGames(saveMode == "on");
    engine.run();
  } // the engine goes first: its destructor may still ask the player
  delete player;
  delete factory;
  return 0;
}

} // namespace Zelk::GoExperiments
