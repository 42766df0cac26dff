// Tournaments, matches against GNU Go and position values through the zelk binary: the playing
// order and progress lines, the result file and the SGF records, the refusals before any game,
// the GNU Go children reaped, and the learning and position-value files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace tournaments_test {

namespace {

std::vector<std::string> experiment(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

std::vector<std::string> filesOf(const std::string& dir, const std::string& extension)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == extension)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
  std::vector<std::string> found;
  for (const std::string& line : linesOf(text))
    if (line.rfind(prefix, 0) == 0)
      found.push_back(line);
  return found;
}

// A "gnugo" first on PATH that notes its process id in pids, then becomes the real GNU Go with a
// fixed seed (its moves are then the same on every run). Restores PATH when destroyed.
struct WatchedGnugo
{
  explicit WatchedGnugo(const std::string& dir) : pids(dir + "/gnugo.pids")
  {
    const std::string script = dir + "/gnugo";
    // echo $$ appends the shell's process id to the pids file, and exec then replaces that shell
    // with GNU Go under the same id, so each noted id is the GNU Go process itself; "--seed 1"
    // comes after the caller's own arguments.
    std::ofstream(script) << "#!/bin/sh\necho $$ >> '" << pids << "'\nexec /usr/games/gnugo \"$@\" --seed 1\n";
    // The script must be executable, or a PATH lookup for "gnugo" would skip it.
    chmod(script.c_str(), 0755);
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The scratch directory goes first, so this script shadows any other gnugo; zelk children
    // started after this point inherit the changed PATH.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  }
  // An unset PATH comes back as an empty one, since oldPath holds "" in that case.
  ~WatchedGnugo() { setenv("PATH", oldPath.c_str(), 1); }
  // Process ids of the GNU Go children started so far that still exist.
  std::vector<int> running(int& started) const
  {
    // Every id read counts in started. An id is kept as alive when kill(pid, 0) succeeds or fails
    // with anything but ESRCH (EPERM, say): signal 0 sends nothing and only asks whether the
    // process exists. With no pids file, started stays 0 and the list is empty.
    std::vector<int> alive;
    started = 0;
    std::ifstream in(pids);
    for (int pid; in >> pid; started++)
      if (kill(pid, 0) == 0 || errno != ESRCH)
        alive.push_back(pid);
    return alive;
  }

  std::string pids;
  std::string oldPath;
};

// This is the same fixed path the wrapper script execs, so a GNU Go found only elsewhere on PATH
// does not count.
bool gnugoInstalled() { return access("/usr/games/gnugo", X_OK) == 0; }

// "wins a as Black, b as White; losses c; win rate r" of each player's summary line.
struct SummaryLine
{
  int asBlack, asWhite, losses;
  double rate;
};
// Matches are collected in the order they appear in the text. For example, ": wins 1 as Black, 2
// as White; losses 1; win rate 0.75 +- " gives {1, 2, 1, 0.75}.
std::vector<SummaryLine> summaryLines(const std::string& text)
{
  std::vector<SummaryLine> lines;
  // The trailing "+- " is required, so other lines that mention wins do not match.
  const std::regex line(R"(: wins (\d+) as Black, (\d+) as White; losses (\d+); win rate ([0-9.]+) \+- )");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    lines.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stod((*it)[4])});
  return lines;
}

} // namespace

TEST(Tournaments, TwoRandomPlayersPlayBothColourOrdersEachRepetitionAndEveryGameIsSaved)
{
  const TestDirectory scratch("tournament_random");
  // Two repetitions, each played in both colour orders, make the four games the progress lines
  // count.
  const ZelkRun run = runZelk(experiment({"--test", "playTournament", "--player0", "RandomGoPlayer", "--player1",
                                          "RandomGoPlayer", "--nbRuns", "2", "--displayGames", "-1"}),
                              "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  // Progress lines go to standard error and start with "game ".
  const std::vector<std::string> progress = linesStartingWith(run.err, "game ");
  ASSERT_EQ(progress.size(), 4u) << run.err;
  // Player 0 is Black in the odd games and White in the even ones, so the colours swap at every
  // game.
  const std::regex order[] = {
      std::regex(R"(game 1 of 4: Black \(0\)RandomGoPlayer, White \(1\)RandomGoPlayer: [BW]\+[0-9.]+, \d+ moves, [0-9.]+ s)"),
      std::regex(R"(game 2 of 4: Black \(1\)RandomGoPlayer, White \(0\)RandomGoPlayer: .*)"),
      std::regex(R"(game 3 of 4: Black \(0\)RandomGoPlayer, White \(1\)RandomGoPlayer: .*)"),
      std::regex(R"(game 4 of 4: Black \(1\)RandomGoPlayer, White \(0\)RandomGoPlayer: .*)")};
  for (int i = 0; i < 4; i++)
    EXPECT_TRUE(std::regex_match(progress[i], order[i])) << progress[i];
  EXPECT_NE(run.out.find("players:\nRandomGoPlayer\nRandomGoPlayer\n"), std::string::npos) << run.out;

  // The name holds both player kinds and two numbers. The second number follows --time: it is
  // 15.00 with no --time given, and 1.00 with "--time 1" in the next test.
  const std::string resultFile = scratch.path + "/outputZelk_RandomGoPlayer_RandomGoPlayer_7.50_15.00";
  const std::vector<std::string> result = linesOf(readWholeFile(resultFile));
  ASSERT_FALSE(result.empty()) << "no result file";
  // The first line repeats the name's fields, then a value with six decimals starting with 0 or 1,
  // then 4.000000.
  EXPECT_TRUE(std::regex_match(result[0], std::regex(R"(_RandomGoPlayer_RandomGoPlayer_7\.50_15\.00_[01]\.\d{6}_4\.000000)")))
      << result[0];
  EXPECT_EQ(result[1], "player names:");

  // There is one record per game. The name pattern accepts each name with or without a trailing
  // "_2".
  const std::vector<std::string> records = filesOf(scratch.path, ".sgf");
  ASSERT_EQ(records.size(), 4u);
  for (const std::string& name : records)
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(RandomGoPlayer_VS_RandomGoPlayer_-?\d+\.\d{6}_15\.000000__15\.000000_[01]_(_2)?\.sgf)")))
        << name;

  // The summary, on screen and in the file: wins and losses make the games, the rates add up to 1.
  for (const std::string& text : {run.out, readWholeFile(resultFile)}) {
    EXPECT_NE(text.find("(0)RandomGoPlayer vs (1)RandomGoPlayer: 4 games\n"), std::string::npos) << text;
    const std::vector<SummaryLine> players = summaryLines(text);
    ASSERT_EQ(players.size(), 2u) << text;
    for (const SummaryLine& p : players)
      EXPECT_EQ(p.asBlack + p.asWhite + p.losses, 4);
    // In a two-player tournament each win of one player is a loss of the other. Example: player 0
    // wins 1 as Black and 2 as White, so player 1 must show 3 losses.
    EXPECT_EQ(players[0].asBlack + players[0].asWhite, players[1].losses);
    EXPECT_NEAR(players[0].rate + players[1].rate, 1.0, 1e-6);
  }
}

TEST(Tournaments, SeveralTournamentsWriteOneResultFileEach)
{
  const TestDirectory scratch("tournament_multiple");
  // Two tournaments of one run each make 2 games apiece, so 4 progress lines in all.
  const ZelkRun run = runZelk(experiment({"--test", "playMultipleTournaments", "--nbTournaments", "2", "--player0",
                                          "RandomGoPlayer", "--player1", "RandomGoPlayer", "--nbRuns", "1",
                                          "--displayGames", "-1", "--time", "1"}),
                              "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(linesStartingWith(run.err, "game ").size(), 4u) << run.err;
  // Each tournament writes its own result file, told apart by its index suffix.
  for (const char* suffix : {"_0", "_1"}) {
    const std::string text =
        readWholeFile(scratch.path + "/outputZelk_RandomGoPlayer_RandomGoPlayer_7.50_1.00" + suffix);
    // Without the multiline flag, ^ anchors at the start of the whole text, so this must be the
    // file's first line, ending in the suffix.
    EXPECT_TRUE(std::regex_search(text, std::regex(std::string(R"(^_RandomGoPlayer_RandomGoPlayer_7\.50_1\.00_[0-9.]+_2\.000000)") + suffix + "\n")))
        << suffix << ": " << text;
  }
  // No --saveGames is passed here, and no record is expected.
  EXPECT_TRUE(filesOf(scratch.path, ".sgf").empty()) << "saveGames 0 saves no game";
}

TEST(Tournaments, APlayerThatCannotBeBuiltOrAnEngineThatDoesNotStartStopsBeforeAnyGame)
{
  const TestDirectory scratch("tournament_refused");
  struct Case
  {
    std::vector<std::string> words;
    // Each string is searched for in standard output and standard error joined together.
    std::vector<std::string> named; // in the output (the builder's line) or on standard error
  };
  const Case cases[] = {
      {{"--test", "playTournament", "--player0", "RandomGoPlayer", "--player1", "NoSuchKind"},
       {"can't find NoSuchKind", "'NoSuchKind'"}},
      {{"--test", "playTournament", "--nbHandicapStones", "4", "--player0", "RandomGoPlayer", "--player1",
        "RandomGoPlayer"},
       {"option nbHandicapStones"}},
      // No gnugo on the PATH of the run (below).
      {{"--test", "playTournament", "--player0", "RandomGoPlayer", "--player1", "gnugoDefault"}, {"gnugo", "PATH"}},
      {{"--test", "playAgainstGnugo", "--player0", "RandomGoPlayer"}, {"gnugo", "PATH"}},
      {{"--test", "handicap"}, {"gnugo", "PATH"}},
  };
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With PATH holding only the scratch directory, no gnugo can be found, which makes the three GNU
  // Go cases fail at start-up.
  setenv("PATH", scratch.path.c_str(), 1);
  // The loop uses only EXPECT checks, which never return early, so PATH is always restored below.
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(experiment(c.words), "", scratch.path, 60);
    // c.words[1] is the --test name, which labels the failure.
    EXPECT_EQ(run.status, 1) << c.words[1] << run.err;
    for (const std::string& named : c.named)
      EXPECT_NE((run.out + run.err).find(named), std::string::npos) << named << " in " << run.out << run.err;
    // "game 1 of" is the first progress line, so its absence shows that no game began.
    EXPECT_EQ(run.err.find("game 1 of"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos) << run.err;
  }
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(filesOf(scratch.path, ".sgf").empty());
  // A refused run must leave no result file, whose name starts with outputZelk.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
    EXPECT_NE(entry.path().filename().string().rfind("outputZelk", 0), 0u) << entry.path();
}

TEST(Tournaments, AMatchAgainstGnuGoSavesRecordsGnuGoReadsAndLeavesNoGnuGoRunning)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed in /usr/games";
  const TestDirectory scratch("match_gnugo");
  // The wrapper must be in place before the run, so that every GNU Go the match starts gets its id
  // noted.
  const WatchedGnugo gnugo(scratch.path);
  // A fixed budget and seed: the games are the same on every run.
  const ZelkRun run = runZelk(experiment({"--9", "--test", "playAgainstGnugo", "--nbRuns", "1", "--nbThreads", "1",
                                          "--nbTotalSimulations", "1000", "--srandByTime", "off"}),
                              "", scratch.path, 600);
  ASSERT_EQ(run.status, 0) << run.err;
  // The match is against the default tree-search kind, which is listed first.
  EXPECT_NE(run.out.find("players (+gnugo):\nInnerMCGoPlayer"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Gnugo connected!"), std::string::npos);
  EXPECT_EQ(linesStartingWith(run.err, "game ").size(), 2u) << run.err;
  // Game 2 swaps the colours: GNU Go, as player 1, plays Black.
  EXPECT_EQ(linesStartingWith(run.err, "game 2 of 2: Black (1)gnugo, White (0)").size(), 1u) << run.err;

  const std::vector<std::string> records = filesOf(scratch.path, ".sgf");
  ASSERT_EQ(records.size(), 2u);
  for (const std::string& name : records) {
    // The real binary is called by its path, so these loads bypass the wrapper and are not counted
    // among the match's children. loadsgf answers with the colour to play, which shows the record
    // was read.
    const ZelkRun load = runProgram("/usr/games/gnugo", {"--mode", "gtp", "--quiet"}, "loadsgf " + name + "\nquit\n",
                                    scratch.path, 60);
    EXPECT_TRUE(std::regex_search(load.out, std::regex("^= (black|white)\n"))) << name << ": " << load.out;
  }
  // The names-only player and the shared player of the games.
  int started = 0;
  // The check comes after zelk has exited: GNU Go processes still existing then would have
  // outlived the match.
  EXPECT_TRUE(gnugo.running(started).empty());
  EXPECT_EQ(started, 2);
}

TEST(Tournaments, GnuGoPlacesFreeHandicapsFromTwoTo59StonesAndQuits)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed in /usr/games";
  const TestDirectory scratch("handicap_gnugo");
  const WatchedGnugo gnugo(scratch.path);
  // The mode asks GNU Go for free handicaps of 2 to 59 stones, which is 59 - 2 + 1 = 58 requests.
  const ZelkRun run = runZelk(experiment({"--test", "handicap"}), "", scratch.path, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> answers = linesStartingWith(run.out, "= ");
  // Each request is answered either with "= " or with "? ", so the two counts add up to 58.
  EXPECT_EQ(answers.size() + linesStartingWith(run.out, "? ").size(), 58u) << run.out;
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(linesOf(answers[0].substr(2)).size(), 1u);
  // The first answer, for two stones, is exactly two vertices on one line.
  EXPECT_TRUE(std::regex_match(answers[0], std::regex("= [A-T]\\d+ [A-T]\\d+"))) << answers[0];
  int started = 0;
  EXPECT_TRUE(gnugo.running(started).empty());
  // One GNU Go serves every placement.
  EXPECT_EQ(started, 1);
}

TEST(PositionValues, LearningLinesHoldAValueAndEveryPointWithTheSignOfTheSideToMove)
{
  const TestDirectory scratch("learning_values");
  // Each line of resLearning holds a value, then the board's points.
  const ZelkRun run = runZelk(experiment({"--test", "generateLearningValues", "--nbRuns", "2"}), "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(readWholeFile(scratch.path + "/resLearning"));
  ASSERT_GT(lines.size(), 20u);
  int games = 0;
  double previous = 0;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::vector<double> numbers;
    for (double x; in >> x;)
      numbers.push_back(x);
    // 82 numbers are one value plus the 81 points of a 9x9 board.
    ASSERT_EQ(numbers.size(), 82u) << line;
    // Skipping the value, a line whose points are all zero is the empty board, and it starts a new
    // game; two runs make two games.
    const bool emptyBoard = std::all_of(numbers.begin() + 1, numbers.end(), [](double x) { return x == 0; });
    if (emptyBoard)
      games++;
    else
      EXPECT_EQ(numbers[0], -previous) << "the sign alternates within a game: " << line;
    previous = numbers[0];
  }
  EXPECT_EQ(games, 2);
}

TEST(PositionValues, SelfPlayPositionsAreStoredAsABookWithCountsOutOf1000)
{
  const TestDirectory scratch("all_position_values");
  const ZelkRun run = runZelk(experiment({"--9", "--test", "generateAllPositionValues", "--nbRuns", "1",
                                          "--nbTotalSimulations", "2000", "--nbThreads", "1"}),
                              "", scratch.path, 600);
  ASSERT_EQ(run.status, 0) << run.err;
  // resAllPositions starts with the board size, 9, on its own line.
  const std::vector<std::string> lines = linesOf(readWholeFile(scratch.path + "/resAllPositions"));
  ASSERT_GE(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "9");
  for (size_t i = 1; i < lines.size(); i++) {
    std::istringstream in(lines[i]);
    std::vector<double> numbers;
    for (double x; in >> x;)
      numbers.push_back(x);
    ASSERT_GE(numbers.size(), 3u);
    // The last two numbers of each position line are counts out of 1000; for example, 613 and 387.
    EXPECT_EQ(numbers[numbers.size() - 2] + numbers.back(), 1000) << lines[i];
  }
  // The export loads the book: one position file per stored position.
  const ZelkRun exported = runZelk(experiment({"--9", "--test", "generateAllPositionValues", "--export", "1"}), "",
                                   scratch.path, 120);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_FALSE(readWholeFile(scratch.path + "/resAllPositions.scores").empty());
  EXPECT_FALSE(filesOf(scratch.path, ".sgf").empty());
}

TEST(Matches, The13x13MatchEndsAtGnuGosFirstPassAndSavesTheGame)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed in /usr/games";
  const TestDirectory scratch("match_13");
  const WatchedGnugo gnugo(scratch.path);
  // Only one game is played, with 0.2 s per move.
  const ZelkRun run = runZelk(experiment({"--test", "13", "--nbRuns", "1", "--time", "0.2"}), "", scratch.path, 900);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("gnugo has passed! end of game\n"), std::string::npos);
  // The score and "Black wins" are printed with nothing between them, and the pattern follows
  // that.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("Game 1 score: -?[0-9.]+Black wins [01] out of 1 games\\.\n")))
      << run.out;
  const std::vector<std::string> records = filesOf(scratch.path, ".sgf");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(std::regex_match(records[0], std::regex(R"(13x13innerMCGoPlayer_VS_GNUGO_0_-?\d+\.\d{6}\.sgf)")))
      << records[0];
  // The result file for matches against GNU Go has a name of its own, distinct from the tournament
  // one.
  EXPECT_NE(readWholeFile(scratch.path + "/outputZelkAgainstGnuGo_1.00_1.00").find("(0)innerMCGoPlayer vs (1)gnugo: 1 games"),
            std::string::npos);
  int started = 0;
  EXPECT_TRUE(gnugo.running(started).empty());
  // The whole match uses a single GNU Go.
  EXPECT_EQ(started, 1);
}

// The opening player (scored by its evaluator) hands over to the research player; the game ends
// at GNU Go's first pass.
TEST(Matches, TheMcMatchEndsAtGnuGosFirstPassAndSavesTheGame)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed in /usr/games";
  const TestDirectory scratch("match_mc");
  const WatchedGnugo gnugo(scratch.path);
  // The same match frame as the 13x13 test, but with the opening player described above.
  const ZelkRun run = runZelk(experiment({"--test", "mc", "--nbRuns", "1", "--time", "0.2"}), "", scratch.path, 900);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("simple test for MCGoPlayerAgainstGnugo.\n"), std::string::npos);
  EXPECT_NE(run.out.find("stupid mode!"), std::string::npos); // the opening player's evaluated simulations
  EXPECT_NE(run.out.find("gnugo has passed! end of game\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(run.out, std::regex("Game 1 score: -?[0-9.]+Black wins [01] out of 1 games\\.\n")))
      << run.out;
  EXPECT_NE(run.out.find("player names:"), std::string::npos); // the tables after the game
  // Exactly one record is saved, under a fixed name with no score in it.
  EXPECT_EQ(filesOf(scratch.path, ".sgf"), std::vector<std::string>{"MCGoPlayer_VS_GNUGO_0.sgf"});
  EXPECT_NE(readWholeFile(scratch.path + "/outputZelkAgainstGnuGo_1.00_1.00").find("(0)MCGoPlayer vs (1)gnugo: 1 games"),
            std::string::npos);
  int started = 0;
  EXPECT_TRUE(gnugo.running(started).empty());
  EXPECT_EQ(started, 1);
}

TEST(Matches, TheOldMatchKeepsARunningTallyAndNeedsSchemeZero)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed in /usr/games";
  const TestDirectory scratch("match_old");
  const WatchedGnugo gnugo(scratch.path);
  // Watched until the first game's tally (the mode plays ten).
  const ZelkRun run = runZelk(experiment({"--test", "playAgainstGnugoOld", "--time", "0.2", "--p1", "0.5", "--p2", "2"}),
                              "", scratch.path, 600, StopWhen{"black wins ", 1});
  EXPECT_NE(run.out.find("Gnugo connected!\n"), std::string::npos) << run.err;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("score by gnugo: -?[0-9.]+ score by goban: -?[0-9.]+ black wins [01] games out of 1\n")))
      << run.out;
  // regex_match takes the whole file, so it must hold only the tally of the one finished game.
  EXPECT_TRUE(std::regex_match(readWholeFile(scratch.path + "/outputZelk_0.50_2.00"),
                               std::regex("black wins [01] games out of 1\n")));
  // The run was stopped during its second game: that game's GNU Go ends with its input.
  int started = 0;
  // The condition is polled until it holds or the limit passes. started may be 1 or 2, because the
  // stop can come before or after the second game's GNU Go starts.
  EXPECT_TRUE(waitUntil([&] { return gnugo.running(started).empty(); }, 60));
  EXPECT_GE(started, 1);

  // With the --9 preset the mode is refused at start-up, and the message names option
  // useNewTrainOneGame.
  const ZelkRun refused = runZelk(experiment({"--9", "--test", "playAgainstGnugoOld"}), "", scratch.path, 60);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("option useNewTrainOneGame"), std::string::npos) << refused.err;
}

TEST(Tournaments, EveryGameOfASeriesOfTournamentsIsSavedInAFileOfItsOwn)
{
  const TestDirectory scratch("tournament_records");
  const std::vector<std::string> words = experiment({"--test", "playMultipleTournaments", "--saveGames", "1",
                                                     "--nbTournaments", "20", "--player0", "RandomGoPlayer",
                                                     "--player1", "RandomGoPlayer", "--nbRuns", "1",
                                                     "--displayGames", "-1"});
  const ZelkRun run = runZelk(words, "", scratch.path, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  // Twenty tournaments of one run each, with two colour orders, make 40 games and 40 records.
  EXPECT_EQ(linesStartingWith(run.err, "game ").size(), 40u) << run.err;
  const std::vector<std::string> records = filesOf(scratch.path, ".sgf");
  EXPECT_EQ(records.size(), 40u);
  // Two records a tournament, named after it.
  std::map<int, int> perTournament;
  // The captured number is the tournament's own number. It is what tells the records of different
  // tournaments apart.
  const std::regex name(R"(RandomGoPlayer_VS_RandomGoPlayer_-?\d+\.\d{6}_15\.000000__15\.000000_0__(\d+)(_2)?\.sgf)");
  for (const std::string& record : records) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(record, match, name)) << record;
    perTournament[std::stoi(match[1])]++;
  }
  EXPECT_EQ(perTournament.size(), 20u);
  // Each tournament must own exactly its two records.
  for (const auto& [tournament, n] : perTournament)
    EXPECT_EQ(n, 2) << "tournament " << tournament;

  // A second series in the same directory adds its own records and leaves the first ones as they were.
  std::map<std::string, std::string> first;
  for (const std::string& record : records)
    first[record] = readWholeFile(scratch.path + "/" + record);
  // The second series writes into the same directory: it must add 40 new names and leave the first
  // 40 byte for byte as they were.
  const ZelkRun again = runZelk(words, "", scratch.path, 300);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(filesOf(scratch.path, ".sgf").size(), 80u);
  for (const auto& [record, text] : first)
    EXPECT_EQ(readWholeFile(scratch.path + "/" + record), text) << record;
}

namespace {

// A position as a board diagram of the program shows it: the stones by vertex ("C5" -> 'B' or
// 'W') and the side to play ("black" or "white").
struct ShownPosition
{
  std::map<std::string, char> stones;
  std::string toPlay;
  // Set from a "Move 0:" line of the diagram.
  bool start = false; // the "Move 0" diagram shown before a game
};

// The diagrams of text in order: rows "<n>   | .  @ (O) ..." with '@' black and 'O' white.
std::vector<ShownPosition> shownPositions(const std::string& text, int size)
{
  const std::string columns = "ABCDEFGHJKLMNOPQRST";
  std::vector<ShownPosition> found;
  const std::regex rowLine(R"(^ *(\d+) +\|)");
  for (const std::string& line : linesOf(text)) {
    std::smatch row;
    if (!std::regex_search(line, row, rowLine))
      continue;
    const int number = std::stoi(row[1]);
    // A row numbered like the board size is the top row, so it opens a new diagram. Rows met
    // before any top row are skipped.
    if (number == size)
      found.emplace_back();
    if (found.empty())
      continue;
    const size_t bar = line.find('|');
    // Each point takes three characters, the first two after the bar; with the bar at 4, the
    // points sit at 6, 9, 12 and so on. A "(O)" mark keeps the stone at that offset. Short lines
    // end the scan early.
    for (int c = 0; c < size && bar + 2 + 3 * c < line.size(); c++) {
      const char cell = line[bar + 2 + 3 * c];
      if (cell == '@' || cell == 'O')
        found.back().stones[columns[c] + std::to_string(number)] = cell == '@' ? 'B' : 'W';
    }
    // Only lines that match the row pattern get this far, so the side to play and the start marker
    // are read from row lines only.
    if (line.find("Black to play") != std::string::npos)
      found.back().toPlay = "black";
    if (line.find("White to play") != std::string::npos)
      found.back().toPlay = "white";
    if (line.find("Move 0:") != std::string::npos)
      found.back().start = true;
  }
  return found;
}

// The last position shown of each game: the diagram before each later start diagram, and the last.
std::vector<ShownPosition> finalPositions(const std::vector<ShownPosition>& shown)
{
  // Example: the diagrams [start, a, b, start, c] give [b, c]. Two start diagrams in a row add
  // nothing.
  std::vector<ShownPosition> finals;
  for (size_t i = 1; i < shown.size(); i++)
    if (shown[i].start && !shown[i - 1].start)
      finals.push_back(shown[i - 1]);
  if (!shown.empty() && !shown.back().start)
    finals.push_back(shown.back());
  return finals;
}

// The position GNU Go reaches by loading the record in dir.
ShownPosition positionOfRecord(const std::string& dir, const std::string& record)
{
  // The real binary replays the record, then lists each colour's stones.
  const ZelkRun load = runProgram("/usr/games/gnugo", {"--mode", "gtp", "--quiet"},
                                  "loadsgf " + record + "\nlist_stones black\nlist_stones white\nquit\n", dir, 60);
  ShownPosition position;
  std::vector<std::string> answers;
  for (const std::string& line : linesOf(load.out))
    if (line.rfind("= ", 0) == 0 || line == "=")
      answers.push_back(line.size() > 2 ? line.substr(2) : "");
  // With fewer than three answers (a failed load answers "?"), an empty position is returned, and
  // it then differs from the shown one.
  if (answers.size() < 3)
    return position;
  position.toPlay = answers[0];
  for (int colour = 0; colour < 2; colour++) {
    std::istringstream vertices(answers[1 + colour]);
    for (std::string vertex; vertices >> vertex;)
      position.stones[vertex] = colour == 0 ? 'B' : 'W';
  }
  return position;
}

} // namespace

// A saved record holds exactly the moves of the game: as many as its progress line says, none
// before the first (two passes there would end the game for a reader), and replayed by GNU Go it
// reaches the position the match ended in, with the same side to play.
TEST(Tournaments, ASavedRecordHoldsTheMovesPlayedAndGnuGoReplaysItToTheFinalPosition)
{
  if (!gnugoInstalled())
    GTEST_SKIP() << "GNU Go is not installed in /usr/games";
  struct Case
  {
    const char* what;
    int size;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"from the empty board", 9, {}},
      {"with two handicap stones", 13, {"--nbHandicapStones", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh directory, so the record lookup sees only its own games.
    const TestDirectory scratch("replayed_records");
    std::vector<std::string> words = {"--test", "playTournament", "--player0", "RandomGoPlayer", "--player1",
                                      "RandomGoPlayer", "--gobanSize", std::to_string(c.size), "--nbRuns", "1",
                                      "--time", "0",
                                      "--displayGames", "1"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ZelkRun run = runZelk(experiment(words), "", scratch.path, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> progress = linesStartingWith(run.err, "game ");
    const std::vector<ShownPosition> finals = finalPositions(shownPositions(run.out, c.size));
    const std::vector<std::string> records = filesOf(scratch.path, ".sgf");
    // Each game must have one final diagram and one record, matched by index.
    ASSERT_EQ(finals.size(), progress.size());
    ASSERT_EQ(records.size(), progress.size());
    for (size_t g = 0; g < progress.size(); g++) {
      // "game 1 of 2: Black (0)..., White (1)...: W+32.5, 113 moves, 0.0 s"
      std::smatch parts;
      // The result may end in R, as in B+R, besides a number of points.
      ASSERT_TRUE(std::regex_search(progress[g], parts, std::regex(R"(: ([BW]\+[0-9.R]+), (\d+) moves,)")))
          << progress[g];
      std::string record;
      // The record is found by its RE[] result. If several records carry the same result, the last
      // in sorted order is taken.
      for (const std::string& name : records)
        if (readWholeFile(scratch.path + "/" + name).find("RE[" + parts[1].str() + "]") != std::string::npos)
          record = name;
      ASSERT_NE(record, "") << progress[g];
      const std::string text = readWholeFile(scratch.path + "/" + record);
      // Each move is a node ";B[" or ";W[", a pass included as "[]", and their count must equal
      // the progress line's.
      EXPECT_EQ(occurrencesOf(text, ";B[") + occurrencesOf(text, ";W["), std::stoi(parts[2])) << text;
      EXPECT_FALSE(std::regex_search(text, std::regex(R"(RE\[[^\]]*\];[BW]\[\])"))) << "a pass first: " << text;
      const ShownPosition replayed = positionOfRecord(scratch.path, record);
      // The side to play after the replay must agree with the last diagram shown for that game.
      EXPECT_EQ(replayed.toPlay, finals[g].toPlay) << record;
      EXPECT_EQ(replayed.stones, finals[g].stones) << record << "\n" << text;
    }
  }
}

} // namespace tournaments_test
