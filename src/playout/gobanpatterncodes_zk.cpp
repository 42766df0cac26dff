// 5x5 pattern codes of a point (fixed orientation or the smallest over the eight symmetries) and
// the program-wide statistics of learned 3x3 pattern successes.
#include <vector>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

// Computes base-4 codes of a point's 5x5 neighbourhood, one code per row of symmetryOffsets5x5,
// and holds the program-wide tables nbSeenPattern and nbSuccessPattern. The tables are indexed
// first by a location class and then by a pattern index. countPatternOccurrence fills them, and
// successForLocation turns them into a success rate. Both skip any (row, index) the tables do not
// cover.
std::vector<std::vector<int>> Goban::nbSeenPattern;
std::vector<std::vector<int>> Goban::nbSuccessPattern;

namespace {

// Above every code (codes use 50 bits).
constexpr unsigned long long noCode = 1ULL << 50;

} // namespace

unsigned long long Goban::pattern5x5CodeOfRow(Location location, int row) const
{
  unsigned long long code = 0;
  // Each of the 25 points adds two digits, and the first offset ends up highest: a first point of
  // colour 2 contributes 2·4^24.
  for (int i = 0; i < 25; i++)
    code = code * 4 + featureColour(location + symmetryOffsets5x5[row][i]);
  return code;
}

unsigned long long Goban::pattern5x5Code(Location location) const
{
  return pattern5x5CodeOfRow(location, 0);
}

unsigned long long Goban::pattern5x5CodesAllSymmetries(Location location,
                                                       std::vector<unsigned long long>& codes) const
{
  // codes receives the code of each of the 8 rows in order, and the smallest code is returned.
  codes.clear();
  unsigned long long best = noCode;
  for (int k = 0; k < 8; k++) {
    const unsigned long long code = pattern5x5CodeOfRow(location, k);
    codes.push_back(code);
    if (code < best)
      best = code;
  }
  return best;
}

unsigned long long Goban::pattern5x5MinimalCode(Location location) const
{
  std::vector<unsigned long long> codes;
  return pattern5x5CodesAllSymmetries(location, codes);
}

int Goban::patternLocationClass(Location location) const
{
  // Setting 1 pools every location into row 0, and setting 2 into two rows (border or not). Any
  // other value gives each location its own row.
  if (PlayoutSettings::useGlobalPatterns == 1)
    return 0;
  if (PlayoutSettings::useGlobalPatterns == 2)
    return isOnBorder(location) ? 1 : 0;
  return location;
}

namespace {

// Both tables hold an entry for (row, index).
bool hasPatternEntry(int row, int index)
{
  return row >= 0 && index >= 0 && row < (int)Goban::nbSeenPattern.size() &&
         row < (int)Goban::nbSuccessPattern.size() && index < (int)Goban::nbSeenPattern[row].size() &&
         index < (int)Goban::nbSuccessPattern[row].size();
}

} // namespace

void Goban::countPatternOccurrence(Location location, int patternIndex, bool success) const
{
  const int row = patternLocationClass(location);
  // A pattern stops counting once seen reaches maxPatternCount, freezing its ratio. Success is
  // bumped together with seen, so it never exceeds seen.
  if (!hasPatternEntry(row, patternIndex) || nbSeenPattern[row][patternIndex] >= maxPatternCount)
    return;
  if (success)
    nbSuccessPattern[row][patternIndex]++;
  nbSeenPattern[row][patternIndex]++;
}

double Goban::successForLocation(Location location) const
{
  ZK_ASSERT_MSG(location > 0, "location>0");
  ZK_ASSERT_MSG(gobanState[location] != BORDER, "gobanState[location]!=3");
  const int index = patternRepresentation(location);
  const int row = patternLocationClass(location);
  if (!hasPatternEntry(row, index))
    return -1;
  const int seen = nbSeenPattern[row][index];
  const int success = nbSuccessPattern[row][index];
  ZK_ASSERT_MSG(success <= seen, "nbSuccessPattern[location][representation]<=nbSeenPattern[location][representation]");
  // Fewer than 10 sightings count as no data, just like a missing entry. For example, 3 successes
  // in 12 give 0.25.
  if (seen < 10)
    return -1;
  return (double)success / seen;
}

} // namespace Zelk
