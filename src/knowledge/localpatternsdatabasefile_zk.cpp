// The corner store's text file: nine sections of numbers, every count checked on reading against
// what the sections before it hold, so a cut or altered file gives no store at all.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"

namespace Zelk {

namespace {

// Stores the message only when the caller gave somewhere to put it; a null why drops the text and
// the caller sees only the return value.
void setWhy(std::string* why, const std::string& text)
{
  if (why)
    *why = text;
}

} // namespace

// Writes the sections in the order loadFromFile reads them: board size, four geometry tables,
// weights, the move count and moves, keys, then the index count and indexes, each section followed
// by a line end.
bool LocalPatternsDatabase::saveToFile(const char* fileName, std::string* why) const
{
  // Written beside the file, then renamed over it: a run stopped while saving keeps the last file.
  ReplacingFile file(fileName);
  FILE* f = file.get();
  // When the file cannot be opened, errno from that attempt goes into the message and nothing is
  // written.
  if (!f) {
    setWhy(why, std::string(fileName) + ": cannot be written (" + std::strerror(errno) + ")");
    return false;
  }
  std::fprintf(f, "%i\n", gobanSize);
  GoTools::write(patternToLocation, f);
  std::fprintf(f, "\n");
  GoTools::write(patternToMoveLocation, f);
  std::fprintf(f, "\n");
  GoTools::write(locationToPatterns, f);
  std::fprintf(f, "\n");
  GoTools::write(locationToPositionInPattern, f);
  std::fprintf(f, "\n");
  GoTools::write(movesImportance, f);
  std::fprintf(f, "\n");
  GoTools::write(int(moves.size()), f);
  for (const auto& entry : moves)
    GoTools::write(entry, f);
  std::fprintf(f, "\n");
  // allGobans is split into two parallel lists in its own iteration order, so the i-th key and the
  // i-th index stay paired in the file; loadFromFile pairs them back by position.
  std::vector<std::vector<int>> keys;
  std::vector<int> indexes;
  for (const auto& [key, index] : allGobans) {
    keys.push_back(key);
    indexes.push_back(index);
  }
  GoTools::write(keys, f);
  std::fprintf(f, "\n");
  GoTools::write(int(indexes.size()), f);
  for (int index : indexes)
    GoTools::write(index, f);
  std::fprintf(f, "\n");
  // Only a successful commit counts as saved; on failure the message carries errno as it stands
  // after commit.
  if (!file.commit()) {
    setWhy(why, std::string(fileName) + ": writing failed (" + std::strerror(errno) + ")");
    return false;
  }
  return true;
}

// Returns a new database owned by the caller, or null with *why naming the file, the line where
// the failing section starts and that section.
LocalPatternsDatabase* LocalPatternsDatabase::loadFromFile(const char* fileName, std::string* why)
{
  std::string text, problem;
  if (!FileAccess::readWhole(fileName, text, &problem)) {
    setWhy(why, std::string(fileName) + ": " + problem);
    return nullptr;
  }
  // The sections are read from the text in memory, so that a fault can be given its line.
  ScopedFile file(text.empty() ? nullptr : fmemopen(text.data(), text.size(), "r"));
  FILE* f = file.get();
  long sectionStart = 0; // offset of the section being read
  auto bad = [&](const char* section, const std::string& what) -> LocalPatternsDatabase* {
    const long line = 1 + std::count(text.begin(), text.begin() + std::min<long>(sectionStart, long(text.size())), '\n');
    setWhy(why, std::string(fileName) + " line " + std::to_string(line) + ": section " + section + ": " + what);
    return nullptr;
  };
  // Marks the start of the next section, where the file now stands.
  auto next = [&] { sectionStart = std::ftell(f); };
  // An empty file gets no stream at all, so it is reported as a missing board size.
  if (!f)
    return bad("board size", "no number");

  int size = 0;
  if (GoTools::read(size, f) != 1)
    return bad("board size", "no number");
  if (size < 1 || size > maxGobanSize)
    return bad("board size", std::to_string(size) + " is not from 1 to 19");

  // The geometry sections must be those of the board size and the corner size they give.
  std::vector<std::vector<int>> keyRegions, moveRegions, patternsOfLocation, positionsOfLocation;
  // Each next() records the offset before a section is read, so an error points at the line where
  // that section begins, not where reading stopped.
  next();
  if (!GoTools::read(keyRegions, f))
    return bad("key regions", "cut or not a number");
  if (keyRegions.size() != nbPatterns)
    return bad("key regions", std::to_string(keyRegions.size()) + " corners instead of 4");
  // Corner side from the first key region's point count: 49 points give k = 7; lround absorbs sqrt
  // rounding, and the check below rejects non-squares, as 50 also rounds to 7 but 7 * 7 is not 50.
  const int k = int(std::lround(std::sqrt(double(keyRegions[0].size()))));
  if (k < 1 || k > size || int(keyRegions[0].size()) != k * k)
    return bad("key regions", std::to_string(keyRegions[0].size()) + " points is no corner square of the board");
  // A reference database built from size and k alone; each geometry section must equal its table
  // exactly, so the file cannot bring a geometry of its own.
  const LocalPatternsDatabase geometry(size, k);
  if (keyRegions != geometry.patternToLocation)
    return bad("key regions", "the points are not those of the four corners");
  next();
  if (!GoTools::read(moveRegions, f))
    return bad("move regions", "cut or not a number");
  if (moveRegions != geometry.patternToMoveLocation)
    return bad("move regions", "not the four corner squares of " + std::to_string(k - 1) + " points a side");
  next();
  if (!GoTools::read(patternsOfLocation, f))
    return bad("corners of each point", "cut or not a number");
  if (patternsOfLocation != geometry.locationToPatterns)
    return bad("corners of each point", "does not match the move regions");
  next();
  if (!GoTools::read(positionsOfLocation, f))
    return bad("positions of each point", "cut or not a number");
  if (positionsOfLocation != geometry.locationToPositionInPattern)
    return bad("positions of each point", "does not match the move regions");

  // The unique_ptr frees the partly filled database on every early return through bad.
  std::unique_ptr<LocalPatternsDatabase> database(new LocalPatternsDatabase(geometry));
  next();
  if (!GoTools::read(database->movesImportance, f))
    return bad("weights", "cut or not a number");
  // The number of weight lists fixes how many patterns there are; the move count and every index
  // below must agree with it.
  const int nbStored = int(database->movesImportance.size());
  int count = 0;
  next();
  if (GoTools::read(count, f) != 1)
    return bad("moves", "no count");
  if (count != nbStored)
    return bad("moves", std::to_string(count) + " patterns but " + std::to_string(nbStored) + " weight lists");
  const int cells = int(geometry.locationToPositionInPattern.size());
  for (int p = 0; p < count; p++) {
    std::vector<std::vector<Location>> entry;
    if (!GoTools::read(entry, f))
      return bad("moves", "cut or not a number");
    if (entry.size() != nbPatterns)
      return bad("moves", "pattern " + std::to_string(p) + " has " + std::to_string(entry.size()) +
                              " corners instead of 4");
    for (int corner = 0; corner < nbPatterns; corner++) {
      if (entry[corner].size() != database->movesImportance[p].size())
        return bad("moves", "pattern " + std::to_string(p) + " has moves and weights of different lengths");
      // A move location must fall inside the table, have an entry there and have a non-negative
      // position for this corner, that is, lie in that corner's move region; the order of the
      // tests keeps each index in bounds.
      for (Location l : entry[corner])
        if (l < 0 || l >= cells || geometry.locationToPositionInPattern[l].empty() ||
            geometry.locationToPositionInPattern[l][corner] < 0)
          return bad("moves", "pattern " + std::to_string(p) + " holds " + std::to_string(l) +
                                  ", outside the move region of corner " + std::to_string(corner));
    }
    database->moves.push_back(std::move(entry));
  }

  std::vector<std::vector<int>> keys;
  std::vector<int> indexes;
  next();
  if (!GoTools::read(keys, f))
    return bad("keys", "cut or not a number");
  // Every key must have the length keyWords gives for this corner size.
  const int words = keyWords(k);
  for (const auto& key : keys)
    if (int(key.size()) != words)
      return bad("keys", "a key of " + std::to_string(key.size()) + " words instead of " + std::to_string(words));
  next();
  if (!GoTools::read(indexes, f))
    return bad("pattern indexes", "cut or not a number");
  // Keys and indexes pair by position, so their counts must be equal.
  if (keys.size() != indexes.size())
    return bad("pattern indexes",
               std::to_string(keys.size()) + " keys but " + std::to_string(indexes.size()) + " indexes");
  for (int index : indexes)
    if (index < 0 || index >= nbStored)
      return bad("pattern indexes", std::to_string(index) + " is not a stored pattern");
  // The writer ends the last section with a line end: without it, its last number may have been cut.
  const size_t last = text.find_last_not_of(" \t\r");
  // Trailing blanks, tabs and carriage returns are skipped, and the last other character must be
  // the line end the writer puts after every section; a text ending in "3 4" with no line end is
  // rejected even though it parsed.
  if (last == std::string::npos || text[last] != '\n')
    return bad("pattern indexes", "cut short by the end of the file (its last line has no line end)");

  GoTools::print("loadFromFile allGobans (%i)\n", int(keys.size()));
  // If a key appears twice, the later index replaces the earlier one.
  for (size_t i = 0; i < keys.size(); i++)
    database->allGobans[keys[i]] = indexes[i];
  GoTools::print("loadFromFile allGobans (%i) END\n", int(indexes.size()));
  // Ownership passes to the caller here, past every check.
  return database.release();
}

} // namespace Zelk
