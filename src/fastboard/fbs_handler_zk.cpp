/*
 * Recomputes the board-size parameters that all fast boards share from one side length, and writes
 * each static only when its value differs.
 */
#include "fastboard/fbs_handler_zk.h"

#include "foundations/assert_zk.h"

namespace Zelk {

namespace {
inline void setIfChanged(int& member, int value)
{
  if (member != value)
    member = value;
}
} // namespace

void FBS_handler::changeSize(int newSize)
{
  ZK_ASSERT(newSize<=(19));
  ZK_ASSERT(newSize>0);
  // The bordered board adds one border cell on each side, so for size 9, w is 11 and numberOfCells
  // is 121.
  const int w = newSize + 2;
  setIfChanged(size, newSize);
  setIfChanged(sizeSquare, newSize * newSize);
  setIfChanged(numberOfCells, w * w);
  setIfChanged(maxNumberOfMoves, 2 * newSize * newSize);
  // A divider below 1 would divide by zero; it counts as 1.
  setIfChanged(mercyThreshold, newSize * newSize / (mercyThresholdDivider > 0 ? mercyThresholdDivider : 1));
  setIfChanged(rowStride, w);
  // The order is W, N, E, S, NE, NW, SW, SE; with w = 11, N is -11 and NE is -10.
  const int offsets[8] = {-1, -w, 1, w, -w + 1, -w - 1, w - 1, w + 1};
  for (int k = 0; k < 8; k++)
    setIfChanged(directions[k], offsets[k]);
}

} // namespace Zelk
