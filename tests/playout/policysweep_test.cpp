// Every policy of this build on many positions of random games, under the settings that change
// their paths: each move is legal, the move played with the policy's list gives the same
// position as the plain play, and the readings that the tree uses never fail.
#include <gtest/gtest.h>

#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

const int builtModes[] = {0,     1,     2,     3,     9,      12,      50,      201544,  2015440, 2015441,
                          2015442, 2015445, 2015446, 2015447, 10201544, 4428, 10044, 10144, 10244, 10344,
                          10444, 10544, 1044,  4044};

struct Settings {
  const char* name;
  int avoidSelfAtariMode = 0;
  int moveChangedMode = 0;
  int koUseMode = 0;
  double epsilonGreedy = 0.0;
  bool shishoLikeMoveForced = false;
  int thresholdEatingMove = 0;
  bool deathTable = false;

  void apply() const
  {
    PlayoutSettings::avoidSelfAtariMode = avoidSelfAtariMode;
    PlayoutSettings::moveChangedMode = moveChangedMode;
    PlayoutSettings::koUseMode = koUseMode;
    PlayoutSettings::epsilonGreedy = epsilonGreedy;
    PlayoutSettings::shishoLikeMoveForced = shishoLikeMoveForced;
    PlayoutSettings::thresholdEatingMove = thresholdEatingMove;
    PlayoutSettings::stringDeathTable.assign(deathTable ? 400 : 0, 0.9);
  }
};

void resetSettings() { Settings{"defaults"}.apply(); }

std::vector<Settings> allSettings()
{
  std::vector<Settings> s;
  s.push_back({"defaults"});
  for (int mode : {10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012,
                   500, -1}) {
    Settings x{"self-atari mode"};
    x.avoidSelfAtariMode = mode;
    s.push_back(x);
  }
  for (int mode : {1, 2}) {
    Settings x{"moveChangedMode"};
    x.moveChangedMode = mode;
    s.push_back(x);
  }
  Settings ko{"ko step and epsilon"};
  ko.koUseMode = 1;
  ko.epsilonGreedy = 0.2;
  s.push_back(ko);
  Settings ladderLike{"shishoLikeMoveForced, big eats, death table"};
  ladderLike.shishoLikeMoveForced = true;
  ladderLike.thresholdEatingMove = 2;
  ladderLike.deathTable = true;
  s.push_back(ladderLike);
  return s;
}

// Plays one policy move on board and the same move through the plain path on a shadow copy.
void playChecked(Goban& board, int mode, const char* name)
{
  Goban shadow(board);
  const Location m = board.playOneRandomMove(mode, 4);
  ASSERT_TRUE(m == 0 || shadow.isLegal(m)) << name << ", mode " << mode << ": illegal " << m;
  shadow.playMoveOnGoban(m);
  ASSERT_EQ(board.getGobanKey(), shadow.getGobanKey()) << name << ", mode " << mode;
  // The candidate lists still describe the board: free points are empty, and every empty point
  // is free, an eye or a self-kill point.
  GobanLocationLists& lists = board.gobanLists;
  for (int i = 0; i < lists.freeLocation.size(); i++)
    ASSERT_EQ(board.gobanState[lists.freeLocation[i]], 0) << name << ", mode " << mode;
  for (int r = 0; r < board.heightOfGoban; r++)
    for (int c = 0; c < board.widthOfGoban; c++) {
      const Location p = board.indexOnArray(r, c);
      if (board.gobanState[p] != 0)
        continue;
      ASSERT_TRUE(lists.freeLocation.contains(p) || lists.eyeLocation.isLocationIn(p) ||
                  lists.blackSelfKillLocation.isLocationIn(p) || lists.whiteSelfKillLocation.isLocationIn(p))
          << name << ", mode " << mode << ": empty point " << p << " in no list";
    }
}

TEST(PolicySweep, EveryModeUnderEverySetting)
{
  for (const Settings& settings : allSettings()) {
    settings.apply();
    for (int size : {9, 13}) {
      GoTools::srand(size * 7 + settings.avoidSelfAtariMode);
      int game = 0;
      for (int mode : builtModes) {
        Goban board = PlayoutFixture::emptyBoard(size);
        int passes = 0;
        for (int turn = 0; turn < 2 * size * size && passes < 2; turn++) {
          // Queries leave the position as it is and give legal moves.
          for (int query : {1, 2015445, 201544}) {
            Goban copy(board);
            const Location q = copy.randomOutOneMove(query);
            ASSERT_TRUE(q == 0 || board.isLegal(q)) << settings.name << ", query " << query;
          }
          const Location saving = board.saveStringOnAtari();
          ASSERT_TRUE(saving == 0 || board.isLegal(saving));
          const Location patternMove = board.randomOutNonRandomPartOf2015441(true);
          ASSERT_TRUE(patternMove == 0 || board.isLegal(patternMove));
          Location escape = 0;
          board.shishoAfterLastMove(escape);
          if ((turn + game) % 7 == 0)
            board.shishoCheck(2, false);
          const int before = board.moveNumber();
          playChecked(board, mode, settings.name);
          if (HasFatalFailure())
            return;
          passes = board.lastPlayedMove == 0 && board.moveNumber() == before ? passes + 1 : 0;
        }
        game++;
      }
    }
  }
  resetSettings();
}

// Ladder readings of every two-liberty string and every string in atari of random positions.
TEST(PolicySweep, LadderReadingsOfRandomPositions)
{
  resetSettings();
  GoTools::srand(77);
  for (int game = 0; game < 20; game++) {
    Goban board = PlayoutFixture::emptyBoard(13);
    const int length = 20 + 8 * game;
    for (int turn = 0; turn < length; turn++)
      board.playOneRandomMove(2015445, 4);
    for (int s = 1; s <= board.stringInformation.maxNumberOfString; s++) {
      if (board.stringInformation.stringLength[s] == 0)
        continue;
      const Location stone = board.stringInformation.stringPositions[s][0];
      Location a = 0, b = 0;
      if (board.stringInformation.stringLiberty[s] == 2) {
        const int r = board.getShishoLikeMoveNew(stone, a, b);
        ASSERT_TRUE(r == 0 || r == 2);
        if (r == 2) {
          EXPECT_EQ(board.gobanState[a], 0);
          EXPECT_EQ(board.gobanState[b], 0);
        }
      }
      if (board.stringInformation.stringLiberty[s] == 1) {
        const int r = board.shishoForStringInAtari(stone, a);
        ASSERT_TRUE(r >= 0 && r <= 2);
      }
    }
    board.shishoCheck(2, false);
    for (int i = 0; i < board.shishoLocations.size(); i++)
      EXPECT_TRUE(board.isLegal(board.shishoLocations[i]));
  }
}

} // namespace
} // namespace Zelk
