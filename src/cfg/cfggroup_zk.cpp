// CFGGroup: groups of nearby strings of one colour, recomputed from the graph's strings.
#include "cfg/cfg_zk.h"

#include <algorithm>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Shared by every CFGGroup. distance1 is the number of expansion steps used to join same-colour
// strings, and distance2 is the number of steps used to collect neighbouring enemy strings.
int CFGGroup::distance1 = 2;
int CFGGroup::distance2 = 1;

CFGGroup::CFGGroup() : maxGroupNumber(0), upToDate(false) {}

// A distance1 below 2 only prints a warning and is still stored, and the change applies to all
// instances at once.
void CFGGroup::setDistance(int d1, int d2)
{
  if (d1 < 2)
    GoTools::print("group distance warning! distance1 = %d\n", d1);
  distance1 = d1;
  distance2 = d2;
}

// Slot 0 of each table is reserved, so real groups are numbered from 1 and a groupNumber of 0
// means no group; the empty result counts as up to date.
void CFGGroup::clear()
{
  maxGroupNumber = 0;
  liberties.assign(1, LocationList());
  strNbs.assign(1, LocationList());
  adjacentEnemyStrNbs.assign(1, LocationList());
  std::fill(groupNumber.begin(), groupNumber.end(), 0);
  upToDate = true;
}

void CFGGroup::resize(int n)
{
  groupNumber.resize(n, 0);
  clear();
}

// Dumps the tables and asserts when given string 0 or a string already in the group. Otherwise the
// string's liberties join the group's, and each of its stones is stamped with grNb.
void CFGGroup::addStringToGroup(const CFGString& stringCFG, StringNumber strNb, GroupNumber grNb)
{
  if (strNb == 0) {
    show();
    ZK_ASSERT(strNb);
  }
  if (strNbs[grNb].isLocationIn(strNb)) {
    show();
    ZK_ASSERT(!strNbs[grNb].isLocationIn(strNb));
  }
  strNbs[grNb].addLocation(strNb, true);
  const LocationList& libs = stringCFG.liberties[strNb];
  for (int i = 0; i < libs.size(); i++)
    liberties[grNb].addLocation(libs[i]);
  const FastSmallVector<int, true>& st = stringCFG.stones[strNb];
  for (int i = 0; i < st.size(); i++)
    groupNumber[st[i]] = grNb;
}

// Grows group g from one seed string. The zone is rebuilt from all group stones and widened
// distance1 times, and any unassigned same-colour stone reached joins with its whole string.
// Stones joined this way only widen the zone on the next pass, so the pass repeats until nothing
// joins. Enemy stones reached are cleared from the zone so later steps do not grow through them. A
// final distance2 widening from the finished group records the enemy strings it meets.
void CFGGroup::calculateOneGroupFromCFGString(const GobanState& state, const CFGString& stringCFG, StringNumber strNb)
{
  const GroupNumber g = ++maxGroupNumber;
  strNbs.push_back(LocationList());
  liberties.push_back(LocationList());
  adjacentEnemyStrNbs.push_back(LocationList());
  addStringToGroup(stringCFG, strNb, g);

  const Location first = stringCFG.stones[strNb][0];
  const StoneColor groupColor = state[first];
  if (groupColor == EMPTY) {
    stringCFG.show();
    show();
    GobanLocation::textModeShowPosition(first);
  }
  // Colours are 1 and 2, so 3 - groupColor gives the opponent.
  ZK_ASSERT(groupColor == 1 || groupColor == 2);
  const StoneColor enemy = 3 - groupColor;

  Bitmap zone, ring;
  auto setGroupStones = [&]() {
    GobanBitmap::clear(zone);
    addGroupStonesToBitmap(stringCFG, g, zone);
  };

  bool joined;
  do {
    setGroupStones();
    // With distance1 below 1 the seed string stays a group on its own, and the break leaves the
    // zone set for the distance2 pass.
    if (distance1 < 1)
      break;
    joined = false;
    for (int step = 0; step < distance1; step++) {
      // The XOR of the zone before and after the expansion leaves only the ring of points newly
      // reached.
      ring = zone;
      GobanBitmap::expand(zone);
      GobanBitmap::logicalXOR(ring, zone);
      GobanBitmap::forEachLocation(ring, [&](Location p) {
        if (state[p] == groupColor && groupNumber[p] == 0) {
          ZK_ASSERT(stringCFG.stringNumber[p]);
          addStringToGroup(stringCFG, stringCFG.stringNumber[p], g);
          joined = true;
        } else if (state[p] == enemy) {
          GobanBitmap::setBitValue(zone, p, false);
        }
      });
    }
  } while (joined);

  setGroupStones();
  for (int step = 0; step < distance2; step++) {
    ring = zone;
    GobanBitmap::expand(zone);
    GobanBitmap::logicalXOR(ring, zone);
    GobanBitmap::forEachLocation(ring, [&](Location p) {
      if (state[p] == enemy) {
        GobanBitmap::setBitValue(zone, p, false);
        adjacentEnemyStrNbs[g].addLocation(stringCFG.stringNumber[p]);
      }
    });
  }
}

// groupNumber must already be sized by resize. Strings are seeded in number order, and a string
// already absorbed by an earlier group is skipped because its first stone already has a group
// number.
void CFGGroup::calculateFromCFGString(const GobanState& state, const CFGString& stringCFG)
{
  clear();
  for (StringNumber s = 1; s <= stringCFG.maxNumberOfString; s++)
    if (stringCFG.stones[s].size() > 0 && groupNumber[stringCFG.stones[s][0]] == 0)
      calculateOneGroupFromCFGString(state, stringCFG, s);
  upToDate = true;
}

void CFGGroup::addGroupStonesToBitmap(const CFGString& stringCFG, GroupNumber g, Bitmap& bitmap) const
{
  for (int i = 0; i < strNbs[g].size(); i++)
    stringCFG.addStonesToBitmap(strNbs[g][i], bitmap);
}

} // namespace Zelk
