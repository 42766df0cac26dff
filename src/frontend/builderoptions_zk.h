// BuilderOptions: the option look-ups of the player builder with the reader's default in place
// (the default is returned when the option is absent or its value does not parse). Main thread.
#pragma once

#include <string>

#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk::GoExperiments {

struct BuilderOptions
{
  int argc;
  char** argv;
  int i(const char* name, int value) const
  {
    findIntOption(argc, argv, name, value);
    return value;
  }
  double d(const char* name, double value) const
  {
    findDoubleOption(argc, argv, name, value);
    return value;
  }
  std::string s(const char* name, const char* value) const
  {
    std::string text = value;
    findStringOption(argc, argv, name, text);
    return text;
  }
};

} // namespace Zelk::GoExperiments
