// The graph follows random games move by move: under cfgMode 2 beside the string table, under cfgMode 1
// alone in lock-step with a board that runs the string table alone.
#include <random>

#include "cfgfixture.h"

namespace Zelk {
namespace {

// Empty points that are useful for the side to play on a board of the string table.
std::vector<Location> usefulMoves(const Goban& goban)
{
  std::vector<Location> moves;
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++) {
      Location p = goban.indexOnArray(r, c);
      if (goban.gobanState[p] == EMPTY && goban.isNotUseless(p))
        moves.push_back(p);
    }
  return moves;
}

// Every string in atari has its liberty, when it lies in the range, in the capturing side's eating list.
std::string atariFault(const Goban& goban)
{
  const CFGString& t = strings(goban);
  for (int s = 1; s <= t.maxNumberOfString; s++) {
    if (t.stones[s].size() == 0 || t.liberties[s].size() != 1)
      continue;
    const Location p = t.liberties[s][0];
    if (!goban.gobanLists.rangeLocation.contains(p))
      continue;
    const StoneColor colour = goban.gobanState[t.stones[s][0]];
    LocationList& eating = colour == BLACK ? goban.gobanLists.whiteEatingLocation : goban.gobanLists.blackEatingLocation;
    if (!eating.isLocationIn(p))
      return "liberty of a string in atari missing from the eating list at " + std::to_string(p);
  }
  return "";
}

// freeLocation holds no stone, and every empty point of the range is a candidate, an eye or a
// self-kill point of one side.
std::string listFault(const Goban& goban)
{
  GobanLocationLists& lists = goban.gobanLists;
  for (int i = 0; i < lists.freeLocation.size(); i++)
    if (goban.gobanState[lists.freeLocation[i]] != EMPTY)
      return "a stone in freeLocation at " + std::to_string(lists.freeLocation[i]);
  for (int p = 0; p < (int)goban.gobanState.size(); p++) {
    if (goban.gobanState[p] != EMPTY || !lists.rangeLocation.contains(p))
      continue;
    if (!lists.freeLocation.contains(p) && !lists.eyeLocation.isLocationIn(p) &&
        !lists.blackSelfKillLocation.isLocationIn(p) && !lists.whiteSelfKillLocation.isLocationIn(p))
      return "an empty point in no list at " + std::to_string(p);
  }
  return "";
}

// The graph agrees with a full rebuild of itself from the board.
std::string rebuildFault(const Goban& goban)
{
  CFGString rebuilt = strings(goban);
  rebuilt.calculateFromGobanState(&goban, goban.gobanState);
  return sameStrings(goban, strings(goban), rebuilt);
}

void playRandomGamesBothEngines(int size, int games, unsigned seed)
{
  CfgModeScope mode(2);
  useSize(size, size);
  std::mt19937 random(seed);
  for (int g = 0; g < games; g++) {
    Goban goban(size, size);
    ASSERT_TRUE(goban.isCFGOn && goban.isStringInformationOn);
    int passes = 0;
    for (int m = 0; m < 3 * size * size && passes < 2; m++) {
      std::vector<Location> moves = usefulMoves(goban);
      Location move = moves.empty() ? PASSMOVE : moves[random() % moves.size()];
      passes = move == PASSMOVE ? passes + 1 : 0;
      goban.playMoveOnGoban(move);

      ASSERT_EQ(graphFault(goban), "") << "game " << g << " move " << m;
      ASSERT_EQ(rebuildFault(goban), "") << "game " << g << " move " << m;
      const CFGString& t = strings(goban);
      const StringInformation& si = goban.stringInformation;
      for (int p = 0; p < (int)goban.gobanState.size(); p++) {
        if (goban.gobanState[p] == BLACK || goban.gobanState[p] == WHITE) {
          ASSERT_EQ(t.getNumberOfLiberties(t.stringNumber[p]), si.stringLiberty[si.stringNumber[p]]);
          ASSERT_EQ(t.getNumberOfStones(t.stringNumber[p]), si.stringLength[si.stringNumber[p]]);
        } else if (goban.gobanState[p] == EMPTY && p != goban.koLocation) {
          ASSERT_EQ(goban.cfgBasicTest(p), goban.locationInformation.basicTest(p))
              << "point " << p << " game " << g << " move " << m;
        }
      }
      if (goban.koLocation != 0) {
        ASSERT_EQ(goban.cfgBasicTest(goban.koLocation), -2);
      }
    }
  }
}

TEST(CfgRandomGames, BothEnginesAgreeAfterEveryMove9x9)
{
  playRandomGamesBothEngines(9, 1200, 7);
}

TEST(CfgRandomGames, BothEnginesAgreeAfterEveryMoveOtherSizes)
{
  playRandomGamesBothEngines(5, 400, 11);
  playRandomGamesBothEngines(13, 60, 13);
}

// cfgMode 1 board and cfgMode 0 board play the same moves: same positions, ko points, captures, keys and
// legal points; the graph stays exact and keeps the eating lists of strings in atari.
void playLockStepGames(int size, int games, unsigned seed)
{
  useSize(size, size);
  std::mt19937 random(seed);
  for (int g = 0; g < games; g++) {
    cfgMode = 0;
    Goban reference(size, size);
    cfgMode = 1;
    Goban graph(size, size);
    ASSERT_TRUE(graph.isCFGOn && !graph.isStringInformationOn);
    int passes = 0;
    for (int m = 0; m < 3 * size * size && passes < 2; m++) {
      std::vector<Location> moves = usefulMoves(reference);
      Location move = moves.empty() ? PASSMOVE : moves[random() % moves.size()];
      passes = move == PASSMOVE ? passes + 1 : 0;
      reference.playMoveOnGoban(move);
      graph.playMoveOnGoban(move);

      ASSERT_EQ(graph.gobanState, reference.gobanState) << "game " << g << " move " << m;
      ASSERT_EQ(graph.koLocation, reference.koLocation) << "game " << g << " move " << m;
      ASSERT_EQ(graph.playerColor, reference.playerColor);
      ASSERT_EQ(graph.blackEatenStones, reference.blackEatenStones);
      ASSERT_EQ(graph.whiteEatenStones, reference.whiteEatenStones);
      ASSERT_EQ(graph.getGobanKey(), reference.getGobanKey()) << "game " << g << " move " << m;
      ASSERT_EQ(graphFault(graph), "") << "game " << g << " move " << m;
      ASSERT_EQ(atariFault(graph), "") << "game " << g << " move " << m;
      ASSERT_EQ(listFault(graph), "") << "game " << g << " move " << m;
      for (int p = 0; p < (int)graph.gobanState.size(); p++) {
        if (graph.gobanState[p] == EMPTY) {
          ASSERT_EQ(graph.isLegal(p), reference.isLegal(p)) << "point " << p << " game " << g << " move " << m;
        }
      }
    }
  }
  cfgMode = 0;
}

TEST(CfgRandomGames, GraphAloneFollowsTheStringTable)
{
  playLockStepGames(9, 1200, 17);
  playLockStepGames(6, 300, 19);
}

// A board copied or assigned mid-game carries its own graph, pointed at the copy, and both go on alone.
TEST(CfgRandomGames, CopiesCarryTheirOwnGraph)
{
  for (int mode : {1, 2}) {
    CfgModeScope scope(mode);
    useSize(9, 9);
    std::mt19937 random(23);
    Goban original(9, 9);
    for (int m = 0; m < 30; m++) {
      std::vector<Location> moves = usefulMoves(original);
      original.playMoveOnGoban(moves[random() % moves.size()]);
    }
    Goban copy(original);
    Goban assigned(5, 5);
    assigned = original;
    EXPECT_EQ(copy.getCFG().goban, &copy);
    EXPECT_EQ(assigned.getCFG().goban, &assigned);
    EXPECT_NE(&copy.getCFG(), &original.getCFG());
    for (int m = 0; m < 40; m++) {
      std::vector<Location> moves = usefulMoves(original);
      Location move = moves.empty() ? PASSMOVE : moves[random() % moves.size()];
      original.playMoveOnGoban(move); // the copies must not see it
    }
    EXPECT_EQ(graphFault(original), "");
    EXPECT_EQ(graphFault(copy), "");
    EXPECT_EQ(graphFault(assigned), "");
    EXPECT_EQ(sameStrings(copy, strings(copy), strings(assigned)), "");
  }
}

// Blocks, range zones and the partition on positions of random games: each block holds the stone it
// was built around, each range holds its zone, and nothing trips an assertion.
TEST(CfgRandomGames, ZonesOnRandomPositions)
{
  CfgModeScope scope(1);
  useSize(9, 9);
  std::mt19937 random(29);
  const int savedPrintMode = GoTools::getPrintMode();
  GoTools::setPrintMode(-1); // block mode 2 reports every call
  for (int g = 0; g < 40; g++) {
    Goban goban(9, 9);
    for (int m = 0; m < 120; m++) {
      std::vector<Location> moves = usefulMoves(goban);
      goban.playMoveOnGoban(moves.empty() ? PASSMOVE : moves[random() % moves.size()]);
      if (m % 15 != 14)
        continue;
      CFG& graph = *goban.cfg;
      for (int p = 0; p < (int)goban.gobanState.size(); p++) {
        if (goban.gobanState[p] != BLACK && goban.gobanState[p] != WHITE)
          continue;
        for (int blockMode = 1; blockMode <= 3; blockMode++) {
          Bitmap block;
          graph.getZoneBitmap(p, 2, 1, block, 30, blockMode, nullptr, nullptr);
          ASSERT_TRUE(GobanBitmap::getBitValue(block, p)) << "block mode " << blockMode;
          for (int rangeMode = 0; rangeMode <= 6; rangeMode++) {
            Bitmap zone = block, range;
            GobanBitmap::clear(range);
            graph.adjustZoneForRangeSimulation(0, 1, 1, zone, range, 30, rangeMode);
            Bitmap outside = zone;
            GobanBitmap::inversion(range);
            GobanBitmap::logicalAND(outside, range);
            ASSERT_TRUE(GobanBitmap::isEmpty(outside)) << "range mode " << rangeMode;
          }
        }
      }
      std::vector<Bitmap> zones;
      graph.partitionIntoZones(zones, 4);
      ASSERT_EQ(zones.size(), 5u);
    }
  }
  GoTools::setPrintMode(savedPrintMode);
}

// Playouts of the uniform policy run to their end on boards that keep the graph, and the graph
// still describes the final position.
TEST(CfgRandomGames, PlayoutsRunOnGraphBoards)
{
  for (int mode : {1, 2}) {
    CfgModeScope scope(mode);
    useSize(9, 9);
    for (int i = 0; i < 200; i++) {
      Goban goban(9, 9);
      int moves = 0;
      goban.playOutAndScore(0, &moves, nullptr);
      EXPECT_GT(moves, 40);
      ASSERT_EQ(graphFault(goban), "") << "mode " << mode << " playout " << i;
    }
  }
}

} // namespace
} // namespace Zelk
