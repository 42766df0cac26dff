// MinimaxPlayer: the mirror, the candidates, the negamax search and the GNU Go answer file.
#include "otherplayers/minimaxplayer_zk.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "board/goban_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "players/qscoreevaluator_zk.h"

namespace Zelk {

namespace {

using Clock = std::chrono::steady_clock;

// Share of the time of a deeper search that its one-ply pass gets.
constexpr double onePlyShare = 1.0 / 8;
// Share of the time left that the later passes use; the rest covers games that run past their
// share and the answer.
constexpr double laterShare = 0.75;

} // namespace

MinimaxPlayer::MinimaxPlayer(QScoreEvaluatorFromScore* evaluatorIn, int depthIn, int maxCandidatesIn,
                             bool ownsEvaluatorIn, bool useGnugoIn)
    : depth(depthIn), evaluator(evaluatorIn), gnugo(nullptr), ownsEvaluator(ownsEvaluatorIn),
      maxCandidates(maxCandidatesIn), useGnugo(useGnugoIn), leafCount(1), timeBudget(0.0), tries(0),
      deadline(Clock::time_point::max()), wallDeadline(Clock::time_point::max())
{
}

MinimaxPlayer::~MinimaxPlayer()
{
  if (ownsEvaluator)
    delete evaluator;
  delete gnugo;
}

GoPlayer* MinimaxPlayer::clone() const
{
  MinimaxPlayer* copy = new MinimaxPlayer(evaluator, depth, maxCandidates, false, useGnugo);
  static_cast<GoPlayer&>(*copy) = static_cast<const GoPlayer&>(*this);
  copy->timeBudget = timeBudget;
  return copy;
}

void MinimaxPlayer::setKomi(double komi)
{
  GoPlayer::setKomi(komi);
  if (evaluator)
    evaluator->setKomi(komi);
}

// ===== Mirror =======================================================================================

void MinimaxPlayer::setGoban(const Goban& goban, Location lastMove)
{
  GoPlayer::setGoban(goban, lastMove);
  if (!useGnugo)
    return;
  startMirror();
  gnugo->setGoban(goban, -1);
}

GTPGoPlayer* MinimaxPlayer::startMirror()
{
  if (!useGnugo)
    return nullptr;
  if (!gnugo) {
    gnugo = new GTPGoPlayer("gnugo", "");
    gnugo->setTimeMode(true);
    gnugo->setVerbose(false);
  }
  gnugo->launch();
  return gnugo;
}

bool MinimaxPlayer::mirrorFollows(const Goban& goban)
{
  if (!useGnugo)
    return true;
  if (!gnugo)
    setGoban(goban, -1);
  else
    gnugo->followPosition(goban);
  return !gnugo->hasFailed();
}

// ===== Moves ========================================================================================

Location MinimaxPlayer::generateOneMove(const Goban& goban, double time)
{
  if (!mirrorFollows(goban))
    return -1;
  timeBudget = time;
  Location best = PASSMOVE;
  const std::vector<Location> candidates = candidateMoves(goban);
  double value;
  ranOutOfTime = false;
  lateStart = 0;
  if (!(time > 0) && wallDeadline == Clock::time_point::max()) {
    plyBudget = time;
    value = searchCandidates(goban, candidates, depth, -1e50, 1e50, best);
  } else
    value = deepen(goban, candidates, time, best);
  if (useGnugo && gnugo->hasFailed())
    return -1;
  if (std::isnan(value))
    return fallbackMove(goban, candidates, ranOutOfTime);
  return best == PASSMOVE || goban.isLegal(best) ? best : PASSMOVE;
}

double MinimaxPlayer::passEvaluations(int n, int d, int cap)
{
  double evaluations = 1;
  for (int i = 0; i < d; i++)
    evaluations *= n >= cap ? n : std::max(1, n - i);
  return evaluations;
}

MCScoreEvaluator* MinimaxPlayer::referee() const
{
  return evaluator ? dynamic_cast<MCScoreEvaluator*>(evaluator->scoreEvaluator) : nullptr;
}

double MinimaxPlayer::secondsUntil(Clock::time_point end) const
{
  return end == Clock::time_point::max() ? 1e30 : std::chrono::duration<double>(end - clock->now()).count();
}

double MinimaxPlayer::runPass(const Goban& goban, const std::vector<Location>& candidates, int d, double budget,
                              bool keep, Location& bestMove)
{
  plyBudget = budget;
  checkDeadline = true;
  keepValued = keep;
  onePlyPass = d == 1;
  stopped = false;
  passStart = clock->now();
  passCpuStart = clock->cpuSeconds();
  const double value = searchCandidates(goban, candidates, d, -1e50, 1e50, bestMove);
  keepValued = false;
  onePlyPass = false;
  return value;
}

double MinimaxPlayer::deepen(const Goban& goban, const std::vector<Location>& candidates, double time,
                            Location& bestMove)
{
  const Clock::time_point start = clock->now();
  deadline = wallDeadline;
  // Beyond a year of seconds the time is no bound (and would overflow the time point).
  if (time > 0 && time < 3e7)
    deadline = std::min(deadline, start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(time)));
  // Under a wall deadline alone, the time is what is left of it.
  if (!(time > 0))
    time = std::max(0.0, secondsUntil(deadline));
  // The wall seconds the search has, for the messages.
  const double searchSeconds = std::min(time, std::chrono::duration<double>(deadline - start).count());
  MCScoreEvaluator* games = referee();
  if (games)
    games->setWallDeadline(deadline);
  // The root's candidates are known: the mirror's answers in the passes are bounded too.
  if (gnugo)
    gnugo->setAnswerDeadline(deadline);
  const long long gamesBefore = games ? games->gamesPlayed : 0;
  // Wall seconds left to the passes.
  auto secondsLeft = [&] {
    const double elapsed = std::chrono::duration<double>(clock->now() - start).count();
    return std::max(0.0, std::min(secondsUntil(deadline), time - elapsed));
  };

  Location passBest = PASSMOVE;
  double value = runPass(goban, candidates, 1, depth == 1 ? time : time * onePlyShare, true, passBest);
  const double wallOfOnePly = std::chrono::duration<double>(clock->now() - passStart).count();
  const long long gamesOfOnePly = games ? games->gamesPlayed - gamesBefore : 0;
  bestMove = passBest;
  if (stopped) {
    // The deadline may have come before the search began (a mirror's candidate list that outlasted
    // the share). Without any value, fallbackMove says so in its one line.
    lateStart = std::max(0.0, -searchSeconds);
    ranOutOfTime = std::isnan(value);
    if (!ranOutOfTime && searchSeconds > 0)
      GoTools::print("MinimaxPlayer: the %.2f s of the search ran out in the 1-ply pass; playing the best "
                     "candidate valued\n",
                     searchSeconds);
    else if (!ranOutOfTime)
      GoTools::print("MinimaxPlayer: the time ran out %.2f s before the search began; playing the first "
                     "candidate\n",
                     lateStart);
  } else if (depth > 1 && !std::isnan(value) && !(useGnugo && gnugo->hasFailed())) {
    // The deeper passes, only as deep as each evaluation can have its games at the speed just seen.
    const int gamesPerEvaluation = games && games->nbGames > 0 ? games->nbGames : minimumGames;
    const double secondsPerGame = gamesOfOnePly > 0 ? wallOfOnePly / (double)gamesOfOnePly : 0;
    // The referee's time bound counts CPU seconds: a busy machine gives fewer per wall second.
    const bool timeBounded = games && games->nbGames < 0;
    const double cpuPerWall = timeBounded ? passCpuPerWall() : 1.0;
    auto evaluationsOf = [&](int d) { return passEvaluations((int)candidates.size(), d, maxCandidates); };
    const double usable = laterShare * secondsLeft();
    int reach = 1;
    double evaluations = 0;
    for (int d = 2; d <= depth; d++) {
      evaluations += evaluationsOf(d);
      if (evaluations * gamesPerEvaluation * secondsPerGame > usable)
        break;
      reach = d;
    }
    if (reach < depth)
      GoTools::print("MinimaxPlayer: %i plies cannot give each evaluation %i games in the %.2f s left; "
                     "searching %i\n",
                     depth, gamesPerEvaluation, usable / laterShare, reach);
    for (int d = 2; d <= reach; d++) {
      double fromHere = 0;
      for (int later = d; later <= reach; later++)
        fromHere += evaluationsOf(later);
      const double budget = laterShare * secondsLeft() * evaluationsOf(d) / fromHere * cpuPerWall;
      const double passValue = runPass(goban, candidates, d, budget, false, passBest);
      if (stopped) {
        GoTools::print("MinimaxPlayer: the %.2f s of the search ran out in the %i-ply pass of %i; playing the "
                       "%i-ply move\n",
                       searchSeconds, d, depth, d - 1);
        break;
      }
      // A pass whose games all failed keeps the move of the pass before (the later ones would fail too).
      if ((useGnugo && gnugo->hasFailed()) || std::isnan(passValue))
        break;
      value = passValue;
      bestMove = passBest;
    }
    // No deeper pass fits: the one-ply pass again, its games given the time left.
    if (reach == 1 && timeBounded) {
      const double passValue = runPass(goban, candidates, 1, laterShare * secondsLeft() * cpuPerWall, false, passBest);
      if (stopped)
        GoTools::print("MinimaxPlayer: the %.2f s of the search ran out in the second 1-ply pass; playing the "
                       "first one's move\n",
                       searchSeconds);
      else if (!std::isnan(passValue)) {
        value = passValue;
        bestMove = passBest;
      }
    }
  }
  checkDeadline = false;
  stopped = false;
  deadline = Clock::time_point::max();
  if (games)
    games->setWallDeadline(Clock::time_point::max());
  if (gnugo)
    gnugo->setAnswerDeadline(Clock::time_point::max());
  return value;
}

double MinimaxPlayer::passCpuPerWall() const
{
  const double wall = std::chrono::duration<double>(clock->now() - passStart).count();
  // A stretch shorter than a few of the system's time slices says nothing of the machine's load.
  return wall >= 0.05 ? std::min(1.0, (clock->cpuSeconds() - passCpuStart) / wall) : 1.0;
}

double MinimaxPlayer::pacedShare(size_t remaining) const
{
  // A tenth kept back covers the games that end past their share.
  return 0.9 * std::max(0.0, secondsUntil(deadline)) * passCpuPerWall() / double(remaining);
}

double MinimaxPlayer::valueWithoutDeadline(const Goban& position, Location candidate, double share)
{
  MCScoreEvaluator* games = referee();
  if (games)
    games->setWallDeadline(Clock::time_point::max());
  const double value = evaluator->evaluate(position, candidate, share);
  if (games)
    games->setWallDeadline(deadline);
  return value;
}

bool MinimaxPlayer::pastDeadline()
{
  if (checkDeadline && !stopped && clock->now() >= deadline)
    stopped = true;
  return stopped;
}

Location MinimaxPlayer::fallbackMove(const Goban& goban, const std::vector<Location>& candidates, bool outOfTime)
{
  char late[80];
  std::snprintf(late, sizeof late, "the time ran out %.2f s before the search began", lateStart);
  const char* why = !outOfTime          ? "every game that values them failed"
                    : lateStart > 0 ? late
                                    : "the time ran out before a game that values them ended";
  if (gnugo)
    for (const Location candidate : candidates)
      if (candidate != PASSMOVE && goban.isLegal(candidate)) {
        const std::string vertex = GTPGoPlayer::locationToVertex(candidate, goban.heightOfGoban, goban.widthOfGoban);
        std::fprintf(stderr, "MinimaxPlayer: no candidate has a value (%s); playing GNU Go's first candidate %s\n",
                     why, vertex.c_str());
        return candidate;
      }
  std::fprintf(stderr, "MinimaxPlayer: no candidate has a value (%s); passing\n", why);
  return PASSMOVE;
}

Location MinimaxPlayer::generateOneMove(Location, const Goban& goban, double time)
{
  return generateOneMove(goban, time);
}

Location MinimaxPlayer::playOneMove(Location lastMove, Goban& goban, double time)
{
  const Location move = generateOneMove(lastMove, goban, time);
  if (move < 0)
    return -1;
  if (gnugo)
    gnugo->playMove(goban.isBlacksTurn(), move);
  goban.playMoveOnGoban(move);
  return move;
}

// ===== Search =======================================================================================

std::vector<Location> MinimaxPlayer::candidateMoves(const Goban& goban)
{
  std::vector<Location> moves =
      useGnugo ? (gnugo ? gnugo->topMoves(goban.isBlacksTurn(), nullptr) : std::vector<Location>())
               : goban.getNotUselessMoves();
  if ((int)moves.size() > maxCandidates)
    moves.resize(std::max(0, maxCandidates));
  return moves;
}

double MinimaxPlayer::negamax(const Goban& position, int d, double alpha, double beta, Location& bestMove)
{
  plyBudget = timeBudget;
  return searchCandidates(position, candidateMoves(position), d, alpha, beta, bestMove);
}

double MinimaxPlayer::searchCandidates(const Goban& position, const std::vector<Location>& candidates, int d,
                                       double alpha, double beta, Location& bestMove)
{
  bestMove = PASSMOVE;
  const double noValue = std::numeric_limits<double>::quiet_NaN();
  if (!keepValued && pastDeadline())
    return noValue;
  // The last ply (also for a depth below 1, which would otherwise never end).
  if (d <= 1) {
    if (candidates.empty())
      return position.isBlacksTurn() ? position.score() : -position.score();
    if (!evaluator) {
      bestMove = candidates[GoTools::zelkRand((int)candidates.size())];
      return GoTools::zelkRandUniform() - 0.5;
    }
    // The budget is shared by the last-ply positions of the paths above (leafCount of them), and
    // each one's by its candidates.
    const double share = plyBudget / leafCount / double(candidates.size());
    std::vector<double> values;
    values.reserve(candidates.size());
    for (const Location candidate : candidates) {
      // A one-ply pass keeps pace with the wall clock, so that a busy machine, which gives fewer
      // CPU seconds than it passes wall seconds, still values every candidate.
      const double given = onePlyPass ? std::min(share, pacedShare(candidates.size() - values.size())) : share;
      // A one-ply pass answers from the candidates it valued: without a mirror at least the first
      // (with one, GNU Go's first candidate answers when none was valued in time).
      const bool valueAnyway = keepValued && !useGnugo && values.empty();
      if (!valueAnyway && pastDeadline()) {
        if (!keepValued)
          return noValue;
        break;
      }
      values.push_back(valueAnyway ? valueWithoutDeadline(position, candidate, given)
                                   : evaluator->evaluate(position, candidate, given));
      // An evaluation the deadline cut did not have its games: its value is unfinished, and so
      // is the pass, whichever evaluation it was.
      if (!valueAnyway && pastDeadline()) {
        if (!keepValued)
          return noValue;
        values.back() = noValue;
        break;
      }
    }
    // The first of the largest values; a candidate without a value (its games failed) is dropped,
    // and so is one that is no legal move here (a mirror's candidate on a point now taken), so
    // that a pass cut after valuing only such a one has no answer of its own.
    int best = -1;
    for (int i = 0; i < (int)values.size(); i++)
      if (!std::isnan(values[i]) && (best < 0 || values[i] > values[best]) &&
          (candidates[i] == PASSMOVE || position.isLegal(candidates[i])))
        best = i;
    if (best < 0)
      return noValue;
    bestMove = candidates[best];
    return values[best];
  }

  const double n = (double)candidates.size();
  if (n > 0)
    leafCount *= n;
  const bool black = position.isBlacksTurn();
  bool tried = false, valued = false; // a legal candidate was searched; one of them had a value
  for (const Location candidate : candidates) {
    Goban child(position);
    if (!child.isLegal(candidate))
      continue;
    child.playMoveOnGoban(candidate);
    if (gnugo)
      gnugo->playMove(black, candidate);
    Location childBest = PASSMOVE;
    const double value = -searchCandidates(child, candidateMoves(child), d - 1, -beta, -alpha, childBest);
    if (gnugo)
      gnugo->undo();
    if (stopped)
      break;
    tried = true;
    if (std::isnan(value))
      continue;
    valued = true;
    if (value > alpha) {
      bestMove = candidate;
      alpha = value;
    }
    if (value > beta) {
      bestMove = candidate;
      if (n > 0)
        leafCount /= n;
      return value;
    }
  }
  if (n > 0)
    leafCount /= n;
  if (stopped)
    return noValue;
  return tried && !valued ? noValue : alpha;
}

// ===== GNU Go answer file ============================================================================

void MinimaxPlayer::writeGobanKeyAndMove(const Goban& goban, Location move, FILE* file)
{
  OpeningDatabaseRecords::writeKeyAndMove(file, goban.getGobanKey(), move);
}

bool MinimaxPlayer::generateGnugoAnswers(int boardSize, const std::string& fileName, int depthIn, bool useGnugoIn)
{
  // Written beside the file and put in place once whole: a run stopped before keeps the old file.
  ReplacingFile output(fileName);
  FILE* file = output.get();
  auto cannotWrite = [&fileName] {
    std::fprintf(stderr, "zelk: experiment mode generateOpening: %s cannot be written (%s)\n", fileName.c_str(),
                 std::strerror(errno));
    return false;
  };
  if (!file)
    return cannotWrite();
  GTPGoPlayer answerer("gnugo", "");
  answerer.setVerbose(false);
  answerer.setBoardSize(boardSize);
  MinimaxPlayer local(nullptr, depthIn, 10000, false, useGnugoIn);
  std::fprintf(file, "%i\n", boardSize);

  // Positions where GNU Go moves first.
  const Goban empty(boardSize, boardSize);
  local.leafCount = 1;
  local.tries = 0;
  local.setGoban(empty, -1);
  local.recordGTPAnswers(empty, file, answerer, depthIn);

  // Positions where GNU Go answers a first move.
  const std::vector<Location> firstMoves = local.candidateMoves(empty);
  local.tries = 0;
  for (const Location first : firstMoves) {
    if (!empty.isLegal(first))
      continue;
    answerer.playMove(empty.isBlacksTurn(), first);
    Goban after(empty);
    after.playMoveOnGoban(first);
    local.leafCount = (double)firstMoves.size();
    local.recordGTPAnswers(after, file, answerer, depthIn - 1);
    answerer.undo();
  }
  return output.commit() || cannotWrite();
}

void MinimaxPlayer::recordGTPAnswers(const Goban& position, FILE* file, GTPGoPlayer& answerer, int d)
{
  if (d < 1) {
    tries++;
    if (tries % 10 == 0)
      GoTools::print("tries = %i / %.0f\n", tries, leafCount);
    return;
  }
  Goban afterAnswer(position);
  const Location answer = answerer.playOneMove(-1, afterAnswer, 10.0);
  if (answer < 0)
    return; // the engine has failed: nothing more to record
  writeGobanKeyAndMove(position, answer, file);

  const std::vector<Location> candidates = candidateMoves(afterAnswer);
  const double n = (double)candidates.size();
  if (n > 0)
    leafCount *= n;
  for (const Location candidate : candidates) {
    Goban next(afterAnswer);
    if (!next.isLegal(candidate))
      continue;
    next.playMoveOnGoban(candidate);
    answerer.playMove(afterAnswer.isBlacksTurn(), candidate);
    recordGTPAnswers(next, file, answerer, d - 1);
    answerer.undo();
  }
  if (n > 0)
    leafCount /= n;
  answerer.undo();
}

} // namespace Zelk
