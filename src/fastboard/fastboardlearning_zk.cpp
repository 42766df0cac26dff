// The learning run of the fast board's pattern table.
#include "fastboard/fastboardlearning_zk.h"

#include <cstdio>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// Writes one table as maximal runs of equal entries.
void writeRuns(std::FILE* file, const char* name, const int* table, int size)
{
  int start = 0;
  while (start < size) {
    int end = start + 1;
    while (end < size && table[end] == table[start])
      end++;
    std::fprintf(file, "for (int i=%i;i<%i;i++) %s[i]=%i;\n", start, end, name, table[start]);
    start = end;
  }
}

// The five checks of one move; location is empty on both boards.
int checkedPatternIndex(const FastBoard& board, const Goban& goban, Location location)
{
  ZK_ASSERT(board.getNeighborhood8(location)==board.neighborhood[location]);
  const int code4 = board.getNeighborhood4(location);
  int nbFreeLocations = 0;
  bool isEye4 = true;
  for (int k = 0; k < 4; k++) {
    const int field = (code4 >> (2 * k)) & 3;
    if (field == FB_EMPTY)
      nbFreeLocations++;
    if (field == FB_EMPTY || field == board.isBlackTurn)
      isEye4 = false;
  }
  ZK_ASSERT(nbFreeLocations==FastBoard::getFreeNeighborhood(board.getNeighborhood4(location)));
  ZK_ASSERT(isEye4==FastBoard::isOpponentEye4(board.getNeighborhood4(location), board.isBlackTurn));
  const int numPattern = 2 * board.neighborhood[location] + board.isBlackTurn;
  ZK_ASSERT(numPattern>=0);
  ZK_ASSERT(board.isBlackTurn==goban.isBlacksTurn());
  return numPattern;
}

} // namespace

int FastBoardLearning::defaultNumberOfGames()
{
  return 1620000 / FBS_handler::size / FBS_handler::size;
}

void FastBoardLearning::run()
{
  learn(defaultNumberOfGames(), "precomputedValuesTmp");
}

void FastBoardLearning::install()
{
  FastBoard::learningRun = &FastBoardLearning::run;
}

void FastBoardLearning::learn(int nbGames, const char* fileName)
{
  const int size = FBS_handler::size;
  const int turnCap = 2 * size * size;
  for (int game = 0; game < nbGames; game++) {
    Goban goban(size, size);
    goban.setCFG(false);
    // The Goban's shape tests read the program-wide geometry.
    if (GobanLocation::height != size)
      GobanLocation::resize(goban);
    FastBoard board;
    board.clear();
    int turns = 0;
    int passes = 0;
    do {
      turns++;
      Location m = goban.randomOutOneMove(0);
      if (m == 0) {
        passes++;
      } else {
        const int value = goban.simplePatternValue(m);
        const int numPattern = checkedPatternIndex(board, goban, m);
        if (FastBoard::simplePatternDatabase[numPattern] == -1) {
          FastBoard::simplePatternDatabase[numPattern] = value;
          goban.isInterestingMoveBy3x3Pattern(m, false); // enters the pattern in the Goban's memo
        }
        const int res = board.play(m);
        if (res != 0) {
          goban.textModeShowGoban(0, false, nullptr, false);
          goban.textModeShowPosition(m);
          board.showBoard();
          GoTools::print("res = %i\n", res);
          ZK_ASSERT(res == 0);
        }
        passes = 0;
      }
      goban.playMoveOnGoban(m);
      // A pass is not played on the fast board, but it frees the ko point there too: a stale ko
      // would refuse a move the Goban allows.
      if (m == 0)
        board.koLocation = 0;
      board.isBlackTurn = goban.isBlacksTurn() ? 1 : 0;
    } while (turns < turnCap && passes <= 1);
    // Only an area count can match the fast board's count.
    if (passes == 2 && slowScore < 2) {
      const int gobanScore = (int)goban.score();
      const int boardScore = board.score();
      if (gobanScore != boardScore) {
        goban.textModeShowGoban(0, false, nullptr, false);
        board.showBoard();
        GoTools::print("goban.score() %i, board.score() %i\n", gobanScore, boardScore);
        ZK_ASSERT(gobanScore == boardScore);
      }
    }
  }
  if (!writeTables(fileName))
    GoTools::print("Warning: cannot create the pattern table file %s\n", fileName);
}

bool FastBoardLearning::writeTables(const char* fileName)
{
  ReplacingFile file(fileName);
  if (!file.good())
    return false;
  writeRuns(file.get(), "simplePatternDatabase", FastBoard::simplePatternDatabase, FastBoard::patternTableSize);
  writeRuns(file.get(), "precomputedValues", FastBoard::precomputedValues, FastBoard::patternTableSize);
  writeRuns(file.get(), "precomputedValues4", FastBoard::precomputedValues4, 512);
  return file.commit();
}

} // namespace Zelk
