// GameListReplay: reading the records of a game list and replaying them.
#include "experiments/gamelistreplay_zk.h"

#include <cstdio>
#include <sstream>

#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

GameListReplay::GameListReplay(const std::string& listName, const char* modeWord)
    : listName(listName), modeWord(modeWord)
{
  // A FIFO or a directory is no list: left closed, like a missing one.
  std::string text;
  opened = FileAccess::readWhole(listName, text);
  // A list saved by an editor that marks its text as UTF-8 begins with the mark: not part of a name.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);
  // Lines end with LF, CR LF or a lone CR.
  for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos; at++)
    text[at] = '\n';
  lines.str(text);
}

void GameListReplay::skip(const std::string& path, const std::string& why)
{
  skipped++;
  if (skipped <= maxNamed)
    std::fprintf(stderr, "zelk: experiment mode %s: the game record %s %s; skipped\n", modeWord,
                 GoTools::nameForMessage(path).c_str(), why.c_str());
  else if (skipped == maxNamed + 1)
    std::fprintf(stderr, "zelk: experiment mode %s: more game records are skipped; only counted from here\n",
                 modeWord);
}

bool GameListReplay::next(int size, GoGame*& game, Goban& start)
{
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string path;
    if (!(words >> path))
      continue;
    linesUsed++;
    std::string why;
    record = std::make_unique<GoGame>(path.c_str(), why);
    // Reading sized the geometry for the record's board.
    if (GobanLocation::height != size || GobanLocation::width != size)
      ExperimentModes::useBoardSize(size);
    if (!record->isWhole()) {
      // why: "cannot be opened", "is not a game record (...)", or "line 3: cut short inside a node"
      skip(path, why.rfind("line ", 0) == 0 ? "is not whole (" + why + ")" : why);
      continue;
    }
    if (record->getBoardSize() != size) {
      skip(path, "is of size " + std::to_string(record->getBoardSize()) + ", not " + std::to_string(size) + "x" +
                     std::to_string(size));
      continue;
    }
    game = record.get();
    start = record->gobanAtMove(0);
    gamesRead++;
    return true;
  }
  return false;
}

void GameListReplay::printSummary() const
{
  GoTools::print("game records: %i read whole, %i skipped\n", gamesRead, skipped);
}

std::string GameListReplay::noneReadWhole() const
{
  if (gamesRead > 0)
    return "";
  if (linesUsed == 0)
    return "the game list " + listName + " names no game record";
  return "no game record of the list " + listName + " reads whole (" + std::to_string(skipped) + " skipped)";
}

int GameListReplay::replay(const GoGame& game, Goban& board, int lastIndex, const BeforeMove& beforeMove)
{
  int played = 0;
  for (int i = 0; i < game.size() && i <= lastIndex; i++) {
    const Location move = game.move(i);
    if (!game.applySetupBefore(i, board) || !board.isLegal(move) || !beforeMove(board, move))
      break;
    board.playMoveOnGoban(move);
    played++;
  }
  return played;
}

} // namespace Zelk
