// UnitTests that drive GNU Go alone: its free handicap placements and a game against itself with
// its top moves.
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"

namespace Zelk {

namespace {

// A GTP answer as the engine wrote it: "= " before the text of an accepted command.
void echoAnswer(bool accepted, const std::vector<std::string>& answer)
{
  // Only the first line of an accepted answer gets the "= " prefix; later lines, and every line of
  // a rejected answer, print unchanged, so an accepted two-line answer ["a", "b"] shows "= a" then
  // "b".
  for (size_t i = 0; i < answer.size(); i++)
    GoTools::print("%s%s\n", i == 0 && accepted ? "= " : "", answer[i].c_str());
}

} // namespace

bool UnitTests::testHandicap(int, char**)
{
  GTPGoPlayer gnugo("gnugo", "");
  gnugo.setTimeMode(false);
  if (!ExperimentPlayers::checkChildStarted("handicap", gnugo))
    return false;
  gnugo.sendCommand("boardsize 19");
  std::vector<std::string> answer;
  // One request for each stone count from 2 to 59, 58 requests in all, on the 19x19 board set just
  // above.
  for (int stones = 2; stones <= 59; stones++) {
    const bool accepted = gnugo.sendCommand("place_free_handicap " + std::to_string(stones), answer);
    // The dead-engine check comes before the echo, so after a failure the function returns and
    // that answer is never printed.
    if (gnugo.hasFailed())
      return ExperimentModes::refuse("handicap", "GNU Go stopped answering");
    echoAnswer(accepted, answer);
    // Under GTP, free handicap is placed on an empty board, so clearing after each request keeps
    // every placement starting from scratch.
    gnugo.sendCommand("clear_board");
  }
  return true;
}

bool UnitTests::testGTPGoPlayer()
{
  ExperimentModes::useBoardSize(9);
  GTPGoPlayer gnugo("gnugo", "");
  if (!ExperimentPlayers::checkChildStarted("testGTPGoPlayer", gnugo))
    return false;
  gnugo.setBoardSize(9);
  gnugo.showBoard();
  gnugo.sendTimeSettings(0, 0, 0);
  Goban board(9, 9);
  for (int i = 0; i < 80; i++) {
    const Location move = gnugo.playOneMove(-1, board, 60.0);
    // A negative location from playOneMove is read as the engine no longer answering, and it ends
    // the game with a refusal instead of playing on.
    if (move < 0)
      return ExperimentModes::refuse("testGTPGoPlayer", "GNU Go stopped answering");
    gnugo.showBoard();
    board.textModeShowPosition(move);
    std::vector<double> values;
    const std::vector<Location> top = gnugo.topMoves(board.isBlacksTurn(), &values);
    // Prints only the pairs present in both vectors, so a values list shorter than the move list
    // shortens the printout.
    for (size_t k = 0; k < top.size() && k < values.size(); k++)
      GoTools::print("location = %i (%f)\n", top[k], values[k]);
  }
  return true;
}

} // namespace Zelk
