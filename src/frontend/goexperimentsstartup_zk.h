// Start-up part of GoExperiments: the option presets and their in-place expansion in the
// argument vector. Main thread only, before any option is read.
#pragma once

#include <string>
#include <vector>

namespace Zelk::GoExperiments {

// true when word is one of the eight preset words ("--9", "--13", "--19", "--default9",
// "--default13", "--default19", "--defaultNew9", "--defaultNew19"); words then holds the
// preset's option words, followed for the board-size presets by the time words computed from
// option "totalTime" of argc/argv. false otherwise, words untouched.
bool getDefaultOptions(int argc, char** argv, const std::string& word, std::vector<std::string>& words);

// Replaces every preset word of (argc, argv) by its option words. The new vector and the copied
// words live until the process ends; words that are not presets keep their storage.
void expandDefaultOptions(int& argc, char**& argv);

} // namespace Zelk::GoExperiments
