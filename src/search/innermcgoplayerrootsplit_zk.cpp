// InnerMCGoPlayer: the split of the root children among the workers of a cluster (type 2) inside
// the synchronous scheme, the dispatch after each synchronous simulation, and the table of
// positions whose value a worker computed.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelkserver_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// A report carries its mean as the integer v, and the mean is v / 2^30. storeType2Report refuses
// any v above 2^30, so every stored mean lies in [0, 1].
constexpr double type2Scale = 1073741824.0; // 2^30: a type-2 mean travels as mean x 2^30
// When treatInitializationOfServerType2 gets a time below 5.0 it returns right after clearing
// firstSimulatedMoves. No job is sent, and no move is forbidden later.
constexpr double minimumSplitTime = 5.0;    // seconds below which a search keeps its root to itself

} // namespace

// Each call counts once, and the check runs once calls reaches 10000. misses + reads counts the
// actual polls. With 700 misses and 300 reads, all is 1000. 700 is neither above 750 nor below
// 666, so the period stays as it is. The period moves by one step at most per check and stays in
// 1..30. The counters are reset, so the next caller sees calls == 0, which is a multiple of any
// period.
void InnerMCGoPlayer::ClusterCounters::adaptPeriod(int& period, long long& calls, long long& misses, long long& reads)
{
  if (++calls < 10000)
    return;
  const long long m = misses, all = misses + reads;
  if (m > 3 * all / 4)
    period++;
  else if (m < 2 * all / 3)
    period--;
  period = std::clamp(period, 1, 30);
  calls = misses = reads = 0;
}

// The list is cleared first so that a search too short to split leaves nothing for
// forbidMovesInComputation to forbid.
void InnerMCGoPlayer::treatInitializationOfServerType2(const Goban& goban, int nbSimulations, double time)
{
  firstSimulatedMoves.clear();
  if (time < minimumSplitTime)
    return;
  ZK_ASSERT(server);
  server->clearJobs();
  CPUTimer stopwatch;
  if (nbSimulations > 0) {
    // Each pass plays one self-training game before any test, so at least one game is played. With
    // nbTotalSimulations = 1000, the limit is 1000 / 10 = 100 >= k. Games k = 1..101 are played,
    // and the loop stops after game 101 (when nbSimulations is above 101). A negative
    // nbTotalSimulations switches to a 5-second CPU limit instead. nbSimulations also caps the
    // number of games.
    for (int k = 1;; k++) {
      selfTrainOneGame(goban, 0);
      const bool goOn = nbTotalSimulations >= 0 ? nbTotalSimulations / 10 >= k : stopwatch.getTime() <= 5.0;
      if (!goOn)
        break;
      if (playerTree.size() >= SearchSettings::limitTreeSize) {
        GoTools::print("tree size limit reached. no more training.\n");
        // Returning here dispatches no job, so firstSimulatedMoves stays empty.
        return;
      }
      if (k + 1 > nbSimulations)
        break;
    }
  }

  MachinesPool* pool = server->getMachinesPool();
  const int machines = pool->getNbMachinesAlive();
  GoTools::print("After the initialization, the preferedMoves are (to %i machines)\n", machines);
  // At least one sequence is shown even when no machine is alive, before the early return below.
  showPreferedSequences(goban, std::max(machines, 1));
  GoTools::print("\n");
  if (machines == 0)
    return;
  GobanNode* root = playerTree.findNode(goban);
  ZK_ASSERT_MSG(root, "node");
  // The tree selector returns at most one preferred move per live machine. Each move is one root
  // child handed to one worker.
  const std::vector<int> moves = treeSelector->preferedMoves(root, goban, machines, nullptr);
  ZK_ASSERT(static_cast<int>(moves.size()) <= machines);
  GoTools::print("in computation:\n");
  // A job is a 2-byte message type followed by the encoded key of the position after the move. The
  // buffer is sized for the largest key.
  std::vector<unsigned char> job(2 + encodedGobanKeySize(maxGobanKeyWords));
  for (int move : moves) {
    Goban next(goban);
    next.isGobanKeyMaintained = true;
    next.playMoveOnGoban(move);
    const std::vector<std::uint32_t>& key = next.getGobanKey();
    if (pool->isGobanInComputation(key))
      continue; // two preferred moves cannot lead to one position, but a pass may repeat the root's
    int machine = -1;
    const sockaddr_in address = pool->addJob(key, 0, &machine);
    // A negative machine means the pool found no worker for the job. The remaining moves are not
    // dispatched.
    if (machine < 0)
      break;
    writeShortToMessage(1, job.data());
    const int size = 2 + encodeGobanKey(key, job.data() + 2);
    goban.textModeShowPosition(move);
    GoTools::print(" ");
    server->sendMsg(reinterpret_cast<const char*>(job.data()), size, address, true);
    // Only moves that were actually sent are recorded. These are the moves forbidden locally and
    // the moves reported at the end.
    firstSimulatedMoves.push_back(move);
  }
  GoTools::print("\n\n");
}

// A 2-byte zero message goes to every live machine. The summary then shows, for each dispatched
// move, one minus the child's mean and its visits. A child with no visits shows 0.5, and a child
// with fewer than 2 values is skipped.
void InnerMCGoPlayer::treateEndOfServerType2()
{
  ZK_ASSERT(server);
  const unsigned char stop[2] = {0, 0};
  const MachinesPool* pool = server->getMachinesPool();
  for (int i = 0; i < static_cast<int>(pool->getMachines().size()); i++)
    if (pool->isAlive(i))
      server->sendMsg(reinterpret_cast<const char*>(stop), 2, pool->getMachines()[i], true);
  GoTools::print("Computed :\n");
  const GobanNode* root = playerTree.rootNode();
  if (root) {
    const Goban position(root->gobanKey());
    for (int move : firstSimulatedMoves) {
      const GobanNode* node = root->childOfMove(move);
      if (!node || node->nodeValue().size() < 2)
        continue;
      const int visits = node->numberOfSimulation();
      const double mean = visits > 0 ? node->valueAt(1) / double(visits) : 0.5;
      position.textModeShowPosition(move);
      GoTools::print(":%f/%i ", 1.0 - mean, visits);
    }
  }
  GoTools::print("\n\n");
}

void InnerMCGoPlayer::forbidMovesInComputation()
{
  // The list is rebuilt on each call, and each move is forbidden once even if firstSimulatedMoves
  // repeats it. allowMovesInComputation removes exactly this list, so the two calls must run in
  // that order.
  clusterRootMoves.clear();
  for (int move : firstSimulatedMoves)
    if (std::find(clusterRootMoves.begin(), clusterRootMoves.end(), move) == clusterRootMoves.end()) {
      treeSelector->addForbiddenMove(move);
      clusterRootMoves.push_back(move);
    }
}

void InnerMCGoPlayer::allowMovesInComputation()
{
  for (int move : clusterRootMoves)
    treeSelector->removeForbiddenMove(move);
}

void InnerMCGoPlayer::treatComingMessagesOfType2()
{
  ClusterCounters& c = clusterCounters;
  CPUTimer stopwatch;
  ClusterCounters::adaptPeriod(c.periodType2, c.callsType2, c.missesType2, c.readsType2);
  // A poll happens only when callsType2 is a multiple of the period. Right after adaptPeriod
  // resets the counter, a poll always happens. No message, a message of another type, or an empty
  // key each count as a miss, and the misses feed the next adaptation.
  if (c.callsType2 % c.periodType2 == 0) {
    const bool result = server->listenAndGetMessage() && server->getLastMessageType() == 2 &&
                        !server->getLastGobanKey().empty();
    if (!result) {
      c.missesType2++;
      if (++c.totalMissesType2 % 100000 == 0)
        GoTools::print("miss messages : %lli\n", c.totalMissesType2);
    } else {
      c.readsType2++;
      const GobanKey& key = server->getLastGobanKey();
      // A report counts only from the worker that holds the position's job.
      if (server->getMachinesPool()->isGobanInComputation(key) && server->lastSenderHoldsJob(key))
        storeType2Report(key, reinterpret_cast<const unsigned char*>(server->getLastMessage()),
                         server->getLastMessageSize());
    }
  }
  c.timeType2 += stopwatch.getTime();
  if (++c.networkCalls % 30000 == 0) // type 2 has no type-1 dispatch to count
    GoTools::print("timeTreatComingMessages %g\n", c.timeType2);
}

// A report of n = 1000 and v = 2^29 gives a mean of 0.5. The stored sum is 500, in value slots 1
// and 2, and the visit count is set to 1000. The worker's totals replace the node's counts; they
// are not added to them.
void InnerMCGoPlayer::storeType2Report(const std::vector<unsigned>& key, const unsigned char* payload, int size)
{
  GobanNode* node = playerTree.findNodeByKey(key);
  if (!node) {
    GoTools::print("A node being computed is no more here !! \n");
    return;
  }
  if (size != 8) {
    // A worker holds its root move for the whole search: its refused reports are counted.
    server->refuseLastMessage("type-2 report whose size is not 8 bytes");
    return;
  }
  const std::uint32_t n = readIntFromMessage(payload);
  const std::uint32_t v = readIntFromMessage(payload + 4);
  if (n > static_cast<std::uint32_t>(INT_MAX) || v > static_cast<std::uint32_t>(type2Scale)) {
    server->refuseLastMessage("type-2 report of more simulations than an int holds or a mean above 1");
    return;
  }
  // The report needs at least three value slots. If initiation cannot provide them, the report is
  // dropped without being refused.
  if (node->nodeValue().size() < 3)
    initiateNodeValues(node);
  if (node->nodeValue().size() < 3)
    return;
  const float sum = static_cast<float>(v / type2Scale * n);
  node->setNumberOfSimulation(static_cast<int>(n));
  node->setValueAt(1, sum);
  node->setValueAt(2, sum);
}

void InnerMCGoPlayer::treatNetwork(int t, const NodeSequence& sequence, const std::vector<int>& moves, double score,
                                   double komi)
{
  // Type 2 only polls for reports. The other types first ignore paths shorter than two nodes, then
  // either use the simple path or send new computations and read replies, timing the two steps
  // separately.
  if (serverType == 2) {
    treatComingMessagesOfType2();
    return;
  }
  if (sequence.size() < 2)
    return;
  ClusterCounters& c = clusterCounters;
  if (simpleServerVersion1) {
    treatNetworkSimple(sequence);
    return;
  }
  CPUTimer sending;
  treatNewComputations(t, sequence, moves, score, komi);
  c.timeSending += sending.getTime();
  CPUTimer reading;
  treatComingMessages();
  c.timeReading += reading.getTime();
  if (++c.networkCalls % 30000 == 0)
    GoTools::print("timeNewComputations %g, timeTreatComingMessages %g\n", c.timeSending, c.timeReading);
}

bool InnerMCGoPlayer::takeAlreadyComputedGoban(const std::vector<unsigned>& key, double& value)
{
  // The mutex guards the map and its count. A found value is erased, so each computed position is
  // used once. When the key is absent, value is left untouched and the result is false.
  std::lock_guard<std::mutex> lock(computedGobansMutex);
  auto found = alreadyComputedGobans.find(key);
  if (found == alreadyComputedGobans.end())
    return false;
  value = found->second;
  alreadyComputedGobans.erase(found);
  nbAlreadyComputedGobans--;
  const long long used = ++clusterCounters.usedComputed;
  if (used % 1000 == 0)
    GoTools::print("usedAlreadyComputedGobans %lli (nbAlreadyComputedGobans %i)\n", used, nbAlreadyComputedGobans);
  return true;
}

} // namespace Zelk
