#pragma once
// Helpers of the graph tests: boards built from diagrams under a chosen cfgMode, vertex look-ups and a
// checker that compares the graph with the stones on the board.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../board/playfixture.h"
#include "board/goban_zk.h"
#include "cfg/cfg_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Sets cfgMode for the scope and restores it.
struct CfgModeScope {
  explicit CfgModeScope(int mode) : saved(cfgMode) { cfgMode = mode; }
  ~CfgModeScope() { cfgMode = saved; }
  int saved;
};

using playtest::at;
using playtest::useSize;

// A board from rows of text, top row first: 'X' black, 'O' white, anything else empty; strings (and the
// graph) rebuilt from the stones. cfgMode must already be set.
inline Goban fromDiagram(const std::vector<std::string>& rows, StoneColor toPlay = BLACK)
{
  Goban goban = playtest::fromDiagram(rows, toPlay);
  goban.resetCFGCache();
  return goban;
}

inline const CFGString& strings(const Goban& goban) { return goban.getCFG().stringCFG; }

inline std::set<int> asSet(const LocationList& list)
{
  std::set<int> s;
  for (int i = 0; i < list.size(); i++)
    s.insert(list[i]);
  return s;
}

// Bitmap with the given vertices set.
inline Bitmap bitmapOf(const std::vector<std::string>& vertices)
{
  Bitmap b;
  GobanBitmap::clear(b);
  for (const std::string& v : vertices)
    GobanBitmap::setBitValue(b, at(v), true);
  return b;
}

// Bitmap from rows of text: '#' set.
inline Bitmap bitmapFromRows(const std::vector<std::string>& rows)
{
  Bitmap b;
  GobanBitmap::clear(b);
  for (int r = 0; r < (int)rows.size(); r++)
    for (int c = 0; c < (int)rows[r].size(); c++)
      if (rows[r][c] == '#')
        GobanBitmap::setBitValue(b, r, c, true);
  return b;
}

// The graph describes exactly the stones of the board: every stone in one live string of connected
// stones of its colour, exact liberty and neighbour sets without duplicates, entry 0 empty, table sizes.
// Returns an empty text when consistent, else the first fault found.
inline std::string graphFault(const Goban& goban)
{
  const CFGString& t = strings(goban);
  const std::vector<int>& state = goban.gobanState;
  const int n = t.getNumberOfStrings();
  if (n != t.maxNumberOfString + 1 || t.adjacentStrNbs.size() != n || t.stones.size() != n)
    return "table sizes";
  if (t.stones[0].size() || t.liberties[0].size())
    return "entry 0 not empty";
  for (int p = 0; p < (int)state.size(); p++) {
    const bool stone = state[p] == BLACK || state[p] == WHITE;
    const int s = t.stringNumber[p];
    if (stone != (s != 0))
      return "stone without string or string on a non-stone at " + std::to_string(p);
    if (!stone)
      continue;
    bool listed = false;
    for (int i = 0; i < t.stones[s].size(); i++)
      listed = listed || t.stones[s][i] == p;
    if (!listed)
      return "stone not listed in its string at " + std::to_string(p);
  }
  for (int s = 1; s < n; s++) {
    if (t.stones[s].size() == 0) {
      if (t.liberties[s].size() != 0)
        return "dead string with liberties " + std::to_string(s);
      continue;
    }
    const int colour = state[t.stones[s][0]];
    std::set<int> stoneSet, libs, adj;
    for (int i = 0; i < t.stones[s].size(); i++) {
      const int x = t.stones[s][i];
      if (!stoneSet.insert(x).second)
        return "stone listed twice";
      if (state[x] != colour || t.stringNumber[x] != s)
        return "stone of another colour or number in string " + std::to_string(s);
      for (int d = 0; d < 4; d++) {
        const int y = x + goban.direction(d);
        if (state[y] == EMPTY)
          libs.insert(y);
        else if (state[y] == 3 - colour)
          adj.insert(t.stringNumber[y]);
        else if (state[y] == colour && t.stringNumber[y] != s)
          return "touching friendly strings " + std::to_string(s);
      }
    }
    // Connected: a flood fill from the first stone reaches every stone.
    std::set<int> seen{t.stones[s][0]};
    std::vector<int> todo{t.stones[s][0]};
    while (!todo.empty()) {
      int x = todo.back();
      todo.pop_back();
      for (int d = 0; d < 4; d++) {
        int y = x + goban.direction(d);
        if (state[y] == colour && seen.insert(y).second)
          todo.push_back(y);
      }
    }
    if (seen != stoneSet)
      return "string not connected or not whole " + std::to_string(s);
    if ((int)libs.size() != t.liberties[s].size() || asSet(t.liberties[s]) != libs)
      return "liberties of string " + std::to_string(s);
    if ((int)adj.size() != t.adjacentStrNbs[s].size() || asSet(t.adjacentStrNbs[s]) != adj)
      return "adjacent strings of string " + std::to_string(s);
  }
  return "";
}

// The two graphs describe the same strings up to numbering (liberties and neighbours included).
inline std::string sameStrings(const Goban& goban, const CFGString& a, const CFGString& b)
{
  std::map<int, int> aToB;
  for (int p = 0; p < (int)goban.gobanState.size(); p++) {
    const int sa = a.stringNumber[p], sb = b.stringNumber[p];
    if ((sa == 0) != (sb == 0))
      return "string at one point only";
    if (sa == 0)
      continue;
    auto it = aToB.find(sa);
    if (it == aToB.end())
      aToB[sa] = sb;
    else if (it->second != sb)
      return "numbering not one to one";
  }
  for (auto [sa, sb] : aToB) {
    if (a.getNumberOfStones(sa) != b.getNumberOfStones(sb))
      return "stone counts";
    if (asSet(a.liberties[sa]) != asSet(b.liberties[sb]))
      return "liberties";
    std::set<int> mapped;
    for (int i = 0; i < a.adjacentStrNbs[sa].size(); i++)
      mapped.insert(aToB[a.adjacentStrNbs[sa][i]]);
    if (mapped != asSet(b.adjacentStrNbs[sb]))
      return "neighbours";
  }
  return "";
}

} // namespace Zelk
