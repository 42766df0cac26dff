// Tournament: an all-play-all tournament between players made by factories, every game refereed by
// an MCScoreEvaluator, scored into Results and kept as a GoGame record that can be saved as SGF.
// Owns its factory clones and its records; main thread only (a tree-search player starts and
// joins its own workers inside its moves).
#pragma once

#include <string>
#include <vector>

#include "experiments/results_zk.h"
#include "foundations/cputimer_zk.h"

namespace Zelk {

class GoGame;
class GoPlayer;
class GoPlayerFactory;

class Tournament
{
public:
  // ================= Construction =================
  // Clones every non-null factory; timesPerMove is kept when it has one entry per factory given,
  // else every player gets 0 seconds. Starts the timer.
  Tournament(const std::vector<GoPlayerFactory*>& factories, int nbRuns, double komi, double komiDiff,
             const std::vector<double>& timesPerMove);
  // Deletes the clones and the records.
  ~Tournament();
  Tournament(const Tournament&) = delete;
  Tournament& operator=(const Tournament&) = delete;

  void setHandicap(int stones) { handicap = stones; }
  // CPU seconds of the last play (running until play ends).
  double getTime() const { return timer.getTime(); }
  // Deletes every record.
  void clearGames();

  // ================= Playing =================
  // Creates one player of every factory and keeps its name in names; a child engine that does not
  // start is deleted and named in why (false). true when every player is ready to play.
  bool preparePlayers(std::string& why);
  // One refereed game from an empty size x size board with the handicap stones (a child GTP
  // engine first plays up to nbMovesGnugo opening moves for both sides). Black's score before
  // komi; NaN when the referee left the game out (no score). The record joins allGames.
  double match(GoPlayer* black, GoPlayer* white, int size, double blackTime, double whiteTime, int display,
               bool komiToPlayers);
  // The all-play-all schedule nbRuns times (with a handicap each pair once per repetition, the
  // lower number Black). display > 0 shows every move, >= 0 the tables after every game; every
  // game prints one progress line on standard error. A game left out enters no table and no file.
  // With saveGames each game is saved as it ends. Names come from preparePlayers (run here when
  // names is not yet complete). When the GNU Go child shared by all games fails, the schedule stops
  // after the game it left out and stopCause says so.
  Results play(int size, int display, bool saveGames, std::string prefix);
  // Saves the record of the game with i as Black and j as White in repetition index, when it was
  // played (a game left out has none) and is not yet on disk (a record is written once):
  // "<name i>_VS_<name j>_<result>_<time i>__<time j>_<index>_<prefix>.sgf", with "_<k>" added for
  // the k-th record that would take a name already given in this play or a file already there.
  // false when the record cannot be written: the cause in *why, or without why in a warning on
  // standard error; a later call tries again.
  bool saveGame(int i, int j, int index, std::string prefix, std::string* why = nullptr);
  // Saves every record of the last play not yet saved, in playing order (Black's name first, also
  // with a handicap). "" when all are on disk, else how many are not (of all the records) and the
  // first cause.
  std::string saveAllGames(std::string prefix);

  // ================= Data =================
  std::vector<GoPlayerFactory*> factories; // owned clones; a player's number is its position
  std::vector<double> timesPerMove;        // seconds per move of each player
  int nbRuns;                              // repetitions of the schedule
  double komi;                             // komi of every game, points
  double komiDiff;                         // tree-search players: Black komi + komiDiff, White komi - komiDiff
  std::vector<GoGame*> allGames;           // records of the last play in playing order, owned
  std::vector<std::string> names;          // each player's own name (GoPlayer::getName)
  CPUTimer timer;                          // CPU time of the last play
  int handicap;                            // handicap stones of Black, 0: even games
  int nbMovesGnugo;                        // opening moves of a child GTP engine before the game
  int simulationsForTheAllGame;            // referee: simulations of a whole game
  double timeDivider;                      // referee: divisor of the remaining budget
  int timeManagementMode;                  // referee: budget mode, 0..3
  double maxNbSimulationsPerMove;          // referee: cap of a move's budget
  double maxBeginning;                     // referee (mode 3): cap at move 0
  int numMoveBeginning;                    // referee (mode 3): move where the cap is full
  std::string stopCause;                   // why the last play stopped before its schedule ended; "" if not

private:
  // Who played a stored record and when; -1 for a match played outside play.
  struct GameEntry
  {
    int black;            // player number of Black
    int white;            // player number of White
    int repetition;       // repetition of the schedule
    int moves;            // moves of the refereed game (after any set-up and opening moves)
    std::string fileName; // without ".sgf"; empty until saved
  };
  // The one-line report of a finished (or left out) game on standard error, never silenced.
  void reportGame(long long number, long long total, int black, int white, double score, int moves,
                  double seconds) const;

  std::vector<GameEntry> gameEntries; // one per record of allGames, same order
};

} // namespace Zelk
