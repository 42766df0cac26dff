// The experiment dispatcher: the mode word of option "test" looked up in the table of rows that
// the topic files give, and the row's function run.
#include <algorithm>
#include <cstdio>
#include <string>

#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk {

namespace {

// Runs when no --test is given, and is named in the notice test prints then.
const char* const defaultModeWord = "playAgainstGnugo";

// Joins the words with spaces and starts a new indented line once the current one passes 80
// characters. Before the first break, rfind returns npos, and the unsigned subtraction gives
// size+1.
void listModeWords(const std::vector<ExperimentMode>& modes)
{
  std::string list;
  for (const ExperimentMode& mode : modes) {
    list += list.empty() ? "  " : (list.size() - list.rfind('\n') > 80 ? "\n  " : " ");
    list += mode.word;
  }
  std::fprintf(stderr, "the experiment modes are:\n%s\n", list.c_str());
}

} // namespace

// Gathers every topic's rows and orders them by number. std::sort is not stable, so rows with
// equal numbers come in no set order.
std::vector<ExperimentMode> ExperimentModes::allModes()
{
  std::vector<ExperimentMode> modes;
  for (std::span<const ExperimentMode> topic :
       {gameModes(), playoutTestModes(), boardTestModes(), otherModes(), tournamentModes(), openingModes(),
        clusterModes(), learningPlayerModes(), learningModes(), collectionModes()})
    modes.insert(modes.end(), topic.begin(), topic.end());
  std::sort(modes.begin(), modes.end(),
            [](const ExperimentMode& a, const ExperimentMode& b) { return a.number < b.number; });
  return modes;
}

std::string GoExperiments::experimentModeName(int argc, char** argv)
{
  std::string name = defaultModeWord;
  findStringOption(argc, argv, "test", name);
  return name;
}

// The notice only warns; the default mode then runs as if it had been asked for.
bool GoExperiments::test(int argc, char** argv)
{
  std::string ignored;
  if (!findStringOption(argc, argv, "test", ignored))
    std::fprintf(stderr,
                 "zelk: no --test given: running the default experiment mode %s "
                 "(100 games against GNU Go, 15 s a move); stop it with Ctrl-C\n",
                 defaultModeWord);
  const std::string name = experimentModeName(argc, argv);
  const std::vector<ExperimentMode> modes = ExperimentModes::allModes();
  // Words are compared exactly, and the first matching row in number order runs; its result is the
  // mode's result.
  for (const ExperimentMode& mode : modes) {
    if (name != mode.word)
      continue;
    return mode.run(argc, argv);
  }
  std::fprintf(stderr, "zelk: option test: '%s' is no experiment mode (the words are compared whole, case "
                       "and blanks included)\n", name.c_str());
  listModeWords(modes);
  return false;
}

} // namespace Zelk
