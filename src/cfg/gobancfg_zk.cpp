// Goban: upkeep of its common-fate graph (cfgMode 1 and 2): the graph's lifecycle with the board, the
// plays with both engines and with the graph alone, and the graph reads of the board's tests and displays.
#include "board/goban_zk.h"

#include "cfg/cfg_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

void dumpBoardAndLists(const Goban& goban)
{
  goban.textModeShowGoban(0, false, nullptr, false);
  goban.showLocationLists();
}

// Returns the old ko point to freeLocation when empty; a point that is neither empty nor an excused border
// point is reported with the given frame.
void releaseOldKo(Goban& goban, const char* bugLine, const char* endLine, bool dump)
{
  // Zero or negative means there is no old ko to release.
  if (goban.koLocation <= 0)
    return;
  const Location ko = goban.koLocation;
  if (goban.gobanState[ko] == EMPTY) {
    goban.gobanLists.freeLocation.addLocation(ko);
  } else if (goban.isOutsideStrange && goban.gobanState[ko] == BORDER) {
    // On boards with a strange outside, a ko left on a border point is simply cleared; callers
    // then set the new ko anyway.
    goban.koLocation = 0;
  } else {
    GoTools::print("%s", bugLine);
    GoTools::print("problem with ko.\n");
    if (dump)
      dumpBoardAndLists(goban);
    GoTools::print("%s", endLine);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Goban::createCFG()
{
  // Deleting first keeps a previous graph from leaking when the graph is recreated.
  deleteCFG();
  cfg = new CFG(this);
}

void Goban::copyCFG(const Goban& other)
{
  deleteCFG();
  // Follows the source rather than cfgMode alone, so that a board whose graph is on never lacks it.
  if (other.cfg != nullptr) {
    cfg = new CFG(*other.cfg);
    // The copied graph must point back at this board, not at the source board.
    cfg->goban = this;
  }
}

void Goban::deleteCFG()
{
  delete cfg;
  cfg = nullptr;
}

void Goban::initiateCFG()
{
  // Reuses an existing graph, but always rebinds it to this board before initiating.
  if (cfg == nullptr)
    cfg = new CFG(this);
  cfg->goban = this;
  cfg->initiate();
}

void Goban::clearCFG()
{
  ZK_ASSERT(cfg);
  cfg->clear();
}

void Goban::recalculateCFG()
{
  ZK_ASSERT(cfg);
  cfg->calculateFromGobanState(gobanState);
  // Cached results describe the old graph, so they are dropped after the rebuild.
  cfg->resetCache();
}

void Goban::resetCFGCache() const
{
  if (cfg != nullptr)
    cfg->resetCache();
}

// ---------------------------------------------------------------------------------------------
// Tests and reads

int Goban::cfgBasicTest(Location location) const
{
  ZK_ASSERT(cfg);
  return cfg->basicTest(location);
}

int Goban::cfgUselessnessTest(Location location) const
{
  ZK_ASSERT(cfg);
  // The test reads the preview of this very point; refresh it when another point was tested since.
  if (cfg->stringCFG.lastPreviewLocation != location)
    cfg->stringPreview(location, gobanState, directionTable, playerColor);
  return cfg->uselessnessTest(location);
}

// The friends come from the last stringPreview; without a graph the answer is false.
bool Goban::cfgPreviewHasFriends() const
{
  return cfg != nullptr && cfg->stringCFG.tmpAdjacentFriendStrNbs.size() > 0;
}

const FastSmallVector<int, true>& Goban::cfgErasedLocations() const
{
  ZK_ASSERT(cfg);
  return cfg->stringCFG.erasedLocations;
}

// These reads require a graph; unlike the display helpers, they do not assert it.
StringNumber Goban::cfgStringNumberAt(Location location) const
{
  return cfg->stringCFG.getStringNumber(location);
}

int Goban::cfgLibertiesAt(Location stone) const
{
  return cfg->stringCFG.getNumberOfLiberties(cfg->stringCFG.getStringNumber(stone));
}

bool Goban::cfgGroupsUpToDate() const
{
  return cfg != nullptr && cfg->groupCFG.upToDate;
}

GroupNumber Goban::cfgGroupNumberAt(Location location) const
{
  return cfg->getGroupNumber(location);
}

// ---------------------------------------------------------------------------------------------
// Plays

bool Goban::innerPlayMoveOnGobanMix(Location location, LocationList* list)
{
  // Saved before any update so updateGobanKeyAfterMove learns whether the key was current before
  // this move.
  const bool keyWasCurrent = gobanKeyUpdated;
  ZK_ASSERT(isStringInformationOn || isCFGOn);
  // When the string table is on, it drives every later list update and the ko. The graph is only
  // kept in step and its cache reset; the graph's own updates are used only when the string table
  // is off.
  if (isStringInformationOn) {
    stringInformation.updateAfterMove(location);
    if (isCFGOn) {
      gobanState[location] = EMPTY;
      cfg->updateAfterPlayMoveOnGoban(location);
    }
  } else {
    cfg->updateAfterPlayMoveOnGoban(location);
  }

  if (isStringInformationOn)
    freeLocationUpdateAfterPlayMoveOnGoban(location, list);
  else
    cfg->freeLocationUpdateAfterPlayMoveOnGoban(location, gobanLists, list);

  if (isStringInformationOn) {
    if (stringInformation.lastEatenStones.size() > 0)
      selfKillLocationUpdate();
    oneLibertyLocationUpdateAfterPlayMoveOnGoban(location);
  } else {
    if (cfg->stringCFG.erasedLocations.size() > 0)
      cfg->selfKillLocationUpdate(*this, gobanState, gobanLists, playerColor, directionTable);
    cfg->updateLastLibertyLocations(location, gobanState, gobanLists);
  }

  // The old ko point must be released before koLocation is overwritten by the new one from either
  // engine.
  releaseOldKo(*this, "---------------BUG in innerPlayMoveOnGobanMix----------------\n",
               "-------------------------------------------------------------\n", true);
  koLocation = isStringInformationOn ? locationInformation.nextKoLocation : cfg->stringCFG.singleCapturePoint;

  if (isStringInformationOn)
    eatingLocationUpdateAfterPlayMoveOnGoban(location);
  else
    cfg->updateAtariLocations(location, gobanLists);
  if (recheckEyeMode != 0)
    eyeLocationUpdateAfterPlayMoveOnGoban(location);
  changePlayer();
  // The ko check belongs to the string table, so it runs only when that table is on.
  if (koLocation != 0 && isStringInformationOn)
    ZK_ASSERT(isKoCorrect());
  if (isStringInformationOn)
    locationInformation.reset();
  if (isCFGOn)
    cfg->resetCache();
  updateGobanKeyAfterMove(location, keyWasCurrent);
  shiftLastMoves(location);
  if (openingRangeMode > 0 && gobanLists.openingRangeLocation.size() > 0)
    openingRangeLocationUpdate(location);
  if (debugMode)
    checkStringInformation();
  return true;
}

bool Goban::innerPlayMoveOnGobanCFG(Location location, LocationList* list)
{
  const bool keyWasCurrent = gobanKeyUpdated;
  cfg->updateAfterPlayMoveOnGoban(location);
  cfg->freeLocationUpdateAfterPlayMoveOnGoban(location, gobanLists, list);
  // playerColor is still the mover, because changePlayer comes later. Black capturing 3 stones
  // adds 3 to whiteEatenStones.
  const int captured = cfg->stringCFG.erasedLocations.size();
  // The capture counters follow the graph as they follow the string table.
  if (playerColor == BLACK)
    whiteEatenStones += captured;
  else
    blackEatenStones += captured;
  if (captured > 0)
    cfg->selfKillLocationUpdate(*this, gobanState, gobanLists, playerColor, directionTable);
  cfg->updateLastLibertyLocations(location, gobanState, gobanLists);

  // Same order as the mixed play, but the graph drives every step, and a bad ko prints only its
  // frame with no board dump.
  releaseOldKo(*this, "----------------------BUG in innerPlayMoveOnGobanCFG--------------------\n",
               "------------------------------------------------------------------------\n", false);
  koLocation = cfg->stringCFG.singleCapturePoint;
  cfg->updateAtariLocations(location, gobanLists);
  if (recheckEyeMode != 0)
    eyeLocationUpdateAfterPlayMoveOnGoban(location);
  changePlayer();
  cfg->resetCache();
  updateGobanKeyAfterMove(location, keyWasCurrent);
  shiftLastMoves(location);
  if (openingRangeMode > 0 && gobanLists.openingRangeLocation.size() > 0)
    openingRangeLocationUpdate(location);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Displays and checks

void Goban::showCFG() const
{
  ZK_ASSERT(cfg);
  cfg->show();
}

void Goban::cfgShowStringsInAtari() const
{
  ZK_ASSERT(cfg);
  cfg->showStringsInAtari();
}

void Goban::checkCFG() const
{
  if (!isCFGOn || cfg == nullptr)
    return;
  const CFGString& t = cfg->stringCFG;
  // Reports only the first string that has stones but no liberties, then stops.
  for (StringNumber s = 1; s <= t.maxNumberOfString; s++) {
    if (t.stones[s].size() == 0 || t.liberties[s].size() != 0)
      continue;
    GoTools::print("cfg error at stringNumber:%d!\n", s);
    textModeShowGoban(0, false, nullptr, false);
    showBigGobanStringNumber = true;
    cfg->show();
    textModeShowLocationLists(gobanLists);
    return;
  }
}

void Goban::checkStringNumbersCFGvsStringInformation() const
{
  if (!(isCFGOn && isStringInformationOn)) {
    GoTools::print("this function works only when CFG and StringInformation are both on.\n");
    return;
  }
  const CFGString& t = cfg->stringCFG;
  // The two engines must number the same count of strings before their entries are compared.
  if (t.getNumberOfStrings() != stringInformation.stringLiberty.size()) {
    GoTools::print("string numbers are not the same!\n");
    return;
  }
  for (StringNumber s = 0; s < t.getNumberOfStrings(); s++) {
    // Strings with no liberties in the graph are skipped, so only strings that have liberties are
    // compared.
    if (t.getNumberOfLiberties(s) == 0)
      continue;
    if (t.getNumberOfLiberties(s) != stringInformation.stringLiberty[s])
      GoTools::print("string liberties for string %d are not the same!\n", s);
    if (t.getNumberOfStones(s) != stringInformation.stringPositions[s].size())
      GoTools::print("string lengths for string %d are not the same!\n", s);
  }
}

} // namespace Zelk
