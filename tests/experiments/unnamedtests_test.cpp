// The test functions that no mode word reaches: run directly, with standard input at its end so
// that their key waits return at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "experiments/speedtests_zk.h"
#include "experiments/unittests_zk.h"
#include "scratchdirectory.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/gogametree_zk.h"

using namespace Zelk;

namespace {

// Runs in a fresh directory with standard input at its end and print mode 3; gives what was printed.
class UnnamedTest : public ScratchDirectoryTest
{
protected:
  void SetUp() override
  {
    ScratchDirectoryTest::SetUp();
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    testing::internal::CaptureStdout();
  }
};

} // namespace

TEST_F(UnnamedTest, TreeSharingCountsTranspositionsAndWritesTheGraphWithoutAViewer)
{
  GoGameTree::setDotViewer("");
  EXPECT_TRUE(SpeedTests::testTreeSharing());
  const std::string out = testing::internal::GetCapturedStdout();
  std::smatch found;
  ASSERT_TRUE(std::regex_search(out, found, std::regex("\n Shared children number: ([0-9]+)\n"))) << out;
  // Four moves of a thousand random games reach the same position by different orders.
  EXPECT_GT(std::stoi(found[1]), 0);
  EXPECT_TRUE(std::regex_search(out, std::regex("time : [0-9.]+\n$"))) << out;
  EXPECT_EQ(file("tmp").rfind("digraph", 0), 0u);
}

TEST_F(UnnamedTest, RandomGamesAreSavedAndTheirAverageLengthPrinted)
{
  EXPECT_TRUE(UnitTests::testRandomGames());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Number of simulations:10after move:", 0), 0u) << out.substr(0, 80);
  EXPECT_TRUE(std::regex_search(out, std::regex("average game length:[0-9]+\\.00\nTime used:[0-9.]+ seconds\n$")));
  for (int game = 0; game < 10; game++)
    EXPECT_NE(file("game" + std::to_string(game) + ".sgf").find("SZ[9]"), std::string::npos) << game;
}

TEST_F(UnnamedTest, HashMapTimingPrintsOneLine)
{
  EXPECT_TRUE(UnitTests::testHashMap());
  EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStdout(), std::regex("time : [0-9.]+\n")));
}

TEST_F(UnnamedTest, RandomPlayerGamesOn5x5ShowTwoScoresEach)
{
  EXPECT_TRUE(SpeedTests::testScores());
  const std::string out = testing::internal::GetCapturedStdout();
  const std::regex line("score: *(-?[0-9]+\\.[0-9]), scoreBeta: *(-?[0-9]+\\.[0-9])\n");
  int games = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    // Stones and territory of a 5x5 board, komi not counted.
    EXPECT_LE(std::abs(std::stod((*it)[1])), 25.0) << (*it)[0];
    games++;
  }
  EXPECT_EQ(games, 1000);
}

// The player's tree takes its root from the node recycling stack and gives it back when the
// player goes: built and destroyed again and again, the stack neither shrinks (a lost node) nor
// grows (a node freed twice). Building the selectors alone is covered where they search
// (moveselector1search_test, uctselector1_test).
TEST_F(UnnamedTest, APlayerBuiltAndDestroyedGivesItsTreeNodeBack)
{
  const int before = QuickGobanNodeMemoryManagement::nbFreeNodes();
  bool built = SpeedTests::testPlayerConstruction();
  const int after = QuickGobanNodeMemoryManagement::nbFreeNodes();
  for (int i = 0; i < 10; i++)
    built = SpeedTests::testPlayerConstruction() && built;
  const int afterTen = QuickGobanNodeMemoryManagement::nbFreeNodes();
  (void)testing::internal::GetCapturedStdout();
  EXPECT_TRUE(built);
  EXPECT_EQ(after, std::max(before, 1));
  EXPECT_EQ(afterTen, after);
}

// One short game of the weighted-mean set-up (black) against the reference (white, correlated).
TEST_F(UnnamedTest, InnerAlphaPlaysSavesAndCountsItsGame)
{
  EXPECT_TRUE(UnitTests::testInnerAlpha(0.02, 1));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("test innerGo launched!\n", 0), 0u) << out.substr(0, 80);
  EXPECT_EQ(out.find("correlatedOn!"), std::string::npos);
  EXPECT_TRUE(std::regex_search(out, std::regex("Game 1 score: -?[0-9]+\\.0+Black wins [01] out of 1 games\\.\n$")))
      << out.substr(out.size() > 500 ? out.size() - 500 : 0);
  EXPECT_NE(file("game0.sgf").find("SZ[9]"), std::string::npos);
}

// A short search backing up through the graph: every node counted once by its fathers.
TEST_F(UnnamedTest, FatherNodesCountsTheGraphsNodesByTheirFathers)
{
  EXPECT_TRUE(SpeedTests::testFatherNodes(0.3));
  const std::string out = testing::internal::GetCapturedStdout();
  const std::regex line("([0-9]+) nodes have ([0-9]+) father nodes\n");
  std::vector<int> counts;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    EXPECT_EQ(std::stoi((*it)[2]), int(counts.size()));
    counts.push_back(std::stoi((*it)[1]));
  }
  ASSERT_EQ(counts.size(), 20u) << out.substr(out.size() > 1500 ? out.size() - 1500 : 0);
  EXPECT_EQ(counts[0], 1); // the root
  EXPECT_GT(counts[1], 0);
}
