// Final move choice: the best child by mode, forbidden moves, the pass replacement.
#include "selection/uctselector1_zk.h"

#include "selection_helpers.h"

using namespace Zelk;
using namespace ZelkTest;

namespace {

// Black to play. (1,2) captures the white stone at (1,1) and is left with one liberty; (4,4) has
// one liberty and captures nothing; (4,1) is safe.
const std::vector<std::string> position = {
    ".XO..",
    "XO.O.",
    ".XO..",
    "....O",
    ".....",
};
// Board points on the 5x5 diagram; other is a plain fourth move with no part in the self-atari
// checks.
const Location eatingSelfAtari = at(1, 2, 5), plainSelfAtari = at(4, 4, 5), safe = at(4, 1, 5), other = at(3, 0, 5);

// One child's statistics as handed to addChild: its move, its visit count and the sum of results
// stored at the child.
struct ChildStats {
  Location move;
  int visits;
  double sum; // result sum seen at the child
};

class UCTSelector1Test : public SelectionTest {
protected:
  // Builds a fresh 5x5 node with one child per entry, in the given order; the static counter gives
  // every node and child of the run a distinct id.
  GobanNode* root(const std::vector<ChildStats>& children)
  {
    GobanNode* node = fullNode(++id, 5);
    for (const ChildStats& c : children)
      addChild(node, c.move, c.visits, c.sum, ++id);
    return node;
  }
  inline static unsigned id = 5000;
};

} // namespace

TEST_F(UCTSelector1Test, FinalChoice)
{
  // The self-atari test variant that counts a capture leaving one liberty as a self-atari.
  const int savedMode = isSelfAtariMode;
  // isSelfAtariMode is global, so the old mode is saved and put back once the cases have run.
  isSelfAtariMode = 2;
  const Goban goban = boardOfDiagram(position);
  // These asserts check that the diagram matches the case descriptions before any selector runs,
  // so a failing case points at the selector rather than the position.
  ASSERT_GT(goban.isSelfAtari(eatingSelfAtari), 0);
  ASSERT_TRUE(goban.isEatingMove(eatingSelfAtari));
  ASSERT_GT(goban.isSelfAtari(plainSelfAtari), 0);
  ASSERT_FALSE(goban.isEatingMove(plainSelfAtari));
  ASSERT_EQ(goban.isSelfAtari(safe), 0);

  struct Case {
    const char* name;
    int mode;
    std::vector<ChildStats> children;
    std::vector<Location> forbidden;
    int passRule;
    Location expected;
  };
  // In mode 0 the sum is the opponent's wins: other 20/30, safe 10/50 and plainSelfAtari 9/10 make
  // safe the lowest rate. In the pass cases the pass has the most visits and is replaced.
  // plainSelfAtari is skipped despite its 60 visits, while eatingSelfAtari is taken because it
  // captures.
  const Case cases[] = {
      {"most simulated, first of equals", 2, {{other, 30, 15}, {safe, 50, 25}, {plainSelfAtari, 50, 25}}, {}, 0, safe},
      {"forbidden child skipped", 2, {{other, 30, 15}, {safe, 50, 25}, {plainSelfAtari, 40, 25}}, {safe}, 0,
       plainSelfAtari},
      {"every child forbidden", 2, {{other, 30, 15}, {safe, 50, 25}}, {safe, other}, 0, PASSMOVE},
      {"no child", 2, {}, {}, 0, PASSMOVE},
      {"lowest opponent rate", 0, {{other, 30, 20}, {safe, 50, 10}, {plainSelfAtari, 10, 9}}, {}, 0, safe},
      {"unvisited child only when nothing is better", 0, {{other, 0, 0}, {safe, 10, 10}}, {}, 0, other},
      {"unvisited child loses to a visited one", 0, {{other, 0, 0}, {safe, 10, 9}}, {}, 0, safe},
      {"best pass replaced: a capturing self-atari is kept",
       2,
       {{PASSMOVE, 90, 45}, {plainSelfAtari, 60, 30}, {eatingSelfAtari, 40, 20}, {safe, 20, 10}},
       {},
       0,
       eatingSelfAtari},
      {"best pass replaced: the first safe move",
       2,
       {{PASSMOVE, 90, 45}, {plainSelfAtari, 60, 30}, {safe, 20, 10}},
       {},
       0,
       safe},
      {"best pass kept with pass rule -123", 2, {{PASSMOVE, 90, 45}, {safe, 20, 10}}, {}, -123, PASSMOVE},
      {"only the pass is left", 2, {{PASSMOVE, 90, 45}, {safe, 100, 10}}, {safe}, 0, PASSMOVE},
      {"no safe replacement", 2, {{PASSMOVE, 90, 45}, {plainSelfAtari, 60, 30}}, {}, 0, PASSMOVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh selector per case keeps forbidden moves from carrying over into later cases.
    UCTSelector1 selector(c.mode);
    for (Location f : c.forbidden)
      selector.addForbiddenMove(f);
    GobanNode* node = root(c.children);
    EXPECT_EQ(selector.selectOneMove(node, goban, c.passRule), c.expected);
  }
  isSelfAtariMode = savedMode;
}

TEST_F(UCTSelector1Test, ValuesAndPreferredOrder)
{
  // other: 4 visits, sum 2, square sum 1.5, so mode 0 gives 2/4 = 0.5. Mode 1 adds 0.5 times
  // (variance 1.5/4 - 0.25 = 0.125, plus 0.5).
  GobanNode* node = root({{other, 4, 2}, {safe, 8, 2}, {PASSMOVE, 2, 1}});
  node->childNode()[0]->setValueAt(2, 1.5f); // square sum
  UCTSelector1 mode0(0), mode1(1), mode2(2);
  EXPECT_DOUBLE_EQ(mode0.valueOfLocation(node, other), 0.5);
  EXPECT_DOUBLE_EQ(mode1.valueOfLocation(node, other), 0.5 + 0.5 * (0.125 + 0.5)); // mean + c (variance + c)
  EXPECT_DOUBLE_EQ(mode2.valueOfLocation(node, other), 0.25);
  // Mean for safe: sum 2 over 8 visits.
  EXPECT_DOUBLE_EQ(mode2.meanValueOfLocation(node, safe), 0.25);
  for (const UCTSelector1* s : {&mode0, &mode1, &mode2}) {
    // A move with no child gives -1 in every mode, for both values.
    EXPECT_EQ(s->valueOfLocation(node, plainSelfAtari), -1.0);
    EXPECT_EQ(s->meanValueOfLocation(node, plainSelfAtari), -1.0);
  }
  const Goban goban = boardOfDiagram(position);
  std::vector<GobanNode*> childs;
  // Keys by visits: safe 7/8, other 3/4, pass 1/2.
  EXPECT_EQ(mode2.preferedMoves(node, goban, 10, &childs), (std::vector<int>{safe, other, PASSMOVE}));
  // The pass comes back with nullptr in childs even though the node holds a pass child.
  EXPECT_EQ(childs, (std::vector<GobanNode*>{node->childNode()[1], node->childNode()[0], nullptr}));
  mode2.addForbiddenMove(safe);
  EXPECT_EQ(mode2.preferedMoves(node, goban, 1, nullptr), (std::vector<int>{other}));
  GobanNode* noPass = root({{other, 4, 2}});
  // A node without a pass child still gets the pass appended after its children.
  EXPECT_EQ(mode2.preferedMoves(noPass, goban, 10, nullptr), (std::vector<int>{other, PASSMOVE}));
}

TEST(UCTSelector1Configuration, RefusedModes)
{
  // nullptr means accepted: modes 0 and 2 are accepted, mode 1 only with the flag set, and 3 and
  // -1 are refused even with it.
  EXPECT_EQ(UCTSelector1::configurationError(2, false), nullptr);
  EXPECT_EQ(UCTSelector1::configurationError(0, false), nullptr);
  EXPECT_EQ(UCTSelector1::configurationError(1, true), nullptr);
  EXPECT_NE(UCTSelector1::configurationError(1, false), nullptr);
  EXPECT_NE(UCTSelector1::configurationError(3, true), nullptr);
  EXPECT_NE(UCTSelector1::configurationError(-1, true), nullptr);
}
