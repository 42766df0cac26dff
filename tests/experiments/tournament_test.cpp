// Tournaments between players that always pass (every game the same result, so every record name
// clashes): the schedule, the tables, the SGF names; and the learning-values line of a position.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../e2e/runzelk.h"
#include "../search/search_helpers.h"
#include "board/goban_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/tournament_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"

using namespace Zelk;

namespace {

// Runs in a scratch directory of its own (the records land there), start-up done on 9x9.
class TournamentTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ZelkTest::startUp(9);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  // The SGF files of the scratch directory.
  std::set<std::string> records() const
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".sgf")
        names.insert(entry.path().filename().string());
    return names;
  }

  TestDirectory scratch{"tournament"};
  std::filesystem::path previous;
};

} // namespace

TEST_F(TournamentTest, EachRepetitionPlaysBothColourOrdersAndEveryRecordKeepsAFileOfItsOwn)
{
  RandomPlayerFactory passer(-1);
  Tournament tournament({&passer, &passer}, 2, 7.5, 0.0, {1.0, 2.0});
  const Results results = tournament.play(9, -1, true, "m");
  ASSERT_EQ(tournament.allGames.size(), 4u);
  // Two passes on an empty board: Black's score 0, the game White's by the komi.
  EXPECT_EQ(results.lossMatrix[0][1], 2);
  EXPECT_EQ(results.lossMatrix[1][0], 2);
  EXPECT_DOUBLE_EQ(results.winRate(0, 1) + results.winRate(1, 0), 1);

  const std::string base = "RandomGoPlayer_VS_RandomGoPlayer_-7.500000_";
  const std::set<std::string> expected = {base + "1.000000__2.000000_0_m.sgf", base + "2.000000__1.000000_0_m.sgf",
                                          base + "1.000000__2.000000_1_m.sgf", base + "2.000000__1.000000_1_m.sgf"};
  EXPECT_EQ(records(), expected);

  // A record is written once: saving it again, alone or with all the others, leaves its file as
  // it is now.
  const std::string first = base + "1.000000__2.000000_0_m.sgf";
  std::ofstream(first) << "kept";
  EXPECT_TRUE(tournament.saveGame(0, 1, 0, "m"));
  EXPECT_EQ(tournament.saveAllGames("m"), "");
  EXPECT_EQ(readWholeFile(first), "kept");
  EXPECT_EQ(records(), expected);

  // With equal times the two games of a repetition clash: the second is numbered; saving all
  // again adds no file.
  for (const std::string& name : expected)
    std::filesystem::remove(name);
  Tournament even({&passer, &passer}, 2, 7.5, 0.0, {1.0, 1.0});
  even.play(9, -1, true, "");
  even.saveAllGames("");
  const std::string evenBase = base + "1.000000__1.000000_";
  EXPECT_EQ(records(), (std::set<std::string>{evenBase + "0_.sgf", evenBase + "0__2.sgf", evenBase + "1_.sgf",
                                              evenBase + "1__2.sgf"}));
}

TEST_F(TournamentTest, AHandicapTournamentOfThreePlayersPlaysEachPairOnceAndSavesEveryGame)
{
  ZelkTest::useSize(13); // the smallest board with handicap points
  RandomPlayerFactory passer(-1);
  Tournament tournament({&passer, &passer, &passer}, 1, 0.5, 0.0, {});
  tournament.setHandicap(2);
  const Results results = tournament.play(13, -1, true, "h");
  tournament.saveAllGames("h");
  ZelkTest::useSize(9);
  EXPECT_EQ(tournament.allGames.size(), 3u);
  for (auto [black, white] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
    EXPECT_EQ(results.nbGamesPlayed[black][white], 1) << black << white;
    EXPECT_EQ(results.victoryMatrix[black][white], 1) << "two stones beat komi 0.5";
  }
  EXPECT_EQ(records().size(), 3u);
}

TEST_F(TournamentTest, ATournamentOfNoRepetitionPlaysNothing)
{
  RandomPlayerFactory passer(-1);
  Tournament tournament({&passer, nullptr, &passer}, 0, 7.5, 0.0, {5.0});
  EXPECT_EQ(tournament.factories.size(), 2u);
  EXPECT_EQ(tournament.timesPerMove, (std::vector<double>{0.0, 0.0, 0.0}));
  const Results results = tournament.play(9, -1, true, "");
  tournament.saveAllGames("");
  EXPECT_TRUE(tournament.allGames.empty());
  EXPECT_EQ(results.nbGames(0, 1), 0);
  EXPECT_TRUE(records().empty());
}

TEST_F(TournamentTest, AChildEngineThatDoesNotStartStopsTheTournamentBeforeItsFirstGame)
{
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", scratch.path.c_str(), 1); // no gnugo there
  GnuGoPlayerFactory gnugo(false, 0, 8, false);
  RandomPlayerFactory random(1);
  Tournament tournament({&random, &gnugo}, 1, 7.5, 0.0, {});
  std::string why;
  EXPECT_FALSE(tournament.preparePlayers(why));
  setenv("PATH", path.c_str(), 1);
  EXPECT_NE(why.find("player 1: the child engine gnugo did not start"), std::string::npos) << why;
  EXPECT_NE(why.find("PATH"), std::string::npos) << why;
}

TEST_F(TournamentTest, ALearningLineCodesEveryPointByItsStringsLibertiesFromTheSideToMove)
{
  const std::string file = "resLearning";
  Goban board(9, 9);
  auto writeLines = [&](const std::vector<std::pair<Goban, double>>& lines) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    for (const auto& [position, value] : lines)
      EXPECT_TRUE(GoExperiments::saveLearningResults(out, position, value));
    std::fclose(out);
  };
  writeLines({{board, 0.5}});
  std::string empty = "0.500000 ";
  for (int i = 0; i < 81; i++)
    empty += "0 ";
  EXPECT_EQ(readWholeFile(file), empty + "\n");

  // Black E5 (four liberties), white A5 on the edge (three); black to move, then white.
  board.playMoveOnGoban(4, 4);
  board.playMoveOnGoban(4, 0);
  Goban whiteToPlay(board);
  whiteToPlay.playMoveOnGoban(PASSMOVE);
  writeLines({{board, -2.0}, {whiteToPlay, 2.0}});
  std::string blackToMove = "-2.000000 ", whiteToMove = "2.000000 ";
  for (int i = 0; i < 81; i++) {
    const int code = i == 4 * 9 + 4 ? 4 : i == 4 * 9 ? -3 : 0;
    blackToMove += std::to_string(code) + " ";
    whiteToMove += std::to_string(-code) + " ";
  }
  EXPECT_EQ(readWholeFile(file), blackToMove + "\n" + whiteToMove + "\n");
}
