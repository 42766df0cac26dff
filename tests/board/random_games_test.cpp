// Random games on 9x9, 13x13 and 19x19: after every move the incrementally kept key, string table and
// location lists must equal what a rebuild from the bare board gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

using namespace Zelk;
using Zelk::playtest::useSize;

namespace {

std::vector<Location> boardPoints(const Goban& goban)
{
  std::vector<Location> points;
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++)
      points.push_back(goban.indexOnArray(r, c));
  return points;
}

// For every board point holding a stone: the smallest point of its string, its length and its
// liberties, read from the table. Two tables describe the same strings when these arrays are equal,
// whatever their numbering.
struct StringView {
  std::vector<int> representative, length, liberties;
  bool operator==(const StringView& o) const
  {
    return representative == o.representative && length == o.length && liberties == o.liberties;
  }
};

StringView viewOf(const Goban& goban)
{
  const StringInformation& s = goban.stringInformation;
  const int cells = (int)goban.gobanState.size();
  StringView view{std::vector<int>(cells, 0), std::vector<int>(cells, 0), std::vector<int>(cells, 0)};
  std::vector<int> smallest(s.maxNumberOfString + 1, cells);
  for (Location p = 0; p < cells; p++) {
    int state = goban.gobanState[p];
    StringNumber n = s.stringNumber[p];
    if (state != BLACK && state != WHITE) {
      EXPECT_EQ(n, 0) << "a point without stone carries a string at " << p;
      continue;
    }
    if (n <= 0 || n > s.maxNumberOfString) {
      ADD_FAILURE() << "string number " << n << " out of range at " << p;
      continue;
    }
    smallest[n] = std::min(smallest[n], p);
  }
  for (Location p = 0; p < cells; p++) {
    StringNumber n = s.stringNumber[p];
    if (n <= 0 || n > s.maxNumberOfString)
      continue;
    view.representative[p] = smallest[n];
    view.length[p] = s.stringLength[n];
    view.liberties[p] = s.stringLiberty[n];
  }
  return view;
}

// Stone lists and liberty counts of every live string checked against the board itself.
void expectStringListsMatchBoard(const Goban& goban)
{
  const StringInformation& s = goban.stringInformation;
  std::vector<int> seenBy(goban.gobanState.size(), 0);
  for (StringNumber n = 1; n <= s.maxNumberOfString; n++) {
    const FastSmallVector<int, true>& stones = s.stringPositions[n];
    ASSERT_EQ(s.stringLength[n], stones.size()) << "string " << n;
    int liberties = 0;
    for (int i = 0; i < stones.size(); i++) {
      Location p = stones[i];
      EXPECT_EQ(s.stringNumber[p], n) << "stone " << p << " listed in string " << n;
      for (int d = 0; d < 4; d++) {
        Location q = p + goban.direction(d);
        if (goban.gobanState[q] == EMPTY && seenBy[q] != n) {
          seenBy[q] = n;
          liberties++;
        }
      }
    }
    EXPECT_EQ(s.stringLiberty[n], liberties) << "string " << n;
    if (stones.size() > 0) {
      EXPECT_GT(liberties, 0) << "string " << n << " has no liberty";
    }
  }
}

void expectKeyIsCurrent(const Goban& goban)
{
  ASSERT_TRUE(goban.gobanKeyUpdated);
  std::vector<std::uint32_t> incremental = goban.gobanKey;
  goban.calculateGobanKey();
  EXPECT_EQ(incremental, goban.gobanKey);
}

void expectStringTableEqualsRebuild(const Goban& goban)
{
  Goban rebuilt(goban);
  rebuilt.stringInformation.recalculateGobanAfterForcedChangement();
  EXPECT_TRUE(viewOf(goban) == viewOf(rebuilt));
  expectStringListsMatchBoard(goban);
}

// Plays through isLegal and playMoveOnGoban only: freeLocation is then exactly the empty points and
// no point was ever moved to an eye or self-kill list.
void expectFreeListIsTheEmptyPoints(const Goban& goban)
{
  const GobanLocationLists& lists = goban.gobanLists;
  std::set<Location> empty, free;
  for (Location p : boardPoints(goban))
    if (goban.gobanState[p] == EMPTY)
      empty.insert(p);
  for (int i = 0; i < lists.freeLocation.size(); i++)
    EXPECT_TRUE(free.insert(lists.freeLocation[i]).second) << "listed twice: " << lists.freeLocation[i];
  EXPECT_EQ(free, empty);
  for (Location p : boardPoints(goban))
    EXPECT_EQ(lists.freeLocation.contains(p), empty.count(p) == 1);
  EXPECT_EQ(lists.eyeLocation.size(), 0);
  EXPECT_EQ(lists.blackSelfKillLocation.size(), 0);
  EXPECT_EQ(lists.whiteSelfKillLocation.size(), 0);
}

// With candidate tests that reclassify points: every empty point but the ko point is in exactly
// one of freeLocation, eyeLocation and the two self-kill lists, and no stone is in any of them.
void expectCandidateListsPartitionEmptyPoints(const Goban& goban)
{
  GobanLocationLists& lists = goban.gobanLists;
  for (Location p : boardPoints(goban)) {
    int holders = (lists.freeLocation.contains(p) ? 1 : 0) + (lists.eyeLocation.isLocationIn(p) ? 1 : 0) +
                  (lists.blackSelfKillLocation.isLocationIn(p) ? 1 : 0) +
                  (lists.whiteSelfKillLocation.isLocationIn(p) ? 1 : 0);
    if (goban.gobanState[p] != EMPTY)
      EXPECT_EQ(holders, 0) << "stone listed at " << p;
    else if (p == goban.koLocation)
      EXPECT_LE(holders, 1) << "ko point " << p;
    else
      EXPECT_EQ(holders, 1) << "empty point " << p;
  }
}

void expectStoneAccounting(const Goban& goban, int blackPlayed, int whitePlayed)
{
  int black = 0, white = 0;
  for (Location p : boardPoints(goban)) {
    black += goban.gobanState[p] == BLACK;
    white += goban.gobanState[p] == WHITE;
  }
  EXPECT_EQ(black + goban.blackEatenStones, blackPlayed);
  EXPECT_EQ(white + goban.whiteEatenStones, whitePlayed);
}

// Draws like the uniform playout policy: a random candidate of freeLocation and the opponent's
// self-kill list, tested with basicTest and uselessnessTest, which move refused points away.
Location drawCandidate(const Goban& goban, std::mt19937& rng)
{
  GobanLocationLists& lists = goban.gobanLists;
  while (true) {
    LocationList& other = goban.playerColor == BLACK ? lists.whiteSelfKillLocation : lists.blackSelfKillLocation;
    int n = lists.freeLocation.size() + other.size();
    if (n == 0)
      return PASSMOVE;
    int i = std::uniform_int_distribution<int>(0, n - 1)(rng);
    Location p = i < lists.freeLocation.size() ? lists.freeLocation[i] : other[i - lists.freeLocation.size()];
    LocationList* list = goban.getLocationListIncludingThisLocation(p);
    EXPECT_NE(list, nullptr);
    if (list == nullptr)
      return PASSMOVE;
    int code = goban.basicTest(p, list);
    if (code == -2) // the ko point leaves the candidates for a turn
      continue;
    if (code != 0) {
      EXPECT_EQ(code, -3) << "candidate " << p;
      continue;
    }
    int useless = goban.uselessnessTest(p, list);
    if (useless == 0)
      return p;
    if (useless != -6) {
      // A useless point that stays a candidate: played anyway half of the time, else passed.
      if (std::uniform_int_distribution<int>(0, 1)(rng))
        return p;
      return PASSMOVE;
    }
  }
}

// Draws uniformly among the empty points, accepting a legal point that fills no own eye.
Location drawLegalPoint(const Goban& goban, std::mt19937& rng)
{
  std::vector<Location> empty;
  for (Location p : boardPoints(goban))
    if (goban.gobanState[p] == EMPTY)
      empty.push_back(p);
  std::shuffle(empty.begin(), empty.end(), rng);
  for (Location p : empty)
    if (goban.isNotUseless(p))
      return p;
  return PASSMOVE;
}

struct GameStats {
  int games = 0, moves = 0, captures = 0, kos = 0;
};

// Plays games on one board, cleared between games, checking after every move.
void playGames(int size, int games, bool reclassify, unsigned seed, GameStats& stats)
{
  useSize(size, size);
  Goban goban(size, size);
  std::mt19937 rng(seed);
  for (int g = 0; g < games; g++) {
    recheckEyeMode = g % 2;
    updateEatingLocations = (g / 2) % 2;
    uselessMode = reclassify ? g % 6 : 0;
    goban.clearGoban();
    goban.setRecheckEyeMode(recheckEyeMode);
    int blackPlayed = 0, whitePlayed = 0, passes = 0;
    const int limit = 3 * size * size;
    for (int m = 0; m < limit && passes < 2; m++) {
      Location move;
      if (std::uniform_int_distribution<int>(0, 99)(rng) == 0)
        move = PASSMOVE;
      else
        move = reclassify ? drawCandidate(goban, rng) : drawLegalPoint(goban, rng);
      if (move != PASSMOVE) {
        ASSERT_TRUE(goban.isLegal(move)) << "drawn move " << move;
        (goban.playerColor == BLACK ? blackPlayed : whitePlayed)++;
      }
      int eatenBefore = goban.blackEatenStones + goban.whiteEatenStones;
      goban.playMoveOnGoban(move);
      passes = move == PASSMOVE ? passes + 1 : 0;
      stats.moves++;
      stats.captures += goban.blackEatenStones + goban.whiteEatenStones > eatenBefore;
      stats.kos += goban.koLocation != 0;
      expectKeyIsCurrent(goban);
      expectStringTableEqualsRebuild(goban);
      expectStoneAccounting(goban, blackPlayed, whitePlayed);
      if (reclassify && m % 40 == 39)
        goban.rebuildLocationLists(); // from scratch, every empty point tested once
      if (reclassify)
        expectCandidateListsPartitionEmptyPoints(goban);
      else
        expectFreeListIsTheEmptyPoints(goban);
      if (::testing::Test::HasFailure()) {
        goban.textModeShowGoban(move, false, nullptr, false);
        FAIL() << "size " << size << " game " << g << " move " << m;
      }
    }
    stats.games++;
  }
}

} // namespace

TEST(RandomGames, LegalPointsKeepKeyStringsAndFreeList)
{
  GameStats stats;
  playGames(9, 600, false, 1, stats);
  playGames(13, 150, false, 2, stats);
  playGames(19, 40, false, 3, stats);
  EXPECT_GT(stats.captures, 1000);
  EXPECT_GT(stats.kos, 10);
}

TEST(RandomGames, PlayoutDrawsKeepListsPartitioned)
{
  GameStats stats;
  playGames(9, 1200, true, 4, stats);
  playGames(13, 200, true, 5, stats);
  playGames(19, 60, true, 6, stats);
  EXPECT_GT(stats.captures, 1000);
  EXPECT_GT(stats.kos, 10);
}

namespace {

// Inside a restricted board: no list but the opening range holds a point outside the range, and
// every empty point of the range but the ko point is in exactly one candidate list.
void expectListsPartitionTheRange(const Goban& goban)
{
  GobanLocationLists& lists = goban.gobanLists;
  for (Location p = 0; p < (int)goban.gobanState.size(); p++) {
    const int candidates = (lists.freeLocation.contains(p) ? 1 : 0) + (lists.eyeLocation.isLocationIn(p) ? 1 : 0) +
                           (lists.blackSelfKillLocation.isLocationIn(p) ? 1 : 0) +
                           (lists.whiteSelfKillLocation.isLocationIn(p) ? 1 : 0);
    const bool eating = lists.blackEatingLocation.isLocationIn(p) || lists.whiteEatingLocation.isLocationIn(p);
    if (!lists.rangeLocation.contains(p)) {
      EXPECT_EQ(candidates, 0) << "outside the range: " << p;
      EXPECT_FALSE(eating) << "outside the range: " << p;
    } else if (goban.gobanState[p] != EMPTY) {
      EXPECT_EQ(candidates, 0) << "stone listed at " << p;
    } else if (p != goban.koLocation) {
      EXPECT_EQ(candidates, 1) << "empty point " << p;
    }
  }
}

} // namespace

TEST(RandomGames, RestrictedBoardsKeepTheirListsInRange)
{
  useSize(9, 9);
  std::mt19937 rng(7);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  int movesPlayed = 0;
  for (int g = 0; g < 2000; g++) {
    recheckEyeMode = g % 2;
    uselessMode = g % 6;
    Goban goban(9, 9);
    goban.setRecheckEyeMode(recheckEyeMode);
    const int opening = uniform(0, 30);
    for (int m = 0; m < opening; m++)
      goban.playMoveOnGoban(drawCandidate(goban, rng));
    Bitmap range;
    GobanBitmap::clear(range);
    const int top = uniform(0, 5), left = uniform(0, 5);
    GobanBitmap::setRectangle(range, top, top + uniform(2, 8 - top), left, left + uniform(2, 8 - left));
    const bool makeBorder = g % 2 == 0;
    goban.restrictToRange(range, makeBorder);
    expectListsPartitionTheRange(goban);
    int passes = 0;
    for (int m = 0; m < 200 && passes < 2; m++) {
      Location move = drawCandidate(goban, rng);
      if (move != PASSMOVE) {
        ASSERT_TRUE(goban.isInRangeLocation(move)) << move;
      }
      goban.playMoveOnGoban(move);
      passes = move == PASSMOVE ? passes + 1 : 0;
      movesPlayed++;
      expectKeyIsCurrent(goban);
      expectStringListsMatchBoard(goban);
      expectListsPartitionTheRange(goban);
      if (::testing::Test::HasFailure()) {
        goban.textModeShowGoban(move, false, nullptr, false);
        FAIL() << "game " << g << " move " << m;
      }
    }
  }
  EXPECT_GT(movesPlayed, 10000);
}
