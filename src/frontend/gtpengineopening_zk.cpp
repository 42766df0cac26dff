// Opening generation through GTP: "play" commands collect candidate moves of one position, which
// are appended to an opening book file as good or bad moves.

#include <cstdlib>

#include "foundations/gotools_zk.h"
#include "frontend/gtpengine_zk.h"

namespace Zelk {

// std::atoi gives 0 for text that is not a number, so such a word selects mode 0. A new mode also
// ends generation without saving, and tmpMoves is left as it was.
void GTPEngine::setMode(const GTPCommand& command)
{
  if (command.words.size() < 2) {
    reply("syntax error", false);
    return;
  }
  int mode = std::atoi(command.words[1].c_str());
  if (mode < 0 || mode > 3) {
    reply("invalid mode", false);
    return;
  }
  gtpMode = mode;
  GoTools::print("GTPMode : %d\n", gtpMode);
  openingGenerating = false;
  reply("", true);
}

void GTPEngine::setDatabaseName(const GTPCommand& command)
{
  // Only a plain file of the working directory: the name comes from outside.
  if (command.words.size() < 2) {
    reply("syntax error", false);
    return;
  }
  const std::string& name = command.words[1];
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || name.size() > 200) {
    reply("invalid database name", false);
    return;
  }
  databaseName = name;
  GoTools::print("newDatabaseName: %s\n", databaseName.c_str());
  reply("", true);
}

void GTPEngine::switchOpeningGeneration()
{
  // Enabling starts each session with no moves and an empty database. Disabling shows the
  // collected moves, then saves them by gtpMode: 1 as good, 2 as bad, 3 calls traceGoodSequence,
  // and 0 saves nothing.
  openingGenerating = !openingGenerating;
  if (openingGenerating) {
    GoTools::print("OpeningGenerating enabled!\n");
    tmpMoves.clear();
    openingDatabase.clear();
  } else {
    GoTools::print("OpeningGenerating disabled!\n%d moves are saved in the last session: ", (int)tmpMoves.size());
    for (Location move : tmpMoves)
      playerGoban.textModeShowPosition(move);
    GoTools::print("\nThe corresponding Goban:\n");
    playerGoban.textModeShowGoban(0, false, nullptr, false);
    if (gtpMode == 1)
      saveTmpMoves(true);
    else if (gtpMode == 2)
      saveTmpMoves(false);
    else if (gtpMode == 3)
      traceGoodSequence();
  }
}

void GTPEngine::addTmpMove(Location move)
{
  GoTools::print("Coucou! one move is played (and thus is saved) at :");
  playerGoban.textModeShowPosition(move);
  GoTools::print("\n");
  // Moves are kept in play order and duplicates are not merged, so a repeated move is added to the
  // database once per occurrence.
  tmpMoves.push_back(move);
}

void GTPEngine::traceGoodSequence()
{
  GoTools::print("Coucou, now we need to save the moves in the tmpMoves as one good sequence for the Goban "
                 "playerGoban.\n");
}

void GTPEngine::saveTmpMoves(bool good)
{
  GoTools::print("Coucou, now we need to save the moves in the tmpMoves as the %s moves for the Goban "
                 "playerGoban.\n",
                 good ? "good" : "bad");
  bool blackToMove = playerGoban.isBlacksTurn();
  // first is 100 when good matches the side to move. Example: black to move and good gives 100 and
  // 0; black to move and bad gives 0 and 100.
  double first = (good == blackToMove) ? 100 : 0;
  double second = 100 - first;
  for (Location move : tmpMoves)
    openingDatabase.addValues(playerGoban, move, first, second, false, false);
  // The file receives the whole database filled since generation was enabled, under the name last
  // accepted by setDatabaseName.
  if (openingDatabase.saveToFile(databaseName.c_str(), false))
    GoTools::print("database %s updated.\n", databaseName.c_str());
  else
    GoTools::print("database %s updating failed.\n", databaseName.c_str());
}

} // namespace Zelk
