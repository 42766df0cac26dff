#pragma once
// GameListReplay: the game records named by a list file (the first word of each line is the path
// of an SGF file), handed out one after the other with their set-up positions, and the replay rule
// of the modes that learn from game collections. Owned by one mode, on the main thread.

#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "board/goban_zk.h"
#include "players/gogame_zk.h"

namespace Zelk {

class GameListReplay
{
public:
  // Opens the list; modeWord names the mode in the warnings.
  GameListReplay(const std::string& listName, const char* modeWord);
  bool isOpen() const { return opened; }

  // The next record of a size x size board, and its set-up position in start (the record's first
  // mover to play); false at the end of the list. Blank lines are skipped; a record that cannot be
  // read whole (missing, cut short, junk), or is of another size, is skipped and counted in
  // skipped, with a line naming it and why on standard error for the first maxNamed of them (its
  // line still counts in linesUsed). The program's board geometry is left at size. game stays
  // valid until the next call.
  bool next(int size, GoGame*& game, Goban& start);

  // The replay rule: plays the moves of game on board (its set-up position) from index 0, with the
  // record's later set-up nodes put where they stand, calling
  // beforeMove(board, move) with the position before each; stops at a move board refuses, at the
  // end, once the move of index lastIndex is played, or when beforeMove returns false (that move is
  // not played). Returns the number of moves played.
  using BeforeMove = std::function<bool(const Goban& board, Location move)>;
  static int replay(const GoGame& game, Goban& board, int lastIndex, const BeforeMove& beforeMove);
  // The last index of the replay rule for option moveNumber: moveNumber + 1, kept within an int.
  static int lastIndexAfter(int moveNumber) { return moveNumber < INT_MAX ? moveNumber + 1 : INT_MAX; }

  // "game records: <read> read whole, <skipped> skipped" through GoTools::print, for a mode's summary.
  void printSummary() const;
  // The refusal of a list of which no record was read whole, naming the list; "" when one was.
  std::string noneReadWhole() const;

  static constexpr int maxNamed = 10; // skipped records named one by one; the rest only counted

  int linesUsed = 0; // non-blank lines read
  int gamesRead = 0; // records handed out
  int skipped = 0;   // records skipped (not read whole, or of another size)

private:
  // Counts a skipped record and names it, within the rate limit.
  void skip(const std::string& path, const std::string& why);

  std::string listName;
  bool opened = false;       // the list was read
  std::istringstream lines;  // its text, every line end made a LF
  const char* modeWord;          // the mode, for the warnings
  std::unique_ptr<GoGame> record; // the record handed out last
};

} // namespace Zelk
