// Program entry of the zelk engine.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
  const char* first = argc > 1 ? argv[1] : "--19";
  if (std::strcmp(first, "--9") != 0 && std::strcmp(first, "--13") != 0 && std::strcmp(first, "--19") != 0
      && std::strcmp(first, "--mode") != 0) {
    std::fprintf(stderr, "usage: zelk --9 | --13 | --19 [--option value ...] | --mode <mode> ...\n");
    return 1;
  }
  std::fprintf(stderr, "zelk: the GTP front end is not built yet\n");
  return 0;
}
