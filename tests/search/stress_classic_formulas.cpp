// The classic all-moves-as-first formulas of the main back-up in real scheme-0 searches: one
// worker for every formula a tree policy without noted best moves can drive, and four workers
// choosing outside the tree lock for the formulas that replace node rows or widen zones (under
// ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "classic_helpers.h"
#include "tree/uctupdatorglobal_zk.h"

namespace ZelkTest {

namespace {

// Scheme 0's updator with the given formula, tree stamps as asked, no memory economy, one
// virtual game per point.
std::unique_ptr<UCTUpdatorGlobal> formulaUpdator(int formula, int avoid)
{
  return std::make_unique<UCTUpdatorGlobal>(0, 0.0, 1.0, avoid, 0, 1.0, 0, 0.5, 1.0, 0, 0.5, 1.0, 100.0, 1,
                                            formula, 0, 0, 0, 0, 3, 1000, 1, 1, 2);
}

// The random tree policy whose nodes start every allowed point at a small prior win sum.
class PriorSelector : public RandomTreeSelector
{
public:
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& path) override
  {
    RandomTreeSelector::initiateGobanNodeUrgency(node, goban, path);
    for (int l = 1; l < node->nodeUrgency().size(); l++)
      if (node->nodeUrgency().load(l) > 0)
        node->nodeUrgency().store(l, 0.05f);
  }
  // The policy-1 move of the position, reading nothing shared: choices run outside the tree
  // lock. A repetition is chosen again until the descent's guard gives up.
  Location selectOneMove(GobanNode*, const Goban& goban, int) override { return goban.randomOutOneMove(1); }
  MoveSelector* clone() const override { return new PriorSelector(*this); }
};

// Nodes of the tree reachable from node (each once) that hold statistics rows.
int nodesWithRows(GobanNode* node, std::vector<GobanNode*>& seen)
{
  if (std::find(seen.begin(), seen.end(), node) != seen.end())
    return 0;
  seen.push_back(node);
  int n = node->getStats().getStride() > 0 && node->getStats().getNbStats() > 0 ? 1 : 0;
  for (int i = 0; i < node->childNode().size(); i++)
    if (node->childNode()[i])
      n += nodesWithRows(node->childNode()[i], seen);
  return n;
}

struct Search
{
  Search(int formula, int avoid, int workers, int unlock, int simulations)
  {
    startUp(9);
    classicSettings(0, workers);
    SearchSettings::useFastBoard = 3;
    SearchSettings::unlockChooseMove = unlock;
    updator = formulaUpdator(formula, avoid);
    const Goban goban = middleGame();
    auto player = std::make_unique<InnerMCGoPlayer>(goban, &selector, nullptr, updator.get(), 7.5);
    player->setNbTotalSimulations(simulations);
    move = player->generateOneMove(goban, 0.0);
    legal = goban.isLegal(move);
    GobanNode* root = player->getTree().findNode(goban);
    rootCount = root ? root->numberOfSimulation() : 0;
    std::vector<GobanNode*> seen;
    withRows = root ? nodesWithRows(root, seen) : 0;
    SearchSettings::unlockChooseMove = 0;
    presetSettings(1);
  }
  PriorSelector selector;
  std::unique_ptr<UCTUpdatorGlobal> updator;
  Location move = -1;
  bool legal = false;
  int rootCount = 0, withRows = 0;
};

} // namespace

TEST(StressClassicFormulas, EachFormulaBacksUpARealSearch)
{
  struct Case
  {
    int formula, avoid;
    bool rows; // the formula keeps node statistics rows
  };
  const Case cases[] = {{0, 1, false}, {0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, true},  {5, 1, false},
                        {6, 1, false}, {9, 1, true},  {10, 1, true}, {11, 1, true}, {12, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const Search search(c.formula, c.avoid, 1, 0, 150);
    EXPECT_TRUE(search.legal) << search.move;
    EXPECT_GT(search.rootCount, 0);
    EXPECT_EQ(search.withRows > 0, c.rows);
  }
}

// Choices outside the tree lock meet back-ups that build pair tables, grow the first node's rows
// or widen zones and restart their rows.
TEST(StressClassicFormulas, FourWorkersChoosingOutsideTheTreeLock)
{
  for (int formula : {3, 9, 12}) {
    SCOPED_TRACE(formula);
    const Search search(formula, 1, 4, 1, 200);
    EXPECT_TRUE(search.legal) << search.move;
    EXPECT_GT(search.rootCount, 0);
  }
}

// The main tree policy's classic descent with four workers choosing outside the tree lock: the
// bonus map of urgency formula 20 (numUpdateFormulaeMoveSelector 24) reads the rows that
// formulas 3, 9 and 12 build, grow and restart; formulas 4 and 7 read what urgency formula 15
// (19) predicts and notes. No back-up is lost.
TEST(StressClassicFormulas, FourWorkersOfTheMainTreePolicy)
{
  struct Case
  {
    int formula, policy;
  };
  for (const Case c : {Case{3, 24}, Case{9, 24}, Case{12, 24}, Case{4, 19}, Case{7, 19}}) {
    SCOPED_TRACE(c.formula);
    startUp(9);
    classicSettings(0, 4);
    SearchSettings::unlockChooseMove = 1;
    PresetStrategies presets(9);
    MoveSelectorGlobal selector(*presets.treeSelector);
    selector.useNewTrainOneGame = 0;
    selector.numUpdateFormulaeMoveSelector = c.policy;
    std::atomic<int> backUps{0};
    CountingGlobalUpdator updator(&backUps, 0, 1.0, 0.0, 1, 0, 1.0, 0, 0.5, 1.0, 0, 0.5, 1.0, 100.0, 15, c.formula, 0,
                                  0, 1, 0, 1000, 1000, 1, 1, 2);
    const Goban goban = middleGame();
    InnerMCGoPlayer player(goban, &selector, presets.playSelector.get(), &updator, 7.5);
    player.setNbTotalSimulations(300);
    EXPECT_TRUE(goban.isLegal(player.generateOneMove(goban, 0.0)));
    GobanNode* root = player.getTree().findNode(goban);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(backUps.load(), 0);
    EXPECT_EQ(root->numberOfSimulation(), backUps.load());
  }
  SearchSettings::unlockChooseMove = 0;
  presetSettings(1);
}

} // namespace ZelkTest
