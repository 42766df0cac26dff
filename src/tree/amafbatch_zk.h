// AmafBatch: one worker's all-moves-as-first credits to one node (the root of a search or a busy
// node on the worker's path), summed privately and written into the node every few simulations,
// so that the workers do not take the busiest nodes' cache lines from each other at every
// back-up. Owned by the player, one per worker and path depth (PathAmafBatches).
// Threads: only its worker adds and flushes; the player flushes it while that worker is stopped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Zelk {

class GobanNode;

class AmafBatch
{
public:
  // --- queries -------------------------------------------------------------------------------

  // The node whose credits are collected; null when none.
  GobanNode* node() const { return target; }
  // Back-ups collected since the last flush.
  int pendingSimulations() const { return pending; }

  // --- changes -------------------------------------------------------------------------------

  // Flushes what is pending, then collects for node (null: for none); sized for node's cells
  // here, so that adding allocates nothing.
  void start(GobanNode* node);
  // A credit of value to location's win sum and one to its count (0 < location < cells of the
  // node's urgency array at start).
  void add(int location, float value);
  // Counts one back-up whose credits went here.
  void noteSimulation() { pending++; }
  // Adds the collected sums and counts to the node's cells (atomic additions) and empties the
  // batch; the node stays the target.
  void flush();

private:
  // Calls f(location) for every location with a credit, in increasing order.
  template <class F>
  void forEachTouched(F f) const
  {
    for (int w = 0; w < (int)touched.size(); w++)
      for (std::uint64_t bits = touched[w]; bits; bits &= bits - 1)
        f(w * 64 + __builtin_ctzll(bits));
  }

  GobanNode* target = nullptr;  // node credited at flush
  std::vector<float> sums;      // per location: win credits collected
  std::vector<float> counts;    // per location: count credits collected
  std::vector<std::uint64_t> touched; // bit per location: has a credit since the last flush
  int pending = 0;              // back-ups since the last flush
};

// A worker's batches for the first nodes of its paths: entry i collects for the node at depth i.
struct PathAmafBatches
{
  static constexpr int depth = 16;
  // A flush is due every visits/periodDivisor back-ups of the node (1 to 16): a worker holds back
  // at most a 64th of a node's credits.
  static constexpr int periodDivisor = 64;
  // Back-ups a node below the root needs before a batch collects for it: its flush period is
  // then at least two back-ups.
  static constexpr int minimumSimulations = 2 * periodDivisor;
  std::array<AmafBatch, depth> levels;

  // Collects for the path's nodes (path[0] always, deeper nodes once they are visited enough; the
  // last node takes no credit). A level whose node changed is flushed and restarted; a level with
  // no node to collect for keeps what it holds.
  template <class Path>
  void follow(const Path& path)
  {
    const int last = path.size() - 1;
    for (int i = 0; i < depth && i < last; i++) {
      auto* node = path[i];
      if (levels[i].node() == node || (i > 0 && numberOfSimulationOf(node) < minimumSimulations))
        continue;
      levels[i].start(node);
    }
  }
  // Flushes each level that holds at least its period of back-ups, every level when all is true.
  void flushDue(bool all);
  // Flushes every level and collects for no node.
  void stop();

private:
  static int numberOfSimulationOf(const GobanNode* node);
};

} // namespace Zelk
