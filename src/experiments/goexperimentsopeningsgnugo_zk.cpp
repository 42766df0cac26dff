// The key-and-move files made with GNU Go: "generateOpening" (GNU Go's answers up to a depth) and
// "generateOpening2" (a file grown by GNU Go games whose book side replays the recorded moves).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "players/goplayer_zk.h"
#include "players/openingdatabaserecords_zk.h"

namespace Zelk {

// Refuses a negative depth and a board size below 1, checks that GNU Go starts, then leaves the
// whole generation to MinimaxPlayer::generateGnugoAnswers, whose result becomes the mode's result.
bool GoExperiments::generateOpening(int argc, char** argv)
{
  const char* const mode = "generateOpening";
  int depth = 1, gobanSize = 9, useGnugo = 1;
  std::string fileName = "opening3";
  findIntOption(argc, argv, "depth", depth);
  findIntOption(argc, argv, "gobanSize", gobanSize);
  findStringOption(argc, argv, "fileName", fileName);
  findIntOption(argc, argv, "useGnugo", useGnugo);
  if (depth < 0)
    return ExperimentModes::refuse(mode, "option depth: must be at least 0");
  if (!ExperimentModes::useBoardSizeOption(mode, gobanSize, 1))
    return false;
  {
    // The probe only shows that the gnugo child starts; its enclosing block destroys it before
    // generateGnugoAnswers runs.
    GTPGoPlayer probe("gnugo", "");
    probe.setVerbose(false);
    if (!ExperimentPlayers::checkChildStarted(mode, probe))
      return false;
  }
  return MinimaxPlayer::generateGnugoAnswers(gobanSize, fileName, depth, useGnugo != 0);
}

// Plays GNU Go games without end, the book side alternating between black and white; it returns
// only through a refusal, and every failure after the file is opened goes through stop.
bool GoExperiments::generateOpening2(int argc, char** argv)
{
  const char* const mode = "generateOpening2";
  int gobanSize = 9, continueOpening = 1;
  std::string fileName = "opening2";
  findIntOption(argc, argv, "gobanSize", gobanSize);
  findStringOption(argc, argv, "fileName", fileName);
  findIntOption(argc, argv, "continueOpening", continueOpening);
  if (!ExperimentModes::useBoardSizeOption(mode, gobanSize, 3))
    return false;
  // The run appends to the file until it is stopped: no other run may replace or continue it.
  const std::unique_ptr<FileLock> lock = ExperimentModes::lockForRun(mode, "file", fileName);
  if (!lock)
    return false;
  GoTools::srandByTime();

  GTPGoPlayer engine("gnugo", "");
  engine.setMoveChoice(1);
  engine.setVerbose(false);
  if (!ExperimentPlayers::checkChildStarted(mode, engine))
    return false;

  GobanKeyTable table;
  // Continuing needs a file that loads whole: a missing file falls back to a new one, while one
  // that fails to load stops the run rather than being overwritten.
  if (continueOpening != 0) {
    if (GoTools::fileExists(fileName)) {
      OpeningFileReport report;
      if (!GoPlayer::reloadOpeningDatabase(fileName, table, &report))
        return ExperimentModes::refuse(mode, "the file " + fileName + " exists but does not load whole (" +
                                                 report.describe(fileName) +
                                                 "); move it away or give --continueOpening 0 to start a new one");
    } else
      continueOpening = 0;
  }
  if (continueOpening == 0) {
    // A new file holds only the size line; ReplacingFile commits it whole or not at all.
    ReplacingFile fresh(fileName);
    if (!fresh.good() || !OpeningDatabaseRecords::writeSizeLine(fresh.get(), gobanSize) || !fresh.commit())
      return ExperimentModes::refuse(mode, "the file " + fileName + " cannot be written (" + std::strerror(errno) +
                                               ")");
  }
  // Each record is appended whole or not at all: the file always loads whole.
  const int file = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (file < 0)
    return ExperimentModes::refuse(mode, "option fileName: " + fileName + " cannot be opened for writing (" +
                                             std::strerror(errno) + ")");
  // Closes the append descriptor before refusing, so no failure path after the open leaves it
  // open.
  auto stop = [&](const std::string& why) {
    ::close(file);
    return ExperimentModes::refuse(mode, why);
  };
  GoTools::print("start generation of opening\n");

  // The first game has black as the book side, the next white, and so on; the loop has no exit of
  // its own.
  for (bool bookIsBlack = true;; bookIsBlack = !bookIsBlack) {
    Goban board(gobanSize, gobanSize);
    engine.setGoban(board, -1);
    // A game lasts at most 20 moves and goes on only after a move replayed from the table; a move
    // GNU Go chooses, for either side, is recorded if new and then ends the game. Example with
    // black as book side and the empty board known: black's recorded move is replayed, GNU Go
    // answers for white, that answer is recorded and the game stops.
    for (int n = 0; n < 20; n++) {
      const bool ours = board.isBlacksTurn() == bookIsBlack;
      bool seen = !ours;
      // Copied before the move so that the record keys the position the move was played from, not
      // the one after it.
      const Goban before(board);
      auto known = table.find(board.getGobanKey());
      Location move = -1;
      if (ours && known != table.end()) {
        move = known->second;
        // A recorded move that is off the board or illegal is dropped from the table and GNU Go is
        // asked instead; the line already in the file is left as it is.
        if (board.isOnBoardLocation(move) && board.isLegal(move)) {
          engine.playMove(board.isBlacksTurn(), move);
          board.playMoveOnGoban(move);
          seen = true;
        } else {
          GoTools::print("Warning generateOpening2: the move %i recorded for this position is illegal, "
                         "asking GNU Go again\n", move);
          table.erase(known);
          move = -1;
        }
      }
      if (move < 0) {
        // Reached on the other side's turn and when the table gave no usable move; a negative
        // answer counts as a GNU Go failure and ends the run.
        move = engine.playOneMove(-1, board, 10.0);
        if (move < 0)
          return stop("GNU Go failed: " + engine.failureCause());
      }
      // The table keeps one move per position, so a position seen before is shown but not appended
      // again.
      if (table.count(before.getGobanKey())) {
        GoTools::print("No opening\n");
        board.textModeShowGoban(move);
      } else {
        // The record is on file before its line is printed.
        table.emplace(before.getGobanKey(), move);
        const std::string why =
            FileAccess::appendWhole(file, OpeningDatabaseRecords::keyAndMoveLine(before.getGobanKey(), move));
        if (!why.empty())
          return stop("the file " + fileName + " cannot be written (" + why + "); the records before are kept");
        GoTools::print("New opening !!!!!!!!!\n");
        board.textModeShowGoban(move);
      }
      if (!seen)
        break;
    }
  }
}

} // namespace Zelk
