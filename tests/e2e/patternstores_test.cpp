// The pattern stores through the zelk binary: the corner store taught from 19x19 records and from
// GNU Go's games and played on its own, the small pattern file with its tree, a PMML tree measured
// on examples, and the two start-up options that load a store for the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace patternstores_test {

namespace {

// Builds the words "--mode test --test <mode>" followed by words, so
// testMode("generateLocalDatabase", {"--fileList", "list"}) gives six words in that order.
std::vector<std::string> testMode(const std::string& mode, const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--test", mode};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

// Two 19x19 records that open in the corners (the second with two handicap stones), a 9x9 record,
// and a list naming them with a missing record and a blank line.
void writeGames(const std::string& dir)
{
  std::ofstream(dir + "/a.sgf") << "(;GM[1]FF[4]SZ[19]KM[6.5];B[dd];W[pp];B[dp];W[pd];B[fq];W[qf];B[cf])";
  std::ofstream(dir + "/b.sgf") << "(;GM[1]FF[4]SZ[19]HA[2]AB[dd][pp];W[dp];B[pd];W[fd];B[cn])";
  std::ofstream(dir + "/small.sgf") << "(;GM[1]FF[4]SZ[9];B[ee];W[cc])";
  // Only a.sgf and b.sgf can teach the store; the list also holds trailing words after a name, a
  // blank line, a name that is never written and a 9x9 record, and the test expects the last two
  // to be reported on standard error.
  std::ofstream(dir + "/list") << "a.sgf extra words\n\nmissing.sgf\nsmall.sgf\nb.sgf\n";
}

// The first line of out made of numbers only (the store's moves from the empty board).
std::string firstMoveList(const std::string& out)
{
  // Goes through the lines in order and keeps the first non-empty one with only digits and spaces,
  // so "88 100 340 352 " qualifies but "count 0" does not.
  for (const std::string& line : linesOf(out))
    if (!line.empty() && line.find_first_not_of("0123456789 ") == std::string::npos)
      return line;
  // An empty result is how the missing-store test tells that no game was printed.
  return "";
}

TEST(PatternStores, GenerateLocalDatabaseTeachesT2AndPlaysThreeGamesFromIt)
{
  const TestDirectory scratch("local_generate");
  writeGames(scratch.path);
  const ZelkRun taught = runZelk(testMode("generateLocalDatabase", {"--fileList", "list"}), "", scratch.path, 120);
  ASSERT_EQ(taught.status, 0) << taught.err;
  EXPECT_NE(taught.out.find("count 0\n"), std::string::npos) << taught.out;
  EXPECT_NE(taught.err.find("missing.sgf cannot be opened"), std::string::npos) << taught.err;
  EXPECT_NE(taught.err.find("small.sgf is of size 9, not 19x19"), std::string::npos) << taught.err;
  // The taught store is checked by shape only: nine lines, the first the board size and the second
  // opening with "4 49 ".
  const std::vector<std::string> file = linesOf(readWholeFile(scratch.path + "/t2"));
  ASSERT_EQ(file.size(), 9u);
  EXPECT_EQ(file[0], "19");
  EXPECT_EQ(file[1].substr(0, 5), "4 49 ");

  // The list name "none" names no file, so if the list were still read with --onlyPlay 1 its name
  // would show up in an error, as missing.sgf did above.
  const ZelkRun shown = runZelk(testMode("generateLocalDatabase", {"--onlyPlay", "1", "--fileList", "none"}), "",
                                scratch.path, 120);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err.find("none"), std::string::npos) << "the list is not read: " << shown.err;
  // From the empty board the store knows the 4-4 point of the first game's first move.
  const std::string first = firstMoveList(shown.out);
  ASSERT_FALSE(first.empty()) << shown.out;
  // A line can sit at the very start of out with no newline before it, so the bool from
  // rfind(first + "\n", 0) == 0 adds 1 in that case; two inner matches plus one at the start give
  // the 3 expected for three games.
  EXPECT_EQ(occurrencesOf(shown.out, "\n" + first + "\n") + (shown.out.rfind(first + "\n", 0) == 0), 3)
      << shown.out;
  EXPECT_EQ(first, "88 100 340 352 "); // one move seen in each corner's frame
}

TEST(PatternStores, AMissingOrBrokenT2IsSaidAndNoGameIsShown)
{
  const TestDirectory scratch("local_missing");
  // The scratch directory is fresh, so no t2 exists yet.
  ZelkRun run = runZelk(testMode("generateLocalDatabase", {"--onlyPlay", "1"}), "", scratch.path, 60);
  EXPECT_NE(run.err.find("t2: cannot be opened"), std::string::npos) << run.err;
  EXPECT_TRUE(firstMoveList(run.out).empty()) << run.out;
  std::ofstream(scratch.path + "/t2") << "19\n4 49 22 23\n";
  run = runZelk(testMode("generateLocalDatabase", {"--onlyPlay", "1"}), "", scratch.path, 60);
  EXPECT_NE(run.err.find("t2 line 2: section key regions"), std::string::npos) << run.err;
  EXPECT_TRUE(firstMoveList(run.out).empty()) << run.out;
}

TEST(PatternStores, TestLocalDatabaseTeachesFromGnugoGamesAndSavesAfterEach)
{
  const TestDirectory scratch("local_gnugo");
  const FakeGnugo fake(scratch.path);
  // The fake GNU Go passes at once: black passes, white passes, the game ends and is saved.
  const ZelkRun run = runZelk(testMode("testLocalDatabase", {"--onlyPlay", "0"}), "", scratch.path, 60,
                              StopWhen{"save 2\n"});
  EXPECT_NE(run.out.find("Gnugo connected!"), std::string::npos) << run.out << run.err;
  // Both passes are by black, and each is followed by a save with the next count, which is what
  // shows a save after each game.
  EXPECT_NE(run.out.find("black pass!\nsave 0\nblack pass!\nsave 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("teaching a new store"), std::string::npos) << run.err;
  // The store taught from GNU Go's games has the same nine-line shape as the one taught from
  // records.
  EXPECT_EQ(linesOf(readWholeFile(scratch.path + "/t2")).size(), 9u);
}

TEST(PatternStores, TestSmallDatabasePrintsThePatternsThenTheTree)
{
  const TestDirectory scratch("small_db");
  // No --fileName is given, so the mode reads gnugo.db.
  std::ofstream(scratch.path + "/gnugo.db") << "# a cut\nPattern cut\n\nX*O\n\n";
  ZelkRun run = runZelk(testMode("testSmallDatabase", {}), "", scratch.path, 60);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(occurrencesOf(run.out, "Pattern cut\n"), 16) << run.out;
  // X and O sit one column left and right of '*' in the diagram, hence the matches at j=-1 and j=1
  // on row i=0.
  EXPECT_NE(run.out.find("Pattern cut\nmatch 1 i=0, j=-1\nmatch 2 i=0, j=1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\ndx "), std::string::npos) << "the tree is printed: " << run.out;
  // Nested tree nodes are printed with a "|   " prefix before "dx".
  EXPECT_NE(run.out.find("\n|   dx "), std::string::npos) << run.out;

  std::ofstream(scratch.path + "/bad.db") << "Pattern bad\n\n.*\n#.\n";
  run = runZelk(testMode("testSmallDatabase", {"--fileName", "bad.db"}), "", scratch.path, 60);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("bad.db: line 4: diagram character '#'"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Pattern bad"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dx 0, dy 0, s -1\n"), std::string::npos) << run.out;
}

TEST(PatternStores, TestYadtMeasuresATreeOnCommaSeparatedExamples)
{
  const TestDirectory scratch("yadt");
  // The tree splits on v at 10, giving 0 below and 1 at or above. Example "2,0" gives 0 and "13,1"
  // gives 1, both as labelled, hence an error of 0 over 2 examples; the blank line between them is
  // not counted.
  std::ofstream(scratch.path + "/tree.xml") << R"(<PMML version="2.0"><TreeModel>
  <MiningSchema><MiningField name="v"/><MiningField name="class" usageType="predicted"/></MiningSchema>
  <Node score="0"><True/>
    <Node score="0"><SimplePredicate field="v" operator="lessThan" value="10"/></Node>
    <Node score="1"><SimplePredicate field="v" operator="greaterOrEqual" value="10"/></Node>
  </Node></TreeModel></PMML>
)";
  std::ofstream(scratch.path + "/examples") << "2,0\n\n13,1\n";
  ZelkRun run = runZelk(testMode("testYADT", {"--fileName2", "examples"}), "", scratch.path, 60);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("data loaded 2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("error 0.000000, over 2 (time "), std::string::npos) << run.out;

  run = runZelk(testMode("testYADT", {"--fileName2", "missing"}), "", scratch.path, 60);
  EXPECT_NE(run.err.find("missing: cannot be opened"), std::string::npos) << run.err;
  // A missing tree file stops the mode before any examples are loaded.
  run = runZelk(testMode("testYADT", {"--fileName", "none.xml", "--fileName2", "examples"}), "", scratch.path, 60);
  EXPECT_NE(run.err.find("none.xml"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("data loaded"), std::string::npos) << run.out;
}

TEST(PatternStores, StartUpLoadsTheStoresOrSaysWhyItGoesOnWithout)
{
  const TestDirectory scratch("stores_startup");
  writeGames(scratch.path);
  // Teaches t2 first so the corner-store case has a store to load.
  ASSERT_EQ(runZelk(testMode("generateLocalDatabase", {"--fileList", "list"}), "", scratch.path, 120).status, 0);
  std::ofstream(scratch.path + "/liberty.db") << "Pattern lib\n\n.*\n";
  const std::string session = "boardsize 19\nclear_board\nplay b D4\ngenmove w\nquit\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* err; // expected on standard error
  };
  // The missing-file cases still expect status 0 and all five replies: start-up reports the file
  // and goes on without the store.
  const Case cases[] = {
      {"small patterns for policy 201544500",
       {"--useSmallDatabase", "1", "--smallDatabaseName", "liberty.db", "--randomMode", "201544500"},
       "time to compile "},
      {"a missing small pattern file",
       {"--useSmallDatabase", "1", "--smallDatabaseName", "none.db", "--randomMode", "201544500"},
       "option useSmallDatabase: none.db: cannot be opened"},
      {"the corner store in the playouts and the tree",
       {"--useLocalDatabase", "1", "--localDatabaseName", "t2", "--localDatabaseModePlayer", "1",
        "--localDatabaseModeTree", "1", "--blockMode", "1", "--metaBlockMode", "5", "--useNewTrainOneGame", "0",
        "--avoidAMAFPreventInTree", "0"},
       "loadFromFile allGobans (3) END"},
      {"a missing corner store", {"--useLocalDatabase", "1", "--localDatabaseName", "none"},
       "option useLocalDatabase: none: cannot be opened"},
  };
  for (const Case& c : cases) {
    // Shared by every case: 19x19, a 200-simulation budget and one worker.
    std::vector<std::string> args = {"--19", "--nbTotalSimulations", "200", "--nbThreads", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ZelkRun run = runZelk(args, session, scratch.path, 120);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.what << ": " << run.err;
    // Four replies, the genmove one a point.
    const std::vector<std::string> lines = linesOf(run.out);
    // The session has five commands (boardsize, clear_board, play, genmove, quit), one '=' each.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '='), 5) << c.what << ": " << run.out << run.err;
    // The first case expects "time to compile" on standard error, so it must not leak into the
    // replies.
    EXPECT_EQ(run.out.find("time to compile"), std::string::npos) << "stdout carries replies only";
  }
}

} // namespace

} // namespace patternstores_test
