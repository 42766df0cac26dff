// The option look-ups of GoExperiments. Every setting is a pair of command-line
// words, "--name" then the value; a reader keeps its default in a local variable and asks a
// look-up, which overwrites it only when a pair is found (the last pair wins). A numeric value
// that is not wholly a number stops the process at its first look-up, like the start-up's other
// refusals. GoExperiments is a namespace that other folders reopen (start-up in src/frontend,
// experiment modes in src/experiments). Threads: any; the look-ups only read argv.
#pragma once

#include <string>
#include <vector>

namespace Zelk::GoExperiments {

// For every i in 1..argc-1: when argv[i-1] is exactly "--" + name, value = argv[i] read with
// readIntValue. Returns whether any pair was found; value is untouched otherwise. argc < 2 returns
// false. A value word that readIntValue refuses ends the process with status 1 and the one line
// "zelk: option <name>: <why>" on standard error: a mistyped number is never taken for another.
bool findIntOption(int argc, char** argv, const std::string& name, int& value);
// The same, the value read with readDoubleValue.
bool findDoubleOption(int argc, char** argv, const std::string& name, double& value);

// The whole word as a decimal int: blanks around it, a sign, and a point followed only by zeros
// ("5.0") are allowed; anything else after the digits, an empty word and a value beyond the int
// range are refused, why saying so. value is set only on success.
bool readIntValue(const char* word, int& value, std::string& why);
// The whole word as a finite real (strtod's forms: "0.3", "-1", "1e3", ".5"; blanks around it);
// "10s", "1e", nan, inf and 1e999 are refused, why saying so. value is set only on success.
bool readDoubleValue(const char* word, double& value, std::string& why);
// The same, every value word accepted as it is (the empty word and "--x" words too).
bool findStringOption(int argc, char** argv, const std::string& name, std::string& value);

// The look-ups with the reader's default in place: the option's value, or value when the option
// is absent.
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
