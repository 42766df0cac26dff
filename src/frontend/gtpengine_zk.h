#pragma once
// GTPEngine: the Go Text Protocol (version 2) front end for one player, on standard input and
// output. Owns the game position, the position history, the clock, the transcript and the optional
// game record; points at the player, which must outlive it. Main thread only: the player's search
// may run worker threads, but it returns before the engine reads the next command.

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "players/openingdatabase_zk.h"

namespace Zelk {

class GoPlayer;
class GoGame;

// One command line after cleaning: an optional numeric id and the words.
struct GTPCommand {
  int id = -1;                    // the command id, -1 when the line has none
  std::vector<std::string> words; // command word first, then the arguments
};

class GTPEngine {
public:
  // ================= Construction =================
  // The position is an empty board of the current geometry's size. Opens the transcript
  // "debugGTPEngine" when no engine has it open yet.
  GTPEngine(GoPlayer* player, int playsAgainstHuman, double timeMultiplier, double timeDivider, double timeShift,
            double komi, double forgetKomiValue, int defaultParameterSize);
  // Saves the pending record (the player must still exist), closes the transcript.
  ~GTPEngine();

  // ================= Set-up (call before run) =================
  // Time per move without clock pressure and the beginning-of-game schedule.
  void setTimeSettings(double time, int timeManagementMode, double maxBeginning, int numMoveBeginning);
  // The whole game's time in minutes; a negative value means no clock.
  void setAllGameTime(int minutes);
  void setThinkOverOtherTime(bool on);
  // Saves and drops a pending record; with on, starts a new one.
  void setRecordGames(bool on);

  // ================= The loop =================
  // Serves standard input until "quit" or its end; returns 0.
  int run();
  // Cleans and runs one command line, writing its single reply (none for a blank or comment line).
  // False after "quit".
  bool executeLine(const std::string& line);
  // Runs one parsed command and writes its reply; false after "quit".
  bool executeCommand(const GTPCommand& command);
  // Cleans a raw line: control characters dropped, tabs made blanks, the comment after '#' cut,
  // a leading numeric id taken apart. False for a line with no command left (blank or comment only),
  // except a lone id, which is returned with no words.
  static bool parseCommandLine(const std::string& line, GTPCommand& command);

  // ================= Replies and text =================
  // "=<id> text\n\n" or "?<id> text\n\n" on standard output, flushed, and into the transcript.
  void reply(const std::string& text, bool success);
  // Formats into 10000 bytes and writes to standard output, flushed.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Whether word is exactly a name of the known-command list.
  bool isKnownCommand(const std::string& word) const;
  // The known-command list joined with "\n".
  std::string listCommands() const;

  // ================= Vertices and colours =================
  // "PASS", or the column letter (I skipped) and the row counted from the bottom.
  std::string locationToString(Location location) const;
  // 0 for the word "pass" (any case); the point of a vertex of the board (any case); -1 for a word
  // that names no point of the board ("I" is no column).
  Location stringToLocation(const std::string& text) const;
  // 1 for "b"/"black", 2 for "w"/"white" in any case; 0 for any other word.
  static StoneColor parseColor(const std::string& word);
  // The colour of words[1] of a command of at least nbWords words; false after a "syntax error"
  // reply when the command is shorter or the word is no colour.
  bool readColorArgument(const GTPCommand& command, size_t nbWords, StoneColor& color);

  // ================= Time =================
  // The budget in CPU seconds of the next move in position, t the time per move.
  double timeForMove(const Goban& position, double t) const;
  // The wall seconds the next move in position may take under a clock the controller set
  // (time_settings, time_left), t the time per move; negative without such a clock.
  double wallShareOfMove(const Goban& position, double t) const;
  // The seconds before the end of a move's wall share at which its search stops, to leave room
  // for stopping the workers, choosing the move and replying: the longest stop-to-reply time of
  // this session's moves under the controller's clock, plus a quarter, at least minimumReserve
  // and at most half the share. A busy machine that once made a move's end slow keeps it back.
  double stopReserve(double share) const;
  // Records the seconds from a search's stop to its reply.
  void recordStopTail(double seconds);
  // A wall share below this is too short to search: it is raised to this when the clock still
  // holds it (the search then gets what stopReserve leaves, half of it), else the playout policy
  // answers.
  static constexpr double minimumShare = 0.1;
  // A search under the controller's clock whose root has fewer visits chose nothing: the playout
  // policy answers instead.
  static constexpr int minimumRootVisits = 20;
  static constexpr double minimumReserve = 0.1;
  // One pondering chunk of about seconds CPU seconds on the current position (under a clock the
  // controller set, at most seconds wall seconds); the move is dropped.
  void ponder(double seconds);

  // ================= Handicap =================
  // The vertices of the fixed-handicap table entry of nbStones stones for boardSize; the last entry
  // beyond the table; empty below 2 stones or for a size without table (7, 9, 13, 19 have one).
  static std::vector<std::string> fixedHandicapStones(int boardSize, int nbStones);

  // ================= Queries for tests and the set-up =================
  const Goban& getGoban() const { return playerGoban; }
  const std::vector<Goban>& getHistory() const { return historyGobans; }
  double getKomi() const { return komi; }
  int getTimeLeft() const { return timeLeft; }
  const GoGame* getGameRecord() const { return gameSaver; }
  const std::string& getDateText() const { return dateText; }

  // ================= Program-wide =================
  static inline std::FILE* debugFile = nullptr; // the transcript "debugGTPEngine"
  static inline int gtpMode = 0;                // opening generation: 0 off, 1 good, 2 bad, 3 sequence
  static inline int undoMode = 1;               // "undo" is offered and served only when 1

private:
  // ---- commands ----
  void play(const GTPCommand& command);
  void genmove(const GTPCommand& command, int passCheck);
  void regGenmove(const GTPCommand& command);
  void boardsize(const GTPCommand& command);
  void clearBoard();
  void komiCommand(const GTPCommand& command);
  void timeSettings(const GTPCommand& command);
  void timeLeftCommand(const GTPCommand& command);
  void finalStatusList(const GTPCommand& command);
  // Takes back the controller's last move with the passes the engine inserted around it.
  void undo();
  void showboard();
  void showHistory();
  void showFreeLocation();
  void updateLocationList();
  void tacticalQuery(const GTPCommand& command, bool eatingLocation);
  void setRandomMode(const GTPCommand& command);
  void showSequence(const GTPCommand& command);
  void showTerritory();
  void showEvaluation();
  void setMode(const GTPCommand& command);
  void setDatabaseName(const GTPCommand& command);
  void placeFreeHandicap(const GTPCommand& command);
  void setFreeHandicap(const GTPCommand& command);
  void vtGetChildren(const GTPCommand& command);
  std::string versionText() const;

  // ---- shared steps ----
  // Plays a legal move on the engine's side: board, record, player history, history list.
  void playOnEngineSide(Location move);
  // Shows the position's diagram on standard error and the log; returns the diagram's text.
  std::string displayBoard();
  // Lets the named colour move next, passing for the side to move when needed (an inserted pass,
  // which the pass check does not take for the opponent's).
  void prepareColor(StoneColor color);
  // The last move of the game is a pass the opponent played, not one the engine inserted.
  bool opponentHasPassed() const;
  // Makes position the start of a new game history (clear_board, handicap).
  void restartHistory(const Goban& position);
  // The dead strings of position (stones of each string), estimated by playouts.
  bool deadStrings(const Goban& position, int nbSimulations, double threshold,
                   std::vector<std::vector<int>>& dead) const;
  // The strings of position (stones of each), top to bottom.
  static std::vector<std::vector<Location>> stringsOf(const Goban& position);
  // Gives the player and the record the komi in force.
  void applyKomi(double value);

  // ---- the loop ----
  // The tree-search player keeps its tree between moves as constructed while 30 seconds or more
  // are left, never with less or without a clock.
  void applyKeepTreeSetting();
  // A pondering chunk runs when the loop finds no input: after the engine's own searched move,
  // with more than 30 seconds left, unless a short chunk stopped pondering until the next command.
  bool ponderingDue() const;

  // ---- input ----
  // Waits for input until some comes (waitForInput) or at most 100 microseconds; true with a
  // complete line (or the last, unterminated one at the end of input). endOfInput is set once
  // input is exhausted.
  bool readLineIfAvailable(std::string& line, bool& endOfInput, bool waitForInput);

  // ---- known commands ----
  void initiateKnownCommands();
  void addKnownCommand(const char* name);

  // ---- opening generation ----
  void switchOpeningGeneration();
  void addTmpMove(Location move);
  void saveTmpMoves(bool good);
  void traceGoodSequence();

  // ---- game record ----
  void restartGameRecord();
  void saveGame();
  static std::string makeDateText();

  // ---- clock ----
  // The clock of one colour as GTP reports it: main time, then byo-yomi periods of periodTime
  // seconds for periodStones moves each.
  struct Clock {
    bool limited = false;  // false: no time limit
    bool reported = false; // set by time_settings or time_left: the controller counts wall seconds
    double mainLeft = 0;   // seconds of main time left
    double periodTime = 0; // seconds of one byo-yomi period; 0 without byo-yomi
    int periodStones = 0;  // moves of one period; 0 without byo-yomi
    double periodLeft = 0; // seconds left in the current period
    int stonesLeft = 0;    // moves left in the current period; 0 while the main time runs
    bool hasByoYomi() const { return periodTime > 0 && periodStones > 0; }
    void startPeriod()
    {
      periodLeft = periodTime;
      stonesLeft = periodStones;
    }
  };
  // The clock that the budget and the loop read: the last genmove's colour, black before any.
  const Clock& currentClock() const { return clocks[engineColor == WHITE ? WHITE : BLACK]; }
  // Seconds the clock still holds (main time and the period to come, or the current period's);
  // -1 without a limit.
  static int secondsLeft(const Clock& clock);
  // The budget of one move of a byo-yomi period holding seconds for stones moves, before the time
  // factor: the share of one move less 10% and the time shift, at least 0.
  double periodBudget(double seconds, int stones) const;
  // The share of the next move before the time factor: t without a limit.
  double clockShare(const Goban& position, double t) const;
  // The time factor of position: timeMultiplier with enough free points, else 1.
  double timeFactor(const Goban& position) const;
  // The steady-clock time seconds after from.
  static std::chrono::steady_clock::time_point deadlineAfter(std::chrono::steady_clock::time_point from,
                                                             double seconds);
  // The player's moves end by deadline (steady clock; GoPlayer::setWallDeadline); time_point::max()
  // lifts it.
  void setSearchDeadline(std::chrono::steady_clock::time_point deadline);
  // Seconds the clock holds for its next move as the controller reports it, without the time
  // shift: the current period's share of one stone, or the main time left and one stone's share
  // of the period to come.
  static double heldForMove(const Clock& clock);
  // The move of the playout policy on the engine's position, written after what (no search).
  Location policyMove(const char* what);
  // Takes the wall seconds of a move off the colour's clock.
  void spendTime(StoneColor color, double seconds);
  // Sets timeLeft from the current clock.
  void refreshTimeLeft();

  // ================= Data =================
  GoPlayer* player;                     // the player that generates moves; not owned
  Goban playerGoban;                    // the position as the engine knows it
  int timeLeft;                         // seconds left on the engine's clock (secondsLeft); negative: no clock
  std::vector<std::string> knownCommands; // what known_command and list_commands report
  double timePerMove;                   // seconds of one move without clock pressure
  GoGame* gameSaver;                    // the record of the current game; null while not recording; owned
  double komi;                          // komi the engine plays with (handicap included), points
  double baseKomi;                      // komi of the game as set by "komi", without the handicap raise
  bool lastMoveSearched;                // the last genmove was answered by a search or a resignation
  bool thinkOverOtherTime;              // pondering allowed
  bool keepTreeIfPossible;              // the player's keep-the-tree setting at construction
  bool ponderStopped;                   // pondering rests until the next command
  std::string dateText;                 // date text of the current game, set by clear_board
  std::vector<Goban> historyGobans;     // every position of the game, the current one last
  std::vector<bool> insertedPasses;     // per position of historyGobans: reached by an inserted pass
  std::vector<StoneColor> resignations; // per position of historyGobans: the colour the engine resigned
                                        // for there, EMPTY when none
  bool openingGenerating;               // opening generation is collecting moves
  std::vector<Location> tmpMoves;       // moves collected by opening generation
  Database3 openingDatabase;            // the book of opening generation
  std::string databaseName;             // file of that book
  int playsAgainstHuman;                // pass check of genmove: 0 off, 2 threshold 0.1, other 0.2
  double timeMultiplier;                // factor of every budget with enough free points
  double timeDivider;                   // divider of the remaining time
  double defaultResignThreshold;        // resignThreshold at construction
  bool handicapGame;                    // the game was set up by set_free_handicap
  double timeShift;                     // seconds taken off every clock value received
  double forgetKomiValue;               // above -1000 it replaces every komi received
  int defaultParameterSize;             // kept for the set-up; unused here
  int timeManagementMode;               // beginning-of-game schedule on when not 0
  double maxBeginning;                  // budget of move 0 under the schedule, seconds
  int numMoveBeginning;                 // moves over which the schedule runs
  Clock clocks[3];                      // the clock per colour (index 1 black, 2 white)
  double longestStopTail = 0;           // longest seconds from a search's stop to its reply
  StoneColor engineColor;               // colour of the last genmove, EMPTY before the first
  std::vector<Location> handicapStones; // stones of the current game's handicap
  int currentId;                        // id of the command being answered, -1 for none
  std::string pendingInput;             // bytes read from standard input, not yet a whole line
  std::deque<std::string> readyLines;   // whole lines read, not yet run
  bool replied;                         // the command being run has written its reply
  bool pendingTruncated;                // the line being read passed the length bound; its tail is dropped
};

} // namespace Zelk
