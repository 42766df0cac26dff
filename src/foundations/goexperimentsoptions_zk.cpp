// The option look-ups of GoExperiments (goexperimentsoptions_zk.h).
#include "foundations/goexperimentsoptions_zk.h"

#include <cstring>

#include "foundations/gotools_zk.h"

namespace Zelk::GoExperiments {

namespace {

// One scan over every neighbouring pair (argv[i-1], argv[i]); parse(word, value) says whether the
// word is usable and stores it. The last usable pair wins.
template <class V, class Parse>
bool findOption(int argc, char** argv, const std::string& name, V& value, Parse parse)
{
  if (argc < 2 || argv == nullptr)
    return false;
  const std::string key = "--" + name;
  bool found = false;
  for (int i = 1; i < argc; i++) {
    if (argv[i - 1] == nullptr || argv[i] == nullptr || key != argv[i - 1])
      continue;
    V parsed;
    if (parse(argv[i], parsed)) {
      value = parsed;
      found = true;
    }
  }
  return found;
}

} // namespace

bool findIntOption(int argc, char** argv, const std::string& name, int& value)
{
  return findOption(argc, argv, name, value, [](const char* word, int& v) { return GoTools::stringToInt(word, v); });
}

bool findDoubleOption(int argc, char** argv, const std::string& name, double& value)
{
  return findOption(argc, argv, name, value,
                    [](const char* word, double& v) { return GoTools::stringToDouble(word, v); });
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
  std::vector<int> values(count > 0 ? count : 0, -1000000);
  for (int i = 0; i < count; i++) {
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
