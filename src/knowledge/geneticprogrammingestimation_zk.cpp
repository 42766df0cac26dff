// Learning and measuring the 3x3 pattern statistics by playouts of the learned-pattern policy
// 123456789, which reads them.
#include <cmath>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

constexpr int learnedPatternPolicy = 123456789;
constexpr int maxPlayoutMoves = 200; // passes included
constexpr double playoutKomi = 7.5;

// The moves of one playout: where, the 3x3 pattern code before the move, who played it. Cleared
// for every playout; its vectors keep their room.
struct PlayoutRecord
{
  std::vector<Location> moves;
  std::vector<int> patterns;
  std::vector<bool> blackPlayed;

  void clear()
  {
    moves.clear();
    patterns.clear();
    blackPlayed.clear();
  }
};

// Discounted count of the playouts that count; its sum starts at half the effective length.
struct RunningEstimate
{
  explicit RunningEstimate(int window) : discount(1 - 1.0 / window), length(1 / (1 - discount)), sum(0.5 * length) {}
  void add(bool counts) { sum = sum * discount + (counts ? 1 : 0); }
  double value() const { return sum / length; }
  double discount;
  double length; // effective number of playouts (the window, up to rounding)
  double sum;
};

// Prints made by each operation since program start; every tenth saves the statistics.
int valuePrints = 0;
int errorPrints = 0;

void countPrint(int& prints)
{
  if (++prints % 10 == 0)
    GeneticProgramming::savePatternSuccesses("patterns");
}

// The policy's success threshold while playout i chooses a move, by learning type; negative: the
// setting stays.
double adaptedThreshold(int learningType, int i, double estimate, double knownResult, bool blackToPlay)
{
  if (i < 3001)
    return -1;
  if (learningType == 10)
    return 1 - std::fabs(knownResult - estimate) + 0.1;
  if (learningType == 5 || learningType == 6)
    return (blackToPlay ? estimate : 1 - estimate) + 0.1;
  return -1;
}

// Plays a playout of the learned-pattern policy from start and records its moves (passes only
// when recordPasses). threshold(board) gives the policy's success threshold of each choice.
// Returns whether black won.
template <class Threshold>
bool playRecordedPlayout(const Goban& start, PlayoutRecord& record, bool recordPasses, Threshold threshold)
{
  record.clear();
  Goban board(start);
  for (int moves = 0, passes = 0; moves < maxPlayoutMoves && passes < 2; moves++) {
    const double saved = PlayoutSettings::successThresholdForInterestingMoves;
    const double adapted = threshold(board);
    if (adapted >= 0)
      PlayoutSettings::successThresholdForInterestingMoves = adapted;
    const Location move = board.randomOutOneMove(learnedPatternPolicy);
    PlayoutSettings::successThresholdForInterestingMoves = saved;
    if (move != PASSMOVE || recordPasses) {
      record.moves.push_back(move);
      record.patterns.push_back(move == PASSMOVE ? 0 : board.patternRepresentation(move));
      record.blackPlayed.push_back(board.isBlacksTurn());
    }
    board.playMoveOnGoban(move);
    passes = move == PASSMOVE ? passes + 1 : 0;
  }
  return board.score() > playoutKomi;
}

void countPlayout(const Goban& board, const PlayoutRecord& record, bool blackWon, double knownResult,
                  int learningType)
{
  const bool agrees = (knownResult == 1.0 && blackWon) || (knownResult == 0.0 && !blackWon);
  for (size_t i = 0; i < record.moves.size(); i++)
    board.countPatternOccurrence(record.moves[i], record.patterns[i],
                                 GeneticProgramming::successForThisMove(record.moves[i], blackWon, agrees, learningType,
                                                                        0, record.blackPlayed[i]));
}

} // namespace

void GeneticProgramming::setPatternPriors(int count)
{
  for (int code = 0; code < patternTableSize; code++) {
    const int memo = Goban::getPatternMemo(code);
    if (memo < 0)
      continue;
    for (size_t t = 0; t < Goban::nbSeenPattern.size() && t < Goban::nbSuccessPattern.size(); t++) {
      if (code >= (int)Goban::nbSeenPattern[t].size() || code >= (int)Goban::nbSuccessPattern[t].size())
        continue;
      Goban::nbSeenPattern[t][code] = count;
      Goban::nbSuccessPattern[t][code] = memo % 2 == 1 ? count : 0;
    }
  }
}

double GeneticProgramming::estimatePatternValues(const Goban& position, double knownResult, bool learn,
                                                 int learningType, int nbPlayouts, int window, int printPeriod)
{
  ZK_ASSERT(window >= 1 && printPeriod >= 1);
  if (learningType == 6 || learningType == 7 || learningType == 8)
    setPatternPriors(nbPlayouts / 3);
  std::vector<double> results(window, 0.0);
  RunningEstimate estimate(window);
  PlayoutRecord record;
  const int n = learn ? nbPlayouts : window;
  for (int i = 0; i < n; i++) {
    const double z = estimate.value();
    const bool blackWon = playRecordedPlayout(position, record, false, [&](const Goban& board) {
      return adaptedThreshold(learningType, i, z, knownResult, board.isBlacksTurn());
    });
    if (learn && !record.moves.empty())
      countPlayout(position, record, blackWon, knownResult, learningType);
    estimate.add(blackWon);
    if (i % printPeriod == 0) {
      GoTools::print("estimatedValue in the last %4.2f = %4.2f (error %4.2f)\n", estimate.length, estimate.value(),
                     std::fabs(estimate.value() - knownResult));
      countPrint(valuePrints);
    }
    results[i % window] = blackWon ? 1.0 : 0.0;
  }
  const double mean = GoTools::sum(results) / window;
  return (knownResult - mean) * (knownResult - mean);
}

void GeneticProgramming::estimatePatternErrors(const std::vector<std::vector<unsigned int>>& keys,
                                               const std::vector<int>& results, int learningType, int nbPlayouts,
                                               int window, int printPeriod)
{
  ZK_ASSERT(window >= 1 && printPeriod >= 1);
  if (nbPlayouts <= 0 || keys.empty() || results.empty())
    return;
  const Goban start(keys[0]);
  const double knownResult = results[0] == 60 ? 0.0 : 1.0;
  RunningEstimate estimate(window);
  PlayoutRecord record;
  for (int i = 0; i < nbPlayouts; i++) {
    const bool blackWon = playRecordedPlayout(start, record, true, [](const Goban&) { return -1.0; });
    if (!record.moves.empty())
      countPlayout(start, record, blackWon, knownResult, learningType);
    estimate.add(blackWon == (knownResult <= 0.5));
    if (i % printPeriod == 0) {
      GoTools::print("estimatedError in the last %4.2f = %4.2f\n", estimate.length, estimate.value());
      countPrint(errorPrints);
    }
  }
}

} // namespace Zelk
