// The evaluators the player builder makes from options: the check of the pairs meant for the
// outside reinforcement-learning program, and the zones evaluator.
#include <string>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "players/zonesscoreevaluator_zk.h"

namespace Zelk::GoExperiments {

std::string rlGoVariableWithoutValue(int argc, char** argv)
{
  for (int i = 0;; i++) {
    const std::string index = std::to_string(i);
    std::string variable, value;
    if (!findStringOption(argc, argv, "rlgoVariable" + index, variable))
      return "";
    if (!findStringOption(argc, argv, "rlgoValue" + index, value))
      return "rlgoVariable" + index;
  }
}

ZonesScoreEvaluator* createZonesScoreEvaluator(int argc, char** argv, int randomMode, int zoneMode)
{
  auto* evaluator = new ZonesScoreEvaluator();
  int zoneScoreBlockMode = 3;
  findIntOption(argc, argv, "zoneScoreBlockMode", zoneScoreBlockMode);
  GoTools::print("zone!\n");
  int zP1 = 5;
  findIntOption(argc, argv, "zP1", zP1);
  evaluator->setParameters(zoneMode, zoneScoreBlockMode, randomMode, zP1, 2);
  return evaluator;
}

} // namespace Zelk::GoExperiments
