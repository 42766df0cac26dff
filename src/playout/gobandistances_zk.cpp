// Distances on the board in which a whole string is one step: a best-first search from one or two
// reference points over a max-heap of packed (distance, Location) keys.
#include <algorithm>
#include <cmath>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"

namespace Zelk {

namespace {

// The largest key is the smallest distance (to 1/1024), then the larger Location; x < 1024.
double packDistance(double d, Location x) { return std::floor((40 - d) * 1024) + x / 1024.0; }

// Recovers x from the fractional part, since x / 1024 stays below 1. For example, d = 1 and x =
// 101 give 39936 + 101/1024; a smaller d gives a larger integer part and so pops first.
Location unpackLocation(double key) { return (Location)std::floor((key - std::floor(key)) * 1024); }

// push_back followed by push_heap keeps queue a max-heap, so pop_heap in spreadDistancesByGroups
// yields the largest key, which is the nearest point.
void pushKey(std::vector<double>& heap, double key)
{
  heap.push_back(key);
  std::push_heap(heap.begin(), heap.end());
}

} // namespace

// Labels location with d only if it is still unlabelled (-1), then queues it. An empty point is
// labelled alone, while a stone labels every stone of its string with the same d, so a whole
// string counts as one step. Border and other states keep -1 and are never queued.
void Goban::visitForDistancesByGroups(Location location, double d, std::vector<double>& queue,
                                      std::vector<double>& distances) const
{
  const int state = gobanState[location];
  if (state == EMPTY) {
    if (distances[location] < 0) {
      distances[location] = d;
      pushKey(queue, packDistance(d, location));
    }
    return;
  }
  if (state != BLACK && state != WHITE)
    return;
  const FastSmallVector<int, true>& stones =
      stringInformation.stringPositions[stringInformation.stringNumber[location]];
  for (int i = 0; i < stones.size(); i++)
    if (distances[stones[i]] < 0) {
      distances[stones[i]] = d;
      pushKey(queue, packDistance(d, stones[i]));
    }
}

// Best-first expansion: each popped point has the smallest distance still queued, and its four
// neighbours get that distance plus one. For example, from an empty reference beside a five-stone
// string, all five stones get 1 and each empty point touching any of them gets 2.
void Goban::spreadDistancesByGroups(std::vector<double>& queue, std::vector<double>& distances) const
{
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end());
    const Location x = unpackLocation(queue.back());
    queue.pop_back();
    // The step is taken from the stored distance, not from the key, whose fractional distance is
    // truncated to 1/1024 and serves only for ordering.
    const double d = distances[x] + 1;
    for (int k = 0; k < 4; k++)
      visitForDistancesByGroups(x + direction(k), d, queue, distances);
  }
}

// Reference 0 (no move yet) gives 1.0 everywhere, so every point weighs the same. Otherwise
// unreached points, borders included, keep -1.
std::vector<double> Goban::distancesByGroups(Location ref) const
{
  if (ref == 0)
    return std::vector<double>(gobanState.size(), 1.0);
  std::vector<double> distances(gobanState.size(), -1.0), queue;
  visitForDistancesByGroups(ref, 0, queue, distances);
  spreadDistancesByGroups(queue, distances);
  return distances;
}

// ref2 starts at offset instead of 0, so each point ends with the smaller of its distance from
// ref1 and offset plus its distance from ref2. ref1 is labelled first, so it keeps 0 if ref2 lies
// on the same point or string.
std::vector<double> Goban::distanceByGroupsFromTwoReferences(Location ref1, Location ref2, double offset) const
{
  ZK_ASSERT_MSG(ref1 > 0, "reference1>0");
  ZK_ASSERT_MSG(ref2 > 0, "reference2>0");
  std::vector<double> distances(gobanState.size(), -1.0), queue;
  visitForDistancesByGroups(ref1, 0, queue, distances);
  visitForDistancesByGroups(ref2, offset, queue, distances);
  spreadDistancesByGroups(queue, distances);
  return distances;
}

double Goban::distanceWeightFromLastMove() const
{
  if (lastPlayedMove == 0)
    return 0;
  const std::vector<double> distances = distancesByGroups(lastPlayedMove);
  double numerator = 0, denominator = 0;
  for (int x = 0; x < (int)gobanState.size(); x++) {
    if (gobanState[x] == BORDER)
      continue;
    // Weight falls with distance: d = 0 gives 25/16 ≈ 1.56, d = 1 gives 1, and d = 6 gives 0.25.
    const double w = 25 / ((distances[x] + 4) * (distances[x] + 4));
    if (gobanState[x] == playerColor)
      numerator += w;
    else if (gobanState[x] != EMPTY)
      numerator += w / 2;
    denominator += w;
  }
  // Own stones count fully, other stones half, and empty points only in the denominator, so the
  // result lies in [0, 1); the small constant guards the division.
  return numerator / (denominator + 0.00001);
}

namespace {

// Empty points no farther than target.
int countEmptyWithin(const Goban& goban, const std::vector<double>& distances, Location target)
{
  int count = 0;
  for (int x = 0; x < (int)distances.size(); x++)
    if (goban.gobanState[x] == EMPTY && distances[x] <= distances[target])
      count++;
  return count;
}

} // namespace

// Returns -1 when there is no reference and -2 when the target is 0, both with count 0. Otherwise
// count is the number of empty points labelled no farther than the target, the target included
// when empty.
double Goban::distanceByGroupsFromReference(Location target, Location ref, int& count) const
{
  count = 0;
  if (ref == 0)
    return -1;
  if (target == 0)
    return -2;
  const std::vector<double> distances = distancesByGroups(ref);
  count = countEmptyWithin(*this, distances, target);
  return distances[target];
}

double Goban::distanceByGroups(Location target, int& count) const
{
  return distanceByGroupsFromReference(target, lastPlayedMove, count);
}

double Goban::distanceByGroupsFromPreviousMove(Location target, int& count) const
{
  return distanceByGroupsFromReference(target, lastLastPlayedMove, count);
}

// Uses the single last move when no move precedes it. Because of the order of the checks, a target
// of 0 yields -2 even when there is no last move.
double Goban::distanceByGroupsFromLastTwoMoves(Location target, int& count, double offset) const
{
  count = 0;
  if (target == 0)
    return -2;
  if (lastPlayedMove == 0)
    return -1;
  if (lastLastPlayedMove == 0)
    return distanceByGroupsFromReference(target, lastPlayedMove, count);
  const std::vector<double> distances = distanceByGroupsFromTwoReferences(lastPlayedMove, lastLastPlayedMove, offset);
  count = countEmptyWithin(*this, distances, target);
  return distances[target];
}

} // namespace Zelk
