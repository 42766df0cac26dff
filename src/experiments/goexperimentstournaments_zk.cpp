// The tournament modes: an all-play-all tournament between the player kinds of the command line,
// several in a row, and the described players against GNU Go; the tables on screen, the result
// file "outputZelk<description><suffix>" and the SGF records.
#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/resultfile_zk.h"
#include "experiments/results_zk.h"
#include "experiments/tournament_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/goplayerfactory_zk.h"

namespace Zelk {

namespace {

// The factories of a mode, released when the mode ends (the tournament keeps its own clones).
struct Factories
{
  std::vector<GoPlayerFactory*> factories; // owned
  std::vector<double> times;               // seconds per move of each player
  std::vector<std::string> names;          // display names of the described players

  ~Factories()
  {
    for (GoPlayerFactory* factory : factories)
      delete factory;
  }
  // Builds every kind; false (after the refusal) when one cannot be built.
  bool build(const char* mode, int argc, char** argv, const std::vector<std::string>& kinds, double time)
  {
    for (const std::string& kind : kinds) {
      std::string name;
      GoPlayerFactory* factory = ExperimentPlayers::buildFactory(mode, argc, argv, kind, name);
      if (!factory)
        return false;
      add(factory, time);
      names.push_back(name);
    }
    return true;
  }
  void add(GoPlayerFactory* factory, double time)
  {
    factories.push_back(factory);
    times.push_back(time);
  }
};

// The mode a tournament runs in and, for one of a series, its place there: what its refusals name.
struct Place
{
  const char* mode;   // the mode word
  std::string suffix; // of the tournament's files
  int number = 0;     // in the series, from 0
  int count = 0;      // tournaments of the series; 0 for a tournament alone

  // Refuses cause as mode's (false); in a series, as the cause of this tournament, followed by how
  // many later ones are not played.
  bool refuse(const std::string& cause) const
  {
    if (count == 0)
      return ExperimentModes::refuse(mode, cause);
    std::string text = "tournament " + suffix + " (" + std::to_string(number + 1) + " of " + std::to_string(count) +
                       "): " + cause;
    if (const int later = count - number - 1; later > 0)
      text += "; " + std::to_string(later) + (later == 1 ? " later tournament is" : " later tournaments are") +
              " not played";
    return ExperimentModes::refuse(mode, text);
  }
};

// Whether a size x size board takes that handicap (0: none); else a refusal of place.
bool handicapFits(const Place& place, int size, int stones)
{
  Goban board(size, size);
  if (stones == 0 || board.setHandicap(stones))
    return true;
  return place.refuse("option nbHandicapStones: a " + std::to_string(size) + "x" + std::to_string(size) +
                      " board takes no handicap of " + std::to_string(stones) + " stones");
}

// Whether nbRuns repetitions play a game; else a refusal of place (a tournament of no game has no
// result to report).
bool repetitionsPlay(const Place& place, int nbRuns)
{
  return nbRuns >= 1 || place.refuse("option nbRuns: must be at least 1 (repetitions of the schedule)");
}

// "_<name>" for every name, "_<komi>", "_<time>" (both "%4.2f").
std::string describe(const std::vector<std::string>& names, double komi, double time)
{
  std::string text;
  for (const std::string& name : names)
    text += "_" + name;
  return text + "_" + GoTools::toString(komi, true) + "_" + GoTools::toString(time, true);
}

// Runs tournament, prints the tables and the summary, writes the result file whole and prints the
// CPU time. false when a child engine did not start (no game played) or the shared GNU Go failed
// (the games played are reported). A result file that cannot be written is named in lost.
bool playAndReport(const Place& place, Tournament& tournament, int size, int display, bool saveGames,
                   const std::string& prefix, const std::string& description, std::string& lost)
{
  std::string why;
  if (!tournament.preparePlayers(why))
    return place.refuse(why);
  const Results results = tournament.play(size, display, saveGames, prefix);
  results.print(nullptr, false);
  const std::string summary = results.summaryText();
  GoTools::printText(summary.c_str());

  std::string firstLine;
  GoTools::toString(firstLine, "_%f_%f", results.winRate(0, 1), results.nbGames(0, 1));
  const std::string resultName = "outputZelk" + description + place.suffix;
  if (!ResultFile::write(resultName, description + firstLine + place.suffix + "\n" + results.tablesText() + summary,
                         false))
    lost = "the result file " + resultName + " cannot be written";
  GoTools::print("time taken : %f\n", tournament.getTime());
  if (!tournament.stopCause.empty())
    return place.refuse(tournament.stopCause);
  return true;
}

// Saves every record of tournament when saveGames is set; false, after one refusal naming what was
// lost (the result file in lost, the records that cannot be written), when anything was.
bool saveAndReport(const Place& place, Tournament& tournament, bool saveGames, const std::string& prefix,
                   std::string lost)
{
  if (saveGames)
    if (const std::string records = tournament.saveAllGames(prefix); !records.empty())
      lost += (lost.empty() ? "" : "; ") + records;
  return lost.empty() || place.refuse(lost);
}

// The tournament of the options at place (files named with place.suffix); false after one refusal.
bool playTournamentAt(const Place& place, int argc, char** argv, bool saveGames)
{
  using namespace GoExperiments;
  int gobanSize = 9, nbHandicapStones = 0, displayGames = 1;
  findIntOption(argc, argv, "gobanSize", gobanSize);
  findIntOption(argc, argv, "nbHandicapStones", nbHandicapStones);
  findIntOption(argc, argv, "displayGames", displayGames);
  if (!handicapFits(place, gobanSize, nbHandicapStones))
    return false;
  const std::vector<std::string> kinds =
      ExperimentPlayers::readKinds(argc, argv, {"InnerMCGoPlayer", "InnerMCGoPlayer"});
  double time = 15.0, komi = 7.5, komiDiff = 0.0;
  int nbRuns = 100, nbMovesGnugo = 0;
  findDoubleOption(argc, argv, "time", time);
  findIntOption(argc, argv, "nbRuns", nbRuns);
  findDoubleOption(argc, argv, "komi", komi);
  findDoubleOption(argc, argv, "komiDiff", komiDiff);
  findIntOption(argc, argv, "nbMovesGnugo", nbMovesGnugo);
  if (!repetitionsPlay(place, nbRuns))
    return false;

  Factories players;
  if (!players.build(place.mode, argc, argv, kinds, time))
    return false;
  GoTools::print("players:\n");
  GoTools::printVector(players.names);

  std::string machine;
  double timeDivider = 14.0, maxNbSimulationsPerMove = 0.0, maxBeginning = 0.0;
  int simulationsForTheAllGame = 0, timeManagementMode = 0, numMoveBeginning = 0;
  findStringOption(argc, argv, "machine", machine);
  findDoubleOption(argc, argv, "timeDivider", timeDivider);
  findIntOption(argc, argv, "simulationsForTheAllGame", simulationsForTheAllGame);
  findDoubleOption(argc, argv, "maxNbSimulationsPerMove", maxNbSimulationsPerMove);
  findIntOption(argc, argv, "timeManagementMode", timeManagementMode);
  findDoubleOption(argc, argv, "maxBeginning", maxBeginning);
  findIntOption(argc, argv, "numMoveBeginning", numMoveBeginning);
  if (timeManagementMode < 0 || timeManagementMode > 3)
    return place.refuse("option timeManagementMode: must be from 0 to 3");
  if (maxBeginning < 0)
    maxBeginning = 0.25 * time;

  Tournament tournament(players.factories, nbRuns, komi, komiDiff, players.times);
  tournament.setHandicap(nbHandicapStones);
  tournament.nbMovesGnugo = nbMovesGnugo;
  tournament.timeDivider = timeDivider;
  tournament.timeManagementMode = timeManagementMode;
  tournament.simulationsForTheAllGame = simulationsForTheAllGame;
  tournament.maxNbSimulationsPerMove = maxNbSimulationsPerMove;
  tournament.maxBeginning = maxBeginning;
  tournament.numMoveBeginning = numMoveBeginning;
  // The records of each tournament of a series carry its suffix, so none replaces another's.
  const std::string prefix = machine + place.suffix;
  std::string lost;
  if (!playAndReport(place, tournament, gobanSize, displayGames, saveGames, prefix,
                     describe(players.names, komi, time), lost))
    return false;
  return saveAndReport(place, tournament, saveGames, prefix, lost);
}

} // namespace

bool GoExperiments::playTournament(int argc, char** argv, bool saveGames, std::string suffix)
{
  return playTournamentAt({"playTournament", suffix}, argc, argv, saveGames);
}

bool GoExperiments::playMultipleTournaments(int argc, char** argv)
{
  int nbTournaments = 1, saveGames = 0, srandOnTime = 1;
  findIntOption(argc, argv, "nbTournaments", nbTournaments);
  findIntOption(argc, argv, "saveGames", saveGames);
  findIntOption(argc, argv, "srandOnTime", srandOnTime);
  if (srandOnTime != 0)
    GoTools::srandByTime();
  for (int i = 0; i < nbTournaments; i++)
    if (!playTournamentAt({"playMultipleTournaments", "_" + std::to_string(i), i, nbTournaments}, argc, argv,
                          saveGames != 0))
      return false;
  return true;
}

bool GoExperiments::playAgainstGnugo(int argc, char** argv)
{
  const char* mode = "playAgainstGnugo";
  const Place place{mode, ""};
  double time = 15.0, komi = 7.5;
  int nbRuns = 50, gobanSize = 9, nbHandicapStones = 0, gnugoFirst = 0;
  findDoubleOption(argc, argv, "time", time);
  findIntOption(argc, argv, "nbRuns", nbRuns);
  findDoubleOption(argc, argv, "komi", komi);
  findIntOption(argc, argv, "gobanSize", gobanSize);
  findIntOption(argc, argv, "nbHandicapStones", nbHandicapStones);
  if (!repetitionsPlay(place, nbRuns) || !handicapFits(place, gobanSize, nbHandicapStones))
    return false;
  const std::vector<std::string> kinds = ExperimentPlayers::readKinds(argc, argv, {"InnerMCGoPlayer"});
  findIntOption(argc, argv, "gnugoFirst", gnugoFirst);

  Factories players;
  auto gnugo = std::make_unique<GnuGoPlayerFactory>(false, 0, 8, false);
  if (gnugoFirst != 0)
    players.add(gnugo.release(), time);
  if (!players.build(mode, argc, argv, kinds, time))
    return false;
  if (gnugoFirst == 0) {
    GoTools::print("players (+gnugo):\n");
    GoTools::printVector(players.names);
    players.add(gnugo.release(), time);
  }

  Tournament tournament(players.factories, nbRuns, komi, 0.0, players.times);
  tournament.setHandicap(nbHandicapStones);
  std::string lost;
  if (!playAndReport(place, tournament, gobanSize, 1, true, "", describe(players.names, komi, time), lost))
    return false;
  return saveAndReport(place, tournament, true, "", lost);
}

} // namespace Zelk
