// The policy dispatcher of the Goban playouts, the one-move query, and the playout loop.
#include <cstdio>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// Prefers capturing moves while more than thresholdRandomSwitch points are free, that is, early in
// the playout. Once the free count drops to the threshold or below, it falls back to the plain
// not-useless policy.
Location Goban::randomOutOneMoveMode9(LocationList*& list) const
{
  if (freeLocationCount() > thresholdRandomSwitch)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  return randomOutOneNotUselessMove(list);
}

// The mirror of mode 9: capturing moves are preferred only once fewer than thresholdRandomSwitch
// points are free. At exactly the threshold, both modes use the plain not-useless policy.
Location Goban::randomOutOneMoveMode12(LocationList*& list) const
{
  if (freeLocationCount() < thresholdRandomSwitch)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  return randomOutOneNotUselessMove(list);
}

namespace {

// Neighbour rules of the negative modes: 1..33 on 8 codes, 1001..1007 on 24.
const char* negativeModeRefusal(int mode)
{
  // Modes -1 to -33 are always accepted; randomOutOneMove sends them to randomOutOneMoveModeNew
  // with rule 1 to 33.
  if (mode >= -33)
    return nullptr;
  // Modes -1001 to -1007 go to randomOutOneMoveModeNew25, which asserts that useLibertiesForGP is
  // off, so this refusal reports the same condition before a playout starts.
  if (mode >= -1007 && mode <= -1001)
    return PlayoutSettings::useLibertiesForGP ? "its 24-point rule reads colour codes: it needs useLibertiesForGP 0"
                                              : nullptr;
  // Every other negative mode is refused. For example, -500 would reach the 8-code builder with
  // rule 500, and -2000 the 24-code builder with rule 2000.
  return "no neighbour rule has this number (rules 1 to 33 and 1001 to 1007)";
}

} // namespace

// Returns null when the mode can run under the current settings, otherwise a sentence saying why
// not; isPlayoutModeUsable only tests for null. Non-negative modes missing from the switch are
// never refused, including those that randomOutOneMove sends to policy 1.
const char* Goban::playoutModeRefusal(int mode, bool treeFillsMoveValues)
{
  if (mode < 0)
    return negativeModeRefusal(mode);
  switch (mode) {
  case 201:
  case 202:
    return treeFillsMoveValues ? nullptr
                               : "its move-value tables are filled only before the leaf playouts of the tree-search "
                                 "player (player InnerMCGoPlayer, useNewTrainOneGame 0, no score evaluator, no "
                                 "range-first playout)";
  // This is the namespace switch Zelk::updateCloseLiberties, which playOneRandomMove also reads
  // before keeping closeLiberties current.
  case 20154458:
    return Zelk::updateCloseLiberties != 0 ? nullptr : "it draws from the close liberties: it needs updateCloseLiberties 1";
  // No filter is needed when use25BlocksForGP is 100, because randomOutOneMoveMode987654321 then
  // skips the filter entirely.
  case 987654321:
    return PlayoutSettings::use25BlocksForGP == 100 || activeInterestingMoveFinder != nullptr
               ? nullptr
               : "it needs a move filter (option loadTree) or use25BlocksForGP 100";
  // randomOutOneMoveMode987654322 reads only secondInterestingMoveFinder, so any other setting
  // leaves it without a filter.
  case 987654322:
    return secondInterestingMoveFinder != nullptr ? nullptr : "only the comparison of two move filters fills its filter";
  default:
    return nullptr;
  }
}

bool Goban::isPlayoutModeUsable(int mode, bool treeFillsMoveValues)
{
  return playoutModeRefusal(mode, treeFillsMoveValues) == nullptr;
}

// Single entry point for one playout move. threshold reaches only the policies that take it, and
// willBePlayed reaches only mode 20154458. A policy may set list, which playOneRandomMove then
// passes to innerPlayMoveOnGoban.
Location Goban::randomOutOneMove(int mode, LocationList*& list, int threshold, bool willBePlayed) const
{
  // Reset so that a policy which never sets list leaves it null, which sends playOneRandomMove
  // down the general play path.
  list = nullptr;
  // Negative modes encode a neighbour rule as -mode. Values -1 to -1000 use the 8-code builder and
  // lower values the 24-code one; for example, -1003 becomes rule 1003 in
  // randomOutOneMoveModeNew25.
  if (mode < 0)
    return mode >= -1000 ? randomOutOneMoveModeNew(list, threshold, -mode)
                         : randomOutOneMoveModeNew25(list, threshold, -mode);
  switch (mode) {
  case 0:
    return randomOutOneNotUselessMove(list);
  case 1:
    return randomOutOneNotUselessMoveEatingPrefered(list);
  case 2:
    return randomOutOneNotUselessMoveEatingPreferedProba(list);
  case 4:
    return randomOutOneMoveMode4();
  case 5:
    return randomOutOneMoveMode5();
  case 6:
    return randomOutOneMoveMode6();
  case 7:
    return randomOutOneMoveMode7Fast(list);
  case 8: {
    const Location m = randomOutOneNotUselessMoveEatingOrCenterPrefered(list);
    // Mode 8's list is dropped after the draw, so its move is always played through
    // playMoveOnGoban.
    list = nullptr;
    return m;
  }
  case 9:
    return randomOutOneMoveMode9(list);
  case 10:
    return randomOutOneMoveMode10(list);
  case 11:
    return randomOutOneMoveMode11(list);
  case 12:
    return randomOutOneMoveMode12(list);
  case 13:
    return randomOutOneMoveMode13(list);
  case 14:
    return randomOutOneMoveMode14(list);
  case 15:
    return randomOutOneNotUselessMove15();
  case 16:
    return randomOutOneNotUselessMove16(list);
  case 17:
    return randomOutOneNotUselessMove17(list);
  case 18:
    return randomOutOneMoveMode18(list);
  case 20:
    return randomOutOneMoveMode20Fast(list);
  case 21:
    return randomOutOneMoveMode21Fast(list);
  case 22:
    return randomOutOneMoveMode22Fast(list);
  case 23:
    return randomOutOneMoveMode21FastFast(list);
  case 24:
    return randomOutOneMoveMode24(list);
  case 25:
    return randomOutOneMoveMode25(list);
  case 26:
    return randomOutOneMoveMode26(list);
  case 27:
    return randomOutOneMoveMode27(list, threshold);
  case 28:
    return randomOutOneMoveMode28(list, threshold);
  case 29:
    return randomOutOneMoveMode29(list, threshold);
  case 30:
    return randomOutOneMoveMode30Fast(list);
  case 31:
    return randomOutOneMoveMode31Fast(list);
  case 32:
    return randomOutOneMoveMode32Fast(list);
  case 33:
    return randomOutOneMoveMode33Fast(list);
  case 34:
    return randomOutOneMoveMode34Fast(list);
  case 35:
    return randomOutOneMoveMode35Fast(list);
  case 36:
    return randomOutOneMoveMode36Fast(list);
  case 37:
    return randomOutOneMoveMode37Fast(list);
  case 38:
    return randomOutOneMoveMode38Fast(list);
  case 39:
    return randomOutOneMoveMode39Fast(list);
  case 40:
    return randomOutOneMoveMode40Fast(list);
  case 41:
    return randomOutOneMoveMode41Fast(list);
  case 42:
    return randomOutOneMoveMode42(list, threshold);
  case 43:
    return randomOutOneMoveMode43(list, threshold);
  case 44:
    return randomOutOneMoveMode44(list, threshold);
  case 51:
    return randomOutOneMoveMode51(list, threshold);
  // Modes 200 and 203 share variant 0 of the common body. Modes 201 and 202 are variants 1 and 2,
  // whose move-value tables playoutModeRefusal requires the tree search to fill.
  case 200:
  case 203:
    return randomOutOneMoveMode200Common(0, list, threshold);
  case 201:
    return randomOutOneMoveMode200Common(1, list, threshold);
  case 202:
    return randomOutOneMoveMode200Common(2, list, threshold);
  case 444:
    return randomOutOneMoveMode444(list, threshold);
  case 2015448:
    return randomOutOneMoveMode2015448(list, threshold);
  case 3015445:
    return randomOutOneMoveMode3015445(list, threshold);
  case 50:
    return randomOutOneMoveMode50(list, threshold);
  case 1044:
    return randomOutOneMoveMode1044(list, threshold);
  case 4044:
    return randomOutOneMoveMode4044(list, threshold);
  case 4428:
    return randomOutOneMoveMode4428(list, threshold);
  case 10044:
    return randomOutOneMoveMode10044(list, threshold);
  case 10144:
    return randomOutOneMoveMode10144(list, threshold);
  case 10244:
    return randomOutOneMoveMode10244(list, threshold);
  case 10344:
    return randomOutOneMoveMode10344(list, threshold);
  case 10444:
    return randomOutOneMoveMode10444(list, threshold);
  case 10544:
    return randomOutOneMoveMode10544(list, threshold);
  case 201544:
    return randomOutOneMoveMode201544(list, threshold);
  case 2015440:
    return randomOutOneMoveMode2015440(list, threshold);
  case 2015441:
    return randomOutOneMoveMode2015441(list, threshold);
  case 2015442:
    return randomOutOneMoveMode2015442(list, threshold);
  case 2015445:
    return randomOutOneMoveMode2015445(list, threshold);
  case 2015446:
    return randomOutOneMoveMode2015446(list, threshold);
  case 2015447:
    return randomOutOneMoveMode2015447(list, threshold);
  case 10201544:
    return randomOutOneMoveMode10201544(list, threshold);
  case 1000:
    return randomOutOneMoveMode1000(list);
  case 10000:
    return randomOutOneMoveMode10000(threshold);
  case 44987:
    return randomOutOneMoveMode44987(list, threshold);
  case 44999:
    return randomOutOneMoveMode44999(list, threshold);
  case 123456789:
    return randomOutOneMoveMode123456789(list, threshold);
  case 20154458:
    return randomOutOneMoveMode20154458(list, threshold, willBePlayed);
  case 20154459:
    return randomOutOneMoveMode20154459(list, threshold);
  case 201544500:
    return randomOutOneMoveMode201544500(list, threshold);
  case 987654321:
    return randomOutOneMoveMode987654321(list, threshold);
  case 987654322:
    return randomOutOneMoveMode987654322(list, threshold);
  default:
    break;
  }
  // Every other mode (3, 19, 45, ...) plays policy 1.
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

// Query form for callers that only want the move. It uses the default self-atari threshold,
// discards the list, and passes willBePlayed false so mode 20154458 is told the move will not be
// played.
Location Goban::randomOutOneMove(int mode) const
{
  LocationList* list = nullptr;
  return randomOutOneMove(mode, list, thresholdSelfAtari, false);
}

// Draws a move and plays it, returning the move, or 0 for a pass. The policy's list is used only
// when one came back, the move is not a pass, string information is on and the graph engine is
// off; every other case goes through playMoveOnGoban or playPassMoveOnGoban.
Location Goban::playOneRandomMove(int mode, int threshold)
{
  LocationList* list = nullptr;
  const Location m = randomOutOneMove(mode, list, threshold, true);
  if (list == nullptr) {
    playMoveOnGoban(m);
    return m;
  }
  if (m == 0) {
    playPassMoveOnGoban();
    return 0;
  }
  if (!isStringInformationOn || isCFGOn) {
    // The graph engines keep their own lists: the general play path serves them.
    playMoveOnGoban(m);
    return m;
  }
  // The qualified name is the namespace switch. The unqualified this->updateCloseLiberties below
  // is the member method that refreshes the list around m.
  if (Zelk::updateCloseLiberties != 0) {
    // m leaves closeLiberties by swapping in the last entry, so the list's order is not kept. A
    // move that is not in the list leaves it unchanged.
    for (int i = 0; i < closeLiberties.size(); i++)
      if (closeLiberties[i] == m) {
        closeLiberties[i] = closeLiberties[closeLiberties.size() - 1];
        closeLiberties.pop_back();
        break;
      }
    this->updateCloseLiberties(m);
  }
  // This path skips playMoveOnGoban, so the played-move counter is incremented here before
  // innerPlayMoveOnGoban.
  nbPlayedMoves++;
  innerPlayMoveOnGoban(m, list);
  return m;
}

// Plays moves of policy mode until two passes in a row, then returns score(), or score(*zone) when
// a zone is given. When nbMoves is given, it receives the number of moves including both passes.
double Goban::playOutAndScore(int mode, int* nbMoves, const Bitmap* zone)
{
  // From here on the goban key is left stale, and this method never sets the flag back.
  isGobanKeyMaintained = false;
  // The cap is twice the board area, for example 162 moves on 9x9. Reaching it prints a warning
  // and returns 0.0 instead of a score.
  const int cap = 2 * heightOfGoban * widthOfGoban;
  int i = 0;
  int passes = 0;
  for (;;) {
    i++;
    const Location m = playOneRandomMove(mode, thresholdSelfAtari);
    // Any non-pass resets the count, so only two consecutive passes end the playout.
    passes = m == 0 ? passes + 1 : 0;
    // The cap is tested before the pass count, so a second pass that lands exactly on move cap
    // still yields 0.0.
    if (i >= cap) {
      GoTools::print("infinit loop!\n");
      if (nbMoves != nullptr)
        *nbMoves = i;
      return 0.0;
    }
    if (passes == 2)
      break;
  }
  if (nbMoves != nullptr)
    *nbMoves = i;
  return zone != nullptr ? score(*zone) : score();
}

} // namespace Zelk
