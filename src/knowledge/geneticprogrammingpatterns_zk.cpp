// The learned 3x3 pattern statistics: the success rule of a move, the tables sized by the board and
// the reader and writer of "patterns".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

namespace {

// Reads whitespace-separated numbers as the C "%i" conversion does, refusing overflow.
class NumberReader
{
public:
  explicit NumberReader(FILE* file) : file(file) {}

  // false at the end of the file or at a word that is not a number.
  bool next(long long& value)
  {
    // Skips blanks and counts each newline it passes, so where() names the line of the word about
    // to be read.
    int c = std::getc(file);
    while (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (c == '\n')
        line++;
      c = std::getc(file);
    }
    // A word of 32 characters or more fails at once rather than being cut, and the rest of it is
    // left unread.
    char word[32];
    int length = 0;
    while (c != EOF && c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      if (length == (int)sizeof(word) - 1)
        return false;
      word[length++] = (char)c;
      c = std::getc(file);
    }
    if (length == 0)
      return false;
    word[length] = '\0';
    // A newline that ends the word is pushed back so that the next call counts it; where() then
    // still names the line of this word.
    if (c == '\n')
      std::ungetc(c, file);
    errno = 0;
    char* end = nullptr;
    // Base 0 reads decimal, a 0x prefix as hex and a leading 0 as octal, as %i does; out-of-range
    // values set errno.
    value = std::strtoll(word, &end, 0);
    // Fails on overflow, on trailing characters such as "12a", and when nothing was converted.
    return errno == 0 && *end == '\0' && end != word;
  }

  // "line L: ", L the line of the last word read (or of the end of the file).
  std::string where() const { return "line " + std::to_string(line) + ": "; }

private:
  FILE* file;
  // Counts from 1 and is raised only when a newline is skipped before a word.
  int line = 1;
};

} // namespace

// Types 0 to 8, 10 and 11 have a rule in successForThisMove; type 9 and any other value have none.
bool GeneticProgramming::hasSuccessRule(int learningType)
{
  switch (learningType) {
  case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11:
    return true;
  default:
    return false;
  }
}

bool GeneticProgramming::successForThisMove(Location, bool blackWon, bool agreesWithResult, int learningType, int,
                                            bool blackPlayed)
{
  // Types 0, 2, 4, 5, 6, 7 and 11 credit the move when its player won, so white playing in a game
  // black won gives false. Types 1, 3, 8 and 10 take agreesWithResult as given.
  switch (learningType) {
  case 0: case 2: case 4: case 5: case 6: case 7: case 11:
    return blackWon == blackPlayed;
  case 1: case 3: case 8: case 10:
    return agreesWithResult;
  default:
    ZK_ASSERT(0);
  }
}

bool GeneticProgramming::readPatternTables(const char* fileName, int nbTables, bool exact, PatternTables& seen,
                                           PatternTables& success, std::string& why)
{
  ScopedFile file(FileAccess::openForReading(fileName, "r", &why));
  if (!file)
    return false;
  NumberReader reader(file.get());
  long long count = 0;
  if (!reader.next(count)) {
    why = reader.where() + "no table count";
    return false;
  }
  // An exact read needs exactly nbTables. Otherwise any count from nbTables to maxPatternTables is
  // accepted, so nbTables 2 accepts 3.
  if (exact ? count != nbTables : count < nbTables || count > maxPatternTables) {
    why = reader.where() + std::to_string(count) + " tables where " + (exact ? "" : "at least ") +
          std::to_string(nbTables) + " are needed";
    return false;
  }
  // Tables are built apart and swapped in only after the whole file checks, so any failure leaves
  // seen and success as they were.
  PatternTables newSeen(count), newSuccess(count);
  for (int t = 0; t < count; t++) {
    const std::string table = "table " + std::to_string(t) + ": ";
    long long size = 0;
    if (!reader.next(size)) {
      why = reader.where() + table + "ends early";
      return false;
    }
    // Every table must declare patternTableSize entries, whatever size the writer held.
    if (size != patternTableSize) {
      why = reader.where() + table + std::to_string(size) + " entries where " + std::to_string(patternTableSize) +
            " are needed";
      return false;
    }
    newSeen[t].assign(patternTableSize, 0);
    newSuccess[t].assign(patternTableSize, 0);
    // Each step reads one pair. A positive a is a sighting count with b successes for one entry;
    // an a of 0 is a run of b unseen entries left at zero.
    for (int entry = 0; entry < patternTableSize;) {
      long long a = 0, b = 0;
      if (!reader.next(a) || !reader.next(b)) {
        why = reader.where() + table + "ends early or holds a word that is not a number";
        return false;
      }
      if (a < 0 || b < 0) {
        why = reader.where() + table + "negative count at entry " + std::to_string(entry);
        return false;
      }
      if (a > Goban::maxPatternCount) {
        why = reader.where() + table + "count " + std::to_string(a) + " at entry " + std::to_string(entry) +
              " is above the largest count " + std::to_string(Goban::maxPatternCount);
        return false;
      }
      if (a == 0) {
        // A run must cover at least one entry and end inside the table, so the loop ends exactly
        // at patternTableSize. With 10 entries left, "0 10" fits and "0 11" fails.
        if (b < 1 || b > patternTableSize - entry) {
          why = reader.where() + table + "run of " + std::to_string(b) + " unseen entries at entry " +
                std::to_string(entry) + " does not fit the table";
          return false;
        }
        entry += (int)b;
      } else {
        // Success counts are bounded by sightings, and sightings are bounded by
        // Goban::maxPatternCount two checks earlier.
        if (b > a) {
          why = reader.where() + table + "more successes than sightings at entry " + std::to_string(entry);
          return false;
        }
        newSeen[t][entry] = (int)a;
        newSuccess[t][entry] = (int)b;
        entry++;
      }
    }
  }
  seen.swap(newSeen);
  success.swap(newSuccess);
  return true;
}

bool GeneticProgramming::writePatternTables(const char* fileName, const PatternTables& seen,
                                            const PatternTables& success)
{
  ZK_ASSERT_MSG(seen.size() == success.size(), "Goban::nbSeenPattern.size()==Goban::nbSuccessPattern.size()");
  ReplacingFile file(fileName);
  if (!file.good())
    return false;
  // Writes the encoding readPatternTables reads: the table count, then per table its size and one
  // line per seen entry ("a b") or per run of unseen entries ("0 run"). For example, seen 0 0 0 4
  // with success 1 at the last entry gives "0 3" then "4 1".
  std::fprintf(file.get(), "%i\n", (int)seen.size());
  for (size_t t = 0; t < seen.size(); t++) {
    ZK_ASSERT_MSG(seen[t].size() == success[t].size(),
                  "Goban::nbSeenPattern[i].size()==Goban::nbSuccessPattern[i].size()");
    const int size = (int)seen[t].size();
    std::fprintf(file.get(), "%i\n", size);
    for (int entry = 0; entry < size;) {
      if (seen[t][entry] != 0) {
        std::fprintf(file.get(), "%i %i\n", seen[t][entry], success[t][entry]);
        entry++;
        continue;
      }
      // A run stops at the first seen entry or at the end of the table; success counts of unseen
      // entries are not written.
      int run = 0;
      while (entry + run < size && seen[t][entry + run] == 0)
        run++;
      std::fprintf(file.get(), "0 %i\n", run);
      entry += run;
    }
  }
  return file.commit();
}

void GeneticProgramming::savePatternSuccesses(const char* fileName)
{
  writePatternTables(fileName, Goban::nbSeenPattern, Goban::nbSuccessPattern);
}

void GeneticProgramming::resetPatternTables(int height, int width)
{
  // Every table restarts at patternTableSize zeros, and the number of tables follows the board
  // size.
  const int nbTables = nbPatternTables(height, width);
  Goban::nbSeenPattern.assign(nbTables, std::vector<int>(patternTableSize, 0));
  Goban::nbSuccessPattern.assign(nbTables, std::vector<int>(patternTableSize, 0));
}

bool GeneticProgramming::loadPatternSuccesses(const char* fileName, int height, int width, std::string* whyOut)
{
  // An absent file is not an error: the tables stay as they are and the load counts as done.
  if (!GoTools::fileExists(fileName))
    return true;
  const int classes = PlayoutSettings::useGlobalPatterns;
  // A useGlobalPatterns of 1 or 2 asks for at least that many tables; any other value asks for
  // exactly the count of this board size.
  const bool exact = classes != 1 && classes != 2;
  const int nbTables = exact ? nbPatternTables(height, width) : classes;
  std::string why;
  if (readPatternTables(fileName, nbTables, exact, Goban::nbSeenPattern, Goban::nbSuccessPattern, why))
    return true;
  // With whyOut the message goes to the caller, prefixed by the file name; without it a warning is
  // printed. Either way the tables stay unchanged.
  if (whyOut)
    *whyOut = std::string(fileName) + ": " + why;
  else
    GoTools::print("Warning: pattern statistics file %s not loaded (%s); the tables are kept\n", fileName,
                   why.c_str());
  return false;
}

} // namespace Zelk
