/*
 * Keeps an opening book: each position is stored once under the smallest key over its eight board
 * symmetries, mapping each move, in that canonical orientation, to an index into values, which
 * holds wins and losses. Adding goes through canonicalPair, which picks the smallest (key, move)
 * pair over the transforms and can refuse moves illegal on a transformed board, then through the
 * count limits and getOrCreateIndex. Reading goes through canonicalKey, which also returns the
 * rotation and mirror, so a stored move is carried back with fromCanonicalLocation and checked for
 * legality before being returned.
 */
#include "players/openingdatabase_zk.h"

#include <algorithm>
#include <cmath>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabaserecords_zk.h"

namespace Zelk {

// Compared with the summed games of a position's non-pass moves; a total equal to it still refuses
// the book.
int minimumDatabaseUse = 20;

namespace {

// Element-wise order; a key that is a prefix of another is the smaller.
bool keyLess(const Database3::Key& a, const Database3::Key& b)
{
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

size_t Database3::KeyHash::operator()(const Key& key) const
{
  // Mixes each unsigned word by xor then multiplication, so both the words and their order change
  // the hash.
  size_t h = 1469598103934665603ull;
  for (unsigned w : key)
    h = (h ^ w) * 1099511628211ull;
  return h;
}

Database3::Database3(int boardSize, bool useOldFormat)
  : nbGobans(0), useOldFormat(useOldFormat), gobanSize(boardSize)
{
  ZK_ASSERT(boardSize > 0 && boardSize <= 19);
}

void Database3::clear()
{
  // Entries are indices into values, so both containers are emptied together.
  allGobans.clear();
  values.clear();
  nbGobans = 0;
}

// ---------------------------------------------------------------------------------------------
// symmetries

Database3::Key Database3::canonicalKey(const Goban& position, int& rotation, bool& mirror) const
{
  // The identity is the first candidate; strict comparison keeps the earliest transform among
  // those giving equal keys.
  Key best = position.getGobanKey();
  rotation = 0;
  mirror = false;
  auto consider = [&](const Key& key, int r, bool m) {
    if (keyLess(key, best)) {
      best = key;
      rotation = r;
      mirror = m;
    }
  };
  consider(position.getMirroredGobanKey(), 0, true);
  // work is rebuilt from a rotated key at each step, so at step r it holds r quarter turns of
  // position.
  Goban work(position.getRotatedGobanKey());
  for (int r = 1; r < 4; r++) {
    if (r > 1)
      work = Goban(work.getRotatedGobanKey());
    consider(work.getGobanKey(), r, false);
    consider(work.getMirroredGobanKey(), r, true);
  }
  return best;
}

Location Database3::toCanonicalLocation(const Goban& position, Location location, int rotation, bool mirror)
{
  // Rotations first, then the mirror; fromCanonicalLocation undoes them in reverse order.
  for (int i = 0; i < rotation; i++)
    location = position.rotateLocation(location);
  if (mirror)
    location = position.mirrorLocation(location);
  return location;
}

Location Database3::fromCanonicalLocation(const Goban& position, Location location, int rotation, bool mirror)
{
  // The mirror is undone first, then 4 - rotation further quarter turns complete a full turn:
  // rotation 1 with mirror gives mirror then three turns. Rotation 0 or outside 1 to 3 leaves the
  // point unrotated.
  if (mirror)
    location = position.mirrorLocation(location);
  if (rotation >= 1 && rotation <= 3)
    for (int i = 0; i < 4 - rotation; i++)
      location = position.rotateLocation(location);
  return location;
}

// ---------------------------------------------------------------------------------------------
// counts

int Database3::getOrCreateIndex(const Key& key, Location move)
{
  // A new position raises nbGobans; a new move appends a [0, 0] pair, and since values only grows,
  // indices already handed out stay valid.
  auto found = allGobans.find(key);
  if (found == allGobans.end()) {
    found = allGobans.emplace(key, MoveTable()).first;
    nbGobans++;
  }
  auto m = found->second.find(move);
  if (m != found->second.end())
    return m->second;
  const int index = int(values.size());
  values.push_back(std::vector<double>(2, 0.0));
  found->second.emplace(move, index);
  return index;
}

bool Database3::addValues(const Key& key, Location move, double wins, double losses, int, int, bool refuseSmall)
{
  if (refuseSmall && wins + losses < 2.0)
    return false;
  // A count past the float range could not be read back from the book file.
  double oldWins, oldLosses;
  // Current counts are read before anything is created, so a refused add leaves no empty entry; an
  // absent entry reads as 0 and 0.
  valueForThisMove(key, move, oldWins, oldLosses);
  if (oldWins + wins > OpeningDatabaseRecords::largestCount || oldLosses + losses > OpeningDatabaseRecords::largestCount)
    return false;
  const int index = getOrCreateIndex(key, move);
  ZK_ASSERT(index>=0);
  ZK_ASSERT(index<(int)values.size());
  values[index][0] += wins;
  values[index][1] += losses;
  return true;
}

namespace {

void showRefusedTransform(const Goban& start, Location startMove, const Goban& transformed, Location move)
{
  GoTools::print("Warning Database3::addValues: a transformed move is illegal, entry not stored\n");
  start.textModeShowGoban();
  start.textModeShowPosition(startMove);
  GoTools::print("\n");
  transformed.textModeShowGoban();
  transformed.textModeShowPosition(move);
  GoTools::print("\n");
}

// The smallest (key, move) over the eight transforms of (position, move), key first, location
// second; false when checkLegality finds an illegal transformed move.
bool canonicalPair(const Goban& position, Location move, bool checkLegality, Database3::Key& bestKey,
                   Location& bestMove, bool showRefusal = true)
{
  // The untransformed pair is the first best; ties on the key go to the smaller location, so
  // symmetric moves of a symmetric position share one entry.
  bestKey = position.getGobanKey();
  bestMove = move;
  auto consider = [&](const Database3::Key& key, Location m) {
    if (keyLess(key, bestKey) || (key == bestKey && m < bestMove)) {
      bestKey = key;
      bestMove = m;
    }
  };
  Goban work(position);
  Location workMove = move;
  // Each turn rotates move and board a quarter and also tries the mirror; four turns cover all
  // eight transforms, the last rotation returning to position itself.
  for (int turn = 0; turn < 4; turn++) {
    workMove = work.rotateLocation(workMove);
    work = Goban(work.getRotatedGobanKey());
    // Each transformed board is built from its key alone, and every one, mirrored ones included,
    // must accept its transformed move or nothing is added.
    if (checkLegality && !work.isLegal(workMove)) {
      if (showRefusal)
        showRefusedTransform(position, move, work, workMove);
      return false;
    }
    consider(work.getGobanKey(), workMove);
    Database3::Key mirrored = work.getMirroredGobanKey();
    const Location mirroredMove = work.mirrorLocation(workMove);
    if (checkLegality) {
      Goban mirroredBoard(mirrored);
      if (!mirroredBoard.isLegal(mirroredMove)) {
        if (showRefusal)
          showRefusedTransform(position, move, mirroredBoard, mirroredMove);
        return false;
      }
    }
    consider(mirrored, mirroredMove);
  }
  return true;
}

} // namespace

bool Database3::addValues(const Goban& position, Location move, double wins, double losses, bool refuseSmall,
                          bool checkLegality)
{
  Key key;
  Location canonicalMove;
  if (!canonicalPair(position, move, checkLegality, key, canonicalMove))
    return false;
  return addValues(key, canonicalMove, wins, losses, 0, 0, refuseSmall);
}

bool Database3::isLegalInEverySymmetry(const Goban& position, Location move)
{
  Key key;
  Location canonicalMove;
  // position.isLegal runs first and short-circuits; refusals are not printed here.
  return position.isLegal(move) && canonicalPair(position, move, true, key, canonicalMove, false);
}

double Database3::valueForThisMove(const Key& key, Location move, double& wins, double& losses) const
{
  wins = 0;
  losses = 0;
  auto found = allGobans.find(key);
  if (found == allGobans.end())
    return 0;
  auto m = found->second.find(move);
  if (m == found->second.end())
    return 0;
  ZK_ASSERT(m->second < (int)values.size());
  wins = values[m->second][0];
  losses = values[m->second][1];
  // Example: 3 wins and 1 loss give 0.75; both counts 0 give 0 instead of a division by zero.
  if (wins == 0 && losses == 0)
    return 0;
  return wins / (wins + losses);
}

double Database3::getValuesOfMove(const Goban& position, Location move, double& wins, double& losses) const
{
  Key key;
  Location canonicalMove;
  // Without the legality check canonicalPair cannot fail, so its result is not needed.
  canonicalPair(position, move, false, key, canonicalMove);
  return valueForThisMove(key, canonicalMove, wins, losses);
}

bool Database3::isMoveInDatabase(const Key& key, Location move) const
{
  auto found = allGobans.find(key);
  return found != allGobans.end() && found->second.count(move) > 0;
}

bool Database3::isInDatabase(const Goban& position) const
{
  int rotation;
  bool mirror;
  return allGobans.count(canonicalKey(position, rotation, mirror)) > 0;
}

int Database3::nbRepresentativesOfGobanInDatabase(const Goban& position) const
{
  int rotation;
  bool mirror;
  auto found = allGobans.find(canonicalKey(position, rotation, mirror));
  if (found == allGobans.end())
    return 0;
  double total = 0;
  // Pass entries are left out, so a position stored only with pass counts 0.
  for (const auto& [move, index] : found->second) {
    if (move == PASSMOVE)
      continue;
    const double tot = values[index][0] + values[index][1];
    ZK_ASSERT(tot>0.);
    total += tot;
  }
  // Counts can be fractional and the sum is truncated: 20.7 gives 20.
  return int(total);
}

void Database3::getAllEntries(std::vector<Key>& keys, std::vector<Location>& moves) const
{
  keys.clear();
  moves.clear();
  if (nbGobans == 0)
    return;
  for (const auto& [key, table] : allGobans)
    for (const auto& [move, index] : table) {
      // keys and moves stay parallel: a key is repeated once per stored move.
      keys.push_back(key);
      moves.push_back(move);
    }
}

// ---------------------------------------------------------------------------------------------
// move choice

bool Database3::chooseMove(const Goban& position, Location& move, double* value, bool verbose,
                           bool pessimistic) const
{
  if (allGobans.empty())
    return false;
  int rotation;
  bool mirror;
  auto found = allGobans.find(canonicalKey(position, rotation, mirror));
  if (found == allGobans.end())
    return false;
  // best starts at -1, so under pessimistic scoring every move can fail to beat it, leaving
  // bestMove as pass.
  double best = -1.0, bestWins = 0, bestLosses = 0, total = 0;
  Location bestMove = PASSMOVE;
  for (const auto& [stored, index] : found->second) {
    if (stored == PASSMOVE)
      continue;
    const double w = values[index][0], l = values[index][1];
    const double tot = w + l;
    ZK_ASSERT(tot>0.);
    total += tot;
    // Optimistic adds 1/sqrt(tot + 1), pessimistic subtracts ten times that: 8 wins of 10 give 0.8
    // + 0.30 = 1.10 or 0.8 - 3.02 = -2.22. Strict > keeps the lowest location among equal scores,
    // the table being ordered by location.
    const double score = pessimistic ? w / tot - 10.0 / std::sqrt(tot + 1) : w / tot + 1.0 / std::sqrt(tot + 1);
    if (score > best) {
      best = score;
      bestMove = stored;
      bestWins = w;
      bestLosses = l;
    }
  }
  // The threshold is on all non-pass games of the position, not on the chosen move's.
  if (total <= double(minimumDatabaseUse))
    return false;
  // Reached only when no move scored above -1; the caller gets pass and false, with value at -1.
  if (bestMove == PASSMOVE) {
    if (value)
      *value = best;
    move = PASSMOVE;
    return false;
  }
  // The rotation and mirror found for this position carry the canonical move back to its
  // orientation.
  const Location real = fromCanonicalLocation(position, bestMove, rotation, mirror);
  // The book is outside input: its move is played without search, so it must be legal here.
  if (!position.isLegal(real)) {
    GoTools::print("Warning Database3::chooseMove: the book move is illegal in this position, ignored\n");
    return false;
  }
  if (verbose) {
    GoTools::print("the database predicts this move with urgency %4.2f (odd %4.2f) (%4.2f/%4.2f) (over %4.2f "
                   "total moves on this position)\n",
                   best, bestWins / (bestWins + bestLosses), bestWins, bestWins + bestLosses, total);
    GoTools::printVector(position.getGobanKey());
  }
  if (value)
    *value = best;
  move = real;
  return true;
}

bool Database3::chooseAMoveWithUCT(const Goban& position, Location& move, double c) const
{
  int rotation;
  bool mirror;
  auto found = allGobans.find(canonicalKey(position, rotation, mirror));
  if (found == allGobans.end())
    return false;
  std::vector<Location> locations;
  std::vector<double> means, nbSimulationsforThisMove;
  double total = 0;
  for (const auto& [stored, index] : found->second) {
    if (stored == PASSMOVE)
      continue;
    const double w = values[index][0], l = values[index][1];
    locations.push_back(stored);
    means.push_back(w / (w + l));
    nbSimulationsforThisMove.push_back(w + l);
    ZK_ASSERT(nbSimulationsforThisMove[nbSimulationsforThisMove.size()-1]>0.);
    total += w + l;
  }
  // The more games stored for the position, the likelier this random draw lets the book be used.
  if (total <= 200.0 * GoTools::zelkRandUniform())
    return false;
  double best = -1e100;
  int chosenI = -1;
  for (int i = 0; i < int(locations.size()); i++) {
    // Mean plus an exploration term: with total 100, a move of 25 games and c = 1 gets sqrt(0.2 x
    // 4.61 / 25) = 0.19 above its mean; ties keep the lower location.
    const double score = means[i] + c * std::sqrt(0.2 * std::log(total) / nbSimulationsforThisMove[i]);
    if (score > best) {
      best = score;
      chosenI = i;
    }
  }
  ZK_ASSERT(chosenI>=0);
  const Location location = fromCanonicalLocation(position, locations[chosenI], rotation, mirror);
  ZK_ASSERT(location != 0);
  // Checked on the real position; an illegal book move fails the call instead of trying the next
  // one.
  if (!position.isLegal(location))
    return false;
  GoTools::print("UCT Move played. The database predicts this move with urgency %4.2f (odd %4.2f) (%4.2f/%4.2f "
                 "total moves on this position)\n",
                 best, means[chosenI], nbSimulationsforThisMove[chosenI], total);
  move = location;
  return true;
}

bool Database3::chooseAMoveRandomly(const Goban& position, Location& move, bool useBest) const
{
  int rotation;
  bool mirror;
  auto found = allGobans.find(canonicalKey(position, rotation, mirror));
  if (found == allGobans.end())
    return false;
  std::vector<Location> locations;
  std::vector<double> urgencies;
  double totalUrgency = 0, total = 0;
  for (const auto& [stored, index] : found->second) {
    if (stored == PASSMOVE)
      continue;
    const double w = values[index][0], l = values[index][1];
    const double tot = w + l;
    ZK_ASSERT(tot>0.);
    locations.push_back(stored);
    // The optimistic score of chooseMove, used as the weight of the draw.
    urgencies.push_back(w / tot + 1.0 / std::sqrt(tot + 1));
    totalUrgency += urgencies.back();
    total += tot;
  }
  if (total <= 200.0 * GoTools::zelkRandUniform())
    return false;
  ZK_ASSERT(totalUrgency>0.);
  Location location = PASSMOVE;
  double urgency = 0;
  if (useBest) {
    // The random gate above still applies, and chooseMove may refuse under minimumDatabaseUse; it
    // prints its own report.
    if (!chooseMove(position, location, &urgency, true, false))
      return false;
  } else {
    // Roulette draw: urgencies 0.5 and 1.0 with j = 0.7 leave 0.2 after the first, then -0.8 at
    // the second, which is chosen.
    double j = GoTools::zelkRandUniform() * totalUrgency;
    int chosen = int(locations.size()) - 1;  // rounding can leave j at 0 after the last move
    for (int i = 0; i < int(locations.size()); i++) {
      j -= urgencies[i];
      if (j < 0) {
        chosen = i;
        break;
      }
    }
    location = fromCanonicalLocation(position, locations[chosen], rotation, mirror);
    urgency = urgencies[chosen];
    if (!position.isLegal(location))
      return false;
  }
  ZK_ASSERT(location != 0);
  GoTools::print("RandomPlayed Move. The database predicts this move with urgency %4.2f (over %4.2f total moves "
                 "on this position)\n",
                 urgency, total);
  move = location;
  return true;
}

void Database3::showInteractively() const
{
  for (const auto& entry : allGobans) {
    // Stored keys are canonical, so each board is shown in the orientation its moves were stored
    // in.
    Goban board(entry.first);
    Location move = PASSMOVE;
    // Pessimistic choice; when the book refuses, move stays pass and pass is shown.
    chooseMove(board, move, nullptr, true, true);
    GoTools::print("Goban:\n");
    board.textModeShowGoban();
    GoTools::print("proposed move:");
    board.textModeShowPosition(move);
    GoTools::print("\n");
    // Waits for one character per position; end of input stops the listing.
    if (std::getchar() == EOF)
      return;
  }
}

} // namespace Zelk
