// MoveSelector1 as the tree policy of a small synchronous search (descent, node creation and
// initialisation, playout, win-rate back-up, path update), the way the classic scheme uses it.
#include <map>

#include "selection/moveselector1_zk.h"
#include "selection_helpers.h"
#include "tree/gogametree_zk.h"
#include "tree/nodesequence_zk.h"
#include "tree/uctupdator_zk.h"

using namespace Zelk;
using namespace ZelkTest;

namespace {

// One node's one-time initialisation by the selector and the back-up, as the player does it.
void initiate(MoveSelector1& selector, UCTUpdator& updator, GobanNode* node, const Goban& position,
              const NodeSequence& pathToFather)
{
  node->allocateChildArrays();
  selector.initiateGobanNodeUrgency(node, position, pathToFather);
  updator.nodeValueInitiation(node);
  node->setInitiated(true);
}

struct SearchResult
{
  int rootVisits = 0;
  int illegalChoices = 0;
  std::map<Location, int> visitsByMove;
};

SearchResult search(MoveSelector1& selector, const Goban& root, int nbSimulations)
{
  UCTUpdator updator(1.0, 1, 1, 2, 0);
  GoGameTree tree(root);
  NodeSequence empty;
  initiate(selector, updator, tree.rootNode(), root, empty);
  SearchResult result;
  for (int s = 0; s < nbSimulations; s++) {
    Goban board(root);
    NodeSequence path;
    path.push_back(tree.rootNode(), -1, 0);
    GobanNode* node = tree.rootNode();
    for (int depth = 0, passes = 0; depth < 60 && passes < 2; depth++) {
      const Location move = selector.selectOneMove(node, board, depth);
      if (move < 0 || !board.isLegal(move)) {
        result.illegalChoices++;
        break;
      }
      passes = move == PASSMOVE ? passes + 1 : 0;
      board.playMoveOnGoban(move);
      GobanNode* child = nullptr;
      tree.connectToTreeFromGoban(node, board, move, -1, child, false);
      const bool fresh = !child->isInitiated();
      if (fresh)
        initiate(selector, updator, child, board, path);
      path.push_back(child, -1, 0);
      node = child;
      if (fresh)
        break;
    }
    const double score = board.playOutAndScore(1, nullptr, nullptr);
    updator.update(tree, path, board, score, 7.5);
    selector.updateUrgencyAlongSequence(path);
  }
  GobanNode* rootNode = tree.rootNode();
  result.rootVisits = rootNode->numberOfSimulation();
  for (int i = 0; i < rootNode->childNode().size(); i++)
    result.visitsByMove[rootNode->childMove()[i]] = rootNode->childNode()[i]->numberOfSimulation();
  return result;
}

} // namespace

TEST_F(SelectionTest, MoveSelector1SearchesASmallTree)
{
  // Black to play; five white stones in atari.
  const Goban root = boardOfDiagram({".........", ".........", "..XXXXX..", ".XOOOOO..", "..XXXXX..", ".........",
                                     ".........", ".........", "........."});
  struct Case
  {
    int formula, method;
  };
  const Case cases[] = {{4, 0}, {17, 0}, {14, 0}, {0, 0}, {5, 2}, {16, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "formula " << c.formula << " method " << c.method);
    MoveSelector1 selector(c.formula, c.method, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
    selector.setAlphaSqrt(0.5);
    const SearchResult r = search(selector, root, 800);
    EXPECT_EQ(r.illegalChoices, 0);
    EXPECT_EQ(r.rootVisits, 800);
    int throughChildren = 0;
    for (const auto& [move, visits] : r.visitsByMove)
      throughChildren += visits;
    EXPECT_EQ(throughChildren, 800); // every simulation left the root by one of its children
    EXPECT_GT(r.visitsByMove.size(), 30u); // every useful move is tried before any twice
  }
}
