// MinimaxPlayer: alpha-beta search in negamax form over a fixed number of plies, the last ply
// valued by a move evaluator (QScoreEvaluatorFromScore, which plays games) or, without one, by a
// random draw. Under a clock it deepens: a one-ply pass first, then deeper passes only as deep as
// the time can give each of their evaluations a real number of games, answering the move of the
// deepest pass completed. Its candidate moves are the position's not-useless moves (capped), or the
// top moves of a GNU Go mirror that the player keeps in step with the game. The file also holds the
// GNU Go answer file: GNU Go's move in every position of an enumeration, one record line per
// position. Owned by its creator; calling thread only, no locks.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/searchclock_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk {

class GTPGoPlayer;
class MCScoreEvaluator;
class QScoreEvaluatorFromScore;

class MinimaxPlayer : public GoPlayer
{
public:
  // evaluator may be null (the last ply draws at random) and is deleted by the player when it owns
  // it; depth >= 1 plies; at most maxCandidates candidates per position; useGnugo: candidates from
  // a GNU Go mirror (made by the first setGoban or search).
  MinimaxPlayer(QScoreEvaluatorFromScore* evaluator, int depth, int maxCandidates, bool ownsEvaluator, bool useGnugo);
  // Deletes the evaluator when it owns it and the mirror (its child engine ends).
  ~MinimaxPlayer() override;
  MinimaxPlayer(const MinimaxPlayer&) = delete;
  MinimaxPlayer& operator=(const MinimaxPlayer&) = delete;

  // ===== GoPlayer operations ======================================================================

  // The searched move for the side to play, not played (pass when none). The mirror is first
  // brought to the position (usually by the opponent's last move alone), so this form serves a
  // player with a mirror too, as the GTP front end asks. -1 (no move) when the mirror's child
  // engine has failed. When no candidate got a value, fallbackMove says why and answers.
  // A time of 0 or less and no wall deadline: one search of depth plies, its last ply sharing
  // time. Otherwise passes that stop at the earlier of the wall deadline and `time` seconds after
  // the call (games still running then are given up): the one-ply pass with all the time for a
  // one-ply search, else an eighth of it; then, of three quarters of the time left, the passes of
  // 2, 3, ... plies up to the deepest one whose evaluations can each get minimumGames games (the
  // referee's fixed count when it has one) at the game speed the one-ply pass measured, each pass
  // a share in proportion to its evaluations; when no deeper pass fits and the games are bounded
  // by time, the one-ply pass runs again with that time. The answer is the move of the deepest
  // (then latest) pass completed. A one-ply pass keeps pace with the wall clock (a candidate's
  // share is at most nine tenths of what is left at the CPU rate seen so far, divided among the
  // candidates left); cut short, it answers the best candidate it valued, and without a mirror its
  // first candidate is always valued. A pass is cut when the deadline comes before the end of any
  // of its evaluations, its last one included (that evaluation gives no value). The referee's games
  // and the mirror's answers in the passes are bounded by the same deadline. Skipped and cut passes
  // are said on the print channel, with the wall time the search had.
  Location generateOneMove(const Goban& goban, double time) override;
  // The same; lastMove is read from the board.
  Location generateOneMove(Location lastMove, const Goban& goban, double time) override;
  // The searched move, told to the mirror and played on goban; -1, goban untouched, when the
  // mirror's child engine has failed.
  Location playOneMove(Location lastMove, Goban& goban, double time) override;
  // Clears the history; with useGnugo creates the mirror once and sends it the position.
  void setGoban(const Goban& goban, Location lastMove) override;
  // A player with the same settings sharing the evaluator (it does not own it); it makes its own
  // mirror at its first setGoban.
  GoPlayer* clone() const override;
  std::string getName() const override { return "MinimaxPlayer"; }
  // The evaluator's komi (the player itself keeps none).
  void setKomi(double komi) override;

  // ===== Search ===================================================================================

  // The first min(maxCandidates, n) of the mirror's top moves for the side to play (useGnugo), or
  // of the position's not-useless moves.
  std::vector<Location> candidateMoves(const Goban& goban);
  // Value of position for the side to play, searched d plies with the window (alpha, beta);
  // bestMove gets the best candidate (pass when none). A candidate without a value (the games
  // valuing it failed) is dropped; NaN (no value) when every legal candidate was dropped. Every
  // tried move is sent to the mirror and taken back; leafCount is the same on return. The last
  // ply shares timeBudget; no clock stops it.
  double negamax(const Goban& position, int d, double alpha, double beta, Location& bestMove);
  // The mirror, null until the first setGoban or startMirror with useGnugo.
  GTPGoPlayer* getGnugo() const { return gnugo; }
  // The searches of the next moves also stop once the steady clock reaches deadline (the GTP
  // front end's share of the controller's clock); time_point::max() lifts it.
  void setWallDeadline(std::chrono::steady_clock::time_point deadline) override { wallDeadline = deadline; }
  // The clocks the timed searches read (the machine's by default); a stand-in is the caller's and
  // outlives the player's searches.
  void setClock(const SearchClock& clocks) { clock = &clocks; }
  // Evaluations of a pass of d plies from n root candidates: n (n - 1) ... (n - d + 1), each ply
  // filling a point (each factor at least 1), or n^d when n is the cap on candidates.
  static double passEvaluations(int n, int d, int cap);
  // Games an evaluation of a deeper pass must have time for (referees bounded by time).
  static constexpr int minimumGames = 10;
  // Starts the mirror without a position (once; see GTPGoPlayer::launch); null without useGnugo.
  GTPGoPlayer* startMirror();

  // ===== GNU Go answer file =======================================================================

  // One record line: every word of goban's key as a signed int followed by a blank, then move and a
  // newline; flushed.
  static void writeGobanKeyAndMove(const Goban& goban, Location move, FILE* file);
  // Writes the answer file of GNU Go's moves for the positions up to depth plies from the empty
  // boardSize board (GNU Go to move first, then after each first move of the other side); false,
  // with a message, when the file cannot be opened.
  static bool generateGnugoAnswers(int boardSize, const std::string& fileName, int depth, bool useGnugo);
  // The recursive step of the answer file: GNU Go's move at position, then every legal candidate
  // searched d - 1 plies deeper; with d < 1 the leaf is only counted.
  void recordGTPAnswers(const Goban& position, FILE* file, GTPGoPlayer& answerer, int d);

  // ===== Data =====================================================================================

  int depth;              // plies searched, >= 1
  QScoreEvaluatorFromScore* evaluator; // values the last ply's moves; may be null
  GTPGoPlayer* gnugo;     // the mirror (owned); null until setGoban creates it with useGnugo
  bool ownsEvaluator;     // the destructor deletes evaluator
  int maxCandidates;      // cap on candidates per position
  bool useGnugo;          // candidates from the mirror, which follows the game
  double leafCount;       // 1 at rest; during a search the product of the candidate counts above
                          // the current level (kept real: 81 candidates over 5 plies exceed an int)
  double timeBudget;      // seconds of the current search
  int tries;              // leaves counted by the answer file
  // The wall time at which the passes stop (the time point's maximum when none).
  std::chrono::steady_clock::time_point deadline;
  // The deadline set by setWallDeadline (the time point's maximum when none).
  std::chrono::steady_clock::time_point wallDeadline;

private:
  // With useGnugo: the mirror (created when missing) brought to goban's position; false when its
  // child engine has failed.
  bool mirrorFollows(const Goban& goban);
  // The passes of generateOneMove over the root's candidates; bestMove gets the move of the
  // deepest one completed (of a one-ply pass cut short, the best of the candidates it valued), the
  // result is its value.
  double deepen(const Goban& goban, const std::vector<Location>& candidates, double time, Location& bestMove);
  // One pass of d plies whose last ply shares budget CPU seconds, stopping at the deadline;
  // keepValued: a cut keeps the best of the candidates valued.
  double runPass(const Goban& goban, const std::vector<Location>& candidates, int d, double budget, bool keep,
                 Location& bestMove);
  // The evaluator's referee when it plays games (an MCScoreEvaluator), else null.
  MCScoreEvaluator* referee() const;
  // CPU seconds per wall second of the current (or last) pass so far, at most 1; 1 over too short
  // a stretch to tell.
  double passCpuPerWall() const;
  // The CPU seconds each of the remaining candidates of a one-ply pass can have before the
  // deadline, at the rate passCpuPerWall.
  double pacedShare(size_t remaining) const;
  // One candidate's value with the referee's games free of the deadline.
  double valueWithoutDeadline(const Goban& position, Location candidate, double share);
  // Whether the current pass has run into the deadline (then stopped is set).
  bool pastDeadline();
  // Wall seconds from now to end by the search's clock (1e30 for time_point::max()).
  double secondsUntil(std::chrono::steady_clock::time_point end) const;
  // negamax over the given candidates of position (the root's are kept for fallbackMove), the last
  // ply sharing plyBudget; NaN, with stopped set, once a pass that checks the deadline is past it.
  double searchCandidates(const Goban& position, const std::vector<Location>& candidates, int d, double alpha,
                          double beta, Location& bestMove);
  // The answer of a search in which no candidate got a value: with a mirror its first legal
  // candidate (GNU Go's own choice), else pass; the reason (the games failed, or the time ran out
  // before one ended) goes to standard error.
  Location fallbackMove(const Goban& goban, const std::vector<Location>& candidates, bool outOfTime);

  double plyBudget = 0.0;     // seconds shared by the last ply of the current pass
  bool checkDeadline = false; // the current pass stops at the deadline
  bool stopped = false;       // the current pass ran into it: its values are unfinished
  bool keepValued = false;    // the one-ply pass: a cut keeps the best of the candidates valued
  bool ranOutOfTime = false;  // the last search's one-ply pass was cut before any value
  double lateStart = 0;       // wall seconds the last search began after its deadline (0: before it)
  bool onePlyPass = false;    // the current pass has one ply: its shares keep pace with the clock
  const SearchClock* clock = &SearchClock::real(); // the wall and CPU clocks of the timed searches
  std::chrono::steady_clock::time_point passStart; // when the current pass began
  double passCpuStart = 0.0;  // the process's CPU seconds then
};

} // namespace Zelk
