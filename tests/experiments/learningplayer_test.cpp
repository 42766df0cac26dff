// The learning player's modes that play games: random playouts from a stored position valued by
// its known result, and self-play of a player against a playout policy.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/runzelk.h"
#include "../frontend/commandline_fixture.h"
#include "../search/search_helpers.h"
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/learningsimulationplayer_zk.h"
#include "players/openingdatabase_zk.h"

using namespace Zelk;

namespace {

struct LearningPlayerTest : testing::Test
{
  void SetUp() override { ZelkTest::startUp(9); }
  bool run(bool (LearningSimulationPlayer::*mode)(int, char**), const std::vector<std::string>& words)
  {
    const testing_startup::CommandLine line = testing_startup::commandLine(words);
    return (player.*mode)(line.argc, line.argv);
  }
  LearningSimulationPlayer player{3, 0};
  TestDirectory scratch{"learning_player"};
};

} // namespace

TEST_F(LearningPlayerTest, PlayoutsFromAStoredPositionAreValuedByItsResult)
{
  // A position black loses (move number 60, the centre, which every symmetry keeps): four black
  // stones on the 3-3 points, black to play.
  Goban position(9, 9);
  for (int r : {2, 6})
    for (int c : {2, 6}) {
      position.playMoveOnGoban(r, c);
      position.playMoveOnGoban(0);
    }
  Database3 book(9, false);
  ASSERT_TRUE(book.addValues(position, 60, 2, 0, false, false)); // a book file keeps two games or more
  const std::string positions = scratch.path + "/positions", output = scratch.path + "/res";
  ASSERT_TRUE(book.saveToFile(positions.c_str(), true));

  const bool wasSilent = dontDisplay;
  ASSERT_TRUE(run(&LearningSimulationPlayer::learnFromPlayouts,
                  {"--fileName", positions, "--nbRuns", "3", "--randomMode", "1", "--nameOfLearningOuputFile", output}));
  EXPECT_EQ(dontDisplay, wasSilent);
  const std::vector<std::string> data = linesOf(readWholeFile(output + ".data"));
  ASSERT_GT(data.size(), 3u);
  for (const std::string& line : data)
    EXPECT_TRUE(line.back() == '0' || line.back() == '1') << line;

  // A book without positions stops the mode before it writes.
  std::ofstream(positions, std::ios::trunc) << "9\n";
  EXPECT_FALSE(run(&LearningSimulationPlayer::learnFromPlayouts,
                   {"--fileName", positions, "--nameOfLearningOuputFile", scratch.path + "/none"}));
  EXPECT_FALSE(std::ifstream(scratch.path + "/none.names").good());
}

TEST_F(LearningPlayerTest, SelfPlayWritesAsManyNegativeAsPositiveExamples)
{
  const std::string output = scratch.path + "/self";
  for (const char* onlyNear : {"0", "1"}) {
    ASSERT_TRUE(run(&LearningSimulationPlayer::learnFromSelfPlay,
                    {"--player", "RandomGoPlayer", "--randomMode", "2", "--randomModeComp", "1", "--nbRuns", "2",
                     "--onlyNear", onlyNear, "--nameOfLearningOuputFile", output}));
    int positives = 0, negatives = 0;
    for (const std::string& line : linesOf(readWholeFile(output + ".data")))
      (line.back() == '1' ? positives : negatives)++;
    EXPECT_GT(positives, 0) << onlyNear;
    // Passes give no example; a random policy passes only at the end.
    EXPECT_NEAR(positives, negatives, 4) << onlyNear;
  }
}
