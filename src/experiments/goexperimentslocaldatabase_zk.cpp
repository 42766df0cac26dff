// Teaching the corner store from a game list, and the games it plays on its own.
#include <memory>
#include <string>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/gamelistreplay_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "players/gogame_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"

namespace Zelk::GoExperiments {

namespace {

const int localGamesShown = 3;

const char* const generateWord = "generateLocalDatabase";

// Saves database to fileName; false after the refusal naming the file.
bool saveOrRefuse(const LocalPatternsDatabase& database, const char* fileName)
{
  std::string why;
  return database.saveToFile(fileName, &why) || ExperimentModes::refuse(generateWord, why);
}

} // namespace

bool showLocalDatabaseGames(const char* fileName)
{
  std::string why;
  std::unique_ptr<LocalPatternsDatabase> database(LocalPatternsDatabase::loadFromFile(fileName, &why));
  if (!database) {
    std::fprintf(stderr, "zelk: %s; no game shown\n", why.c_str());
    return false;
  }
  ExperimentModes::useBoardSize(19);
  for (int game = 0; game < localGamesShown; game++) {
    Goban board(19, 19);
    // Every move fills a point: a game ends long before twice the board's points.
    for (int step = 0; step < 2 * 19 * 19; step++) {
      std::vector<double> weights;
      const std::vector<int> moves = database->getAllMovesInPosition(board, weights);
      if (moves.empty())
        break;
      GoTools::printVector(moves);
      const Location move = moves[GoTools::zelkRand(int(moves.size()))];
      // A corner's move may be illegal here (a suicide or a ko that the record's game did not have).
      if (!board.isLegal(move)) {
        GoTools::print("illegal move %i, the game ends\n", move);
        break;
      }
      board.playMoveOnGoban(move);
      board.textModeShowGoban(move);
    }
  }
  return true;
}

bool generateLocalDatabase(int& argc, char**& argv)
{
  int onlyPlay = 0, moveNumber = 40, cornerSize = 7;
  std::string fileList = "allFiles";
  findIntOption(argc, argv, "onlyPlay", onlyPlay);
  findStringOption(argc, argv, "fileList", fileList);
  findIntOption(argc, argv, "moveNumber", moveNumber);
  findIntOption(argc, argv, "cornerSize", cornerSize);
  if (onlyPlay == 0) {
    if (cornerSize < 1 || cornerSize > 19)
      return ExperimentModes::refuse(generateWord, "option cornerSize: must be from 1 to 19");
    GameListReplay list(fileList, generateWord);
    if (!list.isOpen())
      return ExperimentModes::refuse(generateWord, "the game list " + fileList + " cannot be opened");
    LocalPatternsDatabase database(19, cornerSize);
    const int lastIndex = GameListReplay::lastIndexAfter(moveNumber);
    GoGame* game = nullptr;
    Goban board(19, 19);
    while (list.next(19, game, board)) {
      GameListReplay::replay(*game, board, lastIndex, [&](const Goban& position, Location move) {
        database.addMoveInPosition(position, move, 1.0);
        return true;
      });
      const int gamesBefore = list.gamesRead - 1;
      if (gamesBefore % 2000 == 0) {
        GoTools::print("count %i\n", gamesBefore);
        if (!saveOrRefuse(database, "t2"))
          return false;
      }
    }
    list.printSummary();
    // An empty store must not replace the one on disk.
    if (const std::string why = list.noneReadWhole(); !why.empty())
      return ExperimentModes::refuse(generateWord, why + "; t2 is left as it is");
    if (!saveOrRefuse(database, "t2"))
      return false;
  }
  return showLocalDatabaseGames("t2");
}

} // namespace Zelk::GoExperiments
