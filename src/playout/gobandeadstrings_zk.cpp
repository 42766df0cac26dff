// Policy 2015441 (the analysis playouts), the dead-string estimation built on it, and the
// ownership scores that go with it.
#include <algorithm>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// Chooses analysis-playout moves and turns many such playouts into dead-string, ownership and
// score estimates. The chooser tries, in this order, a ko follow-up, an epsilon-greedy uniform
// move, a save after an atari by the last move, and a shape or atari point next to the last move,
// memoising per-pattern results. Failing those, it draws a non-useless move that avoids
// self-atari. retrieveDeadStrings plays copies of the board with this chooser until two passes in
// a row, and sums each point's owner from eyeRuleOwner to mark dead stones string by string. The
// other scores use the same owner rule, and scoreWithDeadStrings floods from live stones.
Location Goban::randomOutOneMoveMode2015441(LocationList*& list, int threshold) const
{
  list = nullptr;
  if (PlayoutSettings::koUseMode > 0) {
    const Location m = koStepOf2015441(list, threshold);
    if (m != 0)
      return m;
  }
  if (PlayoutSettings::epsilonGreedy > 0) {
    const double u = GoTools::zelkRandUniform();
    // With epsilonGreedy 0.1, u above 0.9 sends about one move in ten to the plain random draw.
    if (u > 1 - PlayoutSettings::epsilonGreedy)
      return randomOutOneNotUselessMove(list);
  }
  if (lastPlayedMove == 0)
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  // isLastMoveAtari fills underAtariStringsFirstPosition, so the scratch list is cleared first.
  emptyScratch(underAtariStringsFirstPosition);
  if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition)) {
    const Location m = unrestrictedSavingMove();
    if (m != 0) {
      list = getLocationListIncludingThisLocation(m);
      return m;
    }
    return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
  }
  emptyScratch(interestingMoves);
  const int opponent = 3 - playerColor;
  for (int k = 0; k < 8; k++) {
    Location p = lastPlayedMove + direction(k);
    if (gobanState[p] != 0)
      continue;
    const int index = patternRepresentation(p);
    int v = getPatternMemo(index);
    // A memo value of 0 or more skips the shape tests. Bit 1 means a shape was found, and a value
    // of 2 or more means an opponent stone touches p, which is the only case where the atari
    // target is looked up. Example: v = 3 pushes p once for the shape and again if it ataris.
    if (v >= 0) {
      if (v & 1)
        interestingMoves.push_back(p);
      if (v >= 2 && getAtariMoveTarget(p) != 0)
        interestingMoves.push_back(p);
      continue;
    }
    const int before = interestingMoves.size();
    if (locationInformation.isOnBorder(p) && locationInformation.isYoseOnSide(p, -1))
      interestingMoves.push_back(p);
    if (locationInformation.isHanePattern(p) || locationInformation.isCutPattern(p))
      interestingMoves.push_back(p);
    bool enemyAdjacent = false;
    for (int d = 0; d < 4; d++)
      if (gobanState[p + direction(d)] == opponent)
        enemyAdjacent = true;
    // The memo stores only the shape and adjacency facts. The atari test below runs on this first
    // visit regardless, since atari targets change from move to move.
    v = (interestingMoves.size() > before ? 1 : 0) + (enemyAdjacent ? 2 : 0);
    setPatternMemo(index, v);
    if (getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
  }
  auto keep = [&](Location p) { return isNotUseless(p) && isSelfAtari(p) == 0; };
  Location drawn = 0;
  if (drawAcceptedCandidate(interestingMoves, keep, drawn)) {
    list = getLocationListIncludingThisLocation(drawn);
    return drawn;
  }
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::koStepOf2015441(LocationList*& list, int threshold) const
{
  // Keeps ko state across calls. When a ko point appears, it plays a random atari as a threat and
  // records the point. On later calls it retakes or captures at that point, and it clears the
  // state only when it returns a move or the ko has vanished.
  auto reset = [this]() {
    koUseState = 0;
    koUseLocation = 0;
  };
  if (koUseState > 0) {
    // A needed save after the last move's atari takes precedence; the ko state is kept for a later
    // call.
    if (getSavingMoveAfterLastMoveAtari() != 0)
      return 0;
    Location k = koUseLocation;
    if (gobanState[k] != 0) {
      reset();
      return 0;
    }
    Location a = 0;
    for (int d = 0; d < 4; d++) {
      const Location q = k + direction(d);
      const int s = gobanState[q];
      // A lone stone with one liberty next to the ko point marks the ko; if several match, the
      // last one found wins.
      if ((s == 1 || s == 2) && stringLengthAt(q) == 1 && stringLibertiesAt(q) == 1)
        a = q;
    }
    if (a == 0) {
      reset();
      return 0;
    }
    Location m = 0;
    // If the lone stone is the player's, an adjacent opponent string in atari is captured.
    // Otherwise the ko point itself is played if it is not a self-atari.
    if (gobanState[a] == playerColor) {
      for (int d = 0; d < 4; d++) {
        const Location q = a + direction(d);
        if (gobanState[q] == 3 - playerColor && stringLibertiesAt(q) == 1)
          m = stringInformation.getOneLibertyOfString(q);
      }
      if (m == 0 || !isNotUseless(m))
        m = (isSelfAtari(k) == 0 && isNotUseless(k)) ? k : 0;
    } else {
      if (!isNotUseless(k))
        return 0;
      m = k;
    }
    if (m != 0)
      reset();
    return m;
  }
  if (getKoLocation() != 0) {
    list = nullptr;
    // The threat is returned even when it is 0, and the ko point is recorded either way.
    const Location m = randomAtariMove();
    koUseState = 1;
    koUseLocation = getKoLocation();
    return m;
  }
  reset();
  return 0;
}

Location Goban::randomAtariMove() const
{
  emptyScratch(interestingMoves);
  const int opponent = 3 - playerColor;
  // Strings are numbered from 1 to maxNumberOfString; empty slots have no stones and are skipped.
  for (int s = 1; s <= stringInformation.maxNumberOfString; s++) {
    const auto& stones = stringInformation.stringPositions[s];
    if (stones.size() == 0 || gobanState[stones[0]] != opponent ||
        stringInformation.stringLiberty[s] != 2)
      continue;
    for (int i = 0; i < stones.size(); i++)
      for (int d = 0; d < 4; d++) {
        Location n = stones[i] + direction(d);
        // Every empty neighbour of an opponent string with two liberties is one of those
        // liberties, so playing it gives atari. A liberty shared by two stones of the string is
        // pushed twice.
        if (gobanState[n] == 0 && isNotUseless(n) && locationInformation.isSelfAtari(n) == 0)
          interestingMoves.push_back(n);
      }
  }
  if (interestingMoves.size() == 0)
    return 0;
  return interestingMoves[GoTools::zelkRand(interestingMoves.size())];
}

Location Goban::randomOutNonRandomPartOf2015441(bool checkLiberties) const
{
  if (lastPlayedMove == 0)
    return 0;
  emptyScratch(underAtariStringsFirstPosition);
  // Unlike the full chooser, no random fallback is made here; 0 means nothing was found.
  if (locationInformation.isLastMoveAtari(underAtariStringsFirstPosition))
    return unrestrictedSavingMove();
  return patternPointNextToLastMove(checkLiberties, false);
}

// +1 when p counts for black by the eye rule, -1 for white, 0 otherwise.
int Goban::eyeRuleOwner(Location p) const
{
  const int s = gobanState[p];
  if (s == 1)
    return 1;
  if (s == 2)
    return -1;
  if (s != 0)
    return 0;
  // An empty point counts only when its four neighbours hold stones of a single colour. Example:
  // black, black, edge, empty gives +1, while one black and one white neighbour gives 0.
  bool black = false, white = false;
  for (int d = 0; d < 4; d++) {
    const int n = gobanState[p + direction(d)];
    if (n == 1)
      black = true;
    else if (n == 2)
      white = true;
  }
  if (black == white)
    return 0;
  return black ? 1 : -1;
}

double Goban::accumulateOwnership(int ownership[]) const
{
  double sum = 0;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      const int o = eyeRuleOwner(p);
      // Adds to the caller's totals without resetting them; the returned sum is black-owned points
      // minus white-owned points.
      ownership[p] += o;
      sum += o;
    }
  return sum;
}

double Goban::scoreWithOwnership(int owner[]) const
{
  double sum = 0;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      const int o = eyeRuleOwner(p);
      owner[p] = o; // a neutral point too: the vector is reused from one playout to the next
      sum += o;
    }
  return sum;
}

double Goban::scoreWithOwnershipStatistics(int blackEyes[], int whiteEyes[]) const
{
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      // Both counters are zeroed over the board first, so the call does not depend on earlier
      // contents.
      blackEyes[p] = 0;
      whiteEyes[p] = 0;
    }
  double sum = 0;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      const int o = eyeRuleOwner(p);
      sum += o;
      if (gobanState[p] != 0 || o == 0)
        continue;
      // Each stone counts its neighbouring empty points that the eye rule gives to its colour.
      // Example: a black stone beside two such points ends with blackEyes = 2.
      int* eyes = o > 0 ? blackEyes : whiteEyes;
      for (int d = 0; d < 4; d++) {
        const Location q = p + direction(d);
        if (gobanState[q] == 1 || gobanState[q] == 2)
          eyes[q]++;
      }
    }
  return sum;
}

double Goban::scoreAccumulatingTerritory(int blackTerritory[], int whiteTerritory[]) const
{
  double sum = 0;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      const int o = eyeRuleOwner(p);
      sum += o;
      // Stones add to the score but not to the territory counters, which accumulate across calls.
      if (gobanState[p] != 0)
        continue;
      if (o > 0)
        blackTerritory[p]++;
      else if (o < 0)
        whiteTerritory[p]++;
    }
  return sum;
}

void Goban::addStringToBitmap(Location location, Bitmap& bitmap, std::vector<int>& stones) const
{
  const auto& positions = stringInformation.stringPositions[stringInformation.stringNumber[location]];
  for (int i = 0; i < positions.size(); i++) {
    GobanBitmap::setBitValue(bitmap, positions[i], true);
    stones.push_back(positions[i]);
  }
}

void Goban::collectBlockLiberties(Location location, std::vector<bool>& visitedStrings,
                                  std::vector<int>& liberties) const
{
  // Walks through every string reached by the eight directions, either colour, collecting empty
  // points. Duplicates are kept, and the walk stops once more than 100 entries are gathered.
  const int s = stringInformation.stringNumber[location];
  if (s >= (int)visitedStrings.size())
    visitedStrings.resize(s + 1, false);
  visitedStrings[s] = true;
  const auto& stones = stringInformation.stringPositions[s];
  for (int i = 0; i < stones.size(); i++)
    for (int d = 0; d < 8; d++) {
      if (liberties.size() > 100)
        return;
      const Location q = stones[i] + direction(d);
      const int state = gobanState[q];
      if (state == 0) {
        liberties.push_back(q);
      } else if (state == 1 || state == 2) {
        const int t = stringInformation.stringNumber[q];
        if (t >= (int)visitedStrings.size() || !visitedStrings[t])
          collectBlockLiberties(q, visitedStrings, liberties);
      }
    }
}

bool Goban::retrieveDeadStrings(int mode, int nbSimulations, double threshold,
                                std::vector<double>& stringDeath,
                                std::vector<std::vector<int>>& deadStrings, double komi) const
{
  deadStrings.clear();
  stringDeath.clear();
  std::vector<int> ownership(gobanState.size(), 0);
  std::vector<double> scores;
  // A playout is cut after 2 * height * width moves, and one cut off this way adds nothing to
  // scores or ownership.
  const int cap = 2 * heightOfGoban * widthOfGoban;
  for (int n = 0; n < nbSimulations; n++) {
    Goban copy(*this);
    // The graph is left out for speed only when the string table can play on alone.
    if (copy.isCFGOn && copy.isStringInformationOn)
      copy.setCFG(false);
    copy.isGobanKeyMaintained = false;
    int moves = 0, passes = 0;
    while (moves < cap && passes < 2) {
      const Location m = copy.playOneRandomMove(mode, 3);
      moves++;
      // Any real move resets the pass count, so only two passes in a row end the playout.
      passes = m == 0 ? passes + 1 : 0;
    }
    if (passes == 2)
      scores.push_back(copy.accumulateOwnership(ownership.data()));
  }
  if (scores.empty())
    return false;

  int undecidedCount = 0;
  double uncertainty = 0;
  double maxDoubt = -1;
  Location maxDoubtLocation = 0;
  std::vector<int> deadIndexOfString; // index in deadStrings of each string, -1 before its first dead stone
  std::vector<char> stringSeen;       // the string's first stone was met
  const int totalStringNumber = stringInformation.maxNumberOfString + 1;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      // Maps the mean owner in [-1, 1] to [0, 1], the black-leaning share. Example: 10 simulations
      // with a sum of +6 give u = 0.8.
      const double u = (double)ownership[p] / nbSimulations * 0.5 + 0.5;
      // With threshold 0.2, u = 0.5 counts as undecided and u = 0.8 does not.
      if (threshold < u && u < 1 - threshold) {
        undecidedCount++;
        uncertainty += std::min(u, 1 - u);
      }
      const int state = gobanState[p];
      if (state != 1 && state != 2)
        continue;
      const double doubt = std::min(u, 1 - u);
      if (doubt > maxDoubt) {
        maxDoubt = doubt;
        maxDoubtLocation = p;
      }
      // A white stone is dead when u > 0.5, and a black stone when u <= 0.5, so a black stone at
      // exactly even counts as dead.
      const bool dead = (state == 2 && u > 0.5) || (state == 1 && u <= 0.5);
      // Without the string table the graph numbers the strings.
      const int num = isStringInformationOn ? stringInformation.stringNumber[p] : cfgStringNumberAt(p);
      ZK_ASSERT(num >= 0);
      ZK_ASSERT(!isStringInformationOn || num < totalStringNumber);
      if (num >= (int)deadIndexOfString.size()) {
        deadIndexOfString.resize(num + 1, -1);
        stringSeen.resize(num + 1, 0);
      }
      if (!stringSeen[num]) {
        stringSeen[num] = 1;
        if (num >= (int)stringDeath.size())
          stringDeath.resize(num + 1, 0.0);
        // Each string's death share is taken from its first stone met in row order.
        stringDeath[num] = state == 2 ? u : 1 - u;
      }
      if (dead) {
        if (deadIndexOfString[num] < 0) {
          deadIndexOfString[num] = (int)deadStrings.size();
          deadStrings.emplace_back();
        }
        deadStrings[deadIndexOfString[num]].push_back(p);
      }
    }

  int unclear = 0, blackWins = 0;
  for (const double s : scores) {
    // A score is unclear when moving it by twice the uncertainty toward komi reaches komi.
    // Example: s = 5, komi 7.5 and uncertainty 1.5 give 8 >= 7.5.
    if (s <= komi ? s + 2 * uncertainty >= komi : s - 2 * uncertainty <= komi)
      unclear++;
    if (s > komi)
      blackWins++;
  }
  const double scored = (double)scores.size();
  GoTools::print("nbTerritoriesUndecided: %i (prob %f). nbUnclearScores %i/%i = %f (black %f). Dead "
                 "strings uncertainty %f (",
                 undecidedCount, uncertainty, unclear, (int)scores.size(), unclear / scored,
                 blackWins / scored, maxDoubt);
  textModeShowPosition(maxDoubtLocation);
  GoTools::print(")\n");
  // True only when even the most doubtful stone is decided beyond the threshold.
  return threshold > maxDoubt;
}

bool Goban::retrieveDeadStringsWrapper(int nbSimulations, double threshold,
                                       std::vector<std::vector<int>>& deadStrings, double komi) const
{
  std::vector<double> death;
  return retrieveDeadStrings(2015441, nbSimulations, threshold, death, deadStrings, komi);
}

void Goban::floodRegionFromLiveStone(Location start, StoneColor color, const std::vector<char>& dead,
                                     std::vector<char>& visited, double& sum) const
{
  // Depth-first fill from a live stone over empty points, dead stones and stones of the same
  // colour, adding +1 per point for black and -1 for white.
  std::vector<Location> stack{start};
  visited[start] = 1;
  while (!stack.empty()) {
    const Location p = stack.back();
    stack.pop_back();
    sum += color == 1 ? 1 : -1;
    for (int d = 0; d < 4; d++) {
      const Location q = p + direction(d);
      if (visited[q])
        continue;
      const int s = gobanState[q];
      if (s == 0 || (s != 3 && dead[q]) || s == color) {
        visited[q] = 1;
        stack.push_back(q);
      }
    }
  }
}

double Goban::scoreWithDeadStrings(const std::vector<std::vector<int>>& deadStrings) const
{
  const size_t n = gobanState.size();
  std::vector<char> dead(n, 0);
  // Dead points outside the board array are ignored.
  for (const auto& string : deadStrings)
    for (const int p : string)
      if (p > 0 && p < (int)n)
        dead[p] = 1;
  // Each colour has its own visited marks, so an empty region touching live stones of both colours
  // is counted for both and cancels out.
  std::vector<char> visitedBlack(n, 0), visitedWhite(n, 0);
  double sum = 0;
  for (int r = 0; r < heightOfGoban; r++)
    for (int c = 0; c < widthOfGoban; c++) {
      const Location p = indexOnArray(r, c);
      const int s = gobanState[p];
      if ((s != 1 && s != 2) || dead[p])
        continue;
      std::vector<char>& visited = s == 1 ? visitedBlack : visitedWhite;
      if (!visited[p])
        floodRegionFromLiveStone(p, s, dead, visited, sum);
    }
  return sum;
}

} // namespace Zelk
