// Statistics line, root displays and path diagnostics.
#include <gtest/gtest.h>

#include <cstdio>

#include "scratchfolder.h"
#include "search_helpers.h"

namespace ZelkTest {

// With no search run the root has no child, so the asked move (2,2) cannot be found in it; the
// call is expected to print that no sequence is preferred and to set secondMoveRatio to 10.0,
// overwriting the 0.5 put in just before.
TEST_F(SearchTest, StatisticsOfARootWithoutChildren)
{
  // The fixture's presetSettings leaves dontDisplay true, which would silence the message that
  // this test captures from stderr.
  dontDisplay = false;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->secondMoveRatio = 0.5;
  testing::internal::CaptureStderr();
  player->showTreeStatistics(goban, goban.indexOnArray(2, 2), 3);
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("is not in the root node. No sequence prefered."), std::string::npos) << text;
  EXPECT_EQ(player->secondMoveRatio, 10.0);
}

TEST_F(SearchTest, StatisticsLineAfterASearch)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(2000);
  player->generateOneMove(goban, 0.0);
  player->secondMoveRatio = 0.25;
  testing::internal::CaptureStderr();
  // Here dontDisplay is still true from the fixture: no text is expected, and secondMoveRatio must
  // keep the 0.25 set just before, so the quiet call does not recompute it.
  player->showTreeStatistics(goban, -1, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "dontDisplay silences the line";
  EXPECT_EQ(player->secondMoveRatio, 0.25);

  dontDisplay = false;
  testing::internal::CaptureStderr();
  player->showTreeStatistics(goban, -1, 3);
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("||SSP:"), std::string::npos) << text;
  EXPECT_NE(text.find("||PSP:"), std::string::npos) << text;
  // After a 2000-simulation search the line carries both the SSP and PSP parts, and the ratio is
  // recomputed to below the 10.0 that the childless root gets.
  EXPECT_LT(player->secondMoveRatio, 10.0);

  // A position the search never visited: nothing at all.
  Goban elsewhere(9, 9);
  elsewhere.playMoveOnGoban(elsewhere.indexOnArray(0, 0));
  elsewhere.playMoveOnGoban(elsewhere.indexOnArray(8, 8));
  // The tree size is taken before the call so the test can show that asking about an unknown
  // position adds no node.
  const int nodes = player->getTree().size();
  testing::internal::CaptureStderr();
  player->showTreeStatistics(elsewhere, -1, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(player->getTree().size(), nodes);
}

TEST_F(SearchTest, RootUrgencyDisplayLeavesTheUrgenciesAsTheyWere)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(1000);
  player->generateOneMove(goban, 0.0);
  dontDisplay = false;
  GobanNode* root = player->getTree().rootNode();
  // The root urgencies are copied by value, one float per index, so they can be compared index by
  // index after the display.
  std::vector<float> before(root->nodeUrgency().size());
  for (int i = 0; i < (int)before.size(); i++)
    before[i] = root->nodeUrgency()[i];
  testing::internal::CaptureStderr();
  player->showGobanUrgency(goban);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  for (int i = 0; i < (int)before.size(); i++)
    EXPECT_EQ(root->nodeUrgency()[i], before[i]) << i;
}

TEST_F(SearchTest, GameStatisticsOnlyWithTheEarlyCut)
{
  dontDisplay = false;
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  testing::internal::CaptureStderr();
  // With earlyCut at 0, as presetSettings leaves it, gameFinished prints nothing even with display
  // on; with earlyCut 10000 it prints the score, here 3.5, and the alternative line.
  player->gameFinished(3.5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  PlayerSettings::earlyCut = 10000;
  testing::internal::CaptureStderr();
  player->gameFinished(3.5);
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("game finished (score 3.500000)"), std::string::npos) << text;
  EXPECT_NE(text.find("instead of: "), std::string::npos) << text;
}

TEST_F(SearchTest, PathDiagnostics)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(1500);
  const Location move = player->generateOneMove(goban, 0.0);
  GobanNode* root = player->getTree().rootNode();
  NodeSequence path;
  path.push_back(root, -1, 0);
  path.push_back(root->childOfMove(move), -1, 0);
  // One move per entry of path: 0 for the root's entry, then the move that leads to the child
  // node.
  std::vector<int> moves = {0, move};

  std::vector<int> zones;
  EXPECT_EQ(player->unionOfSequenceZones(zones, path, moves), 0);
  EXPECT_EQ(GobanBitmap::getSize(zones), 81) << "a last node without zone covers the board";

  // The diagnostics go to "stats" in the working folder.
  const Testing::InScratchFolder scratch("path_diagnostics");
  player->showPreviousSequence(path, goban);
  // Only the existence of the file is checked, not its content.
  FILE* file = std::fopen("stats", "r");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

TEST_F(SearchTest, DeadStringAnalysisFillsTheStringTable)
{
  PresetStrategies strategies(9);
  const Goban goban = boardOfDiagram({".........", ".........", "..XO.....", "..XO.....", ".........",
                                      ".........", ".........", ".........", "........."},
                                     true);
  auto player = strategies.player(goban);
  player->initiateStaticAnalysisOfBoardMode = 1;
  // The table is cleared first, so a non-empty table after the call can only come from analysing
  // the two facing black and white pairs in mode 1.
  PlayoutSettings::stringDeathTable.clear();
  player->initiateStaticAnalysisOfBoard(goban);
  EXPECT_FALSE(PlayoutSettings::stringDeathTable.empty());
}

} // namespace ZelkTest
