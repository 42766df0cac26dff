#include "fastboard/patterntablegenerator_zk.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"

namespace Zelk {

namespace {
constexpr int generatorSize = 9; // board on which the neighbourhoods are placed

inline int field(int code, int k) { return (code >> (2 * k)) & 3; }

// Border layouts of board points, as bit sets over the directions W N E S NE NW SW SE (bit k),
// with the point of a 9x9 board that has that layout.
struct Layout
{
  int borderMask;
  int row, column;
};
constexpr Layout layouts[] = {
    {0, 4, 4},                                            // inner point
    {(1 << 1) | (1 << 4) | (1 << 5), 0, 4},               // top edge
    {(1 << 2) | (1 << 4) | (1 << 7), 4, 8},               // right edge
    {(1 << 3) | (1 << 6) | (1 << 7), 8, 4},               // bottom edge
    {(1 << 0) | (1 << 5) | (1 << 6), 4, 0},               // left edge
    {(1 << 0) | (1 << 1) | (1 << 4) | (1 << 5) | (1 << 6), 0, 0}, // top-left corner
    {(1 << 1) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 7), 0, 8}, // top-right corner
    {(1 << 2) | (1 << 3) | (1 << 4) | (1 << 6) | (1 << 7), 8, 8}, // bottom-right corner
    {(1 << 0) | (1 << 3) | (1 << 5) | (1 << 6) | (1 << 7), 8, 0}, // bottom-left corner
};
// Row and column offsets of the directions W N E S NE NW SW SE.
constexpr int rowOffset[8] = {0, -1, 0, 1, -1, -1, 1, 1};
constexpr int columnOffset[8] = {-1, 0, 1, 0, 1, -1, -1, 1};
// Fast-board colour to StoneColor (its own inverse).
constexpr int stoneColor[4] = {WHITE, BLACK, EMPTY, BORDER};

int borderMaskOf(int code)
{
  int mask = 0;
  for (int k = 0; k < 8; k++)
    if (field(code, k) == FB_BORDER)
      mask |= 1 << k;
  return mask;
}

const Layout* layoutOf(int code)
{
  const int mask = borderMaskOf(code);
  for (const Layout& layout : layouts)
    if (layout.borderMask == mask)
      return &layout;
  return nullptr;
}

// The key of a 9x9 position: the neighbourhood around the layout's point, nothing else.
std::vector<std::uint32_t> keyOf(int code, int isBlackTurn, const Layout& layout)
{
  std::vector<int> board(generatorSize * generatorSize, EMPTY);
  for (int k = 0; k < 8; k++) {
    const int r = layout.row + rowOffset[k], c = layout.column + columnOffset[k];
    if (r >= 0 && r < generatorSize && c >= 0 && c < generatorSize)
      board[r * generatorSize + c] = stoneColor[field(code, k)];
  }
  const int points = generatorSize * generatorSize;
  const int words = points / 20 + 1 + (points % 20 >= 2 ? 1 : 0);
  std::vector<std::uint32_t> key(words, 0);
  key[0] = generatorSize + 32u * generatorSize + (isBlackTurn ? 0u : 524288u) + 1048576u * board[0];
  for (int i = 1; i < points; i++) {
    std::uint32_t power = 1;
    for (int k = (i - 1) % 20; k > 0; k--)
      power *= 3;
    key[1 + (i - 1) / 20] += board[i] * power;
  }
  return key;
}

void appendRuns(std::string& out, const char* name, const int* table, int first, int end)
{
  char line[128];
  int i = first;
  int onLine = 0;
  while (i < end) {
    int j = i + 1;
    while (j < end && table[j] == table[i])
      j++;
    if (onLine == 0)
      out += "   ";
    std::snprintf(line, sizeof line, " {%i, %i, %i},", i, j, table[i]);
    out += line;
    if (++onLine == 6) {
      out += "\n";
      onLine = 0;
    }
    i = j;
  }
  if (onLine != 0)
    out += "\n";
  (void)name;
}

// First index of each of the eight fill routines; a routine takes the runs that start in its
// stretch, so every division falls between two runs.
constexpr int routineStart[8] = {0, 8529, 17236, 24153, 42160, 51268, 67904, 84774};

// Moves each stretch start forward to the beginning of a run.
std::vector<int> runAlignedStarts(const int* table)
{
  std::vector<int> starts;
  for (int r = 0; r < 8; r++) {
    int s = routineStart[r];
    while (s > 0 && s < FastBoard::patternTableSize && table[s] == table[s - 1])
      s++;
    starts.push_back(s);
  }
  starts.push_back(FastBoard::patternTableSize);
  return starts;
}
} // namespace

bool PatternTableGenerator::isOccurringCode(int code)
{
  return layoutOf(code) != nullptr;
}

bool PatternTableGenerator::isNeverPlayedEyeShape(int code, int isBlackTurn)
{
  const int own = isBlackTurn, opp = 1 - isBlackTurn;
  bool ownEye = true, oppEye = true;
  for (int k = 0; k < 4; k++) {
    const int f = field(code, k);
    if (f != own && f != FB_BORDER)
      ownEye = false;
    if (f != opp && f != FB_BORDER)
      oppEye = false;
  }
  if (!ownEye && !oppEye)
    return false;
  int borders = 0, nOwn = 0, nOpp = 0, nEmpty = 0;
  for (int k = 0; k < 8; k++)
    if (field(code, k) == FB_BORDER)
      borders++;
  for (int k = 4; k < 8; k++) {
    const int f = field(code, k);
    if (f == own)
      nOwn++;
    else if (f == opp)
      nOpp++;
    else if (f == FB_EMPTY)
      nEmpty++;
  }
  const bool inner = borders == 0, edge = borders == 3;
  if (ownEye) {
    if (inner)
      return nOpp < 2;
    if (edge)
      return nOpp == 0 && nOwn >= 1;
    return nOpp == 0;
  }
  if (inner) {
    const bool opposite = (field(code, 4) == own && field(code, 6) == own) ||
                          (field(code, 5) == own && field(code, 7) == own);
    return nEmpty >= 1 && (nOwn <= 1 || (nOwn == 2 && opposite && nEmpty == 2));
  }
  if (edge)
    return nOwn == 0 && nEmpty >= 1;
  return nEmpty == 1;
}

void PatternTableGenerator::computeSimplePatternDatabase(int* simplePatternDatabase)
{
  for (int i = 0; i < FastBoard::patternTableSize; i++)
    simplePatternDatabase[i] = -1;
  Goban goban(generatorSize, generatorSize);
  GobanLocation::resize(goban); // the shape tests read the program-wide geometry
  for (int code = 0; code < 65536; code++) {
    const Layout* layout = layoutOf(code);
    if (layout == nullptr)
      continue;
    for (int side = 0; side < 2; side++) {
      if (isNeverPlayedEyeShape(code, side))
        continue;
      const bool loaded = goban.reloadByGobanKey(keyOf(code, side, *layout), false);
      ZK_ASSERT(loaded);
      const Location p = goban.indexOnArray(layout->row, layout->column);
      simplePatternDatabase[2 * code + side] = goban.simplePatternValue(p);
    }
  }
}

std::string PatternTableGenerator::generateSource(const int* precomputedValues, const int* precomputedValues4,
                                                  const int* simplePatternDatabase)
{
  std::string out;
  out += "// Generated by src/fastboard/generator/generatepatterntables_zk.cpp from the Goban's 3x3\n"
         "// pattern value rule. Do not edit; regenerate with the generate_pattern_tables program.\n\n"
         "#include \"fastboard/fastboard_zk.h\"\n\n"
         "namespace Zelk {\n\n"
         "namespace {\n"
         "struct Run\n{\n  int first, end, value; // table[first..end-1] = value\n};\n\n"
         "template <int n>\n"
         "void fill(int* table, const Run (&runs)[n])\n{\n"
         "  for (const Run& run : runs)\n"
         "    for (int i = run.first; i < run.end; i++)\n"
         "      table[i] = run.value;\n}\n\n";
  const std::vector<int> starts = runAlignedStarts(simplePatternDatabase);
  char name[64];
  for (int r = 0; r < 8; r++) {
    std::snprintf(name, sizeof name, "patternRuns%i", r + 1);
    out += "constexpr Run ";
    out += name;
    out += "[] = {\n";
    appendRuns(out, name, simplePatternDatabase, starts[r], starts[r + 1]);
    out += "};\n\n";
  }
  out += "constexpr Run zeroRuns[] = {\n";
  appendRuns(out, "zeroRuns", precomputedValues, 0, FastBoard::patternTableSize);
  out += "};\n\nconstexpr Run neighbourRuns[] = {\n";
  appendRuns(out, "neighbourRuns", precomputedValues4, 0, 512);
  out += "};\n} // namespace\n\n";

  const char* args = "(int* precomputedValues, int* precomputedValues4, int* simplePatternDatabase)";
  out += "void FastBoard::initiateSimplePatternDatabaseFromFile";
  out += args;
  out += "\n{\n  fill(simplePatternDatabase, patternRuns1);\n";
  for (int r = 2; r <= 8; r++) {
    std::snprintf(name, sizeof name, "  initiateSimplePatternDatabasePart%i", r);
    out += name;
    out += "(precomputedValues, precomputedValues4, simplePatternDatabase);\n";
  }
  out += "}\n";
  for (int r = 2; r <= 8; r++) {
    std::snprintf(name, sizeof name, "\nvoid FastBoard::initiateSimplePatternDatabasePart%i", r);
    out += name;
    out += args;
    std::snprintf(name, sizeof name, "\n{\n  fill(simplePatternDatabase, patternRuns%i);\n", r);
    out += name;
    if (r == 8)
      out += "  fill(precomputedValues, zeroRuns);\n  fill(precomputedValues4, neighbourRuns);\n";
    else
      out += "  (void)precomputedValues;\n  (void)precomputedValues4;\n";
    out += "}\n";
  }
  out += "\nvoid FastBoard::initiateSimplePatternDatabaseEmpty()\n{\n}\n";
  out += "\n} // namespace Zelk\n";
  return out;
}

std::string PatternTableGenerator::generateSource()
{
  std::vector<int> spd(FastBoard::patternTableSize), pv(FastBoard::patternTableSize, 0), pv4(512);
  computeSimplePatternDatabase(spd.data());
  FastBoard::computePrecomputedValues4(pv4.data());
  return generateSource(pv.data(), pv4.data(), spd.data());
}

} // namespace Zelk
