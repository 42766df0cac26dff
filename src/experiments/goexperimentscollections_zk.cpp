// "statisticsOnGames": how the moves of recorded games pass the engine's move tests and match its
// playout policies, the 5x5 pattern ratings taught from them, and their distances by groups.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/gamelistreplay_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"
#include "knowledge/smallsquarepatternsdb_zk.h"

namespace Zelk::GoExperiments {

namespace {

// Used as the mode name in every refusal and handed to the game list.
const char* const modeWord = "statisticsOnGames";

// Move counters over every move replayed (N), each a count of moves.
struct MoveTally
{
  // n counts every replayed move, passes included, while the other counters skip passes. The
  // ratios printed are therefore shares of all moves.
  double n = 0, near = 0, nearNear = 0, useless = 0, isAtari = 0, isSelfAtari = 0;
  double isInteresting = 0, isInteresting2 = 0, isInteresting3 = 0, isSaving = 0;
  double savingAvailable = 0, savingPlayed = 0, gnugoPatterns = 0;
  double nearAtari = 0, nearSelfAtari = 0, nearInteresting = 0, nearInteresting2 = 0;
  std::array<double, 4> proposed{}, played{}; // the four playout proposals near the last move

  // Counts the tests of move m (a point, not a pass) on board, the position before it.
  void count(const Goban& board, Location m, bool withFilterPolicy)
  {
    const Location last = board.lastPlayedMove;
    const bool isNear = last != PASSMOVE && board.isNeighbourhood(last, m);
    const bool atari = board.getAtariMoveTarget(m) != 0;
    const bool selfAtari = board.isSelfAtari(m) != 0;
    const bool interesting = board.isInterestingMoveBy3x3Pattern(m, false);
    const bool interesting2 = board.isInterestingMoveBy3x3Pattern(m, true);
    near += isNear;
    // nearNear counts moves at Manhattan distance 1 or less from the last move.
    nearNear += last != PASSMOVE && board.manhattanDistance(last, m) <= 1;
    useless += !board.isNotUseless(m);
    isAtari += atari;
    isSelfAtari += selfAtari;
    isInteresting += interesting;
    isInteresting2 += interesting2;
    isInteresting3 += board.isInterestingMoveForMode444(m);
    const bool saving = board.isSavingStoneMove(m);
    isSaving += saving;
    // savingPlayed is counted only in positions that offer a saving move after an atari. Its ratio
    // is the share of those positions where the move played saves.
    if (board.getSavingMoveAfterLastMoveAtari() != 0) {
      savingAvailable++;
      savingPlayed += saving;
    }
    // classify's value is added as it is returned.
    gnugoPatterns += smallPatternsDatabase.classify(board, m);
    // The near-only counters below share the denominator near.
    if (!isNear)
      return;
    nearAtari += atari;
    nearSelfAtari += selfAtari;
    nearInteresting += interesting;
    nearInteresting2 += interesting2;
    // Proposals 0 and 1 count wherever they are; proposals 2 and 3 count only next to the last
    // move.
    propose(0, board.randomOutNonRandomPartOf2015441(false), m, nullptr);
    propose(1, board.randomOutNonRandomPartOf2015441(true), m, nullptr);
    propose(2, board.randomOutOneMove(44), m, &board);
    // Policy 3 is tried only when the loadTree option is nonzero.
    if (withFilterPolicy)
      propose(3, board.randomOutOneMove(987654321), m, &board);
  }

  // A proposal counts when it is a point (and, for the policies, next to the last move).
  void propose(int k, Location proposal, Location m, const Goban* nearTo)
  {
    if (proposal == PASSMOVE || (nearTo && !nearTo->isNeighbourhood(nearTo->lastPlayedMove, proposal)))
      return;
    proposed[k]++;
    // played[k]/proposed[k] is the share of counted proposals that equal the move actually played.
    played[k] += proposal == m;
  }

  void print() const
  {
    // useless is printed per million moves. A zero denominator, for example no position with a
    // saving move, prints as nan or inf.
    GoTools::print("Stats over %i: near %4.2f, nearNear %4.2f,useless %4.2f, isAtari %4.2f, isSelfAtari %4.2f, "
                   "isInteresting %4.2f, isInteresting2 %4.2f, isInteresting3 %4.2f, isSaving %4.2f, isSaving2 "
                   "%4.2f, gnugo patterns %4.2f\n",
                   (int)n, near / n, nearNear / n, useless * 1000000 / n, isAtari / n, isSelfAtari / n,
                   isInteresting / n, isInteresting2 / n, isInteresting3 / n, isSaving / n,
                   savingPlayed / savingAvailable, gnugoPatterns / n);
    GoTools::print("If near last move: isAtari %4.2f, isSelfAtari %4.2f, isInteresting %4.2f, isInteresting2 %4.2f, "
                   "isInterestingPlayed %4.2f, isInterestingPlayed2 %4.2f, isInterestingPlayed3 %4.2f, "
                   "isInterestingPlayed4 %4.2f\n",
                   nearAtari / near, nearSelfAtari / near, nearInteresting / near, nearInteresting2 / near,
                   played[0] / proposed[0], played[1] / proposed[1], played[2] / proposed[2],
                   played[3] / proposed[3]);
  }
};

// The 5x5 ratings: taught by the first moves, tested on the later ones.
struct PatternLearning
{
  SmallSquarePatternsDB database;
  double tests = 0, correct = 0, sumPlayed = 0, known = 0;

  // n is the running move count, passes included. With learnPatterns 1000, moves 1 to 1000 teach
  // the database and later moves test it.
  void take(const Goban& board, Location m, double n, int learnPatterns)
  {
    if (n <= learnPatterns) {
      database.learn(board, m);
      return;
    }
    tests++;
    correct += database.chooseMove(board) == m;
    sumPlayed += database.getNbPlayed(board, m);
    // known counts moves whose pattern was seen in at least one game.
    known += database.getNbGames(board, m) > 0;
  }
};

// Distances by groups from the last move to the move played.
struct DistanceTables
{
  static constexpr int nbDistances = 30; // distances 0..29; farther moves stay out of the tables
  static constexpr int nbCounts = 400;   // k (empty points as near) 0..399
  // sumK and countForK hold the sum and the number of k values for each distance, so their ratio
  // is the mean k.
  std::array<double, nbDistances> atDistance{}, sumK{}, countForK{};
  std::array<double, nbCounts> atK{};
  double total = 0;

  void take(const Goban& board, Location m)
  {
    int k = 0;
    const double d = board.distanceByGroups(m, k);
    // Moves out of range leave total unchanged, so every share is over the moves kept.
    if (d < 0 || d >= nbDistances || k < 0 || k >= nbCounts)
      return;
    // A fractional distance is truncated: 2.7 goes to slot 2.
    const int i = (int)d;
    atDistance[i]++;
    atK[k]++;
    sumK[i] += k;
    countForK[i]++;
    total++;
  }

  // Divides the tables in place, so a second call would divide them again.
  void print()
  {
    for (double& share : atDistance)
      share /= total;
    for (double& share : atK)
      share /= total;
    // A distance never seen divides 0 by 0 and prints nan.
    for (int i = 0; i < nbDistances; i++)
      sumK[i] /= countForK[i];
    std::array<double, nbDistances> running{};
    double sum = 0;
    // running[i] is the share of kept moves at distance i or less.
    for (int i = 0; i < nbDistances; i++)
      running[i] = sum += atDistance[i];
    double sumProb = 0;
    for (int k = 0; k < nbCounts; k++)
      if (atK[k] > 0.01) {
        GoTools::print("%i %4.3f ||", k, atK[k]);
        sumProb += atK[k];
      }
    GoTools::print("\nsumProbnbFLLM %f\n", sumProb);
    GoTools::printVector(std::vector<double>(atDistance.begin(), atDistance.end()));
    GoTools::print("\n");
    for (int i = 0; i < nbDistances; i++)
      GoTools::print("%i, %4.3f (%4.3f)||\n", i, running[i], sumK[i]);
    GoTools::print("\n");
  }
};

} // namespace

// Replays the listed games up to moveNumber and passes each move to the tally. Depending on the
// options it also feeds the 5x5 learning and the distance tables, then prints the results.
bool statisticsOnGames(int argc, char** argv)
{
  std::string listName = "allFiles";
  findStringOption(argc, argv, "fileList", listName);
  const int moveNumber = intOption(argc, argv, "moveNumber", 400);
  const int maxMoves = intOption(argc, argv, "maxMoves", 1000000000);
  const int learnPatterns = intOption(argc, argv, "learnPatterns", 0);
  const bool withFilterPolicy = intOption(argc, argv, "loadTree", 0) != 0;
  const bool analyseDistances = intOption(argc, argv, "analyseDistancesByGroup", 0) != 0;
  if (moveNumber < 0)
    return ExperimentModes::refuse(modeWord, "option moveNumber: must be 0 or more");
  GameListReplay list(listName, modeWord);
  if (!list.isOpen())
    return ExperimentModes::refuse(modeWord, "the list of game records " + listName + " cannot be read");
  const int size = 19;
  ExperimentModes::useBoardSize(size);

  MoveTally tally;
  PatternLearning learning;
  DistanceTables distances;
  bool allCounted = false;
  // The replay's stopping index is derived from moveNumber.
  const int lastIndex = GameListReplay::lastIndexAfter(moveNumber);
  GoGame* game = nullptr;
  Goban board(size, size);
  while (!allCounted && list.next(size, game, board)) {
    GameListReplay::replay(*game, board, lastIndex, [&](const Goban& position, Location m) {
      tally.n++;
      // The move that crosses maxMoves is already in n and appears in the printed total. Returning
      // false stops this game, and allCounted stops the list.
      if (tally.n > maxMoves) {
        allCounted = true;
        return false;
      }
      // A pass has no point to test.
      if (m == PASSMOVE)
        return true;
      tally.count(position, m, withFilterPolicy);
      if (learnPatterns != 0)
        learning.take(position, m, tally.n, learnPatterns);
      if (analyseDistances)
        distances.take(position, m);
      return true;
    });
    // Progress is printed every 2000 finished games.
    const int finishedBefore = list.gamesRead - 1;
    if (finishedBefore % 2000 == 0)
      GoTools::print("count %i\n", finishedBefore);
  }

  tally.print();
  list.printSummary();
  // The tally is printed first, even when the run then ends refused.
  if (const std::string why = list.noneReadWhole(); !why.empty())
    return ExperimentModes::refuse(modeWord, why);
  if (learnPatterns != 0) {
    GoTools::print("learnPatternsPrediction %f, nbPlayed %f, nbOccurence %f (/%f)\n", learning.correct / learning.tests,
                   learning.sumPlayed / learning.tests, learning.known / learning.tests, learning.tests);
    // The prediction figures are printed before saving, so they survive a failed save.
    if (std::string why; !learning.database.save("patterns5x5", &why))
      return ExperimentModes::refuse(modeWord, why);
  }
  if (analyseDistances)
    distances.print();
  return true;
}

} // namespace Zelk::GoExperiments
