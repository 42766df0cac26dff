// SmallSquarePatternsDB: learning 5x5 pattern ratings, the move it predicts, and its file.
#include "knowledge/smallsquarepatternsdb_zk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// The empty points of goban in row order.
template <typename Visit>
void forEachEmptyPoint(const Goban& goban, Visit visit)
{
  // Locations run row by row with a border of one point on each side, width + 2 per row: on a
  // width of 9, row 0 column 0 is 1 * 11 + 0 + 1 = 12.
  const int width = goban.widthOfGoban;
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < width; column++) {
      const Location location = (row + 1) * (width + 2) + column + 1;
      if (goban.getStateAt(location) == EMPTY)
        visit(location);
    }
}

void putLittleEndian(unsigned char* out, std::uint64_t value, int bytes)
{
  // Least significant byte first, so the file layout does not depend on the host: 0x0102 in 2
  // bytes becomes 0x02, 0x01.
  for (int i = 0; i < bytes; i++)
    out[i] = (unsigned char)(value >> (8 * i));
}

std::uint64_t getLittleEndian(const unsigned char* in, int bytes)
{
  std::uint64_t value = 0;
  // Rebuilds from the last byte down, the inverse of putLittleEndian.
  for (int i = bytes - 1; i >= 0; i--)
    value = (value << 8) | in[i];
  return value;
}

bool fail(std::string* why, const std::string& text)
{
  if (why)
    *why = text;
  // Always false, so callers can write return fail(...).
  return false;
}

} // namespace

long long SmallSquarePatternsDB::getRepresentation(const Goban& goban, Location location)
{
  // The key every lookup uses; addPattern stores under the value pattern5x5CodesAllSymmetries
  // returns, and getIndex asserts that the two agree.
  return (long long)goban.pattern5x5MinimalCode(location);
}

void SmallSquarePatternsDB::addPattern(const Goban& goban, Location location)
{
  std::vector<unsigned long long> codes;
  const long long canonical = (long long)goban.pattern5x5CodesAllSymmetries(location, codes);
  // A known pattern changes nothing; each pattern has one index with matching entries in nbPlayed,
  // nbGames, elo and allRepresentations.
  if (patternToIndex.count(canonical))
    return;
  // The index is taken before the lists grow, so it is the position the pushes below fill.
  patternToIndex[canonical] = nbPatterns();
  nbPlayed.push_back(0);
  nbGames.push_back(0);
  elo.push_back(initialElo);
  allRepresentations.emplace_back(codes.begin(), codes.end());
  if (nbPatterns() % announceEvery == 0)
    GoTools::print("database size %i\n", nbPatterns());
}

int SmallSquarePatternsDB::getIndex(long long canonicalCode) const
{
  const auto found = patternToIndex.find(canonicalCode);
  ZK_ASSERT_MSG(found != patternToIndex.end(), "patternToIndex.count(representation)!=0");
  return found->second;
}

double SmallSquarePatternsDB::expectedScore(double a, double b)
{
  // Elo expected score on the 400-point scale: a = 1600 against b = 1200 gives 1 / (10^-1 + 1),
  // about 0.909.
  return 1.0 / (std::pow(10.0, (b - a) * 0.0025) + 1.0);
}

double SmallSquarePatternsDB::kFactor(int index) const
{
  // The step shrinks as games add up: 21 with no games, 11 after 3, 3 after 99.
  return 20.0 / std::sqrt(nbGames[index] + 1.0) + 1.0;
}

double SmallSquarePatternsDB::updatedRating(double rating, double opponent, double k, bool won)
{
  // Equal ratings of 1500 with k = 21 and a win give 1500 + (1 - 0.5) * 21 = 1510.5.
  return rating + ((won ? 1.0 : 0.0) - expectedScore(rating, opponent)) * k;
}

void SmallSquarePatternsDB::updateElo(long long winner, long long loser)
{
  const int w = getIndex(winner), l = getIndex(loser);
  // Both ratings are copied first, so the loser's update uses the winner's rating from before this
  // game.
  const double winnerRating = elo[w], loserRating = elo[l];
  elo[w] = updatedRating(winnerRating, loserRating, kFactor(w), true);
  elo[l] = updatedRating(loserRating, winnerRating, kFactor(l), false);
  // Only the loser's game count grows here; learnFromMove adds one game to the played pattern
  // itself.
  nbGames[l] += 1;
}

void SmallSquarePatternsDB::learnFromMove(const Goban& goban, Location move)
{
  // The played move's pattern is registered, then each other empty point with a different code
  // counts as a loss to it; points sharing its code are skipped, so a pattern never plays itself.
  const long long played = getRepresentation(goban, move);
  addPattern(goban, move);
  const int index = getIndex(played);
  nbGames[index] += 1;
  nbPlayed[index] += 1;
  forEachEmptyPoint(goban, [&](Location location) {
    const long long other = getRepresentation(goban, location);
    if (other == played)
      return;
    addPattern(goban, location);
    updateElo(played, other);
  });
}

void SmallSquarePatternsDB::countPattern(const Goban& goban, Location location, bool played)
{
  // Occupied points are neither added nor counted.
  if (goban.getStateAt(location) != EMPTY)
    return;
  addPattern(goban, location);
  const int index = getIndex(getRepresentation(goban, location));
  nbGames[index] += 1;
  if (played)
    nbPlayed[index] += 1;
}

double SmallSquarePatternsDB::getNbPlayed(const Goban& goban, Location location) const
{
  const auto found = patternToIndex.find(getRepresentation(goban, location));
  // -1 for a pattern never seen, which no real count can be.
  return found == patternToIndex.end() ? -1 : nbPlayed[found->second];
}

double SmallSquarePatternsDB::getNbGames(const Goban& goban, Location location) const
{
  const auto found = patternToIndex.find(getRepresentation(goban, location));
  return found == patternToIndex.end() ? -1 : nbGames[found->second];
}

double SmallSquarePatternsDB::getElo(const Goban& goban, Location location) const
{
  const auto found = patternToIndex.find(getRepresentation(goban, location));
  return found == patternToIndex.end() ? -1 : elo[found->second];
}

Location SmallSquarePatternsDB::chooseMove(const Goban& goban) const
{
  const std::vector<double> distances = goban.distancesByGroups(goban.lastPlayedMove);
  Location best = PASSMOVE;
  double bestValue = -1;
  forEachEmptyPoint(goban, [&](Location location) {
    // The rating is divided by (distance + 4) * 0.2, with distances indexed by location: at
    // distance 1 a rating of 1500 stays 1500, at distance 6 it becomes 750; if no point scores
    // above -1 the answer is PASSMOVE.
    const double value = getElo(goban, location) / ((distances[location] + 4) * 0.2);
    if (value > bestValue) {
      best = location;
      bestValue = value;
    }
  });
  return best;
}

bool SmallSquarePatternsDB::save(const char* fileName, std::string* why) const
{
  ReplacingFile file(fileName, "wb");
  // Binary mode; nothing replaces the old file until commit below.
  if (!file.good())
    return fail(why, std::string("the 5x5 pattern file ") + fileName + " cannot be written");
  const int count = (int)patternToIndex.size();
  GoTools::print("saving a %i elements database\n", count);
  unsigned char header[fileHeaderBytes];
  putLittleEndian(header, (std::uint32_t)count, fileHeaderBytes);
  // written goes false at the first short write, and the && skips every later fwrite.
  bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;
  unsigned char record[fileRecordBytes];
  for (const auto& [code, index] : patternToIndex) {
    ZK_ASSERT_MSG(allRepresentations[index].size() == 8, "allRepresentations[index].size()==8");
    std::uint64_t ratingBits;
    static_assert(sizeof ratingBits == sizeof(double));
    // The rating's bit pattern is copied whole through memcpy and read back the same way in load;
    // a record is the rating then the eight codes, 8 bytes each.
    std::memcpy(&ratingBits, &elo[index], sizeof ratingBits);
    putLittleEndian(record, ratingBits, 8);
    for (int j = 0; j < 8; j++)
      putLittleEndian(record + 8 + 8 * j, (std::uint64_t)allRepresentations[index][j], 8);
    written = written && std::fwrite(record, 1, sizeof record, file.get()) == sizeof record;
  }
  if (!file.commit(written))
    return fail(why, std::string("the 5x5 pattern file ") + fileName + " could not be written whole");
  return true;
}

bool SmallSquarePatternsDB::load(const char* fileName, Ratings& ratings, std::string* why)
{
  // Ratings start empty and every failure below leaves them empty.
  ratings.clear();
  const std::string name = std::string("the 5x5 pattern file ") + fileName;
  std::string problem;
  ScopedFile file(FileAccess::openForReading(fileName, "rb", &problem));
  if (!file)
    return fail(why, name + " " + problem);
  unsigned char header[fileHeaderBytes];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
    return fail(why, name + " is too short to hold its pattern count");
  // Read as unsigned, then taken as signed, so a count past the int32 range turns negative and is
  // rejected.
  const std::int32_t count = (std::int32_t)(std::uint32_t)getLittleEndian(header, fileHeaderBytes);
  if (count < 0)
    return fail(why, name + " gives a negative pattern count");
  if (std::fseek(file.get(), 0, SEEK_END) != 0)
    return fail(why, name + " cannot be read");
  const long bytes = std::ftell(file.get());
  // The size must match exactly: a count of 2 needs fileHeaderBytes + 2 * fileRecordBytes, so a
  // cut file or extra bytes fail before any record is read.
  if (bytes != fileHeaderBytes + (long)fileRecordBytes * count)
    return fail(why, name + " holds " + std::to_string(bytes) + " bytes, not the " +
                         std::to_string(fileHeaderBytes + (long)fileRecordBytes * count) + " of its " +
                         std::to_string(count) + " patterns");
  // Back to the first record after measuring the size at the end.
  std::fseek(file.get(), fileHeaderBytes, SEEK_SET);
  GoTools::print("loading a %i elements database\n", (int)count);
  double highest = -1e10, lowest = 1e10;
  unsigned char record[fileRecordBytes];
  for (int k = 0; k < count; k++) {
    if (std::fread(record, 1, sizeof record, file.get()) != sizeof record) {
      ratings.clear();
      return fail(why, name + " ends inside pattern " + std::to_string(k));
    }
    const std::uint64_t ratingBits = getLittleEndian(record, 8);
    double rating;
    std::memcpy(&rating, &ratingBits, sizeof rating);
    // A NaN or infinite rating rejects the whole file.
    if (!std::isfinite(rating)) {
      ratings.clear();
      return fail(why, name + " gives pattern " + std::to_string(k) + " a rating that is not a number");
    }
    highest = std::max(highest, rating);
    lowest = std::min(lowest, rating);
    for (int j = 0; j < 8; j++)
      ratings[(long long)getLittleEndian(record + 8 + 8 * j, 8)] = (float)rating;
  }
  GoTools::print("max %f, min %f\n", highest, lowest);
  return true;
}

} // namespace Zelk
