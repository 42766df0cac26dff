// Result tables: the printed tables, the komi rule, win rates over both colours, pairs that never
// met; result files written whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../e2e/runzelk.h"
#include "experiments/resultfile_zk.h"
#include "experiments/results_zk.h"

using namespace Zelk;

// Komi 7.5 and Black's 10.5 give a margin of 3, which becomes row 0's mean score and a win for
// player 0 against player 1.
TEST(Results, TwoPlayersOneWinPrintTheirTables)
{
  Results results({"A", "B"}, 7.5);
  results.addResult(0, 1, 10.5);
  EXPECT_EQ(results.tablesText(), "player names:\n"
                                  "(0)A & (1)B & \n"
                                  "mean scores:\n"
                                  "0.000000 3.000000 \n"
                                  "0.000000 0.000000 \n"
                                  "total wins:\n"
                                  "0.000000 1.000000 \n"
                                  "0.000000 0.000000 \n"
                                  "total looses:\n"
                                  "0.000000 0.000000 \n"
                                  "0.000000 0.000000 \n");
  EXPECT_EQ(results.nbGames(0, 1), 1);
  EXPECT_EQ(results.winRate(0, 1), 1);
}

TEST(Results, ScoresAreJudgedAgainstTheKomi)
{
  struct Case
  {
    std::vector<double> scores; // of (0, 1), Black's score before komi
    double mean, wins, losses;
  };
  // Third case: (8 - 7.5 + 1007.5 - 7.5) / 2 = (0.5 + 1000) / 2 = 500.25.
  const Case cases[] = {
      {{7.5}, 0, 0, 1},          // equal to komi: a loss, nothing added to the mean
      {{10.5, 4.5}, 0, 1, 1},    // +3 and -3
      {{8.0, 1007.5}, 500.25, 2, 0},
  };
  for (const Case& c : cases) {
    Results results({"A", "B"}, 7.5);
    for (double score : c.scores)
      results.addResult(0, 1, score);
    EXPECT_DOUBLE_EQ(results.scoreMatrix[0][1], c.mean);
    EXPECT_EQ(results.victoryMatrix[0][1], c.wins);
    EXPECT_EQ(results.lossMatrix[0][1], c.losses);
    // nbGames counts every added score, wins and losses alike.
    EXPECT_EQ(results.nbGames(0, 1), double(c.scores.size()));
    EXPECT_DOUBLE_EQ(results.winRate(0, 1), c.wins / c.scores.size());
  }
}

TEST(Results, TheWinRateCountsWinsInBothColours)
{
  // Player 0 wins with Black, then with White (Black's score below komi), then loses with Black.
  Results results({"A", "B"}, 7.5);
  results.addResult(0, 1, 20);
  // Player 1 is Black with 0, below komi, so White (player 0) wins.
  results.addResult(1, 0, 0);
  results.addResult(0, 1, 0);
  EXPECT_EQ(results.nbGames(0, 1), 3);
  EXPECT_EQ(results.nbWins(0, 1), 2);
  EXPECT_DOUBLE_EQ(results.winRate(0, 1), 2.0 / 3);
  // Each game counts in both directions, so the two rates of a pair sum to 1.
  EXPECT_DOUBLE_EQ(results.winRate(0, 1) + results.winRate(1, 0), 1);
  // With p = 2/3 and n = 3, sqrt(p(1 - p) / n) is about 0.272166, as printed in the summary.
  EXPECT_DOUBLE_EQ(results.winRateStandardError(0, 1), std::sqrt(2.0 / 3 * (1.0 / 3) / 3));
  const std::string summary = results.summaryText();
  EXPECT_NE(summary.find("(0)A vs (1)B: 3 games\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("  (0)A: wins 1 as Black, 1 as White; losses 1; win rate 0.666667 +- 0.272166\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("  (1)B: wins 0 as Black, 1 as White; losses 2; win rate 0.333333 +- 0.272166\n"),
            std::string::npos)
      << summary;
}

TEST(Results, PairsThatNeverMetHaveNoRate)
{
  Results none({"A", "B"}, 7.5); // nothing added: no row sized
  EXPECT_EQ(none.nbGames(0, 1), 0);
  EXPECT_TRUE(std::isnan(none.winRate(0, 1)));
  EXPECT_EQ(none.summaryText(), "summary:\n(0)A vs (1)B: 0 games, win rate n/a\n");

  Results three({"A", "B", "C"}, 7.5);
  three.addResult(0, 1, 10);
  // One result sizes only the row that received it to the number of players; row 2 stays empty.
  EXPECT_EQ(three.scoreMatrix[0].size(), 3u);
  EXPECT_TRUE(three.scoreMatrix[2].empty());
  EXPECT_TRUE(std::isnan(three.winRate(0, 2)));
  EXPECT_TRUE(std::isnan(three.winRate(2, 1)));
  // 10 - 7.5 gives 2.5; the empty row 2 prints as a blank line before the next heading.
  EXPECT_NE(three.tablesText().find("mean scores:\n0.000000 2.500000 0.000000 \n0.000000 0.000000 0.000000 \n\n"
                                    "total wins:"),
            std::string::npos)
      << three.tablesText();
  EXPECT_NE(three.summaryText().find("(1)B vs (2)C: 0 games, win rate n/a\n"), std::string::npos);

  Results empty({}, 7.5);
  // With no players, only the headings are printed.
  EXPECT_EQ(empty.tablesText(), "player names:\n\nmean scores:\ntotal wins:\ntotal looses:\n");
  EXPECT_EQ(empty.summaryText(), "summary:\n");
}

TEST(ResultFile, AFileIsWrittenWholeOrLeftAsItWas)
{
  const TestDirectory scratch("result_file");
  const std::string file = scratch.path + "/outputZelk_x";
  ASSERT_TRUE(ResultFile::write(file, "first\n", false));
  // The third argument appends; false replaces the whole content.
  ASSERT_TRUE(ResultFile::write(file, "second\n", true));
  EXPECT_EQ(readWholeFile(file), "first\nsecond\n");
  ASSERT_TRUE(ResultFile::write(file, "third\n", false));
  EXPECT_EQ(readWholeFile(file), "third\n");
  // Nothing but the file itself is left beside it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
    entries += entry.path().filename() != "stdin.txt";
  // Only the result file itself is counted, so no temporary file was left beside it.
  EXPECT_EQ(entries, 1);

  // A directory that cannot be written: refused, the old file unchanged.
  if (geteuid() != 0) {
    // Mode 0555 forbids creating entries in the directory, so no new file can be placed there.
    ASSERT_EQ(chmod(scratch.path.c_str(), 0555), 0);
    EXPECT_FALSE(ResultFile::write(file, "lost\n", false));
    // Write permission is given back so the directory can be removed later.
    chmod(scratch.path.c_str(), 0755);
    EXPECT_EQ(readWholeFile(file), "third\n");
  }
  // A parent directory that does not exist is refused.
  EXPECT_FALSE(ResultFile::write(scratch.path + "/missing/outputZelk", "lost\n", false));
}
