// GeneticProgrammingMatches, fitness by games: players, evaluators, playout policies, probability
// vectors and move filters, over the stored positions or in a match against a reference policy;
// the comparison of two filters and the export of the stored positions as SGF files.
#include "experiments/geneticprogrammingmatches_zk.h"

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "knowledge/interestingprobas_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/scoreevaluator_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/playoutsettings_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

namespace {

// The komi of every game here; it is also the score threshold at which an evaluator's value counts
// as a black win.
constexpr double matchKomi = 7.5;
constexpr Location blackLoses = 60; // the stored number of a position black loses

// The error of stored entry index (its number) from black's win rate there, shown with the position.
double positionError(const Goban& position, Location number, int index, double blackWins)
{
  // The error is the win rate of the wrong side: on a lost position a black rate of 0.3 gives 0.3,
  // and on a won one a rate of 0.8 gives 0.2.
  const bool lost = number == blackLoses;
  const double error = lost ? blackWins : 1 - blackWins;
  position.textModeShowGoban();
  GoTools::print(lost ? "black is loosing (%i) and %g (%i)\n" : "black is winning (%i) and %g (%i)\n", number, error,
                 index);
  return error;
}

// A's win rate over both colours against B, (nbGames + 1) / 2 games each from empty boards.
double matchWinRate(GoPlayer* a, GoPlayer* b, int gobanSize, int nbGames)
{
  // Rounded up per colour: nbGames 5 plays 3 games with each colour, 6 in all.
  const int games = (nbGames + 1) / 2;
  // Here a is white, so its win rate is 1 minus black's.
  const double x = 1 - MCScoreEvaluator::blackWinRate(b, a, Goban(gobanSize, gobanSize), games);
  const double y = MCScoreEvaluator::blackWinRate(a, b, Goban(gobanSize, gobanSize), games);
  // The mean of the two colours cancels the first-move advantage.
  return (x + y) / 2;
}

} // namespace

double GeneticProgrammingMatches::evaluate(GoPlayer* player)
{
  if (!positions)
    return 0;
  std::vector<Database3::Key> keys;
  std::vector<Location> numbers;
  positions->getAllEntries(keys, numbers);
  std::vector<double> errors;
  // Each entry is played out nbMoy times in self-play from its stored position.
  for (size_t i = 0; i < keys.size(); i++) {
    const Goban position(keys[i]);
    errors.push_back(
        positionError(position, numbers[i], (int)i, MCScoreEvaluator::blackWinRate(player, player, position, nbMoy)));
  }
  return GeneticProgramming::fitnessOfErrors(errors, useMedian);
}

double GeneticProgrammingMatches::evaluate(ScoreEvaluator* evaluator)
{
  if (!positions)
    return 0;
  std::vector<Database3::Key> keys;
  std::vector<Location> numbers;
  positions->getAllEntries(keys, numbers);
  // The komi is set once before the loop; the same empty path is passed to every call.
  evaluator->setKomi(matchKomi);
  NodeSequence path;
  std::vector<double> errors;
  for (size_t i = 0; i < keys.size(); i++) {
    Goban position(keys[i]);
    int blackWins = 0;
    for (int call = 0; call < nbMoy; call++)
      blackWins += evaluator->evaluate(position, path) > matchKomi;
    errors.push_back(positionError(position, numbers[i], (int)i, double(blackWins) / nbMoy));
  }
  return GeneticProgramming::fitnessOfErrors(errors, useMedian);
}

double GeneticProgrammingMatches::evaluateRandomMode(int mode)
{
  RandomGoPlayer candidate(mode, matchKomi);
  // With stored positions the candidate is scored by its errors there; otherwise by a match
  // against the reference policy randomMode.
  if (positions)
    return evaluate(&candidate);
  RandomGoPlayer reference(randomMode, matchKomi);
  return matchWinRate(&candidate, &reference, gobanSize, nbMoy);
}

double GeneticProgrammingMatches::evaluateProbas(InterestingProbas* probas)
{
  // The probabilities are copied into the static setting before the games, so every playout of
  // policy 44987 uses them.
  PlayoutSettings::probabilitiesOfinterestingMovesStatic = probas->probabilities;
  return evaluateRandomMode(44987);
}

double GeneticProgrammingMatches::evaluateFinder(InterestingMoveFinder* finder)
{
  // The filter is installed before the games start, so every game of the evaluation runs with it.
  activeInterestingMoveFinder = finder;
  return evaluateRandomMode(987654321);
}

double GeneticProgrammingMatches::compareFinders(InterestingMoveFinder* first, InterestingMoveFinder* second,
                                                 int nbGames)
{
  RandomGoPlayer a(987654321, matchKomi), b(987654322, matchKomi);
  // Both filters are installed before the match; a plays with policy 987654321 and b with
  // 987654322.
  activeInterestingMoveFinder = first;
  secondInterestingMoveFinder = second;
  return matchWinRate(&a, &b, gobanSize, nbGames);
}

bool GeneticProgrammingMatches::convertPositions(const char* positionsFile, const char* prefix, std::string* why)
{
  Database3 book(9, false);
  book.loadFromFile(positionsFile, false);
  std::vector<Database3::Key> keys;
  std::vector<Location> numbers;
  book.getAllEntries(keys, numbers);
  for (size_t i = 0; i < keys.size(); i++) {
    // The index is appended to the prefix: prefix "pos" and entry 3 give "pos3".
    const std::string name = prefix + GoTools::toString((int)i);
    // The text stored with each position comes from its move number: 60 means black is losing.
    if (!Goban(keys[i]).saveSGF(name, numbers[i] == blackLoses ? "black is losing" : "black is winning", why))
      return false;
  }
  return true;
}

} // namespace Zelk
