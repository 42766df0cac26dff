// MCScoreEvaluator: games between two players, their scores and the evaluation over many games.
#include "otherplayers/mcscoreevaluator_zk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/minimaxplayer_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/gogame_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

MCScoreEvaluator::MCScoreEvaluator(GoPlayer* blackIn, GoPlayer* whiteIn, double blackTimeIn, double whiteTimeIn,
                                   bool ownsBlackIn, bool ownsWhiteIn)
    : black(blackIn), white(whiteIn), ownsBlack(ownsBlackIn), ownsWhite(ownsWhiteIn), blackTime(blackTimeIn),
      whiteTime(whiteTimeIn), komi(7.5), nbGames(10), winRateMode(false), timeLimit(0.0), totalNbSimulations(0),
      budgetDivisor(14.0), maxNbSimulations(0.0), budgetMode(0), startNbSimulations(0.0), budgetMoves(0)
{
  if (!black) {
    black = new RandomGoPlayer(1, 7.5);
    ownsBlack = true;
  }
  if (!white) {
    white = new RandomGoPlayer(1, 7.5);
    ownsWhite = true;
  }
  // The flag is set after null players are replaced, so two default players also turn history off.
  useHistory = !(black->getName() == "RandomGoPlayer" && white->getName() == "RandomGoPlayer");
}

MCScoreEvaluator::~MCScoreEvaluator()
{
  // A player of both colours is deleted only through black, never twice.
  if (ownsWhite && white && white != black)
    delete white;
  if (ownsBlack && black)
    delete black;
}

void MCScoreEvaluator::setKomi(double newKomi, bool alsoPlayers)
{
  komi = newKomi;
  if (alsoPlayers) {
    black->setKomi(newKomi);
    white->setKomi(newKomi);
  }
}

void MCScoreEvaluator::setWallDeadline(std::chrono::steady_clock::time_point deadline)
{
  wallDeadline = deadline;
  // A child engine's answers are bounded too, so that no request in flight outlasts the deadline.
  for (GoPlayer* player : {black, white})
    if (auto* child = dynamic_cast<GTPGoPlayer*>(player))
      child->setAnswerDeadline(deadline);
}

bool MCScoreEvaluator::answerGivenUp(const GoPlayer* player)
{
  const auto* child = dynamic_cast<const GTPGoPlayer*>(player);
  return child && child->wasAbandoned();
}

bool MCScoreEvaluator::isGnugoPlayer(const GoPlayer* player)
{
  return dynamic_cast<const GTPGoPlayer*>(player) && player->getName() == "gnugo";
}

GTPGoPlayer* MCScoreEvaluator::scoringEngine() const
{
  // Order of search: a GNU Go black, then a GNU Go white, then the GNU Go of a minimax player,
  // black's before white's.
  if (isGnugoPlayer(black))
    return static_cast<GTPGoPlayer*>(black);
  if (white != black && isGnugoPlayer(white))
    return static_cast<GTPGoPlayer*>(white);
  for (GoPlayer* player : {black, white})
    if (auto* minimax = dynamic_cast<MinimaxPlayer*>(player); minimax && minimax->getGnugo())
      return minimax->getGnugo();
  return nullptr;
}

Location MCScoreEvaluator::moveOf(GoPlayer* mover, Location lastMove, Goban& goban, double time)
{
  // A tree-search player only proposes a move; the referee checks that it is legal and plays it
  // itself. A failed or illegal proposal returns -1 and leaves the board untouched.
  if (dynamic_cast<InnerMCGoPlayer*>(mover)) {
    const Location move = mover->generateOneMove(goban, time);
    if (move < 0 || !goban.isLegal(move))
      return -1;
    goban.playMoveOnGoban(move);
    return move;
  }
  return mover->playOneMove(lastMove, goban, time);
}

double MCScoreEvaluator::blackWinRate(GoPlayer* black, GoPlayer* white, const Goban& position, int nbGames)
{
  // The referee does not own the players, so they outlive it.
  MCScoreEvaluator referee(black, white, 0, 0, false, false);
  referee.setKomi(7.5, true);
  referee.setUseHistory(false);
  return referee.evaluateByGames(position, nbGames, 0, true, nullptr);
}

double MCScoreEvaluator::playOneGame(const Goban& position, int display, GoGame* record)
{
  const double noScore = std::numeric_limits<double>::quiet_NaN();
  Goban copy(position);
  // seen holds the board key of every position reached, for the repetition rule below.
  GobanKeyTable seen;
  black->setGoban(copy, -1);
  if (white != black)
    white->setGoban(copy, -1);
  // GNU Go starts at komi 0; its final_score has to count the referee's.
  GTPGoPlayer* scorer = scoringEngine();
  if (scorer)
    scorer->setKomi(komi);

  // The game budget shrinks by each tree-search move's stopSimulationNumber, so later moves get
  // shares of what is left.
  double remaining = totalNbSimulations;
  Location lastMove = -1;
  int moves = 0, passes = 0;
  bool resignation = false, decided = false;
  gaveUp = false;
  for (;;) {
    if (pastWallDeadline()) {
      gaveUp = true;
      return noScore;
    }
    // The flag is cleared before each request, so only the current move can mark the game as
    // decided.
    SearchSettings::openingTestGameDecided = false;
    moves++;
    const bool blackMoves = copy.isBlacksTurn();
    GoPlayer* mover = blackMoves ? black : white;
    GoPlayer* opponent = blackMoves ? white : black;
    calculateNbSimulationsAndSetOnPlayer(copy, mover, remaining);
    const Location move = moveOf(mover, lastMove, copy, blackMoves ? blackTime : whiteTime);
    // A missing move after an answer deadline counts as given up (gaveUp, no warning); any other
    // missing move is a failure that is reported.
    if (move < 0 && answerGivenUp(mover)) {
      gaveUp = true;
      return noScore;
    }
    if (move < 0) {
      GoTools::print("Warning: %s gave no move; the game is left out\n", mover->getName().c_str());
      return noScore;
    }
    if (auto* searcher = dynamic_cast<InnerMCGoPlayer*>(mover))
      remaining -= searcher->stopSimulationNumber;
    if (mover->hasResigned()) {
      resignation = true;
      break;
    }
    if (useHistory) {
      mover->addHistoryGoban(copy);
      if (opponent != mover)
        opponent->addHistoryGoban(copy);
    }
    if (record)
      record->addMove(move);
    if (black != white)
      lastMove = move;
    if (move != PASSMOVE)
      passes = 0;
    else
      passes = isGnugoPlayer(mover) ? 2 : passes + 1;
    if (display > 0)
      copy.textModeShowGoban(move);
    if (useHistory) {
      // A board key seen before sets passes to 2, so a repeated position ends the game. Without
      // history, the game stops after 2 x height x width moves instead.
      if (!seen.emplace(copy.getGobanKey(), 1).second)
        passes = 2;
    } else if (moves > 2 * copy.heightOfGoban * copy.widthOfGoban) {
      break;
    }
    decided = SearchSettings::openingTestGameDecided;
    if (decided || passes >= 2)
      break;
  }

  double m;
  if (resignation)
    m = copy.isBlacksTurn() ? 10000 : -10000;
  else if (decided)
    m = copy.isBlacksTurn() ? -5000 : 5000;
  else if (scorer) {
    m = scorer->getFinalScore();
    if (std::isnan(m) && scorer->wasAbandoned()) {
      gaveUp = true;
      return noScore;
    }
    if (std::isnan(m)) {
      GoTools::print("Warning: the game has no score; it is left out\n");
      return noScore;
    }
  } else {
    // Subtracting komi here and adding it back below leaves the board count unchanged.
    m = copy.score() - komi;
  }
  // Every branch now gives black's score before komi: with komi 7.5, a scorer margin of 3.5
  // becomes 11, and a resignation 10000 becomes 10007.5.
  const double score = m + komi;
  black->gameFinished(score);
  if (white != black)
    white->gameFinished(score);
  return score;
}

double MCScoreEvaluator::evaluateByGames(const Goban& position, int count, int display, bool winRate,
                                         std::vector<GoGame*>* games)
{
  // A count of 0 plays nothing and returns 0, not NaN.
  if (count == 0)
    return 0;
  gaveUp = false;
  CPUTimer stopwatch;
  double sum = 0;
  int played = 0, counted = 0;
  for (;;) {
    if (pastWallDeadline())
      break;
    GoGame* record = nullptr;
    if (games) {
      // The record holds the moves played from position, its stones as the set-up.
      record = new GoGame(position.heightOfGoban);
      record->setStartPosition(position);
    }
    const double score = playOneGame(position, display, record);
    played++;
    gamesPlayed++;
    if (gaveUp) {
      // A game that is not counted has its record deleted, so only counted games hand records to
      // the caller.
      delete record;
      break;
    }
    if (std::isnan(score)) {
      // A child engine that failed stays failed: the later games could not be played either.
      delete record;
      GoTools::print("Warning: the evaluation stops after %i game(s), %i counted\n", played, counted);
      break;
    }
    if (record) {
      record->setResult(score - komi);
      games->push_back(record);
    }
    // A win needs a score strictly above komi: with komi 7.5, 8 is a win and 7.5 is not.
    sum += winRate ? (score > komi ? 1.0 : 0.0) : score;
    counted++;
    // A negative count goes on while less than timeLimit has passed (a limit of 0: one game).
    if (count < 0 ? stopwatch.getTime() >= timeLimit : played >= count)
      break;
  }
  // Games played (or none begun before the deadline) and none counted: no value, which callers
  // must not mistake for a score.
  return counted > 0 ? sum / counted : std::numeric_limits<double>::quiet_NaN();
}

double MCScoreEvaluator::evaluate(const Goban& position, double* extra, double time)
{
  if (extra)
    *extra = 0.0;
  const double savedLimit = timeLimit;
  // The caller's time serves as timeLimit for this call only and is restored afterwards.
  timeLimit = time;
  double value = evaluateByGames(position, nbGames, 0, winRateMode, nullptr);
  timeLimit = savedLimit;
  if (std::isnan(value))
    return value;
  // Maps a win rate in [0, 1] to [-1, 1]; for example, 0.75 becomes 0.5.
  if (winRateMode)
    value = (value - 0.5) * 2;
  // The values are black's, so the sign is flipped when white is to play.
  return position.isBlacksTurn() ? value : -value;
}

double MCScoreEvaluator::calculateNbSimulationsAndSetOnPlayer(const Goban& position, GoPlayer* player,
                                                             double remaining) const
{
  auto* searcher = dynamic_cast<InnerMCGoPlayer*>(player);
  // The player is left untouched, so it keeps its previous budget.
  if (!searcher || remaining <= 0)
    return 0;
  double share = 0;
  switch (budgetMode) {
  case 0:
    // With 14000 simulations remaining and the divisor 14, the share is 1000.
    share = remaining / budgetDivisor;
    break;
  case 1: // more for a last move among many stones, above all the mover's own
    // The last-move weight moves the share between 1% and 100% of the mode-0 share.
    share = (0.99 * position.distanceWeightFromLastMove() + 0.01) * remaining / budgetDivisor;
    break;
  case 2: {
    GoTools::print("totalNbSimulations %f, nbSimulations %f\n", remaining, 0.0);
    const double points = position.heightOfGoban * position.widthOfGoban;
    // On 9x9 with 60 free points: max(60 - 40.5, 20) + 1 = 21, so q = 21/81 ≈ 0.259 and 1/(q² x
    // 14) ≈ 1.06, which gives a share of 0.04 x remaining.
    const double q = (std::max(position.freeLocationCount() - 0.5 * points, 20.0) + 1) / points;
    share = remaining * std::min(0.04, 1 / (q * q * budgetDivisor));
    break;
  }
  case 3: {
    const double moveNumber = position.moveNumber();
    // A linear rise from startNbSimulations to maxNbSimulations over budgetMoves moves: with start
    // 100, max 1000 and 50 moves, move 25 gets a cap of 550.
    const double cap = moveNumber < budgetMoves
                           ? startNbSimulations + moveNumber / budgetMoves * (maxNbSimulations - startNbSimulations)
                           : maxNbSimulations;
    share = std::min(remaining / budgetDivisor, cap);
    break;
  }
  default:
    ZK_ASSERT(0);
  }
  // maxNbSimulations caps every mode, and the int cast drops the fractional part before the player
  // is set.
  const double budget = std::min(share, maxNbSimulations);
  searcher->setNbTotalSimulations((int)budget);
  return budget;
}

} // namespace Zelk
