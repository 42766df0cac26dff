// The fast playout policy (policy 3: atari answer, pattern move near the last move, random move
// avoiding self-atari), the playout game with its stop rules, and the area scores.

#include <cstdlib>

#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {
// Thread slots sit scratchListStride entries apart in the shared vector, so each slot uses its own
// list. The assertions stop a slot beyond nbThreadSlots and a call made before the lists exist.
inline FastSmallVector<int, true>& slotList(std::vector<FastSmallVector<int, true>>* lists, int numThread)
{
  ZK_ASSERT_MSG(lists != nullptr, "FastBoard::initiateScratchLists must run first");
  ZK_ASSERT(numThread >= 0 && numThread < FastBoard::nbThreadSlots);
  return (*lists)[numThread * FastBoard::scratchListStride];
}
} // namespace

// Only mode 3 passes the assertion; threshold and numThread go straight on to playOneMode3.
Location FastBoard::playOne(int mode, int threshold, int numThread)
{
  ZK_ASSERT_MSG(mode == 3, "the fast board has playout policy 3 only");
  return playOneMode3(threshold, numThread);
}

// std::abort after the assertion keeps the function from ever returning, even if the assertion
// does not stop the process.
Location FastBoard::playOne1()
{
  ZK_ASSERT_MSG(0, "fast-board playout policy 1 does not exist");
  std::abort();
}

Location FastBoard::playOne2(int threshold)
{
  (void)threshold;
  ZK_ASSERT_MSG(0, "fast-board playout policy 2 does not exist");
  std::abort();
}

// The stages run in a fixed order and each plays its own move. playAtariAnswer returns a location
// (0 for a pass) once it has played, or a negative value when no own string next to the last move
// is in atari. playOneInterestingMove only hands back a point, which is played here. The random
// move is the fallback and can end in a pass.
Location FastBoard::playOneMode3(int threshold, int numThread)
{
  const Location r = playAtariAnswer(threshold, numThread);
  if (r >= 0)
    return r;
  const Location p = playOneInterestingMove(numThread);
  if (p >= 1) {
    playLegalMove(p);
    return p;
  }
  return playRandomMove(threshold, numThread);
}

Location FastBoard::playAtariAnswer(int threshold, int numThread)
{
  // With no last move there is nothing to answer. Going straight to the random move also keeps
  // playOneInterestingMove's assertion on lastPlayedMove from firing.
  if (lastPlayedMove == 0)
    return playRandomMove(threshold, numThread);
  FastSmallVector<int, true>& list = slotList(atariSavingLists, numThread);
  list.clear();
  collectStringsInAtariNearLastMove(list);
  // -10 only needs to be negative: playOneMode3 then tries a pattern move.
  if (list.size() == 0)
    return -10;
  Location m = 0;
  if (findSavingMove(list, m, numThread)) {
    playLegalMove(m);
    return m;
  }
  // When strings in atari cannot be saved, the pattern stage is skipped and a random move is
  // played.
  return playRandomMove(threshold, numThread);
}

Location FastBoard::playOneInterestingMove(int numThread)
{
  FastSmallVector<int, true>& list = slotList(interestingMoveLists, numThread);
  list.clear();
  ZK_ASSERT(lastPlayedMove!=0);
  const int* d = FBS_handler::directions;
  // The candidates are the empty points among the eight neighbours of the last move whose 3x3
  // pattern is interesting.
  for (int k = 0; k < 8; k++) {
    const Location q = lastPlayedMove + d[k];
    if (color[q] == FB_EMPTY && isInterestingByPattern(q))
      list.push_back(q);
  }
  // A rejected candidate is overwritten by the last one and the list shrinks, so each candidate is
  // tested once, in random order. The result is -1 when all of them fail.
  while (list.size() > 0) {
    const int size = list.size();
    const int i = size == 1 ? 0 : GoTools::fastRand(size);
    const Location q = list[i];
    // A pattern move must not be the ko point, must pass the refusal test, must make no self-atari
    // at all (not merely one below threshold) and must not fail the liberty comparison.
    if (q != koLocation && passesRefusalTest(q) && isSelfAtari(q, numThread) == 0 && !failsLibertyComparison(q))
      return q;
    list[i] = list[size - 1];
    list.pop_back();
  }
  return -1;
}

// f counts the liberties the new stone would bring: its free neighbours plus, for each adjacent
// own stone, that string's liberties less the one at p; a string touching p twice counts twice. h
// is the fewest liberties of any adjacent opponent string. Example: one free neighbour and an own
// string with 3 liberties give f = 3; an opponent string with 4 liberties makes h = 4, and the
// point fails. With no opponent neighbour h stays 1000, so the point fails unless f reaches 1000.
bool FastBoard::failsLibertyComparison(Location p) const
{
  const int* d = FBS_handler::directions;
  int f = getFreeNeighborhood(getNeighborhood4(p));
  int h = 1000;
  for (int k = 0; k < 4; k++) {
    const int n = p + d[k];
    const int c = color[n];
    if (c == isBlackTurn)
      f += liberties[stringId[n]] - 1;
    else if (c == 1 - isBlackTurn && liberties[stringId[n]] < h)
      h = liberties[stringId[n]];
  }
  return f < h;
}

bool FastBoard::isAllowedByPlayNear(Location p) const
{
  // The filter is always active in mode 1. In mode 2 it is active only while the stone count lies
  // within startPlayNearMode..stopPlayNearMode inclusive. Any other mode leaves every point
  // allowed.
  const int stones = nbStones[0] + nbStones[1];
  const bool active =
      playNearMode == 1 || (playNearMode == 2 && startPlayNearMode <= stones && stones <= stopPlayNearMode);
  if (!active)
    return true;
  const int* d = FBS_handler::directions;
  // Colours below FB_EMPTY are stones, so a border neighbour does not make a point allowed.
  for (int k = 0; k < 4; k++)
    if (color[p + d[k]] < FB_EMPTY)
      return true;
  return false;
}

// One pass over the free list from start, playing the first point that passes the filters;
// -1 when none could be played.
Location FastBoard::scanRandomMove(int start, int threshold, bool usePlayNear, bool& skippedForSelfAtari,
                                   bool& skippedByPlayNear, int numThread)
{
  const int size = freeListSize;
  // A threshold of 100 or more turns off both the play-near filter and the self-atari filter; the
  // pattern-table check applies in every case.
  const bool filtered = threshold <= 99;
  for (int j = 0; j < size; j++) {
    // The scan wraps once, so each free point is visited exactly once. Example: with 5 free points
    // and start 3, the indices visited are 3, 4, 0, 1, 2.
    int index = start + j;
    if (index >= size)
      index -= size;
    const Location p = freeLocations[index];
    if (p == koLocation)
      continue;
    if (filtered && usePlayNear && !isAllowedByPlayNear(p)) {
      skippedByPlayNear = true;
      continue;
    }
    // The random move never plays a point whose pattern entry is negative.
    if (simplePatternDatabase[getNumPattern(p)] < 0)
      continue;
    if (filtered && isSelfAtari(p, numThread) >= threshold) {
      skippedForSelfAtari = true;
      continue;
    }
    raiseStamps();
    if (color[p] == FB_EMPTY) {
      // A point inside an opponent's 4-neighbour eye goes through playSurroundedMove; every other
      // point goes through playMove.
      const int result =
          isOpponentEye4(getNeighborhood4(p), isBlackTurn) ? playSurroundedMove(p) : playMove(p);
      // Only a result of 0 counts as played; any other result moves the scan on to the next point.
      if (result == 0)
        return p;
    }
  }
  return -1;
}

Location FastBoard::playRandomMove(int threshold, int numThread)
{
  // Both scans use this same random start.
  const int start = GoTools::fastRand(freeListSize);
  bool skippedForSelfAtari = false, skippedByPlayNear = false;
  Location p = scanRandomMove(start, threshold, true, skippedForSelfAtari, skippedByPlayNear, numThread);
  if (p >= 0)
    return p;
  // The play-near filter alone must not make a side pass (an empty board has no point next to
  // a stone): scan again without it.
  if (skippedByPlayNear) {
    p = scanRandomMove(start, threshold, false, skippedForSelfAtari, skippedByPlayNear, numThread);
    if (p >= 0)
      return p;
  }
  // This is the last resort when finishBoard is set and a point was skipped for self-atari in
  // either scan. Any pattern-allowed point is then tried from index 0, with no self-atari or
  // play-near test.
  if (threshold <= 99 && finishBoard != 0 && skippedForSelfAtari) {
    const int size = freeListSize;
    for (int i = 0; i < size; i++) {
      const Location q = freeLocations[i];
      if (q == koLocation || simplePatternDatabase[getNumPattern(q)] < 0)
        continue;
      raiseStamps();
      if (color[q] == FB_EMPTY) {
        const int result =
            isOpponentEye4(getNeighborhood4(q), isBlackTurn) ? playSurroundedMove(q) : playMove(q);
        if (result == 0)
          return q;
      }
    }
  }
  // When nothing could be played, the side passes and 0 is returned.
  playPass();
  return 0;
}

int FastBoard::playGameForThread(int playoutMode, int threshold, std::vector<int>& firstPlayed,
                                 FastSmallVector<int, true>& moveRecord, double komi)
{
  // The calling thread's slot selects the board, which slotBoard must already have created.
  const int slot = ThreadsManagement::getNumThread();
  FastBoard* board = allBoards[slot];
  ZK_ASSERT_MSG(board != nullptr, "the calling thread has no fast board");
  return board->playGame(playoutMode, threshold, firstPlayed, moveRecord, komi, slot);
}

int FastBoard::playGame(int playoutMode, int threshold, std::vector<int>& firstPlayed,
                        FastSmallVector<int, true>& moveRecord, double komi, int numThread)
{
  // Komi is truncated here for the mercy margin; the final comparison uses the full double.
  this->komi = (int)komi;
  const int k = this->komi;
  double x = 1.0;
  const int stonesAtStart = nbStones[0] + nbStones[1];
  // x weights edge points against the centre while scoreMode is positive and fewer than scoreMode
  // stones stand. It falls from factorForSide on an empty board to 1 at scoreMode stones. Example:
  // factorForSide 2, scoreMode 40 and 10 stones give x = 1 + 1 × 0.75 = 1.75.
  if (scoreMode > 0 && stonesAtStart < scoreMode)
    x = 1.0 + (factorForSide - 1.0) * (1.0 - (double)stonesAtStart / scoreMode);
  // The mercy stop fires once the stone margin against komi moves more than mercyThreshold beyond
  // its value at the start.
  const int mercyLimit = std::abs(nbStones[1] - nbStones[0] - k) + FBS_handler::mercyThreshold;
  // firstPlayed[0] is the generation marker: an entry of at most h means the point has not been
  // played in this playout. Marking a point h+1 or h+2 makes later plays there skip the record, so
  // moveRecord holds first plays only, negated in the h+1 case.
  const int h = firstPlayed[0];
  int moves = 0;
  int passes = 0;
  int koAtFirstPass = 0;
  ZK_ASSERT_MSG(playoutMode == 3, "the fast board has playout policy 3 only");
  for (;;) {
    const int koBefore = koLocation;
    const Location p = playOneMode3(threshold, numThread);
    moves++;
    if (p != 0) {
      passes = 0;
      if (firstPlayed[p] <= h) {
        if (isBlackTurn) {
          firstPlayed[p] = h + 1;
          moveRecord.push_back(-p);
        } else {
          firstPlayed[p] = h + 2;
          moveRecord.push_back(p);
        }
      }
    } else {
      passes++;
      if (passes == 1)
        koAtFirstPass = koBefore;
      // With ignoreEndKo 0 and a ko pending, two passes do not end the game. The pass count then
      // only grows, so the game ends after a later move and two fresh passes, by mercy, or at the
      // move cap.
      if (passes == 2 && (ignoreEndKo != 0 || koAtFirstPass == 0))
        break;
    }
    if (std::abs(nbStones[1] - nbStones[0] - k) > mercyLimit)
      return nbStones[1] > nbStones[0] ? 1 : 0;
    if (moves >= FBS_handler::maxNumberOfMoves)
      return 0;
  }
  if (scoreMode != 0)
    return weightedScore(x) > komi ? 1 : 0;
  return score() > komi ? 1 : 0;
}

int FastBoard::score() const
{
  // This is an area count: the stone difference, plus each free point whose 4-neighbour code has
  // the 8 bit set in the first half of precomputedValues4 (counted positive), or, failing that, in
  // the second half at offset 256 (counted negative).
  int total = nbStones[1] - nbStones[0];
  for (int i = 0; i < freeListSize; i++) {
    const int v4 = getNeighborhood4(freeLocations[i]);
    if (precomputedValues4[v4] & 8)
      total++;
    else if (precomputedValues4[256 + v4] & 8)
      total--;
  }
  return total;
}

double FastBoard::weightedScore(double x) const
{
  const int s = FBS_handler::size;
  // A point's weight goes linearly from x on the edge, where dr+dq is 0, towards a as dr+dq grows.
  // Example on 9x9 with x = 1.75: a = (81 − 63)/45 = 0.4, so a corner weighs 1.75 and the centre
  // (dr+dq = 8) weighs 1.75 − 1.35 × 8/9 = 0.55. With x = 1 every weight is 1, and the sum equals
  // score().
  const int denominator = s * s - 4 * s;
  if (denominator == 0) // 4x4: the weights are undefined, the plain score stands
    return score();
  const double a = (s * s - 4.0 * s * x) / denominator;
  const int w = FBS_handler::rowStride;
  double total = 0;
  for (int r = 0; r < s; r++)
    for (int q = 0; q < s; q++) {
      // Board points start one row and one column into the bordered layout.
      const int p = (r + 1) * w + q + 1;
      const int owner = getOwner(p);
      if (owner == 0)
        continue;
      const int dr = r < s - 1 - r ? r : s - 1 - r;
      const int dq = q < s - 1 - q ? q : s - 1 - q;
      const double weight = x + (a - x) * (dr + dq) / s;
      total += owner * weight;
    }
  return total;
}

} // namespace Zelk
