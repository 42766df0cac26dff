// The learning player's experiment modes: examples from random playouts of a stored position,
// from self-play against a playout policy and from recorded games, and the 3x3 pattern
// statistics of recorded games.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/gamelistreplay_zk.h"
#include "experiments/geneticprogrammingmatches_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "otherplayers/dontdisplayguard_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/learningsimulationplayer_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/gogame_zk.h"
#include "players/openingdatabase_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

namespace {

// The mode words of the dispatcher's rows, for the refusals.
const char* const playoutsWord = "generateLearningSimulationPlayer";
// The mode word for the refusals of the self-play, recorded-game and pattern modes;
// learnFromPlayouts refuses under playoutsWord directly.
const char* const playerWord = "generateLearningPlayer";

bool refuse(const std::string& reason) { return ExperimentModes::refuse(playerWord, reason); }

// The ARFF form for a name of at least 6 characters ending in ".arff", else the names/data pair.
bool isArffName(const std::string& name)
{
  // The bare extension is not enough: "a.arff" (6 characters) is ARFF, but ".arff" alone (5) is
  // taken as a names/data base name.
  return name.size() >= 6 && name.compare(name.size() - 5, 5, ".arff") == 0;
}

// The examples of one run (or game) and where they go.
struct Examples
{
  // Each position vector runs parallel to its move vector: positives[i] is the board that
  // positiveMoves[i] was chosen on, and likewise for the negatives.
  std::vector<Goban> positives, negatives;     // the position of each example
  std::vector<int> positiveMoves, negativeMoves;
};

// The file the examples go to: the ARFF file, or the data file beside the names file.
std::string dataFileOf(const std::string& name) { return isArffName(name) ? name : name + ".data"; }

// Writes a run's examples: the positives (value 1), then unless typeOfRepresentation is 2 the
// negatives (value 0). The first write of the mode starts the output afresh unless cont. What was
// written is put in place at regular points (a stretch of examples at least as long as the file
// was, or a minute), at finish(), and on a first stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
// which then ends the process: a run stopped or failing loses at most its last stretch.
class ExampleWriter
{
public:
  // The player is held by reference, so it must outlive the writer; cont only decides how the
  // first stretch starts, and finish() later sets it.
  ExampleWriter(const LearningSimulationPlayer& player, const std::string& name, bool cont)
      : player(player), name(name), arff(isArffName(name)), cont(cont)
  {
  }
  bool isArff() const { return arff; }

  bool write(const std::vector<Goban>& positions, const std::vector<int>& moves, double value)
  {
    // keep() runs only after a successful add, so a failed add returns false without putting the
    // stretch in place.
    return add(positions, moves, value) && keep();
  }
  bool write(const Examples& e)
  {
    if (!add(e.positives, e.positiveMoves, 1.0))
      return false;
    // Positives go first; with typeOfRepresentation 2 the negatives are dropped, and keep() still
    // runs.
    return (player.typeOfRepresentation == 2 || add(e.negatives, e.negativeMoves, 0.0)) && keep();
  }

  // Puts what was written in place (nothing was written: the files are left alone).
  bool finish()
  {
    // files is null when nothing was added since the last finish(), including when the mode wrote
    // nothing at all.
    if (!files)
      return true;
    // The stretch is reset even when the commit fails, so the next add starts a new ExampleFiles.
    const bool placed = files->commit();
    files.reset();
    // What follows continues what was put in place.
    cont = true;
    return placed;
  }

private:
  // Counted in positions (pendingExamples), not in bytes.
  static constexpr long stretchExamples = 4096;
  static constexpr double stretchSeconds = 60.0;

  bool add(const std::vector<Goban>& positions, const std::vector<int>& moves, double value)
  {
    if (!files) {
      // Created lazily on the first add, so a mode that writes nothing leaves the existing files
      // untouched. The size recorded here is the base that the due test in keep() compares growth
      // against.
      files = std::make_unique<LearningSimulationPlayer::ExampleFiles>(player, name, cont, arff);
      continuedBytes = files->dataBytes();
      stretchStart = std::chrono::steady_clock::now();
      pendingExamples = 0;
    }
    files->add(positions, moves, value);
    pendingExamples += long(positions.size());
    return files->good();
  }

  // At a point between runs: puts the stretch in place when it is due or a stop was asked for,
  // and then ends the process on that stop.
  bool keep()
  {
    const bool stopping = DeferredStop::requested() != 0;
    // Example: a stretch that continues 10000 bytes is due once it holds 4096 positions and the
    // data reaches 20000 bytes, or after 60 seconds whatever its size; with no files open, nothing
    // is due.
    const bool due =
        files && ((pendingExamples >= stretchExamples && files->dataBytes() >= 2 * continuedBytes) ||
                  std::chrono::steady_clock::now() - stretchStart >= std::chrono::duration<double>(stretchSeconds));
    // When the commit fails, keep() returns false at once and stopNow below is never reached.
    if ((stopping || due) && !finish())
      return false;
    if (stopping)
      DeferredStop::stopNow();
    return true;
  }

  const LearningSimulationPlayer& player;
  std::string name;
  bool arff;
  bool cont; // the output continues the existing data file
  std::unique_ptr<LearningSimulationPlayer::ExampleFiles> files; // the stretch being written
  long continuedBytes = 0;  // the data the stretch continues (its file's copy and header)
  long pendingExamples = 0; // positions of the stretch
  std::chrono::steady_clock::time_point stretchStart;
  DeferredStop stops;
};

// Refuses to continue output when its data file ends in a cut record.
bool continuedFileRefused(const std::string& output)
{
  // cutEnd gives a description only when the data file ends in a cut record; refuse returns false,
  // so a nonempty description makes this function return true.
  const std::string cut = FileAccess::cutEnd(dataFileOf(output));
  return !cut.empty() && !refuse(cut + "; nothing appended");
}

// Whether a recorded move counts under onlyNear: next to the last move, which has an empty neighbour.
bool isNearLastMove(const Goban& goban, Location move)
{
  // A last move of 0 makes the move count as not near.
  return goban.lastPlayedMove != 0 && goban.isNeighbourhood(move, goban.lastPlayedMove) &&
         goban.randomEmptyNeighbourOfLastMove() != 0;
}

} // namespace

bool LearningSimulationPlayer::generateLearningValues(int argc, char** argv)
{
  GoTools::print("generateLearningValues\n");
  const int seconds = (int)std::time(nullptr);
  GoTools::print("time %i\n", seconds);
  GoTools::srand(seconds);
  // Representation 0 is used for the playout examples.
  LearningSimulationPlayer player(GoExperiments::intOption(argc, argv, "patternSize", 3), 0);
  return player.learnFromPlayouts(argc, argv);
}

bool LearningSimulationPlayer::generateLearningPlayerValues(int argc, char** argv)
{
  GoTools::print("generateLearningPlayerValues\n");
  const int seconds = (int)std::time(nullptr);
  GoTools::print("time %i\n", seconds);
  GoTools::srand(seconds);
  LearningSimulationPlayer player(GoExperiments::intOption(argc, argv, "patternSize", 3),
                                  GoExperiments::intOption(argc, argv, "typeOfRepresentation", 0));
  // A nonzero proGames sends the mode to the recorded games, where option method then chooses
  // examples or pattern statistics.
  if (GoExperiments::intOption(argc, argv, "proGames", 0) != 0)
    return player.generateLearningPlayerProM(argc, argv);
  return player.learnFromSelfPlay(argc, argv);
}

bool LearningSimulationPlayer::generateLearningPlayerProM(int argc, char** argv)
{
  const int method = GoExperiments::intOption(argc, argv, "method", 0);
  if (method == 0)
    return learnFromProGames(argc, argv);
  if (method == 1)
    return learnPatternsFromProGames(argc, argv);
  // Any method other than 0 or 1 is refused before a file is read.
  return refuse("option method: must be 0 (examples) or 1 (pattern statistics)");
}

bool LearningSimulationPlayer::learnFromPlayouts(int argc, char** argv)
{
  const double komi = GoExperiments::doubleOption(argc, argv, "komi", 7.5);
  const int nbRuns = GoExperiments::intOption(argc, argv, "nbRuns", 10);
  const std::string output = GoExperiments::stringOption(argc, argv, "nameOfLearningOuputFile", "resLearning");
  const std::string positionsFile = GoExperiments::stringOption(argc, argv, "fileName", "resPositions");
  const int randomMode = GoExperiments::intOption(argc, argv, "randomMode", 0);
  // The output form and the fixed 9x9 size are checked before the positions file is read.
  if (const std::string why = settingsError(9, isArffName(output)); !why.empty())
    return ExperimentModes::refuse(playoutsWord, why);
  ExperimentModes::useBoardSize(9);

  Database3 book(9, false);
  std::vector<std::vector<unsigned>> keys;
  std::vector<bool> results;
  // Results are computed only when the book loads; otherwise keys stays empty, and the refusal
  // below covers both a failed load and an empty book.
  if (book.loadFromFile(positionsFile, false))
    results = GeneticProgrammingMatches(251044, 0, 9, false, &book).getResultsOfPositions(keys);
  if (keys.empty())
    return ExperimentModes::refuse(playoutsWord,
                                   "the stored positions " + positionsFile + " cannot be read or hold no position");
  // Only the first stored position and its result are used; every run replays from it.
  const Goban start(keys[0]);
  const bool blackWins = results[0];

  DontDisplayGuard guard;
  GoTools::setDontDisplay(true);
  RandomGoPlayer policyPlayer(randomMode, 7.5), plainPlayer(0, 7.5);
  ExampleWriter writer(*this, output, false);
  for (int run = 0; run < nbRuns; run++) {
    // Example: with nbRuns 10, nbRuns/3 is 3, so runs 0 to 3 (four runs) use the randomMode policy
    // and runs 4 to 9 use policy 0.
    GoPlayer& player = run <= nbRuns / 3 ? (GoPlayer&)policyPlayer : (GoPlayer&)plainPlayer;
    Goban position(start);
    player.setGoban(position, -1);
    std::vector<Goban> positions;
    std::vector<int> moves;
    // Seeding with the start position means a move back to it also ends the playout.
    std::set<std::vector<std::uint32_t>> seen{position.getGobanKey()};
    for (int passes = 0; passes < 2;) {
      // Pushed before the move, so each example pairs a position with the move played from it; the
      // final position is never recorded.
      positions.push_back(position);
      const Location move = player.playOneMove(-1, position, 0.0);
      moves.push_back(move);
      // Only consecutive moves of 0 count; any other move resets the count, and two in a row end
      // the playout.
      passes = move == 0 ? passes + 1 : 0;
      if (!seen.insert(position.getGobanKey()).second)
        break;
    }
    const double score = position.score();
    player.gameFinished(score);
    // The whole run gets one label: 1 when the playout's score above komi agrees with the stored
    // result for the start position, else 0.
    const bool agrees = blackWins == (score > komi);
    if (!writer.write(positions, moves, agrees ? 1.0 : 0.0))
      return false;
  }
  return writer.finish();
}

bool LearningSimulationPlayer::learnFromSelfPlay(int argc, char** argv)
{
  const double komi = GoExperiments::doubleOption(argc, argv, "komi", 7.5);
  const int nbRuns = GoExperiments::intOption(argc, argv, "nbRuns", 10);
  // The machine option is appended to the output name, so different machines write different
  // files.
  const std::string output = GoExperiments::stringOption(argc, argv, "nameOfLearningOuputFile", "resLearning") +
                             GoExperiments::stringOption(argc, argv, "machine", "");
  const int randomModeComp = GoExperiments::intOption(argc, argv, "randomModeComp", 0);
  const std::string playerName = GoExperiments::stringOption(argc, argv, "player", "gnugo");
  const bool cont = GoExperiments::intOption(argc, argv, "cont", 0) != 0;
  const int size = GoExperiments::intOption(argc, argv, "gobanSize", 9);
  const bool onlyNear = GoExperiments::intOption(argc, argv, "onlyNear", 0) != 0;
  if (const std::string why = settingsError(size, isArffName(output)); !why.empty())
    return refuse(why);
  // The size range is checked after settingsError, which gets the size first.
  if (size < 3 || size > 19)
    return refuse("option gobanSize: must be from 3 to 19");
  // A null refusal means the policy can draw the negative moves here.
  if (const char* why = Goban::playoutModeRefusal(randomModeComp))
    return refuse("option randomModeComp: playout policy " + std::to_string(randomModeComp) +
                  " cannot be played here: " + why);
  DontDisplayGuard guard;
  GoTools::setDontDisplay(true);
  ExperimentModes::useBoardSize(size);

  std::unique_ptr<GoPlayer> player;
  if (playerName == "gnugo") {
    auto gnugo = std::make_unique<GTPGoPlayer>("gnugo", "");
    gnugo->setTimeMode(true);
    gnugo->setMoveChoice(1);
    if (!ExperimentPlayers::checkChildStarted(playerWord, *gnugo))
      return false;
    player = std::move(gnugo);
  } else {
    if (const std::string why = GoExperiments::playerConfigurationError(argc, argv); !why.empty())
      return refuse(why);
    if (GoExperiments::isTreeSearchKind(playerName))
      if (const std::string why = SearchSettings::configurationError(); !why.empty())
        return refuse(why);
    std::string label;
    std::unique_ptr<GoPlayerFactory> factory(GoExperiments::createPlayerFactory(argc, argv, playerName, label));
    if (!factory)
      return refuse("option player: '" + playerName + "' is not a player kind");
    // The factory is released at the end of this block; only the player it created is kept. Komi
    // is set only on this path, not for GNU Go.
    player.reset(factory->createPlayer());
    player->setKomi(komi);
  }
  // Non-null only for a tree-search player, which enables the early end on decided positions
  // below.
  InnerMCGoPlayer* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player.get());

  std::unique_ptr<FileLock> lock;
  // A lock is taken only when continuing an existing file; a fresh output is not locked.
  if (cont && !(lock = ExperimentModes::lockForRun(playerWord, "file", output)))
    return false;
  if (cont && continuedFileRefused(output))
    return false;
  ExampleWriter writer(*this, output, cont);
  for (int run = 0; run < nbRuns; run++) {
    Goban position(size, size);
    player->setGoban(position, -1);
    std::set<std::vector<std::uint32_t>> seen{position.getGobanKey()};
    Examples examples;
    for (int passes = 0; passes < 2;) {
      // Copied before the player moves, so both examples describe the position the move was chosen
      // in.
      const Goban recorded(position);
      // The playout policy's move from the same position becomes the negative; it is not compared
      // with the player's move.
      const Location negative = recorded.randomOutOneMove(randomModeComp);
      const Location positive = player->playOneMove(-1, position, 0.0);
      // A negative location means the player gave no move.
      if (positive < 0) {
        const auto* child = dynamic_cast<const GTPGoPlayer*>(player.get());
        // The stretch is put in place before the refusal, so earlier runs are kept; this run's
        // examples are never written.
        const bool kept = writer.finish();
        // A child engine stopped by the same signal as this run is no failure of its own: the run
        // ends by the signal.
        if (DeferredStop::requested() != 0)
          DeferredStop::stopNow();
        return refuse("the player " + playerName + " gave no move in run " + std::to_string(run) +
                      (child ? " (" + child->failureCause() + ")" : std::string()) +
                      (kept ? "; the runs before it are written" : ""));
      }
      // All four vectors grow together, so positives and negatives stay paired one to one.
      if (!onlyNear || isNearLastMove(recorded, positive)) {
        examples.positives.push_back(recorded);
        examples.negatives.push_back(recorded);
        examples.positiveMoves.push_back(positive);
        examples.negativeMoves.push_back(negative);
      }
      if (treeSearch) {
        int nbSimulations = 0;
        const double value = treeSearch->getValueOfPosition(recorded, nbSimulations);
        // Example: a value of 0.85 or 0.15 ends the run; the examples gathered so far are still
        // written below.
        if (value < 0.2 || value > 0.8)
          break;
      }
      // Here, as in learnFromPlayouts, a move of 0 counts as a pass.
      passes = positive == 0 ? passes + 1 : 0;
      if (!seen.insert(position.getGobanKey()).second)
        break;
    }
    if (!writer.write(examples))
      return false;
  }
  return writer.finish();
}

bool LearningSimulationPlayer::learnFromProGames(int argc, char** argv)
{
  const int nbRuns = GoExperiments::intOption(argc, argv, "nbRuns", 10);
  const std::string output = GoExperiments::stringOption(argc, argv, "nameOfLearningOuputFile", "resLearning");
  const int size = GoExperiments::intOption(argc, argv, "gobanSize", 19);
  const bool onlyNear = GoExperiments::intOption(argc, argv, "onlyNear", 1) != 0;
  const bool cont = GoExperiments::intOption(argc, argv, "cont", 0) != 0;
  const std::string listName = GoExperiments::stringOption(argc, argv, "fileList", "allFiles");
  if (size < 3 || size > 19)
    return refuse("option gobanSize: must be from 3 to 19");
  if (const std::string why = settingsError(size, isArffName(output)); !why.empty())
    return refuse(why);
  GameListReplay list(listName, playerWord);
  if (!list.isOpen())
    return refuse("the list of game records " + listName + " cannot be read");
  ExperimentModes::useBoardSize(size);

  std::unique_ptr<FileLock> lock;
  if (cont && !(lock = ExperimentModes::lockForRun(playerWord, "file", output)))
    return false;
  if (cont && continuedFileRefused(output))
    return false;
  ExampleWriter writer(*this, output, cont);
  GoGame* game = nullptr;
  Goban board(size, size);
  // linesUsed counts list lines consumed, so nbRuns caps the lines read; next fills game and
  // board, and run is that line's zero-based index.
  while (list.linesUsed < nbRuns && list.next(size, game, board)) {
    const int run = list.linesUsed - 1;
    Examples examples;
    for (int i = 0; i < game->size(); i++) {
      const Location move = game->move(i);
      // Setup stones are applied before move i; a failed setup or an illegal move ends this game,
      // keeping the examples gathered before it.
      if (!game->applySetupBefore(i, board) || !board.isLegal(move))
        break;
      if (!onlyNear || isNearLastMove(board, move)) {
        examples.positives.push_back(board);
        examples.positiveMoves.push_back(move);
        // Every neighbour move of the last move becomes a negative on the same board, so there can
        // be many negatives per positive.
        for (Location neighbour : board.getNeighbourMovesOfLastMove()) {
          examples.negatives.push_back(board);
          examples.negativeMoves.push_back(neighbour);
        }
      }
      board.playMoveOnGoban(move);
    }
    if (!writer.write(examples))
      return false;
    // Progress is printed at runs 0, 2000, 4000 and so on.
    if (run % 2000 == 0)
      GoTools::print("count %i\n", run);
  }
  list.printSummary();
  // Refused only when nbRuns asked for games and no record was read whole.
  if (const std::string why = list.noneReadWhole(); !why.empty() && nbRuns > 0)
    return refuse(why);
  return writer.finish();
}

bool LearningSimulationPlayer::learnPatternsFromProGames(int argc, char** argv)
{
  const int nbRuns = GoExperiments::intOption(argc, argv, "nbRuns", 10);
  const std::string output = GoExperiments::stringOption(argc, argv, "nameOfLearningOuputFile", "patterns");
  const int size = GoExperiments::intOption(argc, argv, "gobanSize", 19);
  const bool onlyNear = GoExperiments::intOption(argc, argv, "onlyNear", 1) != 0;
  const std::string listName = GoExperiments::stringOption(argc, argv, "fileList", "allFiles");
  if (size < 3 || size > 19)
    return refuse("option gobanSize: must be from 3 to 19");
  GameListReplay list(listName, playerWord);
  if (!list.isOpen())
    return refuse("the list of game records " + listName + " cannot be read");
  ExperimentModes::useBoardSize(size);

  // Both tables restart with a single row of zeros. The references below are taken after the
  // assign, so they stay valid through the loop.
  Goban::nbSeenPattern.assign(1, std::vector<int>(GeneticProgramming::patternTableSize, 0));
  Goban::nbSuccessPattern.assign(1, std::vector<int>(GeneticProgramming::patternTableSize, 0));
  std::vector<int>& seen = Goban::nbSeenPattern[0];
  std::vector<int>& success = Goban::nbSuccessPattern[0];
  int successCount = 0, games = 0;
  GoGame* game = nullptr;
  Goban board(size, size);
  while (list.linesUsed < nbRuns && list.next(size, game, board)) {
    for (int i = 0; i < game->size(); i++) {
      const Location move = game->move(i);
      if (!game->applySetupBefore(i, board) || !board.isLegal(move))
        break;
      // Counts stop at the largest count the statistics file takes back.
      if (!onlyNear || isNearLastMove(board, move)) {
        const int code = board.patternRepresentation(move);
        // A code's seen and success counts rise together and both stop at the cap, so success
        // never exceeds seen.
        if (seen[code] < Goban::maxPatternCount) {
          seen[code]++;
          success[code]++;
        }
        // Counted even when the code's entry is capped, so this total can exceed the table's sums.
        successCount++;
      }
      // Neighbours are counted whatever onlyNear says, and the played move is skipped so it is not
      // seen twice.
      for (Location neighbour : board.getNeighbourMovesOfLastMove()) {
        const int code = board.patternRepresentation(neighbour);
        if (neighbour != move && seen[code] < Goban::maxPatternCount)
          seen[code]++;
      }
      board.playMoveOnGoban(move);
    }
    // The whole tables are rewritten after each game, so the file always holds the totals so far.
    if (!GeneticProgramming::writePatternTables(output.c_str(), Goban::nbSeenPattern, Goban::nbSuccessPattern))
      return refuse("the pattern statistics file " + output + " cannot be written");
    if (games % 2000 == 0)
      GoTools::print("count %i, successCount %i\n", games, successCount);
    // Incremented after the print, so the first progress line shows 0 games.
    games++;
  }
  GoTools::print("count %i, successCount %i\n", games, successCount);
  list.printSummary();
  if (const std::string why = list.noneReadWhole(); !why.empty() && nbRuns > 0)
    return refuse(why);
  return true;
}

} // namespace Zelk
