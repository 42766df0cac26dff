// "bigBoards": a random game on a large board drawn as PBM images at falling resolutions.
#include <cstdio>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/pbmimage_zk.h"
#include "foundations/goexperimentsoptions_zk.h"

namespace Zelk {

// Builds an n*n row-major image, n taken from the goban's height for both sides, where 1 marks a
// point that is black or borrows black. An empty point takes the colour of the first neighbour
// holding a stone, checked left, up, right, then down. For example, an empty point with white on
// its left and black below gives 0.
std::vector<int> GoExperiments::bigBoardImage(const Goban& goban)
{
  // stride is the step between vertically adjacent points in the goban's array, whose rows are two
  // wider than the board.
  const int n = goban.heightOfGoban, stride = goban.widthOfGoban + 2;
  std::vector<int> image(n * n, 0);
  for (int row = 0; row < n; row++)
    for (int column = 0; column < n; column++) {
      const Location point = goban.indexOnArray(row, column);
      int value = goban.getStateAt(point);
      ZK_ASSERT(value!=3);
      for (int d : {-1, -stride, 1, stride}) {
        if (value != EMPTY)
          break;
        const StoneColor neighbour = goban.getStateAt(point + d);
        if (neighbour == BLACK || neighbour == WHITE)
          value = neighbour;
      }
      // White points, and empty points with no stone beside them, both give 0.
      image[row * n + column] = value == BLACK ? 1 : 0;
    }
  return image;
}

// Each output cell is the majority of a 3x3 block. reduced = n/3 drops any rows and columns left
// over: for n 100 the result is 33*33, and row and column 99 are ignored.
std::vector<int> GoExperiments::reduceBigBoardImage(const std::vector<int>& image, int n)
{
  const int reduced = n / 3;
  std::vector<int> result(reduced * reduced, 0);
  for (int r = 0; r < reduced; r++)
    for (int c = 0; c < reduced; c++) {
      int black = 0;
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
          black += image[(3 * r + i) * n + 3 * c + j];
      // A block needs 5 of its 9 cells black to become black: 5 gives 1, 4 gives 0.
      result[r * reduced + c] = black >= 5 ? 1 : 0;
    }
  return result;
}

bool GoExperiments::bigBoards(int argc, char** argv)
{
  int randomMode = 2015441, n = 100;
  findIntOption(argc, argv, "randomMode", randomMode);
  findIntOption(argc, argv, "gobanSize", n);
  // The size is checked before any board is built, so a refused run touches nothing.
  if (n < 3 || n > maxBigBoardSize)
    return ExperimentModes::refuse("bigBoards", "option gobanSize: must be from 3 to " +
                                                    std::to_string(maxBigBoardSize) + " (given: " +
                                                    std::to_string(n) + ")");
  ExperimentModes::useBoardSize(n);
  Goban goban(n, n);
  goban.isGobanKeyMaintained = false; // keys do not describe boards this large; nothing reads them
  int passes = 0;
  // The game ends at two passes in a row, or after 2*n*n moves (20000 for n 100), whichever comes
  // first.
  for (int moves = 0; passes < 2 && moves < 2 * n * n; moves++) {
    const Location move = goban.randomOutOneMove(randomMode);
    goban.playMoveOnGoban(move);
    // Any move on a point resets the run of passes.
    passes = move == PASSMOVE ? passes + 1 : 0;
  }
  std::vector<int> image = bigBoardImage(goban);
  // An image that cannot be kept does not stop the next ones; the run then ends refused, naming each.
  std::string lost;
  int nbLost = 0;
  // For n 100 this writes res_0 at 100, res_1 at 33 and res_2 at 11, then stops at n 3.
  for (int k = 0; n >= 9; k++) {
    const std::string name = "res_" + std::to_string(k) + ".pbm";
    if (std::string why; !PBMImage::write(name, n, n, image, why))
      lost += (nbLost++ == 0 ? "" : ", ") + name + " (" + why + ")";
    image = reduceBigBoardImage(image, n);
    n /= 3;
  }
  if (!lost.empty())
    return ExperimentModes::refuse("bigBoards", (nbLost == 1 ? "the image " : "the images ") +
                                                    lost + " cannot be written");
  return true;
}

} // namespace Zelk
