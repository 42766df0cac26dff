// The GTP engine with the tree-search player of the 9x9 preset, built as the start-up builds it
// and searching a few hundred simulations a move: keeping the tree, pondering on a full tree, the
// evaluation and the tree viewer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "gtpsession.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "scratchfolder.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {
namespace {

using testing_gtp::runLines;
using testing_gtp::runLoop;

// The player of "--9" with one thread, through the builder, limited to a few simulations a move.
class TreeSearchGTP : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (FastBoard::selfAtariLists == nullptr) {
      FastBoard::initiateScratchLists();
      Goban::initiateMode2015441Tables();
    }
    if (ThreadsManagement::nbThreads.load() == 0)
      ThreadsManagement::reset();
    // A fixed seed instead of the preset's seeding by time: each run searches alike.
    static std::vector<std::string> words = {"zelk", "--9", "--nbThreads", "1", "--srandByTime", "off"};
    static std::vector<char*> pointers;
    pointers.clear();
    for (std::string& w : words)
      pointers.push_back(w.data());
    pointers.push_back(nullptr);
    int argc = (int)words.size();
    char** argv = pointers.data();
    GoExperiments::expandDefaultOptions(argc, argv);
    GoExperiments::initiateEnviroment(argc, argv);
    std::string label;
    factory.reset(GoExperiments::createPlayerFactory(argc, argv, "InnerMCGoPlayer", label));
    ASSERT_TRUE(factory);
    player.reset(dynamic_cast<InnerMCGoPlayer*>(factory->createPlayer()));
    ASSERT_TRUE(player);
    player->setNbTotalSimulations(300);
    dontDisplay = true;
    GoTools::setPrintMode(3);
  }

  std::unique_ptr<GTPEngine> engine()
  {
    auto made = std::make_unique<GTPEngine>(player.get(), 0, 1.0, 14.0, 0, 7.5, -100000, 0);
    made->setTimeSettings(20, 0, 0, 0);
    made->setAllGameTime(10);
    return made;
  }

  const Testing::InScratchFolder scratch{"gtp_engine"}; // the engine's logs
  std::unique_ptr<GoPlayerFactory> factory;
  std::unique_ptr<InnerMCGoPlayer> player;
};

TEST_F(TreeSearchGTP, KeepingTheTreeNeedsThirtySeconds)
{
  struct Case {
    bool constructed;     // the player's setting when the engine is built
    std::string clock;    // the report before the loop's next turn
    bool expected;
  };
  const std::vector<Case> cases = {
      {true, "time_left b 29 0", false},  {true, "time_left b 30 0", true},
      {true, "time_left w 600 0", true},  {false, "time_left b 600 0", false},
      {true, "time_settings 0 30 0", false}, // no clock
      {true, "time_settings 10 0 0", false},
  };
  for (const Case& c : cases) {
    player->setKeepTreeIfPossible(c.constructed);
    auto gtp = engine();
    player->setKeepTreeIfPossible(!c.constructed); // the engine keeps its own copy
    std::string out = runLoop(*gtp, c.clock + "\nquit\n");
    EXPECT_EQ(out, "= \n\n= \n\n") << c.clock;
    EXPECT_EQ(player->keepTreeIfPossible, c.expected) << c.clock;
  }
  // Once time is short the tree is dropped; with time again the constructed setting comes back.
  player->setKeepTreeIfPossible(true);
  auto gtp = engine();
  runLoop(*gtp, "time_left b 29 0\nname\n");
  EXPECT_FALSE(player->keepTreeIfPossible);
  runLoop(*gtp, "time_left b 30 0\nname\n");
  EXPECT_TRUE(player->keepTreeIfPossible);
}

TEST_F(TreeSearchGTP, AMoveEndsAtTheWallShareOfTheControllersClock)
{
  // 300 simulations a move, then one more to see the budget spent; a period with no time left
  // gives a wall share of 0 seconds, and the search stops at its first check.
  struct Case {
    std::string clock;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"time_settings 0 0 0", false},               // no clock
      {"time_settings 0 600 1", false},             // a share of 540 seconds
      {"time_settings 0 600 1\ntime_left w 0 1", true}, // the period is spent
      {"time_left w 0 1", true},                    // a report alone sets the clock
  };
  player->setKeepTreeIfPossible(false);
  for (const Case& c : cases) {
    auto gtp = engine();
    player->stopSimulationNumber = 0;
    std::string out = runLoop(*gtp, c.clock + "\nplay b E5\ngenmove w\nquit\n");
    EXPECT_EQ(out.find('?'), std::string::npos) << c.clock << ": " << out;
    EXPECT_EQ(player->stopSimulationNumber < 300, c.cut) << c.clock << ": " << player->stopSimulationNumber;
  }
}

TEST_F(TreeSearchGTP, AFewRootVisitsUnderTheControllersClockLeaveTheMoveToThePolicy)
{
  // The simulation budget ends each search long before a share of 20 s: under the controller's
  // clock a root of fewer than 20 visits chose nothing, and the playout policy answers instead.
  struct Case {
    std::string clock;
    int simulations;
    bool fewVisits; // the root ends with fewer than 20 visits
    bool policy;
  };
  const std::vector<Case> cases = {
      {"time_settings 0 600 1", 18, true, true},
      {"time_settings 0 600 1", 19, false, false},
      {"time_settings 0 0 0", 10, true, false}, // no clock
  };
  player->setKeepTreeIfPossible(false);
  dontDisplay = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock + ", " + std::to_string(c.simulations) + " simulations");
    player->setNbTotalSimulations(c.simulations);
    player->clearTree(); // the same position again would go on with the last tree
    player->clearHistory(); // a new game: the last cases' moves repeat nothing
    auto gtp = engine();
    std::string reply;
    const std::string printed = testing_gtp::captureDescriptor(
        2, [&] { reply = runLines(*gtp, {c.clock, "play b E5", "genmove w"}); });
    ASSERT_EQ(reply.substr(0, 10), "= \n\n= \n\n= ") << reply;
    EXPECT_NE(reply.substr(8), "= PASS\n\n") << printed;
    ASSERT_EQ(player->rootVisitsOfLastSearch() < GTPEngine::minimumRootVisits, c.fewVisits)
        << player->rootVisitsOfLastSearch();
    EXPECT_EQ(printed.find("too short a search gives one move") != std::string::npos, c.policy) << printed;
  }
}

TEST_F(TreeSearchGTP, APonderingChunkUnderTheControllersClockEndsAtItsWallSeconds)
{
  // A chunk of 0 seconds: without a clock the 300 simulations of a move still run; under the
  // controller's clock the chunk stops at its first check.
  player->setKeepTreeIfPossible(true);
  for (const bool clock : {false, true}) {
    auto gtp = engine();
    EXPECT_EQ(runLines(*gtp, {clock ? "time_settings 600 0 0" : "time_settings 0 0 0", "play b E5", "genmove w"})
                  .substr(0, 10),
              "= \n\n= \n\n= ");
    int before = 0;
    player->getValueOfPosition(gtp->getGoban(), before);
    gtp->ponder(0.0);
    int after = 0;
    player->getValueOfPosition(gtp->getGoban(), after);
    EXPECT_EQ(after - before < 300, clock) << (clock ? "clock: " : "no clock: ") << after - before;
  }
}

TEST_F(TreeSearchGTP, PonderingGrowsTheTreeUntilItIsFull)
{
  player->setKeepTreeIfPossible(true);
  auto gtp = engine();
  EXPECT_EQ(runLines(*gtp, {"play b E5", "genmove w"}).substr(0, 6), "= \n\n= ");
  int before = 0;
  player->getValueOfPosition(gtp->getGoban(), before);
  gtp->ponder(1.0);
  int after = 0;
  player->getValueOfPosition(gtp->getGoban(), after);
  EXPECT_GT(after, before);
  // A full tree: the chunk returns without searching.
  const int nodes = player->getTree().size();
  SearchSettings::limitTreeSize = nodes;
  ASSERT_TRUE(player->isTreeFull());
  gtp->ponder(1.0);
  int full = 0;
  player->getValueOfPosition(gtp->getGoban(), full);
  EXPECT_EQ(full, after);
  EXPECT_EQ(player->getTree().size(), nodes);
}

TEST_F(TreeSearchGTP, EvaluationOfThePosition)
{
  player->setKeepTreeIfPossible(true);
  auto gtp = engine();
  auto evaluation = [&] {
    dontDisplay = false;
    std::string printed =
        testing_gtp::captureDescriptor(2, [&] { EXPECT_EQ(runLines(*gtp, {"show_evaluation"}), "= \n\n"); });
    dontDisplay = true;
    const std::string head = "evaluation for black: ";
    size_t at = printed.find(head);
    return at == std::string::npos ? std::string() : printed.substr(at + head.size(), printed.find('\n', at) - at - head.size());
  };
  // A position that no search has seen.
  runLines(*gtp, {"play b E5"});
  EXPECT_EQ(evaluation(), "0/0");
  // After a search, the position of the move played is a node of the tree.
  runLines(*gtp, {"genmove w"});
  int visits = 0;
  const double value = player->getValueOfPosition(gtp->getGoban(), visits);
  ASSERT_GT(visits, 0);
  char expected[100];
  std::snprintf(expected, sizeof expected, "%g/%i", value, visits);
  EXPECT_EQ(evaluation(), expected);
}

// One line of the tree viewer: name, vertex, value, visits, all-moves-as-first value and count.
struct ViewerLine {
  std::string name, vertex;
  double value = -1, amaf = -1;
  int visits = -1, amafCount = -1;
};

std::vector<ViewerLine> viewerLines(const std::string& reply)
{
  std::vector<ViewerLine> lines;
  std::istringstream in(reply.substr(2));
  std::string text;
  while (std::getline(in, text) && !text.empty()) {
    ViewerLine line;
    std::istringstream fields(text);
    fields >> line.name >> line.vertex >> line.value >> line.visits >> line.amaf >> line.amafCount;
    lines.push_back(line);
  }
  return lines;
}

TEST_F(TreeSearchGTP, TreeViewerWalksTheSearchTree)
{
  player->setKeepTreeIfPossible(true);
  auto gtp = engine();
  // Before any search the tree has its root only: asking for its children fails.
  EXPECT_EQ(runLines(*gtp, {"VT-getChildren Root"}), "? \n\n");
  runLines(*gtp, {"play b E5", "genmove w"});
  GobanNode* root = player->getTree().rootNode();
  ASSERT_NE(root, nullptr);
  char expected[200];
  std::snprintf(expected, sizeof expected, "= Root T20 %f %i 0 0\n\n", root->valueAt(1) / root->numberOfSimulation(),
                root->numberOfSimulation());
  EXPECT_EQ(runLines(*gtp, {"VT-getChildren"}), expected);

  const std::string reply = runLines(*gtp, {"7 VT-getChildren Root"});
  ASSERT_EQ(reply.substr(0, 4), "=7  ");
  EXPECT_EQ(reply.substr(reply.size() - 2), "\n\n");
  const std::vector<ViewerLine> children = viewerLines(reply.substr(1));
  ASSERT_EQ((int)children.size(), root->childNode().size());
  int visits = 0;
  const ViewerLine* visited = nullptr;
  for (const ViewerLine& child : children) {
    EXPECT_EQ(child.name, "Root_" + child.vertex);
    EXPECT_TRUE(child.value >= 0 && child.value <= 1) << child.vertex;
    EXPECT_TRUE(child.amaf >= 0 && child.amaf <= 1) << child.vertex;
    EXPECT_GE(child.amafCount, 0);
    visits += child.visits;
    if (!visited || child.visits > visited->visits)
      visited = &child;
  }
  EXPECT_LE(visits, root->numberOfSimulation());
  ASSERT_NE(visited, nullptr);
  // The printed name is the question for the next level.
  GobanNode* node = root->childOfMove(gtp->stringToLocation(visited->vertex));
  ASSERT_NE(node, nullptr);
  const std::string deeper = runLines(*gtp, {"VT-getChildren " + visited->name});
  if (node->childNode().size() == 0) {
    EXPECT_EQ(deeper, "? \n\n");
  } else {
    const std::vector<ViewerLine> grandChildren = viewerLines(deeper);
    ASSERT_EQ((int)grandChildren.size(), node->childNode().size());
    for (const ViewerLine& line : grandChildren)
      EXPECT_EQ(line.name, visited->name + "_" + line.vertex);
  }
  // A path the tree does not hold.
  EXPECT_EQ(runLines(*gtp, {"VT-getChildren Root_Z9"}), "? \n\n");
  EXPECT_EQ(runLines(*gtp, {"VT-getChildren Root_" + visited->vertex + "_" + visited->vertex}), "? \n\n");
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

TEST_F(TreeSearchGTP, EverySizeSearchesOnItsOwnBoard)
{
  player->setKeepTreeIfPossible(true);
  auto gtp = engine();
  for (int size : {9, 19, 13, 5, 19, 9}) {
    ASSERT_EQ(runLines(*gtp, {"boardsize " + std::to_string(size), "clear_board", "play b C3"}), "= \n\n= \n\n= \n\n")
        << size;
    const std::string reply = runLines(*gtp, {"genmove w"});
    ASSERT_EQ(reply.substr(0, 2), "= ") << size;
    const std::string vertex = reply.substr(2, reply.size() - 4);
    const Location move = gtp->stringToLocation(vertex);
    ASSERT_GT(move, 0) << size << " " << vertex;
    EXPECT_EQ(gtp->getGoban().heightOfGoban, size);
    EXPECT_EQ(gtp->getGoban().getStateAt(move), WHITE) << size << " " << vertex;
    EXPECT_EQ(player->getTree().rootNode()->gobanKey(), [&] {
      Goban before = gtp->getHistory()[gtp->getHistory().size() - 2];
      return before.getGobanKey();
    }()) << size;
  }
}

} // namespace
} // namespace Zelk
