// Learned knowledge at start-up: the decision tree of option loadTree and the pattern statistics
// of option usePatternLearned, good and broken files, through the zelk binary.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace knowledge_test {

namespace {

// A PMML tree on 31 active fields f0..f30 whose root splits field f<feature> at 3.
std::string treeTesting(int feature)
{
  std::string text = "<PMML version=\"2.0\"><TreeModel><MiningSchema>\n";
  for (int i = 0; i <= 30; i++)
    text += "<MiningField name=\"f" + std::to_string(i) + "\" usageType=\"active\"/>\n";
  const std::string field = "f" + std::to_string(feature);
  text += "</MiningSchema><Node><True/>\n"
          "<Node score=\"0\"><SimplePredicate field=\"" + field + "\" operator=\"lessThan\" value=\"3\"/></Node>\n"
          "<Node score=\"1\"><SimplePredicate field=\"" + field + "\" operator=\"greaterOrEqual\" value=\"3\"/></Node>\n"
          "</Node></TreeModel></PMML>\n";
  return text;
}

void writeFile(const std::string& path, const std::string& text)
{
  std::ofstream(path) << text;
}

} // namespace

TEST(Knowledge, LoadTreeInstallsAGoodTreeAndRefusesABrokenOne)
{
  const TestDirectory scratch("load_tree");
  const std::string& dir = scratch.path;
  const std::string session = "name\nquit\n";
  writeFile(dir + "/tree_tmp.xml", treeTesting(5));
  ZelkRun good = runZelk({"--9", "--loadTree", "1"}, session, dir, 60);
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out.rfind("= ", 0), 0u);

  struct Broken
  {
    std::string text;
    std::vector<std::string> options;
    const char* reason;
  };
  const std::vector<Broken> broken = {
      {"<PMML version=\"2.0\"><TreeModel>", {}, "not well-formed XML"},
      {treeTesting(5).replace(treeTesting(5).find("lessThan"), 8, "below"), {}, "unknown operator \"below\""},
      {treeTesting(30), {}, "feature 30, beyond the 24 features"},
      {treeTesting(9), {"--use25BlocksForGP", "0"}, "feature 9, beyond the 8 features"},
  };
  for (const Broken& b : broken) {
    writeFile(dir + "/tree_tmp.xml", b.text);
    std::vector<std::string> args = {"--9", "--loadTree", "1"};
    args.insert(args.end(), b.options.begin(), b.options.end());
    ZelkRun run = runZelk(args, session, dir, 60);
    EXPECT_EQ(run.status, 1) << b.reason;
    EXPECT_NE(run.err.find("loadTree: tree_tmp.xml: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(b.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Wider layouts accept the wider tree; no file at all is refused too.
  writeFile(dir + "/tree_tmp.xml", treeTesting(30));
  EXPECT_EQ(runZelk({"--9", "--loadTree", "1", "--use25BlocksForGP", "10"}, session, dir, 60).status, 0);
  std::filesystem::remove(dir + "/tree_tmp.xml");
  ZelkRun missing = runZelk({"--9", "--loadTree", "1"}, session, dir, 60);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("tree_tmp.xml: cannot be opened"), std::string::npos) << missing.err;
}

TEST(Knowledge, UsePatternLearnedLoadsSoundStatisticsAndWarnsAboutOthers)
{
  const TestDirectory scratch("use_patterns");
  const std::string& dir = scratch.path;
  const std::string emptyTable = "131072\n0 131072\n";
  std::string tables = "121\n", negative = "121\n131072\n-3 1\n0 131071\n";
  for (int t = 0; t < 121; t++)
    tables += emptyTable;
  for (int t = 1; t < 121; t++)
    negative += emptyTable;
  const std::string session = "genmove b\nquit\n";
  const std::vector<std::string> args = {"--9", "--usePatternLearned", "1", "--nbTotalSimulations", "200",
                                         "--randomMode", "123456789"};
  struct Case
  {
    const char* name;
    std::string text;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"sound", tables, false},
      {"cut", tables.substr(0, tables.size() / 2), true},
      {"negative count", negative, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir + "/patterns", c.text);
    ZelkRun run = runZelk(args, session, dir, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("= ", 0), 0u) << run.out;
    EXPECT_EQ(run.err.find("Warning: pattern statistics file patterns not loaded") != std::string::npos, c.warns)
        << run.err;
  }
}

TEST(Knowledge, RootAnalysisModesSearchOn)
{
  const TestDirectory scratch("root_analysis");
  // 6 picks the playout policy by the stones on the board, 100 shows a playout and two maps, 7
  // only resets the statistics.
  for (const char* mode : {"6", "7", "100"}) {
    SCOPED_TRACE(mode);
    ZelkRun run = runZelk({"--9", "--initiateStaticAnalysisOfBoardMode", mode, "--nbTotalSimulations", "200"},
                          "genmove b\ngenmove w\nquit\n", scratch.path, 60);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("= ", 0), 0u) << run.out;
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
  }
}

TEST(Knowledge, RootAnalysisTwoLearnsPatternsSizedForTheBoard)
{
  // 5000 learning playouts per move, a line every 1000: the tenth line, in the second move, saves
  // the statistics of the 13x13 board.
  const TestDirectory scratch("root_analysis_2");
  ZelkRun run = runZelk({"--13", "--initiateStaticAnalysisOfBoardMode", "2", "--nbTotalSimulations", "200"},
                        "genmove b\ngenmove w\nquit\n", scratch.path, 300);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("estimatedValue in the last 1000.00 = "), std::string::npos) << run.err;
  std::ifstream patterns(scratch.path + "/patterns");
  int tables = 0;
  patterns >> tables;
  EXPECT_EQ(tables, 225);
}

} // namespace knowledge_test
