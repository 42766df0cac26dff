// The option look-ups of GoExperiments (goexperimentsoptions_zk.h).
#include "foundations/goexperimentsoptions_zk.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/gotools_zk.h"

namespace Zelk::GoExperiments {

namespace {

// Stops at the first non-space byte or at the terminator; the cast to unsigned char keeps bytes
// above 127 from reaching isspace as negative values.
const char* skipBlanks(const char* p)
{
  while (*p != '\0' && std::isspace((unsigned char)*p))
    p++;
  return p;
}

// The given word as the refusal shows it: on one line, and not beyond a screen's width.
std::string shownWord(const char* word)
{
  std::string shown;
  for (const char* p = word; *p != '\0'; p++) {
    // Caps the shown text at 40 characters, so a 100-character word appears as its first 40 plus
    // "..."; unprintable bytes become '?' so the refusal stays on one line.
    if (shown.size() >= 40) {
      shown += "...";
      break;
    }
    shown += std::isprint((unsigned char)*p) ? *p : '?';
  }
  return "'" + shown + "'";
}

// The start-up's one-line refusal of a value, and exit status 1.
[[noreturn]] void refuseValue(const std::string& name, const std::string& reason)
{
  // Flushes pending standard output first, so text already printed appears before the refusal
  // line.
  std::fflush(stdout);
  std::fprintf(stderr, "zelk: %s\n", refusal(name, reason).c_str());
  std::exit(1);
}

// One scan over every neighbouring pair (argv[i-1], argv[i]); parse(word, value) says whether the
// word is usable and stores it. The last usable pair wins.
template <class V, class Parse>
bool findOption(int argc, char** argv, const std::string& name, V& value, Parse parse)
{
  // Fewer than two words cannot hold a "--name value" pair.
  if (argc < 2 || argv == nullptr)
    return false;
  const std::string key = "--" + name;
  bool found = false;
  for (int i = 1; i < argc; i++) {
    if (argv[i - 1] == nullptr || argv[i] == nullptr || key != argv[i - 1])
      continue;
    // Parsing goes into a local, so value keeps its earlier content when a pair's word is not
    // accepted.
    V parsed;
    if (parse(argv[i], parsed)) {
      value = parsed;
      found = true;
    }
  }
  return found;
}

} // namespace

bool readIntValue(const char* word, int& value, std::string& why)
{
  const char* start = skipBlanks(word);
  char* end = nullptr;
  // Cleared so that ERANGE, tested below, can only come from this strtoll call.
  errno = 0;
  const long long v = std::strtoll(start, &end, 10);
  // An empty or blank word, or one starting with a letter, leaves end at start and is refused as
  // not a whole number.
  const bool digits = end != start;
  const char* rest = end;
  // "5." and "5.00" are the whole number 5.
  if (digits && *rest == '.') {
    rest++;
    while (*rest == '0')
      rest++;
  }
  if (!digits || *skipBlanks(rest) != '\0') {
    why = "must be a whole number, not " + shownWord(word);
    return false;
  }
  // On overflow strtoll returns its limit with ERANGE; a word like "3000000000" fits a long long
  // but not an int, so both tests are needed.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
    why = "must lie within the int range (" + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX) +
          "), not " + shownWord(word);
    return false;
  }
  value = (int)v;
  return true;
}

bool readDoubleValue(const char* word, double& value, std::string& why)
{
  char* end = nullptr;
  // strtod skips leading blanks itself; only trailing blanks need skipBlanks. For "1e" it stops
  // after "1", leaving "e", which is refused.
  const double v = std::strtod(word, &end);
  if (end == word || *skipBlanks(end) != '\0') {
    why = "must be a number, not " + shownWord(word);
    return false;
  }
  // nan, inf, and a value beyond the range of a double (1e999).
  if (!std::isfinite(v)) {
    why = "must be a finite number, not " + shownWord(word);
    return false;
  }
  value = v;
  return true;
}

bool findIntOption(int argc, char** argv, const std::string& name, int& value)
{
  // The lambda only returns true because refuseValue never returns: the first pair with a bad
  // number ends the process, even if a later pair is valid.
  return findOption(argc, argv, name, value, [&name](const char* word, int& v) {
    std::string why;
    if (!readIntValue(word, v, why))
      refuseValue(name, why);
    return true;
  });
}

bool findDoubleOption(int argc, char** argv, const std::string& name, double& value)
{
  return findOption(argc, argv, name, value, [&name](const char* word, double& v) {
    std::string why;
    if (!readDoubleValue(word, v, why))
      refuseValue(name, why);
    return true;
  });
}

bool findStringOption(int argc, char** argv, const std::string& name, std::string& value)
{
  return findOption(argc, argv, name, value, [](const char* word, std::string& v) {
    v = word;
    return true;
  });
}

int intOption(int argc, char** argv, const std::string& name, int value)
{
  // value is a copy of the default; it is only overwritten when a pair is found, so the default
  // comes back otherwise.
  findIntOption(argc, argv, name, value);
  return value;
}

double doubleOption(int argc, char** argv, const std::string& name, double value)
{
  findDoubleOption(argc, argv, name, value);
  return value;
}

std::string stringOption(int argc, char** argv, const std::string& name, const std::string& value)
{
  std::string text = value;
  findStringOption(argc, argv, name, text);
  return text;
}

std::string refusal(const std::string& option, const std::string& reason)
{
  return "option " + option + ": " + reason;
}

std::string namedRefusal(const std::string& text) { return "option " + text; }

std::vector<int> findIntOptionArray(const std::string& name, int argc, char** argv, int count)
{
  // A zero or negative count gives an empty vector and the loop does not run.
  std::vector<int> values(count > 0 ? count : 0, -1000000);
  for (int i = 0; i < count; i++) {
    // For name "weight" and i = 3 the option looked up is "--weight3".
    const std::string composed = name + std::to_string(i);
    int value = -1000000;
    if (findIntOption(argc, argv, composed, value)) {
      values[i] = value;
      GoTools::print("found %s %i\n", composed.c_str(), value);
    }
  }
  return values;
}

bool replaceOptionValueInArgs(int argc, char** argv, const std::string& key, const std::string& newValue)
{
  bool replaced = false;
  // Every matching pair is rewritten, not only the last one that the look-ups would read.
  for (int i = 1; i < argc; i++) {
    if (argv[i - 1] == nullptr || key != argv[i - 1])
      continue;
    char* copy = new char[newValue.size() + 1]; // owned by argv from now on, never freed
    std::memcpy(copy, newValue.c_str(), newValue.size() + 1);
    GoTools::keepUntilExit(copy);
    argv[i] = copy;
    replaced = true;
  }
  return replaced;
}

bool replaceOptionValue(int argc, char** argv, const std::string& name, const std::string& newValue)
{
  return replaceOptionValueInArgs(argc, argv, "--" + name, newValue);
}

} // namespace Zelk::GoExperiments
