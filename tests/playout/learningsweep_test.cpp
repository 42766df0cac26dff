// Every playout mode of learned knowledge and of the opening, under the settings that allow it,
// plays whole 9x9 and 19x19 games: each move is legal and, played with the policy's list, gives
// the position of the plain play.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/playoutsettings_zk.h"
#include "learning_fixture.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

// Accepts about one vector in three, by a hash of its values.
struct HashFinder : InterestingMoveFinder {
  bool isInteresting(const std::vector<int>& features) const override
  {
    // Mixes the values into a hash; an empty vector leaves h at 17, which is rejected (17 % 3 =
    // 2), while {1} gives 17 * 31 + 1 = 528, which is accepted.
    unsigned h = 17;
    for (int v : features)
      h = h * 31 + (unsigned)v;
    return h % 3 == 0;
  }
};

// One shared instance serves as both filter slots in the filter settings below.
HashFinder hashFinder;

struct Setting {
  std::string name;
  std::function<void()> apply;
  std::vector<int> modes;
};

// Statistics for every point of a 19x19 board: 0 to 29 sightings, successes up to them.
void someStatistics()
{
  // 441 rows of 131072 entries; only every seventh index is filled, the rest stay at zero.
  Goban::nbSeenPattern.assign(441, std::vector<int>(131072, 0));
  Goban::nbSuccessPattern.assign(441, std::vector<int>(131072, 0));
  for (int row = 0; row < 441; row++)
    for (int i = 0; i < 131072; i += 7) {
      Goban::nbSeenPattern[row][i] = (row + i) % 30;
      // The modulus is seen + 1, so successes never exceed sightings. For example, row 2, index 7
      // gives seen 9 and success 14 % 10 = 4.
      Goban::nbSuccessPattern[row][i] = (row * i) % (Goban::nbSeenPattern[row][i] + 1);
    }
}

// Rules -1 to -33, plus -1001 to -1007 when the 24-point rules are wanted: 33 or 40 modes.
std::vector<int> negativeModes(bool withTwentyFourPoints)
{
  std::vector<int> modes;
  for (int rule = 1; rule <= 33; rule++)
    modes.push_back(-rule);
  if (withTwentyFourPoints)
    for (int rule = 1001; rule <= 1007; rule++)
      modes.push_back(-rule);
  return modes;
}

std::vector<Setting> settings()
{
  std::vector<Setting> s;
  std::vector<int> plain = {1000, 10000, 44987, 44999, 20154459, 123456789, 201544500};
  for (int mode : negativeModes(false))
    plain.push_back(mode);
  // An apply that does nothing keeps the defaults restored by resetLearningSettings.
  s.push_back({"defaults", [] {}, plain});
  s.push_back({"statistics and retries",
               [] {
                 someStatistics();
                 PlayoutSettings::retryForNonInterestingMoves = 2;
               },
               {123456789}});
  s.push_back({"close liberties", [] { Zelk::updateCloseLiberties = 1; }, {20154458}});
  s.push_back({"colour codes, distance and last-last move",
               [] {
                 PlayoutSettings::useLibertiesForGP = false;
                 PlayoutSettings::useDistanceInGPPatterns = true;
                 PlayoutSettings::useLastLastMove = true;
               },
               negativeModes(true)});
  s.push_back({"liberty codes, distance and last-last move",
               [] {
                 PlayoutSettings::useDistanceInGPPatterns = true;
                 PlayoutSettings::useLastLastMove = true;
               },
               negativeModes(false)});
  s.push_back({"use25BlocksForGP 100", [] { PlayoutSettings::use25BlocksForGP = 100; }, {987654321}});
  // Twelve settings: each of the six layouts, with and without liberty codes, for both filter
  // modes.
  for (int blocks : {0, 1, 10, 11, 12, 13})
    for (bool liberties : {true, false})
      s.push_back({"filters, layout " + std::to_string(blocks) + (liberties ? " with liberties" : ""),
                   [=] {
                     PlayoutSettings::use25BlocksForGP = blocks;
                     PlayoutSettings::useLibertiesForGP = liberties;
                     activeInterestingMoveFinder = &hashFinder;
                     secondInterestingMoveFinder = &hashFinder;
                   },
                   {987654321, 987654322}});
  return s;
}

// One game from the empty board; every move checked against the plain play.
void playCheckedGame(int size, int mode, const std::string& name)
{
  Goban board = PlayoutFixture::emptyBoard(size);
  // The cap bounds games that never reach two passes, for example 162 turns on 9x9.
  const int cap = 2 * size * size;
  int passes = 0;
  for (int turn = 0; turn < cap && passes < 2; turn++) {
    // The copy taken before the move is the reference: it must accept the move as a pass or an
    // empty legal point, and after a plain play it must reach the same key.
    Goban shadow(board);
    const int before = board.moveNumber();
    const Location m = board.playOneRandomMove(mode, 4);
    ASSERT_TRUE(m == 0 || (shadow.gobanState[m] == EMPTY && shadow.isLegal(m)))
        << name << ", mode " << mode << ", " << size << "x" << size << ", turn " << turn << ": illegal " << m;
    shadow.playMoveOnGoban(m);
    ASSERT_EQ(board.getGobanKey(), shadow.getGobanKey()) << name << ", mode " << mode << ", turn " << turn;
    // A turn counts toward the stop only when it returns 0 without advancing moveNumber; any other
    // turn resets the count.
    passes = (m == 0 && board.moveNumber() == before) ? passes + 1 : 0;
  }
}

TEST(LearningSweep, EveryAllowedModePlaysWholeGamesWithLegalMoves)
{
  for (const Setting& setting : settings()) {
    for (int mode : setting.modes) {
      // Resetting before each mode keeps one setting's changes from reaching the next.
      LearningFixture::resetLearningSettings();
      setting.apply();
      ASSERT_TRUE(Goban::isPlayoutModeUsable(mode)) << setting.name << ", mode " << mode;
      for (int size : {9, 19}) {
        // The seed depends on the size and mode. For example, 9 + 44987 % 1000 = 996, while mode
        // -1001 on 19x19 gives 19 + (-1) = 18.
        GoTools::srand(size + mode % 1000);
        playCheckedGame(size, mode, setting.name);
        // A failed ASSERT only leaves playCheckedGame, so the test checks here, restores the
        // settings and stops.
        if (HasFatalFailure()) {
          LearningFixture::resetLearningSettings();
          return;
        }
      }
    }
  }
  LearningFixture::resetLearningSettings();
}

} // namespace
} // namespace Zelk
