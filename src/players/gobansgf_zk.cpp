// Goban::saveSGF: a single position written as a game record whose moves rebuild it.

#include "board/goban_zk.h"
#include "players/gogame_zk.h"

namespace Zelk {

bool Goban::saveSGF(const std::string& fileName, const std::string& gameName, std::string* why) const
{
  GoGame game(heightOfGoban);
  game.setFromGoban(*this);
  return game.saveSGF(fileName, gameName, why);
}

} // namespace Zelk
