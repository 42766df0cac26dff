// The command line of the zelk binary: the accepted first words, the presets and the options that
// override them, and the refusals that stop the start-up with exit status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace commandline_test {

namespace {

const char* const usageLine = "The first argument has to be either --9, --13 or --19.";

// The reply lines of a GTP transcript ("= ..." or "? ..."), in order.
std::vector<std::string> replies(const std::string& out)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find("\n\n", start);
    if (end == std::string::npos)
      end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

} // namespace

TEST(CommandLine, OnlyTheBoardSizeWordsOrModeMayComeFirst)
{
  const TestDirectory scratch("refused_first_word");
  const std::string& dir = scratch.path;
  for (const char* first : {"--7", "--default9", "--13x", "--1", "--19 ", "9", "gtp", "--help"}) {
    ZelkRun run = runZelk({first, "--nbThreads", "1"}, "quit\n", dir, 30);
    EXPECT_EQ(run.status, 1) << "'" << first << "'";
    // The message is the first thing written, before any start-up step.
    EXPECT_EQ(run.out.find(std::string("\n") + usageLine), 0u) << "'" << first << "': " << run.out;
    EXPECT_EQ(run.err, "") << "'" << first << "'";
  }
}

TEST(CommandLine, RefusedOptionValuesNameTheOptionAndExitOne)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string option; // named in the message
  };
  const Case cases[] = {
      {{"--9", "--nbThreads", "9"}, "nbThreads"},
      {{"--9", "--nbThreads", "0"}, "nbThreads"},
      {{"--9", "--updatorMode", "3"}, "updatorMode"},
      {{"--9", "--updatorMode", "-2"}, "updatorMode"},
      {{"--9", "--historySizeForPrecomputed", "-1"}, "historySizeForPrecomputed"},
      {{"--9", "--timeDivider", "0"}, "timeDivider"},
      {{"--9", "--uselessMode", "6"}, "uselessMode"},
      {{"--9", "--useFastBoard", "2"}, "useFastBoard"},
      {{"--9", "--komi", "nan"}, "komi"},
      {{"--9", "--gobanSize", "2"}, "gobanSize"},
      {{"--9", "--cfgMode", "3"}, "cfgMode"},
      {{"--9", "--gobanSize", "21"}, "gobanSize"},
      {{"--9", "--player", "Zone"}, "player"},
      {{"--9", "--player", "NoSuchKind"}, "player"},
      {{"--9", "--playerName", "Global"}, "playerName"},
      {{"--9", "--blockMode", "3"}, "blockMode"},
      {{"--9", "--zoneMode", "1"}, "zoneMode"},
      {{"--9", "--useServer", "1"}, "typeOfComputation"},
      {{"--9", "--useRLInitializor", "1"}, "useRLInitializor"},
      {{"--9", "--initiateStaticAnalysisOfBoardMode", "-1"}, "initiateStaticAnalysisOfBoardMode"},
      {{"--mode"}, "mode"},
      // Settings the research tree selector cannot run, refused before anything is built.
      {{"--mode", "gtp", "--urgencySelectorMode", "1"}, "urgencySelectorMode"},
      {{"--mode", "gtp", "--p1", "-1"}, "p1"},
      {{"--mode", "gtp", "--alphaSqrt", "-0.5"}, "alphaSqrt"},
      {{"--9", "--openingMode", "3"}, "openingMode"},
      {{"--9", "--metaBlockMode", "9"}, "metaBlockMode"},
      {{"--mode", "gtp", "--playerName", "mixSmooth"}, "mixThreshold"},
      {{"--9", "--playerName", "power"}, "playerName"},
      {{"--9", "--blockMode", "4"}, "blockMode"},
      {{"--9", "--useRLEvaluator", "1"}, "useRLEvaluator"},
      {{"--mode", "gtp", "--playerName", "opening1", "--zoneMode", "1"}, "zoneMode"},
      {{"--mode", "gtp", "--rlgoVariable0", "alpha"}, "rlgoVariable0"},
      // The checks of the final choice, the prior evaluator, the back-up and the tree policy name the
      // option first; for a combination, the option that makes it unsound.
      {{"--9", "--selectorMode", "3"}, "selectorMode"},
      {{"--9", "--useRLInitializor", "5"}, "useRLInitializor"},
      {{"--9", "--useNewTrainOneGame", "1", "--avoidAMAFPreventInTree", "0"}, "avoidAMAFPreventInTree"},
      {{"--9", "--useNewTrainOneGame", "2", "--updateFormula", "1"}, "updateFormula"},
      {{"--9", "--nBestSize", "0"}, "nBestSize"},
      {{"--mode", "gtp", "--urgencySelectorMode", "7"}, "urgencySelectorMode"},
      // The search's settings, checked once they are read, and the player factory's.
      {{"--9", "--useLibEgoTest", "1"}, "useLibEgoTest"},
      {{"--mode", "gtp", "--useNewTrainOneGame", "2", "--playerName", "global", "--numUpdateFormulaeMoveSelector",
        "17", "--globalPlayerUseMemoryEconomy", "1", "--avoidAMAFPreventInTree", "1"},
       "useFastBoard"},
      {{"--9", "--autoKomiMode", "1", "--iterationsBeforeModifyKomi", "0"}, "iterationsBeforeModifyKomi"},
      // Playout settings under which every playout ends at its first move.
      {{"--9", "--thresholdSelfAtari", "0"}, "thresholdSelfAtari"},
      {{"--mode", "gtp", "--player", "RandomGoPlayer", "--thresholdSelfAtari", "-2"}, "thresholdSelfAtari"},
      {{"--mode", "gtp", "--player", "RandomGoPlayer", "--randomMode", "200", "--random200Iterations", "0"},
       "random200Iterations"},
      {{"--mode", "gtp", "--earlyStop", "1", "--stopDifference", "-1"}, "stopDifference"},
  };
  const TestDirectory scratch("refused_options");
  const std::string& dir = scratch.path;
  for (const Case& c : cases) {
    ZelkRun run = runZelk(c.args, "list_commands\nquit\n", dir, 30);
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    EXPECT_EQ(run.status, 1) << shown;
    // One line in the shared form, the option first.
    EXPECT_EQ(run.err.rfind("zelk: option " + c.option + ": ", 0), 0u) << shown << "-> " << run.err;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << shown << "-> " << run.err;
    EXPECT_EQ(run.out, "") << shown; // nothing on the GTP channel
  }
}

// A number option takes only a whole number (a real for the real ones): a typo stops the run with
// the one line and exit status 1 instead of playing with 0 or the default, in the GTP start-up and
// in the experiment modes alike. The values beside them start and play.
TEST(CommandLine, NumbersThatAreNotWhollyNumbersAreRefused)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string line; // the whole of standard error
  };
  const Case cases[] = {
      {{"--9", "--time", "text"}, "zelk: option time: must be a number, not 'text'"},
      {{"--9", "--time", "10s"}, "zelk: option time: must be a number, not '10s'"},
      {{"--9", "--komi", "text"}, "zelk: option komi: must be a number, not 'text'"},
      {{"--9", "--komi", "1e"}, "zelk: option komi: must be a number, not '1e'"},
      {{"--9", "--komi", ""}, "zelk: option komi: must be a number, not ''"},
      {{"--9", "--nbThreads", "text"}, "zelk: option nbThreads: must be a whole number, not 'text'"},
      {{"--9", "--nbThreads", "4.5"}, "zelk: option nbThreads: must be a whole number, not '4.5'"},
      {{"--9", "--nbThreads", "99999999999999999999"},
       "zelk: option nbThreads: must lie within the int range (-2147483648 to 2147483647), not "
       "'99999999999999999999'"},
      {{"--9", "--nbThreads", "--komi", "6.5"}, "zelk: option nbThreads: must be a whole number, not '--komi'"},
      {{"--9", "--serverPort", "text"}, "zelk: option serverPort: must be a whole number, not 'text'"},
      {{"--9", "--masterSilence", "10s"}, "zelk: option masterSilence: must be a number, not '10s'"},
      {{"--mode", "gtp", "--player", "MinimaxPlayerNearRandom", "--depth", "two"},
       "zelk: option depth: must be a whole number, not 'two'"},
      {{"--mode", "test", "--test", "generateLearningValues", "--nbRuns", "abc"},
       "zelk: option nbRuns: must be a whole number, not 'abc'"},
      {{"--mode", "test", "--9", "--test", "playAgainstGnugo", "--nbRuns", "1", "--time", "1s"},
       "zelk: option time: must be a number, not '1s'"},
  };
  const TestDirectory scratch("refused_numbers");
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(c.args, "protocol_version\nquit\n", scratch.path, 60);
    EXPECT_EQ(run.status, 1) << joinedWords(c.args) << "-> " << run.err;
    EXPECT_EQ(run.err, c.line + "\n") << joinedWords(c.args);
    if (c.args[1] == "gtp" || c.args[0] == "--9") {
      EXPECT_EQ(run.out, "") << joinedWords(c.args); // nothing on the GTP channel
    }
  }

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--9", "--time", "5"},
           {"--9", "--komi", "6.5"},
           {"--9", "--komi", "-0.5"},
           {"--9", "--nbThreads", "4"},
           {"--9", "--nbThreads", "2.0", "--time", "1e1"},
           {"--9", "--serverPort", "7000", "--masterSilence", "10"}}) {
    std::vector<std::string> budgeted = args;
    for (const char* w : {"--nbTotalSimulations", "200", "--srandByTime", "off"})
      budgeted.push_back(w);
    const ZelkRun run = runZelk(budgeted, "boardsize 9\nclear_board\ngenmove b\nquit\n", scratch.path, 120);
    EXPECT_EQ(run.status, 0) << joinedWords(args) << "-> " << run.err;
    const std::vector<std::string> r = replies(run.out);
    ASSERT_EQ(r.size(), 4u) << joinedWords(args) << "-> " << run.out;
    EXPECT_EQ(r[2].rfind("= ", 0), 0u) << joinedWords(args) << "-> " << r[2];
    EXPECT_NE(r[2], "= PASS") << joinedWords(args);
  }
}

TEST(CommandLine, OptionsAfterAPresetOverrideIt)
{
  const TestDirectory scratch("override");
  const std::string& dir = scratch.path;
  ZelkRun plain = runZelk({"--9", "--nbThreads", "1"}, "known_command undo\nquit\n", dir);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(replies(plain.out).at(0), "= true");

  ZelkRun noUndo = runZelk({"--9", "--undoMode", "0"}, "known_command undo\nlist_commands\nquit\n", dir);
  ASSERT_EQ(noUndo.status, 0) << noUndo.err;
  std::vector<std::string> r = replies(noUndo.out);
  EXPECT_EQ(r.at(0), "= false");
  EXPECT_EQ(r.at(1).find("undo"), std::string::npos);
  EXPECT_NE(r.at(1).find("genmove"), std::string::npos);
}

TEST(CommandLine, ModeGtpWithAPresetWordRunsThatPreset)
{
  const TestDirectory scratch("mode_gtp");
  const std::string& dir = scratch.path;
  ZelkRun run = runZelk({"--mode", "gtp", "--13", "--nbThreads", "1"}, "genmove b\nquit\n", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(replies(run.out).at(0), "= K10");
}

TEST(CommandLine, NoArgumentPlaysAsNineteen)
{
  const TestDirectory scratch("no_argument");
  const std::string& dir = scratch.path;
  ZelkRun run = runZelk({}, "genmove b\nquit\n", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(replies(run.out).at(0), "= Q16");
}

TEST(CommandLine, DiagnosticsGoToStandardErrorUnlessSilenced)
{
  const TestDirectory scratch("diagnostics");
  const std::string session = "genmove b\ngenmove w\nshowboard\nquit\n";
  ZelkRun shown = runZelk({"--9", "--time", "0.1"}, session, scratch.path);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.err, "");
  ZelkRun silent = runZelk({"--9", "--time", "0.1", "--dontDisplay", "1"}, session, scratch.path);
  ASSERT_EQ(silent.status, 0);
  EXPECT_EQ(silent.err, "");
  // Standard output carries the four replies and nothing else, either way.
  for (const ZelkRun* run : {&shown, &silent}) {
    std::vector<std::string> r = replies(run->out);
    ASSERT_EQ(r.size(), 4u) << run->out;
    for (const std::string& reply : r)
      EXPECT_EQ(reply.rfind("= ", 0), 0u) << reply;
  }
}

} // namespace commandline_test
