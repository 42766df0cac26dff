// The learning features of a position: symmetries, the three feature vectors, 5x5 codes and the
// distances by groups, on small diagrams; and the symmetry-invariant vectors of a 9x9 position
// seen turned and mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/playoutsettings_zk.h"
#include "learning_fixture.h"
#include "playout_fixture.h"

namespace Zelk {
namespace {

using PlayoutFixture::at;
using PlayoutFixture::emptyBoard;
using PlayoutFixture::fromDiagram;
using PlayoutFixture::playAs;
using PlayoutFixture::point;

TEST(LearningFeatures, SymmetriesOfAPointAndOfThe5x5Square)
{
  Goban g = emptyBoard(9);
  for (int k = 0; k < 8; k++)
    EXPECT_EQ(g.completeSymmetry(k, 0), 0) << k;
  const int images[8][2] = {{0, 1}, {8, 1}, {7, 0}, {1, 0}, {8, 7}, {0, 7}, {1, 8}, {7, 8}};
  for (int k = 0; k < 8; k++)
    EXPECT_EQ(g.completeSymmetry(k, at(g, 0, 1)), at(g, images[k][0], images[k][1])) << k;
  for (int k = 0; k < 8; k++)
    EXPECT_EQ(g.symmetryOffsets5x5[k][12], 0) << k;
  // Row 2 reads at (dr, dc) = (-2, -2) the displacement (2, -2).
  EXPECT_EQ(g.symmetryOffsets5x5[2][0], 2 * 11 - 2);
}

TEST(LearningFeatures, LocationRepresentationCases)
{
  // Black to play; the white stone (4,4) is the last move; both stones have three liberties.
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . X . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."},
                        BLACK, point(9, 4, 4), WHITE);
  struct Case {
    int row, column, type;
    int distanceClass; // last element
  };
  const Case cases[] = {
      {5, 5, 3, 2},  // one diagonal step
      {4, 5, 5, 1},
      {0, 0, 3, 4},  // eight lines away, capped
      {8, 4, 5, 4},
  };
  for (const Case& c : cases) {
    const std::vector<int> v = g.getLocationRepresentation(at(g, c.row, c.column), c.type);
    const int n = c.type == 3 ? 8 : 24;
    ASSERT_EQ((int)v.size(), 2 * n + 1);
    EXPECT_EQ(v.back(), c.distanceClass) << c.row << "," << c.column;
  }
  // Without a last move the distance class is 0.
  Goban quiet = fromDiagram({". . .", ". X .", ". . ."}, WHITE);
  EXPECT_EQ(quiet.getLocationRepresentation(at(quiet, 0, 0), 3).back(), 0);

  // A first-line point of the empty 9x9 board: the 10 points of its 5x5 square beyond the edge
  // (border ring and farther) have colour 3 and class 0; the others are empty.
  Goban empty = emptyBoard(9);
  const std::vector<int> edge = empty.getLocationRepresentation(at(empty, 0, 4), 5);
  int offBoard = 0;
  for (int j = 0; j < 24; j++) {
    if (edge[j] == 3) {
      offBoard++;
      EXPECT_EQ(edge[24 + j], 0) << j;
    } else {
      EXPECT_EQ(edge[j], 0) << j;
    }
  }
  EXPECT_EQ(offBoard, 10);

  // Colour codes are relative to the side to play: own stone 1, the opponent's 2, liberty
  // classes 3 for both stones.
  const std::vector<int> near = g.getLocationRepresentation(at(g, 4, 5), 3);
  EXPECT_EQ(std::count(near.begin(), near.begin() + 8, 2), 1);
  EXPECT_EQ(std::count(near.begin(), near.begin() + 8, 1), 1);
  EXPECT_EQ(std::count(near.begin() + 8, near.begin() + 16, 3), 2);

  EXPECT_EQ(g.getLocationRepresentation2(at(g, 2, 2), 3).size(), 24u);
  EXPECT_EQ(g.getLocationRepresentation2(at(g, 2, 2), 5).size(), 56u);
}

TEST(LearningFeatures, WholeBoardRepresentation)
{
  Goban empty = emptyBoard(9);
  int sym = -1;
  const std::vector<int> zero = empty.getRepresentation3(sym);
  EXPECT_EQ(zero, std::vector<int>(162, 0));
  EXPECT_EQ(sym, 0);
  // One stone: the chosen frame puts it at the latest row-major place among its eight images.
  Goban one = emptyBoard(9);
  one.playMoveOnGoban(at(one, 1, 2));
  const std::vector<int> v = one.getRepresentation3(sym);
  int latest = -1;
  for (int k = 0; k < 8; k++) {
    const Location image = one.completeSymmetry(k, at(one, 1, 2));
    latest = std::max(latest, one.row(image) * 9 + one.column(image));
  }
  ASSERT_EQ(std::count(v.begin(), v.begin() + 81, 2), 1); // the opponent's stone: white is to play
  EXPECT_EQ(v[latest], 2);
  EXPECT_EQ(v[81 + latest], 4);
  const Location chosen = one.completeSymmetry(sym, at(one, 1, 2));
  EXPECT_EQ(one.row(chosen) * 9 + one.column(chosen), latest);
}

// Records the code vectors shown to it and accepts none.
struct RecordingFinder : InterestingMoveFinder {
  mutable std::multiset<std::vector<int>> seen;
  bool isInteresting(const std::vector<int>& features) const override
  {
    seen.insert(features);
    return false;
  }
};

// A 9x9 game of random moves, replayed through symmetry k.
Goban replayed(const std::vector<Location>& moves, int k)
{
  Goban board = emptyBoard(9);
  for (Location m : moves)
    board.playMoveOnGoban(board.completeSymmetry(k, m));
  return board;
}

TEST(LearningFeatures, VectorsDoNotChangeWhenThePositionIsTurnedOrMirrored)
{
  LearningFixture::LearningSettingsScope scope;
  GoTools::srand(29);
  Goban game = emptyBoard(9);
  std::vector<Location> moves;
  for (int i = 0; i < 45; i++)
    moves.push_back(game.playOneRandomMove(2015445, 4));
  const Goban original = replayed(moves, 0);
  ASSERT_NE(original.lastPlayedMove, 0);
  int symOriginal = 0;
  const std::vector<int> board0 = original.getRepresentation3(symOriginal);
  for (int k = 1; k < 8; k++) {
    const Goban turned = replayed(moves, k);
    int sym = 0;
    EXPECT_EQ(turned.getRepresentation3(sym), board0) << "symmetry " << k;
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++) {
        const Location p = original.indexOnArray(r, c);
        const Location image = turned.completeSymmetry(k, p);
        for (int size : {3, 5})
          EXPECT_EQ(turned.getLocationRepresentation2(image, size), original.getLocationRepresentation2(p, size))
              << "symmetry " << k << ", point " << r << "," << c;
        // getLocationRepresentation is not a minimum (a frame may be left on its classes before
        // a lower colour), so only its distance class is compared.
        for (int type : {3, 5})
          EXPECT_EQ(turned.getLocationRepresentation(image, type).back(), original.getLocationRepresentation(p, type).back());
      }
    // The code vectors handed to a move filter around the last move.
    for (int blocks : {0, 1}) {
      for (bool liberties : {false, true}) {
        PlayoutSettings::use25BlocksForGP = blocks;
        PlayoutSettings::useLibertiesForGP = liberties;
        RecordingFinder a, b;
        original.getInterestingMovesWithFinder(&a);
        turned.getInterestingMovesWithFinder(&b);
        EXPECT_FALSE(a.seen.empty());
        EXPECT_EQ(a.seen, b.seen) << "blocks " << blocks << ", liberties " << liberties << ", symmetry " << k;
      }
    }
  }
}

TEST(LearningFeatures, FiveByFiveCodes)
{
  Goban empty = emptyBoard(9);
  EXPECT_EQ(empty.pattern5x5Code(at(empty, 4, 4)), 0u);
  // The corner: digit 3 at the 16 positions off the board.
  unsigned long long corner = 0;
  for (int i = 0; i < 25; i++) {
    const int dr = i / 5 - 2, dc = i % 5 - 2;
    corner = corner * 4 + ((dr < 0 || dc < 0) ? 3 : 0);
  }
  EXPECT_EQ(empty.pattern5x5Code(at(empty, 0, 0)), corner);
  // A stone of the side to move on the point itself: digit 1 at position 12 (bits 24-25).
  Goban own = fromDiagram({". . . . .", ". . . . .", ". . X . .", ". . . . .", ". . . . ."}, BLACK);
  EXPECT_EQ(own.pattern5x5Code(at(own, 2, 2)), 1ULL << 24);
  // The other side to move swaps digits 1 and 2.
  Goban other = fromDiagram({". . . . .", ". . . . .", ". . X . .", ". . . . .", ". . . . ."}, WHITE);
  EXPECT_EQ(other.pattern5x5Code(at(other, 2, 2)), 2ULL << 24);
  // A neighbourhood symmetric under all eight symmetries: eight equal codes.
  std::vector<unsigned long long> codes;
  EXPECT_EQ(own.pattern5x5CodesAllSymmetries(at(own, 2, 2), codes), 1ULL << 24);
  EXPECT_EQ(codes, std::vector<unsigned long long>(8, 1ULL << 24));
  // Elsewhere the minimum is the smallest of the eight.
  const unsigned long long minimal = own.pattern5x5CodesAllSymmetries(at(own, 1, 3), codes);
  ASSERT_EQ(codes.size(), 8u);
  EXPECT_EQ(minimal, *std::min_element(codes.begin(), codes.end()));
  EXPECT_EQ(minimal, own.pattern5x5MinimalCode(at(own, 1, 3)));
  EXPECT_EQ(codes[0], own.pattern5x5Code(at(own, 1, 3)));
}

TEST(DistancesByGroups, Cases)
{
  Goban empty = emptyBoard(9);
  const std::vector<double> all = empty.distancesByGroups(0);
  EXPECT_EQ(all, std::vector<double>(121, 1.0));
  const std::vector<double> centre = empty.distancesByGroups(at(empty, 4, 4));
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      EXPECT_EQ(centre[at(empty, r, c)], std::abs(r - 4) + std::abs(c - 4));
  EXPECT_EQ(centre[0], -1);
  EXPECT_EQ(centre[at(empty, 0, 0) - 1], -1);

  // A chain of seven black stones on row 2; ref on the chain, and ref next to its first stone.
  Goban chain = fromDiagram({". . . . . . . . .",
                             ". . . . . . . . .",
                             ". X X X X X X X .",
                             ". . . . . . . . .",
                             ". . . . . . . . .",
                             ". . . . . . . . .",
                             ". . . . . . . . .",
                             ". . . . . . . . .",
                             ". . . . . . . . ."});
  const std::vector<double> onStone = chain.distancesByGroups(at(chain, 2, 3));
  for (int c = 1; c <= 7; c++) {
    EXPECT_EQ(onStone[at(chain, 2, c)], 0) << c;
    EXPECT_EQ(onStone[at(chain, 1, c)], 1) << c;
    EXPECT_EQ(onStone[at(chain, 3, c)], 1) << c;
  }
  EXPECT_EQ(onStone[at(chain, 2, 0)], 1);
  const std::vector<double> beside = chain.distancesByGroups(at(chain, 2, 0));
  for (int c = 1; c <= 7; c++)
    EXPECT_EQ(beside[at(chain, 2, c)], 1) << c;
  EXPECT_EQ(beside[at(chain, 2, 8)], 2);

  int count = -7;
  EXPECT_EQ(chain.distanceByGroupsFromReference(0, 0, count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(empty.distanceByGroupsFromLastTwoMoves(0, count, 1.0), -2);
  EXPECT_EQ(empty.distanceByGroupsFromLastTwoMoves(at(empty, 1, 1), count, 1.0), -1);
  // Empty points at most as far as the target: 1 + 4 at distance 0 and 1 from the centre.
  EXPECT_EQ(empty.distanceByGroupsFromReference(at(empty, 4, 5), at(empty, 4, 4), count), 1);
  EXPECT_EQ(count, 5);

  // Two references on one string keep it at 0; two adjacent empty references with offset 3.
  const std::vector<double> sameString =
      chain.distanceByGroupsFromTwoReferences(at(chain, 2, 1), at(chain, 2, 6), 3.0);
  for (int c = 1; c <= 7; c++)
    EXPECT_EQ(sameString[at(chain, 2, c)], 0) << c;
  const std::vector<double> adjacent = empty.distanceByGroupsFromTwoReferences(at(empty, 4, 4), at(empty, 4, 5), 3.0);
  EXPECT_EQ(adjacent[at(empty, 4, 5)], 3);
  EXPECT_EQ(adjacent[at(empty, 3, 5)], 2);
  EXPECT_EQ(adjacent[at(empty, 3, 4)], 1);
}

TEST(DistancesByGroups, WeightOfTheStonesNearTheLastMove)
{
  Goban empty = emptyBoard(9);
  EXPECT_EQ(empty.distanceWeightFromLastMove(), 0);
  Goban one = emptyBoard(9);
  one.playMoveOnGoban(at(one, 4, 4));
  double denominator = 0;
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      const double d = std::abs(r - 4) + std::abs(c - 4);
      denominator += 25 / ((d + 4) * (d + 4));
    }
  EXPECT_NEAR(one.distanceWeightFromLastMove(), (25.0 / 32) / (denominator + 0.00001), 1e-12);
}

} // namespace
} // namespace Zelk
