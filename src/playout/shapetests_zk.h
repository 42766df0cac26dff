// The 3x3 shape tests that the side-road playout policies combine, as bits of a mask. Constants
// only.
#pragma once

namespace Zelk::ShapeTests {

enum : int {
  hane = 1,
  cut = 2,
  cut2 = 4,
  edge = 8,
  oneEntry = 16, // one candidate entry when any shape of the mask holds, not one per shape
};

} // namespace Zelk::ShapeTests
