// The range of simulations, restricting a board to a zone, and the opening range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::at;
using Zelk::playtest::capturePrint;
using Zelk::playtest::fromDiagram;
using Zelk::playtest::play;
using Zelk::playtest::useSize;

namespace {

// No list but the opening range holds a point outside the range, and every empty point of the range
// is a candidate of some list.
void expectListsWithinRange(const Goban& goban)
{
  GobanLocationLists& lists = goban.gobanLists;
  for (Location p = 0; p < (int)goban.gobanState.size(); p++) {
    const bool inRange = lists.rangeLocation.contains(p);
    const bool listed = lists.freeLocation.contains(p) || lists.eyeLocation.isLocationIn(p) ||
                        lists.blackSelfKillLocation.isLocationIn(p) || lists.whiteSelfKillLocation.isLocationIn(p) ||
                        lists.blackEatingLocation.isLocationIn(p) || lists.whiteEatingLocation.isLocationIn(p);
    if (!inRange)
      EXPECT_FALSE(listed) << p;
    else if (goban.gobanState[p] == EMPTY && p != goban.koLocation) {
      EXPECT_TRUE(listed) << p;
    }
  }
}

Bitmap rectangle(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
  Bitmap bitmap;
  GobanBitmap::clear(bitmap);
  GobanBitmap::setRectangle(bitmap, firstRow, lastRow, firstColumn, lastColumn);
  return bitmap;
}

} // namespace

TEST(Range, SetSimulationRange)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"B1"});
  const std::string warnings =
      capturePrint([&] { goban.setSimulationRange(std::vector<int>{PASSMOVE, at("A1"), at("B1"), PASSMOVE}); });
  EXPECT_EQ(warnings, "warning! PASSMOVE in rangeLocation lists.\nwarning! PASSMOVE in rangeLocation lists.\n");
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 3);
  EXPECT_EQ(goban.getFreeLocations(), std::vector<Location>({at("A1")}));
  EXPECT_EQ(goban.freeLocationCount(), 1);
  goban.addLocationToRange(at("C1"));
  EXPECT_TRUE(goban.gobanLists.freeLocation.contains(at("C1")));
  goban.removeLocationFromRange(at("A1"));
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("A1")));
  EXPECT_FALSE(goban.isInRangeLocation(at("A1")));
  // Back to the whole board: every empty point is a candidate again.
  goban.setSimulationRangeGlobal();
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 81 + 1); // the pass move stays listed
  EXPECT_EQ(goban.freeLocationCount(), 80);
  expectListsWithinRange(goban);
}

TEST(Range, WholeBoardAgainAfterClearingARestrictedRange)
{
  // clearGoban puts every point back into freeLocation, range or not: widening must accept that.
  useSize(9, 9);
  Goban goban(9, 9);
  goban.setSimulationRange(std::vector<int>{at("E5"), at("E6")});
  goban.clearGoban();
  EXPECT_EQ(goban.gobanLists.freeLocation.size(), 81);
  goban.setSimulationRangeGlobal();
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 81);
  EXPECT_EQ(goban.gobanLists.freeLocation.size(), 81);
  const int before = goban.gobanLists.rangeLocation.size();
  goban.setSimulationRangeGlobal(); // already whole: nothing changes
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), before);
}

TEST(Range, RestrictToRangeMakesBorder)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"D6", "E6", "C5", "F5", "D4", "E4", "E5", "D5"}); // ko at E5
  ASSERT_EQ(goban.getKoLocation(), at("E5"));
  // Keep rows 0..3 and columns 0..4 (A9 to E6); E5 and the rest become border.
  const int kept = goban.restrictToRange(rectangle(0, 3, 0, 4), true);
  EXPECT_EQ(kept, 20);
  EXPECT_TRUE(goban.isOutsideStrange);
  EXPECT_EQ(goban.getKoLocation(), 0);
  for (const char* v : {"E5", "F5", "D5", "F9", "A5"})
    EXPECT_EQ(goban.getStateAt(at(v)), BORDER) << v;
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 20);
  EXPECT_EQ(goban.gobanLists.freeLocation.size(), 18); // D6 and E6 hold stones
  expectListsWithinRange(goban);
  const StringInformation& s = goban.stringInformation;
  EXPECT_EQ(s.stringLiberty[s.stringNumber[at("E6")]], 1); // E7 only
  EXPECT_EQ(s.stringLiberty[s.stringNumber[at("D6")]], 2); // C6 D7
  // Play goes on inside the zone, with a key that follows the new board.
  EXPECT_TRUE(goban.isLegal(at("E7")));
  goban.playMoveOnGoban(at("E7")); // black captures E6
  EXPECT_EQ(goban.getStateAt(at("E6")), EMPTY);
  Goban copy(goban);
  copy.calculateGobanKey();
  EXPECT_EQ(goban.getGobanKey(), copy.gobanKey);
  expectListsWithinRange(goban);
}

TEST(Range, RestrictToZoneKeepsTheStonesOfTheOuterRing)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"E5", "C3"});
  // Zone: rows 3..5, columns 3..5 around E5; outer: two more lines each way.
  const int kept = goban.restrictToZone(rectangle(3, 5, 3, 5), rectangle(1, 7, 1, 7), false);
  EXPECT_EQ(kept, 9);
  EXPECT_EQ(goban.getStateAt(at("C3")), WHITE); // outside the zone, inside the outer bitmap
  EXPECT_EQ(goban.getStateAt(at("A1")), EMPTY); // outside both, but no border asked
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 9);
  EXPECT_EQ(goban.gobanLists.freeLocation.size(), 8);
  expectListsWithinRange(goban);
}

TEST(Range, AKoPointOutsideTheRangeStaysOutOfTheCandidates)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"D6", "E6", "C5", "F5", "D4", "E4", "E5"});
  std::vector<int> points;
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      if (goban.indexOnArray(r, c) != at("E5"))
        points.push_back(goban.indexOnArray(r, c));
  goban.setSimulationRange(points);
  goban.playMoveOnGoban(at("D5")); // white takes E5, which lies outside the range: a ko there
  ASSERT_EQ(goban.getKoLocation(), at("E5"));
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("E5")));
  goban.playMoveOnGoban(at("A1")); // the ko ends; its point stays out of the candidates
  EXPECT_EQ(goban.getKoLocation(), 0);
  EXPECT_FALSE(goban.gobanLists.freeLocation.contains(at("E5")));
  goban.playMoveOnGoban(PASSMOVE);
  expectListsWithinRange(goban);
}

// A search shows its main line on copies of its restricted board reloaded from the nodes' keys. The
// key holds no border, so the outside of the zone once came back as empty points that no list held:
// isLegal took them and playing one ended the process. The border stays; the zone follows the key.
TEST(Range, AReloadedZoneKeepsItsBorder)
{
  useSize(9, 9);
  Goban goban(9, 9);
  play(goban, {"E5", "C3"});
  goban.restrictToZone(rectangle(6, 8, 0, 8), rectangle(6, 8, 0, 8), true);
  const std::vector<std::uint32_t> before = goban.getGobanKey();
  ASSERT_EQ(goban.getStateAt(at("C5")), BORDER);
  goban.playMoveOnGoban(at("G2"));
  goban.playMoveOnGoban(at("G1"));
  const std::vector<std::uint32_t> after = goban.getGobanKey();

  for (const bool onlyRange : {false, true}) {
    SCOPED_TRACE(onlyRange);
    Goban board(goban);
    ASSERT_TRUE(board.reloadByGobanKey(before, onlyRange));
    for (const char* v : {"C5", "E5", "A9", "J4"})
      EXPECT_EQ(board.getStateAt(at(v)), BORDER) << v;
    EXPECT_FALSE(board.isLegal(at("C5")));
    EXPECT_EQ(board.getStateAt(at("G2")), EMPTY);
    EXPECT_EQ(board.getStateAt(at("C3")), WHITE);
    EXPECT_EQ(board.gobanLists.freeLocation.size(), 26);
    expectListsWithinRange(board);
    EXPECT_TRUE(board.isLegal(at("G2")));
    board.playMoveOnGoban(at("G2"));
    ASSERT_TRUE(board.reloadByGobanKey(after, onlyRange));
    EXPECT_EQ(board.getStateAt(at("G1")), WHITE);
    EXPECT_EQ(board.getStateAt(at("C5")), BORDER);
  }
}

TEST(Range, OpeningRange)
{
  useSize(19, 19);
  Goban goban(19, 19);
  goban.openingRangeLocationInitiation(2, true);
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225);
  goban.setOpeningRangeMode(1); // already built once the mode was 0: rebuilt around the stones
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225);
  goban.playMoveOnGoban(at("K10"));
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225 - 49);
  EXPECT_FALSE(goban.getOpeningRangeLocations().contains(at("N13")));
  EXPECT_TRUE(goban.getOpeningRangeLocations().contains(at("O14")));
  goban.playMoveOnGoban(at("A1")); // its square reaches C4 D4 C3 D3 of the range
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225 - 49 - 4);
  goban.clearGoban();
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225);
  // Each corner stone removes the 5x5 part of its square that lies in the range; a rebuild from the
  // board gives the same list.
  play(goban, {"D4", "Q16"});
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225 - 2 * 25);
  goban.openingRangeLocationInitiation(2, false);
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), 225 - 2 * 25);

  useSize(9, 9);
  Goban small(9, 9);
  small.setOpeningRangeMode(1);
  EXPECT_EQ(small.getOpeningRangeLocations().size(), 25);
  small.playMoveOnGoban(at("E5")); // the 5x5 square around the centre covers the whole range
  EXPECT_EQ(small.getOpeningRangeLocations().size(), 0);
}

TEST(Range, HelpersWithoutCallers)
{
  useSize(9, 9);
  Goban goban(9, 9);
  // . X X . .    row 9 (A9..E9)
  // X O O X .    black A8, D8; white B8 C8
  // . O . . .    white B7 (joins B8)
  play(goban, {"B9", "B8", "C9", "C8", "A8", "B7", "D8"});
  LocationList liberties;
  liberties.addLocation(at("A7"));
  goban.addStringLibertiesToList(at("C8"), at("C7"), liberties);
  // The white string B8 C8 B7 has liberties A7 C7 B6; C7 is excepted, A7 was already listed.
  EXPECT_EQ(liberties.size(), 2);
  EXPECT_TRUE(liberties.isLocationIn(at("A7")));
  EXPECT_TRUE(liberties.isLocationIn(at("B6")));
  goban.addStringLibertiesToList(at("E5"), 0, liberties); // an empty point: nothing
  EXPECT_EQ(liberties.size(), 2);

  Bitmap bitmap;
  GobanBitmap::clear(bitmap);
  GobanBitmap::setBitValue(bitmap, at("E5"), true);
  const Bitmap copy = goban.markLocationsInBitmap({at("A9"), at("J1")}, bitmap);
  EXPECT_EQ(copy, bitmap);
  EXPECT_TRUE(GobanBitmap::getBitValue(bitmap, 0, 0));
  EXPECT_TRUE(GobanBitmap::getBitValue(bitmap, 8, 8));
  EXPECT_TRUE(GobanBitmap::getBitValue(bitmap, 4, 4));

  goban.setOpeningRangeMode(1);
  const int openingPoints = goban.getOpeningRangeLocations().size();
  const std::string shown = capturePrint([&] { goban.showOpeningRange(); });
  EXPECT_NE(shown.find("A  B  C  D  E  F  G  H  J"), std::string::npos) << shown;
  EXPECT_EQ(goban.gobanLists.rangeLocation.size(), 81);
  EXPECT_EQ(goban.getOpeningRangeLocations().size(), openingPoints);
  expectListsWithinRange(goban);
}

TEST(Range, CheckLibertiesOfTheStringsOnAZoneRim)
{
  // The zone is the top-left 3x3 corner (A9-C7).
  Goban goban = fromDiagram({".OX......", //
                             ".OXO.....", //
                             "..O......", //
                             ".........", //
                             ".........", //
                             ".........", //
                             ".........", //
                             ".........", //
                             "........."});
  const Bitmap zone = rectangle(0, 2, 0, 2);
  Bitmap outside;
  GobanBitmap::clear(outside);
  Bitmap empty;
  GobanBitmap::clear(empty);

  std::string report;
  bool ok = true;
  report = capturePrint([&] { ok = goban.checkLiberties(zone, outside); });
  EXPECT_FALSE(ok);
  // Both rim stones of the black string C9 C8 are reported: its one liberty D9 is outside the zone.
  // White C7, also on the rim, keeps B7 inside.
  EXPECT_EQ(report.substr(0, 38), "C9 liberty errors!\nC8 liberty errors!\n") << report;
  EXPECT_EQ(report.find("C7"), std::string::npos) << report;

  GobanBitmap::setBitValue(outside, 0, 3, true); // D9
  report = capturePrint([&] { ok = goban.checkLiberties(zone, outside); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(report, "");

  EXPECT_TRUE(goban.checkLiberties(empty, outside)); // no rim at all
}
