// Database3: the book's text file (reader and writer) and the estimated values of its positions.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/openingdatabaserecords_zk.h"

namespace Zelk {

namespace {

// The size line at the head of an existing book file: 0 when the file is missing or empty,
// -1 when its first word is no size from 1 to 19.
int existingFileSize(const char* fileName)
{
  std::FILE* file = FileAccess::openForReading(fileName);
  if (!file)
    return FileAccess::readProblem(fileName) == "cannot be opened" ? 0 : -1;
  char word[16];
  int size = 0;
  if (std::fscanf(file, "%15s", word) == 1) {
    char* end = nullptr;
    const long v = std::strtol(word, &end, 10);
    size = (*end == '\0' && v >= 1 && v <= 19) ? int(v) : -1;
  }
  std::fclose(file);
  return size;
}

// How long an append waits for another run's append to the same file.
constexpr double appendLockWait = 30.0;

} // namespace

// ---------------------------------------------------------------------------------------------
// reading

bool Database3::addFromFile(const std::string& fileName, bool, bool keepSmallTotals, OpeningFileReport* given)
{
  OpeningFileReport own;
  OpeningFileReport& report = given ? *given : own;
  OpeningDatabaseRecords reader(fileName, OpeningDatabaseRecords::BOOK, report);
  if (!report.opened)
    return false;
  int size = 0;
  if (!reader.readSize(size)) {
    if (!given)
      GoTools::print("Warning: opening database not read (%s)\n", report.describe(fileName).c_str());
    return false;
  }
  gobanSize = size;
  int nbIllegalMoves = 0;
  OpeningDatabaseRecords::Record record;
  while (reader.next(record)) {
    const double total = record.wins + record.losses;
    // A record of no game gives the choice rules nothing to divide by.
    if (total <= 0 || (!keepSmallTotals && total < 2.0))
      continue;
    bool added;
    if (useOldFormat) {
      Goban position(record.key);
      if (!isLegalInEverySymmetry(position, record.move)) {
        nbIllegalMoves++;
        continue;
      }
      added = addValues(position, record.move, record.wins, record.losses, false, false);
    } else
      added = addValues(record.key, record.move, record.wins, record.losses, 0, 0, false);
    if (!added) {
      reader.drop(record, "the counts summed with earlier records would pass 3.4e38");
      continue;
    }
    report.nbKept++;
  }
  if (!report.whole) {
    if (!given)
      GoTools::print("Warning: opening database read in part (%s)\n", report.partialText(fileName).c_str());
    return false;
  }
  GoTools::print("Load opening database %s succeed (nbEntries=%i) (nbIllegalMoves removed %i)\n", fileName.c_str(),
                 report.nbKept, nbIllegalMoves);
  return true;
}

bool Database3::loadFromFile(const std::string& fileName, bool flag, bool keepSmallTotals, OpeningFileReport* report)
{
  clear();
  return addFromFile(fileName, flag, keepSmallTotals, report);
}

// ---------------------------------------------------------------------------------------------
// writing

bool Database3::writeRecords(std::FILE* file, int size) const
{
  int nbSkipped = 0;
  for (const auto& [key, table] : allGobans) {
    if (int(key[0] % 32) != size || int(key[0] % 1024 / 32) != size) {
      nbSkipped += int(table.size());
      continue;
    }
    for (const auto& [move, index] : table)
      if (!OpeningDatabaseRecords::writeBookRecord(file, key, move, values[index][0], values[index][1])) {
        // A failed stream is the caller's to report (errno holds why); the counts are not to blame.
        if (!std::ferror(file))
          GoTools::print("Warning Database3::saveToFile: counts %f %f cannot be written\n", values[index][0],
                         values[index][1]);
        return false;
      }
  }
  if (nbSkipped > 0)
    GoTools::print("Warning Database3::saveToFile: %i entries of another board size than %i not written\n", nbSkipped,
                   size);
  return !std::ferror(file);
}

bool Database3::saveToFile(const char* fileName, bool overwrite) const
{
  if (nbGobans == 0) {
    GoTools::print("nbGobans == 0!\n");
    return false;
  }
  const int firstSize = int(allGobans.begin()->first[0] % 32);
  int size = firstSize;
  bool writeSizeLine = overwrite;
  // Records added to a file are added to a copy of it, renamed over it once whole, under the file's
  // lock: a run that continues the book holds it, and two additions wait for one another.
  std::unique_ptr<FileLock> lock;
  if (!overwrite) {
    lock = std::make_unique<FileLock>(fileName, appendLockWait);
    if (!lock->held()) {
      if (lock->heldElsewhere())
        GoTools::print("Warning Database3::saveToFile: %s is locked by another run, nothing appended\n", fileName);
      else
        GoTools::print("Warning Database3::saveToFile: %s cannot be locked (%s), nothing appended\n", fileName,
                       lock->cause().c_str());
      return false;
    }
    // Records appended to a file without a size line would be misread: start such a file with one,
    // and keep the size of a file that has one.
    const int existing = existingFileSize(fileName);
    if (existing < 0) {
      GoTools::print("Warning Database3::saveToFile: %s does not start with a board size, nothing appended\n",
                     fileName);
      return false;
    }
    if (existing == 0)
      writeSizeLine = true;
    else
      size = existing;
    // A record glued onto a cut one would spoil both.
    if (const std::string cut = FileAccess::cutEnd(fileName); !cut.empty()) {
      GoTools::print("Warning Database3::saveToFile: %s, nothing appended\n", cut.c_str());
      return false;
    }
  }
  ReplacingFile file(fileName);
  bool ok = file.good() && (overwrite || file.copyFrom(fileName));
  ok = ok && (!writeSizeLine || OpeningDatabaseRecords::writeSizeLine(file.get(), size));
  ok = ok && writeRecords(file.get(), size);
  if (file.commit(ok))
    return true;
  const int error = errno;
  if (!overwrite)
    GoTools::print("Warning Database3::saveToFile: %s cannot be written (%s), nothing appended\n", fileName,
                   std::strerror(error));
  return false;
}

// ---------------------------------------------------------------------------------------------
// estimation and export

bool Database3::successorKey(const Key& key, Location move, Key& successor) const
{
  Goban board(key);
  if (!board.isLegal(move))
    return false;
  board.playMoveOnGoban(move);
  int rotation;
  bool mirror;
  successor = canonicalKey(board, rotation, mirror);
  return true;
}

void Database3::iterativeMarkPositions(const Key& key, KeyMarks& marks) const
{
  ZK_ASSERT(allGobans.count(key)>0);
  std::vector<Key> toVisit(1, key);
  while (!toVisit.empty()) {
    const Key current = toVisit.back();
    toVisit.pop_back();
    for (const auto& entry : allGobans.at(current)) {
      Key successor;
      if (!successorKey(current, entry.first, successor) || marks.count(successor) > 0)
        continue;
      marks[successor] = 1;
      if (allGobans.count(successor) > 0)
        toVisit.push_back(successor);
    }
  }
}

double Database3::computePositionEstimates(double lambda, double c, const Key& key, KeyValues& allPositionValues,
                                           KeyValues& allPositionWeights) const
{
  std::unordered_set<Key, KeyHash> inProgress;
  return computeEstimate(lambda, c, key, allPositionValues, allPositionWeights, inProgress);
}

double Database3::computeEstimate(double lambda, double c, const Key& key, KeyValues& allPositionValues,
                                  KeyValues& allPositionWeights, std::unordered_set<Key, KeyHash>& inProgress) const
{
  ZK_ASSERT(allGobans.count(key)>0);
  if (allPositionValues.count(key) > 0) {
    ZK_ASSERT(allPositionWeights.count(key)>0);
    return allPositionValues[key];
  }
  ZK_ASSERT(allPositionWeights.count(key)==0);
  inProgress.insert(key);
  double total = 0, sumW = 0, sumV = 0;
  int nbSuccessors = 0;
  for (const auto& entry : allGobans.at(key)) {
    double w, l;
    const double v = valueForThisMove(key, entry.first, w, l);
    const double n = w + l;
    total += n;
    Key tmpKey;
    if (!successorKey(key, entry.first, tmpKey) || allGobans.count(tmpKey) == 0)
      continue;
    double e, omega;
    if (inProgress.count(tmpKey) > 0) {
      // A cycle through stored moves: the position under computation counts as one without successors.
      e = v;
      omega = 1.0;
    } else {
      e = computeEstimate(lambda, v, tmpKey, allPositionValues, allPositionWeights, inProgress);
      ZK_ASSERT(allPositionValues.count(tmpKey)>0);
      ZK_ASSERT(allPositionWeights.count(tmpKey)>0);
      omega = allPositionWeights[tmpKey];
    }
    sumW += n * (1 + lambda * omega);
    sumV += n * (c + lambda * omega * e) / (1 + lambda * omega);
    nbSuccessors++;
  }
  inProgress.erase(key);
  double value = c, weight = 1.0;
  if (nbSuccessors > 0 && total > 0) {
    weight = sumW / total;
    value = sumV / total;
  }
  allPositionValues[key] = value;
  allPositionWeights[key] = weight;
  return value;
}

} // namespace Zelk
