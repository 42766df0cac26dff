// Positions that show what the side-road policies are for: a liberty race, the weighted-pattern
// preference, policy 8's centre choice, policy 444's remembered moves, policy 28's far points,
// the preference draw of policies 200 to 203 and the roulette draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"
#include "playout_fixture.h"
#include "sidepolicies_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::fromDiagram;
using PlayoutFixture::point;

// ---- Liberty race ----

// The black string of row 1 (3 liberties: A7, E7, G7) races the white string B7-D7 (2 liberties:
// A7, E7); white's last move (row and column given) touches the black string.
Goban raceAfterWhiteAt(int row, int column)
{
  Goban board = fromDiagram({". O O O . X .",
                             "X X X X X X .",
                             "O O O O O O .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . ."},
                            WHITE);
  PlayoutFixture::playAs(board, WHITE, at(board, row, column));
  return board;
}

TEST(LibertyRace, TheSideToMoveShortensTheOpponentFirst)
{
  const Goban position = raceAfterWhiteAt(1, 6);
  const Location a7 = at(position, 0, 0), e7 = at(position, 0, 4);
  for (int seed = 1; seed <= 12; seed++) {
    Goban board(position);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = board.randomOutOneMoveMode2015448(list, 4);
    ASSERT_TRUE(m == a7 || m == e7) << "seed " << seed << ": " << m;
    EXPECT_EQ(list, nullptr);
    board.playMoveOnGoban(m);
    // White's string is in atari while black's keeps two liberties: black wins the race.
    EXPECT_EQ(board.stringInformation.stringLiberty[board.stringInformation.stringNumber[at(board, 0, 1)]], 1);
    EXPECT_EQ(board.stringInformation.stringLiberty[board.stringInformation.stringNumber[at(board, 1, 0)]], 2);
  }
}

TEST(LibertyRace, RaceStringsAreOwnStringsOfEnoughStonesAndFewLiberties)
{
  const Goban position = raceAfterWhiteAt(1, 6);
  FastSmallVector<int, true> strings;
  EXPECT_EQ(position.isLastMoveRaceFL(strings), 1);
  ASSERT_EQ(strings.size(), 1);
  EXPECT_EQ(position.gobanState[strings[0]], BLACK);
  // With a longer least length the black string is no race string and the step gives -10.
  const int saved = PlayoutSettings::raceForLibertiesLengthThreshold;
  PlayoutSettings::raceForLibertiesLengthThreshold = 8;
  FastSmallVector<int, true> none;
  EXPECT_EQ(position.isLastMoveRaceFL(none), 0);
  Goban board(position);
  LocationList* list = nullptr;
  EXPECT_EQ(board.raceForLiberties(list, 4), -10);
  PlayoutSettings::raceForLibertiesLengthThreshold = saved;
}

// A race string next to an opponent string in atari (white A7) is unclear: status 0, no move.
TEST(LibertyRace, AStringNextToAnOpponentInAtariIsUnclear)
{
  Goban board = fromDiagram({"O . . . . . .",
                             "X X X . . . .",
                             "O O O . . . .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . ."},
                            WHITE);
  PlayoutFixture::playAs(board, WHITE, at(board, 1, 3));
  FastSmallVector<int, true>& strings = board.underAtariStringsFirstPosition;
  strings.clear();
  ASSERT_EQ(board.isLastMoveRaceFL(strings), 1);
  Location move = 0;
  EXPECT_EQ(board.saveLastMoveRaceFL(move), 0);
  LocationList* list = nullptr;
  EXPECT_EQ(board.raceForLiberties(list, 4), -10);
}

TEST(LibertyRace, WithoutARacePolicy2015448PlaysAsPolicy2015445)
{
  // Black's row-1 string has only two stones here: no race.
  Goban position = fromDiagram({". . . . . . .",
                                ". X X . . . .",
                                ". O O . . . .",
                                ". . . . . . .",
                                ". . . . . . .",
                                ". . . . . . .",
                                ". . . . . . ."},
                               WHITE);
  PlayoutFixture::playAs(position, WHITE, at(position, 1, 3));
  for (int seed = 1; seed <= 8; seed++) {
    Goban a(position), b(position);
    LocationList* la = nullptr;
    LocationList* lb = nullptr;
    GoTools::srand(seed);
    const Location ma = a.randomOutOneMoveMode2015448(la, 4);
    GoTools::srand(seed);
    const Location mb = b.randomOutOneMoveMode2015445(lb, 4);
    EXPECT_EQ(ma, mb) << "seed " << seed;
  }
}

// ---- Weighted-pattern policy 3015445 ----

// White's last move D4 has two liberties, E4 and D3; both are ataris next to the last move.
// D3 also touches black C3 and forms the corner shape opponent-side, own-side, own diagonal
// (weight 9), so the default weights prefer it; without that weight E4 scores more.
Goban weightedPosition() { return PlayoutFixture::whiteLastMoveWithTwoLiberties(); }

TEST(WeightedPattern, TheWeightsChooseBetweenTwoAtaris)
{
  SidePolicies::WeightsScope weights;
  const Goban position = weightedPosition();
  const Location e4 = at(position, 3, 4), d3 = at(position, 4, 3);
  ASSERT_EQ(position.lastPlayedMove, at(position, 3, 3));
  EXPECT_EQ(position.isInterestingMoveBy3015441(e4, true), 10000 + 10 + 100 + 30);
  EXPECT_EQ(position.isInterestingMoveBy3015441(d3, true), 10000 + 10 + 20 + 150 + 30);
  for (int seed = 1; seed <= 4; seed++) {
    Goban board(position);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    EXPECT_EQ(board.randomOutOneMoveMode3015445(list, 4), d3);
    EXPECT_NE(list, nullptr);
    // Only the two ataris are kept in memory: the other neighbours touch no white stone.
    EXPECT_EQ(board.rememberedInterestingMoves.size(), 2);
  }
  PlayoutSettings::allPatternWeights[9] = 0;
  Goban board(position);
  LocationList* list = nullptr;
  EXPECT_EQ(board.randomOutOneMoveMode3015445(list, 4), e4);
}

TEST(WeightedPattern, PointsTouchingNoOpponentFailTheLibertyComparison)
{
  SidePolicies::WeightsScope weights;
  const Goban position = weightedPosition();
  const Location c6 = at(position, 1, 2);
  EXPECT_EQ(position.isInterestingMoveBy3015441(c6, true), 0);
  EXPECT_NE(position.isInterestingMoveBy3015441(c6, false), 0);
}

// A solid 2x2 block of own stones: the fourth point scores 20 + 30 - 200 and is never played.
TEST(WeightedPattern, FillingAnOwnSquareIsWorthless)
{
  SidePolicies::WeightsScope weights;
  const Goban board = fromDiagram({". . . . .", ". X X . .", ". X . . .", ". . . O .", ". . . . ."}, BLACK);
  EXPECT_EQ(board.isInterestingMoveBy3015441(at(board, 2, 2), false), 20 + 30 - 200 + 0);
}

// ---- Policy 8's centre choice ----

// On an empty 9x9 board (81 candidates, none capturing) policy 8 draws four points and plays
// the one nearest the centre, the earliest drawn on ties.
TEST(CentrePolicy, PlaysTheMostCentralOfFourDrawnPoints)
{
  for (int seed = 1; seed <= 20; seed++) {
    Goban board = PlayoutFixture::emptyBoard(9);
    const int n = board.gobanLists.freeLocation.size();
    GoTools::srand(seed);
    Location expected = 0;
    double best = 1e50;
    for (int k = 0; k < 4; k++) {
      const Location p = board.gobanLists.freeLocation[GoTools::zelkRand(n)];
      const double d = board.distanceToCenter(board.row(p), board.column(p));
      if (d < best) {
        best = d;
        expected = p;
      }
    }
    GoTools::srand(seed);
    LocationList* list = nullptr;
    EXPECT_EQ(board.randomOutOneNotUselessMoveEatingOrCenterPrefered(list), expected) << "seed " << seed;
    EXPECT_EQ(list, &board.gobanLists.freeLocation);
  }
}

// With fewer than 30 candidates the first playable draw is played.
TEST(CentrePolicy, FewCandidatesTakeTheFirstDraw)
{
  Goban board = PlayoutFixture::emptyBoard(5);
  for (int seed = 1; seed <= 10; seed++) {
    GoTools::srand(seed);
    const Location first = board.gobanLists.freeLocation[GoTools::zelkRand(25)];
    GoTools::srand(seed);
    LocationList* list = nullptr;
    EXPECT_EQ(board.randomOutOneNotUselessMoveEatingOrCenterPrefered(list), first);
  }
}

// A capture comes first, whatever the centre: black takes white A9 at A8.
TEST(CentrePolicy, CapturesAtOnce)
{
  const Goban position = fromDiagram({"O X . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . .",
                                      ". . . . . . . . ."},
                                     BLACK);
  for (int seed = 1; seed <= 5; seed++) {
    Goban board(position);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    EXPECT_EQ(board.randomOutOneNotUselessMoveEatingOrCenterPrefered(list), at(board, 1, 0));
  }
}

// ---- Policy 444's remembered moves and policy 28's far points ----

// White's last move B6 fills its own eye: all eight neighbours are white, so no point next to
// the last move is a candidate. White C1 has two liberties (B1, D1), white E5 two (D5, F5):
// each is a black atari, and D5 is a knight's move from the last move.
Goban eyeFillPosition()
{
  Goban board = fromDiagram({"O O O . . . .",
                             "O . O . X . .",
                             "O O O . O . .",
                             ". . . . X . .",
                             ". . . . . . .",
                             ". . X . . . .",
                             ". . O . . . ."},
                            WHITE);
  PlayoutFixture::playAs(board, WHITE, at(board, 1, 1));
  return board;
}

TEST(RememberedMoves, PolicyFourFourFourReplaysARememberedPoint)
{
  const Goban position = eyeFillPosition();
  const Location e1 = at(position, 6, 3), occupied = at(position, 0, 0);
  ASSERT_TRUE(position.isInterestingMoveForMode444(e1));
  for (int seed = 1; seed <= 6; seed++) {
    Goban board(position);
    board.rememberedInterestingMoves.clear();
    board.rememberedInterestingMoves.push_back(occupied);
    board.rememberedInterestingMoves.push_back(e1);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    EXPECT_EQ(board.randomOutOneMoveMode444(list, 4), e1) << "seed " << seed;
    // The accepted entry stays; the occupied one leaves only when it is drawn.
    bool kept = false;
    for (int i = 0; i < board.rememberedInterestingMoves.size(); i++)
      kept = kept || board.rememberedInterestingMoves[i] == e1;
    EXPECT_TRUE(kept);
  }
  // Only an occupied entry: it is dropped and the fallback plays.
  Goban board(position);
  board.rememberedInterestingMoves.clear();
  board.rememberedInterestingMoves.push_back(occupied);
  Goban fallback(board);
  GoTools::srand(9);
  LocationList* list = nullptr;
  const Location m = board.randomOutOneMoveMode444(list, 4);
  EXPECT_EQ(board.rememberedInterestingMoves.size(), 0);
  GoTools::srand(9);
  LocationList* other = nullptr;
  EXPECT_EQ(m, fallback.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(other, 4));
}

TEST(RememberedMoves, TwoOrMoreLocalCandidatesAreRemembered)
{
  // Black's last move C3 next to white D3: white has several candidates around it.
  Goban board = fromDiagram({". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . O . . .",
                             ". . . . . . .",
                             ". . . . . . .",
                             ". . . . . . ."},
                            BLACK, point(7, 3, 2), BLACK);
  ASSERT_EQ(board.playerColor, WHITE);
  board.rememberedInterestingMoves.clear();
  board.interestingMoves.clear();
  board.getInterestingMovesNearLastMove(0, 8);
  const int local = board.interestingMoves.size();
  ASSERT_GE(local, 2);
  LocationList* list = nullptr;
  const Location m = board.randomOutOneMoveMode444(list, 4);
  ASSERT_NE(m, 0);
  EXPECT_EQ(board.rememberedInterestingMoves.size(), local);
}

TEST(FarCandidates, PolicyTwentyEightReachesTwoStepsAndKnightMoves)
{
  const Goban position = eyeFillPosition();
  std::vector<Location> far;
  for (int d = 8; d < 20; d++)
    far.push_back(position.lastPlayedMove + position.direction(d));
  for (int seed = 1; seed <= 10; seed++) {
    Goban board(position);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = board.randomOutOneMoveMode28(list, 4);
    EXPECT_EQ(list, nullptr);
    bool isFar = false;
    for (Location f : far)
      isFar = isFar || f == m;
    EXPECT_TRUE(isFar) << "seed " << seed << ": " << m;
    // Policy 27 has no far step: it goes straight to the fallback.
    Goban a(position), b(position);
    LocationList* la = nullptr;
    LocationList* lb = nullptr;
    GoTools::srand(seed);
    const Location m27 = a.randomOutOneMoveMode27(la, 4);
    GoTools::srand(seed);
    EXPECT_EQ(m27, b.randomOutOneNotUselessMoveEatingPreferedAvoidingSelfAtari(lb, 4));
  }
}

// ---- Preference draw of policies 200 to 203 and the roulette draw ----

TEST(PreferenceDraw, SampleCountByVariantAndEmptyTables)
{
  const int savedIterations = PlayoutSettings::random200Iterations;
  const Goban position = PlayoutFixture::emptyBoard(9);
  // No samples: the draw passes (variant 2 has no move-number rule).
  PlayoutSettings::random200Iterations = 0;
  {
    Goban board(position);
    SidePolicies::fillMoveValues(board);
    LocationList* list = nullptr;
    EXPECT_EQ(board.randomOutOneNotUselessAvoidingSelfAtariMovePreference(2, list, 4), 0);
  }
  // Variant 0 without tables (policy 200 gets none) draws its samples without them.
  PlayoutSettings::random200Iterations = 3;
  for (int seed = 1; seed <= 5; seed++) {
    Goban board(position);
    ASSERT_TRUE(board.moveValuesBlack.empty());
    GoTools::srand(seed);
    LocationList* list = nullptr;
    const Location m = board.randomOutOneMoveMode200Common(0, list, 4);
    EXPECT_TRUE(m != 0 && board.isLegal(m));
    EXPECT_EQ(list, nullptr);
  }
  // Variant 0 past the move-number margin takes one sample: the fallback's first move.
  {
    Goban board(position);
    board.moveValuesBlack.assign(board.gobanState.size(), 0.0);
    board.moveValuesWhite.assign(board.gobanState.size(), 0.0);
    board.moveValuesBlack[0] = -10; // reference move number below the current one
    Goban fallback(board);
    GoTools::srand(3);
    LocationList* list = nullptr;
    const Location m = board.randomOutOneNotUselessAvoidingSelfAtariMovePreference(0, list, 4);
    GoTools::srand(3);
    LocationList* other = nullptr;
    EXPECT_EQ(m, fallback.randomOutOneNotUselessAvoidingSelfAtari(other, 4));
  }
  // Variant 1 keeps the sample with the best value for the side to move.
  {
    Goban board(position);
    SidePolicies::fillMoveValues(board);
    PlayoutSettings::random200Iterations = 40;
    GoTools::srand(8);
    LocationList* list = nullptr;
    const Location m = board.randomOutOneNotUselessAvoidingSelfAtariMovePreference(1, list, 4);
    // Forty samples out of 81 points: the chosen point is among the most central ones.
    EXPECT_LE(board.distanceToCenter(board.row(m), board.column(m)), 2.0);
  }
  PlayoutSettings::random200Iterations = savedIterations;
}

TEST(RouletteDraw, WeightsDecideAndUselessPicksLeave)
{
  Goban board = fromDiagram({". X . . .", "X . . . .", ". . . . .", ". . . . .", ". . . . ."}, BLACK);
  const Location eye = at(board, 0, 0), a = at(board, 2, 2), b = at(board, 3, 3), c = at(board, 4, 4);
  ASSERT_FALSE(board.isNotUseless(eye));
  auto load = [&](std::vector<Location> points, std::vector<double> weights) {
    board.interestingMoves.clear();
    board.interestingMovesProbabilities.clear();
    for (size_t i = 0; i < points.size(); i++) {
      board.interestingMoves.push_back(points[i]);
      board.interestingMovesProbabilities.push_back(weights[i]);
    }
  };
  for (int seed = 1; seed <= 10; seed++) {
    GoTools::srand(seed);
    load({a, b, c}, {0, 0, 1});
    Location m = 0;
    ASSERT_TRUE(board.randomOutOneMoveFromInterestingMovesWithProbas(m));
    EXPECT_EQ(m, c);
  }
  // The useless eye carries all the weight: it is removed and the draw goes on with the rest.
  load({eye, a}, {1, 0});
  Location m = 0;
  ASSERT_TRUE(board.randomOutOneMoveFromInterestingMovesWithProbas(m));
  EXPECT_EQ(m, a);
  EXPECT_EQ(board.interestingMoves.size(), 1);
  // A single useless candidate: false, nothing removed.
  load({eye}, {1});
  EXPECT_FALSE(board.randomOutOneMoveFromInterestingMovesWithProbas(m));
  EXPECT_EQ(board.interestingMoves.size(), 1);
}

} // namespace
} // namespace Zelk
