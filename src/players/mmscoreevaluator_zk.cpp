// MMScoreEvaluator (morphological influence) and StupidCenterOpeningEvaluator (the 9x9 centre).
#include "players/mmscoreevaluator_zk.h"

#include <algorithm>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// The board's string table at a stone: liberties and stones of its string.
int libertiesAt(const Goban& goban, Location stone)
{
  return goban.stringInformation.stringLiberty[goban.stringInformation.stringNumber[stone]];
}
int stonesAt(const Goban& goban, Location stone)
{
  return goban.stringInformation.stringLength[goban.stringInformation.stringNumber[stone]];
}
// Anything other than BLACK, empty and border included, gives -1, which is why every caller tests
// isStone first.
int signOf(StoneColor colour) { return colour == BLACK ? 1 : -1; }
bool isStone(StoneColor colour) { return colour == BLACK || colour == WHITE; }

} // namespace

// --- MMScoreEvaluator --------------------------------------------------------------------------

MMScoreEvaluator::MMScoreEvaluator(int nbDilations, int nbErosions, int width, int height)
    : komi(7.5), nbDilations(nbDilations), nbErosions(nbErosions),
      previousOwner((height + 2) * (width + 2), 0), previousValue(previousOwner), owner(previousOwner),
      value(previousOwner), width(width), height(height)
{
}

double MMScoreEvaluator::evaluate(const Goban& goban, double*, double)
{
  if (goban.heightOfGoban != height || goban.widthOfGoban != width) {
    GoTools::print("MMScoreEvaluator does not have the same size.\n");
    return 0.5;
  }
  const std::vector<int>& state = goban.getGobanState();
  const StoneColor toMove = goban.isBlacksTurn() ? BLACK : WHITE;
  StringInformation& strings = const_cast<StringInformation&>(goban.stringInformation);
  // Runs over the whole padded array, border included, so border locations keep their board marker
  // in owner with value 0; only stones are then judged.
  for (int l = 0; l < int(owner.size()); l++) {
    owner[l] = state[l];
    value[l] = 0;
    if (!isStone(state[l]))
      continue;
    const int liberties = libertiesAt(goban, l);
    bool alive = false;
    // A stone is alive when some string returned around it has fewer liberties than its own, or as
    // many while its colour is to move; when no string is returned it stays not alive.
    for (int s : strings.getStringNumbersAroundRegion(l)) {
      const int around = strings.stringLiberty[s];
      if (around < liberties || (around == liberties && state[l] == toMove))
        alive = true;
    }
    // Alive stones start at 64, which erosion must wear down unit by unit; a stone judged not
    // alive keeps value 0 and its owner becomes 3 - colour, which swaps 1 and 2 and gives the
    // point to the other side.
    if (alive)
      value[l] = 64;
    else
      owner[l] = 3 - state[l];
  }
  // All dilations run before any erosion, and each pass reads only the arrays saved at its start.
  for (int k = 0; k < nbDilations; k++)
    dilate(goban);
  for (int k = 0; k < nbErosions; k++)
    erode(goban);
  int x = 0;
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      const int o = owner[goban.indexOnArray(r, c)];
      x += o == BLACK ? 1 : o == WHITE ? -1 : 0;
    }
  // x lies between -height*width and height*width, so the result spans 0 to 1: on 9x9, 81
  // black-owned points give 81/162 + 0.5 = 1, and equal counts give 0.5.
  return double(x) / (2 * height * width) + 0.5;
}

template <typename Step>
void MMScoreEvaluator::pass(const Goban& goban, Step step)
{
  // Snapshot taken before the scan, so every point of one pass sees its neighbours as they were
  // before the pass and the result does not depend on scan order.
  previousOwner = owner;
  previousValue = value;
  const std::vector<int>& state = goban.getGobanState();
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++)
      step(goban.indexOnArray(r, c), state);
}

void MMScoreEvaluator::dilate(const Goban& goban)
{
  pass(goban, [&](Location p, const std::vector<int>& state) {
    // d starts from the board colour, not the owner, so an empty point takes the owner of its
    // first owned neighbour while a stone, even one whose owner was flipped, keeps its own colour.
    int d = state[p];
    bool blocked = false;
    for (int dir = 0; dir < 4 && !blocked; dir++) {
      const Location n = p + goban.direction(dir);
      const int o = previousOwner[n];
      // Border locations carry a non-zero owner copied from the board state, so they are skipped
      // by colour rather than being adopted or blocking.
      if (state[n] == BORDER || o == 0 || o == d)
        continue;
      // Once d is set, any neighbour owned by the other side blocks the point, which then keeps
      // its owner and value for this pass.
      if (d != 0)
        blocked = true;
      else
        d = o;
    }
    if (blocked || d == 0)
      return;
    // Example: an empty point with two black-owned neighbours and no white one becomes black and
    // its value rises by 2; value keeps accumulating over passes.
    owner[p] = d;
    for (int dir = 0; dir < 4; dir++) {
      const Location n = p + goban.direction(dir);
      if (state[n] != BORDER && previousOwner[n] == d)
        value[p]++;
    }
  });
}

void MMScoreEvaluator::erode(const Goban& goban)
{
  pass(goban, [&](Location p, const std::vector<int>& state) {
    // Only owned points erode; each neighbour with a different previous owner, empty included,
    // costs one unit of value.
    const int b = previousOwner[p];
    if (b == 0)
      return;
    for (int dir = 0; dir < 4; dir++) {
      const Location n = p + goban.direction(dir);
      if (state[n] == BORDER || previousOwner[n] == b)
        continue;
      value[p]--;
      // Reaching zero clears the owner and ends this point's erosion for the pass; an alive stone
      // at 64 with four foreign neighbours loses 4 per pass.
      if (value[p] == 0) {
        owner[p] = 0;
        return;
      }
    }
  });
}

void MMScoreEvaluator::showInfluence(const Goban& goban) const
{
  goban.textModeShowGobanValue(owner, 0);
  goban.textModeShowGobanValue(value, 0);
}

// --- StupidCenterOpeningEvaluator --------------------------------------------------------------

StupidCenterOpeningEvaluator::StupidCenterOpeningEvaluator(int mode, int height, int width)
    : mode(mode), height(height), width(width)
{
  // Index on a 9x9 board padded with one border line each side, 11 columns: row 2, column 2 gives
  // 3*11 + 3 = 36. Key points use this layout whatever the size.
  auto at9 = [](int r, int c) { return (r + 1) * 11 + c + 1; };
  if (height == 9 && width == 9) {
    // The sixteen points of the square at rows and columns 2 to 6, listed in order around it, so
    // consecutive entries are adjacent points.
    const int ring[][2] = {{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 6},
                           {6, 6}, {6, 5}, {6, 4}, {6, 3}, {6, 2}, {5, 2}, {4, 2}, {3, 2}};
    std::vector<Location> border;
    for (const auto& p : ring)
      border.push_back(at9(p[0], p[1]));
    setBorder(border);
  }
  const int key[][2] = {{3, 3}, {3, 5}, {5, 5}, {5, 3}, {2, 2}, {2, 6}, {6, 6}, {6, 2}};
  for (const auto& p : key)
    keyPoints.push_back(at9(p[0], p[1]));
  // Odd indices 1 to 15, eight samples.
  for (int i = 1; i < 16; i += 2)
    borderSamples.push_back(i);
}

void StupidCenterOpeningEvaluator::setBorder(const std::vector<Location>& border)
{
  openingAreaBorder.clear();
  if (border.empty())
    return;
  // Wrapping lets a scan of entries 1 to size-2 read both ring neighbours of each point without
  // modular indexing; the 16-point ring becomes 18 entries.
  openingAreaBorder.push_back(border.back());
  openingAreaBorder.insert(openingAreaBorder.end(), border.begin(), border.end());
  openingAreaBorder.push_back(border.front());
}

double StupidCenterOpeningEvaluator::evaluate(const Goban& goban, double*, double)
{
  if (goban.heightOfGoban != height || goban.widthOfGoban != width) {
    GoTools::print("StupidCenterOpeningScorer does not have the same size.\n");
    return 0.5;
  }
  // Sizes other than 9x9 leave the ring empty, and the division below needs at least one ring
  // point.
  ZK_ASSERT_MSG(openingAreaBorder.size() >= 3, "the ring around the centre is built for 9x9 only");
  double score = 0;
  countBorderScore(goban, score);
  keyPointsScore(goban, score);
  // Normalised by the ring length, 16 on 9x9: a score of +4 gives 4/16 + 0.5 = 0.75, and anything
  // beyond +8 or -8 is clamped.
  return std::clamp(score / double(openingAreaBorder.size() - 2) + 0.5, 0.0, 1.0);
}

void StupidCenterOpeningEvaluator::countBorderScore(const Goban& goban, double& score) const
{
  // run counts ring stones matching the point before them; empty ring points are skipped without
  // resetting it.
  int run = 0;
  const int n = int(openingAreaBorder.size());
  for (int i = 1; i + 1 < n; i++) {
    const StoneColor k = goban.getStateAt(openingAreaBorder[i]);
    if (!isStone(k))
      continue;
    const StoneColor before = goban.getStateAt(openingAreaBorder[i - 1]);
    const StoneColor after = goban.getStateAt(openingAreaBorder[i + 1]);
    if (k == before) {
      run++;
    } else {
      // A run above two ended by a change scores for the colour before: four black stones then a
      // white one bring run to 3, giving +1.
      if (run > 2)
        score += before == BLACK ? 1 : -1;
      run = 0;
    }
    // Liberties of the whole string at this ring point: more than three favour its colour, two or
    // one count against it, three counts nothing; an atari stone whose ring neighbours both differ
    // from it costs 3.
    const int liberties = libertiesAt(goban, openingAreaBorder[i]);
    if (liberties > 3)
      score += signOf(k);
    else if (liberties == 2)
      score -= signOf(k);
    else if (liberties == 1)
      score -= signOf(k) * (1 + (before != k) + (after != k));
  }
}

void StupidCenterOpeningEvaluator::keyPointsScore(const Goban& goban, double& score) const
{
  // Each key point is scored on its own, so a string covering several counts once per point: at
  // most three liberties costs 1, otherwise more than three stones earns 3.
  for (Location p : keyPoints) {
    const StoneColor k = goban.getStateAt(p);
    if (!isStone(k))
      continue;
    if (libertiesAt(goban, p) <= 3)
      score -= signOf(k);
    else if (stonesAt(goban, p) > 3)
      score += 3 * signOf(k);
  }
}

void StupidCenterOpeningEvaluator::countStrongStringScore(const Goban& goban, double& score) const
{
  // Counts per stone, not per string: a five-stone string with four liberties adds 5 for its
  // colour.
  for (int r = 0; r < goban.heightOfGoban; r++)
    for (int c = 0; c < goban.widthOfGoban; c++) {
      const Location p = goban.indexOnArray(r, c);
      const StoneColor k = goban.getStateAt(p);
      if (isStone(k) && libertiesAt(goban, p) > 3)
        score += signOf(k);
    }
}

void StupidCenterOpeningEvaluator::countAtariStones(const std::vector<Location>& list, const Goban& goban,
                                                    double& score) const
{
  // Skips the first and last entries, matching the wrapped layout of setBorder; a three-stone
  // string in atari adds 3 for each listed point it covers.
  for (int i = 1; i + 1 < int(list.size()); i++)
    if (isStone(goban.getStateAt(list[i])) && libertiesAt(goban, list[i]) == 1)
      score += stonesAt(goban, list[i]);
}

} // namespace Zelk
