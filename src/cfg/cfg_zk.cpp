// CFG: construction, the update after a move, groups and territories entry points.
#include "cfg/cfg_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// When cfgMode is 0 the tables stay unsized and useGroups stays false, so initiate() must run
// before any string or group use.
CFG::CFG(const Goban* owner) : goban(owner), useGroups(false)
{
  if (cfgMode != 0)
    initiate();
}

CFG::CFG() : goban(nullptr), useGroups(false) {}

void CFG::initiate()
{
  useGroups = true;
  // Size of the bordered array: a 19 by 19 board gives 21 * 21 = 441 entries.
  const int n = (goban->heightOfGoban + 2) * (goban->widthOfGoban + 2);
  // The buffer is rebuilt only when its size differs; otherwise clear() below zeroes it.
  if (stringCFG.stringNumber.size() != n) {
    FastSmallVector<int, true> sized(n);
    for (int i = 0; i < n; i++)
      sized[i] = 0;
    stringCFG.stringNumber = sized;
  }
  stringCFG.maxNumberOfString = 0;
  stringCFG.clear();
  // resize keeps the existing entries; groupCFG.clear() then zeroes them.
  groupCFG.groupNumber.resize(n, 0);
  groupCFG.clear();
}

bool CFG::hasNoAdjacentEnemyString(StringNumber s) const
{
  const CFGString& t = stringCFG;
  // 3 - colour swaps the colours (1 becomes 2, 2 becomes 1); s must have at least one stone.
  const StoneColor opp = 3 - goban->gobanState[t.stones[s][0]];
  for (int i = 0; i < t.adjacentStrNbs[s].size(); i++) {
    const StringNumber a = t.adjacentStrNbs[s][i];
    // Strings left without stones by a capture are skipped.
    if (t.stones[a].size() > 0 && goban->gobanState[t.stones[a][0]] == opp)
      return false;
  }
  return true;
}

void CFG::updateAfterPlayMoveOnGoban(const Location& location)
{
  // Emptied first so that erasedLocations lists only this move's captures.
  stringCFG.erasedLocations.clear();
  Goban* owner = ownerForUpdate();
  stringCFG.updateStringNumber(owner, location, &stringCFG.tmpAdjacentFriendStrNbs, &stringCFG.tmpAdjacentEnemyStrNbs,
                               stringCFG.tmpAdjacentFreeLocations);
  owner->gobanState[location] = owner->playerColor;
  // Groups are only marked stale here; calculateGroups() rebuilds them.
  if (useGroups)
    groupCFG.upToDate = false;
}

// Same table update as updateAfterPlayMoveOnGoban, but the board and the group flag are left
// untouched.
void CFG::updateStringNumber(Goban* owner, const Location& location)
{
  stringCFG.erasedLocations.clear();
  stringCFG.updateStringNumber(owner, location, &stringCFG.tmpAdjacentFriendStrNbs, &stringCFG.tmpAdjacentEnemyStrNbs,
                               stringCFG.tmpAdjacentFreeLocations);
}

void CFG::freeLocationUpdateAfterPlayMoveOnGoban(Location location, GobanLocationLists& lists,
                                                 LocationList* locationListIncludingThisLocation)
{
  stringCFG.freeLocationUpdateAfterPlayMoveOnGoban(ownerForUpdate(), location, lists, locationListIncludingThisLocation);
}

void CFG::updateLastLibertyLocations(Location location, const GobanState& board, GobanLocationLists& lists)
{
  stringCFG.updateLastLibertyLocations(goban, location, board, lists);
}

void CFG::calculateGroups()
{
  groupCFG.calculateFromCFGString(goban->gobanState, stringCFG);
}

void CFG::calculateAndShowTerritories(const Goban* g)
{
  stringCFG.calculateTerritories(g);
  showTerritoryMap(g);
}

} // namespace Zelk
