// InnerMCGoPlayer: the master and slave job scheme (scheme 3). Worker 0 alone descends the tree and
// posts each path in a job slot; the slaves play the jobs out on their fast boards and back them
// up. A slot's state word is the only link between them: the master fills a free slot and
// publishes it as ready (release), a slave that sees it ready (acquire) takes it, and frees it
// after its back-up.
#include <atomic>
#include <mutex>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

// A slot in a per-worker row goes Free, Filling, Ready, Taken, then Free again; the shared row
// skips Filling.
constexpr int slotFree = 0;
constexpr int slotTaken = 1;
constexpr int slotReady = 2;
constexpr int slotFilling = 3;
constexpr int neverTaken = 1 << 30; // simulation numbers from here on are never taken
// A line is printed each time the shared scan count crosses a multiple of this many.
constexpr long long scansPerReport = 100000000;

// Every read and write of a state word goes through this atomic view, so master and slaves share
// plain int rows without a lock.
inline std::atomic_ref<int> stateOf(std::vector<int>& row, int slot) { return std::atomic_ref<int>(row[slot]); }

} // namespace

// A path that ended in two passes is scored and backed up here. Otherwise it is posted as a job,
// or, with every slot busy, the master plays it out itself. The worker lock and the path are
// released afterwards so the next descent starts empty.
void InnerMCGoPlayer::selfTrainOneGameNewMaster(int simulationNumber, const Goban& root, int t, GobanNode* rootNode)
{
  treeFirstPlayed[t][0] += 100;
  Goban& board = getThreadGoban(root);
  ZK_ASSERT_MSG(treeSelectorGlobal, "simulationMoveSelectorTmp");
  int passes = 0;
  // On false, the core has already unlocked worker t and cleared its path.
  if (!selfTrainOneGameNewMasterCore(treeSelectorGlobal, root, board, t, t, rootNode, passes, false))
    return;
  NodeSequence& path = currentSequences[t];
  std::vector<int>& moves = currentSequenceMoves[t];
  if (passes == 2)
    updateTreeWithScore(board.score(), root, path, moves, t);
  else if (!postJob(simulationNumber, path, moves))
    slaveOneOperation(root, path, moves, t, 0);
  unlockThread(t);
  path.clear();
  moves.clear();
}

// On true, the caller holds worker lock t; the tree lock, if taken, has been released. On false,
// both locks are released and the path is dropped.
bool InnerMCGoPlayer::selfTrainOneGameNewMasterCore(MoveSelectorGlobal* selector, const Goban& root, Goban& board,
                                                    int t, int, GobanNode* rootNode, int& passes, bool lockTree)
{
  lockThread(t);
  if (lockTree)
    this->lockTree();
  selfTrainOneGameNewInitiate(root, t);
  passes = 0;
  // The slave replays the moves on its own fast board.
  const int depth = descendNew(selector, board, t, rootNode, passes, false);
  treeSelector->clearForbiddenMoves();
  // Paths this long are dropped: 9x9 allows 140 moves, 19x19 allows 420.
  if (depth < board.heightOfGoban * board.widthOfGoban + 60) {
    if (lockTree)
      unlockTree();
    return true;
  }
  // fetch_add returns the count before the increment, so the 1st, 1001st and so on drops are
  // printed.
  if (nbDroppedMasterPaths.fetch_add(1) % 1000 == 0 && !dontDisplay)
    GoTools::print("EXIT !!! %i %i\n", depth, depth);
  currentSequences[t].clear();
  currentSequenceMoves[t].clear();
  if (lockTree)
    unlockTree();
  unlockThread(t);
  return false;
}

// Shared layout: one row of maxWorkers * perWorker slots, of which (nbWorkers-1) * perWorker are
// used. Per-worker layout: row r belongs to slave r, from 1 up. The search runs slot index outside
// and row inside, so equally full rows get jobs in turn. false means no free slot.
bool InnerMCGoPlayer::postJob(int simulationNumber, const NodeSequence& path, const std::vector<int>& pathMoves)
{
  const int nbWorkers = nbWorkersOfSearch;
  const bool common = currentStateStack.size() == 1;
  const int perWorker = int(common ? currentStateStack[0].size() / maxWorkers : currentStateStack[0].size());
  if (!common) {
    for (int i = 0; i < perWorker; i++)
      for (int r = 1; r < nbWorkers; r++) {
        std::atomic_ref<int> state = stateOf(currentStateStack[r], i);
        if (state.load(std::memory_order_acquire) != slotFree)
          continue;
        // The slot leaves Free before the copies start. The release store of Ready publishes the
        // path and moves to the slave's acquire load.
        state.store(slotFilling, std::memory_order_relaxed);
        currentOrderStack[r][i] = simulationNumber;
        // Storage index r * perWorker + i matches slot + t * perWorker on the slave side when r ==
        // t.
        stackSequences[r * perWorker + i] = path;
        stackSequenceMoves[r * perWorker + i] = pathMoves;
        state.store(slotReady, std::memory_order_release);
        return true;
      }
    return false;
  }
  const int slots = (nbWorkers - 1) * perWorker;
  for (int i = 0; i < slots; i++) {
    std::atomic_ref<int> state = stateOf(currentStateStack[0], i);
    if (state.load(std::memory_order_acquire) != slotFree)
      continue;
    // In the shared row, slot i's job sits at index i, matching job = slot on the slave side.
    currentOrderStack[0][i] = simulationNumber;
    stackSequences[i] = path;
    stackSequenceMoves[i] = pathMoves;
    state.store(slotReady, std::memory_order_release);
    return true;
  }
  return false;
}

// The slave loops on one job at a time, holding worker lock t only from taking a slot until it is
// freed. It ends on stopThinking or when getIndexSlave returns -1.
void InnerMCGoPlayer::selfTrainNewSlave(const Goban& root, int, double, int t)
{
  ZK_ASSERT_MSG(treeUpdatorGlobal, "treeUpdatorTmp");
  ZK_ASSERT_MSG(treeSelectorGlobal, "simulationMoveSelectorTmp");
  ZK_ASSERT_MSG(!treeUpdatorGlobal->getUseEndTerritories(), "!treeUpdatorTmp->getUseEndTerritories()");
  ZK_ASSERT_MSG(!treeUpdatorGlobal->getUseEyes(), "!treeUpdatorTmp->getUseEyes()");
  ZK_ASSERT_MSG(treeUpdatorGlobal->getAvoidAMAFPreventInTree(), "treeUpdatorTmp->getAvoidAMAFPreventInTree()");
  // Jobs of this search exist only once the master has prepared the root.
  for (int tries = 0; !searchStarted.load(std::memory_order_acquire); tries++) {
    if (stopThinking.load(std::memory_order_acquire))
      return;
    pauseWhileWaiting(tries);
  }
  const bool common = currentStateStack.size() == 1;
  const int perWorker = int(currentStateStack[0].size() / (common ? maxWorkers : 1));
  for (;;) {
    if (stopThinking.load(std::memory_order_acquire))
      return;
    lockThread(t);
    // Returns -1 on stop, -2 while every worker lock is wanted, otherwise a slot already marked
    // Taken.
    const int slot = getIndexSlave(t);
    if (slot == -1) {
      unlockThread(t);
      return;
    }
    if (slot == -2) {
      // Give way: every worker mutex is wanted (pruning, statistics display).
      unlockThread(t);
      for (int tries = 0; reducingTree.load(std::memory_order_acquire) ||
                          allThreadsWanted.load(std::memory_order_acquire) > 0;
           tries++) {
        if (stopThinking.load(std::memory_order_acquire))
          return;
        pauseWhileWaiting(tries);
      }
      continue;
    }
    const int job = common ? slot : slot + t * perWorker;
    slaveOneOperation(root, stackSequences[job], stackSequenceMoves[job], t, 0);
    // The slot is freed only after the back-up, so the master cannot overwrite a path while it is
    // still being played.
    removeIndexSlave(slot, t);
    unlockThread(t);
  }
}

// Spins until a job, a stop or a give-way request comes. In its own row, the slave takes the ready
// slot with the lowest simulation number: ready orders 7, 3 and 9 give the slot holding 3. In the
// shared row, it takes the first ready slot.
int InnerMCGoPlayer::getIndexSlave(int t)
{
  const bool common = currentStateStack.size() == 1;
  const int perWorker = int(currentStateStack[0].size() / (common ? maxWorkers : 1));
  // The modulo keeps the printed total within int range.
  const auto countScans = [&](int n) {
    const long long before = nbSlotScans.fetch_add(n, std::memory_order_relaxed);
    if ((before + n) / scansPerReport != before / scansPerReport)
      GoTools::print("getIndexSlaveCount %i (%i) %i\n", int((before + n) % 2147483647), t,
                     common ? 0 : int(stopThinking.load()));
  };
  for (int tries = 0;; tries++) {
    if (stopThinking.load(std::memory_order_acquire))
      return -1;
    if (reducingTree.load(std::memory_order_acquire) || allThreadsWanted.load(std::memory_order_acquire) > 0)
      return -2;
    if (!common) {
      std::vector<int>& states = currentStateStack[t];
      int best = -1, bestOrder = neverTaken;
      for (int i = 0; i < perWorker; i++)
        if (stateOf(states, i).load(std::memory_order_acquire) == slotReady && currentOrderStack[t][i] < bestOrder) {
          best = i;
          bestOrder = currentOrderStack[t][i];
        }
      countScans(perWorker);
      if (best >= 0) {
        // Only slave t takes jobs from row t: no other thread changes a ready slot of this row.
        stateOf(states, best).store(slotTaken, std::memory_order_relaxed);
        return best;
      }
    } else {
      countScans(1);
      // Several slaves scan the shared row, so moving a slot from Ready to Taken is done under
      // jobMutex to let only one of them win.
      std::lock_guard<std::mutex> lock(jobMutex);
      const int slots = (nbWorkersOfSearch - 1) * perWorker;
      for (int i = 0; i < slots; i++) {
        std::atomic_ref<int> state = stateOf(currentStateStack[0], i);
        if (state.load(std::memory_order_acquire) == slotReady) {
          state.store(slotTaken, std::memory_order_relaxed);
          return i;
        }
      }
    }
    pauseWhileWaiting(tries);
  }
}

// The release store of Free lets the master, whose acquire load sees Free, also see that the slave
// is done with that slot.
void InnerMCGoPlayer::removeIndexSlave(int slot, int t)
{
  const int index = slot;
  if (currentStateStack.size() == 1) {
    ZK_ASSERT_MSG(stateOf(currentStateStack[0], index).load() == slotTaken, "currentStateStack[0][index]==1");
    stateOf(currentStateStack[0], index).store(slotFree, std::memory_order_release);
    return;
  }
  const int multiThreadsIdentifier = t;
  ZK_ASSERT_MSG(stateOf(currentStateStack[multiThreadsIdentifier], index).load() == slotTaken,
                "currentStateStack[multiThreadsIdentifier][index]==1");
  stateOf(currentStateStack[t], index).store(slotFree, std::memory_order_release);
}

// Every slot of every row becomes Free, and the unstable-node list is cleared under its own mutex.
void InnerMCGoPlayer::resetJobSlots()
{
  for (std::vector<int>& row : currentStateStack)
    std::fill(row.begin(), row.end(), slotFree);
  std::lock_guard<std::mutex> lock(unstableNodesMutex);
  unstableNodes.clear();
}

} // namespace Zelk
