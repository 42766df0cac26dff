// Per-thread and reference fast boards, loading a Goban, the position key and the copy back to
// a Goban.

#include <mutex>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"

namespace Zelk {

namespace {
// Fast-board colour <-> StoneColor; the mapping is its own inverse.
constexpr int convertColor[4] = {WHITE, BLACK, EMPTY, BORDER};
} // namespace

// Returns a reference to the slot's pointer. The board is created, cleared and kept on first use,
// so a slot reuses one board for the rest of the process.
FastBoard*& FastBoard::slotBoard(int slot)
{
  ZK_ASSERT(slot >= 0 && slot < nbThreadSlots);
  FastBoard*& board = allBoards[slot];
  if (board == nullptr) {
    board = new FastBoard;
    board->clear();
    GoTools::keepUntilExit(board); // a slot's board lives as long as the process
  }
  return board;
}

FastBoard* FastBoard::getBoardForThread()
{
  // Does not create a board: the slot stays null until slotBoard, initiateBoardForThread or
  // copyReferenceBoardForThread fills it.
  return allBoards[ThreadsManagement::getNumThread()];
}

FastBoard* FastBoard::copyReferenceBoardForThread()
{
  // The thread's board is overwritten with a full copy of the reference board on each call, so
  // initiateReferenceBoard must have run first.
  ZK_ASSERT_MSG(referenceBoard != nullptr, "no reference board: call FastBoard::initiateReferenceBoard first");
  FastBoard* board = slotBoard(ThreadsManagement::getNumThread());
  *board = *referenceBoard;
  return board;
}

void FastBoard::initiateBoardForThread(const Goban& goban)
{
  initiateFromGoban(*slotBoard(ThreadsManagement::getNumThread()), goban);
}

void FastBoard::initiateReferenceBoard(const Goban& goban)
{
  // The reference board is created once and reloaded from the Goban on every call.
  if (referenceBoard == nullptr) {
    referenceBoard = new FastBoard;
    referenceBoard->clear();
  }
  initiateFromGoban(*referenceBoard, goban);
}

void FastBoard::initiateFromGoban(FastBoard& board, const Goban& goban)
{
  {
    // The fast-board size is shared by all boards, so changing it is serialised with threadsMutex;
    // the position is then loaded outside the lock.
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    FBS_handler::changeSize(goban.heightOfGoban);
  }
  board.loadPosition(goban);
}

FastBoard* FastBoard::createFromGoban(const Goban& goban)
{
  // The caller owns the new board; loadPosition clears it before loading.
  FastBoard* board = new FastBoard;
  initiateFromGoban(*board, goban);
  return board;
}

// Each stone is played by its own colour in increasing Location order, captures and all.
void FastBoard::loadPosition(const Goban& goban)
{
  clear();
  const std::vector<int>& state = goban.gobanState;
  // Only cells present in both the Goban state and the fast board are read.
  const int n = (int)state.size() < FBS_handler::numberOfCells ? (int)state.size() : FBS_handler::numberOfCells;
  for (int i = 0; i < n; i++) {
    const int c = state[i];
    if (c != BLACK && c != WHITE)
      continue;
    const int side = c == BLACK ? 1 : 0;
    // When the colour changes, ko and last move are reset, so a stone of the other colour played
    // just before leaves no ko that could refuse this one.
    if (isBlackTurn != side) {
      koLocation = 0;
      isBlackTurn = side;
      lastPlayedMove = 0;
    }
    raiseStamps();
    if (color[i] == FB_EMPTY) {
      if (isOpponentEye4(getNeighborhood4(i), isBlackTurn))
        playSurroundedMove(i);
      else
        playMove(i);
    }
  }
  // The replay leaves its own turn, last move and ko behind; the Goban's values replace them.
  lastPlayedMove = goban.lastPlayedMove;
  isBlackTurn = goban.isBlacksTurn() ? 1 : 0;
  koLocation = goban.getKoLocation();
}

bool FastBoard::playOrPass(FastBoard& board, Location p)
{
  // A pass always succeeds; a stone fails on an occupied point or when the play returns nonzero.
  if (p == 0) {
    board.playPass();
    return true;
  }
  board.raiseStamps();
  if (board.color[p] != FB_EMPTY)
    return false;
  if (isOpponentEye4(board.getNeighborhood4(p), board.isBlackTurn))
    return board.playSurroundedMove(p) == 0;
  return board.playMove(p) == 0;
}

bool FastBoard::playOwnBoardForThread(Location p)
{
  const int numThread = ThreadsManagement::getNumThread();
  ZK_ASSERT(allBoards[numThread]);
  return playOrPass(*allBoards[numThread], p);
}

void FastBoard::replayMovesForThread(const std::vector<int>& moves)
{
  // Each replay starts from a fresh copy of the reference board; entry 0 of moves is skipped, and
  // refused moves are ignored.
  FastBoard* board = copyReferenceBoardForThread();
  for (size_t i = 1; i < moves.size(); i++)
    playOrPass(*board, moves[i]);
}

std::vector<unsigned> FastBoard::getGobanKey() const
{
  const int s = FBS_handler::size;
  const int w = FBS_handler::rowStride;
  const int points = s * s;
  // Each key word after word 0 holds 20 base-3 digits, one per point after the first. Example: 9x9
  // has 81 points, giving 81/20 + 1 = 5 words, word 0 plus four for the 80 remaining points; 5x5
  // gives 1 + 1 + 1 = 3.
  const int words = points / 20 + 1 + (points % 20 >= 2 ? 1 : 0);
  std::vector<unsigned> key(words, 0);
  const int first = w + 1;
  // Word 0 packs the size at multipliers 1 and 32, the ko point at 1024, white to move at 524288,
  // and the first point's colour at 1048576.
  unsigned word0 = s + 32u * s + 1024u * koLocation + (isBlackTurn ? 0u : 524288u);
  const int firstColor = convertColor[color[first]];
  if (firstColor != BORDER)
    word0 += 1048576u * firstColor;
  key[0] = word0;
  int index = 0; // points after the first, in row order
  for (int r = 0; r < s; r++)
    for (int c = 0; c < s; c++) {
      if (r == 0 && c == 0)
        continue;
      const int x = (r + 1) * w + c + 1;
      const unsigned digit = convertColor[color[x]];
      // A digit of 0 adds nothing, so such points skip the power computation.
      if (digit != 0) {
        unsigned power = 1;
        for (int k = index % 20; k > 0; k--)
          power *= 3;
        key[1 + index / 20] += digit * power;
      }
      index++;
    }
  return key;
}

void FastBoard::copyToGoban(Goban& goban) const
{
  ZK_ASSERT(goban.heightOfGoban == FBS_handler::size);
  // Each stone is replayed with a pass inserted whenever the wrong colour is to move; one more
  // pass afterwards matches the turn.
  goban.clearGoban();
  const int n = (int)goban.gobanState.size() < FBS_handler::numberOfCells ? (int)goban.gobanState.size()
                                                                           : FBS_handler::numberOfCells;
  for (int i = 0; i < n; i++) {
    const int c = color[i];
    if (c == FB_WHITE) {
      if (goban.isBlacksTurn())
        goban.playMoveOnGoban(0);
      goban.playMoveOnGoban(i);
    } else if (c == FB_BLACK) {
      if (!goban.isBlacksTurn())
        goban.playMoveOnGoban(0);
      goban.playMoveOnGoban(i);
    }
  }
  if (goban.isBlacksTurn() != (isBlackTurn == 1))
    goban.playMoveOnGoban(0);
  goban.lastPlayedMove = lastPlayedMove;
  // Only a positive ko point is copied; otherwise the Goban keeps whatever ko its replay left.
  if (koLocation > 0)
    goban.koLocation = koLocation;
  goban.gobanKeyUpdated = false; // the ko point was set without playing
}

void FastBoard::showBoard() const
{
  const int s = FBS_handler::size;
  const int w = FBS_handler::rowStride;
  Goban goban(s, s);
  copyToGoban(goban);
  // After the Goban picture come a grid of liberty counts and a grid of raw fast-board colours,
  // then the neighbourhood check.
  goban.textModeShowGoban();
  for (int r = 0; r < s; r++) {
    for (int c = 0; c < s; c++)
      GoTools::print("%i ", liberty((r + 1) * w + c + 1));
    GoTools::print("\n");
  }
  GoTools::print("\n");
  for (int r = 0; r < s; r++) {
    for (int c = 0; c < s; c++)
      GoTools::print("%i ", color[(r + 1) * w + c + 1]);
    GoTools::print("\n");
  }
  verifyNeighborhood();
}

} // namespace Zelk
