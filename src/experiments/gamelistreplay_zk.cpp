// GameListReplay: reading the records of a game list and replaying them.
#include "experiments/gamelistreplay_zk.h"

#include <cstdio>
#include <sstream>

#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/fileaccess_zk.h"

namespace Zelk {

GameListReplay::GameListReplay(const std::string& listName, const char* modeWord)
    : modeWord(modeWord)
{
  // A FIFO or a directory is no list: left closed, like a missing one.
  if (FileAccess::readProblem(listName).empty())
    file.open(listName);
}

bool GameListReplay::next(int size, GoGame*& game, Goban& start)
{
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string path;
    if (!(words >> path))
      continue;
    linesUsed++;
    record = std::make_unique<GoGame>(path.c_str());
    // Reading sized the geometry for the record's board.
    if (GobanLocation::height != size || GobanLocation::width != size)
      ExperimentModes::useBoardSize(size);
    if (!record->isValid()) {
      std::fprintf(stderr, "zelk: experiment mode %s: the game record %s cannot be read; skipped\n", modeWord,
                   path.c_str());
      continue;
    }
    if (record->getBoardSize() != size) {
      std::fprintf(stderr, "zelk: experiment mode %s: the game record %s is of size %i, not %ix%i; skipped\n",
                   modeWord, path.c_str(), record->getBoardSize(), size, size);
      continue;
    }
    game = record.get();
    start = record->gobanAtMove(0);
    gamesRead++;
    return true;
  }
  return false;
}

int GameListReplay::replay(const GoGame& game, Goban& board, int lastIndex, const BeforeMove& beforeMove)
{
  int played = 0;
  for (int i = 0; i < game.size() && i <= lastIndex; i++) {
    const Location move = game.move(i);
    if (!board.isLegal(move) || !beforeMove(board, move))
      break;
    board.playMoveOnGoban(move);
    played++;
  }
  return played;
}

} // namespace Zelk
