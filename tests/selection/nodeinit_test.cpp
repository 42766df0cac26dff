// First urgencies and priors of new nodes: the fast-board form of the main road, then the Goban
// forms; children listed by visits.
#include "players/scoreevaluator_zk.h"
#include "selection_helpers.h"
#include "tree/nodesequence_zk.h"
#include "tree/treesettings_zk.h"
#include "foundations/gotools_zk.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace nodeinit_test {

namespace {

// Black stones at (2,2) and (4,4), white at (2,3); white just played (2,3).
const std::vector<std::string> position9 = {
    ".........", ".........", "..XO.....", ".........", "....X....",
    ".........", ".........", ".........", ".........",
};
// Checks how the tree policy fills a new node's urgency cells (wins) and value cells (games): the
// fast-board form with and without heuristic priors, the ladder check at the root, the Goban forms
// with and without a path, and the order of children by visits. Each test starts from position9
// with white's (2,3) as the last move, rebuilt in SetUp together with a fast board made from it. A
// prior spread over 15 virtual games shows as 15 in games and about 15 times the prior in wins. W
// is the width passed to at().
const int W = 9;

class NodeInitTest : public SelectionTest {
protected:
  void SetUp() override
  {
    // Rebuilt for each test because boardOfDiagram resizes the global geometry, which tests in the
    // other files set to 5 or 7.
    goban = std::make_unique<Goban>(boardOfDiagram(position9, false, at(2, 3, W)));
    // Made from the goban once it is built, so both boards hold the same position.
    board.reset(FastBoard::createFromGoban(*goban));
  }
  GobanNode* newNode() { return fullNode(++id, 9); }
  // A node one step below a root.
  GobanNode* newChildNode()
  {
    GobanNode* root = newNode();
    GobanNode* node = newNode();
    // Linking the node under a root through (2,3) makes it a non-root node, which the
    // distance-variant priors and the ladder check treat differently.
    root->addChild(at(2, 3, W), node);
    return node;
  }
  static float wins(GobanNode* node, Location l) { return node->nodeUrgency()[l]; }
  // Value cells for locations start at index 3, so a location's game count sits at 3 + l, the same
  // layout setAmaf writes.
  static float games(GobanNode* node, Location l) { return node->nodeValue()[3 + l]; }

  std::unique_ptr<Goban> goban;
  std::unique_ptr<FastBoard> board;
  // Left empty for every call.
  NodeSequence path;
  inline static unsigned id = 9000;
};

} // namespace

TEST_F(NodeInitTest, FastBoardWithoutPriors)
{
  SelectorSettings settings;
  // 0 virtual games turns the heuristic priors off.
  settings.equivalentSimulationsForInitialization = 0;
  const auto s = settings.make();
  GobanNode* node = newNode();
  // Set to true so the check at the end shows the initiation clears it.
  node->upToDate.store(true);
  s->initiateGobanNodeUrgencyWithFastBoard(node, *goban, *board, path, nullptr);
  // With no priors, an empty point gets only the 0.0001 floor, occupied points get 0 and pass gets
  // 0.3.
  EXPECT_FLOAT_EQ(wins(node, at(0, 0, W)), 0.0001f);
  EXPECT_FLOAT_EQ(games(node, at(0, 0, W)), 0);
  EXPECT_FLOAT_EQ(wins(node, at(2, 2, W)), 0);
  EXPECT_FLOAT_EQ(wins(node, at(4, 4, W)), 0);
  EXPECT_FLOAT_EQ(wins(node, PASSMOVE), 0.3f);
  EXPECT_FALSE(node->upToDate.load());
}

TEST_F(NodeInitTest, FastBoardHeuristicPriorsOfThePresets)
{
  // The 9x9 preset: 15 virtual games from the mode-10 heuristic.
  SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  SelectorSettings settings;
  settings.evaluator = &evaluator;
  const auto s = settings.make();
  GobanNode* node = newNode();
  s->initiateGobanNodeUrgencyWithFastBoard(node, *goban, *board, path, nullptr);
  // (7,1) gets 15 virtual games with 7.6 wins, against the 0.0001 of the test without priors.
  EXPECT_FLOAT_EQ(wins(node, at(7, 1, W)), 7.6f);
  EXPECT_FLOAT_EQ(games(node, at(7, 1, W)), 15);
  EXPECT_FLOAT_EQ(wins(node, at(2, 2, W)), 0);
  EXPECT_FLOAT_EQ(wins(node, PASSMOVE), 0.3f);
  // With priors in use the discount is 0; the stopUsingGlobal case in GobanFormWithPath gets 1.
  EXPECT_EQ(s->priorCountDiscount(), 0.0);

  // 13x13 and 19x19 presets: the distance variant below the root; with tenukiMode 1 the root
  // keeps the plain variant (0.1 added to the wins, against 0.001).
  settings.useDistancesByBlock = 1;
  settings.tenukiMode = 1;
  const auto withDistances = settings.make();
  GobanNode* root = newNode();
  GobanNode* child = newChildNode();
  withDistances->initiateGobanNodeUrgencyWithFastBoard(root, *goban, *board, path, nullptr);
  withDistances->initiateGobanNodeUrgencyWithFastBoard(child, *goban, *board, path, nullptr);
  EXPECT_FLOAT_EQ(wins(root, at(7, 1, W)), 7.6f);
  // Against the root's 7.6 this is consistent with the note above: 7.5 + 0.1 at the root, 7.5 +
  // 0.001 below it.
  EXPECT_FLOAT_EQ(wins(child, at(7, 1, W)), 7.501f);
  EXPECT_NE(games(child, at(7, 1, W)), games(child, at(3, 3, W))); // far and near points differ
  EXPECT_FLOAT_EQ(wins(child, PASSMOVE), 0.3f);
}

TEST_F(NodeInitTest, LadderChecksAtTheRootOnly)
{
  // The 13x13 and 19x19 presets: shishoCheckMode 2 zeroes the futile ladder points of the root;
  // deeper nodes keep their priors.
  SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  SelectorSettings settings;
  settings.evaluator = &evaluator;
  const auto s = settings.make();
  const Location ladder = at(7, 1, W);
  // (7,1) is listed as a ladder point; (6,1) is not, so it is the unchanged control in every case.
  goban->shishoLocations.addLocation(ladder);
  // shishoCheckMode and print mode are globals, and the goban's ladder list is filled here; all
  // three are restored or cleared after the loop.
  const int saved = shishoCheckMode;
  const int savedPrintMode = GoTools::getPrintMode();
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  struct Case {
    int mode;
    bool atRoot;
    float wins;
  };
  // Mode 2 zeroes the ladder point at the root only; mode 2 below the root, or mode 0 at the root,
  // leave the 7.6 prior.
  const Case cases[] = {{2, true, 0}, {2, false, 7.6f}, {0, true, 7.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shishoCheckMode " << c.mode << (c.atRoot ? " at the root" : " below it"));
    shishoCheckMode = c.mode;
    GobanNode* node = c.atRoot ? newNode() : newChildNode();
    s->initiateGobanNodeUrgencyWithFastBoard(node, *goban, *board, path, nullptr);
    EXPECT_FLOAT_EQ(wins(node, ladder), c.wins);
    EXPECT_FLOAT_EQ(wins(node, at(6, 1, W)), 7.6f);
  }
  ::testing::internal::GetCapturedStdout();
  GoTools::setPrintMode(savedPrintMode);
  shishoCheckMode = saved;
  goban->shishoLocations.clear();
}

TEST_F(NodeInitTest, GobanFormWithoutPath)
{
  const auto s = SelectorSettings{}.make();
  GobanNode* node = newNode();
  // In this form, empty points and pass both get the default urgency: 0.25 here, instead of the
  // fast-board 0.0001 and 0.3.
  GobanUrgency::setDefaultUrgency(0.25);
  node->upToDate.store(true);
  s->initiateGobanNodeUrgency(node, *goban);
  EXPECT_FLOAT_EQ(wins(node, at(0, 0, W)), 0.25f);
  EXPECT_FLOAT_EQ(wins(node, at(2, 2, W)), 0);
  EXPECT_FLOAT_EQ(wins(node, PASSMOVE), 0.25f);
  EXPECT_FALSE(node->upToDate.load());
}

TEST_F(NodeInitTest, GobanFormWithPath)
{
  SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  {
    SCOPED_TRACE("heuristic priors");
    SelectorSettings settings;
    settings.evaluator = &evaluator;
    const auto s = settings.make();
    GobanNode* node = newNode();
    s->initiateGobanNodeUrgency(node, *goban, path);
    const Location l = at(7, 1, W);
    // Expected value rebuilt from the evaluator: the heuristic is clipped to [0.01, 0.99],
    // multiplied by 15 games, then 0.0001 is added.
    double h = evaluator.evaluateMoveByHeuristic(*goban, l);
    h = h <= 0 ? 0.01 : h >= 1 ? 0.99 : h;
    EXPECT_FLOAT_EQ(wins(node, l), float(h * 15 + 0.0001));
    EXPECT_FLOAT_EQ(wins(node, at(2, 2, W)), 0);
    EXPECT_FLOAT_EQ(wins(node, PASSMOVE), 0.3f);
    EXPECT_EQ(s->priorCountDiscount(), 0.0);
  }
  {
    SCOPED_TRACE("fewer candidate moves than stopUsingGlobal: no priors");
    SelectorSettings settings;
    settings.evaluator = &evaluator;
    settings.stopUsingGlobal = 100;
    const auto s = settings.make();
    GobanNode* node = newNode();
    s->initiateGobanNodeUrgency(node, *goban, path);
    EXPECT_FLOAT_EQ(wins(node, at(7, 1, W)), 0.0001f);
    EXPECT_FLOAT_EQ(wins(node, PASSMOVE), 0.3f);
    EXPECT_EQ(s->priorCountDiscount(), 1.0);
  }
  {
    SCOPED_TRACE("opening range: the board's opening mode alone");
    SelectorSettings settings;
    settings.evaluator = &evaluator;
    const auto s = settings.make();
    s->setOpeningMode(2, 10);
    const Goban empty(9, 9);
    GobanNode* node = newNode();
    // Set beforehand; it keeps 0.7 here, unlike the 0.3 the other cases get.
    node->nodeUrgency()[PASSMOVE] = 0.7f;
    s->initiateGobanNodeUrgency(node, empty, path);
    // The opening range has more than two points, so the lack of priors below does not come from
    // an empty range.
    EXPECT_GT(empty.getOpeningRangeLocations().size(), 2);
    EXPECT_FLOAT_EQ(wins(node, PASSMOVE), 0.7f);
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++) {
        const float w = wins(node, at(r, c, W));
        EXPECT_TRUE(w == 0 || w == 0.0001f) << r << " " << c << ": no heuristic prior";
      }
  }
  {
    SCOPED_TRACE("grandfather priors without evaluator");
    SelectorSettings settings;
    settings.evaluator = nullptr;
    // With no evaluator, priors come from the all-moves-as-first statistics of the node two levels
    // up.
    settings.initializeByGrandFather = true;
    const auto s = settings.make();
    GobanNode* grandFather = newNode();
    GobanNode* father = newNode();
    GobanNode* node = newNode();
    grandFather->addChild(at(8, 8, W), father);
    father->addChild(at(8, 7, W), node);
    // 6 wins over 10 games for (7,1) is a rate of 0.6, which gives 9 wins over 15 games. Points
    // without statistics get 0.5 * 15 = 7.5.
    setAmaf(grandFather, at(7, 1, W), 6, 10);
    s->initiateGobanNodeUrgency(node, *goban, path);
    EXPECT_FLOAT_EQ(wins(node, at(7, 1, W)), 6 * 15 / 10.0f);
    EXPECT_FLOAT_EQ(wins(node, at(0, 0, W)), 0.5f * 15);
    EXPECT_FLOAT_EQ(wins(node, at(2, 2, W)), 0);
  }
}

TEST_F(NodeInitTest, ChildrenByVisits)
{
  const auto s = SelectorSettings{}.make();
  GobanNode* node = newNode();
  // With no children the list is empty.
  EXPECT_TRUE(s->preferedMoves(node, *goban, 2, nullptr).empty());
  addChild(node, at(0, 0, W), 10, 5, ++id);
  addChild(node, at(0, 1, W), 10, 5, ++id);
  // Two children tie at 10 visits and the later one, (0,1), is listed first; the 5-visit child
  // falls outside the top 2.
  addChild(node, at(0, 2, W), 5, 5, ++id);
  std::vector<GobanNode*> childs;
  EXPECT_EQ(s->preferedMoves(node, *goban, 2, &childs), (std::vector<int>{at(0, 1, W), at(0, 0, W)}));
  // Child pointers come back in the same order as their moves.
  EXPECT_EQ(childs, (std::vector<GobanNode*>{node->childNode()[1], node->childNode()[0]}));
  addChild(node, at(0, 3, W), 20, 5, ++id);
  // A new 20-visit child goes to the front, and the tied pair keeps its order.
  EXPECT_EQ(s->preferedMoves(node, *goban, 3, nullptr), (std::vector<int>{at(0, 3, W), at(0, 1, W), at(0, 0, W)}));
}

} // namespace nodeinit_test
