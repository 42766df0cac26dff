// Block modes of node initialisation: on a board that keeps its common-fate graph, a new node's
// moves are restricted to the zones of the last moves.
#include "board/gobanbitmap_zk.h"
#include "cfg/cfg_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection_helpers.h"
#include "tree/nodesequence_zk.h"

using namespace Zelk;
using namespace ZelkTest;

// One namespace per file: the files of a folder are compiled together.
namespace blockmodes_test {

namespace {

const double fpu = 10000.0;

// cfgMode 2 (graph beside the string table) for the scope.
struct GraphBoards
{
  GraphBoards() : saved(cfgMode) { cfgMode = 2; }
  ~GraphBoards() { cfgMode = saved; }
  int saved;
};

class BlockModesTest : public SelectionTest {
protected:
  // A MoveSelector1 in block mode 1 (zones of the strings reached through liberties).
  static MoveSelector1 selector(int metaBlockMode, int blockMode = 1)
  {
    MoveSelector1 s(4, 0, 1.0, 0, 1.0, 1.0, fpu, 0.4, 0.25);
    s.blockMode_ = blockMode;
    s.metaBlockMode = metaBlockMode;
    return s;
  }
  // The zone of location as the selector asks the board's graph for it.
  static Bitmap zoneOf(const Goban& goban, Location location, const MoveSelector& s)
  {
    Bitmap zone;
    goban.cfg->getZoneBitmap(location, s.distance1, s.distance2, zone, s.freeLocationSize, s.blockMode_, nullptr,
                             nullptr);
    return zone;
  }
  static Bitmap full()
  {
    Bitmap b;
    GobanBitmap::fill(b);
    return b;
  }
  // Board points with a positive urgency.
  static Bitmap opened(const GobanNode* node, int size)
  {
    Bitmap b;
    GobanBitmap::clear(b);
    for (int r = 0; r < size; r++)
      for (int c = 0; c < size; c++)
        if (node->nodeUrgency()[at(r, c, size)] > 0)
          GobanBitmap::setBitValue(b, r, c, true);
    return b;
  }
  GobanNode* newNode(int size = 9) { return fullNode(++id, size); }

  GraphBoards graph;
  NodeSequence path;
  inline static unsigned id = 90000;
};

} // namespace

TEST_F(BlockModesTest, AfterAPassEveryMetaModeKeepsTheWholeBoard)
{
  useSize(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(at(4, 4, 9));
  goban.playMoveOnGoban(PASSMOVE);
  for (int meta = 1; meta <= 6; meta++) {
    MoveSelector1 s = selector(meta);
    GobanNode* node = newNode();
    s.initiateGobanNodeUrgency(node, goban, path);
    EXPECT_TRUE(node->isNodeBitmapCreated()) << meta;
    EXPECT_EQ(node->bitmap(), full()) << meta;
    EXPECT_FLOAT_EQ(node->nodeUrgency()[at(0, 0, 9)], float(fpu)) << meta; // mode 0: every useful point
    EXPECT_FLOAT_EQ(node->nodeUrgency()[PASSMOVE], 0.3f) << meta;
  }
}

TEST_F(BlockModesTest, MetaMode1RestrictsUrgenciesBelowTheRootsChildren)
{
  useSize(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(at(4, 4, 9));
  MoveSelector1 s = selector(1);
  const Bitmap zone = zoneOf(goban, at(4, 4, 9), s);
  ASSERT_LT(GobanBitmap::getSize(zone), 81);

  // The root: the zone is its bitmap, its urgencies are not restricted.
  GobanNode* root = newNode();
  s.initiateGobanNodeUrgency(root, goban, path);
  EXPECT_EQ(root->bitmap(), zone);
  EXPECT_EQ(GobanBitmap::getSize(opened(root, 9)), 80);

  // Two nodes above: the father's bitmap (built from its positive urgencies) is merged and the
  // urgencies stay inside the node's bitmap.
  GobanNode* grandFather = newNode();
  GobanNode* father = newNode();
  grandFather->addChild(at(0, 0, 9), father);
  father->nodeUrgency()[at(8, 8, 9)] = 1.0f;
  path.push_back(grandFather, -1, 0);
  path.push_back(father, 0, 0);
  GobanNode* node = newNode();
  s.initiateGobanNodeUrgency(node, goban, path);
  Bitmap expected = zone;
  GobanBitmap::setBitValue(expected, at(8, 8, 9), true);
  EXPECT_EQ(node->bitmap(), expected);
  EXPECT_EQ(GobanBitmap::getSize(father->bitmap()), 1);
  Bitmap inside = expected;
  GobanBitmap::setBitValue(inside, at(4, 4, 9), false); // the stone
  EXPECT_EQ(opened(node, 9), inside);
}

TEST_F(BlockModesTest, MetaMode5UsesTheZonesOfTheLastTwoMovesBelowTheTenukiDepth)
{
  useSize(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(at(2, 2, 9));
  goban.playMoveOnGoban(at(6, 6, 9));
  MoveSelector1 s = selector(5);
  s.tenukiMode = 1;
  s.setLastMoves({at(2, 2, 9), at(6, 6, 9)});
  Bitmap both = zoneOf(goban, at(6, 6, 9), s);
  GobanBitmap::logicalOR(both, zoneOf(goban, at(2, 2, 9), s));
  ASSERT_NE(both, zoneOf(goban, at(6, 6, 9), s));

  GobanNode* root = newNode(); // depth 0 < tenukiMode: whole board
  s.initiateGobanNodeUrgency(root, goban, path);
  EXPECT_EQ(root->bitmap(), full());

  GobanNode* node = newNode();
  root->addChild(at(0, 0, 9), node);
  s.initiateGobanNodeUrgency(node, goban, path);
  EXPECT_EQ(node->bitmap(), both);
  EXPECT_TRUE(node->isNodeBitmapCreated());
}

TEST_F(BlockModesTest, MetaMode4BuildsTheFathersBitmapFirst)
{
  useSize(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(at(3, 3, 9));
  MoveSelector1 s = selector(4);
  GobanNode* father = newNode();
  father->nodeUrgency()[at(0, 8, 9)] = 1.0f;
  path.push_back(father, -1, 0);
  GobanNode* node = newNode();
  s.initiateGobanNodeUrgency(node, goban, path);
  EXPECT_EQ(node->bitmap(), zoneOf(goban, at(3, 3, 9), s)); // nothing merged this time
  EXPECT_EQ(GobanBitmap::getSize(father->bitmap()), 1);
}

TEST_F(BlockModesTest, MetaMode6LeavesTheZonesLateInTheGame)
{
  // A 19x19 game after 250 and 251 stones: block meta-mode 5 at 250, the plain form at 251.
  useSize(19);
  Goban goban(19, 19);
  while (goban.moveNumber() < 250)
    ASSERT_NE(goban.playOneRandomMove(1, 2), PASSMOVE) << goban.moveNumber();
  Goban later(goban);
  ASSERT_NE(later.playOneRandomMove(1, 2), PASSMOVE);
  ASSERT_EQ(later.moveNumber(), 251);
  MoveSelector1 s = selector(6, 3);
  GobanNode* at250 = newNode(19);
  s.initiateGobanNodeUrgency(at250, goban, path);
  EXPECT_TRUE(at250->isNodeBitmapCreated());
  GobanNode* at251 = newNode(19);
  s.initiateGobanNodeUrgency(at251, later, path);
  EXPECT_FALSE(at251->isNodeBitmapCreated());

  // On 9x9 meta-mode 6 is always meta-mode 5.
  useSize(9);
  Goban small(9, 9);
  small.playMoveOnGoban(at(4, 4, 9));
  GobanNode* node = newNode();
  s.initiateGobanNodeUrgency(node, small, path);
  EXPECT_TRUE(node->isNodeBitmapCreated());
}

TEST_F(BlockModesTest, TheGlobalTreePolicyDispatchesToo)
{
  useSize(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(at(4, 4, 9));
  SelectorSettings settings;
  settings.equivalentSimulationsForInitialization = 0;
  auto s = settings.make();
  s->blockMode_ = 1;
  s->metaBlockMode = 1;
  GobanNode* root = newNode();
  s->initiateGobanNodeUrgency(root, goban, path);
  EXPECT_EQ(root->bitmap(), zoneOf(goban, at(4, 4, 9), *s));
  EXPECT_FLOAT_EQ(root->nodeUrgency()[PASSMOVE], 0.3f);
  EXPECT_FLOAT_EQ(root->nodeUrgency()[at(0, 0, 9)], 0.0001f);
}

} // namespace blockmodes_test
