// The small pattern store: its diagram file, the eight orientations of a diagram, matching one
// pattern at a time and the answer of the store.
#include "knowledge/smallpatternsdatabase_zk.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

// Starts with no patterns and no tree; loadFromFile fills it.
SmallPatternsDatabase smallPatternsDatabase;

// ================= One pattern =================

int patternPointCode(const Goban& goban, int row, int column)
{
  // Each bound is checked on its own, so a column past the edge cannot wrap into the next row;
  // such points read as outside, which element code 5 (the edge characters) accepts.
  if (row < 0 || column < 0 || row >= goban.heightOfGoban || column >= goban.widthOfGoban)
    return DummyPatternRepresentation::pointOutside;
  const int state = goban.getStateAt(row, column);
  if (state == EMPTY)
    return DummyPatternRepresentation::pointEmpty;
  // Colours are read relative to goban.playerColor, so one pattern serves either side to move.
  return state == goban.playerColor ? DummyPatternRepresentation::pointOwn : DummyPatternRepresentation::pointOther;
}

void DummyPatternRepresentation::addElement(int code, int dx, int dy, const std::string& patternName)
{
  toMatch.push_back(code);
  positionsDiffX.push_back(dx);
  positionsDiffY.push_back(dy);
  // Every call overwrites name; parsePattern sets it again after its loop, so the orientations of
  // a diagram with no elements are named too.
  name = patternName;
}

bool DummyPatternRepresentation::matchPatternElement(int pointCode, int code)
{
  // Element codes are not point codes: element 1 wants pointOther (2) and element 2 wants pointOwn
  // (1); element 3 'x' accepts point 0 or 2.
  switch (code) {
  case 0: return pointCode == pointEmpty;
  case 1: return pointCode == pointOther;
  case 2: return pointCode == pointOwn;
  case 3: return pointCode == pointEmpty || pointCode == pointOther;
  case 4: return pointCode == pointEmpty || pointCode == pointOwn;
  case 5: return pointCode == pointOutside;
  default: ZK_ASSERT_MSG(false, "0"); return false;
  }
}

bool DummyPatternRepresentation::matchPatternElement(const Goban& goban, int x, int y, int code, int dx, int dy)
{
  // x and y are the move point's row and column, so an offset can reach past the edge, where
  // patternPointCode answers outside.
  return matchPatternElement(patternPointCode(goban, x + dx, y + dy), code);
}

bool DummyPatternRepresentation::match(const Goban& goban, Location location) const
{
  const int x = goban.row(location), y = goban.column(location);
  // Stops at the first element that rejects the point; the order of elements changes only how soon
  // that happens.
  for (size_t k = 0; k < toMatch.size(); k++)
    if (!matchPatternElement(goban, x, y, toMatch[k], positionsDiffX[k], positionsDiffY[k]))
      return false;
  return true;
}

int DummyPatternRepresentation::findElement(int dx, int dy) const
{
  for (size_t k = 0; k < toMatch.size(); k++)
    if (positionsDiffX[k] == dx && positionsDiffY[k] == dy)
      return int(k);
  return -1;
}

void DummyPatternRepresentation::deleteElement(int index)
{
  ZK_ASSERT_MSG(index >= 0, "index>=0");
  ZK_ASSERT_MSG(index < (int)toMatch.size(), "index<(int)toMatch.size()");
  ZK_ASSERT_MSG(toMatch.size() == positionsDiffX.size(), "toMatch.size()==positionsDiffX.size()");
  ZK_ASSERT_MSG(toMatch.size() == positionsDiffY.size(), "toMatch.size()==positionsDiffY.size()");
  // The last element is moved into the freed slot so the three lists stay aligned, but element
  // order changes and indexes from findElement taken earlier may no longer hold.
  toMatch[index] = toMatch.back();
  positionsDiffX[index] = positionsDiffX.back();
  positionsDiffY[index] = positionsDiffY.back();
  toMatch.pop_back();
  positionsDiffX.pop_back();
  positionsDiffY.pop_back();
}

void DummyPatternRepresentation::print() const
{
  GoTools::print("Pattern %s\n", name.c_str());
  for (size_t k = 0; k < toMatch.size(); k++)
    GoTools::print("match %i i=%i, j=%i\n", toMatch[k], positionsDiffX[k], positionsDiffY[k]);
}

// ================= The diagram file =================

namespace {

enum class LineRead { line, end, tooLong };

// The next line of f without its line feed; end when nothing is left.
LineRead readLine(FILE* f, std::string& line)
{
  // Reads a byte at a time; a carriage return stays in the line, and the length test comes before
  // appending, so a line of exactly maxLineLength characters passes and one more fails.
  line.clear();
  int c;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n')
      return LineRead::line;
    if (line.size() >= SmallPatternsDatabase::maxLineLength)
      return LineRead::tooLong;
    line.push_back(char(c));
  }
  // any tells a last line with no line feed, which still counts as a line, from the end of the
  // file.
  return any ? LineRead::line : LineRead::end;
}

// The blank-separated words of a line.
std::vector<std::string> words(const std::string& line)
{
  std::vector<std::string> result;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace((unsigned char)line[i]))
      i++;
    const size_t start = i;
    while (i < line.size() && !std::isspace((unsigned char)line[i]))
      i++;
    if (i > start)
      result.push_back(line.substr(start, i - start));
  }
  return result;
}

// A diagram row: the characters of its line up to the first blank, tab or line end.
std::string rowOfLine(const std::string& line)
{
  // When there is no blank or tab, npos makes substr take the whole line.
  return line.substr(0, line.find_first_of(" \t"));
}

bool endsDiagram(const std::string& line)
{
  // An empty line, or one starting with a blank or tab, closes the diagram being read.
  return line.empty() || line[0] == ' ' || line[0] == '\t';
}

std::string characterName(unsigned char c)
{
  char text[32];
  // Non-printable characters are named by their code so the message stays readable.
  if (std::isprint(c))
    std::snprintf(text, sizeof text, "'%c'", c);
  else
    std::snprintf(text, sizeof text, "code %d", int(c));
  return text;
}

} // namespace

int SmallPatternsDatabase::patternElementFromChar(int character)
{
  switch (character) {
  case '.': return 0;
  case 'X':
  case 'Y': return 1;
  case 'O': return 2;
  case 'x': return 3;
  case 'o': return 4;
  case '|':
  case '-':
  case '+': return 5;
  case '?':
  // Negative codes are not elements: parsePattern skips them, and -1 marks the move point that
  // findMovePoint looks for.
  case '!': return -2;
  case '*': return -1;
  default: return invalidElement;
  }
}

bool SmallPatternsDatabase::findMovePoint(const std::vector<std::string>& rows, int& row, int& column)
{
  // Row-major scan, so the move point is the first '*' met reading rows top to bottom.
  for (size_t r = 0; r < rows.size(); r++) {
    const size_t c = rows[r].find('*');
    if (c != std::string::npos) {
      row = int(r);
      column = int(c);
      return true;
    }
  }
  return false;
}

void SmallPatternsDatabase::parsePattern(const std::vector<std::string>& rows, const std::string& name,
                                         int minPatternSize)
{
  int moveRow = 0, moveColumn = 0;
  // A diagram without a '*' adds nothing.
  if (!findMovePoint(rows, moveRow, moveColumn))
    return;
  const size_t first = patterns.size();
  // Eight slots at once, one per orientation; they are dropped again if the diagram proves too
  // small.
  patterns.resize(first + 8);
  int nbElements = 0;
  for (size_t r = 0; r < rows.size(); r++)
    for (size_t c = 0; c < rows[r].size(); c++) {
      const int code = patternElementFromChar((unsigned char)rows[r][c]);
      ZK_ASSERT_MSG(code != invalidElement, "a diagram character outside the table");
      if (code < 0)
        continue;
      const int a = int(r) - moveRow, b = int(c) - moveColumn;
      // The eight sign changes and swaps of (a, b), the symmetries of a square: an element at a =
      // 1, b = 2 lands at (1,2), (-2,1), (2,1), (-1,2), (-1,-2), (2,-1), (-2,-1) and (1,-2).
      const int offsets[8][2] = {{a, b}, {-b, a}, {b, a}, {-a, b}, {-a, -b}, {b, -a}, {-b, -a}, {a, -b}};
      for (int o = 0; o < 8; o++)
        patterns[first + o].addElement(code, offsets[o][0], offsets[o][1], name);
      nbElements++;
    }
  for (int o = 0; o < 8; o++)
    patterns[first + o].name = name;
  // Resizing back to first removes just this diagram's eight entries and keeps earlier ones.
  if (nbElements < minPatternSize)
    patterns.resize(first);
}

bool SmallPatternsDatabase::loadFromFile(const char* fileName, int minPatternSize, std::string* why)
{
  // Patterns are cleared before reading, and again by fail, so a failed load leaves none; the tree
  // is not touched.
  patterns.clear();
  std::string problem;
  FILE* f = FileAccess::openForReading(fileName, "r", &problem);
  if (!f) {
    if (why)
      *why = std::string(fileName) + ": " + problem;
    return false;
  }
  int lineNumber = 0;
  std::string line;
  auto next = [&]() {
    const LineRead r = readLine(f, line);
    if (r != LineRead::end)
      lineNumber++;
    return r;
  };
  auto fail = [&](const std::string& what) {
    if (why)
      *why = std::string(fileName) + ": line " + std::to_string(lineNumber) + ": " + what;
    patterns.clear();
    // fail closes the file, so every error path returns with it closed.
    std::fclose(f);
    return false;
  };
  const std::string tooLong = "longer than " + std::to_string(maxLineLength) + " characters";

  LineRead r = next();
  while (r != LineRead::end) {
    if (r == LineRead::tooLong)
      return fail(tooLong);
    const std::vector<std::string> lineWords = words(line);
    // Lines before a Pattern header, or between patterns, are passed over.
    if (lineWords.empty() || lineWords[0] != "Pattern") {
      r = next();
      continue;
    }
    // A header without a name gives the pattern an empty name.
    const std::string name = lineWords.size() > 1 ? lineWords[1] : "";
    // Comment lines, then one more line, come before the diagram.
    do
      r = next();
    while (r == LineRead::line && !line.empty() && line[0] == '#');
    if (r == LineRead::tooLong)
      return fail(tooLong);
    // A file ending just after a header stops the scan but still succeeds with the patterns
    // already added.
    if (r == LineRead::end)
      break;
    std::vector<std::string> rows;
    while ((r = next()) == LineRead::line && !endsDiagram(line)) {
      const std::string row = rowOfLine(line);
      // A row longer than maxDiagramSide characters, or a row beyond the maxDiagramSide already
      // held, fails the load.
      if (row.size() > size_t(maxDiagramSide) || rows.size() == size_t(maxDiagramSide))
        return fail("the diagram of pattern " + name + " is larger than " + std::to_string(maxDiagramSide) + "x" +
                    std::to_string(maxDiagramSide) + " (a 19x19 board with its edges)");
      // Every character is checked here, so the assertion in parsePattern cannot fire for a loaded
      // file.
      for (unsigned char c : row)
        if (patternElementFromChar(c) == invalidElement)
          return fail("diagram character " + characterName(c) + " of pattern " + name + " is not a pattern character");
      rows.push_back(row);
    }
    if (r == LineRead::tooLong)
      return fail(tooLong);
    parsePattern(rows, name, minPatternSize);
    // The line that closed the diagram has been used up; the next one is read instead of testing
    // it as a header.
    if (r == LineRead::line)
      r = next();
  }
  std::fclose(f);
  return true;
}

// ================= Queries =================

bool SmallPatternsDatabase::classify(const Goban& goban, Location location) const
{
  // Once a tree exists it alone answers, and the pattern list is not consulted.
  if (tree != nullptr)
    return tree->classify(goban, location) != 0;
  for (const DummyPatternRepresentation& p : patterns)
    if (p.match(goban, location))
      return true;
  return false;
}

void SmallPatternsDatabase::print() const
{
  for (const DummyPatternRepresentation& p : patterns)
    p.print();
  if (tree != nullptr)
    tree->print();
}

} // namespace Zelk
