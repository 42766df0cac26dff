// The other tree-policy formulas of MoveSelectorGlobal on nodes with hand-set statistics: the
// urgency formulas of the classic descent, descent formulas 15 and 16, the free-move list, the
// bonus maps of the statistics rows, and the widening of node bitmaps.
#include <cmath>
#include <string>
#include <vector>

#include "foundations/gotools_zk.h"
#include "selection_helpers.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace urgencyformulas_test {

namespace {

const int W = 9;
// The fixture's locations: children A, B, C; points without child D, E.
const Location A = at(2, 2, W), B = at(4, 4, W), C = at(6, 6, W), D = at(1, 7, W), E = at(7, 1, W);
const Location lastMove = at(8, 8, W);

class UrgencyFormulasTest : public SelectionTest {
protected:
  void SetUp() override
  {
    useSize(9);
    withLastMove.lastPlayedMove = lastMove;
  }
  unsigned nextId() { return ++id; }
  GobanNode* node9(int n)
  {
    GobanNode* node = fullNode(nextId(), 9);
    node->setNumberOfSimulation(n);
    return node;
  }
  // 40 visits. Children A (10 visits, tree rate 0.6, AMAF 14/20), B (20, 0.7, 18/30) and
  // C (5, 0.2, 3/10); points without child D (AMAF 6/8) and E (1/4).
  GobanNode* fixture(bool withPoints = true)
  {
    GobanNode* node = node9(40);
    addChild(node, A, 10, 4, nextId());
    addChild(node, B, 20, 6, nextId());
    addChild(node, C, 5, 4, nextId());
    setAmaf(node, A, 14, 20);
    setAmaf(node, B, 18, 30);
    setAmaf(node, C, 3, 10);
    if (withPoints) {
      setAmaf(node, D, 6, 8);
      setAmaf(node, E, 1, 4);
    }
    return node;
  }
  // A classic-descent policy running numUpdateFormulaeMoveSelector N.
  static std::unique_ptr<MoveSelectorGlobal> classic(int N)
  {
    auto s = SelectorSettings{}.make();
    s->useNewTrainOneGame = 0;
    s->numUpdateFormulaeMoveSelector = N;
    return s;
  }
  // The values array the calling thread last filled.
  static const double* values(const MoveSelectorGlobal& s)
  {
    const auto& state = s.threadState(ThreadsManagement::getNumThread());
    return state.valuesForHistoryOfUpdatedNodes[state.lastKForHistoryOfUpdatedNodes].data();
  }
  static const double* scratch(const MoveSelectorGlobal& s)
  {
    return s.threadState(ThreadsManagement::getNumThread()).valuesForHistoryOfUpdatedNodes[0].data();
  }
  Goban withLastMove{9, 9};
  inline static unsigned id = 70000;
};

} // namespace

TEST_F(UrgencyFormulasTest, ValuesAndChoicesOnTheFixture)
{
  // bias 0.0125, delta 0.1, p2 1, maxDepth 1, territoriesLimit 0.2, no prior term; S = 72.
  struct Case {
    int N;
    double pass, a, b, c, d, e;
  };
  const Case cases[] = {
      {16, 0.3, 0.666390, 0.640447, 0.266528, 0.75, 0.25},        // 12: RAVE
      {10, 0.3, 0.666390, 0.640447, 0.266528, 0.75, 0.25},        // 6: without prior, as 12
      {20, 0.3, 0.666649, 0.640028, 0.266658, 0.75, 0.25},        // 16: bias * (1 - 0.75)
      {17, 0.3, 0.666155, 0.640321, 0.266328, 0.748123, 0.248756}, // 13: inverse-variance mix
      {15, 21.82, 20.346696, 20.294286, 20.103753, 22.225, 21.775}, // 11: pulled toward pb 0.5
      {11, 0.3, 0.961222, 0.933738, 0.704376, 1.210578, 0.901356}, // 7
      {12, 0.3, 0.844027, 0.777383, 0.517492, 1.093457, 0.735721}, // 8
      {13, 0.3, 0.894977, 0.818688, 0.589672, 1.076981, 0.712421}, // 9
      {14, 0.3, 0.843750, 0.777829, 0.517353, 1.076981, 0.712421}, // 10
      {18, 0.3, 0.677819, 0.709603, 0.282685, 0.766349, 0.273121}, // 14: E = 0.2 * (1 - 0.75)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.N);
    const auto s = classic(c.N);
    GobanNode* node = fixture();
    EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), D);
    const double* v = values(*s);
    EXPECT_NEAR(v[0], c.pass, 1e-5);
    EXPECT_NEAR(v[A], c.a, 1e-5);
    EXPECT_NEAR(v[B], c.b, 1e-5);
    EXPECT_NEAR(v[C], c.c, 1e-5);
    EXPECT_NEAR(v[D], c.d, 1e-5);
    EXPECT_NEAR(v[E], c.e, 1e-5);
    EXPECT_EQ(v[at(0, 0, W)], 0); // no AMAF wins: not a candidate
    EXPECT_TRUE(node->upToDate.load());
  }
}

TEST_F(UrgencyFormulasTest, ValuesAreReusedWhileTheNodeIsUpToDate)
{
  const auto s = classic(16);
  GobanNode* node = fixture();
  ASSERT_EQ(s->selectOneMove(node, withLastMove, 0), D);
  setAmaf(node, D, 0, 8); // D would now be worth nothing
  EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), D);
  node->upToDate.store(false); // a back-up went through the node
  EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), A);
}

TEST_F(UrgencyFormulasTest, FormulaSixteenRecomputesAtEveryChoice)
{
  const auto s = classic(20);
  GobanNode* node = fixture();
  ASSERT_EQ(s->selectOneMove(node, withLastMove, 0), D);
  setAmaf(node, D, 0, 8);
  EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), A);
}

TEST_F(UrgencyFormulasTest, PassValueAfterAPass)
{
  // Only child C, worth 0.2665: below formula 12's pass value 0.3, above the others' 0.001 after a pass.
  const Goban afterPass(9, 9);
  struct Case {
    int N;
    const Goban* goban;
    Location expected;
  };
  const Case cases[] = {{16, &afterPass, PASSMOVE}, {10, &afterPass, C}, {17, &afterPass, C},
                        {10, &withLastMove, PASSMOVE}, {20, &afterPass, C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.N);
    const auto s = classic(c.N);
    GobanNode* node = node9(40);
    addChild(node, C, 5, 4, nextId());
    setAmaf(node, C, 3, 10);
    EXPECT_EQ(s->selectOneMove(node, *c.goban, 0), c.expected);
  }
}

TEST_F(UrgencyFormulasTest, EqualValuesLowerLocationOrFirstMet)
{
  // Children B and then A with the same statistics: formula 12 takes the lower location, formula
  // 13 the child met first.
  for (const int N : {16, 17}) {
    SCOPED_TRACE(N);
    const auto s = classic(N);
    GobanNode* node = node9(40);
    for (const Location loc : {B, A}) {
      addChild(node, loc, 8, 2, nextId());
      setAmaf(node, loc, 6, 8);
    }
    EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), N == 16 ? A : B);
  }
}

TEST_F(UrgencyFormulasTest, FormulaElevenKeepsItsBestPlainValue)
{
  const auto s = classic(15);
  GobanNode* node = fixture();
  s->selectOneMove(node, withLastMove, 0);
  EXPECT_FLOAT_EQ(node->nodeUrgency().load(3), 0.75f);
  EXPECT_EQ(int(node->nodeUrgency().load(4)), D);
  // The next computation pulls toward 0.75: pass value 0.1 * 40 + 0.9 * (39 * 0.75 + 0.3).
  node->upToDate.store(false);
  s->selectOneMove(node, withLastMove, 0);
  EXPECT_NEAR(values(*s)[0], 4 + 0.9 * (39 * 0.75 + 0.3), 1e-5);
  // At the root with avoidDeltaForRoot, plain values.
  s->avoidDeltaForRoot = 1;
  GobanNode* root = fixture();
  s->selectOneMove(root, withLastMove, 0);
  EXPECT_NEAR(values(*s)[0], 0.3, 1e-9);
  EXPECT_NEAR(values(*s)[B], 0.7, 1e-6);
}

TEST_F(UrgencyFormulasTest, DescentFormulaFifteen)
{
  struct Case {
    const char* name;
    double delta;
    int avoidDeltaForRoot;
    bool withPoints;
    Location expected;
    int childIndex;
    double value;
  };
  const Case cases[] = {
      {"the fixture: D's total 0.9 * (0.75 + 20) + 0.1 * 41", 0.1, 0, true, D, -1, 22.775},
      {"delta favours the child of fewest visits", 0.5, 0, false, C, 2, 21.994317},
      {"plain values at the root with avoidDeltaForRoot", 0.5, 1, false, B, 1, 0.7},
      {"delta 0: plain values shifted by n / 2", 0.0, 0, false, B, 1, 20.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = SelectorSettings{}.make();
    s->numUpdateFormulaeMoveSelector = 15;
    s->delta = c.delta;
    s->avoidDeltaForRoot = c.avoidDeltaForRoot;
    GobanNode* node = fixture(c.withPoints);
    int childIndex = 7;
    EXPECT_EQ(s->selectOneMoveNew(node, withLastMove, childIndex, 0), c.expected);
    EXPECT_EQ(childIndex, c.childIndex);
    EXPECT_NEAR(scratch(*s)[c.expected], c.value, 1e-5);
    EXPECT_FLOAT_EQ(node->nodeUrgency().load(3), c.withPoints ? 0.75f : 0.7f); // best plain value
    EXPECT_EQ(GobanNode::nextMoveOfInfo(node->nextInfo.load()), c.expected);
  }
}

TEST_F(UrgencyFormulasTest, DescentFormulaFifteenAcceptsAChildForEveryPoint)
{
  auto s = SelectorSettings{}.make();
  s->numUpdateFormulaeMoveSelector = 15;
  GobanNode* node = fixture();
  node->nextInfo.store(GobanNode::getNextInfo(D, 81)); // index height * width: the 82nd child
  node->upToDate.store(false);
  int childIndex = 0;
  EXPECT_EQ(s->selectOneMoveNew(node, withLastMove, childIndex, 0), D);
}

TEST_F(UrgencyFormulasTest, DescentFormulaSixteenIsSeventeenWithoutItsList)
{
  auto sixteen = SelectorSettings{}.make();
  sixteen->numUpdateFormulaeMoveSelector = 16;
  const auto seventeen = SelectorSettings{}.make();
  GobanNode* node = fixture();
  GobanNode* twin = fixture();
  const int count = node->nBestCount(), countDown = node->countDown.load();
  int i16 = 7, i17 = 7;
  EXPECT_EQ(sixteen->selectOneMoveNew(node, withLastMove, i16, 0), D);
  EXPECT_EQ(seventeen->selectOneMoveNew(twin, withLastMove, i17, 0), D);
  EXPECT_EQ(i16, i17);
  EXPECT_NEAR(scratch(*sixteen)[A], 0.666390, 1e-6);
  EXPECT_EQ(node->nBestCount(), count);
  EXPECT_EQ(node->countDown.load(), countDown);
  EXPECT_NE(twin->nBestCount(), count);
}

TEST_F(UrgencyFormulasTest, FreeMoveListFollowsTheExpansions)
{
  const auto s = classic(21);
  GobanNode* node = node9(3);
  // Three untried points (AMAF count below 0.5): each worth 1000, the lowest first.
  const Location p = at(0, 4, W), q = at(3, 3, W), r = at(5, 0, W);
  for (const Location loc : {r, p, q})
    setAmaf(node, loc, 0.5, 0.2);
  ASSERT_EQ(s->selectOneMove(node, withLastMove, 0), p);
  NodeStats& stats = node->getStats();
  auto list = [&] {
    std::vector<Location> moves;
    for (int i = 1; i <= int(stats.at(0, 0)); i++)
      moves.push_back(Location(stats.at(0, i)));
    return moves;
  };
  EXPECT_EQ(list(), (std::vector<Location>{p, q, r}));
  EXPECT_EQ(int(node->nodeUrgency().load(2)), 1); // list position of p

  addChild(node, p, 1, 0, nextId()); // the descent expands p
  node->upToDate.store(false);
  EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), q);
  EXPECT_EQ(list(), (std::vector<Location>{r, q}));
  // Two children since the last computation (a re-choice): both leave the list.
  addChild(node, q, 1, 1, nextId());
  addChild(node, r, 1, 1, nextId());
  node->upToDate.store(false);
  EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), p); // p's child is worth 1 to the side choosing
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(int(node->nodeUrgency().load(2)), 0); // a child was chosen
}

TEST_F(UrgencyFormulasTest, FreeMoveListOperations)
{
  const auto s = classic(21);
  GobanNode* empty = node9(0);
  s->computeAndStoreFreePossibleMoves(empty);
  EXPECT_EQ(empty->getStats().at(0, 0), 0);

  GobanNode* node = node9(0);
  const Location a = at(0, 0, W), b = at(0, 1, W), c = at(0, 2, W);
  for (const Location loc : {a, b, c})
    setAmaf(node, loc, 1, 1);
  s->computeAndStoreFreePossibleMoves(node);
  NodeStats& stats = node->getStats();
  s->removeFreePossibleLocation(node, at(8, 8, W)); // absent: nothing
  EXPECT_EQ(stats.at(0, 0), 3);
  s->removeFreePossibleComplete(node, 1, c); // position 1 holds a: c is searched for
  ASSERT_EQ(stats.at(0, 0), 2);
  EXPECT_EQ(stats.at(0, 1), a);
  EXPECT_EQ(stats.at(0, 2), b);
  s->removeFreePossibleMove(node, 2); // the last entry
  ASSERT_EQ(stats.at(0, 0), 1);
  EXPECT_EQ(stats.at(0, 1), a);
}

namespace {

// A node of n visits holding rows rows of statistics.
GobanNode* withRows(GobanNode* node, int rows)
{
  for (int i = 0; i < rows; i++)
    node->getStats().addStat(1.0);
  return node;
}

} // namespace

TEST_F(UrgencyFormulasTest, BonusMapsFromStatisticsRows)
{
  auto s = classic(22);
  const Goban goban(9, 9);
  const Location x = B;
  std::vector<double> bonus(MoveSelectorGlobal::valuesArraySize);
  auto map = [&](void (MoveSelectorGlobal::*f)(GobanNode*, const Goban&, double*), GobanNode* node) {
    std::fill(bonus.begin(), bonus.end(), 0.0);
    (s.get()->*f)(node, goban, bonus.data());
  };

  // 18: |(0.8 - 0.3) * min(p, 1 - p)| with p = 0.5, spread over the 20 near points.
  auto rows18 = [&](GobanNode* node, float r0) {
    NodeStats& st = withRows(node, 4)->getStats();
    st.at(1, 0) = 100;
    st.at(1, x) = 50;
    st.at(0, x) = r0;
    st.at(2, x) = 15;
    st.at(3, x) = 50;
    return node;
  };
  map(&MoveSelectorGlobal::bonusMap18, rows18(node9(40), 40));
  EXPECT_NEAR(bonus[x], 0.25, 1e-6);
  for (const Location near : {x + 1, x - W - 3, x + 2 * (W + 2), x + 2 * (W + 2) + 1})
    EXPECT_NEAR(bonus[near], 0.25, 1e-6) << near;
  EXPECT_EQ(bonus[x + 3], 0);
  map(&MoveSelectorGlobal::bonusMap18, rows18(node9(40), 200)); // 1.85: clamped
  EXPECT_NEAR(bonus[x], 1, 1e-6);
  map(&MoveSelectorGlobal::bonusMap18, withRows(node9(40), 3)); // too few rows
  EXPECT_EQ(bonus[x], 0);
  {
    SCOPED_TRACE("a young node borrows its father's rows, once the father has enough visits");
    GobanNode* father = rows18(node9(31), 40);
    GobanNode* child = addChild(father, x, 3, 1, nextId());
    map(&MoveSelectorGlobal::bonusMap18, child);
    EXPECT_NEAR(bonus[x], 0.25, 1e-6);
    father->setNumberOfSimulation(30);
    map(&MoveSelectorGlobal::bonusMap18, child);
    EXPECT_EQ(bonus[x], 0);
  }

  // 19: minus row 4.
  GobanNode* five = withRows(node9(40), 5);
  five->getStats().at(4, x) = -0.5f;
  map(&MoveSelectorGlobal::bonusMap19, five);
  EXPECT_NEAR(bonus[x], 0.5, 1e-6);

  // 20: minus the correlation of result and position over four playouts.
  auto rows20 = [&](float productSum) {
    GobanNode* node = withRows(node9(40), 5);
    NodeStats& st = node->getStats();
    st.at(0, x) = 2;  // results 1, 1, 0, 0 (or 1, 0, 0, 1)
    st.at(1, x) = 10; // positions 1 to 4
    st.at(2, x) = 30;
    st.at(3, x) = productSum;
    st.at(4, x) = 4;
    return node;
  };
  map(&MoveSelectorGlobal::bonusMap20, rows20(3));
  EXPECT_NEAR(bonus[x], 0.5 / (std::sqrt(1.25 * 0.25) + 1e-5), 1e-5);
  map(&MoveSelectorGlobal::bonusMap20, rows20(5));
  EXPECT_NEAR(bonus[x], 0, 1e-5);
  map(&MoveSelectorGlobal::bonusMap20, withRows(node9(40), 4));
  EXPECT_EQ(bonus[x], 0);

  // 21: the side to move's rate against the other's, weighted by how balanced its share is.
  for (const bool whiteToPlay : {false, true}) {
    GobanNode* node = withRows(fullNode(nextId(), 9, whiteToPlay), 11);
    node->setNumberOfSimulation(40);
    NodeStats& st = node->getStats();
    st.at(3, 0) = st.at(10, 0) = 100;
    st.at(3, x) = st.at(10, x) = 50;
    st.at(2, x) = 30;
    st.at(9, x) = 20;
    map(&MoveSelectorGlobal::bonusMap21, node);
    EXPECT_NEAR(bonus[x], whiteToPlay ? -0.2 : 0.2, 1e-6);
  }
  map(&MoveSelectorGlobal::bonusMap21, withRows(node9(40), 10));
  EXPECT_EQ(bonus[x], 0);

  // The formula adds w * B, w = coefBonusAMAF * coefParam * (coefParam + n)^-coefPow.
  s = classic(23);
  s->coefBonusAMAF = 2;
  GobanNode* node = fixture();
  withRows(node, 5)->getStats().at(4, D) = -0.5f;
  EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), D);
  EXPECT_NEAR(values(*s)[D], 0.75 + 2 * 0.5 / std::sqrt(41.0), 1e-6);
  EXPECT_NEAR(values(*s)[A], 0.666390, 1e-6);
}

TEST_F(UrgencyFormulasTest, WideningFollowsTheVisits)
{
  // Last move E5 in the centre of 9x9: a new node opens its 21-point neighbourhood (the 5x5
  // square without corners); then each call, the first included, widens one orthogonal step
  // while the node's visits (coefParam 1, coefPow 1) ask for more points than it holds:
  //   21 -> 37 -> 57 -> 69 -> 77 -> 81 (the whole board).
  auto s = SelectorSettings{}.make();
  s->coefParam = 1;
  s->coefPow = 1;
  Goban goban(9, 9);
  goban.lastPlayedMove = at(4, 4, W);
  struct Case
  {
    int visits;
    std::vector<int> sizes; // after each of seven calls
  };
  const Case cases[] = {
      {0, {21, 21, 21, 21, 21, 21, 21}},   {21, {21, 21, 21, 21, 21, 21, 21}},
      {22, {37, 37, 37, 37, 37, 37, 37}},  {37, {37, 37, 37, 37, 37, 37, 37}},
      {38, {37, 57, 57, 57, 57, 57, 57}},  {60, {37, 57, 69, 69, 69, 69, 69}},
      {100, {37, 57, 69, 77, 81, 81, 81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visits);
    GobanNode* node = node9(c.visits);
    std::vector<int> sizes;
    for (int call = 0; call < 7; call++) {
      s->extendBitmap(goban, node);
      sizes.push_back(node->bitmapNeighborhoodSize());
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_TRUE(node->nodeBitmapCreated.load());
  }
  // The neighbourhood (the corners of the 5x5 square left out), then one orthogonal step more.
  GobanNode* node = node9(0);
  s->extendBitmap(goban, node);
  EXPECT_TRUE(GobanBitmap::getBitValue(node->bitmap(), 4, 2));
  EXPECT_TRUE(GobanBitmap::getBitValue(node->bitmap(), 3, 2));
  EXPECT_FALSE(GobanBitmap::getBitValue(node->bitmap(), 2, 2));
  EXPECT_FALSE(GobanBitmap::getBitValue(node->bitmap(), 4, 1));
  node = node9(22);
  s->extendBitmap(goban, node);
  EXPECT_TRUE(GobanBitmap::getBitValue(node->bitmap(), 4, 1));
  EXPECT_TRUE(GobanBitmap::getBitValue(node->bitmap(), 3, 1));
  EXPECT_FALSE(GobanBitmap::getBitValue(node->bitmap(), 1, 1));
  EXPECT_FALSE(GobanBitmap::getBitValue(node->bitmap(), 4, 0));
}

TEST_F(UrgencyFormulasTest, WholeBoardWithoutALocalCentre)
{
  auto s = SelectorSettings{}.make();
  Goban afterPass(9, 9);
  afterPass.lastLastPlayedMove = at(4, 4, W);
  Goban cornerAndCentre(9, 9);
  cornerAndCentre.lastPlayedMove = at(0, 0, W);
  cornerAndCentre.lastLastPlayedMove = at(4, 4, W);
  GobanNode* node = node9(0);
  s->extendBitmap(afterPass, node);
  EXPECT_EQ(node->bitmapNeighborhoodSize(), 81);
  GobanNode* two = node9(0);
  s->extendBitmap(cornerAndCentre, two);
  EXPECT_TRUE(GobanBitmap::getBitValue(two->bitmap(), 0, 0));
  EXPECT_TRUE(GobanBitmap::getBitValue(two->bitmap(), 5, 5)); // around the move before last
  EXPECT_FALSE(GobanBitmap::getBitValue(two->bitmap(), 8, 0));
  s->tenukiMode = 1;
  GobanNode* root = node9(0);
  s->extendBitmap(cornerAndCentre, root);
  EXPECT_EQ(root->bitmapNeighborhoodSize(), 81);
}

TEST_F(UrgencyFormulasTest, AsynchronousDescentWidensAroundTheNodesOwnLastMove)
{
  // The goban handed in is the root (last move in a corner); the worker's fast board holds the
  // node's position (last move in the centre).
  auto s = SelectorSettings{}.make();
  s->useBitmapNeighborhood = 1;
  Goban root(9, 9);
  root.playMoveOnGoban(at(0, 0, W));
  Goban position(9, 9);
  position.playMoveOnGoban(at(0, 0, W));
  position.playMoveOnGoban(at(4, 4, W));
  FastBoard::initiateBoardForThread(position);
  GobanNode* node = node9(5);
  setAmaf(node, at(8, 8, W), 1, 1); // outside the bitmap: not a candidate
  setAmaf(node, at(4, 5, W), 1, 2);
  int childIndex = 0;
  EXPECT_EQ(s->selectOneMoveNew(node, root, childIndex, 0), at(4, 5, W));
  EXPECT_TRUE(GobanBitmap::getBitValue(node->bitmap(), 4, 4));
  EXPECT_FALSE(GobanBitmap::getBitValue(node->bitmap(), 8, 8));
  FastBoard::initiateBoardForThread(Goban(9, 9));
}

TEST_F(UrgencyFormulasTest, StatisticsDisplayAtExactlyOneThousandVisits)
{
  const auto s = classic(13);
  const Goban goban(9, 9);
  const int m = 11 * 11;
  // The pair table: rows 2a (sums) and 2a + 1 (counts) of move a = D against every location.
  auto withTable = [&](int n) {
    GobanNode* node = fixture();
    node->setNumberOfSimulation(n);
    withRows(node, 2 * m);
    NodeStats& st = node->getStats();
    st.at(2 * D + 1, A) = 20;
    st.at(2 * D, A) = 10;
    st.at(2 * D + 1, B) = 10;
    st.at(2 * D, B) = 9;
    st.at(2 * D + 1, C) = 9; // below 10 games: not counted
    st.at(2 * D, C) = 0;
    return node;
  };
  const bool quiet = dontDisplay;
  dontDisplay = false;
  GoTools::setPrintMode(0);
  auto shown = [&](GobanNode* node) {
    testing::internal::CaptureStderr();
    s->displayStatsOnNode(node, goban);
    return testing::internal::GetCapturedStderr();
  };
  const std::string table = shown(withTable(1000));
  EXPECT_NE(table.find(" v=0.750000, min=0.50(/20.00), max=0.90(/10.00)\n"), std::string::npos) << table;
  EXPECT_EQ(shown(withTable(999)), "");
  EXPECT_EQ(shown(withTable(1001)), "");
  GobanNode* noTable = fixture();
  noTable->setNumberOfSimulation(1000);
  EXPECT_EQ(shown(noTable), "");
  dontDisplay = quiet;
}

TEST_F(UrgencyFormulasTest, RatesSlightlyOutOfBoundsDuringABackUpAreClamped)
{
  // A choice may read a child whose result sum is a little below 0, and AMAF wins a little above
  // their count, while another worker is halfway through a back-up.
  for (const int N : {11, 12, 13, 14, 18}) {
    SCOPED_TRACE(N);
    const auto s = classic(N);
    GobanNode* node = node9(40);
    addChild(node, A, 10, -0.05, nextId());
    setAmaf(node, A, 10.5, 10);
    addChild(node, B, 10, 10.05, nextId());
    setAmaf(node, B, 0.5, 10);
    EXPECT_EQ(s->selectOneMove(node, withLastMove, 0), A);
    EXPECT_TRUE(std::isfinite(values(*s)[A]));
    EXPECT_TRUE(std::isfinite(values(*s)[B]));
  }
}

} // namespace urgencyformulas_test
