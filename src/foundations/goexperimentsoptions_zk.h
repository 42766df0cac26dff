// The option look-ups of GoExperiments. Every setting is a pair of command-line
// words, "--name" then the value; a reader keeps its default in a local variable and asks a
// look-up, which overwrites it only when a usable pair is found (the last usable pair wins).
// GoExperiments is a namespace that other folders reopen (start-up in src/frontend, experiment
// modes in src/experiments). Threads: any; the look-ups only read argv.
#pragma once

#include <string>
#include <vector>

namespace Zelk::GoExperiments {

// For every i in 1..argc-1: when argv[i-1] is exactly "--" + name and argv[i] starts with a
// decimal integer (GoTools::stringToInt), value = that integer. Returns whether any pair was used;
// value is untouched otherwise. argc < 2 returns false.
bool findIntOption(int argc, char** argv, const std::string& name, int& value);
// The same, the value read with GoTools::stringToDouble.
bool findDoubleOption(int argc, char** argv, const std::string& name, double& value);
// The same, every value word accepted as it is (the empty word and "--x" words too).
bool findStringOption(int argc, char** argv, const std::string& name, std::string& value);

// The look-ups with the reader's default in place: the option's value, or value when the option
// is absent or its value does not parse.
int intOption(int argc, char** argv, const std::string& name, int value);
double doubleOption(int argc, char** argv, const std::string& name, double value);
std::string stringOption(int argc, char** argv, const std::string& name, const std::string& value);

// The start-up's refusal of an option: "option <option>: <reason>".
std::string refusal(const std::string& option, const std::string& reason);
// The same for the check of a part that names the option itself: text is "<option>: <reason>".
std::string namedRefusal(const std::string& text);

// count entries; entry i is the int option name + decimal i (weight0, weight1, ...), -1000000
// when absent; each one found is printed "found %s %i\n" through GoTools::print.
std::vector<int> findIntOptionArray(const std::string& name, int argc, char** argv, int count);

// Replaces, in place, the word after every "--" + name by a newly allocated copy of newValue
// (never freed). Returns whether any word was replaced.
bool replaceOptionValue(int argc, char** argv, const std::string& name, const std::string& newValue);
// The worker of replaceOptionValue: key is the whole option word ("--" + name).
bool replaceOptionValueInArgs(int argc, char** argv, const std::string& key, const std::string& newValue);

} // namespace Zelk::GoExperiments
