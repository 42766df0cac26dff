// The self-atari rule of the playouts and the base draws it filters.
#include <gtest/gtest.h>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;

// Black to play at (4,5) fills the second-last liberty of its own string: the move leaves
// threeStones: 2 + 1 stones, fourStones: 3 + 1 stones in atari.
Goban selfAtariOf(int stones)
{
  if (stones == 3)
    return fromDiagram({". . . . . . . . .",
                        ". . . . . . . . .",
                        ". . . . . . . . .",
                        ". . . O O O . . .",
                        ". . . X X . O . .",
                        ". . . O O O . . .",
                        ". . . . . . . . .",
                        ". . . . . . . . .",
                        ". . . . . . . . ."},
                       BLACK);
  return fromDiagram({". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . O O O O . . .",
                      ". . X X X . O . .",
                      ". . O O O O . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . ."},
                     BLACK);
}

struct ModeGuard {
  int saved = PlayoutSettings::avoidSelfAtariMode;
  explicit ModeGuard(int mode) { PlayoutSettings::avoidSelfAtariMode = mode; }
  ~ModeGuard() { PlayoutSettings::avoidSelfAtariMode = saved; }
};

TEST(SelfAtari, ThresholdRuleRefusesLargeSelfAtaris)
{
  ModeGuard mode(0);
  for (int stones : {3, 4}) {
    const Goban g = selfAtariOf(stones);
    const Location p = at(g, 4, 5);
    ASSERT_EQ(g.isSelfAtari(p), stones);
    for (int threshold = 1; threshold <= 5; threshold++)
      EXPECT_EQ(g.avoidThisSelfAtariInSimulations(p, threshold), stones >= threshold)
          << stones << " stones, threshold " << threshold;
    // A move that is no self-atari is allowed for any positive threshold.
    EXPECT_FALSE(g.avoidThisSelfAtariInSimulations(at(g, 7, 7), 1));
  }
}

TEST(SelfAtari, IsolatedPointsAreRefusedOnlyByModeTenThousandEight)
{
  const Goban g = selfAtariOf(3);
  const Location isolated = at(g, 7, 7);
  {
    ModeGuard mode(10008);
    EXPECT_TRUE(g.avoidThisSelfAtariInSimulations(isolated, 4));
    EXPECT_FALSE(g.avoidThisSelfAtariInSimulations(at(g, 6, 4), 4)); // next to a stone, no self-atari
  }
  ModeGuard mode(0);
  EXPECT_FALSE(g.avoidThisSelfAtariInSimulations(isolated, 4));
}

// Positive modes outside 10000..10012 refuse a self-atari beyond the threshold with
// probability 1 - exp(-0.001 * mode * (sa - threshold + 1)): about 0.63 for mode 1000, sa = 4,
// threshold 4.
TEST(SelfAtari, ProbabilisticModeRefusesAtTheStatedRate)
{
  ModeGuard mode(1000);
  const Goban g = selfAtariOf(4);
  GoTools::srand(12);
  int refused = 0;
  const int draws = 2000;
  for (int i = 0; i < draws; i++)
    refused += g.avoidThisSelfAtariInSimulations(at(g, 4, 5), 4) ? 1 : 0;
  EXPECT_GT(refused, draws * 55 / 100);
  EXPECT_LT(refused, draws * 71 / 100);
  // Below the threshold the move is always allowed.
  EXPECT_FALSE(g.avoidThisSelfAtariInSimulations(at(g, 4, 5), 5));
}

// Near the corners (negative modes) the self-atari test is skipped.
TEST(SelfAtari, NegativeModesExemptTheCorners)
{
  ModeGuard mode(-1);
  // Black to play at (0,1) captures nothing and leaves its corner stone in atari.
  const Goban g = fromDiagram({"X . O . . . . . .",
                               "O . . . . . . . .",
                               ". . . . . . . . .",
                               ". . . O O O . . .",
                               ". . . X X . O . .",
                               ". . . O O O . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . ."},
                              BLACK);
  ASSERT_GT(g.isSelfAtari(at(g, 0, 1)), 0);
  EXPECT_FALSE(g.avoidThisSelfAtariInSimulations(at(g, 0, 1), 1));
  EXPECT_TRUE(g.avoidThisSelfAtariInSimulations(at(g, 4, 5), 1));
}

TEST(SelfAtari, FallbackNeverReturnsARefusedMove)
{
  ModeGuard mode(0);
  const Goban position = selfAtariOf(3);
  for (int seed = 1; seed <= 40; seed++) {
    Goban g(position);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = g.randomOutOneNotUselessAvoidingSelfAtari(list, 1);
    ASSERT_NE(m, 0);
    EXPECT_EQ(g.isSelfAtari(m), 0);
    EXPECT_EQ(g.freeLocationCount(), position.freeLocationCount());
  }
}

// A board whose only empty points are the two eyes of a black group: black does not fill them.
TEST(BaseDraws, NoCandidateGivesAPass)
{
  const Goban eyes = fromDiagram({". X .", "X X X", "X X X"}, BLACK);
  for (int mode : {0, 1, 2}) {
    Goban g(eyes);
    LocationList* list = nullptr;
    GoTools::srand(3);
    EXPECT_EQ(g.randomOutOneMove(mode, list, 4, false), 0) << "mode " << mode;
  }
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

TEST(PlayoutSettingsOptions, OptionsAreReadAndAbsentOnesKeepTheDefault)
{
  const char* words[] = {"zelk", "--avoidSelfAtariMode", "10008", "--epsilonGreedy", "0.25",
                         "--shishoLikeMoveForced", "1", "--thresholdEatingMove", "3", "--moveChangedMode", "2",
                         "--moveChangedMode", "0"};
  std::vector<char*> argv;
  for (const char* w : words)
    argv.push_back(const_cast<char*>(w));
  PlayoutSettings::readOptions((int)argv.size(), argv.data());
  EXPECT_EQ(PlayoutSettings::avoidSelfAtariMode, 10008);
  EXPECT_EQ(PlayoutSettings::epsilonGreedy, 0.25);
  EXPECT_EQ(PlayoutSettings::koUseMode, 0);
  EXPECT_TRUE(PlayoutSettings::shishoLikeMoveForced);
  EXPECT_EQ(PlayoutSettings::thresholdEatingMove, 3);
  EXPECT_EQ(PlayoutSettings::moveChangedMode, 0);
  PlayoutSettings::avoidSelfAtariMode = 0;
  PlayoutSettings::epsilonGreedy = 0.0;
  PlayoutSettings::shishoLikeMoveForced = false;
  PlayoutSettings::thresholdEatingMove = 0;
}

} // namespace
} // namespace Zelk
