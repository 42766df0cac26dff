// The experiment modes through the zelk binary: the dispatcher's words, the refusals that stop a
// mode before it starts, the playout speed test, the board tests watched with standard input at
// its end, and the large-board images.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace experiments_test {

namespace {

std::vector<std::string> experiment(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

std::string shown(const std::vector<std::string>& words)
{
  std::string text;
  for (const std::string& w : words)
    text += "'" + w + "' ";
  return text;
}

// The lines of text without the one starting with prefix.
std::string withoutLine(const std::string& text, const std::string& prefix)
{
  return std::regex_replace(text, std::regex("(^|\n)" + prefix + "[^\n]*"), "$1");
}

} // namespace

TEST(Experiments, TheModeWordIsComparedWholeAndAnUnknownOneIsNamed)
{
  const TestDirectory scratch("experiment_words");
  for (const char* word : {"Speed1", "speed1 ", "x"}) {
    ZelkRun run = runZelk(experiment({"--test", word}), "", scratch.path, 30);
    EXPECT_EQ(run.status, 1) << word;
    EXPECT_NE(run.err.find(std::string("'") + word + "' is no experiment mode"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" speed1 "), std::string::npos) << "the words are listed: " << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The two words that run nothing, and the last of two "--test" options.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--test", "testLibEgo"}, {"--test", "testLibEgo2"}, {"--test", "Speed1", "--test", "testLibEgo"}}) {
    ZelkRun run = runZelk(experiment(words), "", scratch.path, 30);
    EXPECT_EQ(run.status, 0) << shown(words) << run.err;
    EXPECT_EQ(run.out + run.err, "") << shown(words);
  }
}

TEST(Experiments, WithoutTestTheDefaultModeIsAnnounced)
{
  const TestDirectory scratch("experiment_default");
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{}, {"--test"}}) {
    ZelkRun run = runZelk(experiment(words), "", scratch.path, 30, StopWhen{"stop it with Ctrl-C\n", 1, true});
    EXPECT_EQ(run.err.rfind("zelk: no --test given: running the default experiment mode playAgainstGnugo "
                            "(100 games against GNU Go, 15 s a move); stop it with Ctrl-C\n",
                            0),
              0u)
        << run.err;
  }
}

TEST(Experiments, RefusedOptionsStopWithAMessage)
{
  struct Case
  {
    std::vector<std::string> words;
    std::string named; // in the message on standard error
  };
  const Case cases[] = {
      {{"--9", "--test", "mc"}, "option useNewTrainOneGame"}, // its players search with scheme 0
      // The zone tests need the common-fate graph, a zone mode of 1 to 3, and 13 rows for "bitmap".
      {{"--test", "zone"}, "option cfgMode"},
      {{"--test", "zone", "--cfgMode", "1"}, "option zoneScoreBlockMode"},
      {{"--test", "cfg3", "--cfgMode", "2", "--zoneScoreBlockMode", "4"}, "option zoneScoreBlockMode"},
      {{"--test", "cfg3"}, "option cfgMode"},
      {{"--test", "bitmap"}, "option cfgMode"},
      {{"--test", "bitmap", "--cfgMode", "1"}, "option gobanSize"},
      {{"--test", "bigBoards", "--gobanSize", "1001"}, "option gobanSize"},
      {{"--test", "bigBoards", "--gobanSize", "2"}, "option gobanSize"},
      {{"--test", "testFastBoard", "--useFastBoard", "0"}, "option useFastBoard"},
      // The search modes: the graph of "speed", a scheme MoveSelector1 searches in, options that
      // would end the search.
      {{"--test", "speed"}, "option cfgMode"},
      {{"--9", "--test", "speed2", "--cfgMode", "1"}, "option useNewTrainOneGame"},
      {{"--test", "playAgainstHumanInTextMode", "--useNewTrainOneGame", "4", "--useFastBoard", "3"},
       "option useNewTrainOneGame"},
      {{"--test", "inner", "--p1", "-1"}, "p1"},
      {{"--test", "inner", "--correlatedMode", "on", "--nbThreads", "2"}, "option correlatedMode"},
      // The start-up's own checks of the settings.
      {{"--test", "speed1", "--gobanSize", "25"}, "gobanSize"},
      {{"--test", "speed1", "--randomMode", "987654322"}, "randomMode"},
  };
  const TestDirectory scratch("experiment_refusals");
  for (const Case& c : cases) {
    ZelkRun run = runZelk(experiment(c.words), "", scratch.path, 30);
    EXPECT_EQ(run.status, 1) << shown(c.words) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << shown(c.words) << "-> " << run.err;
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << shown(c.words);
  }
}

TEST(Experiments, Speed1ReportsInOrderAndRepeatsItself)
{
  const TestDirectory scratch("experiment_speed1");
  const std::vector<std::string> args = experiment({"--test", "speed1", "--nbTotalSimulations", "10000"});
  ZelkRun first = runZelk(args, "", scratch.path, 300);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::regex report("Number of simulations:10000\n"
                          "(loop infinite! i=[0-9]+\n)*score 0\\.[0-9]{6}/0\n"
                          "(loop infinite! i=[0-9]+\n)*score 0\\.[0-9]{6}/5000\n"
                          "(loop infinite! i=[0-9]+\n)*average game length:[0-9]+\\.00\n"
                          "Time used:[0-9.]+ seconds\\.\\( *[0-9.]+ games/sec\\)\n");
  EXPECT_TRUE(std::regex_match(first.out, report)) << first.out;
  // The same seed gives the same games: only the time differs.
  ZelkRun second = runZelk(args, "", scratch.path, 300);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(withoutLine(first.out, "Time used:"), withoutLine(second.out, "Time used:"));

  ZelkRun none = runZelk(experiment({"--test", "speed1", "--nbTotalSimulations", "0"}), "", scratch.path, 30);
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(std::regex_match(none.out, std::regex("Number of simulations:0\naverage game length:n/a\n"
                                                    "Time used:[0-9.]+ seconds\\.\\(n/a games/sec\\)\n")))
      << none.out;
}

// The board tests run with standard input at its end, so their key waits return at once; each is
// watched until it has shown the progress named, or runs to its end.
TEST(Experiments, BoardTestsShowTheirProgressAndNoFailure)
{
  struct Case
  {
    std::vector<std::string> words;
    StopWhen stop; // empty text: the mode runs to its end
  };
  const Case cases[] = {
      {{"--test", "locationLists"}, {"\n3698\n"}},
      {{"--test", "locationLists2"}, {"\n1000\n"}},
      {{"--test", "locationLists3"}, {"\n1000\n"}},
      {{"--test", "locationLists4"}, {"\n5000\n"}},
      {{"--test", "locationLists4", "--randomMode", "1"}, {"\n5000\n"}},
      {{"--test", "gobanKey"}, {"\n1000\n"}},
      {{"--test", "gobanKey", "--gobanSize", "13"}, {"\n1000\n"}},
      {{"--test", "cfg2"}, {"Copied by gobanKey:\n", 60}},
      {{"--test", "testRotationsAndSymetries"}, {"tested  1000\n"}},
      {{"--test", "interest"}, {}},
      // Once a game has no useful move left its lists stop changing: a run that keeps showing
      // them has gone through many games.
      {{"--test", "cut"}, {"yoseOnSideMoves:\n", 1000}},
      {{"--test", "zone", "--cfgMode", "1", "--zoneScoreBlockMode", "1"}, {}},
      {{"--test", "cfg3", "--cfgMode", "1", "--zoneScoreBlockMode", "1"}, {}},
      {{"--test", "bitmap", "--cfgMode", "2", "--gobanSize", "13"}, {"n= 0\n"}},
      {{"--test", "seed"}, {}},
      {{"--test", "mm"}, {}},
  };
  const TestDirectory scratch("experiment_board_tests");
  for (const Case& c : cases) {
    ZelkRun run = runZelk(experiment(c.words), "", scratch.path, 240, c.stop);
    if (c.stop.text.empty()) {
      EXPECT_EQ(run.status, 0) << shown(c.words) << run.err;
    } else {
      EXPECT_EQ(run.status, -1) << shown(c.words) << "(ended before its progress line) " << run.err;
      EXPECT_NE(run.out.find(c.stop.text), std::string::npos) << shown(c.words);
    }
    EXPECT_EQ(run.err, "") << shown(c.words);
    for (const char* failure : {"collision", "error", "not the same", "Assertion"})
      EXPECT_EQ(run.out.find(failure), std::string::npos) << shown(c.words) << failure;
  }
}

TEST(Experiments, LocationListsTracesGame3697Only)
{
  const TestDirectory scratch("experiment_trace");
  ZelkRun run = runZelk(experiment({"--test", "locationLists"}), "", scratch.path, 240, {"\n3698\n"});
  const size_t trace = run.out.find("-------------------------------------\nbefore randomOutOneMove\n");
  ASSERT_NE(trace, std::string::npos);
  EXPECT_LT(run.out.rfind("\n3697\n", trace), trace);
  EXPECT_GT(run.out.rfind("before randomOutOneMove"), run.out.find("\n3697\n"));
  EXPECT_LT(run.out.rfind("before randomOutOneMove"), run.out.find("\n3698\n"));
  EXPECT_NE(run.out.find("move to play:"), std::string::npos);
}

TEST(Experiments, BigBoardsWritesItsImagesUntilASideOfEight)
{
  struct Case
  {
    const char* size;
    std::vector<std::string> pnmfile; // what netpbm reads in res_0.pbm, res_1.pbm, ...
  };
  const Case cases[] = {
      {"27", {"PBM raw, 27 by 27", "PBM raw, 9 by 9"}},
      {"26", {"PBM raw, 26 by 26"}},
      {"8", {}},
  };
  for (const Case& c : cases) {
    const TestDirectory scratch("experiment_big_boards");
    ZelkRun run = runZelk(experiment({"--test", "bigBoards", "--gobanSize", c.size}), "", scratch.path, 120);
    ASSERT_EQ(run.status, 0) << c.size << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.size;
    for (size_t k = 0; k <= c.pnmfile.size(); k++) {
      const std::string image = "res_" + std::to_string(k) + ".pbm";
      const bool exists = std::filesystem::exists(scratch.path + "/" + image);
      ASSERT_EQ(exists, k < c.pnmfile.size()) << c.size << " " << image;
      if (!exists)
        continue;
      ZelkRun read = runProgram("pnmfile", {image}, "", scratch.path, 30);
      ASSERT_EQ(read.status, 0) << "netpbm's pnmfile (scripts/install-deps installs it): " << read.err;
      EXPECT_NE(read.out.find(c.pnmfile[k]), std::string::npos) << read.out;
    }
  }
}

// "local" plays in the central 5x5 square only: every board shown keeps its outer ring of two
// rows and columns empty.
TEST(Experiments, LocalGamesStayInTheCentralSquare)
{
  const TestDirectory scratch("experiment_local");
  ZelkRun run = runZelk(experiment({"--test", "local"}), "", scratch.path, 240, {"Score:", 200});
  ASSERT_EQ(run.status, -1) << "(ended before 200 games) " << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Number of simulations:100000\n0\n", 0), 0u) << run.out.substr(0, 80);
  const std::regex boardRow("\n ([1-9])   \\|([^|]{27})\\|");
  int rows = 0, stones = 0;
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), boardRow), end; it != end; ++it) {
    const int row = std::stoi((*it)[1]);
    const std::string cells = (*it)[2];
    for (int column = 0; column < 9; column++) {
      const char cell = cells[3 * column + 1];
      const bool centre = row >= 3 && row <= 7 && column >= 2 && column <= 6;
      if (cell != '.')
        stones++;
      EXPECT_TRUE(centre || cell == '.') << "row " << row << " column " << column << ": " << cells;
    }
    rows++;
  }
  EXPECT_GE(rows, 9 * 200);
  EXPECT_GT(stones, 0);
  std::smatch score;
  ASSERT_TRUE(std::regex_search(run.out, score, std::regex("Score: *([0-9.]+)\n")));
  EXPECT_LE(std::stod(score[1]), 1.0);
}

} // namespace experiments_test
