// MinimaxPlayer: alpha-beta search in negamax form over a fixed number of plies, the last ply
// valued by a move evaluator (QScoreEvaluatorFromScore, which plays games) or, without one, by a
// random draw. A search of more than one ply under a clock deepens one ply at a time and answers
// the move of the deepest ply it completed before the move's time ran out. Its candidate moves are the position's not-useless moves (capped), or the top moves
// of a GNU Go mirror that the player keeps in step with the game. The file also holds the GNU Go answer file: GNU Go's move in every position of an
// enumeration, one record line per position. Owned by its creator; calling thread only, no locks.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "players/goplayer_zk.h"

namespace Zelk {

class GTPGoPlayer;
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
  // One ply, or a time of 0 or less: one search of depth plies, its last ply sharing time. More
  // plies under a time above 0: passes of 1, 2, ... depth plies, which stop at the wall time
  // `time` seconds after the call; the shallower passes value each last-ply position with the
  // fewest games (a share of 0), the full depth shares half of the time left (the rest covers the
  // games that run past their share). The answer is the move of the deepest pass completed; the
  // one-ply pass always completes. A pass cut short says so on the print channel.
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

private:
  // With useGnugo: the mirror (created when missing) brought to goban's position; false when its
  // child engine has failed.
  bool mirrorFollows(const Goban& goban);
  // The passes of generateOneMove over the root's candidates; bestMove gets the move of the
  // deepest one completed (of a one-ply pass cut short, the best of the candidates it valued, at
  // least one), the result is its value.
  double deepen(const Goban& goban, const std::vector<Location>& candidates, double time, Location& bestMove);
  // Whether the current pass has run into the deadline (then stopped is set).
  bool pastDeadline();
  // negamax over the given candidates of position (the root's are kept for fallbackMove), the last
  // ply sharing plyBudget; NaN, with stopped set, once a pass that checks the deadline is past it.
  double searchCandidates(const Goban& position, const std::vector<Location>& candidates, int d, double alpha,
                          double beta, Location& bestMove);
  // The answer of a search in which no candidate got a value: with a mirror its first legal
  // candidate (GNU Go's own choice), else pass; the reason goes to standard error.
  Location fallbackMove(const Goban& goban, const std::vector<Location>& candidates);

  double plyBudget = 0.0;     // seconds shared by the last ply of the current pass
  bool checkDeadline = false; // the current pass stops at the deadline
  bool stopped = false;       // the current pass ran into it: its values are unfinished
  bool keepValued = false;    // the one-ply pass: a cut keeps the best of the candidates valued
};

} // namespace Zelk
