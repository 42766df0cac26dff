// GTPGoPlayer: a GoPlayer whose moves come from another GTP engine run as a child process: GNU Go
// ("gnugo", found on PATH) or another copy of this program ("zelk", the running executable). The
// exchange is synchronous, one command and its whole answer at a time, each answer bounded in time
// (childEngineTimeout) and size. The player remembers the position its child holds and sends only
// what brings it to the position asked about. A child that dies, times out or breaks the protocol
// is killed and reaped, reported once on standard error, and the player is failed for good: its
// later requests answer at once with no move (-1) or no score (NaN). Nothing the child writes
// reaches standard output. Owned by its creator; used by one thread at a time, no locks.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk {

class GTPChannel;

class GTPGoPlayer : public GoPlayer
{
public:
  // Seconds a child engine has for one answer (option childEngineTimeout, start-up only).
  static inline double childEngineTimeout = 300.0;
  // Seconds the destructor waits for a child to quit before killing it.
  static constexpr double quitGraceSeconds = 3.0;
  // Bound of the child-position history kept for undo.
  static constexpr int maxUndoDepth = 64;

  // ===== Construction ===========================================================================

  // engineName "gnugo" or "gnugo-3.7" (both GNU Go on PATH) or "zelk"; options: the child's own
  // command-line words (zelk only), separated by blanks. Nothing is started or sent.
  GTPGoPlayer(const std::string& engineName, const std::string& options);
  // A running child is asked to "quit", given quitGraceSeconds, then killed (at once when it still
  // owes the answer of a request given up); always reaped.
  ~GTPGoPlayer() override;
  GTPGoPlayer& operator=(const GTPGoPlayer&) = delete;

  // Settings; the rules only count before the child starts.
  void setVerbose(bool on) { verbose = on; }
  void setMoveChoice(int choice) { moveChoice = choice; }
  void setJapaneseRules(bool on) { japaneseRules = on; }
  // Stores the mode; a running child receives the time settings 0 0 0 (on) or 8 100 100 (off).
  void setTimeMode(bool on);

  // ===== GoPlayer operations ====================================================================

  // The child's move for the side to play, the board's last move as the opponent's; not played.
  Location generateOneMove(const Goban& goban, double time) override;
  // The child's move for the side to play of goban, not played anywhere (lastMove is read from the
  // board). A child answer that names no legal point is no move: pass, with a warning. -1 when the
  // child has failed or its answer was given up at the answer deadline. "resign" gives pass with
  // hasResigned true.
  Location generateOneMove(Location lastMove, const Goban& goban, double time) override;
  // The child's move played on goban and returned; an answer that names no legal point is replaced
  // by a playout-policy move (with a warning). -1, goban untouched, when the child has failed or
  // its answer was given up at the answer deadline.
  Location playOneMove(Location lastMove, Goban& goban, double time) override;
  // Clears the history and sends the whole position (board size, clear_board, every stone).
  void setGoban(const Goban& goban, Location lastMove) override;
  void clearBoard() override;
  // An idle copy with the same settings; asserts the child was not started ("!isLaunched").
  GoPlayer* clone() const override;
  // "zelk" for a zelk child, "gnugo" otherwise.
  std::string getName() const override;
  // The child's score of its position, positive for black (+-1000 for a win by resignation); NaN
  // when the child has failed, the answer is no score or it was given up at the answer deadline.
  // The child's board is shown on stderr.
  double getFinalScore() const override;
  void setBoardSize(int size) override;
  // Sends "komi" with one decimal.
  void setKomi(double komi) override;
  bool hasResigned() const override { return resigned; }

  // ===== Child engine ===========================================================================

  // Starts the child once (also after a failed start); on success sends boardsize 9 and, in time
  // mode, the time settings, whatever the answer deadline.
  void launch();
  bool wasLaunched() const { return isLaunched; }
  // The child could not start, died, timed out or broke the protocol.
  bool hasFailed() const { return failed; }
  // The commands sent from now on are answered by deadline (steady clock) or given up then: the
  // request in flight gets no answer (wasAbandoned), and the child's late answer is read and
  // dropped before its next command, its position sent again. time_point::max() lifts it.
  void setAnswerDeadline(std::chrono::steady_clock::time_point deadline) { answerDeadline = deadline; }
  // The last command got no answer by the answer deadline (the child has not failed).
  bool wasAbandoned() const { return abandoned; }
  const std::string& failureCause() const { return failure; }
  // Process id of the running child, -1 when none.
  int childProcessId() const;

  // One command line (a newline is added) and its answer: true with the answer's lines when the
  // child answered "=" (the first line without "= "), false for a "?" answer or a failed child.
  bool sendCommand(const std::string& command, std::vector<std::string>& answer);
  bool sendCommand(const std::string& command);

  // Starts the child if needed and brings it to goban's stones with the fewest commands: nothing
  // when it holds them, the last move (or the last two) when they lead there, else the whole position.
  void followPosition(const Goban& goban);
  // Mirror protocol: one stone of that colour ("play"; nothing for a negative move); the last one
  // taken back ("undo"); the child's best moves for the colour in its current position (values
  // appended to values when given; empty when the child failed).
  void playMove(bool black, Location move);
  void undo();
  std::vector<Location> topMoves(bool black, std::vector<double>* values);
  // In time mode "level 0" first, then "time_settings main byoYomi stones".
  void sendTimeSettings(int mainTime, int byoYomiTime, int byoYomiStones);
  // The child's board on standard error.
  void showBoard() const;

  // ===== Vertices ===============================================================================

  // "PASS" for 0, else column letter (I skipped) and row counted from the bottom.
  static std::string locationToVertex(Location location, int height, int width);
  // A vertex of a height x width board, letters in either case: 0 for "pass", -1 for any word
  // that names no point of that board.
  static Location vertexToLocation(const std::string& word, int height, int width);
  // The score word of final_score ("B+3.5", "W+R", "0"): true with the score for black.
  static bool readScore(const std::string& word, double& score);

private:
  GTPGoPlayer(const GTPGoPlayer& other);

  // What one move request gave.
  struct MoveAnswer
  {
    Location move = -1;   // the point or 0 for a pass; -1 for no move
    bool resign = false;  // the child resigned
    bool refused = false; // a "?" answer: the child played nothing
    std::string text;     // the answer line
  };

  // Text about the child: on standard error (and the log in print mode 5) whatever the print mode,
  // never on standard output.
  static void report(const std::string& text);
  // A line's words, split at blanks, tabs, carriage returns and line feeds.
  static std::vector<std::string> wordsOf(const std::string& line);
  // Reports the failure once, kills and reaps the child.
  void fail(const std::string& cause) const;
  using Clock = std::chrono::steady_clock;

  // One command and its whole answer; false only when the child has failed (now or before) or the
  // answer deadline came first (then abandoned is set; a command not yet sent is not sent).
  // The first line of a GTP answer starts with '=' or '?'; anything else fails the child.
  bool exchange(const std::string& command, std::vector<std::string>& lines) const;
  // Reads one answer by the answer deadline (within childEngineTimeout): false when the deadline
  // came first (abandoned set) or the child failed (reported as the answer to command).
  bool readAnswerInTime(std::vector<std::string>& lines, const std::string& command) const;
  void sendWholePosition(const Goban& goban);
  // A move request ("genmove", "gg_genmove" or "reg_genmove") for the side to play of goban; a
  // word that names no legal point of goban is no move.
  MoveAnswer requestMove(const std::string& verb, const Goban& goban, bool withSeed);
  // The remembered child position after it played move for that colour.
  void modelPlays(bool black, Location move);
  void forgetModel();
  // The word as sent by the verbose echo and the warnings.
  std::string vertexOf(Location move) const { return locationToVertex(move, childHeight, childWidth); }

  // ---- data ----
  bool verbose;               // echo commands and answers on standard error
  bool timeMode;              // the child plays on time settings instead of a level
  bool japaneseRules;         // GNU Go starts with --japanese-rules instead of --chinese-rules
  int moveChoice;             // 0 genmove, 1 gg_genmove with a seed, 2+ a random legal top move
  bool resigned;              // the child resigned at the last move request
  bool isLaunched;            // the start was attempted (also when it failed)
  mutable bool failed;        // the child is gone for good
  mutable std::string failure; // why
  std::string engineName;     // "gnugo", "gnugo-3.7" or "zelk"
  std::string options;        // child command-line words (zelk)
  int childHeight, childWidth;// board size of the child, for vertices
  std::unique_ptr<GTPChannel> channel;
  std::unique_ptr<Goban> childBoard;          // the child's position when known, else null
  std::vector<std::unique_ptr<Goban>> undoStack; // positions before the mirror's last plays
  Clock::time_point answerDeadline = Clock::time_point::max(); // when requests are given up
  mutable int owedAnswers = 0;  // answers of requests given up, read before the next command
  mutable bool abandoned = false; // the last command was given up at the answer deadline
};

} // namespace Zelk
