// Eight workers share one tree policy: each descends two levels, choosing under the node's mutex
// (formula 17 with the prior term on its own fast board), initiates new nodes once, and backs its
// result up without a lock, as the search does. Every choice is a legal move and no visit is lost.
#include <atomic>
#include <thread>

#include "players/scoreevaluator_zk.h"
#include "selection_helpers.h"
#include "tree/gogametree_zk.h"
#include "tree/nodesequence_zk.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace stress_selection {

namespace {

constexpr int nbWorkers = 8;
constexpr int nbSimulations = 150;

struct Shared {
  GoGameTree* tree;
  MoveSelectorGlobal* selector;
  std::vector<Goban>* roots; // the root position, one copy per worker
  std::atomic<int> illegalChoices{0};
  std::atomic<int> passes{0};
};

// The player's one-time initiation of a node in position on the calling worker's fast board.
void initiateOnce(Shared& shared, GobanNode* node, const Goban& position)
{
  if (node->isInitiated())
    return;
  std::lock_guard<std::mutex> lock(node->mutex());
  if (node->isInitiated())
    return;
  node->allocateChildArrays();
  node->growValueArray(3 + (GobanNode::height + 2) * (GobanNode::width + 2));
  FastBoard::initiateBoardForThread(position);
  NodeSequence path;
  shared.selector->initiateGobanNodeUrgencyWithFastBoard(node, position, *FastBoard::getBoardForThread(), path,
                                                         shared.tree);
  node->setInitiated(true);
}

// A choice at node in position, under the node's mutex.
Location choose(Shared& shared, GobanNode* node, const Goban& position, int& childIndex)
{
  FastBoard::initiateBoardForThread(position);
  std::lock_guard<std::mutex> lock(node->mutex());
  const Location move = shared.selector->selectOneMoveNew(node, position, childIndex, 0);
  if (!position.isLegal(move))
    shared.illegalChoices++;
  return move;
}

void backUp(GobanNode* node, Location move, float result)
{
  node->addNumberOfSimulation(1);
  node->addToValue(1, result);
  if (move > 0) {
    node->addToValue(3 + move, 1.0f);
    node->nodeUrgency().add(move, result);
  }
  node->upToDate.store(false, std::memory_order_relaxed);
}

void worker(Shared* shared, int seed)
{
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::addThread();
  }
  GobanNode* root = shared->tree->rootNode();
  const Goban& rootPosition = (*shared->roots)[seed];
  for (int s = 0; s < nbSimulations; s++) {
    int childIndex = -1;
    const Location first = choose(*shared, root, rootPosition, childIndex);
    float result = float((s + seed) % 2);
    if (first == PASSMOVE)
      shared->passes++;
    else {
      Goban position(rootPosition);
      position.playMoveOnGoban(first);
      GobanNode* child = nullptr;
      shared->tree->connectToTree(root, position.getGobanKey(), first, childIndex, child, true);
      initiateOnce(*shared, child, position);
      int grandChildIndex = -1;
      const Location second = choose(*shared, child, position, grandChildIndex);
      backUp(child, second, 1 - result);
    }
    backUp(root, first, result);
  }
}

// The eight workers with the priors' variant useDistancesByBlock (1 distances, 2 with 5x5 ratings).
void runWorkers(int useDistancesByBlock)
{
  if (ThreadsManagement::nbThreads.load() == 0)
    ThreadsManagement::reset();
  if (FastBoard::selfAtariLists == nullptr)
    FastBoard::initiateScratchLists();
  useSize(9);
  FastBoard::initiateByFile = 1;
  FastBoard::precomputeSimplePatternDatabase();
  ThreadsManagement::reset();

  SimpleHeuristicScoreEvaluator evaluator(10, 1.0, 1.0, 15, 4.0, 0.2, 1.0);
  SelectorSettings settings;
  settings.evaluator = &evaluator;
  settings.useDistancesByBlock = useDistancesByBlock;
  settings.coefInterestingMoves = 0.3;
  settings.keepBonusNbSimulations = 5;
  const auto built = settings.make();
  std::unique_ptr<MoveSelectorGlobal> selector(static_cast<MoveSelectorGlobal*>(built->clone()));

  const Goban root = boardOfDiagram({".........", ".........", "..XO.....", ".........", "....X....",
                                     ".........", "......O..", ".........", "........."},
                                    false, 0);
  std::vector<Goban> roots(nbWorkers, root);
  // Ratings for the patterns of the points next to the stones, loaded before the workers start.
  SimpleHeuristicScoreEvaluator::patternElos.clear();
  if (useDistancesByBlock == 2)
    for (Location point = 0; point < (int)root.getGobanState().size(); point++)
      if (root.getStateAt(point) == EMPTY && point % 3 == 0)
        SimpleHeuristicScoreEvaluator::patternElos[(long long)root.pattern5x5Code(point)] = 1000.0f;
  NodeRetireList::setSearching(true);
  GoGameTree tree(root);
  Shared shared{&tree, selector.get(), &roots};
  initiateOnce(shared, tree.rootNode(), root);

  std::vector<std::thread> threads;
  for (int t = 0; t < nbWorkers; t++)
    threads.emplace_back(worker, &shared, t);
  for (std::thread& t : threads)
    t.join();
  NodeRetireList::setSearching(false);
  NodeRetireList::releaseRetired();
  ThreadsManagement::reset();

  EXPECT_EQ(shared.illegalChoices.load(), 0);
  EXPECT_EQ(tree.rootNode()->numberOfSimulation(), nbWorkers * nbSimulations);
  int childVisits = 0;
  for (int i = 0; i < tree.rootNode()->childNode().size(); i++)
    childVisits += tree.rootNode()->childNode()[i]->numberOfSimulation();
  EXPECT_EQ(childVisits, nbWorkers * nbSimulations - shared.passes.load());
  EXPECT_GT(tree.rootNode()->childNode().size(), 1);
  SimpleHeuristicScoreEvaluator::patternElos.clear();
}

} // namespace

TEST(SelectionStress, EightWorkersChooseInitiateAndBackUp) { runWorkers(1); }

TEST(SelectionStress, EightWorkersWithFiveByFivePriors) { runWorkers(2); }

} // namespace stress_selection
