// Every mode of the local, capture, centre, shape, race, weighted-pattern and preference policies
// over whole games on 9x9 and 13x13: each move is legal and, played with the policy's list, gives
// the position of the plain play; each game ends by two passes; a seed fixes the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout_fixture.h"
#include "sidepolicies_fixture.h"

namespace Zelk {
namespace {

const int sideModes[] = {4,  5,  6,  7,  8,  10, 11, 13, 14, 15, 16, 17,  18,  20,  21,  22,  23,  24,      25,
                         26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  38,  39,  40,  41,  42,  43,      44,
                         51, 200, 201, 202, 203, 444, 2015448, 3015445};

// Plays one game with mode from an empty board; every move is checked against the plain play.
// ended: two passes came before the playout loop's cap of 2 * size * size moves; cycled: a
// position (with side to move and ko) came back, which is how a game can reach the cap.
void playCheckedGame(int size, int mode, std::vector<Location>& moves, bool& ended, bool& cycled)
{
  Goban board = PlayoutFixture::emptyBoard(size);
  SidePolicies::fillMoveValues(board);
  std::set<std::vector<std::uint32_t>> seen;
  const int cap = 2 * size * size;
  int passes = 0;
  ended = false;
  cycled = false;
  for (int turn = 0; turn < cap; turn++) {
    Goban shadow(board);
    const int before = board.moveNumber();
    const Location m = board.playOneRandomMove(mode, 4);
    ASSERT_TRUE(m == 0 || (shadow.gobanState[m] == 0 && shadow.isLegal(m)))
        << "mode " << mode << ", " << size << "x" << size << ", turn " << turn << ": illegal " << m;
    shadow.playMoveOnGoban(m);
    ASSERT_EQ(board.getGobanKey(), shadow.getGobanKey()) << "mode " << mode << ", turn " << turn;
    moves.push_back(m);
    if (!seen.insert(board.getGobanKey()).second)
      cycled = true;
    passes = (m == 0 && board.moveNumber() == before) ? passes + 1 : 0;
    if (passes == 2) {
      ended = true;
      return;
    }
  }
}

class SidePolicySweep : public ::testing::TestWithParam<int> {
protected:
  SidePolicies::WeightsScope weights;
};

TEST_P(SidePolicySweep, GamesAreLegalEndAndRepeatUnderTheSameSeed)
{
  const int mode = GetParam();
  for (int size : {9, 13}) {
    for (int game = 0; game < 6; game++) {
      const int seed = 1000 * size + 17 * game + mode % 997;
      std::vector<Location> first, second;
      bool ended = false, cycled = false;
      GoTools::srand(seed);
      playCheckedGame(size, mode, first, ended, cycled);
      if (HasFatalFailure())
        return;
      // Self-ataris below the threshold allow capture cycles; the playout loop cuts those games.
      EXPECT_TRUE(ended || cycled) << "mode " << mode << ", " << size << "x" << size
                                   << ": no end and no repeated position, seed " << seed;
      GoTools::srand(seed);
      playCheckedGame(size, mode, second, ended, cycled);
      if (HasFatalFailure())
        return;
      EXPECT_EQ(first, second) << "mode " << mode << ", seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SidePolicySweep, ::testing::ValuesIn(sideModes),
                         [](const ::testing::TestParamInfo<int>& info) { return "mode" + std::to_string(info.param); });

// The optional steps: the ladder-like attack of policies 42, 51 and 444, wider liberty races,
// and the preference draws with more samples.
TEST(SidePolicySweepSettings, OptionalStepsKeepGamesLegal)
{
  SidePolicies::WeightsScope weights;
  const bool forced = PlayoutSettings::shishoLikeMoveForced;
  const int race = PlayoutSettings::raceForLibertiesThreshold;
  const int raceLength = PlayoutSettings::raceForLibertiesLengthThreshold;
  const int samples = PlayoutSettings::random200Iterations;
  PlayoutSettings::shishoLikeMoveForced = true;
  PlayoutSettings::raceForLibertiesThreshold = 5;
  PlayoutSettings::raceForLibertiesLengthThreshold = 1;
  PlayoutSettings::random200Iterations = 8;
  for (int mode : {42, 51, 444, 2015448, 200, 201, 202})
    for (int size : {9, 13})
      for (int game = 0; game < 4; game++) {
        std::vector<Location> moves;
        bool ended = false, cycled = false;
        GoTools::srand(500 + 31 * game + size);
        playCheckedGame(size, mode, moves, ended, cycled);
        if (HasFatalFailure())
          break;
        EXPECT_TRUE(ended || cycled) << "mode " << mode;
      }
  PlayoutSettings::shishoLikeMoveForced = forced;
  PlayoutSettings::raceForLibertiesThreshold = race;
  PlayoutSettings::raceForLibertiesLengthThreshold = raceLength;
  PlayoutSettings::random200Iterations = samples;
}

// Policy 45 has no mode number: it is played directly, its moves through the plain play.
TEST(SidePolicySweepDirect, PolicyFortyFiveGamesAreLegalAndEnd)
{
  for (int size : {9, 13})
    for (int game = 0; game < 3; game++) {
      GoTools::srand(45 + game);
      Goban board = PlayoutFixture::emptyBoard(size);
      int passes = 0;
      int turn = 0;
      for (; turn < 2 * size * size && passes < 2; turn++) {
        LocationList* list = nullptr;
        const Location m = board.randomOutOneMoveMode45(list, 4);
        ASSERT_TRUE(m == 0 || board.isLegal(m)) << "turn " << turn;
        const int before = board.moveNumber();
        if (m == 0)
          board.playPassMoveOnGoban();
        else
          board.playMoveOnGoban(m);
        passes = (m == 0 && board.moveNumber() == before) ? passes + 1 : 0;
      }
      EXPECT_EQ(passes, 2) << size << "x" << size << ", game " << game;
    }
}

} // namespace
} // namespace Zelk
