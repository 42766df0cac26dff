// Modes that cannot do their job through the zelk binary: each exits with status 1 after one line
// naming the cause; damaged pattern files and trees are refused with their file and line and left
// as they were; limits given as the largest int stay within their integers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace modefailures_test {

namespace {

// Builds the arguments of one experiment mode: testMode("genOpen", {"--inputName", "absent"})
// gives {"--mode", "test", "--test", "genOpen", "--inputName", "absent"}, so the mode's own
// options always come after its name.
std::vector<std::string> testMode(const std::string& mode, const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--test", mode};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

// The lines of err that report a mode's failure.
std::vector<std::string> failureLines(const std::string& err)
{
  std::vector<std::string> found;
  // rfind from position 0 can only match at the start, so this is a prefix test: a line that
  // mentions the phrase later on is not counted as a failure line.
  for (const std::string& line : linesOf(err))
    if (line.rfind("zelk: experiment mode ", 0) == 0)
      found.push_back(line);
  return found;
}

// A tree on field v (below 10: class 0, from 10: class 1) and examples it classifies.
const char* const goodTree = R"(<PMML version="2.0"><TreeModel>
  <MiningSchema><MiningField name="v"/><MiningField name="class" usageType="predicted"/></MiningSchema>
  <Node score="0"><True/>
    <Node score="0"><SimplePredicate field="v" operator="lessThan" value="10"/></Node>
    <Node score="1"><SimplePredicate field="v" operator="greaterOrEqual" value="10"/></Node>
  </Node></TreeModel></PMML>
)";

// Two siblings on one "equal" value: the first, still to be read, would lose its slot to the second.
const char* const overlappingTree = R"(<PMML version="2.0"><TreeModel>
  <MiningSchema><MiningField name="v"/><MiningField name="w"/></MiningSchema>
  <Node score="0"><True/>
    <Node><SimplePredicate field="v" operator="equal" value="0"/>
      <Node score="0"><SimplePredicate field="w" operator="lessThan" value="5"/></Node>
      <Node score="1"><SimplePredicate field="w" operator="greaterOrEqual" value="5"/></Node>
    </Node>
    <Node score="1"><SimplePredicate field="v" operator="equal" value="0"/></Node>
    <Node score="1"><SimplePredicate field="v" operator="equal" value="1"/></Node>
  </Node></TreeModel></PMML>
)";

// A statistics file for 9x9 (121 tables) whose first entry holds the count given.
std::string patternsWithFirstCount(const std::string& count)
{
  std::string text = "121\n131072\n" + count + " " + count + "\n0 131071\n";
  // t starts at 1 because table 0 was written with the chosen count above.
  for (int t = 1; t < 121; t++)
    text += "131072\n0 131072\n";
  return text;
}

} // namespace

// Every case runs in the same scratch folder, so the input files are all written first and the
// checks after the loop see what all the runs together left behind.
TEST(ModeFailures, EachModeThatCannotDoItsJobExitsOneWithOneLineNamingTheCause)
{
  const TestDirectory scratch("mode_failures");
  std::ofstream(scratch.path + "/tree.xml") << goodTree;
  std::ofstream(scratch.path + "/overlapping.xml") << overlappingTree;
  // Opening the stream and dropping it creates a file of zero bytes: a file that exists but holds
  // no example.
  std::ofstream(scratch.path + "/noExamples");
  // Two examples in "v,class" form for goodTree: 2 is below 10 (class 0) and 13 is from 10 up
  // (class 1).
  std::ofstream(scratch.path + "/examples") << "2,0\n13,1\n";
  // A stored position for learnPatterns, since a missing positions file is a failure of its own
  // (see the positions test below).
  std::ofstream(scratch.path + "/resPositions") << "9\n297 0 0 0 0 60 10 10\n";
  // The first count is the largest int, which learnPatterns must refuse without rewriting the
  // file; its bytes are compared after all the cases.
  std::ofstream(scratch.path + "/patterns") << patternsWithFirstCount("2147483647");
  std::ofstream(scratch.path + "/negativeSize") << "-3 D4 @@\n";
  // Only the board-size line, with no position list after it.
  std::ofstream(scratch.path + "/noList") << "9\n";
  // A directory where genOpen expects a file of position lists.
  std::filesystem::create_directory(scratch.path + "/aDirectory");
  std::ofstream(scratch.path + "/cut.xml") << std::string(goodTree).substr(0, 100); // inside an attribute name
  // The second example gives only its v value and no class.
  std::ofstream(scratch.path + "/noClass") << "2,0\n13\n";
  // One failing run: its arguments, the cause expected in its single line of error output, and a
  // file it must not create.
  struct Case
  {
    const char* what;
    std::vector<std::string> args;
    const char* cause;    // in the one failure line
    const char* unwritten; // a file the mode must not leave (or "")
  };
  // The cause is looked for as a part of the error line, so the tail of a message (such as the
  // column of the overlapping tree) need not be spelled out in full.
  const Case cases[] = {
      {"a learning-values file in a folder that does not exist",
       testMode("generateLearningValues", {"--nbRuns", "1", "--nameOfLearningOuputFile", "nodir/res"}),
       "generateLearningValues: the learning-values file nodir/res cannot be written", ""},
      {"a game list that does not exist", testMode("generateLocalDatabase", {"--fileList", "missing"}),
       "generateLocalDatabase: the game list missing cannot be opened", "t2"},
      {"a corner of no point", testMode("generateLocalDatabase", {"--cornerSize", "0"}),
       "generateLocalDatabase: option cornerSize: must be from 1 to 19", "t2"},
      {"an example file without example", testMode("testYADT", {"--fileName2", "noExamples"}),
       "testYADT: noExamples: holds no example", ""},
      {"a tree whose siblings share a child",
       testMode("testYADT", {"--fileName", "overlapping.xml", "--fileName2", "examples"}),
       "testYADT: overlapping.xml: sibling nodes lead to the same child 0 (the same \"equal\" value) (line 8, "
       "column",
       ""},
      {"statistics to continue whose count would overflow",
       testMode("learnPatterns", {"--loadPatterns", "1", "--learningTime", "10", "--nbMoy", "2"}),
       "learnPatterns: option loadPatterns: patterns: line 3: table 0: count 2147483647 at entry 0 is above the "
       "largest count 1073741824; the file is left as it is",
       ""},
      // The --9 preset fixes the first move of 9x9 (firstMoveFixed 1); 13x13 always has one.
      {"a book generator whose player answers the empty board at once",
       {"--mode", "test", "--9", "--test", "genOpen2", "--nbTotalSimulations", "50"},
       "genOpen2: option firstMoveFixed 1: the first move is fixed, so the empty board would never be searched",
       "opening"},
      {"a book generator on 13x13", testMode("genOpen2", {"--gobanSize", "13"}),
       "genOpen2: option gobanSize: the first move of a 13x13 or 19x19 board is fixed", "opening"},
      {"position lists on a board of -3 lines", testMode("genOpen", {"--inputName", "negativeSize"}),
       "genOpen: negativeSize line 1: board size -3 is below 1", "outputOpening"},
      {"position lists that do not exist", testMode("genOpen", {"--inputName", "absent"}),
       "genOpen: absent: cannot be opened", "outputOpening"},
      {"a board size and no position list", testMode("genOpen", {"--inputName", "noList"}),
       "genOpen: noList: holds no position list", "outputOpening"},
      {"position lists that are a directory", testMode("genOpen", {"--inputName", "aDirectory"}),
       "genOpen: aDirectory: is a directory", "outputOpening"},
      {"a tree cut inside a tag", testMode("testYADT", {"--fileName", "cut.xml", "--fileName2", "examples"}),
       "testYADT: cut.xml: is not well-formed XML: Error parsing element attribute (line 2, column 69, the end of "
       "the file)",
       ""},
      {"an example without a class", testMode("testYADT", {"--fileName2", "noClass"}),
       "testYADT: noClass line 2: no class after the 1 field(s) of tree.xml (1 value(s))", ""},
      {"a book generator without search time", testMode("genOpen2", {"--timeEpoc", "0"}),
       "genOpen2: option timeEpoc: must be at least 1", "opening"},
      // The mirror player answers the empty board with its centre, found only once it has answered.
      {"a book generator whose player mirrors", testMode("genOpen2", {"--imitateMode", "1",
                                                                       "--nbTotalSimulations", "50"}),
       "genOpen2: the player answered the empty board without searching it", "opening"},
      // A tournament of no game has no win rate to report.
      {"a tournament of no repetition",
       testMode("playTournament", {"--nbRuns", "0", "--player0", "RandomGoPlayer", "--player1", "RandomGoPlayer",
                                   "--time", "0.1", "--displayGames", "-1"}),
       "playTournament: option nbRuns: must be at least 1", "outputZelk_RandomGoPlayer_RandomGoPlayer_7.50_0.10"},
      {"a tournament of a negative number of repetitions",
       testMode("playTournament", {"--nbRuns", "-5", "--player0", "RandomGoPlayer", "--player1", "RandomGoPlayer",
                                   "--time", "0.1", "--displayGames", "-1"}),
       "playTournament: option nbRuns: must be at least 1", "outputZelk_RandomGoPlayer_RandomGoPlayer_7.50_0.10"},
      {"a match against GNU Go of no repetition",
       testMode("playAgainstGnugo", {"--nbRuns", "0", "--player0", "RandomGoPlayer", "--time", "0.1"}),
       "playAgainstGnugo: option nbRuns: must be at least 1", "outputZelk_RandomGoPlayer_7.50_0.10"},
      {"tournaments of no repetition",
       testMode("playMultipleTournaments", {"--nbTournaments", "3", "--nbRuns", "0", "--player0", "RandomGoPlayer",
                                            "--player1", "RandomGoPlayer", "--time", "0.1"}),
       "playMultipleTournaments: tournament _0 (1 of 3): option nbRuns: must be at least 1",
       "outputZelk_RandomGoPlayer_RandomGoPlayer_7.50_0.10_0"},
  };
  // A copy taken before any run, so the learnPatterns refusal can be shown to leave the file
  // exactly as it was.
  const std::string patterns = readWholeFile(scratch.path + "/patterns");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run gets no input, works in the scratch folder, and has 120 seconds.
    const ZelkRun run = runZelk(c.args, "", scratch.path, 120);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = linesOf(run.err);
    // The failure line must be the only output on the error stream, with no warnings or traces
    // around it.
    EXPECT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    // An empty string means there is no file to check; the first character alone tells the two
    // apart.
    if (*c.unwritten != '\0') {
      EXPECT_FALSE(std::filesystem::exists(scratch.path + "/" + c.unwritten));
    }
  }
  EXPECT_EQ(readWholeFile(scratch.path + "/patterns"), patterns);
  // The learning-values write into nodir/res must fail without creating the folder on the way.
  EXPECT_FALSE(std::filesystem::exists(scratch.path + "/nodir"));
}

// Two ways GNU Go can let a mode down: it cannot be started at all, or it stops in the middle of a
// match.
TEST(ModeFailures, GnuGoMissingOrDyingStopsTheModeWithStatusOne)
{
  const TestDirectory scratch("mode_failures_gnugo");
  {
    // No gnugo on PATH: no example may be written for a move that never came.
    const char* old = std::getenv("PATH");
    // An unset PATH is saved as the empty string, so it is restored as empty rather than unset.
    const std::string saved = old ? old : "";
    // The scratch folder holds no gnugo, so a search of PATH for it finds nothing.
    setenv("PATH", scratch.path.c_str(), 1);
    const ZelkRun run = runZelk(testMode("generateLearningPlayer", {"--nbRuns", "1"}), "", scratch.path, 60);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(run.status, 1) << run.err;
    // Other lines may come before the failure on the error stream in this mode, so only lines with
    // the failure prefix are counted.
    const std::vector<std::string> failures = failureLines(run.err);
    ASSERT_EQ(failures.size(), 1u) << run.err;
    EXPECT_NE(failures[0].find("generateLearningPlayer: the child engine gnugo did not start"), std::string::npos)
        << failures[0];
    // No training file may be left over from a game that never got its first answer.
    EXPECT_FALSE(std::filesystem::exists(scratch.path + "/resLearning.data"));
  }
  {
    // The GNU Go shared by every game ends during the second game (its 13th command).
    const FakeGnugo fake(scratch.path, "die:12");
    // Three repetitions make six games (the messages count "of 6"); with --time 0 and srandByTime
    // off the first game comes out the same on every run, which lets B+3.5 be checked exactly.
    const ZelkRun run = runZelk(testMode("playAgainstGnugo", {"--nbRuns", "3", "--nbTotalSimulations", "20",
                                                              "--nbThreads", "1", "--time", "0", "--srandByTime",
                                                              "off"}),
                                "", scratch.path, 120);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> failures = failureLines(run.err);
    ASSERT_EQ(failures.size(), 1u) << run.err;
    EXPECT_NE(failures[0].find("playAgainstGnugo: GNU Go failed in game 2 of 6 ("), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[0].find("the later games are not played"), std::string::npos) << failures[0];
    EXPECT_NE(run.err.find("game 1 of 6: Black (0)Zelk, White (1)gnugo: B+3.5"), std::string::npos) << run.err;
    // Once game 2 fails, game 3 is never started.
    EXPECT_EQ(run.err.find("game 3 of 6"), std::string::npos) << run.err;
    // The game played is in the result file.
    const std::string results = readWholeFile(scratch.path + "/outputZelk_InnerMCGoPlayer_p1_1.00_p2_1.00_7.50_0.00");
    // rfind from 0 is a prefix test: the result file must start with the line written for the one
    // finished game.
    EXPECT_EQ(results.rfind("_InnerMCGoPlayer_p1_1.00_p2_1.00_7.50_0.00_1.000000_1.000000\n", 0), 0u) << results;
  }
}

// rlTest with simplySavePosition turns the stored positions into an SGF file and succeeds; once
// the file is removed, the same run fails.
TEST(ModeFailures, ConversionOfStoredPositionsIsASuccess)
{
  const TestDirectory scratch("mode_failures_rltest");
  std::ofstream(scratch.path + "/resPositions") << "9\n297 0 0 0 0 60 10 10\n";
  ZelkRun run = runZelk(testMode("rlTest", {"--simplySavePosition", "1"}), "", scratch.path, 60);
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole SGF is compared, so a change in any property written for the position would show
  // here.
  EXPECT_EQ(readWholeFile(scratch.path + "/evaluation-positions0.sgf"),
            "(;FF[4]GM[1]SZ[9]KM[0]GN[black is losing];B[];W[])\n");
  // The input is removed so the second run meets no positions file at all.
  std::remove((scratch.path + "/resPositions").c_str());
  run = runZelk(testMode("rlTest", {"--simplySavePosition", "1"}), "", scratch.path, 60);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the positions file \"resPositions\" is missing"), std::string::npos) << run.err;
}

// The stored positions of learnPatterns are read whole or not used: a damaged file is named with
// its line and cause, a missing one as missing.
TEST(ModeFailures, DamagedStoredPositionsAreRefusedWithTheirLineAndCause)
{
  const TestDirectory scratch("mode_failures_positions");
  struct Case
  {
    const char* what;
    const char* text; // of resPositions, null for none
    const char* cause;
  };
  const Case cases[] = {
      {"a record cut short", "9\n297 0 0 0 0 60 10 10\n297 0 0 0",
       "learnPatterns: the positions file resPositions line 3: record cut short"},
      {"no file", nullptr, "learnPatterns: the positions file \"resPositions\" is missing"},
      {"no position", "9\n", "learnPatterns: the positions file \"resPositions\" holds no position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before every case, so a file left by the previous case never stands in for the "no
    // file" case.
    std::remove((scratch.path + "/resPositions").c_str());
    if (c.text)
      std::ofstream(scratch.path + "/resPositions") << c.text;
    // The same arguments for each case; only resPositions differs between them.
    const ZelkRun run = runZelk(testMode("learnPatterns", {"--learningTime", "10", "--nbMoy", "2"}), "", scratch.path, 60);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    // A refused positions file must not lead to a statistics file being written.
    EXPECT_FALSE(std::filesystem::exists(scratch.path + "/patterns"));
  }
}

TEST(ModeFailures, OversizedPatternsAreRefusedWithTheirFileAndLineAndLeftAsTheyWere)
{
  const TestDirectory scratch("mode_failures_patterns");
  // 38 bytes: one row of 22 empty points and the move point; it used to compile for gigabytes.
  const std::string row = "Pattern long\n\n" + std::string(22, '.') + "*\n";
  // The file is written once and compared byte for byte at the end of both runs.
  std::ofstream(scratch.path + "/long.db") << row;
  const ZelkRun run = runZelk(testMode("testSmallDatabase", {"--fileName", "long.db"}), "", scratch.path, 60);
  // The refusal is a warning: the mode goes on with an empty store and ends with status 0.
  EXPECT_EQ(run.status, 0) << "an unusable store leaves the mode an empty one: " << run.err;
  EXPECT_NE(run.err.find("long.db: line 3: the diagram of pattern long is larger than 21x21"), std::string::npos)
      << run.err;
  // The mode still prints its report for the empty store.
  EXPECT_NE(run.out.find("dx 0, dy 0, s -1\n"), std::string::npos) << run.out;
  EXPECT_EQ(readWholeFile(scratch.path + "/long.db"), row);

  // At start-up both files are refused with a warning and the engine plays without them.
  std::ofstream(scratch.path + "/patterns") << patternsWithFirstCount("2147483647");
  const std::string patterns = readWholeFile(scratch.path + "/patterns");
  // A GTP session asked for both files; both are refused with a warning and one move is still
  // generated.
  const ZelkRun gtp = runZelk({"--9", "--nbTotalSimulations", "100", "--nbThreads", "1", "--useSmallDatabase", "1",
                               "--smallDatabaseName", "long.db", "--usePatternLearned", "1"},
                              "genmove b\nquit\n", scratch.path, 120);
  EXPECT_EQ(gtp.status, 0) << gtp.err;
  // Four lines: each of the two answers, each followed by the empty line that ends a GTP response.
  EXPECT_EQ(linesOf(gtp.out).size(), 4u) << gtp.out;
  EXPECT_NE(gtp.err.find("option useSmallDatabase: long.db: line 3: the diagram of pattern long"), std::string::npos)
      << gtp.err;
  EXPECT_NE(gtp.err.find("pattern statistics file patterns not loaded (line 3: table 0: count 2147483647 at entry 0"),
            std::string::npos)
      << gtp.err;
  // Neither refusal rewrites its file.
  EXPECT_EQ(readWholeFile(scratch.path + "/patterns"), patterns);
  EXPECT_EQ(readWholeFile(scratch.path + "/long.db"), row);
}

TEST(ModeFailures, TheLargestIntAsALimitStaysWithinItsInteger)
{
  const TestDirectory scratch("mode_failures_limits");
  // A 19x19 game of seven moves, listed in allFiles as the only game to read.
  std::ofstream(scratch.path + "/a.sgf") << "(;GM[1]FF[4]SZ[19]KM[6.5];B[dd];W[pp];B[dp];W[pd];B[fq];W[qf];B[cf])";
  std::ofstream(scratch.path + "/allFiles") << "a.sgf\n";
  // Every move of the game is replayed, as with the default limit.
  const ZelkRun stats = runZelk(testMode("statisticsOnGames", {"--moveNumber", "2147483647"}), "", scratch.path, 60);
  EXPECT_EQ(stats.status, 0) << stats.err;
  // All seven moves are counted, so the largest int did not wrap around into a small or negative
  // limit.
  EXPECT_NE(stats.out.find("Stats over 7: "), std::string::npos) << stats.out;

  // 2^30 repetitions of two games: 2^31 games, more than an int holds.
  const FakeGnugo fake(scratch.path);
  // The run is stopped once "total wins:" has appeared twice, so only two of the 2^31 games are
  // played.
  const ZelkRun games = runZelk(testMode("playAgainstGnugo", {"--nbRuns", "1073741824", "--nbTotalSimulations", "20",
                                                              "--nbThreads", "1", "--time", "0", "--srandByTime",
                                                              "off"}),
                                "", scratch.path, 120, StopWhen{"total wins:", 2});
  // 2147483648 is one more than the largest int, so the total must be counted in a wider integer
  // to be printed like this.
  EXPECT_NE(games.err.find("game 1 of 2147483648: "), std::string::npos) << games.err;
  EXPECT_NE(games.err.find("game 2 of 2147483648: "), std::string::npos) << games.err;
}

} // namespace modefailures_test
