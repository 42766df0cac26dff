// Program entry of the zelk engine: checks the first word, expands the presets, fixes the
// program-wide settings and runs the GTP front end or, when the words do not begin with
// "--mode gtp", the experiment dispatcher.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/goexperiments_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

using namespace Zelk;

int main(int argc, char** argv)
{
  // A write past the file-size limit fails like one on a full disk (the writer then keeps the old
  // file and removes its own) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C or a kill leaves no half-written file beside the files the run keeps.
  FileAccess::removeTemporariesOnStop();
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
  // A tree search hands late positions to a GNU Go child (movesEndWithGnugo).
  InnerMCGoPlayer::endGamePlayerMaker = []() -> GoPlayer* {
    GTPGoPlayer* gnugo = new GTPGoPlayer("gnugo", "");
    gnugo->setVerbose(false);
    gnugo->setTimeMode(true);
    return gnugo;
  };
  GoExperiments::expandDefaultOptions(argc, argv);
  const bool gtp = GoExperiments::isGTPRun(argc, argv);

  // The words of the start-up steps. "bigBoards" sizes its own board beyond what the start-up
  // holds, so for it the start-up ignores gobanSize (9x9).
  static std::vector<char*> startupWords(argv, argv + argc);
  static char gobanSizeWord[] = "--gobanSize", nineWord[] = "9";
  if (!gtp && GoExperiments::experimentModeName(argc, argv) == "bigBoards")
    startupWords.insert(startupWords.end(), {gobanSizeWord, nineWord});
  const int startupArgc = int(startupWords.size());
  startupWords.push_back(nullptr);
  char** startupArgv = startupWords.data();

  const std::string refused = GoExperiments::configurationError(startupArgc, startupArgv);
  if (!refused.empty()) {
    std::fprintf(stderr, "zelk: %s\n", refused.c_str());
    return 1;
  }

  Goban::initiateMode2015441Tables();
  if (!GoExperiments::initiateEnviroment(startupArgc, startupArgv))
    return 1;
  // The playout modes are checked once the settings they depend on are in force.
  const std::string modesRefused = GoExperiments::playoutModesError(argc, argv);
  if (!modesRefused.empty()) {
    std::fprintf(stderr, "zelk: %s\n", modesRefused.c_str());
    return 1;
  }
  GoTools::setPrintMode(3);
  if (!gtp)
    return GoExperiments::test(argc, argv) ? 0 : 1;

  // The search's own settings are checked once read, for the kinds that search.
  const std::string searchRefused = GoExperiments::isTreeSearchKind(GoExperiments::readGTPSettings(argc, argv).player)
                                        ? SearchSettings::configurationError()
                                        : std::string();
  if (!searchRefused.empty()) {
    std::fprintf(stderr, "zelk: %s\n", searchRefused.c_str());
    return 1;
  }
  return GoExperiments::playGTP(argc, argv);
}
