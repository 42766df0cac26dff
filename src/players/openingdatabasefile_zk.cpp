// Database3: the book's text file (reader and writer) and the estimated values of its positions.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabase_zk.h"

namespace Zelk {

namespace {

int keyLength(int size) { return Goban::gobanKeySize(size, size); }

// Whitespace-separated tokens of a book file; a token too long for any number is read whole and
// replaced by text that no parser accepts.
class TokenReader {
public:
  explicit TokenReader(std::FILE* file) : file(file) {}

  // false at the end of the file.
  bool next(std::string& token)
  {
    token.clear();
    int ch;
    while ((ch = std::getc(file)) != EOF && std::isspace(ch)) {
    }
    if (ch == EOF)
      return false;
    bool tooLong = false;
    while (ch != EOF && !std::isspace(ch)) {
      if (token.size() < 64)
        token.push_back(char(ch));
      else
        tooLong = true;
      ch = std::getc(file);
    }
    if (tooLong)
      token.assign(1, '?');
    return true;
  }

private:
  std::FILE* file;
};

bool parseInteger(const std::string& token, long long low, long long high, long long& out)
{
  if (token.empty() || token.size() > 20)
    return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(token.c_str(), &end, 10);
  if (errno != 0 || end != token.c_str() + token.size() || v < low || v > high)
    return false;
  out = v;
  return true;
}

// A key word written as a signed or an unsigned 32-bit decimal number.
bool parseWord(const std::string& token, unsigned& word)
{
  long long v;
  if (!parseInteger(token, -2147483648LL, 4294967295LL, v))
    return false;
  word = unsigned(std::uint32_t(v));
  return true;
}

bool parseCount(const std::string& token, double& count)
{
  if (token.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(token.c_str(), &end);
  if (end != token.c_str() + token.size())
    return false;
  count = double(v);
  return true;
}

bool isBoardPoint(Location move, int size)
{
  if (move == PASSMOVE)
    return true;
  const int row = move / (size + 2) - 1, column = move % (size + 2) - 1;
  return row >= 0 && row < size && column >= 0 && column < size;
}

// The size line at the head of an existing book file: 0 when the file is missing or empty,
// -1 when its first token is no valid size.
int existingFileSize(const char* fileName)
{
  std::FILE* file = std::fopen(fileName, "r");
  if (!file)
    return 0;
  TokenReader reader(file);
  std::string token;
  int size = 0;
  if (reader.next(token)) {
    long long v;
    size = parseInteger(token, 1, 19, v) ? int(v) : -1;
  }
  std::fclose(file);
  return size;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// reading

bool Database3::addFromFile(const std::string& fileName, bool, bool keepSmallTotals)
{
  std::FILE* file = std::fopen(fileName.c_str(), "r");
  if (!file)
    return false;
  TokenReader reader(file);
  std::string token;
  long long size;
  if (!reader.next(token) || !parseInteger(token, 1, 19, size)) {
    std::fclose(file);
    return false;
  }
  if (size != GobanLocation::height || size != GobanLocation::width) {
    // Its keys could not be checked, nor ever match a position of this board.
    GoTools::print("Warning Database3::addFromFile: %s holds %ix%i positions, the board is %ix%i; not read\n",
                   fileName.c_str(), int(size), int(size), GobanLocation::height, GobanLocation::width);
    std::fclose(file);
    return false;
  }
  gobanSize = int(size);
  const int n = keyLength(gobanSize);
  int nbEntries = 0, nbIllegalMoves = 0, nbBadRecords = 0, recordNumber = 0;
  auto dropRecord = [&](const char* why) {
    nbBadRecords++;
    if (nbBadRecords <= 10)
      GoTools::print("Warning Database3::addFromFile: record %i of %s dropped (%s)\n", recordNumber,
                     fileName.c_str(), why);
  };
  Key key(n);
  bool complete = true;
  for (;;) {
    if (!reader.next(token))
      break;
    recordNumber++;
    if (!parseWord(token, key[0])) {
      GoTools::print("Warning Database3::addFromFile: unreadable text in %s, reading stopped at record %i\n",
                     fileName.c_str(), recordNumber);
      break;
    }
    bool wordsRead = true;
    for (int i = 1; i < n && wordsRead; i++)
      wordsRead = reader.next(token) && parseWord(token, key[i]);
    long long move = 0;
    double wins = 0, losses = 0;
    if (!(wordsRead && reader.next(token) && parseInteger(token, -(1LL << 40), 1LL << 40, move) &&
          reader.next(token) && parseCount(token, wins) && reader.next(token) && parseCount(token, losses))) {
      GoTools::print("Warning Database3::addFromFile: record %i of %s is cut short, reading stopped\n",
                     recordNumber, fileName.c_str());
      complete = false;
      break;
    }
    if (move < 0 || move > 1000 || !isBoardPoint(Location(move), gobanSize)) {
      dropRecord("move off the board");
      continue;
    }
    if (!std::isfinite(wins) || !std::isfinite(losses) || wins < 0 || losses < 0) {
      dropRecord("bad counts");
      continue;
    }
    if (int(key[0] % 32) != gobanSize || int(key[0] % 1024 / 32) != gobanSize || !Goban::isValidGobanKey(key)) {
      dropRecord("bad position key");
      continue;
    }
    bool added;
    if (useOldFormat) {
      Goban position(key);
      if (!position.isLegal(Location(move))) {
        nbIllegalMoves++;
        continue;
      }
      added = addValues(position, Location(move), wins, losses, !keepSmallTotals, true);
    } else
      added = addValues(key, Location(move), wins, losses, 0, 0, !keepSmallTotals);
    if (added)
      nbEntries++;
  }
  std::fclose(file);
  if (nbBadRecords > 10)
    GoTools::print("Warning Database3::addFromFile: %i bad records of %s dropped\n", nbBadRecords, fileName.c_str());
  if (!complete)
    return false;
  GoTools::print("Load opening database %s succeed (nbEntries=%i) (nbIllegalMoves removed %i)\n", fileName.c_str(),
                 nbEntries, nbIllegalMoves);
  return true;
}

bool Database3::loadFromFile(const std::string& fileName, bool flag, bool keepSmallTotals)
{
  clear();
  return addFromFile(fileName, flag, keepSmallTotals);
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
    for (const auto& [move, index] : table) {
      for (unsigned word : key)
        std::fprintf(file, "%i ", int(word));
      std::fprintf(file, "%i ", move);
      std::fprintf(file, "%f %f\n", values[index][0], values[index][1]);
      std::fflush(file);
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
  if (!overwrite) {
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
  }
  // An overwrite goes to a file beside the book, renamed over it once whole: a run stopped while
  // writing leaves the previous book intact.
  const std::string target = overwrite ? std::string(fileName) + ".tmp" : std::string(fileName);
  std::FILE* file = std::fopen(target.c_str(), overwrite ? "w" : "a");
  if (!file)
    return false;
  if (writeSizeLine)
    std::fprintf(file, "%i\n", size);
  bool ok = writeRecords(file, size);
  if (std::fclose(file) != 0)
    ok = false;
  if (overwrite) {
    if (ok && std::rename(target.c_str(), fileName) != 0)
      ok = false;
    if (!ok)
      std::remove(target.c_str());
  }
  return ok;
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
