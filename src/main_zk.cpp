// Program entry of the zelk engine: checks the first word, expands the presets, fixes the
// program-wide settings and runs the GTP front end.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "search/searchsettings_zk.h"

using namespace Zelk;

int main(int argc, char** argv)
{
  if (argc == 1) {
    // No argument behaves as "--19"; the vector lives for the whole run.
    static char nineteen[] = "--19";
    static char* defaultVector[] = {argv[0], nineteen, nullptr};
    argc = 2;
    argv = defaultVector;
  }
  if (!GoExperiments::isAcceptedFirstWord(argv[1])) {
    GoTools::print("%s", GoExperiments::usageMessage());
    return 1;
  }

  FastBoard::initiateScratchLists();
  ThreadsManagement::reset();
  GoExperiments::expandDefaultOptions(argc, argv);

  const std::string refused = GoExperiments::configurationError(argc, argv);
  if (!refused.empty()) {
    std::fprintf(stderr, "zelk: %s\n", refused.c_str());
    return 1;
  }

  Goban::initiateMode2015441Tables();
  if (!GoExperiments::initiateEnviroment(argc, argv))
    return 1;
  // The search's own settings are checked once read, for the kinds that search.
  const std::string searchRefused = GoExperiments::isTreeSearchKind(GoExperiments::readGTPSettings(argc, argv).player)
                                        ? SearchSettings::configurationError()
                                        : std::string();
  if (!searchRefused.empty()) {
    std::fprintf(stderr, "zelk: %s\n", searchRefused.c_str());
    return 1;
  }
  GoTools::setPrintMode(3);

  // The check above admits only the GTP mode: the experiment dispatcher is not part of this build.
  if (argc >= 3 && std::strncmp(argv[1], "--mode", 6) == 0 && std::strncmp(argv[2], "gtp", 3) == 0)
    return GoExperiments::playGTP(argc, argv);
  return 0;
}
