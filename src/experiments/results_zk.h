// Results: the outcome tables of games between numbered players (the positions of their names):
// mean score against komi, wins and losses of Black per ordered pair (Black, White), printed as
// text tables, with a per-pair summary of win rates. Filled by a tournament or a match mode and
// copied out by value; main thread only.
#pragma once

#include <string>
#include <vector>

namespace Zelk {

class Results
{
public:
  // ================= Construction =================
  // N = names.size() players; every matrix gets N empty rows (sized by the first result that
  // involves the player). komi: the threshold every added score is judged against (0 for scores
  // that already have the komi taken off).
  Results(const std::vector<std::string>& names, double komi);

  // ================= Adding =================
  // One game of numPlayer1 (Black) against numPlayer2 (White) with Black's score; a score equal to
  // the komi is a loss for Black. Prints "score to add: %6.2f\n". Both numbers must be players.
  void addResult(int numPlayer1, int numPlayer2, double score);

  // ================= Queries =================
  // Games between i and j in both colour orders; 0 for a pair whose rows were never sized.
  double nbGames(int i, int j) const;
  // Games i won against j, as Black and as White.
  double nbWins(int i, int j) const;
  // Share of the games between i and j that i won, in both colours; NaN when they never met.
  double winRate(int i, int j) const;
  // sqrt(p (1 - p) / n) of winRate(i, j) over its n games; NaN when they never met.
  double winRateStandardError(int i, int j) const;
  int nbPlayers() const { return (int)playerNames.size(); }

  // ================= Text =================
  // The tables: "player names:", the numbered names, then the rows of the mean scores, the wins
  // and the losses of Black, each cell "%f ", an unsized row an empty line.
  std::string tablesText() const;
  // "summary:" then, for every pair i < j, its games and each player's wins as Black and as
  // White, losses and win rate +- standard error ("n/a" for a pair that never met).
  std::string summaryText() const;
  // The tables to fileName, written whole (appended to what the file held when append is set), or,
  // with a null fileName, to the current print destination. A file that cannot be written is
  // reported on standard error.
  void print(const char* fileName, bool append) const;

  // ================= Data =================
  std::vector<std::vector<double>> scoreMatrix;  // [black][white]: mean of (score - komi), points
  std::vector<std::vector<double>> victoryMatrix; // [black][white]: games Black won (score > komi)
  std::vector<std::vector<double>> lossMatrix;    // [black][white]: games Black lost (score <= komi)
  std::vector<std::vector<int>> nbGamesPlayed;    // [black][white]: results added
  std::vector<std::string> playerNames;           // names in player-number order
  double komi;                                    // threshold of every added score, points

private:
  // Cell [i][j] of matrix, 0 when row i was never sized.
  template <class T>
  static T cell(const std::vector<std::vector<T>>& matrix, int i, int j)
  {
    return matrix[i].empty() ? T(0) : matrix[i][j];
  }
};

} // namespace Zelk
