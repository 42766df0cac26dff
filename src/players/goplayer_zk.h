#pragma once
// GoPlayer: the abstract player, anything that can be asked for a move in a position. It carries
// what every player shares: the game's position history (repetition tests), the game's last moves,
// an opening book and the fixed first-move rule. Owned by whoever created it (the GTP set-up, a
// factory, a referee); used by the main thread only, so it takes no lock.

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/gobanlocation_zk.h"
#include "players/openingdatabase_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

class Goban;
struct OpeningFileReport;

typedef std::unordered_map<std::vector<unsigned>, int, hashGobanKey, equalGobanKey> GobanKeyTable;

// File name of the default opening book; written by the player builder from option databaseName.
extern std::string openingBookFileName;

class GoPlayer {
public:
  // ---- construction ----
  // Empty history and lastMoves, an empty 9x9 book.
  GoPlayer();
  // Copies the history, the book and lastMoves.
  GoPlayer(const GoPlayer& other);
  // Replaces the history, the book and lastMoves by copies of other's.
  GoPlayer& operator=(const GoPlayer& other) = default;
  virtual ~GoPlayer() = 0;

  // ---- the 23 operations, in slot order ----
  // The move for the side to play of goban within time seconds, not played; 0 for a pass or a
  // resignation (then hasResigned is true).
  virtual Location generateOneMove(const Goban& goban, double time) = 0;
  // Ignores lastMove and asks the two-argument generateOneMove.
  virtual Location generateOneMove(Location lastMove, const Goban& goban, double time);
  // Generates the move and plays it on goban (which must accept it); returns it.
  virtual Location playOneMove(Location lastMove, Goban& goban, double time);
  // A new game: clears the history.
  virtual void restart();
  // A new game from this position: clears the history. Callers pass lastMove -1.
  virtual void setGoban(const Goban& goban, Location lastMove);
  // The game ended with this score; nothing by default.
  virtual void gameFinished(double score);
  // Nothing by default.
  virtual void clearBoard();
  // A new copy owned by the caller.
  virtual GoPlayer* clone() const = 0;
  // Prints getName() and a line end through GoTools::print.
  virtual void showName() const;
  virtual std::string getName() const = 0;
  // 0.0 by default.
  virtual double getFinalScore() const;
  // The board size changed; nothing by default.
  virtual void setBoardSize(int size);
  // The komi changed; nothing by default.
  virtual void setKomi(double komi);
  // True when the last generateOneMove resigned; false by default.
  virtual bool hasResigned() const;
  // Only players that override it may be asked: the base ends the process.
  virtual int getRandomMode() const;
  // Records goban's key (ko and side to move cleared) for repetition tests and appends its last move.
  virtual void addHistoryGoban(const Goban& goban);
  // Empties the history; lastMoves becomes {0}.
  virtual void clearHistory();
  // Diagnostics; nothing by default.
  virtual void showPreferedSequences(const Goban& goban, int number);
  virtual void showTreeStatistics(const Goban& goban, Location move, int depth);
  // Selects a playout policy; nothing by default.
  virtual void setRandomMode(int mode, const Goban& goban);
  // The fixed first move of rule type for goban, written to move with true; false (move untouched)
  // when the rule gives none. Every move returned is legal on goban.
  virtual bool firstMove(int type, const Goban& goban, Location& move) const;

  // ---- the controller's clock ----
  // The moves asked for from now on end by deadline, the controller's share of its clock (a
  // steady-clock time point); time_point::max() lifts it. Nothing by default: a player that
  // answers at once or has no clock of its own ignores it.
  virtual void setWallDeadline(std::chrono::steady_clock::time_point deadline);

  // ---- history ----
  // The inverse of addHistoryGoban (GTP undo): takes back one position, so a key that other
  // positions of the game share (the stones either side of a pass) stays in the history.
  void removeHistoryGoban(const Goban& goban);
  // Whether goban's masked key is in the history.
  bool isInHistory(const Goban& goban) const;
  // The key addHistoryGoban stores: goban's key with bits 10..19 of word 0 cleared.
  static std::vector<unsigned> historyKeyOf(const Goban& goban);

  // ---- star points ----
  // The nine star points of a height x width board (corners 0-3, sides 4-7, centre 8), for 9x9,
  // 13x13 and 19x19; empty for other sizes.
  static std::vector<Location> starPoints(int height, int width);

  // ---- opening book ----
  // Loads the book from fileName; the loader's result.
  bool loadOpeningDatabase(const std::string& fileName);
  // Adds a book file to the book; the loader's result.
  bool mergeOpeningDatabase(const std::string& fileName);
  // Loads openingBookFileName and returns the loader's result. Prints "tried to open %s, success %i\n",
  // or, for a file that is there but not read whole, how much of it the book holds and why.
  bool loadDefaultOpeningDatabase();
  // A book move for goban (verbose, pessimistic), or false.
  bool chooseOpeningMove(const Goban& goban, Location& move, double* value);
  // Reads a key-and-move file (size line, then records of key words and a move) into table, keeping
  // the positions of about the first fifteen moves, the first record of a position winning; true
  // when it was read whole. A record whose key is no position of that size or whose move is neither
  // pass nor a point of the board is dropped and the rest read; text that is no number, or a record
  // cut short, stops the reading (earlier records stay in table). false too when the file cannot be
  // opened or its size line is bad or not the current size. With report, how the read went is left
  // there for the caller to tell; without, a partial read is told in a warning line.
  static bool addToOpeningDatabase(const std::string& fileName, GobanKeyTable& table,
                                   OpeningFileReport* report = nullptr);
  // Empties table and reads the file into it; false, table untouched, when it cannot be opened.
  static bool reloadOpeningDatabase(const std::string& fileName, GobanKeyTable& table,
                                    OpeningFileReport* report = nullptr);

  // ---- data ----
  GobanKeyTable historyKeys;       // masked keys of the game's positions, each with how many have it
  Database3 openingDatabase;       // the player's opening book
  std::vector<Location> lastMoves; // last move of every position added, in order; {0} after clearHistory
};

} // namespace Zelk
