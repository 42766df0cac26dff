// Generator of the fast board's built-in pattern tables: computes them with the Goban's own 3x3
// value rule and writes the source src/fastboard/fastboardpatterns_zk.cpp.
// Usage: generate_pattern_tables [output file]   (standard output without an argument)
// The test PatternTables.CheckedInSourceIsRegenerated fails when the checked-in file differs.

#include <cstdio>
#include <string>

#include "fastboard/patterntablegenerator_zk.h"
#include "foundations/threadsmanagement_zk.h"

int main(int argc, char** argv)
{
  Zelk::ThreadsManagement::reset();
  const std::string text = Zelk::PatternTableGenerator::generateSource();
  FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out != stdout && std::fclose(out) != 0)
    return 1;
  return written ? 0 : 1;
}
