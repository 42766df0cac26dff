// The game record of GTPEngine: starting, restarting and saving it, and the date text of a game.

#include <cstdio>
#include <ctime>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/gogame_zk.h"
#include "frontend/gtpengine_zk.h"
#include "players/goplayer_zk.h"

namespace Zelk {

void GTPEngine::setRecordGames(bool on)
{
  if (gameSaver) {
    saveGame();
    delete gameSaver;
    gameSaver = nullptr;
  }
  if (on) {
    gameSaver = new GoGame(playerGoban.heightOfGoban);
    gameSaver->setKomi(baseKomi);
    gameSaver->setHandicap(handicapStones);
  }
}

void GTPEngine::restartGameRecord()
{
  if (gameSaver) {
    saveGame();
    delete gameSaver;
  }
  gameSaver = new GoGame(playerGoban.heightOfGoban);
  gameSaver->setKomi(baseKomi);
  gameSaver->setHandicap(handicapStones);
}

void GTPEngine::saveGame()
{
  ZK_ASSERT(gameSaver);
  if (gameSaver->size() == 0)
    return;
  // Only a game that the engine's player resigned is kept; the record knows whether it did.
  if (gameSaver->getResignedColor() == EMPTY)
    return;
  // A game played without clear_board has no date text yet: date it now.
  if (dateText.empty())
    dateText = makeDateText();
  // A second game saved under the same date text gets a numbered name.
  std::string why;
  if (GoTools::writeNewFile("GTPGame_" + dateText, ".sgf", gameSaver->toSGF(""), {}, &why).empty())
    std::fprintf(stderr, "Warning: the game record %s\n", why.c_str());
}

std::string GTPEngine::makeDateText()
{
  std::time_t now = std::time(nullptr);
  std::tm parts;
  gmtime_r(&now, &parts);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y\n", &parts);
  std::string text = buffer;
  for (char& c : text)
    if (c == ' ' || c == '\n')
      c = '_';
  return text;
}

} // namespace Zelk
