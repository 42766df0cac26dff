// The selector interface: forbidden-move list, base behaviour, copies; the tree policy's
// per-thread state, node list and start-up configuration check.
#include "foundations/gotools_zk.h"
#include "selection_helpers.h"
#include "tree/negamaxupdator_zk.h"
#include "tree/nodesequence_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using namespace ZelkTest;

namespace {

class MoveSelectorTest : public SelectionTest {
protected:
  inline static unsigned id = 30000;
};

std::vector<int> listOf(const MoveSelector& s) { return std::vector<int>(s.forbiddenMoves.begin(), s.forbiddenMoves.end()); }

} // namespace

TEST_F(MoveSelectorTest, ForbiddenMoveList)
{
  MoveSelector s;
  for (int m : {11, 12, 11, 13})
    s.addForbiddenMove(m);
  s.removeForbiddenMove(11); // the first 11 goes, the last entry takes its place
  EXPECT_EQ(listOf(s), (std::vector<int>{13, 12, 11}));
  s.removeForbiddenMove(40);
  EXPECT_EQ(listOf(s), (std::vector<int>{13, 12, 11}));
  EXPECT_TRUE(s.isForbiddenMove(12));
  for (int m = 0; m < 20; m++)
    s.addForbiddenMove(100 + m);
  const int grown = s.forbiddenMoves.allocatedSize;
  EXPECT_GT(grown, 10);
  s.clearForbiddenMoves();
  EXPECT_EQ(s.forbiddenMoves.size(), 0);
  EXPECT_EQ(s.forbiddenMoves.allocatedSize, grown);
  s.removeForbiddenMove(12); // empty list: nothing happens

  s.addForbiddenMove(7);
  std::unique_ptr<MoveSelector> copy(s.clone());
  copy->addForbiddenMove(8);
  EXPECT_EQ(listOf(s), (std::vector<int>{7}));
  EXPECT_EQ(listOf(*copy), (std::vector<int>{7, 8}));
}

TEST_F(MoveSelectorTest, PrintedLines)
{
  MoveSelector s;
  const int savedMode = GoTools::getPrintMode();
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  s.setOpeningMode(1, 12);
  s.setOpeningMode(2, 8);
  s.addForbiddenMove(23);
  s.addForbiddenMove(45);
  s.showForbiddenMoves();
  const std::string out = ::testing::internal::GetCapturedStdout();
  GoTools::setPrintMode(savedMode);
  EXPECT_EQ(out, "mode=2\n23 45 \n");
  EXPECT_EQ(s.openingMode, 2);
  EXPECT_EQ(s.openingMoveNumber, 8);
}

TEST_F(MoveSelectorTest, BaseBehaviour)
{
  // Black to play; (2,2) is occupied.
  const Goban goban = boardOfDiagram({".X...", "X....", "..X..", ".....", "....."});
  MoveSelector s;
  GobanNode* node = fullNode(++id, 5);
  node->nodeUrgency()[PASSMOVE] = 0.7f;
  s.initiateGobanNodeUrgency(node, goban);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(3, 3, 5)], 10000.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(2, 2, 5)], 0.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[PASSMOVE], 0.7f);

  EXPECT_EQ(s.selectOneMove(node, goban, 0), PASSMOVE);
  std::vector<GobanNode*> childs;
  addChild(node, at(3, 3, 5), 4, 2, ++id);
  EXPECT_EQ(s.preferedMoves(node, goban, 5, &childs), (std::vector<int>{PASSMOVE}));
  EXPECT_EQ(childs, (std::vector<GobanNode*>{nullptr}));
  EXPECT_EQ(s.valueOfLocation(node, at(3, 3, 5)), -5.0);
  EXPECT_EQ(s.meanValueOfLocation(node, at(3, 3, 5)), -5.0);

  // The path update marks every node as not up to date.
  GobanNode* child = node->childNode()[0];
  node->upToDate.store(true);
  child->upToDate.store(true);
  NodeSequence path;
  path.push_back(node, -1, 0);
  path.push_back(child, 0, 0);
  s.updateUrgencyAlongSequence(path);
  EXPECT_FALSE(node->upToDate.load());
  EXPECT_FALSE(child->upToDate.load());
}

TEST_F(MoveSelectorTest, TreePolicyStateAndCopies)
{
  const auto s = SelectorSettings{}.make();
  GobanNode* a = fullNode(++id, 9);
  GobanNode* b = fullNode(++id, 9);
  EXPECT_FALSE(s->addNodeToListIfAbsent(a));
  EXPECT_TRUE(s->addNodeToListIfAbsent(a));
  EXPECT_TRUE(s->isNodeInList(a));
  EXPECT_FALSE(s->isNodeInList(b));

  MoveSelectorGlobal::ThreadState& state = s->threadState();
  state.historyOfUpdatedNodes[3] = a;
  state.updatedUrgencyNode = a;
  state.nextKForHistoryOfUpdatedNodes = 4;
  state.lastKForHistoryOfUpdatedNodes = 3;
  state.valuesForHistoryOfUpdatedNodes[3][5] = 0.5;
  std::unique_ptr<MoveSelectorGlobal> copy(static_cast<MoveSelectorGlobal*>(s->clone()));
  s->resetHistoryOfUpdatedNodes();
  for (int slot = 0; slot < MoveSelectorGlobal::nbThreadSlots; slot++) {
    const MoveSelectorGlobal::ThreadState& t = s->threadState(slot);
    EXPECT_EQ((int)t.valuesForHistoryOfUpdatedNodes.size(), 10);
    for (GobanNode* n : t.historyOfUpdatedNodes)
      EXPECT_EQ(n, nullptr);
    EXPECT_EQ(t.updatedUrgencyNode, nullptr);
    EXPECT_EQ(t.nextKForHistoryOfUpdatedNodes, 0);
    EXPECT_EQ(t.lastKForHistoryOfUpdatedNodes, -1);
  }
  EXPECT_EQ(s->threadState(0).valuesForHistoryOfUpdatedNodes[3][5], 0.5); // values arrays kept
  // The copy kept what it was given, and the node list.
  EXPECT_EQ(copy->threadState(0).historyOfUpdatedNodes[3], a);
  EXPECT_EQ(copy->threadState(0).lastKForHistoryOfUpdatedNodes, 3);
  EXPECT_TRUE(copy->isNodeInList(a));
  EXPECT_EQ(copy->bias, 0.0125);
  EXPECT_EQ(copy->nBestSize, 6);
  EXPECT_EQ(copy->equivalentSimulationsForInitialization, 15);
}

TEST_F(MoveSelectorTest, UpdatorOfTheTreePolicy)
{
  const auto s = SelectorSettings{}.make();
  EXPECT_EQ(s->updator(), nullptr);
  NegaMaxUpdator other;
  s->treeUpdator = &other;
  EXPECT_EQ(s->updator(), nullptr);
  ASSERT_EQ(UCTUpdatorGlobal::configurationError(4, 0, 1, 1, 1.0, 1), nullptr);
  UCTUpdatorGlobal global(4, 0, 0, 1, 0, 1.0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 1, 0, 1000, 1000, 1, 1, 2);
  s->treeUpdator = &global;
  EXPECT_EQ(s->updator(), &global);
}

TEST(MoveSelectorGlobalConfiguration, RefusedSettings)
{
  struct Config {
    const char* name;
    int useNewTrainOneGame = 4, formula = 17, useBitmapNeighborhood = 0, localFirst = 0, blockMode = 0,
        interestingMoveMode = 0, useDistancesByBlock = 0, nBestSize = 6, historySize = 10, optimizeSelectMove = -1,
        maxRandom = 30, useRLInitializor = 10, e = 15, shisho = 2, shishoNew = 0, openingMode = 0;
    bool refused = true;
  };
  auto check = [](const Config& c) {
    return MoveSelectorGlobal::configurationError(c.useNewTrainOneGame, c.formula, c.useBitmapNeighborhood,
                                                  c.localFirst, c.blockMode, c.interestingMoveMode,
                                                  c.useDistancesByBlock, c.nBestSize, c.historySize,
                                                  c.optimizeSelectMove, c.maxRandom, c.useRLInitializor, c.e,
                                                  c.shisho, c.shishoNew, c.openingMode);
  };
  std::vector<Config> configs;
  auto add = [&](const char* name, auto change, bool refused = true) {
    Config c;
    c.name = name;
    change(c);
    c.refused = refused;
    configs.push_back(c);
  };
  add("presets", [](Config&) {}, false);
  add("13x13 and 19x19 presets", [](Config& c) { c.useDistancesByBlock = 1; }, false);
  add("old descent", [](Config& c) { c.useNewTrainOneGame = 0; });
  add("formula 16", [](Config& c) { c.formula = 16; });
  add("formula 15", [](Config& c) { c.formula = 15; });
  add("urgency formula on the new descent", [](Config& c) { c.formula = 20; });
  add("bitmap widening", [](Config& c) { c.useBitmapNeighborhood = 1; });
  add("local first", [](Config& c) { c.localFirst = 100; });
  add("block mode", [](Config& c) { c.blockMode = 1; });
  add("territory penalty", [](Config& c) { c.interestingMoveMode = 1000; });
  add("5x5 priors", [](Config& c) { c.useDistancesByBlock = 2; });
  add("empty n-best list", [](Config& c) { c.nBestSize = 0; });
  add("no values array", [](Config& c) { c.historySize = 0; });
  add("reuse draw without range", [](Config& c) { c.optimizeSelectMove = 5, c.maxRandom = 0; });
  add("reuse draw", [](Config& c) { c.optimizeSelectMove = 5; }, false);
  add("learning evaluator on the fast board", [](Config& c) { c.useRLInitializor = 1; });
  add("learning evaluator without priors", [](Config& c) { c.useRLInitializor = 1, c.e = 0; }, false);
  add("ladder depth 3", [](Config& c) { c.shisho = 3; });
  add("ladder reading depth 3", [](Config& c) { c.shishoNew = 3; });
  add("opening mode 3", [](Config& c) { c.openingMode = 3; });
  for (const Config& c : configs) {
    SCOPED_TRACE(c.name);
    if (c.refused)
      EXPECT_NE(check(c), nullptr);
    else
      EXPECT_EQ(check(c), nullptr);
  }
}
