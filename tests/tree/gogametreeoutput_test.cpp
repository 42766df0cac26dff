// Tree output: DOT export and viewer, preferred sequence, opening-book transfer; KBestCollector.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "board/goban_zk.h"
#include "scratchfolder.h"
#include "tree/gogametree_zk.h"
#include "tree/kbestcollector_zk.h"
#include "tree_helpers.h"

using namespace Zelk;
using ZelkTest::board;

namespace {

// Reads the whole file as one string, so the DOT output is compared byte for byte.
std::string readFile(const std::string& name)
{
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every DOT file starts with these lines and ends with "}\n"; edges go in between.
const char* dotHeader =
    "digraph unix {\nnode [shape=rect,color=lightblue2, style=filled, fontsize=6, fixedsize=false, fontname=Courier];\n";

// root (10 simulations) -> E5 (5) -> D4 (0).
struct SmallTree
{
  Goban goban = board(9);
  GoGameTree tree{goban};
  GobanNode* child;
  GobanNode* grandchild;
  SmallTree()
  {
    GobanNode* root = tree.rootNode();
    root->allocateChildArrays();
    root->setNumberOfSimulation(10);
    child = tree.addChildToNodeByMove(root, goban.indexOnArray(4, 4));
    child->allocateChildArrays();
    child->setNumberOfSimulation(5);
    // The 2.5 at value index 1 appears as the middle number of the child's DOT label and as E5's
    // wins and losses in the book transfer.
    child->setValueAt(1, 2.5f);
    grandchild = tree.addChildToNodeByMove(child, goban.indexOnArray(5, 3));
  }
};

} // namespace

TEST(TreeOutput, DotFileWithOneEdge)
{
  SmallTree t;
  const Testing::ScratchFolder scratch("dot_file");
  const std::string dot = scratch.file("tree_test.dot");
  // The second argument is a simulation threshold; at 0 only the root-to-E5 edge is written, and
  // at 10 only the header and closing brace remain.
  ASSERT_TRUE(t.tree.saveDot(dot.c_str(), 0));
  const std::string empty = ".........\\n";
  std::string rootLabel = "\"";
  for (int i = 0; i < 9; i++)
    rootLabel += empty;
  // Each label is nine board rows, then three values printed with two decimals, then the
  // simulation count.
  rootLabel += "  0.00\\n  0.00\\n  0.00\\n10 \"";
  std::string childLabel = "\"" + empty + empty + empty + empty + "....@....\\n" + empty + empty + empty + empty +
                           "  0.00\\n  2.50\\n  0.00\\n5 \"";
  EXPECT_EQ(readFile(dot), std::string(dotHeader) + rootLabel + " -> " + childLabel + ";\n}\n");

  ASSERT_TRUE(t.tree.saveDot(dot.c_str(), 10));
  EXPECT_EQ(readFile(dot), std::string(dotHeader) + "}\n");

  testing::internal::CaptureStdout();
  // An unwritable path makes saveDot return false and print a warning.
  EXPECT_FALSE(t.tree.saveDot("no/such/directory/tree.dot", 0));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Warning"), std::string::npos);
}

TEST(TreeOutput, ViewerRunsOnlyWhenSetAndWithoutAShell)
{
  SmallTree t;
  // The file shown is "tmp" in the working folder.
  const Testing::InScratchFolder scratch("dot_viewer");
  // With an empty viewer, showDot still writes "tmp" but runs nothing, so the file stays.
  GoGameTree::setDotViewer("");
  ASSERT_TRUE(t.tree.showDot(0));
  EXPECT_EQ(access("tmp", F_OK), 0);
  // The viewer gets the file name as its one argument: "rm" removes it.
  char* argv[] = {(char*)"zelk", (char*)"--dotViewer", (char*)"rm"};
  // The value after "--dotViewer" in argv becomes the viewer.
  GoGameTree::readDotViewerOption(3, argv);
  EXPECT_EQ(GoGameTree::getDotViewer(), "rm");
  ASSERT_TRUE(t.tree.showDot(0));
  EXPECT_NE(access("tmp", F_OK), 0);
  GoGameTree::setDotViewer("");
}

TEST(TreeOutput, PreferedSequenceFollowsTheLargestUrgency)
{
  SmallTree t;
  GobanNode* root = t.tree.rootNode();
  const Location e5 = t.goban.indexOnArray(4, 4);
  GobanNode* other = t.tree.addChildToNodeByMove(root, t.goban.indexOnArray(0, 0));
  (void)other;
  root->nodeUrgency()[e5] = 0.5f;
  root->nodeUrgency()[t.goban.indexOnArray(0, 0)] = 0.5f; // a tie goes to the earlier child
  t.child->nodeUrgency()[t.goban.indexOnArray(5, 3)] = -20000.0f; // not above -10000: the walk ends
  testing::internal::CaptureStdout();
  t.tree.showPreferedSequence(t.goban);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "prefered sequence: E5 \n");

  t.child->nodeUrgency()[t.goban.indexOnArray(5, 3)] = 1.0f;
  testing::internal::CaptureStdout();
  t.tree.showPreferedSequence(t.goban);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "prefered sequence: E5 D4 \n");

  // A cycle back to the root: the walk stops after 100 moves.
  t.grandchild->allocateChildArrays();
  // The grandchild's pass (move 0) links back to the root, which closes the loop root, E5, D4,
  // pass, root.
  t.tree.addSharedChild(t.grandchild, 0, root);
  t.grandchild->nodeUrgency()[0] = 1.0f;
  testing::internal::CaptureStdout();
  t.tree.showPreferedSequence(t.goban);
  const std::string out = testing::internal::GetCapturedStdout();
  int moves = 0;
  // "prefered sequence: " is 19 characters, so searching from 19 counts one space after each
  // printed move.
  for (size_t p = out.find(' ', 19); p != std::string::npos; p = out.find(' ', p + 1))
    moves++;
  EXPECT_EQ(moves, 100);
}

namespace {

struct BookEntry
{
  Location move;
  double wins;
  double losses;
};

// Records every addValues call so the transfer can be checked entry by entry; each call must
// refuse no small values and must check legality.
struct FakeBook
{
  std::vector<BookEntry> entries;
  bool addValues(const Goban&, Location move, double wins, double losses, bool refuseSmall, bool checkLegal)
  {
    EXPECT_FALSE(refuseSmall);
    EXPECT_TRUE(checkLegal);
    entries.push_back({move, wins, losses});
    return true;
  }
};

} // namespace

TEST(TreeOutput, OpeningBookTransfer)
{
  SmallTree t;
  GobanNode* root = t.tree.rootNode();
  GobanNode* a1 = t.tree.addChildToNodeByMove(root, t.goban.indexOnArray(0, 0));
  a1->setNumberOfSimulation(4); // value sum 0: 4 wins for the player who moved
  t.grandchild->setNumberOfSimulation(100); // its father has 5 simulations
  FakeBook book;
  // With a minimum of 4, A9 (4 simulations, value 0) gives 4 wins and 0 losses, and E5 (5
  // simulations, 2.5) gives 2.5 and 2.5: wins are simulations minus the value, losses the value.
  // D4 passes through its father's 5 simulations.
  t.tree.addToOpeningDatabase(&book, 4);
  ASSERT_EQ(book.entries.size(), 3u);
  // The order of the calls is not checked, so entries are sorted by move first.
  std::sort(book.entries.begin(), book.entries.end(), [](auto& x, auto& y) { return x.move < y.move; });
  EXPECT_EQ(book.entries[0].move, t.goban.indexOnArray(0, 0));
  EXPECT_DOUBLE_EQ(book.entries[0].wins, 4.0);
  EXPECT_DOUBLE_EQ(book.entries[0].losses, 0.0);
  EXPECT_EQ(book.entries[1].move, t.goban.indexOnArray(4, 4));
  EXPECT_DOUBLE_EQ(book.entries[1].wins, 2.5);
  EXPECT_DOUBLE_EQ(book.entries[1].losses, 2.5);
  EXPECT_EQ(book.entries[2].move, t.goban.indexOnArray(5, 3));
  EXPECT_DOUBLE_EQ(book.entries[2].wins, 100.0);

  // An unvisited child has no mean: never transferred, even with no minimum.
  t.tree.addChildToNodeByMove(root, t.goban.indexOnArray(2, 2));
  FakeBook all;
  t.tree.addToOpeningDatabase(&all, 0);
  EXPECT_EQ(all.entries.size(), 3u);

  FakeBook strict;
  // Only the root has 6 simulations, none of its children; the grandchild's father has too few.
  t.tree.addToOpeningDatabase(&strict, 6);
  EXPECT_TRUE(strict.entries.empty());
}

TEST(KBestCollector, KeepsTheLargestValuesWithTheirPayloads)
{
  // Tracing the offers: 0.5, 0.2 and 0.7 fill the three slots, then 0.6 replaces the minimum 0.2
  // in slot 1 with payloads 3 and 30, leaving 0.5 in slot 0 as the new minimum.
  KBestCollector best(3);
  const double offers[] = {0.5, 0.2, 0.7, 0.6};
  for (int i = 0; i < 4; i++)
    best.addValue(offers[i], i, 10 * i);
  EXPECT_EQ(best.values, (std::vector<double>{0.5, 0.6, 0.7}));
  EXPECT_EQ(best.firstPayload, (std::vector<int>{0, 3, 2}));
  EXPECT_EQ(best.secondPayload, (std::vector<int>{0, 30, 20}));
  EXPECT_DOUBLE_EQ(best.minimum, 0.5);
  EXPECT_EQ(best.minimumIndex, 0);
  // A value only equal to the minimum of a full list is not taken.
  best.addValue(0.5, 9, 9); // equal to the minimum of a full list
  EXPECT_EQ(best.firstPayload[0], 0);
  best.clear();
  EXPECT_EQ(best.size(), 0);
  // clear empties the list but leaves the minimum as it was; only reset sets it back to 1e10 with
  // no index.
  EXPECT_DOUBLE_EQ(best.minimum, 0.5);
  best.reset(2);
  EXPECT_DOUBLE_EQ(best.minimum, 1e10);
  EXPECT_EQ(best.minimumIndex, -1);
}
