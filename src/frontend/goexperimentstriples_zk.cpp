// The triples that option "playerName" chooses for the tree-search player.
#include <string>

#include "frontend/goexperimentsstartup_zk.h"

namespace Zelk::GoExperiments {

PlayerTripleInfo playerTriple(const std::string& playerName)
{
  struct Row
  {
    const char* name;
    PlayerTripleInfo info;
  };
  static const Row rows[] = {
      {"mix", {PlayerTriple::mix, "MixUpdator", false}},
      {"mixSmooth", {PlayerTriple::mixSmooth, "MixUpdatorSmooth", false}},
      {"testAlpha", {PlayerTriple::testAlpha, "UCTUpdatorAlpha", false}},
      {"testBeta", {PlayerTriple::testBeta, "UCTUpdatorBeta", false}},
      {"depthZelk", {PlayerTriple::depthZelk, nullptr, false}},
      {"power", {PlayerTriple::power, nullptr, false}},
      {"opening1", {PlayerTriple::opening1, "StupidCenterOpeningScorerUpdator", false}},
      {"new", {PlayerTriple::newSelector, nullptr, true}},
      {"advanced", {PlayerTriple::advanced, "UCTUpdatorAdvanced", true}},
      {"komi", {PlayerTriple::komi, "UCTUpdatorKomi", true}},
      {"global", {PlayerTriple::global, nullptr, false}},
  };
  for (const Row& row : rows)
    if (playerName == row.name)
      return row.info;
  return {PlayerTriple::defaultTriple, nullptr, true};
}

} // namespace Zelk::GoExperiments
