// The zone player over a tree-search player with zones set by hand (the evaluator's own division
// is off on 9x9 for its partition modes): the whole board without zones, the zone's share of the
// game's komi, moves legal on the whole board, and the display setting given back.
#include <memory>

#include "../frontend/commandline_fixture.h"
#include "board/gobanbitmap_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/zonemcgoplayer_zk.h"
#include "otherplayers_helpers.h"
#include "players/zonesscoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"

using namespace Zelk;
using namespace ZelkTest;

namespace {

struct ZonePlayerTest : OtherPlayersTest
{
  void SetUp() override
  {
    OtherPlayersTest::SetUp();
    playAll(goban, {"E5", "C3"});
    inner = strategies.player(goban);
    inner->setNbTotalSimulations(200);
    evaluator.setParameters(2, 3, 1, 5, 2); // a partition mode: never loads a 9x9 root
  }
  // Zone i: the rows from..to; its range the same rows (the rest of the board is border in its
  // search), or the whole board.
  void addZone(int from, int to, bool wholeRange = false)
  {
    Bitmap zone, range;
    GobanBitmap::clear(zone);
    GobanBitmap::clear(range);
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++) {
        GobanBitmap::setBitValue(range, r, c, wholeRange || (r >= from && r <= to));
        GobanBitmap::setBitValue(zone, r, c, r >= from && r <= to);
      }
    evaluator.zones.push_back(zone);
    evaluator.ranges.push_back(range);
    evaluator.zoneLengths.push_back((to - from + 1) * 9);
  }
  Goban goban{9, 9};
  PresetStrategies strategies{9};
  std::unique_ptr<InnerMCGoPlayer> inner;
  ZonesScoreEvaluator evaluator;
};

} // namespace

TEST_F(ZonePlayerTest, WithoutZonesTheWholeBoardUnderTheGamesKomi)
{
  for (int mode : {0, 1}) {
    ZoneMCGoPlayer player(inner.get(), &evaluator);
    player.setMode(mode);
    player.setKomi(5.5);
    GoTools::setDontDisplay(false);
    const Location move = player.generateOneMove(goban, 0.0);
    EXPECT_TRUE(goban.isLegal(move)) << mode;
    EXPECT_EQ(inner->getKomi(), 5.5) << mode;
    EXPECT_FALSE(dontDisplay) << mode;
  }
}

TEST_F(ZonePlayerTest, AZoneSearchGetsItsShareOfTheKomiAndAnswersAMoveOfTheWholeBoard)
{
  addZone(6, 8); // 27 points
  ZoneMCGoPlayer player(inner.get(), &evaluator);
  GoTools::setDontDisplay(false);
  Location move = player.generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_DOUBLE_EQ(inner->getKomi(), 7.5 * 27 / 81);
  EXPECT_FALSE(dontDisplay);

  // Two zones: each searched twice, the chosen move still legal; mode 1 plays the first zone
  // under the whole komi.
  addZone(0, 2);
  move = player.generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  player.setMode(1);
  move = player.generateOneMove(goban, 0.0);
  EXPECT_TRUE(goban.isLegal(move));
  EXPECT_DOUBLE_EQ(inner->getKomi(), 7.5);
  EXPECT_TRUE(move == 0 || goban.row(move) >= 6) << goban.row(move);
}

// With the display on, the search of a zone shows its main line on boards reloaded from the nodes'
// keys; a line through a point outside the zone once ended the process there, under some draws.
TEST_F(ZonePlayerTest, AZoneSearchShownUnderEveryDrawEnds)
{
  addZone(6, 8);
  ZoneMCGoPlayer player(inner.get(), &evaluator);
  player.setMode(1);
  for (int seed = 1; seed <= 12; seed++) {
    GoTools::srand(seed);
    GoTools::setDontDisplay(false);
    const Location move = player.generateOneMove(goban, 0.0);
    EXPECT_TRUE(move == 0 || goban.row(move) >= 6) << seed << " " << goban.row(move);
  }
}

TEST_F(ZonePlayerTest, ZonesOfOneKeyDoNotShareTheirSearches)
{
  // Both ranges keep every stone: the restricted boards have the whole position's key, so a tree
  // kept from one zone's search would offer its moves to the next.
  addZone(6, 8, true);
  addZone(0, 2, true);
  ZoneMCGoPlayer player(inner.get(), &evaluator);
  for (int round = 0; round < 2; round++) {
    player.setMode(0);
    const Location any = player.generateOneMove(goban, 0.0);
    EXPECT_TRUE(goban.isLegal(any));
    EXPECT_TRUE(any == 0 || goban.row(any) >= 6 || goban.row(any) <= 2) << goban.row(any);
    player.setMode(1);
    const Location first = player.generateOneMove(goban, 0.0);
    EXPECT_TRUE(first == 0 || goban.row(first) >= 6) << goban.row(first);
  }
}

TEST_F(ZonePlayerTest, TheZoneKindSharesOneInnerPlayerAndEvaluator)
{
  std::string label = "unchanged";
  const testing_startup::CommandLine line =
      testing_startup::commandLine({"--9", "--cfgMode", "2", "--chooseZoneMode", "1", "--zoneMCMode", "3"});
  std::unique_ptr<GoPlayerFactory> made(GoExperiments::createPlayerFactory(line.argc, line.argv, "Zone", label));
  auto* zone = dynamic_cast<ZoneMCGoPlayerFactory*>(made.get());
  ASSERT_TRUE(zone);
  EXPECT_EQ(label, "unchanged");
  EXPECT_EQ(zone->mode, 1);
  EXPECT_EQ(zone->zonesEvaluator->zoneMode, 3);
  std::unique_ptr<GoPlayerFactory> copy(made->clone());
  made.reset();
  std::unique_ptr<GoPlayer> first(copy->createPlayer()), second(copy->createPlayer());
  auto& a = static_cast<ZoneMCGoPlayer&>(*first);
  auto& b = static_cast<ZoneMCGoPlayer&>(*second);
  EXPECT_EQ(a.getName(), "ZoneMCGoPlayer");
  EXPECT_EQ(a.mode, 1);
  EXPECT_EQ(a.innerPlayer, b.innerPlayer);
  EXPECT_EQ(a.zonesEvaluator, b.zonesEvaluator);
}
