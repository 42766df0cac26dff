// A command line "zelk" followed by the given words, kept alive for the whole test run (option
// look-ups and the settings keep pointers into it), optionally with its presets expanded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "frontend/goexperimentsstartup_zk.h"

namespace testing_startup {

struct CommandLine
{
  int argc = 0;
  char** argv = nullptr;
};

inline CommandLine commandLine(std::vector<std::string> words, bool expandPresets = true)
{
  static std::deque<std::vector<std::string>> kept;
  static std::deque<std::vector<char*>> pointers;
  words.insert(words.begin(), "zelk");
  kept.push_back(std::move(words));
  pointers.emplace_back();
  for (std::string& s : kept.back())
    pointers.back().push_back(s.data());
  pointers.back().push_back(nullptr);
  CommandLine line{int(kept.back().size()), pointers.back().data()};
  if (expandPresets)
    Zelk::GoExperiments::expandDefaultOptions(line.argc, line.argv);
  return line;
}

// The start-up check over "zelk" followed by the words, after preset expansion: "" or the refusal.
inline std::string check(std::vector<std::string> words)
{
  const CommandLine line = commandLine(std::move(words));
  return Zelk::GoExperiments::configurationError(line.argc, line.argv);
}

} // namespace testing_startup
