// Helpers shared by the rows of the experiment table.
#include "experiments/experimentmode_zk.h"

#include <cstdio>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

// Prints the refusal on standard error and always returns false, so a mode can end with "return
// refuse(...)" and pass false straight to the dispatcher.
bool ExperimentModes::refuse(const char* word, const std::string& reason)
{
  std::fprintf(stderr, "zelk: experiment mode %s: %s\n", word, reason.c_str());
  return false;
}

std::unique_ptr<FileLock> ExperimentModes::lockForRun(const char* word, const char* what,
                                                      const std::string& fileName)
{
  // The lock is tried as soon as it is constructed. When it is held, the caller owns it and keeps
  // the file for as long as it keeps the pointer.
  auto lock = std::make_unique<FileLock>(fileName);
  if (lock->held())
    return lock;
  const std::string named = std::string("the ") + what + " " + fileName;
  // Tells apart a file that another run holds from one that cannot be locked at all, so the
  // refusal gives the right cause. The result of refuse is dropped, and the lock object is
  // destroyed when null is returned.
  if (lock->heldElsewhere())
    refuse(word, named + " is in use by another run (" + lock->name() +
                     " is locked); two runs writing it would lose each other's work");
  else
    refuse(word, named + " cannot be locked for the run (" + lock->cause() + ")");
  return nullptr;
}

bool ExperimentModes::loadStoredPositions(const char* word, const std::string& fileName, Database3& book)
{
  OpeningFileReport report;
  // The three checks below run in order, so only the first failing one is reported. For example, a
  // file that opens but is damaged partway through gets the "describe" message and never reaches
  // the empty-book check.
  book.loadFromFile(fileName, false, false, &report);
  if (!report.opened)
    return refuse(word, "the positions file \"" + fileName + "\" is missing (" + report.describe(fileName) + ")");
  if (!report.whole)
    return refuse(word, "the positions file " + report.describe(fileName) + "; nothing done");
  if (book.nbGobans == 0)
    return refuse(word, "the positions file \"" + fileName + "\" holds no position");
  return true;
}

bool ExperimentModes::graphRefused(const char* word)
{
  // Only cfgMode 0 is refused here; any nonzero value lets the mode run.
  if (cfgMode != 0)
    return false;
  refuse(word, "option cfgMode: must be 1 or 2 (the mode takes zones from the common-fate graph)");
  return true;
}

bool ExperimentModes::selector1SearchRefused(const char* word)
{
  // The program-wide settings error is checked first, so its message wins over the scheme message
  // when both apply.
  const std::string settings = SearchSettings::configurationError();
  if (!settings.empty()) {
    refuse(word, settings);
    return true;
  }
  if (SearchSettings::useNewTrainOneGame == 0)
    return false;
  refuse(word, "option useNewTrainOneGame: the mode's players search with MoveSelector1, which only the "
               "synchronous scheme 0 runs");
  return true;
}

void ExperimentModes::waitForKey()
{
  // Flushes standard output so any pending prompt shows before the blocking read; the character
  // read is discarded.
  std::fflush(stdout);
  (void)std::getchar();
}

void ExperimentModes::useBoardSize(int size)
{
  // The geometry and bitmaps are rebuilt only when the size changes, but the fast board is resized
  // on every call. For example, asking for 9 on a board already 9x9 only calls
  // FBS_handler::changeSize.
  if (GobanLocation::height != size || GobanLocation::width != size) {
    Goban sizing(size, size);
    GobanLocation::resize(sizing);
    // A bitmap row is one int: boards wider than that ("bigBoards") have no bitmaps.
    if (size < 31)
      GobanBitmap::initiate(sizing);
  }
  if (size <= FBS_handler::maxSize)
    FBS_handler::changeSize(size);
}

bool ExperimentModes::useBoardSizeOption(const char* word, int size, int smallest)
{
  // Both bounds are inclusive: with smallest 5, sizes 5 through 19 pass and 4 or 20 are refused.
  if (size < smallest || size > 19)
    return refuse(word, "option gobanSize: must be from " + std::to_string(smallest) + " to 19");
  useBoardSize(size);
  return true;
}

void ExperimentModes::printSpeedReport(int nbGames, long long lengthSum, double seconds, bool withLength)
{
  GoTools::setPrintMode(3);
  if (withLength) {
    if (nbGames > 0)
      GoTools::print("average game length:%4.2f\n", double(lengthSum / nbGames));
    else
      GoTools::print("average game length:n/a\n");
  }
  // Games per second is printed only when both the game count and the time are positive; otherwise
  // "n/a" replaces the figure.
  if (nbGames > 0 && seconds > 0)
    GoTools::print("Time used:%f seconds.(%7.2f games/sec)\n", seconds, nbGames / seconds);
  else
    GoTools::print("Time used:%f seconds.(n/a games/sec)\n", seconds);
}

int ExperimentModes::playTimedGame(Goban& goban, int policy, int game)
{
  int length = 0;
  // passes counts consecutive passes and goes back to 0 after any other move, so only two passes
  // in a row end the game.
  for (int passes = 0; passes < 2;) {
    // length is incremented before each move is drawn. When the limit hits, the 202nd increment
    // breaks before a move is played, so a cut game has 201 moves played and reports 202. A normal
    // game reports exactly the number of moves played, including both final passes.
    if (++length >= 202) {
      GoTools::print("loop infinite! i=%d\n", game);
      break;
    }
    const Location move = goban.randomOutOneMove(policy);
    goban.playMoveOnGoban(move);
    passes = move == PASSMOVE ? passes + 1 : 0;
  }
  return length;
}

} // namespace Zelk
