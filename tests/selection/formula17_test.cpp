// Tree policy formula 17: values of children and of locations without child, the pass rule, the
// cached choice, the n-best list and its countdown.
#include <cmath>

#include "selection_helpers.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace formula17_test {

namespace {

class Formula17Test : public SelectionTest {
protected:
  // Every test starts on 9x9 because the capacity test below switches the size to 5, and a later
  // test must not inherit that.
  void SetUp() override { useSize(9); }
  // The counter is static and starts at 1000, so no two nodes built anywhere in this file share an
  // id, even across tests.
  unsigned nextId() { return ++id; }
  // A 9x9 node with n visits.
  GobanNode* node9(int n)
  {
    GobanNode* node = fullNode(nextId(), 9);
    node->setNumberOfSimulation(n);
    return node;
  }
  // The choice writes the value it computed for each location into worker 0's first history
  // buffer. The tests pass thread 0 and read candidate values here after a choice, for example
  // 1000 for an untried location.
  static const double* scratch(const MoveSelectorGlobal& s) { return s.threadState(0).valuesForHistoryOfUpdatedNodes[0].data(); }
  inline static unsigned id = 1000;
};

const int W = 9;

} // namespace

TEST_F(Formula17Test, ValuesOnFixedStatistics)
{
  // bias 0.0125, so 4 b^2 = 0.000625.
  struct Case {
    const char* name;
    bool withChild;
    Location loc;
    int nc;
    double sc, na, aw, expected;
  };
  const Location l = at(4, 4, W);
  // Worked first case: the tree rate for the side choosing is 1 - 4/10 = 0.6 and the AMAF rate is
  // 14/20 = 0.7. With beta 0.6639 the value is 0.6 + 0.6639 * (0.7 - 0.6) = 0.66639. In the
  // clamped case, 1 - 5/4 = -0.25 is raised to 0. An AMAF count below 0.5 without a child gives
  // the untried value 1000.
  const Case cases[] = {
      {"mixed rates", true, l, 10, 4, 20, 14, 0.666390},
      {"AMAF count below 0.5 counts as one game", true, l, 10, 4, 0.2, 0, 0.9091430 * 0.6},
      {"tree rate clamped to 0", true, l, 4, 5, 0, 0, 0.0},
      {"unvisited child", true, l, 0, 0, 20, 14, 0.0},
      {"pass child: tree rate alone", true, PASSMOVE, 10, 3, 20, 20, 0.7},
      {"no child, AMAF rate", false, l, 0, 0, 8, 2, 0.25},
      {"no child, AMAF count below 0.5", false, l, 0, 0, 0.4, 0.2, 1000},
  };
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GobanNode* node = node9(30);
    setAmaf(node, c.loc, c.aw, c.na);
    double v;
    if (c.withChild) {
      addChild(node, c.loc, c.nc, c.sc, nextId());
      // The node has only the one child just added, so child index 0 is the child at c.loc.
      v = s->greedyValueForMoveWithChild(node, goban, 0, 0.000625, 0, nullptr, 0, -1);
    } else {
      v = s->greedyValueForMoveWithoutChild(node, goban, c.loc, 4, 4, 0.000625, 0, nullptr, 0, -1);
    }
    EXPECT_NEAR(v, c.expected, 1e-6);
  }
  // The RAVE weight of the first case.
  EXPECT_NEAR(s->computeBeta(0.7, 20, 0.6, 10), 0.663900, 1e-6);
}

TEST_F(Formula17Test, UntriedLocationsFirstLowestLocationWins)
{
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  GobanNode* node = node9(40);
  const Location visited = at(0, 0, W), a = at(2, 5, W), b = at(6, 1, W);
  addChild(node, visited, 30, 3, nextId()); // 0.9 for the side choosing here
  setAmaf(node, visited, 20, 20);
  setAmaf(node, b, 0.5, 0.2);
  setAmaf(node, a, 0.5, 0.2);
  // The index starts at a non-result value so the test proves the choice overwrites it: -1 means
  // the chosen location has no child.
  int childIndex = 7;
  // Both a and b have AMAF counts below 0.5, so both are worth 1000 and beat the visited child's
  // 0.9. The tie goes to a, the lower location (row 2 before row 6).
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), a);
  EXPECT_EQ(childIndex, -1);
  EXPECT_EQ(scratch(*s)[b], 1000);
  EXPECT_TRUE(node->upToDate.load());
}

TEST_F(Formula17Test, PassWhenEveryValueIsBelowOneThousandth)
{
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  {
    SCOPED_TRACE("weak moves only");
    GobanNode* node = node9(20);
    // The AMAF rate is 0.0005/1 and the child's rate is 1 - 9.995/10 = 0.0005. Both are under
    // 0.001, so pass wins.
    setAmaf(node, at(3, 3, W), 0.0005, 1);
    addChild(node, at(5, 5, W), 10, 9.995, nextId()); // 0.0005
    int childIndex = 3;
    EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), PASSMOVE);
    EXPECT_EQ(childIndex, -1);
  }
  {
    SCOPED_TRACE("new node without AMAF wins: pass is the only n-best entry");
    // A node without visits or AMAF data has no candidate above pass's value of 0.001, so the
    // n-best list holds pass alone.
    GobanNode* node = node9(0);
    int childIndex = 3;
    EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), PASSMOVE);
    EXPECT_EQ(childIndex, -1);
    ASSERT_EQ(node->nBestCount(), 1);
    EXPECT_EQ(node->nBestMove(0), PASSMOVE);
    EXPECT_EQ(node->nBestIndex(0), -1);
    EXPECT_NEAR(node->nBestValue(0), 0.001, 1e-7);
  }
}

TEST_F(Formula17Test, ChildWithoutVisitIsValuedAsLocation)
{
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  GobanNode* node = node9(10);
  const Location l = at(4, 4, W);
  // The child has zero visits, so it is valued like a location without a child (AMAF 3/4 = 0.75)
  // and reported with index -1.
  addChild(node, l, 0, 0, nextId());
  setAmaf(node, l, 3, 4); // 0.75
  int childIndex = 5;
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), l);
  EXPECT_EQ(childIndex, -1);
  ASSERT_EQ(node->nBestCount(), 1);
  EXPECT_EQ(node->nBestIndex(0), -1);
}

TEST_F(Formula17Test, CachedChoiceIsReplayedUntilABackUp)
{
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  GobanNode* node = node9(15);
  const Location a = at(1, 1, W), b = at(7, 7, W);
  // Child a's rate is 1 - 1/5 = 0.8, which beats b's AMAF 1/2 = 0.5.
  addChild(node, a, 5, 1, nextId()); // 0.8 with no AMAF games
  setAmaf(node, b, 1, 2);            // 0.5
  int first = -2, second = -2;
  EXPECT_EQ(s->selectOneMove17New(node, goban, first, 0), a);
  const int countDown = node->countDown.load();
  // While upToDate stays set, the second choice replays a without re-valuing and leaves the
  // countdown untouched. Only clearing the flag lets b's new 1.0 win.
  setAmaf(node, b, 2, 2); // now worth 1.0, but no back-up cleared the flag
  EXPECT_EQ(s->selectOneMove17New(node, goban, second, 0), a);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(node->countDown.load(), countDown);
  node->upToDate.store(false); // a back-up passed
  EXPECT_EQ(s->selectOneMove17New(node, goban, second, 0), b);
}

TEST_F(Formula17Test, CountDownProtocol)
{
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  GobanNode* node = node9(15);
  const Location a = at(2, 2, W), late = at(6, 6, W);
  setAmaf(node, a, 6, 10); // 0.6
  int childIndex;
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), a);
  // The list is filled on a full valuation, and the countdown is int(sqrt(15)) + 1 = 4.
  EXPECT_EQ(node->countDown.load(), 4); // int(1 * sqrt(15)) + 1
  // A better move appears outside the list: the next four choices re-value the list only.
  setAmaf(node, late, 9, 10);
  // Each of these choices re-values only the n-best list and decrements the countdown, so `late`
  // (0.9), outside the list, stays unseen until the countdown runs out.
  for (int i = 0; i < 4; i++) {
    node->upToDate.store(false);
    EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), a) << "choice " << i;
    EXPECT_EQ(node->countDown.load(), 3 - i);
  }
  node->upToDate.store(false);
  // With the countdown spent, a full scan finds `late` and resets the countdown to 4.
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), late);
  EXPECT_EQ(node->countDown.load(), 4);
}

TEST_F(Formula17Test, NBestReevaluationKeepsTheEarlierOfEqualEntries)
{
  const auto s = SelectorSettings{}.make();
  const Goban goban(9, 9);
  GobanNode* node = node9(15);
  const Location a = at(2, 2, W), b = at(3, 3, W);
  setAmaf(node, a, 5, 10);
  setAmaf(node, b, 6, 10);
  int childIndex;
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), b);
  // After b drops from 0.6 to 0.5 it ties with a, and the re-valuation keeps the earlier entry.
  // This is a list-only choice, so the countdown goes from 4 to 3.
  setAmaf(node, b, 5, 10); // a and b equal now; a entered the list first
  node->upToDate.store(false);
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), a);
  EXPECT_EQ(node->countDown.load(), 3);
}

TEST_F(Formula17Test, NBestCapacityStaysBelowTheBoardHeight)
{
  // "boardsize 5" with nBestSize 6: the list holds 4 entries and play goes on.
  useSize(5);
  const auto s = SelectorSettings{}.make();
  const Goban goban(5, 5);
  GobanNode* node = fullNode(nextId(), 5);
  node->setNumberOfSimulation(9);
  for (int c = 0; c < 5; c++) {
    // The bottom row is valued 0.6 to 0.64 and beats the top row's 0.1 to 0.5, so (4,4) at 0.64 is
    // the best.
    setAmaf(node, at(0, c, 5), 1 + c, 10);
    setAmaf(node, at(4, c, 5), 6 + 0.1 * c, 10);
  }
  int childIndex;
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), at(4, 4, 5));
  // The list is capped below the board height of 5, so it holds 4 entries even though its
  // configured size is larger.
  EXPECT_EQ(node->nBestCount(), 4);
  node->upToDate.store(false);
  EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), at(4, 4, 5));
}

TEST_F(Formula17Test, PriorWeightOfAnUnvisitedNodeIsThatOfOneVisit)
{
  SelectorSettings settings;
  settings.coefInterestingMoves = 0.5;
  settings.minInterestingMoves = 0.01;
  const auto s = settings.make();
  const Goban goban(9, 9);
  FastBoard::initiateBoardForThread(goban);
  const Location a = at(4, 4, W);
  double values[2];
  // Visit counts 0 and 1 must give the same prior weight; the value is checked to be finite and
  // equal for both.
  for (int n = 0; n < 2; n++) {
    GobanNode* node = node9(n);
    setAmaf(node, a, 4, 10);
    int childIndex;
    EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), a);
    values[n] = scratch(*s)[a];
    EXPECT_TRUE(std::isfinite(values[n]));
  }
  EXPECT_DOUBLE_EQ(values[0], values[1]);
  // An empty board's centre is no pattern move: prior score 0, so 0.4 + 0.5 * 0 + 0.01.
  EXPECT_NEAR(values[1], 0.41, 1e-6);
}

// k = 0.5 * 100^-0.5 = 0.05. A limit equal to k keeps the prior term, while a limit of 0.06 drops
// it, leaving only the AMAF rate 4/10 = 0.4.
TEST_F(Formula17Test, PriorWeightBelowItsLimitCountsAsZero)
{
  // 100 visits, coefficient 0.5, power 0.5: k = 0.05. The centre of an empty board scores 0, so a
  // live prior term is just minInterestingMoves.
  struct Case {
    const char* name;
    double limit;
    double expected;
  };
  const Case cases[] = {
      {"no limit", 0.0, 0.4 + 0.01},
      {"limit reached exactly", 0.05, 0.4 + 0.01},
      {"limit above the weight", 0.06, 0.4},
  };
  const Goban goban(9, 9);
  FastBoard::initiateBoardForThread(goban);
  const Location a = at(4, 4, W);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectorSettings settings;
    settings.coefInterestingMoves = 0.5;
    settings.minInterestingMoves = 0.01;
    settings.limitInterestingMoveCoef = c.limit;
    const auto s = settings.make();
    GobanNode* node = node9(100);
    setAmaf(node, a, 4, 10);
    int childIndex;
    EXPECT_EQ(s->selectOneMove17New(node, goban, childIndex, 0), a);
    EXPECT_NEAR(scratch(*s)[a], c.expected, 1e-9);
  }
}

TEST_F(Formula17Test, HardLocalFirstKeepsYoungNodesNearTheNodesLastMove)
{
  // hardLocalFirst 16 at 4 visits on 9x9: distance at most int(sqrt(4) * 9 / sqrt(16) + 1) = 5
  // from the node's last move. On the asynchronous descent the goban handed in is the root; the
  // node's position is the worker's fast board.
  SelectorSettings settings;
  settings.hardLocalFirst = 16;
  const auto s = settings.make();
  Goban centreMove(9, 9);
  centreMove.playMoveOnGoban(at(4, 4, W));
  Goban cornerMove(9, 9);
  cornerMove.playMoveOnGoban(at(0, 2, W));
  const Goban noMove(9, 9);
  struct Case {
    const char* name;
    const Goban* root;
    const Goban* nodePosition;
    int visits;
    int row, column;
    double expected;
  };
  // The AMAF rate is 2/8 = 0.25, and -1 marks an excluded location. (0,3) lies 4 + 1 = 5 from the
  // centre and (0,2) lies 6. At 16 visits the bound is int(4 * 9 / 4 + 1) = 10. The last case
  // shows that the root's goban does not supply the last move.
  const Case cases[] = {
      {"distance 5 passes", &noMove, &centreMove, 4, 0, 3, 0.25},
      {"distance 6 is excluded", &noMove, &centreMove, 4, 0, 2, -1},
      {"old enough node", &noMove, &centreMove, 16, 0, 2, 0.25},
      {"no last move at the node", &noMove, &noMove, 4, 0, 2, 0.25},
      {"the root's last move is not the centre", &cornerMove, &centreMove, 4, 0, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The node's last move is read from this thread's fast board, so it is set to the case's
    // position before valuing.
    FastBoard::initiateBoardForThread(*c.nodePosition);
    GobanNode* node = node9(c.visits);
    const Location loc = at(c.row, c.column, W);
    setAmaf(node, loc, 2, 8);
    EXPECT_DOUBLE_EQ(s->greedyValueForMoveWithoutChild(node, *c.root, loc, c.row, c.column, 0.000625, 0, nullptr, 0,
                                                       -1),
                     c.expected);
  }
  // This restores the empty position so that later tests on this thread do not see the centre
  // stone.
  FastBoard::initiateBoardForThread(noMove);
}

} // namespace formula17_test
