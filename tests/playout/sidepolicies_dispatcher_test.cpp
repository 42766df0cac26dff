// The dispatcher rows that switch into the side-road policies: modes 10, 11, 13, 14 and 18 by the
// candidate count n against thresholdRandomSwitch T, mode 8's null list, mode 24's steps.
#include <gtest/gtest.h>

#include <functional>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout_fixture.h"
#include "sidepolicies_fixture.h"

namespace Zelk {
namespace {

using Policy = std::function<Location(const Goban&, LocationList*&)>;

// A middle-game 9x9 position with a last move: 24 moves of policy 1.
Goban middleGame()
{
  GoTools::srand(424242);
  Goban board = PlayoutFixture::emptyBoard(9);
  for (int i = 0; i < 24; i++)
    board.playOneRandomMove(1, 4);
  return board;
}

Location viaDispatcher(const Goban& position, int mode, int seed)
{
  Goban copy(position);
  GoTools::srand(seed);
  LocationList* list = nullptr;
  return copy.randomOutOneMove(mode, list, 4, false);
}

Location direct(const Goban& position, const Policy& policy, int seed)
{
  Goban copy(position);
  GoTools::srand(seed);
  LocationList* list = nullptr;
  return policy(copy, list);
}

const Policy policy0 = [](const Goban& g, LocationList*& l) { return g.randomOutOneNotUselessMove(l); };
const Policy policy1 = [](const Goban& g, LocationList*& l) { return g.randomOutOneNotUselessMoveEatingPrefered(l); };
const Policy aroundLastMove = [](const Goban& g, LocationList*& l) { return g.randomOutOneMoveAroundLastMove(l); };
const Policy policy4 = [](const Goban& g, LocationList*&) { return g.randomOutOneMoveMode4(); };
const Policy policy14 = [](const Goban& g, LocationList*&) {
  return g.randomOutOneMoveInterestingMovePreferedSlowVersion3();
};
const Policy policy7 = [](const Goban& g, LocationList*& l) { return g.randomOutOneMoveMode7Fast(l); };

struct SwitchedRow {
  int mode;
  Policy whenHolds; // n > T (n < T for mode 13)
  Policy otherwise;
  bool below;       // the row switches on n < T
};

// At n = T every row takes its last column; at n = T + 1 the n > T rows take their first; the
// n < T row (13) takes its first only at n = T - 1.
TEST(SidePolicyDispatcher, SwitchedRowsFollowTheCandidateCount)
{
  const Goban position = middleGame();
  ASSERT_NE(position.lastPlayedMove, 0);
  const int n = position.freeLocationCount();
  const SwitchedRow rows[] = {
      {10, aroundLastMove, policy0, false}, {11, aroundLastMove, policy1, false}, {13, policy4, policy0, true},
      {14, policy14, policy0, false},       {18, policy1, policy7, false},
  };
  const int saved = thresholdRandomSwitch;
  for (const SwitchedRow& row : rows) {
    // A seed under which the two policies of the row give different moves.
    int seed = 1;
    while (seed < 200 && direct(position, row.whenHolds, seed) == direct(position, row.otherwise, seed))
      seed++;
    ASSERT_LT(seed, 200) << "mode " << row.mode << ": both policies always agree here";
    const Location first = direct(position, row.whenHolds, seed);
    const Location last = direct(position, row.otherwise, seed);
    struct Case {
      int threshold;
      Location expected;
    };
    const Case cases[] = {{n, last}, {n - 1, row.below ? last : first}, {n + 1, row.below ? first : last}};
    for (const Case& c : cases) {
      Goban::setThresholdRandomSwitch(c.threshold);
      EXPECT_EQ(viaDispatcher(position, row.mode, seed), c.expected)
          << "mode " << row.mode << ", n = " << n << ", T = " << c.threshold;
      // The operation of the row computes n and T itself and agrees with the dispatcher.
      Goban copy(position);
      GoTools::srand(seed);
      LocationList* list = nullptr;
      Location m = 0;
      switch (row.mode) {
      case 10: m = copy.randomOutOneMoveMode10(list); break;
      case 11: m = copy.randomOutOneMoveMode11(list); break;
      case 13: m = copy.randomOutOneMoveMode13(list); break;
      case 14: m = copy.randomOutOneMoveMode14(list); break;
      default: m = copy.randomOutOneMoveMode18(list); break;
      }
      EXPECT_EQ(m, c.expected) << "operation of mode " << row.mode << ", T = " << c.threshold;
    }
  }
  Goban::setThresholdRandomSwitch(saved);
}

TEST(SidePolicyDispatcher, ModeEightAlwaysLeavesTheListNull)
{
  const Goban position = middleGame();
  for (int seed = 1; seed <= 10; seed++) {
    Goban direct8(position);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = direct8.randomOutOneNotUselessMoveEatingOrCenterPrefered(list);
    ASSERT_NE(m, 0);
    EXPECT_NE(list, nullptr) << "policy 8 reports the list its move came from";
    Goban viaMode(position);
    GoTools::srand(seed);
    LocationList* dispatched = &viaMode.gobanLists.freeLocation;
    EXPECT_EQ(viaMode.randomOutOneMove(8, dispatched, 4, true), m);
    EXPECT_EQ(dispatched, nullptr);
  }
}

// Mode 24: policy 1 without a last move; with one, a capture first, else policy 21.
TEST(SidePolicyDispatcher, ModeTwentyFourStepsThroughCaptureThenPolicyTwentyOne)
{
  using PlayoutFixture::at;
  const Goban noLastMove = PlayoutFixture::fromDiagram({". . . . .", ". X . . .", ". . O . .", ". . . . .", ". . . . ."}, BLACK);
  for (int seed = 1; seed <= 5; seed++)
    EXPECT_EQ(viaDispatcher(noLastMove, 24, seed), direct(noLastMove, policy1, seed));
  // Black can capture at C2 (row 3, column 2) after white's last move far away at E1.
  Goban capture = PlayoutFixture::fromDiagram({". . . . .", ". . X . .", ". X O X .", ". . . . .", ". . . . ."}, BLACK);
  PlayoutFixture::playAs(capture, WHITE, at(capture, 4, 4));
  for (int seed = 1; seed <= 5; seed++)
    EXPECT_EQ(viaDispatcher(capture, 24, seed), at(capture, 3, 2));
  const Goban quiet = middleGame();
  const Policy policy21 = [](const Goban& g, LocationList*& l) { return g.randomOutOneMoveMode21Fast(l); };
  ASSERT_EQ(quiet.gobanLists.blackEatingLocation.size() + quiet.gobanLists.whiteEatingLocation.size(), 0);
  for (int seed = 1; seed <= 5; seed++)
    EXPECT_EQ(viaDispatcher(quiet, 24, seed), direct(quiet, policy21, seed));
}

// Modes 19 and 45 stay policy 1; policy 45 exists but no mode number reaches it.
TEST(SidePolicyDispatcher, ModeFortyFiveStaysPolicyOne)
{
  const Goban position = middleGame();
  for (int seed = 1; seed <= 5; seed++) {
    EXPECT_EQ(viaDispatcher(position, 45, seed), direct(position, policy1, seed));
    EXPECT_EQ(viaDispatcher(position, 19, seed), direct(position, policy1, seed));
  }
}

} // namespace
} // namespace Zelk
