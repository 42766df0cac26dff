#pragma once
// Helpers of the move, list, query, scoring and display tests: sizing the geometry, playing a
// sequence of vertices, and capturing what GoTools::print writes.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "scratchfolder.h"

namespace Zelk {
namespace playtest {

// Sizes the program-wide geometry and bitmap statics for a height x width board.
inline void useSize(int height, int width)
{
  Goban goban(height, width);
  GobanLocation::resize(goban);
  GobanBitmap::initiate(goban);
}

// Location of a vertex text ("C9", "pass") on the current geometry.
inline Location at(const std::string& vertex) { return GobanLocation::changeToLocation(vertex.c_str()); }

// Plays the vertices in order for alternating sides; every move must be legal.
inline void play(Goban& goban, const std::vector<std::string>& vertices)
{
  for (const std::string& v : vertices)
    goban.playMoveOnGoban(at(v));
}

// A board from rows of text, top row first: 'X' black, 'O' white, anything else empty; toPlay moves
// next. Stones are set by hand and the board recalculated (strings, lists, key).
inline Goban fromDiagram(const std::vector<std::string>& rows, StoneColor toPlay = BLACK)
{
  const int height = (int)rows.size(), width = (int)rows[0].size();
  useSize(height, width);
  Goban goban(height, width);
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      char ch = rows[r][c];
      if (ch == 'X' || ch == 'O')
        goban.setStone(goban.indexOnArray(r, c), ch == 'X' ? BLACK : WHITE, false);
    }
  goban.recalculateGobanAfterForcedChangement();
  goban.playerColor = toPlay;
  goban.calculateGobanKey();
  return goban;
}

// Everything GoTools::print writes while the block runs (print mode 1 into a scratch file).
template <class F>
std::string capturePrint(F block)
{
  const Testing::ScratchFolder scratch("print_capture");
  const std::string file = scratch.file("print.txt");
  GoTools::pushOutputSettings();
  GoTools::setOutputFile(file, false);
  GoTools::setPrintMode(1);
  block();
  GoTools::popOutputSettings();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace playtest
} // namespace Zelk
