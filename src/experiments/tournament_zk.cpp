// Tournament: the all-play-all schedule, one refereed game, and the SGF records of a play.
#include "experiments/tournament_zk.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "board/goban_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "players/gogame_zk.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {

namespace {

// Black's margin as a result word: "B+3.5", "W+0.5", "B+R" for a resignation.
std::string resultWord(double score, double komi)
{
  // A margin of exactly 0 counts for White. Example: score 10, komi 6.5 gives margin 3.5, "B+3.5";
  // score 5, komi 7.5 gives margin -2.5, "W+2.5".
  const double margin = score - komi;
  const char winner = margin > 0 ? 'B' : 'W';
  std::string word;
  if (std::fabs(margin) >= 1000) // resignations score +-1000 (GNU Go) or +-10000 (referee)
    return GoTools::toString(word, "%c+R", winner);
  return GoTools::toString(word, "%c+%g", winner, std::fabs(margin));
}

} // namespace

Tournament::Tournament(const std::vector<GoPlayerFactory*>& factoriesIn, int nbRunsIn, double komiIn,
                       double komiDiffIn, const std::vector<double>& timesPerMoveIn)
    : nbRuns(nbRunsIn), komi(komiIn), komiDiff(komiDiffIn), handicap(0), nbMovesGnugo(0),
      simulationsForTheAllGame(0), timeDivider(14.0), timeManagementMode(0), maxNbSimulationsPerMove(0.0),
      maxBeginning(0.0), numMoveBeginning(0)
{
  // Null factories are skipped and take no player number.
  for (GoPlayerFactory* factory : factoriesIn)
    if (factory)
      factories.push_back(factory->clone());
  // Times are kept only when their count equals the count of factories passed, nulls included.
  if (timesPerMoveIn.size() == factoriesIn.size())
    timesPerMove = timesPerMoveIn;
  else
    timesPerMove.assign(factoriesIn.size(), 0.0);
}

Tournament::~Tournament()
{
  for (GoPlayerFactory* factory : factories)
    delete factory;
  clearGames();
}

// allGames and gameEntries are cleared together, so they keep the same length and order.
void Tournament::clearGames()
{
  for (GoGame* game : allGames)
    delete game;
  allGames.clear();
  gameEntries.clear();
}

bool Tournament::preparePlayers(std::string& why)
{
  // names is sized before any player is made, so even after an early false return its size matches
  // factories and play does not call this again.
  names.assign(factories.size(), "");
  for (size_t k = 0; k < factories.size(); k++) {
    // The player exists only to learn its name and to check that a GTP child starts; unique_ptr
    // deletes it at the end of each pass.
    std::unique_ptr<GoPlayer> player(factories[k]->createPlayer());
    names[k] = player->getName();
    auto* child = dynamic_cast<GTPGoPlayer*>(player.get());
    if (!child)
      continue;
    child->launch();
    if (child->hasFailed()) {
      why = "player " + std::to_string(k) + ": " + ExperimentPlayers::childNotStarted(names[k], child->failureCause());
      return false;
    }
    GoTools::print("Gnugo connected!\n");
  }
  return true;
}

double Tournament::match(GoPlayer* black, GoPlayer* white, int size, double blackTime, double whiteTime,
                         int display, bool komiToPlayers)
{
  ZK_ASSERT(black);
  ZK_ASSERT(white);
  Goban board(size, size);
  if (handicap > 0)
    board.setHandicap(handicap);
  black->setBoardSize(size);
  white->setBoardSize(size);

  MCScoreEvaluator referee(black, white, blackTime, whiteTime, false, false);
  referee.setKomi(komi, komiToPlayers);
  referee.totalNbSimulations = simulationsForTheAllGame;
  referee.budgetDivisor = timeDivider;
  referee.budgetMode = timeManagementMode;
  referee.maxNbSimulations = maxNbSimulationsPerMove;
  referee.startNbSimulations = maxBeginning;
  referee.budgetMoves = numMoveBeginning;

  // When both sides are GTP engines, Black's engine plays the opening, placing moves for both
  // colours.
  GoPlayer* openingEngine = dynamic_cast<GTPGoPlayer*>(black) ? black
                            : dynamic_cast<GTPGoPlayer*>(white) ? white
                                                                : nullptr;
  if (openingEngine) {
    int passes = 0;
    // Stops after nbMovesGnugo moves, after two passes in a row, or at a negative move.
    for (int i = 0; i < nbMovesGnugo && passes < 2; i++) {
      const Location move = openingEngine->playOneMove(-1, board, 0.0);
      if (move < 0)
        break; // the engine failed: the referee leaves the game out
      passes = move == PASSMOVE ? passes + 1 : 0;
    }
  }
  board.textModeShowGoban();

  const size_t before = allGames.size();
  const double score = referee.evaluateByGames(board, 1, display, false, &allGames);
  // The referee adds a record only for a game it scores, so an unchanged count means the game was
  // left out.
  if (allGames.size() == before)
    return std::numeric_limits<double>::quiet_NaN();
  // The schedule fields start at -1; play fills them in for its own games, so a direct call to
  // match stays marked as outside the schedule.
  gameEntries.push_back({-1, -1, -1, allGames.back()->size(), ""});
  return score;
}

void Tournament::reportGame(long long number, long long total, int black, int white, double score, int moves,
                            double seconds) const
{
  const std::string outcome = std::isnan(score) ? "left out (no score)" : resultWord(score, komi);
  std::fprintf(stderr, "game %lld of %lld: Black (%i)%s, White (%i)%s: %s, %i moves, %.1f s\n", number, total, black,
               names[black].c_str(), white, names[white].c_str(), outcome.c_str(), moves, seconds);
  std::fflush(stderr);
}

Results Tournament::play(int size, int display, bool saveGames, std::string prefix)
{
  clearGames();
  stopCause.clear();
  if (names.size() != factories.size()) {
    std::string ignored; // a child that does not start has its games left out
    preparePlayers(ignored);
  }
  timer = CPUTimer();
  Results results(names, komi);
  const int nbPlayers = (int)factories.size();
  // Example: 3 players give 6 games per repetition in even games (each ordered pair), 3 with a
  // handicap (each pair once).
  const int perRepetition = handicap > 0 ? nbPlayers * (nbPlayers - 1) / 2 : nbPlayers * (nbPlayers - 1);
  const long long total = nbRuns > 0 ? (long long)nbRuns * perRepetition : 0;
  GoPlayer* sharedGnugo = nullptr;
  long long number = 0;
  for (int r = 0; r < nbRuns && stopCause.empty(); r++)
    for (int k = 0; k < nbPlayers && stopCause.empty(); k++)
      for (int l = 0; l < nbPlayers && stopCause.empty(); l++) {
        // With a handicap only k < l is played, so the lower number is always Black.
        if (l == k || (handicap > 0 && k > l))
          continue;
        GoPlayer* players[2];
        const int numbers[2] = {k, l};
        for (int side = 0; side < 2; side++) {
          GoPlayerFactory* factory = factories[numbers[side]];
          // Every GNU Go factory gets the same player, created on first use and kept across all
          // games of the play.
          if (dynamic_cast<GnuGoPlayerFactory*>(factory)) {
            if (!sharedGnugo)
              sharedGnugo = factory->createPlayer();
            players[side] = sharedGnugo;
          } else {
            players[side] = factory->createPlayer();
          }
        }
        GoPlayer* black = players[0];
        GoPlayer* white = players[1];
        // Only tree-search players see the shifted komi. Example: komi 7.5 and komiDiff 1 give
        // Black 8.5 and White 6.5.
        black->setKomi(dynamic_cast<InnerMCGoPlayer*>(black) ? komi + komiDiff : komi);
        white->setKomi(dynamic_cast<InnerMCGoPlayer*>(white) ? komi - komiDiff : komi);

        const double started = GoTools::wallClockSeconds();
        const double score = match(black, white, size, timesPerMove[k], timesPerMove[l], display, false);
        const int moves = std::isnan(score) ? 0 : gameEntries.back().moves;
        reportGame(++number, total, k, l, score, moves, GoTools::wallClockSeconds() - started);

        // Players made for this game are deleted; the shared GNU Go player lives until the
        // schedule ends.
        for (GoPlayer* player : {black, white})
          if (player != sharedGnugo)
            delete player;
        // A failed child stays failed: every later game with it would be left out too.
        if (auto* child = dynamic_cast<GTPGoPlayer*>(sharedGnugo); child && child->hasFailed())
          GoTools::toString(stopCause, "GNU Go failed in game %lld of %lld (%s); the later games are not played",
                            number, total, child->failureCause().c_str());
        // A left-out game has already been reported but has no record, so it gets no schedule
        // fields, table entry or file.
        if (std::isnan(score))
          continue;
        // These fill the entry that match pushed for this game's record.
        gameEntries.back().black = k;
        gameEntries.back().white = l;
        gameEntries.back().repetition = r;
        results.addResult(k, l, score);
        if (display >= 0)
          results.print(nullptr, false);
        if (saveGames)
          saveGame(k, l, r, prefix);
      }
  // The shared player is deleted once, after every game that used it.
  delete sharedGnugo;
  timer.pause();
  return results;
}

bool Tournament::saveGame(int i, int j, int index, std::string prefix, std::string* why)
{
  for (size_t g = 0; g < gameEntries.size(); g++) {
    GameEntry& entry = gameEntries[g];
    // Entries are matched by Black, White and repetition; the record has the same index in
    // allGames.
    if (entry.black != i || entry.white != j || entry.repetition != index)
      continue;
    if (!entry.fileName.empty())
      return true; // written whole once: never again
    GoGame* record = allGames[g];
    record->setKomi(komi);
    // Example: players "A" and "B", repetition 0 and prefix "x" give "A_VS_B_<result>_<time
    // A>__<time B>_0_x".
    const std::string base = names[i] + "_VS_" + names[j] + "_" + GoTools::toString(record->getResult(), false) +
                             "_" + GoTools::toString(timesPerMove[i], false) + "__" +
                             GoTools::toString(timesPerMove[j], false) + "_" + GoTools::toString(index) + "_" + prefix;
    // A record never replaces another one, of this play, already on disk or of another run
    // writing beside this one: its name is claimed by the whole file taking it.
    std::string refused;
    entry.fileName = GoTools::writeNewFile(
        base, ".sgf", record->toSGF(""),
        [this](const std::string& name) {
          // A name already taken by any entry of this play counts as claimed, even when that file
          // is not yet on disk.
          for (const GameEntry& other : gameEntries)
            if (other.fileName == name)
              return true;
          return false;
        },
        &refused);
    if (!entry.fileName.empty())
      return true;
    if (why)
      *why = refused;
    else
      std::fprintf(stderr, "Warning: the game record %s\n", refused.c_str());
    return false;
  }
  // No entry matches (not played, or left out), so there is nothing to write and the call
  // succeeds.
  return true;
}

std::string Tournament::saveAllGames(std::string prefix)
{
  int saved = 0, lost = 0;
  std::string firstCause;
  for (const GameEntry& entry : gameEntries) {
    if (entry.black < 0) // a record of a match outside play has no place in the schedule
      continue;
    std::string why;
    if (saveGame(entry.black, entry.white, entry.repetition, prefix, &why)) {
      saved++;
      continue;
    }
    // Only the first failure's cause is kept; later ones are only counted.
    if (lost++ == 0)
      firstCause = why;
  }
  if (lost == 0)
    return "";
  // Example: 2 failures out of 10 records give "2 of 10 game records cannot be written (<first
  // cause>)".
  return std::to_string(lost) + " of " + std::to_string(saved + lost) + " game records cannot be written (" +
         firstCause + ")";
}

} // namespace Zelk
