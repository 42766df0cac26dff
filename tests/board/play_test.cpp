// Playing moves on the Goban: the Go rules (captures, ko, suicide), passes, handicap, and the safe
// entry for moves from outside.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::at;
using Zelk::playtest::play;
using Zelk::playtest::useSize;

namespace {

Location koFieldOf(const Goban& goban) { return (goban.getGobanKey()[0] >> 10) & 0x1ff; }

std::vector<std::uint32_t> recomputedKey(const Goban& goban)
{
  Goban copy(goban);
  copy.calculateGobanKey();
  return copy.gobanKey;
}

// Black D6 C5 D4 E5 and white E6 F5 E4 D5: white's D5 takes E5 and leaves a ko at E5.
const std::vector<std::string> koCapture = {"D6", "E6", "C5", "F5", "D4", "E4", "E5", "D5"};

} // namespace

TEST(Play, GoRulesOn9x9)
{
  struct Case {
    const char* name;
    std::vector<std::string> moves;
    const char* probe;  // point tested for the side to play afterwards
    int code;           // basicTest of the probe
    const char* ko;     // ko point after the moves, "" for none
  };
  std::vector<std::string> retake = koCapture;
  retake.insert(retake.end(), {"A1", "J9"});
  const std::vector<Case> cases = {
      {"ko capture forbids the immediate retake", koCapture, "E5", -2, "E5"},
      {"the retake is legal after another move each", retake, "E5", 0, ""},
      // Black A3 takes the white pair A1 A2 and is left with the single liberty A2: no ko.
      {"capturing two stones sets no ko", {"B1", "A1", "B2", "A2", "C9", "B3", "C8", "A4", "A3"}, "A2", 0, ""},
      // Black A9 removes the white strings B9 and A8 at once; white B9 is then suicide.
      {"edge capture of two strings", {"C9", "B9", "B8", "A8", "A7", "pass", "A9"}, "B9", -3, ""},
      {"suicide in the corner", {"E5", "A2", "E6", "B1"}, "A1", -3, ""},
      {"occupied point", {"E5"}, "E5", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useSize(9, 9);
    Goban goban(9, 9);
    play(goban, c.moves);
    const Location ko = *c.ko ? at(c.ko) : 0;
    EXPECT_EQ(goban.getKoLocation(), ko);
    EXPECT_EQ(koFieldOf(goban), ko);
    EXPECT_EQ(goban.locationInformation.basicTest(at(c.probe)), c.code);
    EXPECT_EQ(goban.isLegal(at(c.probe)), c.code == 0);
    EXPECT_EQ(goban.getGobanKey(), recomputedKey(goban));
  }
}

TEST(Play, KoCaptureDetails)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, koCapture);
  EXPECT_EQ(goban.getBlackEatenStones(), 1);
  EXPECT_EQ(goban.getStateAt(at("E5")), EMPTY);
  EXPECT_TRUE(goban.isKoCorrect());
  // Testing the ko point for black moves it out of the candidates for this turn...
  LocationList* list = goban.getLocationListIncludingThisLocation(at("E5"));
  ASSERT_EQ(list, &goban.gobanLists.freeLocation);
  EXPECT_EQ(goban.basicTest(at("E5"), list), -2);
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("E5")));
  // ... and the next move brings it back and clears the ko.
  goban.playMoveOnGoban(at("A1"));
  EXPECT_EQ(goban.getKoLocation(), 0);
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("E5")));
  EXPECT_EQ(goban.getGobanKey(), recomputedKey(goban));
}

TEST(Play, EdgeCaptureRemovesBothStrings)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"C9", "B9", "B8", "A8", "A7", "pass", "A9"});
  EXPECT_EQ(goban.getWhiteEatenStones(), 2);
  const FastSmallVector<int, true>& eaten = goban.getLastEatenStones();
  ASSERT_EQ(eaten.size(), 2);
  EXPECT_EQ(std::set<int>({eaten[0], eaten[1]}), std::set<int>({at("B9"), at("A8")}));
  for (const char* v : {"B9", "A8"}) {
    EXPECT_EQ(goban.getStateAt(at(v)), EMPTY) << v;
    EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at(v))) << v;
  }
  const StringInformation& s = goban.stringInformation;
  EXPECT_EQ(s.stringLiberty[s.stringNumber[at("A9")]], 2);
  EXPECT_EQ(s.stringLiberty[s.stringNumber[at("B8")]], 4); // A8 B9 C8 B7
}

TEST(Play, SuicideIsAnsweredFromTheCacheAndLeavesTheCandidates)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"E5", "A2", "E6", "B1"});
  LocationInformation& info = goban.locationInformation;
  EXPECT_EQ(info.basicTest(at("A1")), -3);
  EXPECT_EQ(info.lastStringPreviewLocation, at("A1"));
  EXPECT_FALSE(info.previewResult);
  EXPECT_EQ(info.basicTest(at("A1")), -3);
  // Through the board's test the point leaves freeLocation: no black neighbour, so it is an eye.
  LocationList* list = goban.getLocationListIncludingThisLocation(at("A1"));
  EXPECT_EQ(goban.basicTest(at("A1"), list), -3);
  EXPECT_EQ(list, &goban.gobanLists.eyeLocation);
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("A1")));
  EXPECT_TRUE(goban.gobanLists.eyeLocation.isLocationIn(at("A1")));
  // Border cells answer -8 before any preview.
  EXPECT_EQ(info.basicTest(1), -8);
  EXPECT_EQ(info.nextKoLocation, 0);
}

TEST(Play, SuicideNextToOwnStringGoesToTheSelfKillList)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // Black A1 has the single liberty B1, which white's B2 and C1 surround.
  play(goban, {"A1", "A2", "E5", "B2", "E6", "C1"});
  LocationList* list = goban.getLocationListIncludingThisLocation(at("B1"));
  EXPECT_EQ(goban.basicTest(at("B1"), list), -3);
  EXPECT_EQ(list, &goban.gobanLists.blackSelfKillLocation);
  EXPECT_EQ(goban.freeLocationCount(), goban.gobanLists.freeLocation.size());
  goban.playMoveOnGoban(at("E7"));
  // White's candidates include black's self-kill point, where white captures.
  EXPECT_EQ(goban.freeLocationCount(), goban.gobanLists.freeLocation.size() + 1);
  EXPECT_TRUE(goban.isLegal(at("B1")));
  goban.playMoveOnGoban(at("B1"));
  EXPECT_EQ(goban.getStateAt(at("A1")), EMPTY);
  EXPECT_EQ(goban.gobanLists.blackSelfKillLocation.size(), 0);
}

TEST(Play, PassFreesTheKoPointAndKeepsTheMoveCount)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, koCapture);
  LocationList* list = goban.getLocationListIncludingThisLocation(at("E5"));
  goban.basicTest(at("E5"), list); // the ko point leaves freeLocation
  const int moves = goban.moveNumber();
  EXPECT_TRUE(goban.playMoveOnGoban(PASSMOVE));
  EXPECT_EQ(goban.playerColor, WHITE);
  EXPECT_EQ(goban.getKoLocation(), 0);
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("E5")));
  EXPECT_EQ(goban.moveNumber(), moves);
  EXPECT_EQ(goban.lastPlayedMove, 0);
  EXPECT_EQ(goban.lastLastPlayedMove, at("D5"));
  EXPECT_EQ(goban.getGobanKey(), recomputedKey(goban));
}

TEST(Play, KeyAfterClearingIsRecomputedNotUpdated)
{
  // clearGoban leaves the key words of the old position; the next move must not build on them.
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, koCapture);
  goban.clearGoban();
  goban.playMoveOnGoban(at("C3"));
  Goban fresh(9, 9);
  fresh.playMoveOnGoban(at("C3"));
  EXPECT_EQ(goban.getGobanKey(), fresh.getGobanKey());
  goban.clearGoban();
  goban.playMoveOnGoban(PASSMOVE);
  Goban passed(9, 9);
  passed.playMoveOnGoban(PASSMOVE);
  EXPECT_EQ(goban.getGobanKey(), passed.getGobanKey());
}

TEST(Play, KeyNotMaintainedIsMarkedStale)
{
  useSize(9, 9);
  Goban goban(9, 9);
  goban.isGobanKeyMaintained = false;
  goban.playMoveOnGoban(at("E5"));
  EXPECT_FALSE(goban.gobanKeyUpdated);
  goban.playMoveOnGoban(PASSMOVE);
  EXPECT_FALSE(goban.gobanKeyUpdated);
  EXPECT_EQ(goban.getGobanKey(), recomputedKey(goban)); // recomputed on demand
}

TEST(Play, Handicap)
{
  useSize(19, 19);
  Goban goban(19, 19);
  std::vector<int> points;
  ASSERT_TRUE(goban.setHandicap(4, points));
  EXPECT_EQ(points, std::vector<int>({at("D4"), at("Q16"), at("D16"), at("Q4")}));
  EXPECT_EQ(goban.playerColor, WHITE);
  EXPECT_EQ(goban.moveNumber(), 4);
  for (int p : points)
    EXPECT_EQ(goban.getStateAt(p), BLACK);
  EXPECT_EQ(goban.getGobanKey(), recomputedKey(goban));
  // White to play: the second form refuses.
  EXPECT_FALSE(goban.setHandicap(2, points));
  EXPECT_TRUE(goban.setHandicap(5));
  EXPECT_EQ(goban.getStateAt(at("K10")), BLACK);

  useSize(9, 9);
  Goban small(9, 9);
  small.playMoveOnGoban(at("E5"));
  EXPECT_FALSE(small.setHandicap(2));
  EXPECT_FALSE(small.setHandicap(0));
  EXPECT_EQ(small.getStateAt(at("E5")), BLACK);
  EXPECT_EQ(small.playerColor, WHITE);
}

TEST(Play, MovesFromOutsideAreCheckedFirst)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, koCapture);
  const std::vector<std::uint32_t> key = goban.getGobanKey();
  for (Location bad : {at("E5") /* ko */, at("D5") /* occupied */, 1 /* border */, -5, 121, 100000})
    EXPECT_FALSE(goban.playIfLegal(bad)) << bad;
  EXPECT_EQ(goban.getGobanKey(), key);
  EXPECT_EQ(goban.playerColor, BLACK);
  EXPECT_TRUE(goban.playIfLegal(at("A1")));
  EXPECT_TRUE(goban.playIfLegal(PASSMOVE));
  EXPECT_EQ(goban.playerColor, BLACK);
}

TEST(Play, CloseLibertiesWhenAsked)
{
  const int saved = updateCloseLiberties;
  updateCloseLiberties = 1;
  useSize(9, 9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(at("E5"));
  // The four neighbours of E5 had no stone next to them before the stone was placed.
  EXPECT_EQ(goban.closeLiberties.size(), 4);
  goban.playMoveOnGoban(at("E6")); // removed from the list, then its neighbours looked at
  for (int i = 0; i < goban.closeLiberties.size(); i++)
    EXPECT_NE(goban.closeLiberties[i], at("E6"));
  updateCloseLiberties = saved;
}

TEST(PlayDeathTest, IllegalMovesEndTheProcessWithTheirReason)
{
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, koCapture);
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        goban.playMoveOnGoban(at("E5"));
      },
      "forbidden ko move!");
  // An occupied point is in no candidate list.
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        goban.playMoveOnGoban(at("A1"));
        goban.playMoveOnGoban(at("A1"));
      },
      "locationListIncludingThisLocation");
  useSize(9, 9);
  Goban corner(9, 9);
  play(corner, {"E5", "A2", "E6", "B1"});
  EXPECT_DEATH(
      {
        GoTools::setPrintMode(0);
        corner.playMoveOnGoban(at("A1"));
      },
      "Illegal move occurs at A1 \nIllegal reason\\(number\\): -3");
}
