// The position-value modes: random games written position by position to a learning-values file,
// positions of GNU Go games that two referees find decided, and every position of tree-search
// self-play games with the player's winning probability, both stored as opening books.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {

namespace {

using SeenKeys = std::set<std::vector<std::uint32_t>>;

// Adds the key of board to seen; true when it was already there (a repeated position).
bool repeats(SeenKeys& seen, const Goban& board)
{
  return !seen.insert(board.getGobanKey()).second;
}

// A new book of size x size, with fileName's records when load is set and the file exists; null,
// after a refusal of mode, when the file exists but is not read whole (the run would write the
// part read over it).
std::unique_ptr<Database3> openBook(const char* mode, int size, const std::string& fileName, bool load)
{
  auto book = std::make_unique<Database3>(size, false);
  if (!load)
    return book;
  if (FileAccess::readProblem(fileName) == "cannot be opened")
    return book;
  OpeningFileReport report;
  if (!book->loadFromFile(fileName, false, false, &report)) {
    ExperimentModes::refuse(mode, report.describe(fileName) + "; move it away or give --continueOpening 0");
    return nullptr;
  }
  return book;
}

// Writes book over fileName after a game; false, after a refusal of mode, when a book holding
// positions cannot be written (an empty one is only reported).
bool saveBook(const char* mode, const Database3& book, const std::string& fileName)
{
  if (book.saveToFile(fileName.c_str(), true) || book.nbGobans == 0)
    return true;
  return ExperimentModes::refuse(mode, "cannot write " + fileName + " (" + std::strerror(errno) + ")");
}

// The tree-search player of the builder's "InnerMCGoPlayer" kind with komi; null after a refusal.
std::unique_ptr<InnerMCGoPlayer> buildTreeSearchPlayer(const char* mode, int argc, char** argv, double komi)
{
  std::unique_ptr<InnerMCGoPlayer> player = ExperimentPlayers::buildSearchPlayer(mode, argc, argv);
  if (player)
    player->setKomi(komi);
  return player;
}

// Liberties of the string at stone, from whichever string engine the board keeps.
int libertiesAt(const Goban& goban, Location stone)
{
  if (!goban.isStringInformationOn)
    return goban.cfgLibertiesAt(stone);
  const StringInformation& strings = goban.stringInformation;
  return strings.stringLiberty[strings.stringNumber[stone]];
}

} // namespace

bool GoExperiments::saveLearningResults(std::FILE* file, const Goban& goban, double value)
{
  const StoneColor toMove = goban.isBlacksTurn() ? BLACK : WHITE;
  std::fprintf(file, "%f ", value);
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location point = goban.indexOnArray(row, column);
      const StoneColor stone = goban.getStateAt(point);
      int code = 0;
      if (stone == BLACK || stone == WHITE)
        code = stone == toMove ? libertiesAt(goban, point) : -libertiesAt(goban, point);
      std::fprintf(file, "%i ", code);
    }
  std::fprintf(file, "\n");
  return !std::ferror(file);
}

bool GoExperiments::generateLearningValues(int argc, char** argv)
{
  GoTools::print("generateLearningValues\n");
  GoTools::print("time %i\n", int(std::time(nullptr)));
  GoTools::srandByTime();
  int nbRuns = 10;
  std::string fileName = "resLearning";
  findIntOption(argc, argv, "nbRuns", nbRuns);
  findStringOption(argc, argv, "nameOfLearningOuputFile", fileName);

  ExperimentModes::useBoardSize(9);
  RandomGoPlayer player(1, 7.5);
  // Written beside the file and put in place at the end: a run stopped before keeps the old file.
  ReplacingFile file(fileName);
  auto cannotWrite = [&] {
    return ExperimentModes::refuse("generateLearningValues", "the learning-values file " + fileName +
                                                                 " cannot be written (" + std::strerror(errno) + ")");
  };
  if (!file.good())
    return cannotWrite();
  for (int r = 0; r < nbRuns; r++) {
    Goban board(9, 9);
    player.setGoban(board, -1);
    std::vector<Goban> positions;
    SeenKeys seen;
    for (int passes = 0; passes < 2;) {
      positions.push_back(board);
      const Location move = player.playOneMove(-1, board, 0.0);
      passes = move == PASSMOVE ? passes + 1 : 0;
      if (repeats(seen, board))
        passes = 2;
    }
    const double score = board.score();
    player.gameFinished(score);
    double value = score;
    for (const Goban& position : positions) {
      if (!saveLearningResults(file.get(), position, value))
        return cannotWrite();
      value = -value;
    }
  }
  if (nbRuns <= 0)
    return true; // nothing to write: the file is left as it was
  return file.commit() || cannotWrite();
}

bool GoExperiments::generatePositionValues(int argc, char** argv)
{
  const char* mode = "generatePositionValues";
  GoTools::print("generatePositionValues\n");
  GoTools::srandByTime();
  double komi = 7.5;
  int nbRuns = 10, nbSimulations = 3, displayGames = 0, continueOpening = 1;
  std::string fileName = "resPositions";
  findDoubleOption(argc, argv, "komi", komi);
  findIntOption(argc, argv, "nbRuns", nbRuns);
  findIntOption(argc, argv, "nbSimulations", nbSimulations);
  findStringOption(argc, argv, "fileName", fileName);
  findIntOption(argc, argv, "displayGames", displayGames);
  findIntOption(argc, argv, "continueOpening", continueOpening);
  GoTools::setDontDisplay(true);
  ExperimentModes::useBoardSize(9);
  std::unique_ptr<FileLock> lock;
  if (!(lock = ExperimentModes::lockForRun(mode, "book", fileName)))
    return false;
  std::unique_ptr<Database3> book = openBook(mode, 9, fileName, continueOpening != 0);
  if (!book)
    return false;

  auto reference = std::make_unique<GTPGoPlayer>("gnugo", "");
  reference->setVerbose(false);
  reference->setTimeMode(true);
  reference->setMoveChoice(2);
  std::unique_ptr<GoPlayer> searcher = buildTreeSearchPlayer(mode, argc, argv, komi);
  if (!searcher)
    return false;
  GTPGoPlayer engine("gnugo", "");
  engine.setVerbose(false);
  engine.setTimeMode(false);
  engine.setMoveChoice(1);
  if (!ExperimentPlayers::checkChildStarted(mode, *reference) || !ExperimentPlayers::checkChildStarted(mode, engine))
    return false;
  engine.setKomi(komi);

  // Each referee plays both colours with its one player, which it owns.
  MCScoreEvaluator byEngine(reference.get(), reference.get(), 0.0, 0.0, true, true);
  reference.release();
  byEngine.setKomi(komi, true);
  MCScoreEvaluator bySearch(searcher.get(), searcher.get(), 0.0, 0.0, true, true);
  searcher.release();
  bySearch.setKomi(komi, true);

  const double decided = 0.00001;
  for (int r = 0; r < nbRuns; r++) {
    Goban board(9, 9);
    engine.setGoban(board, -1);
    SeenKeys seen;
    for (int moves = 0, passes = 0; passes <= 1; moves++) {
      if (moves > 17) {
        const double first = byEngine.evaluateByGames(board, nbSimulations, 0, true, nullptr);
        if (first < decided || first > 1 - decided) {
          const double second = bySearch.evaluateByGames(board, nbSimulations, 0, true, nullptr);
          if (second < decided || second > 1 - decided) {
            const bool whiteWins = second < decided;
            GoTools::print(whiteWins ? "recording this position winning for white\n"
                                     : "recording this position winning for black\n");
            board.textModeShowGoban();
            book->addValues(board, whiteWins ? 60 : 50, 100, 100, false, false);
            break;
          }
        }
      }
      const Location move = engine.playOneMove(-1, board, 0.0);
      if (move < 0)
        break; // GNU Go failed (reported): the game ends here
      if (displayGames != 0)
        board.textModeShowGoban(move);
      passes = move == PASSMOVE ? passes + 1 : 0;
      if (repeats(seen, board))
        passes = 2;
    }
    if (!saveBook(mode, *book, fileName))
      return false;
    if (engine.hasFailed())
      return ExperimentModes::refuse(mode, "GNU Go stopped answering; the games so far are in " + fileName);
  }
  return true;
}

bool GoExperiments::generateAllPositionValues(int argc, char** argv)
{
  const char* mode = "generateAllPositionValues";
  GoTools::print("generateAllPositionValues\n");
  GoTools::srandByTime();
  double komi = 7.5, lambda = 0.5;
  int nbRuns = 10, displayGames = 0, gobanSize = 9, exportOnly = 0, continueOpening = 1;
  std::string fileName = "resAllPositions";
  findDoubleOption(argc, argv, "komi", komi);
  findIntOption(argc, argv, "nbRuns", nbRuns);
  findStringOption(argc, argv, "fileName", fileName);
  findIntOption(argc, argv, "displayGames", displayGames);
  findIntOption(argc, argv, "gobanSize", gobanSize);
  findIntOption(argc, argv, "export", exportOnly);
  findDoubleOption(argc, argv, "lambda", lambda);
  std::string exportFile = fileName;
  findStringOption(argc, argv, "exportFile", exportFile);
  findIntOption(argc, argv, "continueOpening", continueOpening);

  if (!ExperimentModes::useBoardSizeOption(mode, gobanSize, 1))
    return false;
  std::unique_ptr<FileLock> lock;
  if (exportOnly == 0 && !(lock = ExperimentModes::lockForRun(mode, "book", fileName)))
    return false;
  std::unique_ptr<Database3> book = openBook(mode, gobanSize, fileName, continueOpening != 0 || exportOnly != 0);
  if (!book)
    return false;
  if (exportOnly != 0) {
    std::string why;
    return book->saveToSGF(exportFile.c_str(), lambda, why) || ExperimentModes::refuse(mode, why);
  }
  GoTools::setDontDisplay(true);
  std::unique_ptr<InnerMCGoPlayer> player = buildTreeSearchPlayer(mode, argc, argv, komi);
  if (!player)
    return false;
  InnerMCGoPlayer* searcher = player.get();

  for (int r = 0; r < nbRuns; r++) {
    Goban board(gobanSize, gobanSize);
    searcher->setGoban(board, -1);
    SeenKeys seen;
    for (;;) {
      const Location move = searcher->generateOneMove(board, 0.0);
      int simulations = 0;
      const double value = searcher->getValueOfPosition(board, simulations);
      if (value < 0.1 || value > 0.9 || move == PASSMOVE)
        break;
      GoTools::print("recording this position with %g for black\n", value);
      board.textModeShowGoban();
      const int wins = int(1000 * value);
      book->addValues(board, move, wins, 1000 - wins, false, false);
      board.playMoveOnGoban(move);
      if (displayGames != 0)
        board.textModeShowGoban(move);
      if (repeats(seen, board))
        break;
    }
    if (!saveBook(mode, *book, fileName))
      return false;
  }
  return true;
}

} // namespace Zelk
