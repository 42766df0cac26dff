// MCScoreEvaluator: the match referee. It values a position by letting two players (one object
// may play both colours) play whole games from it and scoring their ends; the experiment modes
// use it as their match engine. A game in which a child engine failed (no move, no score) is left
// out of every count with a warning. Owned by its creator; runs on the caller's thread (a
// tree-search player it drives starts and joins its own workers inside each move request).
#pragma once

#include <chrono>
#include <vector>

#include "players/scoreevaluator_zk.h"

namespace Zelk {

class GoGame;
class GoPlayer;
class GTPGoPlayer;

class MCScoreEvaluator : public ScoreEvaluator
{
public:
  // Null players become RandomGoPlayer(1, 7.5) objects that the referee owns. The history flag
  // starts off exactly when both players are named "RandomGoPlayer".
  MCScoreEvaluator(GoPlayer* black, GoPlayer* white, double blackTime, double whiteTime, bool ownsBlack,
                   bool ownsWhite);
  // Deletes the players it owns, a player of both colours once.
  ~MCScoreEvaluator() override;
  MCScoreEvaluator(const MCScoreEvaluator&) = delete;
  MCScoreEvaluator& operator=(const MCScoreEvaluator&) = delete;

  // ---- settings ----
  void setUseHistory(bool use) { useHistory = use; }
  // Games per evaluation (negative: until timeLimit CPU seconds) and whether wins are counted.
  void setGameParameters(int games, bool winRate)
  {
    nbGames = games;
    winRateMode = winRate;
  }
  // The referee's komi; with alsoPlayers, also GoPlayer::setKomi on black, then on white.
  void setKomi(double newKomi, bool alsoPlayers);
  // The inherited one-argument form changes only ScoreEvaluator::komi, which the referee never
  // reads: the games are scored against the referee's own komi below.
  using ScoreEvaluator::setKomi;
  // Games stop once the steady clock reaches deadline: none starts after it, and one still running
  // is given up (left out of the count, no warning), a child engine's move or score asked for before
  // the deadline and not yet answered then included; time_point::max() lifts it.
  void setWallDeadline(std::chrono::steady_clock::time_point deadline);

  // ---- evaluation ----
  // The position's value for the side to play: the mean of evaluateByGames over nbGames games
  // (time bounds a negative count), in win-rate mode stretched to [-1, 1]; NaN (no value) when
  // no game counted. extra gets 0.0.
  double evaluate(const Goban& position, double* extra, double time) override;
  // The mean over the counted games of black's score before komi, or of black's wins (a score
  // above komi) with winRate; 0 when nbGames is 0, NaN (no value) when games were played and a
  // failed child engine left every one out. With games, one record per counted game is
  // appended (the caller owns them). nbGames < 0 plays until timeLimit CPU seconds, at least once.
  // Past the wall deadline the games end early: the mean of those finished, NaN when none was.
  double evaluateByGames(const Goban& position, int nbGames, int display, bool winRate, std::vector<GoGame*>* games);
  // One game from position: black's score before komi (+-10000 + komi for a resignation); NaN
  // when a child engine gave no move or no score, or when the game was given up at the wall
  // deadline (then gaveUp is set: a move or score missing past the deadline counts so). The moves
  // go into record when given.
  double playOneGame(const Goban& position, int display, GoGame* record);
  // Black's win rate over nbGames games from position between black and white (not owned; one
  // object may play both), komi 7.5 for the referee and both players, no position history.
  static double blackWinRate(GoPlayer* black, GoPlayer* white, const Goban& position, int nbGames);
  // The simulation budget of one move of a tree-search player from the remaining game budget,
  // given to it (setNbTotalSimulations); 0 and nothing changed for other players or no budget.
  double calculateNbSimulationsAndSetOnPlayer(const Goban& position, GoPlayer* player, double remaining) const;
  // One move of mover on goban (played there): a tree-search player's generateOneMove, any other
  // player's playOneMove with lastMove. -1 (goban untouched) when the player gave no move.
  static Location moveOf(GoPlayer* mover, Location lastMove, Goban& goban, double time);
  // A child-engine player speaking to GNU Go (either engine name).
  static bool isGnugoPlayer(const GoPlayer* player);

  // ---- data ----
  GoPlayer* black;           // player of the black stones
  GoPlayer* white;           // player of the white stones; may be black
  bool ownsBlack;            // the destructor deletes black
  bool ownsWhite;            // the destructor deletes white unless it is black
  double blackTime;          // seconds per move of black
  double whiteTime;          // seconds per move of white
  bool useHistory;           // players record every position; a repeated position ends a game
  double komi;               // the referee's komi (points), 7.5; hides ScoreEvaluator::komi
  int nbGames;               // games per evaluation, 10; negative: until timeLimit
  bool winRateMode;          // evaluations count wins
  double timeLimit;          // CPU seconds of an evaluation with a negative game count
  int totalNbSimulations;    // simulations of a whole game for tree-search players; 0: no budget
  double budgetDivisor;      // divisor of the remaining budget, 14
  double maxNbSimulations;   // cap of one move's budget
  int budgetMode;            // 0 share, 1 share by the last move's neighbourhood, 2 by the free
                             // points, 3 share under a cap growing with the move number
  double startNbSimulations; // mode 3: cap at move 0
  int budgetMoves;           // mode 3: move number at which the cap reaches maxNbSimulations
  long long gamesPlayed = 0; // games begun by evaluateByGames since construction
  bool gaveUp = false;       // the last game ran into the wall deadline
  // The wall time at which games stop (the time point's maximum when none).
  std::chrono::steady_clock::time_point wallDeadline = std::chrono::steady_clock::time_point::max();

private:
  // Whether a wall deadline is set and the steady clock has reached it (no clock read without one).
  bool pastWallDeadline() const
  {
    return wallDeadline != std::chrono::steady_clock::time_point::max() &&
           std::chrono::steady_clock::now() >= wallDeadline;
  }
  // A child-engine player whose last request was given up at its answer deadline.
  static bool answerGivenUp(const GoPlayer* player);
  // The GNU Go engine whose final_score scores the games (black's, white's, or a minimax
  // player's mirror), null when the board counts.
  GTPGoPlayer* scoringEngine() const;
};

} // namespace Zelk
