// GobanUrgency: construction on the float pool, bounds-tested writes, whole-board operations and
// displays.
#include "tree/gobanurgency_zk.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/vectormemorypool_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// Per-thread default of 10000 until a constructor or setDefaultUrgency in that thread changes it.
thread_local float GobanUrgency::defaultUrgency = 10000.0f;

// One border cell on each side: 19x19 gives 21 * 21 = 441 cells, and index 0 is the pass.
GobanUrgency::GobanUrgency(int height, int width, double initialUrgency)
    : urgency(nullptr), size_((height + 2) * (width + 2)), allocatedSize(size_), tag(0)
{
  urgency = QuickMemoryManagementAllSizes<float>::quickMalloc(size_);
  // Each construction overwrites the calling thread's default, which changes what later
  // resetUrgencyToDefault calls write, including those on other tables.
  defaultUrgency = (float)initialUrgency;
  if (size_ > 10) {
    urgency[1] = 0;
    urgency[3] = 0;
    urgency[4] = 0;
  }
}

GobanUrgency::~GobanUrgency() { QuickMemoryManagementAllSizes<float>::free(urgency, allocatedSize); }

GobanUrgency::GobanUrgency(const GobanUrgency& other)
    : urgency(nullptr), size_(other.size_), allocatedSize(other.allocatedSize), tag(other.tag)
{
  // The new array gets the full allocated size, but only size_ cells are copied; any cells past
  // size_ keep pool contents.
  urgency = QuickMemoryManagementAllSizes<float>::quickMalloc(allocatedSize);
  if (size_ > 0)
    std::memcpy(urgency, other.urgency, sizeof(float) * size_);
}

GobanUrgency& GobanUrgency::operator=(const GobanUrgency& o)
{
  // Self-assignment returns early; otherwise memcpy would copy an array onto itself.
  if (this == &o)
    return *this;
  // The array is reused when the allocated sizes match, even if size_ differs, and is replaced
  // only when they differ.
  if (allocatedSize != o.allocatedSize) {
    QuickMemoryManagementAllSizes<float>::free(urgency, allocatedSize);
    allocatedSize = o.allocatedSize;
    urgency = QuickMemoryManagementAllSizes<float>::quickMalloc(allocatedSize);
  }
  size_ = o.size_;
  if (size_ > 0)
    std::memcpy(urgency, o.urgency, sizeof(float) * size_);
  tag = o.tag;
  return *this;
}

void GobanUrgency::clear()
{
  QuickMemoryManagementAllSizes<float>::free(urgency, allocatedSize);
  urgency = nullptr;
  size_ = 0;
  allocatedSize = 0;
  tag = 0;
}

// Uses the static GobanNode::width, not this table's size: with width 19, row 0, column 0 gives 1
// * 21 + 1 = 22.
int GobanUrgency::indexOnArray(int row, int col) { return (row + 1) * (GobanNode::width + 2) + col + 1; }

void GobanUrgency::setDefaultUrgency(double value) { defaultUrgency = (float)value; }

float GobanUrgency::getDefaultUrgency() { return defaultUrgency; }

void GobanUrgency::resetUrgency(int location, float value)
{
  // The upper bound is size_, not allocatedSize.
  if (location >= size_) {
    std::fprintf(stderr, "location =%i, size =%i\n\n", location, size_);
    ZK_ASSERT(0);
  }
  ZK_ASSERT(location>=0);
  urgency[location] = value;
}

float GobanUrgency::maxUrgency() const
{
  // Starting from 0 means a board with no positive entry gives 0.
  float m = 0;
  for (int i = 0; i < GobanNode::height; i++)
    for (int j = 0; j < GobanNode::width; j++)
      m = std::max(m, urgency[indexOnArray(i, j)]);
  return m;
}

void GobanUrgency::resetAllUrgencies(double value)
{
  for (int i = 0; i < GobanNode::height; i++)
    for (int j = 0; j < GobanNode::width; j++)
      urgency[indexOnArray(i, j)] = (float)value;
}

bool GobanUrgency::isNearlyUniform() const
{
  const float m = maxUrgency();
  for (int i = 0; i < GobanNode::height; i++)
    for (int j = 0; j < GobanNode::width; j++) {
      const float u = urgency[indexOnArray(i, j)];
      // Zero entries are ignored; with a maximum of 1.0, an entry of 0.96 passes and 0.9 fails.
      if (u != 0 && m - u > 0.05)
        return false;
    }
  return true;
}

void GobanUrgency::getPositiveUrgencyBitmap(std::vector<int>& bitmap) const
{
  // One int per row, with bit c standing for column c.
  bitmap.assign(GobanNode::height, 0);
  for (int r = 0; r < GobanNode::height; r++)
    for (int c = 0; c < GobanNode::width; c++)
      if (urgency[indexOnArray(r, c)] > 0)
        bitmap[r] |= 1 << c;
}

namespace {

char columnLetter(int c) { return char('A' + c + (c >= 8 ? 1 : 0)); }

// The letters of n columns, each with pad spaces on either side.
void printColumnLetters(int n, int pad)
{
  for (int c = 0; c < n; c++)
    GoTools::print("%*s%c%*s", pad, "", columnLetter(c), pad, "");
}

// n copies of piece: the rule of a frame.
void printRule(int n, const char* piece)
{
  for (int c = 0; c < n; c++)
    GoTools::print("%s", piece);
}

} // namespace

void GobanUrgency::textModeShowUrgency() const
{
  const int W = GobanNode::width;
  const int H = GobanNode::height;
  GoTools::print("\n      ");
  printColumnLetters(W, 4);
  GoTools::print("\n    +");
  printRule(W, "---------");
  GoTools::print("+");
  for (int r = 0; r < H; r++) {
    // Rows are labelled from H at the top down to 1.
    GoTools::print("\n%2i  |", H - r);
    for (int c = 0; c < W; c++)
      GoTools::print(" %7.4f ", urgency[indexOnArray(r, c)]);
  }
  // The pass cell, index 0, is shown after the last row, or 0 when the table has no cells.
  GoTools::print("   PASSMOVE urgency: %7.4f", size_ > 0 ? urgency[0] : 0.0f);
  GoTools::print("\n    +");
  printRule(W, "---------");
  GoTools::print("+\n");
}

void GobanUrgency::textModeShowUrgencyWithGoban(const Goban& goban) const
{
  const int W = GobanNode::width;
  const int H = GobanNode::height;
  int n = 0;
  double sum = 0;
  for (int r = 0; r < H; r++)
    for (int c = 0; c < W; c++) {
      const float v = urgency[indexOnArray(r, c)];
      if (v != 0) {
        n++;
        sum += v;
      }
    }
  // The mean and deviation below count only the non-zero entries.
  const double mean = n > 0 ? sum / n : 0;
  double squares = 0;
  for (int r = 0; r < H; r++)
    for (int c = 0; c < W; c++) {
      const float v = urgency[indexOnArray(r, c)];
      if (v != 0)
        squares += (v - mean) * (v - mean);
    }
  const double deviation = n > 0 ? std::sqrt(squares / n) : 0;
  auto showEntry = [&](int r, int c, const char* format) {
    const float v = urgency[indexOnArray(r, c)];
    // Each entry is coloured by its standard score; zero entries get -1000, and 1e-50 keeps a
    // deviation of 0 from dividing by zero.
    const double score = v != 0 ? (v - mean) / (deviation + 1e-50) : -1000;
    GoTools::printColored(score, format, v);
  };
  const int h = goban.heightOfGoban;
  const int w = goban.widthOfGoban;
  auto boardCells = [&](int k) {
    for (int c = 0; c < w; c++) {
      const Location l = goban.indexOnArray(k, c);
      const int state = goban.getStateAt(l);
      if (state == 1)
        GoTools::print(" @ ");
      else if (state == 2)
        GoTools::print(" O ");
      else if (state == 3)
        GoTools::print(" # ");
      else if (indexOnArray(k, c) < size_ && urgency[indexOnArray(k, c)] != 0)
        GoTools::print(" . ");
      else
        GoTools::print("   ");
    }
  };
  auto sidePanel = [&](int k) {
    // The side text goes on rows h/2, h/2 + 1 and h/2 + 2; on a 9-row board, rows 4, 5 and 6.
    if (k == h / 2)
      GoTools::print("%s to play", goban.isBlacksTurn() ? "  Black" : "  White");
    else if (k == h / 2 + 1)
      GoTools::print("  Black eaten stone(s): %d", goban.getBlackEatenStones());
    else if (k == h / 2 + 2)
      GoTools::print("  White eaten stone(s): %d", goban.getWhiteEatenStones());
  };
  GoTools::print("\n");
  // Boards of up to 9 rows print the board and the urgencies side by side; taller ones print the
  // board, then the table below it.
  if (h <= 9) {
    // The board and the urgencies side by side, under one rule.
    auto sideBySideRule = [&]() {
      GoTools::print("\n     +");
      printRule(w, "---");
      GoTools::print("+     +");
      printRule(W, "---------");
      GoTools::print("+");
    };
    GoTools::print("      ");
    printColumnLetters(w, 1);
    GoTools::print("       ");
    printColumnLetters(W, 4);
    sideBySideRule();
    for (int k = 0; k < h; k++) {
      GoTools::print("\n%2d   |", h - k);
      boardCells(k);
      GoTools::print("|     |");
      // The k < H test stops the urgency cells when the goban has more rows than the table.
      for (int c = 0; c < W && k < H; c++)
        showEntry(k, c, " %7.4f ");
      GoTools::print("|");
      sidePanel(k);
    }
    sideBySideRule();
    GoTools::print("\n");
    return;
  }
  GoTools::print("      ");
  printColumnLetters(w, 1);
  GoTools::print("\n     +");
  printRule(w, "---");
  GoTools::print("+");
  for (int k = 0; k < h; k++) {
    GoTools::print("\n%2d   |", h - k);
    boardCells(k);
    GoTools::print("| ");
    sidePanel(k);
  }
  GoTools::print("\n     +");
  printRule(w, "---");
  GoTools::print("+\n     ");
  // The tall layout uses narrower cells, " %5.3f " at seven characters, so the spacing is 3 and
  // the rule is 7 dashes.
  printColumnLetters(W, 3);
  GoTools::print("\n     +");
  printRule(W, "-------");
  GoTools::print("+\n");
  for (int k = 0; k < H; k++) {
    GoTools::print("     |");
    for (int c = 0; c < W; c++)
      showEntry(k, c, " %5.3f ");
    GoTools::print("|\n");
  }
  GoTools::print("     +");
  printRule(W, "-------");
  GoTools::print("+\n");
}

} // namespace Zelk
