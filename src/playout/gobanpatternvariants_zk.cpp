// Policies 20154459, 201544500 and 20154458, variants of policy 2015445 that change one stage, the
// upkeep of the close-liberties list that policy 20154458 draws from, and three candidate
// collectors.
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/candidatedraw_zk.h"
#include "playout/patternclassifier_zk.h"

namespace Zelk {

// Adds three playout policies assembled from shared stages: the common first stage, a 3x3-pattern
// move next to the last move, a draw from candidates gathered in interestingMoves, and finally a
// random move that is not useless and avoids self-atari. Policy 20154458 instead draws its random
// moves from closeLiberties. When its move will be played, the chosen point leaves that list, so
// the list stays in step with the board. The collectors at the end append to interestingMoves or
// to a given vector without clearing it.
Location Goban::variantCandidateDraw(LocationList*& list) const
{
  Location move = 0;
  // A candidate is kept only when it is not useless and isSelfAtari reports 0. When none is found,
  // list is left as the caller had it and 0 is returned.
  auto keep = [&](Location p) { return isNotUseless(p) && isSelfAtari(p) == 0; };
  if (!drawAcceptedCandidate(interestingMoves, keep, move))
    return 0;
  list = getLocationListIncludingThisLocation(move);
  return move;
}

Location Goban::randomOutOneMoveMode20154459(LocationList*& list, int threshold) const
{
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  ZK_ASSERT_MSG(lastPlayedMove != 0, "lastPlayedMove != 0");
  const Location patternMove = patternPointNextToLastMove(true, false);
  if (patternMove != 0) {
    list = getLocationListIncludingThisLocation(patternMove);
    return patternMove;
  }
  // Points joining two own strings of four stones or more in all.
  emptyScratch(interestingMoves);
  for (Location p = 0; p < (int)gobanState.size(); p++)
    if (gobanState[p] == EMPTY && sizeOfConnectedStrings(p) > 3)
      interestingMoves.push_back(p);
  const Location joining = variantCandidateDraw(list);
  if (joining != 0)
    return joining;
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode201544500(LocationList*& list, int threshold) const
{
  const Location rc = coreOfRandomMode44(list, threshold);
  if (rc >= 0)
    return rc;
  ZK_ASSERT_MSG(lastPlayedMove != 0, "lastPlayedMove != 0");
  emptyScratch(interestingMoves);
  for (int d = 0; d < 8; d++) {
    const Location n = lastPlayedMove + direction(d);
    if (isInterestingMoveBy3x3Pattern(n, true))
      interestingMoves.push_back(n);
    // A point the installed store accepts stands once more, so it is drawn more often.
    if (gobanState[n] == EMPTY && playoutPatternClassifier != nullptr && playoutPatternClassifier->classify(*this, n))
      interestingMoves.push_back(n);
  }
  const Location m = variantCandidateDraw(list);
  if (m != 0)
    return m;
  return randomOutOneNotUselessAvoidingSelfAtari(list, threshold);
}

Location Goban::randomOutOneMoveMode20154458(LocationList*& list, int threshold, bool willBePlayed) const
{
  // A nonnegative result is a move. -5 skips the pattern stage, and any other negative result must
  // be -10, which tries the pattern stage.
  const Location saving = coreOfRandomMode44Small(list, threshold);
  if (saving >= 0) {
    // Only a move that will be played leaves closeLiberties, so a move that is merely looked at
    // keeps the list unchanged.
    if (willBePlayed)
      removeCloseLiberty(saving);
    return saving;
  }
  if (saving != -5) {
    ZK_ASSERT_MSG(saving == -10, "l==-10");
    ZK_ASSERT_MSG(lastPlayedMove != 0, "lastPlayedMove != 0");
    const Location patternMove = patternPointNextToLastMove(true, false);
    if (patternMove != 0) {
      if (willBePlayed)
        removeCloseLiberty(patternMove);
      list = getLocationListIncludingThisLocation(patternMove);
      return patternMove;
    }
  }
  return randomOutOneNotUselessAvoidingSelfAtari20154458(list, threshold, willBePlayed);
}

Location Goban::randomOutOneNotUselessAvoidingSelfAtari20154458(LocationList*& list, int threshold,
                                                                bool willBePlayed) const
{
  list = nullptr;
  ZK_ASSERT_MSG(Zelk::updateCloseLiberties != 0, "updateCloseLiberties");
  emptyScratch(removedFreeLocations);
  // Rejected points are pulled out of closeLiberties while drawing, so none is tried twice and the
  // loop ends after at most its size. restoreRemoved puts them back on both exits, so only a
  // played pick leaves the list.
  auto restoreRemoved = [&]() {
    for (int i = 0; i < removedFreeLocations.size(); i++)
      closeLiberties.push_back(removedFreeLocations[i]);
    emptyScratch(removedFreeLocations);
  };
  while (closeLiberties.size() > 0) {
    const int t = GoTools::zelkRand(closeLiberties.size());
    const Location p = closeLiberties[t];
    if (isNotUseless(p) && !avoidThisSelfAtariInSimulations(p, threshold)) {
      if (willBePlayed)
        removeCloseLibertyAt(t);
      restoreRemoved();
      list = getLocationListIncludingThisLocation(p);
      return p;
    }
    removedFreeLocations.push_back(p);
    removeCloseLibertyAt(t);
  }
  restoreRemoved();
  return 0;
}

void Goban::removeCloseLibertyAt(int index) const
{
  ZK_ASSERT_MSG(closeLiberties.size() > 0, "currentSize>0");
  // Overwrites the slot with the last entry and drops the last entry. This is constant time, but
  // order is not kept, and index must be below the size.
  closeLiberties[index] = closeLiberties[closeLiberties.size() - 1];
  closeLiberties.pop_back();
}

void Goban::removeCloseLiberty(Location location) const
{
  // Removes only the first match, and does nothing when location is absent.
  for (int i = 0; i < closeLiberties.size(); i++)
    if (closeLiberties[i] == location) {
      removeCloseLibertyAt(i);
      return;
    }
}

void Goban::collectAtariMoves() const
{
  for (Location p = 0; p < (int)gobanState.size(); p++)
    if (gobanState[p] == EMPTY && getAtariMoveTarget(p) != 0)
      interestingMoves.push_back(p);
}

int Goban::collectEdgePointsUnderWall() const
{
  for (Location p = 0; p < (int)gobanState.size(); p++)
    if (gobanState[p] == EMPTY && isEdgePointUnderWall(p))
      interestingMoves.push_back(p);
  // The count includes entries already in interestingMoves before this call.
  return interestingMoves.size();
}

void Goban::appendLibertiesOfString(Location location, FastSmallVector<int, true>& out) const
{
  // Only points holding a black or white stone have a string, so other points append nothing.
  if (gobanState[location] != BLACK && gobanState[location] != WHITE)
    return;
  const FastSmallVector<int, true>& stones =
      stringInformation.stringPositions[stringInformation.stringNumber[location]];
  // A liberty is appended once per adjacent stone, so a point touching two stones of the string
  // appears twice.
  for (int i = 0; i < stones.size(); i++)
    for (int k = 0; k < 4; k++)
      if (gobanState[stones[i] + direction(k)] == EMPTY)
        out.push_back(stones[i] + direction(k));
}

std::vector<Location> Goban::getNeighbourMovesOfLastMove() const
{
  // Returns a copy of getSavingMoves as a std::vector, in the same order.
  const FastSmallVector<int, true> moves = getSavingMoves();
  std::vector<Location> result;
  for (int i = 0; i < moves.size(); i++)
    result.push_back(moves[i]);
  return result;
}

} // namespace Zelk
