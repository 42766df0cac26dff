// The experiment modes whose tree-search players search with MoveSelector1 in the synchronous
// scheme, through the zelk binary: the console game, the self-play games of "inner" and the
// searches on a zone of "speed".
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace experiment_games_test {

namespace {

std::vector<std::string> experiment(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

} // namespace

// Each word of the session gets its own answer: the text printed between its prompt and the next.
TEST(ExperimentGames, ConsoleGameTakesBoardPointsOnlyAndEndsWithItsInput)
{
  struct Word
  {
    const char* word;
    const char* answer; // how the text after the word's prompt begins
    bool played;        // the move is played and the program answers
  };
  const Word session[] = {
      {"5E", "E5 \n", true},                                    // row 5 from the top, column E: the centre
      {"5E", "E5 sorry but your move is illegal.\n", false},    // occupied
      {"0A", "sorry but your move is illegal.\n", false},       // row 0
      {"10E", "sorry but your move is illegal.\n", false},      // row 10 of 9
      {"E5", "sorry but your move is illegal.\n", false},       // no row digits
      {"5e", "sorry but your move is illegal.\n", false},       // lower case is not folded
      {"12345", "sorry but your move is illegal.\n", false},    // more than 4 characters
      {"0@", "pass \n", true},                                  // row 0 and the character before A
  };
  std::string input;
  for (const Word& w : session)
    input += std::string(w.word) + "\n";
  const TestDirectory scratch("experiment_console");
  ZelkRun run = runZelk(experiment({"--test", "playAgainstHumanInTextMode"}), input, scratch.path, 240);
  ASSERT_EQ(run.status, 0) << "end of input ends the game: " << run.err;
  EXPECT_EQ(run.err, "");

  const std::string prompt = "input your move:";
  ASSERT_EQ(occurrencesOf(run.out, prompt), int(std::size(session)) + 1) << run.out;
  size_t at = run.out.find(prompt);
  for (const Word& w : session) {
    const size_t next = run.out.find(prompt, at + prompt.size());
    const std::string reply = run.out.substr(at + prompt.size(), next - at - prompt.size());
    at = next;
    EXPECT_EQ(reply.rfind(w.answer, 0), 0u) << w.word << ": " << reply.substr(0, 200);
    // A played move is shown, then the program's search and its answer on the board.
    EXPECT_EQ(reply.find("simulations(average length:") != std::string::npos, w.played) << w.word;
    if (!w.played) {
      EXPECT_EQ(reply.find('\n'), reply.size() - 1) << w.word << ": " << reply;
    }
  }
  EXPECT_EQ(run.out.substr(at), prompt);
  // The boards shown with their last move marked: black's centre stone once, white's answers.
  EXPECT_EQ(occurrencesOf(run.out, " 5   | .  .  .  . (@) .  .  .  . |"), 1);
  EXPECT_GE(occurrencesOf(run.out, "(O)"), 1);
}

// Two self-play games (watched until the second score), each saved and counted.
TEST(ExperimentGames, InnerPlaysSavesAndCountsItsGames)
{
  const TestDirectory scratch("experiment_inner");
  ZelkRun run = runZelk(experiment({"--test", "inner", "--time", "0.02", "--correlatedMode", "on"}), "",
                        scratch.path, 240, {"out of 2 games.\n"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("test innerGo launched!\ncorrelatedOn!\n", 0), 0u) << run.out.substr(0, 200);
  const std::regex result("Game ([12]) score: (-?[0-9]+)\\.0+Black wins ([0-2]) out of ([12]) games\\.\n");
  int games = 0, wins = 0;
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), result), end; it != end; ++it) {
    games++;
    EXPECT_EQ(std::stoi((*it)[1]), games);
    EXPECT_EQ(std::stoi((*it)[4]), games);
    wins += std::stoi((*it)[2]) > 0;
    EXPECT_EQ(std::stoi((*it)[3]), wins) << (*it)[0];
  }
  EXPECT_EQ(games, 2) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
  EXPECT_GE(occurrencesOf(run.out, "correlatedOn!\n"), 2); // one per game built
  for (const char* record : {"game0.sgf", "game1.sgf"}) {
    const std::string sgf = readWholeFile(scratch.path + "/" + record);
    EXPECT_EQ(sgf.rfind("(;FF[4]GM[1]SZ[9]", 0), 0u) << record << ": " << sgf.substr(0, 100);
    EXPECT_GT(occurrencesOf(sgf, ";B["), 10) << record;
  }
}

// The research set-ups of "inner" as black: each plays its first game to the end (watched until
// its score).
TEST(ExperimentGames, InnerPlaysTheResearchSetUps)
{
  const TestDirectory scratch("experiment_inner_research");
  for (const std::vector<std::string>& setUp : std::vector<std::vector<std::string>>{
           {"--playerName", "MixZelk", "--mix", "30"},
           {"--playerName", "testAlpha", "--alpha", "0.01"},
           {"--playerName", "testBeta", "--beta", "0.95"}}) {
    std::vector<std::string> words = {"--test", "inner", "--time", "0.02"};
    words.insert(words.end(), setUp.begin(), setUp.end());
    ZelkRun run = runZelk(experiment(words), "", scratch.path, 240, {"out of 1 games.\n"});
    EXPECT_EQ(run.err, "") << setUp[1];
    EXPECT_TRUE(std::regex_search(run.out, std::regex("Game 1 score: -?[0-9]+\\.0+Black wins [01] out of 1 games\\.\n")))
        << setUp[1] << ": " << run.out.substr(run.out.size() > 1000 ? run.out.size() - 1000 : 0);
    EXPECT_EQ(run.out.find("Assertion"), std::string::npos);
  }
}

TEST(ExperimentGames, SpeedSearchesTenZones)
{
  const TestDirectory scratch("experiment_speed");
  ZelkRun run = runZelk(experiment({"--test", "speed", "--timeAllowed", "1", "--cfgMode", "1"}), "", scratch.path, 240);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Each board shown cut down to its zone (points outside marked #), then searched.
  EXPECT_EQ(occurrencesOf(run.out, " simulations(average length:"), 10);
  EXPECT_GE(occurrencesOf(run.out, " # "), 10);
}

} // namespace experiment_games_test
