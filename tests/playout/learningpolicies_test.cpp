// The policies that consult learned knowledge and the opening policies, each on a small diagram
// that shows what makes it differ from its neighbours; the pattern statistics; and which modes
// the settings in force allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/playoutsettings_zk.h"
#include "learning_fixture.h"
#include "playout_fixture.h"

namespace Zelk {
// One namespace per file: the files of a folder are compiled together.
namespace learningpolicies_test {

namespace {

using PlayoutFixture::at;
using PlayoutFixture::emptyBoard;
using PlayoutFixture::fromDiagram;
using PlayoutFixture::point;

using LearningFixture::LearningSettingsScope;

// Accepts every vector (or none) and counts the calls and the vector lengths seen.
struct CountingFinder : InterestingMoveFinder {
  bool answer;
  mutable int calls = 0;
  mutable std::set<size_t> lengths;
  explicit CountingFinder(bool accept) : answer(accept) {}
  bool isInteresting(const std::vector<int>& features) const override
  {
    calls++;
    lengths.insert(features.size());
    return answer;
  }
};

Location move(const Goban& g, int mode, int threshold = 4)
{
  LocationList* list = nullptr;
  return g.randomOutOneMove(mode, list, threshold, false);
}

// White's last move (3,4) has two liberties; (4,4) below it is an atari target and a hane for
// black, who is to play.
Goban haneAndAtari()
{
  return fromDiagram({". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . X . . . .",
                      ". . . X . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . .",
                      ". . . . . . . . ."},
                     BLACK, point(9, 3, 4), WHITE);
}

// Black to play after white's lone stone (6,6); nothing near it is a shape.
Goban quietLastMove(const std::vector<std::string>& rows)
{
  return fromDiagram(rows, BLACK, point((int)rows.size(), 6, 6), WHITE);
}

const std::vector<std::string> emptyRows(9, ". . . . . . . . .");

TEST(LearningPolicies, SixProbabilitiesSwitchAndWeighTheEntries)
{
  LearningSettingsScope scope;
  Goban g = haneAndAtari();
  const Location p = at(g, 4, 4);
  auto entriesOf = [&](Location q) {
    std::vector<double> weights;
    for (int i = 0; i < g.interestingMoves.size(); i++)
      if (g.interestingMoves[i] == q)
        weights.push_back(g.interestingMovesProbabilities[i]);
    return weights;
  };
  g.interestingMoves.clear();
  g.interestingMovesProbabilities.clear();
  g.getInterestingMovesNearLastMoveWithProbas(0, 8);
  EXPECT_EQ(entriesOf(p), std::vector<double>({0.8})); // the start-up values: the hane only
  PlayoutSettings::probabilitiesOfinterestingMovesStatic = std::vector<double>(6, 0.6);
  g.interestingMoves.clear();
  g.interestingMovesProbabilities.clear();
  g.getInterestingMovesNearLastMoveWithProbas(0, 8);
  EXPECT_EQ(entriesOf(p), std::vector<double>({0.6, 0.6})); // atari and hane
  // The policy draws among those entries.
  std::set<Location> entries;
  for (int i = 0; i < g.interestingMoves.size(); i++)
    entries.insert(g.interestingMoves[i]);
  for (int seed = 0; seed < 20; seed++) {
    GoTools::srand(seed);
    EXPECT_TRUE(entries.count(move(g, 44987))) << seed;
  }
}

TEST(SeenNeighboursDeathTest, NeighboursJoinOnTheSecondCall)
{
  // The table of policy 44999 lives for the whole process: a fresh process shows its first call.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Goban g = quietLastMove(emptyRows);
        GoTools::srand(3);
        move(g, 44999);
        // First call: no shape near the last move, no neighbour seen before: no candidate.
        const bool firstEmpty = g.interestingMoves.size() == 0;
        const Location second = move(g, 44999);
        const bool secondHasAll = g.interestingMoves.size() == 8 && g.isNeighbourhood(second, g.lastPlayedMove);
        std::exit(firstEmpty && secondHasAll ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LearningPolicies, NeighbourRulesFilterTheNegativeModes)
{
  LearningSettingsScope scope;
  Goban g = quietLastMove(emptyRows);
  for (bool liberties : {true, false}) {
    PlayoutSettings::useLibertiesForGP = liberties;
    for (int seed = 0; seed < 10; seed++) {
      GoTools::srand(seed);
      // Rule 3 accepts every candidate, rule 4 none.
      EXPECT_TRUE(g.isNeighbourhood(move(g, -3), g.lastPlayedMove));
      move(g, -4);
      EXPECT_EQ(g.interestingMoves.size(), 0);
    }
  }
  // The 24-point rules read colour codes of the 20 points around the last move.
  PlayoutSettings::useLibertiesForGP = false;
  g.interestingMoves.clear();
  g.getInterestingMovesNew25(nullptr, 1001);
  for (int i = 0; i < g.interestingMoves.size(); i++)
    EXPECT_LE(g.manhattanDistance(g.interestingMoves[i], g.lastPlayedMove), 3);
}

TEST(LearningPolicies, DistanceOptionKeepsTheFarthestCandidates)
{
  LearningSettingsScope scope;
  PlayoutSettings::useDistanceInGPPatterns = true;
  // Black's previous move (4,1), white's last move (4,4): the neighbours farthest from (4,1) are
  // (3,5) and (5,5), at distance 5.
  Goban g = emptyBoard(9);
  g.playMoveOnGoban(at(g, 4, 1));
  g.playMoveOnGoban(at(g, 4, 4));
  g.interestingMoves.clear();
  g.getInterestingMovesNewWithLiberties(nullptr, 3);
  std::set<Location> kept(g.interestingMoves.data, g.interestingMoves.data + g.interestingMoves.size());
  EXPECT_EQ(kept, std::set<Location>({at(g, 3, 5), at(g, 5, 5)}));
  // Without a previous move every accepted point stays.
  Goban first = emptyBoard(9);
  first.playPassMoveOnGoban();
  first.playMoveOnGoban(at(first, 4, 4));
  first.interestingMoves.clear();
  first.getInterestingMovesNewWithLiberties(nullptr, 3);
  EXPECT_EQ(first.interestingMoves.size(), 8);
  // A list that is not empty on entry is left as it is.
  first.getInterestingMovesNewWithLiberties(nullptr, 3);
  EXPECT_EQ(first.interestingMoves.size(), 8);
}

TEST(LearningPolicies, FilterPoliciesConsultTheirSlot)
{
  LearningSettingsScope scope;
  Goban g = quietLastMove(emptyRows);
  CountingFinder never(false), always(true);
  activeInterestingMoveFinder = &never;
  PlayoutSettings::use25BlocksForGP = 100;
  move(g, 987654321);
  EXPECT_EQ(never.calls, 0); // use25BlocksForGP 100 skips the filter
  // The layouts: 8 and 24 codes, the learning vectors of 49, 56 and 24 values.
  const int layouts[][2] = {{0, 8}, {1, 24}, {10, 49}, {11, 56}, {12, 24}, {13, 56}};
  for (const auto& layout : layouts) {
    PlayoutSettings::use25BlocksForGP = layout[0];
    never.lengths.clear();
    never.calls = 0;
    move(g, 987654321);
    EXPECT_GT(never.calls, 0) << layout[0];
    EXPECT_EQ(never.lengths, std::set<size_t>({(size_t)layout[1]})) << layout[0];
  }
  // An accepting filter: the move is one of the 20 points around the last move.
  PlayoutSettings::use25BlocksForGP = 1;
  activeInterestingMoveFinder = &always;
  secondInterestingMoveFinder = &always;
  for (int seed = 0; seed < 10; seed++) {
    GoTools::srand(seed);
    EXPECT_LE(g.manhattanDistance(move(g, 987654321), g.lastPlayedMove), 3);
    EXPECT_LE(g.manhattanDistance(move(g, 987654322), g.lastPlayedMove), 3);
  }
}

// Pattern statistics of `rows` rows, all empty but row `row` (131072 entries), with the given
// counts at one pattern index.
void setStatistics(int rows, int row, int index, int seen, int success)
{
  Goban::nbSeenPattern.assign(rows, std::vector<int>());
  Goban::nbSuccessPattern.assign(rows, std::vector<int>());
  Goban::nbSeenPattern[row].assign(131072, 0);
  Goban::nbSuccessPattern[row].assign(131072, 0);
  Goban::nbSeenPattern[row][index] = seen;
  Goban::nbSuccessPattern[row][index] = success;
}

TEST(PatternStatistics, SuccessRatesAndCounting)
{
  LearningSettingsScope scope;
  Goban g = emptyBoard(9);
  const Location p = at(g, 4, 4), edge = at(g, 0, 4);
  const int index = g.patternRepresentation(p);
  // No tables: no entry for any point.
  EXPECT_EQ(g.successForLocation(p), -1);
  g.countPatternOccurrence(p, index, true); // nothing to count in
  EXPECT_TRUE(Goban::nbSeenPattern.empty());
  struct Case {
    int seen, success;
    double rate;
  };
  for (const Case& c : {Case{9, 9, -1}, Case{10, 5, 0.5}, Case{0, 0, -1}, Case{40, 30, 0.75}}) {
    setStatistics(121, p, index, c.seen, c.success);
    EXPECT_EQ(g.successForLocation(p), c.rate) << c.seen << "/" << c.success;
  }
  // Rows too few for the point's class: no entry.
  setStatistics(10, 0, index, 20, 20);
  EXPECT_EQ(g.successForLocation(p), -1);
  g.countPatternOccurrence(p, index, true);
  g.countPatternOccurrence(p, 131072, true);
  EXPECT_EQ(Goban::nbSeenPattern[0][index], 20);
  // useGlobalPatterns 1: one row for the board; 2: the first line reads row 1.
  PlayoutSettings::useGlobalPatterns = 1;
  EXPECT_EQ(g.successForLocation(p), 1.0);
  PlayoutSettings::useGlobalPatterns = 2;
  EXPECT_EQ(g.successForLocation(p), 1.0);
  EXPECT_EQ(g.patternLocationClass(edge), 1);
  g.countPatternOccurrence(edge, 7, true); // row 1 has no entries yet
  Goban::nbSeenPattern[1].assign(131072, 0);
  Goban::nbSuccessPattern[1].assign(131072, 0);
  g.countPatternOccurrence(edge, 7, true);
  g.countPatternOccurrence(edge, 7, false);
  EXPECT_EQ(Goban::nbSeenPattern[1][7], 2);
  EXPECT_EQ(Goban::nbSuccessPattern[1][7], 1);
}

TEST(LearningPolicies, LearnedSuccessAddsANeighbourOfTheLastMove)
{
  LearningSettingsScope scope;
  Goban g = quietLastMove(emptyRows);
  const Location p = at(g, 5, 6);
  // Without statistics the policy plays like its fallback and ends normally.
  for (int seed = 0; seed < 10; seed++) {
    GoTools::srand(seed);
    const Location m = move(g, 123456789);
    EXPECT_TRUE(m == 0 || g.isLegal(m));
  }
  // With statistics: p's pattern has succeeded 20 times in 20, so p is the only candidate.
  setStatistics(121, p, g.patternRepresentation(p), 20, 20);
  for (int seed = 0; seed < 10; seed++) {
    GoTools::srand(seed);
    EXPECT_EQ(move(g, 123456789), p) << seed;
  }
}

TEST(LearningPolicies, FallbackMovesOfSucceedingPatternsAreRedrawn)
{
  // Threshold 1.0: no neighbour of the last move is a candidate, every move is a fallback draw.
  // Interior patterns always succeed (rate 1, so 3 > u: redrawn); first-line patterns were never
  // seen (rate -1: kept). About 32 of the 80 empty points lie on the first line, so r draws end
  // on the first line with probability 1 - 0.6^r; the draw before them only tells pass from play.
  LearningSettingsScope scope;
  const Goban g = quietLastMove(emptyRows);
  PlayoutSettings::successThresholdForInterestingMoves = 1.0;
  PlayoutSettings::useGlobalPatterns = 1;
  Goban::nbSeenPattern.assign(1, std::vector<int>(131072, 20));
  Goban::nbSuccessPattern.assign(1, std::vector<int>(131072, 20));
  auto onFirstLine = [&](Location m) {
    return g.row(m) == 0 || g.row(m) == 8 || g.column(m) == 0 || g.column(m) == 8;
  };
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      if (onFirstLine(at(g, r, c))) {
        const int code = g.patternRepresentation(at(g, r, c));
        Goban::nbSeenPattern[0][code] = Goban::nbSuccessPattern[0][code] = 0;
      }
  ASSERT_EQ(g.successForLocation(at(g, 4, 4)), 1.0);
  ASSERT_EQ(g.successForLocation(at(g, 0, 4)), -1.0);

  struct Case
  {
    int retries;
    double firstLine; // expected share of first-line answers
  };
  const Case cases[] = {{0, 0.4}, {1, 0.4}, {3, 1 - 0.6 * 0.6 * 0.6}, {30, 1.0}};
  const int draws = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.retries);
    PlayoutSettings::retryForNonInterestingMoves = c.retries;
    GoTools::srand(5);
    int firstLine = 0;
    for (int i = 0; i < draws; i++) {
      const Location m = move(g, 123456789);
      ASSERT_TRUE(m != 0 && g.isLegal(m)) << m;
      firstLine += onFirstLine(m);
    }
    if (c.firstLine == 1.0)
      EXPECT_EQ(firstLine, draws);
    else
      EXPECT_NEAR(double(firstLine) / draws, c.firstLine, 0.08);
  }
}

TEST(LearningPolicies, JoiningPointOfTwoStringsOfFourStones)
{
  LearningSettingsScope scope;
  Goban joined = quietLastMove({". . . . . . . . .",
                                ". . . . . . . . .",
                                ". X X . X X . . .",
                                ". . . . . . . . .",
                                ". . . . . . . . .",
                                ". . . . . . . . .",
                                ". . . . . . . . .",
                                ". . . . . . . . .",
                                ". . . . . . . . ."});
  for (int seed = 0; seed < 5; seed++) {
    GoTools::srand(seed);
    EXPECT_EQ(move(joined, 20154459), at(joined, 2, 3));
  }
  // Strings of two and one stones do not qualify: the joining step finds nothing.
  Goban three = quietLastMove({". . . . . . . . .",
                               ". . . . . . . . .",
                               ". X X . X . . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . .",
                               ". . . . . . . . ."});
  move(three, 20154459);
  EXPECT_EQ(three.interestingMoves.size(), 0);
}

TEST(LearningPolicies, CloseLibertiesDraw)
{
  LearningSettingsScope scope;
  Zelk::updateCloseLiberties = 1;
  Goban g = fromDiagram({". . . . .", ". X . O .", ". . . . .", ". . . . .", ". . . . ."}, BLACK);
  // Without a last move the policy goes straight to the close liberties: an empty list passes.
  g.closeLiberties.clear();
  EXPECT_EQ(move(g, 20154458), 0);
  // Points that are all useless (here occupied) give a pass and stay in the list.
  const std::vector<Location> occupied = {at(g, 1, 1), at(g, 1, 3)};
  for (Location p : occupied)
    g.closeLiberties.push_back(p);
  GoTools::srand(1);
  EXPECT_EQ(move(g, 20154458), 0);
  std::multiset<Location> after(g.closeLiberties.data, g.closeLiberties.data + g.closeLiberties.size());
  EXPECT_EQ(after, std::multiset<Location>(occupied.begin(), occupied.end()));
  // A useful point is chosen; the list keeps it unless the move will be played.
  g.closeLiberties.push_back(at(g, 3, 3));
  LocationList* list = nullptr;
  EXPECT_EQ(g.randomOutOneMove(20154458, list, 4, false), at(g, 3, 3));
  EXPECT_EQ(g.closeLiberties.size(), 3);
  EXPECT_EQ(g.randomOutOneMove(20154458, list, 4, true), at(g, 3, 3));
  EXPECT_EQ(g.closeLiberties.size(), 2);
  // removeCloseLiberty ignores an absent point.
  g.removeCloseLiberty(at(g, 4, 4));
  EXPECT_EQ(g.closeLiberties.size(), 2);
}

TEST(LearningPolicies, EmptySmallPatternStorePlaysLike2015445)
{
  for (int size : {9, 13}) {
    std::vector<Location> games[2];
    const int modes[2] = {2015445, 201544500};
    for (int i = 0; i < 2; i++) {
      GoTools::srand(size);
      Goban board = emptyBoard(size);
      for (int turn = 0; turn < size * size; turn++)
        games[i].push_back(board.playOneRandomMove(modes[i], 4));
    }
    EXPECT_EQ(games[0], games[1]) << size;
  }
}

TEST(OpeningPolicies, RandomOpeningMoves)
{
  // No last move: the first step's fallback move.
  Goban empty = emptyBoard(9);
  for (int seed = 0; seed < 5; seed++) {
    GoTools::srand(seed);
    const Location m = move(empty, 10000);
    GoTools::srand(seed);
    LocationList* list = nullptr;
    EXPECT_EQ(m, empty.randomOutOneNotUselessAvoidingSelfAtari(list, 4));
  }
  // Strings on the board and no shape next to the last move: of 1000 draws, one farthest from
  // every string (and from the edges). 1000 draws over 79 points reach every point, so the answer
  // is a point of greatest distance, and over many calls each of the tied points comes up.
  Goban g = quietLastMove({". . . . . . . . .",
                           ". X . . . . . . .",
                           ". . . . . . . . .",
                           ". . . . . . . . .",
                           ". . . . . . . . .",
                           ". . . . . . . . .",
                           ". . . . . . . . .",
                           ". . . . . . . . .",
                           ". . . . . . . . ."});
  double farthest = -10;
  std::set<Location> farthestPoints;
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) {
      const Location p = at(g, r, c);
      if (!g.isLegal(p))
        continue;
      const double d = g.distanceToNearestString(p);
      if (d > farthest)
        farthestPoints.clear();
      if (d >= farthest) {
        farthest = d;
        farthestPoints.insert(p);
      }
    }
  ASSERT_GT(farthestPoints.size(), 1u);
  std::set<Location> chosen;
  for (int seed = 0; seed < 60; seed++) {
    GoTools::srand(seed);
    const Location m = move(g, 10000);
    EXPECT_EQ(g.distanceToNearestString(m), farthest) << "seed " << seed << " chose " << m;
    chosen.insert(m);
  }
  EXPECT_EQ(chosen, farthestPoints);
}

TEST(OpeningPolicies, BestMeanLibertiesPerString)
{
  // Empty 5x5: an interior point gives its stone four liberties; any of the nine may be drawn.
  Goban g = emptyBoard(5);
  std::set<Location> drawn;
  for (int seed = 0; seed < 40; seed++) {
    GoTools::srand(seed);
    const Location m = move(g, 1000);
    EXPECT_TRUE(g.row(m) >= 1 && g.row(m) <= 3 && g.column(m) >= 1 && g.column(m) <= 3) << m;
    drawn.insert(m);
  }
  EXPECT_GT(drawn.size(), 1u);
  // Empty 3x3: the centre alone is best, and the draw among one candidate still uses a number.
  Goban small = emptyBoard(3);
  GoTools::srand(11);
  EXPECT_EQ(move(small, 1000), at(small, 1, 1));
  const int next = GoTools::zelkRand(1000);
  GoTools::srand(11);
  GoTools::zelkRand(1);
  EXPECT_EQ(GoTools::zelkRand(1000), next);
  // Previewing a capture: the captured stones' points count as liberties.
  Goban capture = fromDiagram({". X O", ". X O", ". X ."}, BLACK);
  int dL = 0, dN = 0;
  ASSERT_TRUE(capture.previewStringStatistics(at(capture, 2, 2), dL, dN));
  EXPECT_EQ(dL, 2 - 1); // joins one friendly string, captures two stones, no new empty neighbour
  EXPECT_EQ(dN, 0);
}

TEST(PlayoutModes, TheSettingsInForceDecideWhichModesCanBePlayed)
{
  LearningSettingsScope scope;
  CountingFinder finder(true);
  struct Case {
    const char* settings;
    int mode;
    bool usable;
  };
  auto apply = [&](const std::string& settings) {
    PlayoutSettings::useLibertiesForGP = settings.find("noLiberties") == std::string::npos;
    PlayoutSettings::use25BlocksForGP = settings.find("blocks100") != std::string::npos ? 100 : 1;
    Zelk::updateCloseLiberties = settings.find("closeLiberties") != std::string::npos;
    activeInterestingMoveFinder = settings.find("finder") != std::string::npos ? &finder : nullptr;
  };
  const Case cases[] = {
      {"", 1000, true},         {"", 10000, true},           {"", 44987, true},
      {"", 44999, true},        {"", 20154459, true},        {"", 123456789, true},
      {"", 201544500, true},    {"", 2015445, true},         {"", 201, false},
      {"", 202, false},         {"", 20154458, false},       {"closeLiberties", 20154458, true},
      {"", -1, true},           {"", -33, true},             {"noLiberties", -33, true},
      {"", -34, false},         {"", -1000, false},          {"", -1001, false},
      {"noLiberties", -1001, true}, {"noLiberties", -1007, true}, {"noLiberties", -1008, false},
      {"", -2147483647 - 1, false}, {"", 987654321, false},  {"blocks100", 987654321, true},
      {"finder", 987654321, true},  {"finder", 987654322, false}, {"blocks100", 987654322, false},
  };
  for (const Case& c : cases) {
    apply(c.settings);
    EXPECT_EQ(Goban::isPlayoutModeUsable(c.mode), c.usable) << c.mode << " under '" << c.settings << "'";
    if (!c.usable) {
      EXPECT_NE(Goban::playoutModeRefusal(c.mode), nullptr);
    }
  }
}

} // namespace
} // namespace learningpolicies_test

} // namespace Zelk
