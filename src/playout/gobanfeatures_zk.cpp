// Feature vectors of a point or of the whole board for the learned move filters and the learning
// files, made independent of how the board is turned or mirrored.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

int Goban::featureColour(Location q) const
{
  if (q < 0 || q >= (int)gobanState.size())
    return 3;
  const int state = gobanState[q];
  if (state == EMPTY)
    return 0;
  if (state == BORDER)
    return 3;
  if (state == playerColor)
    return 1;
  if (state == 3 - playerColor)
    return 2;
  GoTools::print("location %i, s = %i, tmp = %i\n", q, state, playerColor);
  ZK_ASSERT(0);
  return 3;
}

int Goban::featureLiberties(Location q) const
{
  if (q < 0 || q >= (int)gobanState.size() || (gobanState[q] != BLACK && gobanState[q] != WHITE))
    return 0;
  return stringInformation.stringLiberty[stringInformation.stringNumber[q]];
}

std::vector<int> Goban::getLocationRepresentation(Location location, int type) const
{
  ZK_ASSERT(type == 3 || type == 5);
  const int n = type == 3 ? 8 : 24;
  std::vector<int> colours(n, 100), classes(n, 100);
  for (int k = 0; k < 8; k++) {
    bool colourLower = false, classLower = false;
    for (int j = 0; j < n; j++) {
      const int offset = type == 3 ? locationInformation.directionTRotation[k][j < 4 ? j : j + 1]
                                   : symmetryOffsets5x5[k][j < 12 ? j : j + 1];
      const Location q = location + offset;
      const int c = featureColour(q);
      const int l = std::min(featureLiberties(q), 3);
      if (colourLower || c < colours[j]) {
        colours[j] = c;
        classes[j] = l;
        colourLower = true;
        continue;
      }
      if (c > colours[j])
        break;
      // Equal colours: the class may still decide, and then the rest of the classes follow.
      if (classLower) {
        classes[j] = l;
      } else if (l < classes[j]) {
        classes[j] = l;
        classLower = true;
      } else if (l > classes[j]) {
        break;
      }
    }
  }
  std::vector<int> result = colours;
  result.insert(result.end(), classes.begin(), classes.end());
  int distance = 0;
  if (lastPlayedMove != 0)
    distance = std::min(manhattanDistance(location, lastPlayedMove), 4);
  result.push_back(distance);
  return result;
}

std::vector<int> Goban::getRepresentation3(int& sym) const
{
  const int area = heightOfGoban * widthOfGoban;
  std::vector<int> best(2 * area, 10000), t(2 * area);
  for (int k = 0; k < 8; k++) {
    int x = 0;
    for (int r = 0; r < heightOfGoban; r++)
      for (int c = 0; c < widthOfGoban; c++, x++) {
        const Location image = completeSymmetry(k, indexOnArray(r, c));
        const int colour = featureColour(image);
        ZK_ASSERT(colour <= 2);
        t[x] = colour;
        t[area + x] = featureLiberties(image);
      }
    if (t < best) {
      best = t;
      sym = k;
    }
  }
  return best;
}

namespace {

// The point whose image under symmetry k is location: the mirror first when k is odd, then the
// quarter turns that complete k / 2 turns to four.
Location inverseSymmetry(const Goban& goban, int k, Location location)
{
  if (k % 2 == 1)
    location = goban.mirrorLocation(location);
  for (int i = 0; i < (4 - k / 2) % 4; i++)
    location = goban.rotateLocation(location);
  return location;
}

} // namespace

std::vector<int> Goban::getLocationRepresentation2(Location location, int size) const
{
  ZK_ASSERT(size > 0 && size % 2 == 1);
  const int radius = size / 2, n = size * size - 1;
  const Location lastMoves[3] = {lastPlayedMove, lastLastPlayedMove, lastLastLastPlayedMove};
  std::vector<int> best(2 * size * size + 6, 10000), t(2 * size * size + 6);
  for (int k = 0; k < 8; k++) {
    // The board seen through symmetry k: the point is at its image, whose square is read there.
    const Location image = completeSymmetry(k, location);
    int j = 0;
    for (int dr = -radius; dr <= radius; dr++)
      for (int dc = -radius; dc <= radius; dc++) {
        if (dr == 0 && dc == 0)
          continue;
        const Location seen = indexOnArrayChecked(row(image) + dr, column(image) + dc);
        if (seen < 0) {
          t[j] = 3;
          t[n + j] = 0;
        } else {
          const Location q = inverseSymmetry(*this, k, seen);
          t[j] = featureColour(q);
          ZK_ASSERT(t[j] <= 2);
          t[n + j] = featureLiberties(q);
        }
        j++;
      }
    int i = 2 * n;
    t[i++] = row(image);
    t[i++] = column(image);
    for (Location m : lastMoves) {
      const Location mImage = m == 0 ? 0 : completeSymmetry(k, m);
      t[i++] = m == 0 ? 0 : row(image) - row(mImage);
      t[i++] = m == 0 ? 0 : column(image) - column(mImage);
    }
    if (t < best)
      best = t;
  }
  return best;
}

} // namespace Zelk
