#pragma once
// FBS_handler: the size parameters shared by every FastBoard (all boards have one size), derived
// once per size change so that play and playouts read plain ints. Static only.
// Written at start-up and by the board loaders (under ThreadsManagement::threadsMutex); read by
// every thread without locks. A size change while another thread plays on a board is not allowed.

namespace Zelk {

class FBS_handler
{
public:
  static constexpr int maxSize = 19;   // largest board side
  static constexpr int maxCells = 441; // cells of the bordered 19x19 board, 21 x 21

  // Sets size and every derived member for a board of newSize x newSize; 1 <= newSize <= 19
  // (assertions "newSize<=(19)", "newSize>0"). The mercy margin uses the divider's current value.
  // Members whose value does not change are not written, so reloading a board of the current
  // size while other threads read the members is harmless.
  static void changeSize(int newSize);

  inline static int size = 9;              // board side S, 1..19
  inline static int sizeSquare = 81;       // points on the board, S * S
  inline static int numberOfCells = 121;   // cells of the bordered board, (S + 2)^2
  inline static int maxNumberOfMoves = 162; // turn cap of a playout, 2 * S * S
  inline static int mercyThreshold = 20;   // mercy margin of a playout, S * S / mercyThresholdDivider
  inline static int rowStride = 11;        // row stride W of the bordered board, S + 2
  // Neighbour offsets in the order W, N, E, S, NE, NW, SW, SE (N is the smaller row index).
  inline static int directions[8] = {-1, -11, 1, 11, -10, -12, 10, 12};
  // Divider of the mercy margin; option mercyThresholdDivider, applied at the next size change.
  inline static int mercyThresholdDivider = 4;
};

} // namespace Zelk
