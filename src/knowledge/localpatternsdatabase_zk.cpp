// The corner store: its geometry, learning step and queries.
#include "knowledge/localpatternsdatabase_zk.h"


#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

std::size_t LocalPatternsDatabase::KeyHash::operator()(const std::vector<int>& key) const
{
  // XOR ignores word order, so keys holding the same words in another order share a hash.
  unsigned h = 0;
  for (int w : key)
    h ^= unsigned(w);
  return h;
}

namespace {

// Board point of index i = r * side + c of a region of `side` points a side in corner `corner`.
Location cornerPoint(int gobanSize, int side, int corner, int i)
{
  // Bit 0 of corner mirrors columns and bit 1 mirrors rows, and the Location adds a one-point
  // border. For example, gobanSize 9, side 3, corner 3 and i 0 give row 8, column 8 and Location
  // 9*11+9=108.
  const int r = i / side, c = i % side;
  const int row = (corner & 2) ? gobanSize - 1 - r : r;
  const int column = (corner & 1) ? gobanSize - 1 - c : c;
  return (row + 1) * (gobanSize + 2) + column + 1;
}

bool servesBoard(const Goban& goban, int gobanSize)
{
  // Only square boards of the store's size qualify. The default store has size 0 and serves none,
  // so its queries find nothing.
  return goban.heightOfGoban == gobanSize && goban.widthOfGoban == gobanSize;
}

} // namespace

LocalPatternsDatabase::LocalPatternsDatabase() : gobanSize(0) {}

LocalPatternsDatabase::LocalPatternsDatabase(int gobanSize, int cornerSize) : gobanSize(gobanSize)
{
  ZK_ASSERT_MSG(cornerSize <= gobanSize, "cornerSize<=gobanSize");
  ZK_ASSERT_MSG(cornerSize >= 1, "cornerSize>=1");
  // The key region is cornerSize points a side and the move region is one smaller. For example,
  // cornerSize 1 leaves no move points, so the store learns nothing.
  const int k = cornerSize, m = cornerSize - 1;
  patternToLocation.assign(nbPatterns, {});
  patternToMoveLocation.assign(nbPatterns, {});
  for (int corner = 0; corner < nbPatterns; corner++) {
    for (int i = 0; i < k * k; i++)
      patternToLocation[corner].push_back(cornerPoint(gobanSize, k, corner, i));
    // Index i names the same relative point in every corner's mirrored frame, which lets addMove
    // copy one taught position to all four corners.
    for (int i = 0; i < m * m; i++)
      patternToMoveLocation[corner].push_back(cornerPoint(gobanSize, m, corner, i));
  }
  const int cells = (gobanSize + 2) * (gobanSize + 2);
  locationToPatterns.assign(cells, {});
  locationToPositionInPattern.assign(cells, {});
  for (int corner = 0; corner < nbPatterns; corner++)
    for (int i = 0; i < int(patternToMoveLocation[corner].size()); i++) {
      const Location l = patternToMoveLocation[corner][i];
      locationToPatterns[l].push_back(corner);
      // Only points of some move region get the four-slot vector, with -1 where a corner does not
      // hold them; every other Location keeps it empty.
      locationToPositionInPattern[l].resize(nbPatterns, -1);
      locationToPositionInPattern[l][corner] = i;
    }
}

std::vector<int> LocalPatternsDatabase::getRepresentation(const Goban& goban, int numPattern) const
{
  ZK_ASSERT_MSG(numPattern >= 0, "numPattern>=0");
  ZK_ASSERT_MSG(numPattern < (int)patternToLocation.size(), "numPattern<(int)patternToLocation.size()");
  const std::vector<Location>& region = patternToLocation[numPattern];
  // Two bits a point and 16 points a word: cornerSize 5 gives 25 points in 2 words, and point 17
  // lands in bits 2 and 3 of word 1.
  std::vector<int> representation((region.size() + 15) / 16, 0);
  for (int i = 0; i < int(region.size()); i++) {
    const int state = goban.gobanState[region[i]];
    ZK_ASSERT_MSG(state != 3, "state!=3");
    // Stones are coded relative to the side to move, so a position and its colour-swapped twin
    // with the other player to move share one key.
    const int code = state == 0 ? 0 : (state == goban.playerColor ? 1 : 2);
    const int numInt = i / 16;
    ZK_ASSERT_MSG(numInt < (int)representation.size(), "numInt<(int)representation.size()");
    representation[numInt] |= code << (2 * (i % 16));
  }
  return representation;
}

int LocalPatternsDatabase::findPattern(const std::vector<int>& key) const
{
  const auto it = allGobans.find(key);
  return it == allGobans.end() ? -1 : it->second;
}

void LocalPatternsDatabase::addMoveInPosition(const Goban& goban, Location move, double weight)
{
  if (move == PASSMOVE || !servesBoard(goban, gobanSize))
    return;
  if (move < 0 || move >= int(locationToPatterns.size()))
    return;
  for (int corner : locationToPatterns[move]) {
    const std::vector<int> representation = getRepresentation(goban, corner);
    // A new key takes the next pattern index, an empty weight list and four empty move lists.
    if (allGobans.count(representation) == 0) {
      allGobans[representation] = int(movesImportance.size());
      movesImportance.emplace_back();
      moves.emplace_back(nbPatterns);
    }
    ZK_ASSERT_MSG(allGobans.count(representation) > 0, "allGobans.count(representation)>0");
    const int index = allGobans[representation];
    ZK_ASSERT_MSG(locationToPositionInPattern[move].size() == patternToLocation.size(),
                  "locationToPositionInPattern[move].size()==patternToLocation.size()");
    const int positionInPattern = locationToPositionInPattern[move][corner];
    ZK_ASSERT_MSG(positionInPattern >= 0, "positionInPattern>=0");
    // The position is the move's index in this corner's move region, which is the same relative
    // point in every corner.
    addMove(index, positionInPattern, weight);
  }
}

int LocalPatternsDatabase::addMove(int index, int position, double weight)
{
  ZK_ASSERT_MSG(int(moves[index].size()) == nbPatterns, "int(moves[index].size())==nbPatterns");
  std::vector<Location>& first = moves[index][0];
  std::vector<double>& importance = movesImportance[index];
  ZK_ASSERT_MSG(importance.size() == first.size(), "movesImportance[index].size()==moves[index][num].size()");
  const Location l0 = patternToMoveLocation[0][position];
  bool isNew = true;
  // The match is looked for in corner 0's list only, since all four lists grow together in the
  // same order.
  for (int k = 0; k < int(importance.size()); k++)
    if (first[k] == l0) {
      importance[k] += weight;
      isNew = false;
      break;
    }
  if (!isNew)
    return 0;
  first.push_back(l0);
  importance.push_back(weight);
  // A new move is appended to every corner in that corner's own board coordinates, keeping each
  // list aligned with movesImportance.
  for (int corner = 1; corner < nbPatterns; corner++) {
    ZK_ASSERT_MSG(importance.size() == moves[index][corner].size() + 1,
                  "movesImportance[index].size()==moves[index][num].size()+1");
    moves[index][corner].push_back(patternToMoveLocation[corner][position]);
  }
  return 0;
}

Location LocalPatternsDatabase::getOneRandomMoveInPosition(const Goban& goban) const
{
  if (!servesBoard(goban, gobanSize))
    return PASSMOVE;
  std::vector<Location> candidates;
  for (int corner = 0; corner < nbPatterns; corner++) {
    const int index = findPattern(getRepresentation(goban, corner));
    if (index < 0)
      continue;
    ZK_ASSERT_MSG(int(moves[index].size()) == nbPatterns, "int(moves[index].size())==nbPatterns");
    // Each corner's moves are already in board coordinates for that corner, so they are used
    // without translation.
    candidates.insert(candidates.end(), moves[index][corner].begin(), moves[index][corner].end());
  }
  // A rejected candidate is replaced by the last one and dropped, so each entry is tried at most
  // once. A move stored under two corners has two entries and is drawn more often.
  while (!candidates.empty()) {
    const int a = GoTools::zelkRand(int(candidates.size()));
    if (goban.isNotUseless(candidates[a]))
      return candidates[a];
    candidates[a] = candidates.back();
    candidates.pop_back();
  }
  return PASSMOVE;
}

std::vector<int> LocalPatternsDatabase::getAllMovesInPosition(const Goban& goban, std::vector<double>& weights) const
{
  weights.clear();
  std::vector<int> result;
  if (!servesBoard(goban, gobanSize))
    return result;
  for (int corner = 0; corner < nbPatterns; corner++) {
    const int index = findPattern(getRepresentation(goban, corner));
    if (index < 0)
      continue;
    ZK_ASSERT_MSG(int(moves[index].size()) == nbPatterns, "int(moves[index].size())==nbPatterns");
    result.insert(result.end(), moves[index][corner].begin(), moves[index][corner].end());
    // Each corner contributes its pattern's full weight list, so weights stays aligned index by
    // index with result.
    weights.insert(weights.end(), movesImportance[index].begin(), movesImportance[index].end());
  }
  return result;
}

} // namespace Zelk
