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
  int i(const char* name, int value) const { return intOption(argc, argv, name, value); }
  double d(const char* name, double value) const { return doubleOption(argc, argv, name, value); }
  std::string s(const char* name, const char* value) const { return stringOption(argc, argv, name, value); }
};

} // namespace Zelk::GoExperiments
