#pragma once
// Small helpers for the board tests: sizing the geometry and setting up positions from diagrams.
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "playfixture.h"

namespace Zelk {
namespace testing_board {

using playtest::at;
using playtest::useSize;

// A board from rows of text, top row first: 'X' black, 'O' white, anything else empty. The string
// table and the location lists are rebuilt from the stones; toPlay is the side to move.
inline Goban diagramBoard(const std::vector<std::string>& rows, StoneColor toPlay = BLACK)
{
  int height = (int)rows.size(), width = (int)rows[0].size();
  useSize(height, width);
  Goban goban(height, width);
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      char ch = rows[r][c];
      StoneColor color = ch == 'X' ? BLACK : (ch == 'O' ? WHITE : EMPTY);
      Location location = goban.indexOnArray(r, c);
      goban.gobanState[location] = color;
      if (color != EMPTY)
        goban.gobanLists.freeLocation.deleteLocation(location);
    }
  goban.playerColor = toPlay;
  goban.stringInformation.recalculateGobanAfterForcedChangement();
  goban.rebuildLocationLists();
  goban.gobanKeyUpdated = false;
  return goban;
}

} // namespace testing_board
} // namespace Zelk
