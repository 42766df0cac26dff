// QScoreEvaluator and its two kinds: move values from a position evaluator, and from the danger of
// the strings around the move.
#include "players/qscoreevaluator_zk.h"

#include <algorithm>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/scoreevaluator_zk.h"

namespace Zelk {

// Splits the budget evenly between the moves. With 4 moves and time 2.0, each evaluate call gets
// 0.5 seconds. An empty list returns an empty vector, and no division takes place because the loop
// body never runs.
std::vector<double> QScoreEvaluator::evaluateMoves(const Goban& goban, const std::vector<int>& moves, double time)
{
  std::vector<double> values;
  values.reserve(moves.size());
  for (int move : moves)
    values.push_back(evaluate(goban, move, time / double(moves.size())));
  return values;
}

// --- from a position evaluator -----------------------------------------------------------------

QScoreEvaluatorFromScore::QScoreEvaluatorFromScore(ScoreEvaluator* scoreEvaluator, int ownsEvaluator)
    : scoreEvaluator(scoreEvaluator), ownsEvaluator(ownsEvaluator != 0)
{
}

QScoreEvaluatorFromScore::~QScoreEvaluatorFromScore()
{
  if (ownsEvaluator)
    delete scoreEvaluator;
}

double QScoreEvaluatorFromScore::evaluate(const Goban& goban, Location location, double time)
{
  if (!scoreEvaluator)
    return GoTools::zelkRandUniform();
  // An illegal move gets -1e50, so in a comparison it ranks below legal moves that have ordinary
  // values.
  if (!goban.isLegal(location))
    return -1e50;
  // The move is played on a copy, so the caller's board is unchanged. The position evaluator then
  // values the new position for the opponent, who is now to move. Its result is negated to make it
  // the mover's value.
  Goban after(goban);
  after.playMoveOnGoban(location);
  return -scoreEvaluator->evaluate(after, nullptr, time);
}

// --- from the danger of nearby strings -----------------------------------------------------------

QScoreEvaluatorFromSimpleHeuristic::QScoreEvaluatorFromSimpleHeuristic(int patternSize, double alphaSame,
                                                                       double alphaOther)
    : patternSize(patternSize), alphaSame(alphaSame), alphaOther(alphaOther)
{
}

// Example: a 3-stone string with 1 liberty gives (4 - 1) x 3 = 9. A string with 4 or more
// liberties gives 0, so only strings short of liberties count.
int QScoreEvaluatorFromSimpleHeuristic::danger(int liberties, int stones)
{
  return std::max(0, (4 - liberties) * stones);
}

double QScoreEvaluatorFromSimpleHeuristic::evaluate(const Goban& goban, Location location, double)
{
  ZK_ASSERT_MSG(patternSize % 2 == 1, "patternSize must be odd");
  const int half = patternSize / 2;
  const int r = goban.row(location), c = goban.column(location);
  const StoneColor own = goban.isBlacksTurn() ? BLACK : WHITE;
  const StringInformation& strings = goban.stringInformation;
  double friendly = 0, enemy = 0;
  for (int i = 0; i < patternSize; i++)
    for (int j = 0; j < patternSize; j++) {
      if (i == half && j == half)
        continue;
      // Points off the board give a negative index and are skipped. A move near the edge therefore
      // sees only part of its square.
      const Location p = goban.indexOnArrayChecked(r + i - half, c + j - half);
      if (p < 0)
        continue;
      const int s = strings.stringNumber[p];
      // A string number of 0 or below marks a point with no string, so it adds nothing.
      if (s <= 0)
        continue;
      const double d = danger(strings.stringLiberty[s], strings.stringLength[s]);
      // Each side keeps only its worst string, not a sum. Friendly strings of danger 9 and 2 give
      // friendly 9.
      double& worst = goban.getStateAt(p) == own ? friendly : enemy;
      worst = std::max(worst, d);
    }
  // Example: patternSize 3, alphaSame 0.5, alphaOther 1, friendly 9 and enemy 0 give 1 + 4.5 =
  // 5.5. A square with no strings gives 1.
  return 1 + alphaSame * friendly + alphaOther * enemy;
}

} // namespace Zelk
