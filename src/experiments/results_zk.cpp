// Results: the tables of a tournament or a match and their text.
#include "experiments/results_zk.h"

#include <cmath>
#include <limits>

#include "experiments/resultfile_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Rates of pairs that never met are NaN rather than 0, so they cannot be taken for a real 0% win
// rate.
const double noRate = std::numeric_limits<double>::quiet_NaN();

// Every value is cast to double and written as "%f ", one matrix row per line; an unsized row
// gives a bare newline. number is a scratch buffer that toString reuses for each cell.
template <class T>
void appendRows(std::string& text, const char* heading, const std::vector<std::vector<T>>& matrix)
{
  text += heading;
  std::string number;
  for (const std::vector<T>& row : matrix) {
    for (T value : row)
      text += GoTools::toString(number, "%f ", double(value));
    text += "\n";
  }
}

} // namespace

// Each matrix starts with one empty row per player; addResult sizes rows lazily, and cell treats
// an empty row as all zeros.
Results::Results(const std::vector<std::string>& names, double komiIn)
    : scoreMatrix(names.size()), victoryMatrix(names.size()), lossMatrix(names.size()),
      nbGamesPlayed(names.size()), playerNames(names), komi(komiIn)
{
}

void Results::addResult(int numPlayer1, int numPlayer2, double score)
{
  GoTools::print("score to add: %6.2f\n", score);
  ZK_ASSERT(numPlayer1>=0);
  ZK_ASSERT(numPlayer2>=0);
  ZK_ASSERT(numPlayer1<(int)scoreMatrix.size());
  ZK_ASSERT(numPlayer2<(int)scoreMatrix.size());
  ZK_ASSERT(numPlayer1<(int)victoryMatrix.size());
  ZK_ASSERT(numPlayer2<(int)victoryMatrix.size());
  ZK_ASSERT(numPlayer1<(int)nbGamesPlayed.size());
  ZK_ASSERT(numPlayer2<(int)nbGamesPlayed.size());
  const size_t n = playerNames.size();
  // Both players' rows are sized, not only Black's, because the queries read the transposed cell
  // [j][i]; resizing a row that is already sized to n leaves it unchanged.
  for (int p : {numPlayer1, numPlayer2}) {
    scoreMatrix[p].resize(n, 0.0);
    victoryMatrix[p].resize(n, 0.0);
    lossMatrix[p].resize(n, 0.0);
    nbGamesPlayed[p].resize(n, 0);
  }
  const int played = nbGamesPlayed[numPlayer1][numPlayer2];
  double& mean = scoreMatrix[numPlayer1][numPlayer2];
  // Running mean of (score - komi): with 2 earlier games, mean 3, score 10.5 and komi 7.5, the new
  // mean is (3 + 2 * 3) / 3 = 3.
  mean = ((score - komi) + played * mean) / (played + 1);
  // A score equal to the komi counts as a loss for Black: score 7.5 with komi 7.5 goes to
  // lossMatrix.
  if (score > komi)
    victoryMatrix[numPlayer1][numPlayer2] += 1;
  else if (score <= komi)
    lossMatrix[numPlayer1][numPlayer2] += 1;
  nbGamesPlayed[numPlayer1][numPlayer2] = played + 1;
}

double Results::nbGames(int i, int j) const
{
  // Games with j as Black and i as White, plus games with i as Black and j as White.
  return cell(nbGamesPlayed, j, i) + cell(nbGamesPlayed, i, j);
}

double Results::nbWins(int i, int j) const
{
  // Wins of i as Black over j, plus losses of j as Black against i, which are wins of i as White.
  return cell(victoryMatrix, i, j) + cell(lossMatrix, j, i);
}

double Results::winRate(int i, int j) const
{
  const double games = nbGames(i, j);
  // For example, 3 wins in 4 games gives 0.75.
  return games > 0 ? nbWins(i, j) / games : noRate;
}

double Results::winRateStandardError(int i, int j) const
{
  const double games = nbGames(i, j), p = winRate(i, j);
  // For example, p = 0.75 over 4 games gives sqrt(0.1875 / 4), about 0.217.
  return games > 0 ? std::sqrt(p * (1 - p) / games) : noRate;
}

std::string Results::tablesText() const
{
  std::string text = "player names:\n", piece;
  for (int i = 0; i < nbPlayers(); i++)
    text += GoTools::toString(piece, "(%i)", i) + playerNames[i] + " & ";
  text += "\n";
  appendRows(text, "mean scores:\n", scoreMatrix);
  appendRows(text, "total wins:\n", victoryMatrix);
  appendRows(text, "total looses:\n", lossMatrix);
  return text;
}

std::string Results::summaryText() const
{
  std::string text = "summary:\n", piece;
  auto name = [&](int i) { return GoTools::toString(piece, "(%i)", i) + playerNames[i]; };
  for (int i = 0; i < nbPlayers(); i++)
    for (int j = i + 1; j < nbPlayers(); j++) {
      const double games = nbGames(i, j);
      text += name(i) + " vs " + name(j) + GoTools::toString(piece, ": %i games", int(games));
      if (games == 0) {
        text += ", win rate n/a\n";
        continue;
      }
      text += "\n";
      // Each pair is reported from both sides: first i against j, then j against i.
      for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
        // asWhite counts b's losses as Black against a, which are a's wins as White; a's losses
        // are every remaining game of the pair.
        const double asBlack = cell(victoryMatrix, a, b), asWhite = cell(lossMatrix, b, a);
        text += "  " + name(a) +
                GoTools::toString(piece, ": wins %i as Black, %i as White; losses %i; win rate %f +- %f\n",
                                  int(asBlack), int(asWhite), int(games - asBlack - asWhite), winRate(a, b),
                                  winRateStandardError(a, b));
      }
    }
  return text;
}

void Results::print(const char* fileName, bool append) const
{
  // The result of the write is not checked here: ResultFile already warns on standard error, and
  // printing goes on either way.
  if (fileName)
    ResultFile::write(fileName, tablesText(), append);
  else
    GoTools::printText(tablesText().c_str());
}

} // namespace Zelk
