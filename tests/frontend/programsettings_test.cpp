// The copy of the program-wide settings that the test main puts back around every test: a test
// that changes settings of several libraries and draws random numbers leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "programsettings.h"

using namespace Zelk;

TEST(ProgramSettings, AGuardPutsBackTheSettingsAndTheDraws)
{
  const int scheme = SearchSettings::useNewTrainOneGame, useless = uselessMode, mode = GoTools::getPrintMode();
  const std::vector<int> weights = PlayoutSettings::allPatternWeights;
  const int pattern = FastBoard::simplePatternDatabase[87211];
  const bool fast = GoTools::getFastRand();
  std::vector<int> next;
  {
    Testing::ProgramSettingsGuard guard;
    for (int i = 0; i < 5; i++)
      next.push_back(std::rand());
    SearchSettings::useNewTrainOneGame = scheme + 3;
    uselessMode = useless + 1;
    GoTools::setPrintMode(mode == 5 ? 1 : 5);
    PlayoutSettings::allPatternWeights.assign(20, 7);
    FastBoard::simplePatternDatabase[87211] = pattern + 1;
    GoTools::setFastRand(!fast);
    GoTools::srand(99);
  }
  EXPECT_EQ(SearchSettings::useNewTrainOneGame, scheme);
  EXPECT_EQ(uselessMode, useless);
  EXPECT_EQ(GoTools::getPrintMode(), mode);
  EXPECT_EQ(PlayoutSettings::allPatternWeights, weights);
  EXPECT_EQ(FastBoard::simplePatternDatabase[87211], pattern);
  EXPECT_EQ(GoTools::getFastRand(), fast);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(std::rand(), next[i]) << i; // the draws start again where the guard began
}
