// Positions for the playout tests, built from text diagrams: row 0 is the top line of the
// diagram, 'X' black, 'O' white, '.' empty. Stones are played alternately (a side with no stone
// left passes), so the diagram must be a position whose strings all keep a liberty meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk::PlayoutFixture {

inline Location at(const Goban& goban, int row, int column) { return goban.indexOnArray(row, column); }

// The Location of (row, column) on a size x size board, before that board is built.
inline Location point(int size, int row, int column) { return (row + 1) * (size + 2) + column + 1; }

// Plays move for color, passing first when the other side is to play.
inline void playAs(Goban& goban, StoneColor color, Location move)
{
  if (goban.playerColor != color)
    goban.playPassMoveOnGoban();
  ASSERT_TRUE(goban.isLegal(move)) << "illegal fixture move " << move;
  goban.playMoveOnGoban(move);
}

// The diagram's stones on a fresh board of its size; then, when lastMove is not 0, lastMove is
// played by lastColor, so that it is the last move and the other side is to play. When
// lastMove is 0, toPlay is to play and there is no last move (a pass was played last).
inline Goban fromDiagram(const std::vector<std::string>& rows, StoneColor toPlay = BLACK,
                         Location lastMove = 0, StoneColor lastColor = BLACK)
{
  const int size = (int)rows.size();
  Goban goban(size, size);
  GobanLocation::resize(goban);
  std::vector<Location> black, white;
  for (int r = 0; r < size; r++)
    for (int c = 0; c < size; c++) {
      const char ch = rows[r][2 * c];
      if (ch == 'X')
        black.push_back(goban.indexOnArray(r, c));
      else if (ch == 'O')
        white.push_back(goban.indexOnArray(r, c));
    }
  size_t b = 0, w = 0;
  while (b < black.size() || w < white.size()) {
    if (b < black.size())
      playAs(goban, BLACK, black[b++]);
    if (w < white.size())
      playAs(goban, WHITE, white[w++]);
  }
  if (lastMove != 0) {
    playAs(goban, lastColor, lastMove);
  } else {
    goban.playPassMoveOnGoban();
    if (goban.playerColor != toPlay)
      goban.playPassMoveOnGoban();
  }
  return goban;
}

inline Goban emptyBoard(int size)
{
  Goban goban(size, size);
  GobanLocation::resize(goban);
  return goban;
}

// 7x7: white's last move D4 (3,3) has two liberties, E4 (3,4) and D3 (4,3), both ataris next to
// it; D3 also touches black C3 (4,2).
inline Goban whiteLastMoveWithTwoLiberties()
{
  return fromDiagram({". . . . . . .",
                      ". . . . . . .",
                      ". . . X . . .",
                      ". . X . . . .",
                      ". . X . . . .",
                      ". . . . . . .",
                      ". . . . . . ."},
                     BLACK, point(7, 3, 3), WHITE);
}

// Black's last move (5,4) ataris the lone white stone (4,4); its only saving move, the escape,
// is the extension to (4,5).
inline Goban loneStoneInAtari()
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . X . . . .",
                         ". . . X O . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."});
  playAs(g, BLACK, at(g, 5, 4));
  return g;
}

// The white pair (4,4),(5,4) is in atari after black's last move (4,5); the black stone (3,4)
// is itself in atari, and capturing it at (3,5) saves the pair.
inline Goban pairSavedByCapture()
{
  Goban g = fromDiagram({". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . O . . . .",
                         ". . . O X . . . .",
                         ". . . X O . . . .",
                         ". . . X O X . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . .",
                         ". . . . . . . . ."});
  playAs(g, BLACK, at(g, 4, 5));
  return g;
}

} // namespace Zelk::PlayoutFixture
