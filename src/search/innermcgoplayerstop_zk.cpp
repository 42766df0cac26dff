// InnerMCGoPlayer: the stop rules of a search and the tree-size limits.
#include <chrono>

#include "foundations/gotools_zk.h"
#include "players/playersettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelkserver_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

// Decides whether the search loop stops now. A negative totalSimulations means a time-driven
// search: progress f is elapsed/budget and the limits compare seconds. Otherwise f is
// simulations/totalSimulations and the limits compare simulation counts. Passing the wall-clock
// deadline stops the search before anything else is looked at.
bool InnerMCGoPlayer::earlyCut(CPUTimer& searchStopwatch, double budget, int simulations, int totalSimulations)
{
  if (std::chrono::steady_clock::now() >= wallDeadline)
    return true;
  GobanNode* root = playerTree.rootNode();
  const double elapsed = searchStopwatch.getTime();
  bool decided = false, soft = false, hard = false;
  int max1 = 0, max2 = 0, sum = 0;
  double h = 0, q = 0;
  // Child statistics are gathered only once the root has gained at least PlayerSettings::earlyCut
  // simulations since the search began. Before that, or when the setting is 0 or negative,
  // decided, soft and hard stay false and only the plain budget rules apply.
  if (root && PlayerSettings::earlyCut > 0 &&
      root->numberOfSimulation() - rootSimulationsAtStart >= PlayerSettings::earlyCut) {
    const double f = totalSimulations < 0 ? elapsed / budget : double(simulations) / totalSimulations;
    const int nbChildren = root->childNode().size();
    // A single pass keeps the two largest child visit counts and their sum. If two children tie
    // for the top, max1 and max2 hold the same count.
    for (int i = 0; i < nbChildren; i++) {
      const int n = root->childNode()[i]->numberOfSimulation();
      if (n > max1) {
        max2 = max1;
        max1 = n;
      } else if (n > max2) {
        max2 = n;
      }
      sum += n;
    }
    // h is the best child's share of all child visits and q is its lead over the runner-up; the +1
    // keeps both finite on an unvisited root. Example: max1 800, max2 100 and sum 1000 give h ≈
    // 0.799 and q ≈ 7.92.
    h = double(max1) / (sum + 1);
    q = double(max1) / (max2 + 1);
    const double m = SearchSettings::earlyCutRatioFirstMove;
    const double o = SearchSettings::earlyCutRatioVSSecondMove;
    soft = h > m && q > o;
    // hard adds two conditions to soft: h must be above the midpoint between m and 1, and q above
    // three times o. Example: with m 0.5 and o 2, hard needs h > 0.75 and q > 6.
    hard = soft && h > (1 + m) / 2 && q > 3 * o;
    // The remaining fraction (1-f), times the visit total extrapolated from progress f, with a 5%
    // margin, bounds what the runner-up could still gain. Example: f 0.8, sum 1000 and start 0
    // give 0.2*1250*1.05 = 262.5, so a gap of 263 decides.
    decided = (max1 - max2) > (1 - f) * ((sum - rootSimulationsAtStart) / f) * 1.05;
  }
  if (totalSimulations < 0) {
    if (elapsed > budget)
      return true;
    // decided stops at any time. soft stops once half the budget has passed, and hard once a
    // quarter has passed.
    if (decided || (soft && elapsed > budget / 2) || (hard && elapsed > budget / 4)) {
      if (!dontDisplay)
        GoTools::print("earlyCut : max1 %i; max2 %i; sum %i  max1/sum %f ; max1/max2 %f (hard %i)\n", max1, max2, sum,
                       h, q, hard ? 1 : 0);
      return true;
    }
    return false;
  }
  // These are the same rules counted in simulations, and the halves and quarters use integer
  // division. The plain limit fires only once simulations exceeds totalSimulations.
  return simulations > totalSimulations || decided || (soft && simulations > totalSimulations / 2) ||
         (hard && simulations > totalSimulations / 4);
}

void InnerMCGoPlayer::addTimeStatistics(const CPUTimer& searchStopwatch, double budget, int simulations,
                                        int totalSimulations)
{
  timeUsedTotal += searchStopwatch.getTime();
  simulationsTotal += simulations;
  nbMovesCounted += 1;
  timeBudgetTotal += budget;
  nbTotalSimulationsSum += totalSimulations;
  // The other fields accumulate over moves, while stopSimulationNumber keeps only the last move's
  // count.
  stopSimulationNumber = simulations;
}

// Returns true only in node-count mode once limitTreeSize is reached, which ends the search loop.
// In memory mode it only prunes and never stops the search. A positive collector limit prunes
// before the hard limit is tested.
bool InnerMCGoPlayer::checkTreeSizeLimit(int simulations)
{
  if (SearchSettings::limitMemoryUsed <= 0) {
    if (SearchSettings::collectorLimitTreeSize > 0 && playerTree.size() >= SearchSettings::collectorLimitTreeSize)
      reduceTree();
    if (playerTree.size() >= SearchSettings::limitTreeSize) {
      GoTools::print("tree size limit reached. no more training.\n");
      return true;
    }
    return false;
  }
  // Memory is sampled only when simulations is a multiple of 10000.
  if (simulations % 10000 != 0)
    return false;
  const double memory = GoTools::memoryUsed();
  const double grown = GoTools::memoryUsedSinceStart();
  const int nodes = playerTree.size();
  if (grown > 10 && memory > SearchSettings::limitMemoryUsed && nodes > 10000) {
    // The per-node estimate and the trigger size are fixed the first time the limit is crossed at
    // a given board height. After that, every time the tree regrows to that node count it is
    // pruned again.
    if (memoryLimitBoardSize != GobanNode::height) {
      memoryPerNode = grown / (nodes + 1);
      memoryLimitBoardSize = GobanNode::height;
      memoryLimitTreeSize = nodes;
    }
    if (nodes >= memoryLimitTreeSize)
      reduceTree();
  }
  return false;
}

// Keeps about seven eighths of the nodes plus 100 as the argument to cutTree. Example: 80000 nodes
// give 70100.
void InnerMCGoPlayer::reduceTree()
{
  // One pruning at a time: two threads taking the worker mutexes at once would each hold some.
  std::unique_lock<std::mutex> exclusive(pruningMutex, std::try_to_lock);
  // A thread that finds a pruning already running returns without pruning.
  if (!exclusive.owns_lock())
    return;
  reducingTree.store(true, std::memory_order_release);
  // All worker mutexes are taken before the tree mutex, and they are released in the reverse
  // order.
  lockAllThreads();
  lockTree();
  const unsigned count = (unsigned)playerTree.size();
  playerTree.cutTree(int(count * 7u / 8u + 100u));
  // Remote expansions keep the paths of their positions: they would name freed nodes.
  if (server && serverType == 1)
    server->clearJobs();
  // In schemes 3 and 4, the per-thread state rows are zeroed and the unstable-node list is emptied
  // together with the cut.
  if (SearchSettings::useNewTrainOneGame > 2) {
    for (std::vector<int>& row : currentStateStack)
      std::fill(row.begin(), row.end(), 0);
    std::lock_guard<std::mutex> lock(unstableNodesMutex);
    unstableNodes.clear();
  }
  unlockTree();
  unlockAllThreads();
  reducingTree.store(false, std::memory_order_release);
}

void InnerMCGoPlayer::setMaxTreeSize(int n)
{
  // Requests above 4000000 nodes are refused with a message and leave the limit unchanged. No
  // lower bound is checked.
  if (n > 4000000) {
    GoTools::print("Tree Size too big. Failed.\n");
    return;
  }
  SearchSettings::limitTreeSize = n;
}

// This is the same test that ends the search in checkTreeSizeLimit's node-count mode.
bool InnerMCGoPlayer::isTreeFull() const { return playerTree.size() >= SearchSettings::limitTreeSize; }

} // namespace Zelk
