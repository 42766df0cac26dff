// The triples that option "playerName" chooses for the tree-search player.
#include <string>

#include "frontend/goexperimentsstartup_zk.h"

namespace Zelk::GoExperiments {

// Looks the name up in the table by exact, case-sensitive comparison, in table order. A name found
// nowhere gets the default triple with the flag set, so an empty or misspelled name still yields a
// usable triple.
PlayerTripleInfo playerTriple(const std::string& playerName)
{
  struct Row
  {
    const char* name;
    PlayerTripleInfo info;
  };
  // The second member of each entry is the flag returned with the triple; only "new", "advanced"
  // and "komi" set it.
  static const Row rows[] = {
      {"mix", {PlayerTriple::mix, false}},
      {"mixSmooth", {PlayerTriple::mixSmooth, false}},
      {"testAlpha", {PlayerTriple::testAlpha, false}},
      {"testBeta", {PlayerTriple::testBeta, false}},
      {"depthZelk", {PlayerTriple::depthZelk, false}},
      {"power", {PlayerTriple::power, false}},
      {"opening1", {PlayerTriple::opening1, false}},
      {"new", {PlayerTriple::newSelector, true}},
      {"advanced", {PlayerTriple::advanced, true}},
      {"komi", {PlayerTriple::komi, true}},
      {"global", {PlayerTriple::global, false}},
  };
  for (const Row& row : rows)
    if (playerName == row.name)
      return row.info;
  return {PlayerTriple::defaultTriple, true};
}

} // namespace Zelk::GoExperiments
