/*
 * Implements the base player's shared services: a counted history of masked position keys for
 * repetition tests, with the parallel list of last moves, the fixed first-move rules built on the
 * star-point table, and the opening book. The book can be loaded, merged and consulted. A
 * key-and-move file can also be read into a separate GobanKeyTable. addHistoryGoban and
 * removeHistoryGoban must be called in matching pairs for the counts to stay right, and
 * clearHistory starts a game over.
 */
#include "players/goplayer_zk.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabaserecords_zk.h"

namespace Zelk {

std::string openingBookFileName = "openingValues_merged";

GoPlayer::GoPlayer() : openingDatabase(9, false) {}

// Copies every data member, so a clone starts with the same history, book and lastMoves.
GoPlayer::GoPlayer(const GoPlayer& other)
    : historyKeys(other.historyKeys), openingDatabase(other.openingDatabase), lastMoves(other.lastMoves)
{
}

GoPlayer::~GoPlayer() {}

Location GoPlayer::generateOneMove(Location, const Goban& goban, double time)
{
  return generateOneMove(goban, time);
}

Location GoPlayer::playOneMove(Location lastMove, Goban& goban, double time)
{
  Location move = generateOneMove(lastMove, goban, time);
  goban.playMoveOnGoban(move);
  return move;
}

void GoPlayer::restart() { clearHistory(); }
void GoPlayer::setGoban(const Goban&, Location) { clearHistory(); }
void GoPlayer::gameFinished(double) {}
void GoPlayer::clearBoard() {}
void GoPlayer::showName() const { GoTools::print("%s\n", getName().c_str()); }
double GoPlayer::getFinalScore() const { return 0.0; }
void GoPlayer::setBoardSize(int) {}
void GoPlayer::setKomi(double) {}
bool GoPlayer::hasResigned() const { return false; }

int GoPlayer::getRandomMode() const
{
  ZK_ASSERT(0);
  return 0;
}

// Clearing bits 10..19 of word 0 (mask 0xfff003ff) makes positions that differ only there share
// one key; an empty key is returned untouched.
std::vector<unsigned> GoPlayer::historyKeyOf(const Goban& goban)
{
  std::vector<unsigned> key = goban.getGobanKey();
  if (!key.empty())
    key[0] &= 0xfff003ffu;
  return key;
}

void GoPlayer::addHistoryGoban(const Goban& goban)
{
  // Counting rather than inserting lets removeHistoryGoban take back one occurrence without losing
  // a key that an earlier position still holds.
  historyKeys[historyKeyOf(goban)]++;
  Location last = goban.lastPlayedMove;
  if (!lastMoves.empty() && last != PASSMOVE && last == lastMoves.back())
    GoTools::print("Warning GoPlayer::addHistoryGoban: lastMove %i, lastMoves.back %i\n", last, last);
  lastMoves.push_back(last);
}

void GoPlayer::removeHistoryGoban(const Goban& goban)
{
  // A key shared by several positions of the game (those either side of a pass) stays while one
  // of them is left.
  const auto found = historyKeys.find(historyKeyOf(goban));
  // Only a key already present is decremented; a missing key changes nothing, but lastMoves is
  // still popped.
  if (found != historyKeys.end() && --found->second <= 0)
    historyKeys.erase(found);
  if (!lastMoves.empty())
    lastMoves.pop_back();
}

bool GoPlayer::isInHistory(const Goban& goban) const
{
  return historyKeys.find(historyKeyOf(goban)) != historyKeys.end();
}

void GoPlayer::clearHistory()
{
  historyKeys.clear();
  // lastMoves keeps one pass entry after clearing, so back() is valid before any position is
  // added.
  lastMoves.assign(1, PASSMOVE);
}

void GoPlayer::showPreferedSequences(const Goban&, int) {}
void GoPlayer::showTreeStatistics(const Goban&, Location, int) {}
void GoPlayer::setRandomMode(int, const Goban&) {}
void GoPlayer::setWallDeadline(std::chrono::steady_clock::time_point) {}

std::vector<Location> GoPlayer::starPoints(int height, int width)
{
  static const int rowsAndColumns19[9][2] = {{3, 3}, {3, 15}, {15, 3}, {15, 15}, {3, 9},
                                             {9, 3},  {9, 15}, {15, 9}, {9, 9}};
  static const int rowsAndColumns13[9][2] = {{3, 3}, {3, 9}, {9, 3}, {9, 9}, {3, 6},
                                             {6, 3}, {9, 6}, {6, 9}, {6, 6}};
  static const int rowsAndColumns9[9][2] = {{2, 2}, {2, 6}, {6, 2}, {6, 6}, {4, 2},
                                            {2, 4}, {6, 4}, {4, 6}, {4, 4}};
  // Row and column pairs are 0-based; each is turned into a Location on a board with a one-point
  // border, width+2 per row.
  const int(*table)[2] = nullptr;
  if (height != width)
    return {};
  if (height == 19)
    table = rowsAndColumns19;
  else if (height == 13)
    table = rowsAndColumns13;
  else if (height == 9)
    table = rowsAndColumns9;
  else
    return {};
  std::vector<Location> points;
  for (int i = 0; i < 9; i++)
    points.push_back((table[i][0] + 1) * (width + 2) + table[i][1] + 1);
  return points;
}

namespace {

bool isFree(const Goban& goban, Location location)
{
  return goban.isLegal(location) && goban.hasNoOpponentNear(location);
}

// A random candidate among points[from..to] that passes the test, or false.
template <typename Test>
bool randomAmong(const std::vector<Location>& points, int from, int to, Test test, Location& move)
{
  std::vector<Location> candidates;
  // to is clamped to points.size(), so an empty star list gives no candidate and false.
  for (int i = from; i <= to && i < (int)points.size(); i++)
    if (test(points[i]))
      candidates.push_back(points[i]);
  if (candidates.empty())
    return false;
  move = candidates[GoTools::zelkRand((int)candidates.size())];
  return true;
}

} // namespace

bool GoPlayer::firstMove(int type, const Goban& goban, Location& move) const
{
  const int n = goban.moveNumber();
  const int height = goban.heightOfGoban;
  const int width = goban.widthOfGoban;
  const bool square = height == width;
  const bool is19 = square && height == 19;
  const bool is13 = square && height == 13;
  const bool is9 = square && height == 9;

  // This check runs before the switch, so on an empty 13x13 or 19x19 board every type, even an
  // unknown one, returns this point when it is legal. On 19x19, 100 = 4*21+16 is row 3, column 15.
  if (n == 0 && (is13 || is19)) {
    Location point = 5 * width + 5; // row 3, column width-4
    if (goban.isLegal(point)) {
      move = point;
      return true;
    }
  }
  std::vector<Location> stars = starPoints(height, width);
  auto free = [&goban](Location l) { return isFree(goban, l); };
  auto legal = [&goban](Location l) { return goban.isLegal(l); };
  Location chosen = PASSMOVE;
  switch (type) {
  case 1:
    // On an empty 9x9 board, 60 is the centre star point (see starPoints).
    if (n == 0 && is9 && goban.isLegal(60)) {
      move = 60;
      return true;
    }
    return false;
  case 2:
    if (n > 10 || !is19)
      return false;
    GoTools::printVector(stars);
    if (!randomAmong(stars, 0, 8, free, chosen))
      return false;
    break;
  case 3:
    if (n > 10 || !is19)
      return false;
    // Corners are tried first; sides and centre (4..8) only when no corner is free.
    if (!randomAmong(stars, 0, 3, free, chosen) && !randomAmong(stars, 4, 8, free, chosen))
      return false;
    break;
  case 4:
    if (n > 10 || !(is13 || is19))
      return false;
    // When no corner is free, the centre is taken if it is merely legal, even with an opponent
    // near. The free sides come after that. stars has nine entries here because the board is 13x13
    // or 19x19.
    if (!randomAmong(stars, 0, 3, free, chosen)) {
      if (goban.isLegal(stars[8]))
        chosen = stars[8];
      else if (!randomAmong(stars, 4, 8, free, chosen))
        return false;
    }
    break;
  case 5:
    if (n > 10 || !is19)
      return false;
    GoTools::printVector(stars);
    if (!randomAmong(stars, 0, 3, free, chosen)) {
      if (!goban.isLegal(stars[8]))
        return false;
      chosen = stars[8];
    }
    break;
  case 6: {
    if (!is9 || n > 5)
      return false;
    Location last = goban.lastPlayedMove;
    // The rule gives nothing when the opponent's last stone has an opponent near it.
    if (last != PASSMOVE && !goban.hasNoOpponentNear(last))
      return false;
    // Range 4..7 covers the sides only; the centre is never chosen by this rule.
    if (!randomAmong(stars, 0, 3, free, chosen) && !randomAmong(stars, 4, 7, free, chosen))
      return false;
    break;
  }
  case 7: {
    if (n > 10 || !is19)
      return false;
    // A corner counts only when it is legal and isolated; sides and centre are never tried.
    auto isolated = [&goban, &legal](Location l) { return legal(l) && goban.isIsolatedLocation(l); };
    if (!randomAmong(stars, 0, 3, isolated, chosen))
      return false;
    break;
  }
  default:
    return false;
  }
  move = chosen;
  return true;
}

bool GoPlayer::loadOpeningDatabase(const std::string& fileName)
{
  return openingDatabase.loadFromFile(fileName, false);
}

bool GoPlayer::mergeOpeningDatabase(const std::string& fileName)
{
  return openingDatabase.addFromFile(fileName, false);
}

bool GoPlayer::loadDefaultOpeningDatabase()
{
  OpeningFileReport report;
  const bool success = openingDatabase.loadFromFile(openingBookFileName, false, false, &report);
  const char* name = openingBookFileName.c_str();
  if (success || (!report.opened && report.fault == "cannot be opened"))
    GoTools::print("tried to open %s, success %i\n", name, success ? 1 : 0);
  else if (report.size == 0)
    GoTools::print("tried to open %s, not read (%s)\n", name, report.describe(openingBookFileName).c_str());
  else
    GoTools::print("tried to open %s, read in part (%s); the book holds what was kept\n", name,
                   report.partialText(openingBookFileName).c_str());
  return success;
}

bool GoPlayer::chooseOpeningMove(const Goban& goban, Location& move, double* value)
{
  // (book) The book's move is played without search: it must be legal (chooseMove checks that)
  // and must not repeat a position of the game; otherwise the caller searches.
  Location proposed = move;
  if (!openingDatabase.chooseMove(goban, proposed, value, true, true))
    return false;
  // The book move is played on a copy, so the repetition test sees the position it would create
  // without touching goban.
  Goban after(goban);
  after.playMoveOnGoban(proposed);
  if (isInHistory(after))
    return false;
  move = proposed;
  return true;
}

bool GoPlayer::addToOpeningDatabase(const std::string& fileName, GobanKeyTable& table, OpeningFileReport* given)
{
  OpeningFileReport own;
  // Without a caller's report a local one collects the outcome, and warnings are then printed here
  // instead.
  OpeningFileReport& report = given ? *given : own;
  OpeningDatabaseRecords reader(fileName, OpeningDatabaseRecords::KEY_AND_MOVE, report);
  if (!report.opened)
    return false;
  int size = 0;
  if (!reader.readSize(size)) {
    if (!given)
      GoTools::print("Warning: opening file not read (%s)\n", report.describe(fileName).c_str());
    return false;
  }
  int nbCollisions = 0;
  OpeningDatabaseRecords::Record record;
  while (reader.next(record)) {
    Goban position(record.key);
    // Positions with more than 15 stones are skipped. On 9x9, 81-15 = 66, so a position with 65
    // free locations is dropped.
    if (position.freeLocationCount() < size * size - 15)
      continue;
    // nbKept counts every record that passes the stone test, including those lost to collisions.
    report.nbKept++;
    if (!table.emplace(position.getGobanKey(), record.move).second)
      nbCollisions++; // the first record of a position holds
  }
  // Records read before a cut stay in table even though false is returned.
  if (!report.whole) {
    if (!given)
      GoTools::print("Warning: opening file read in part (%s)\n", report.partialText(fileName).c_str());
    return false;
  }
  GoTools::print("Load opening database %s succeed (nbCollisions=%i/%i)\n", fileName.c_str(), nbCollisions,
                 report.nbKept);
  return true;
}

bool GoPlayer::reloadOpeningDatabase(const std::string& fileName, GobanKeyTable& table, OpeningFileReport* report)
{
  std::string why;
  // The file is only opened to test that it can be read. table is cleared after this test, so a
  // file that cannot be opened leaves the old table in place.
  std::FILE* file = FileAccess::openForReading(fileName, "r", &why);
  if (!file) {
    if (report) {
      *report = OpeningFileReport();
      report->fault = why;
    }
    return false;
  }
  std::fclose(file);
  table.clear();
  return addToOpeningDatabase(fileName, table, report);
}

} // namespace Zelk
