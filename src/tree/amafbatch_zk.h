// AmafBatch: one worker's all-moves-as-first credits to one node (the root of a search), summed
// privately and written into the node every few simulations, so that the workers do not take the
// root's cache lines from each other at every back-up. Owned by the player, one per worker.
// Threads: only its worker adds and flushes; the player flushes it while that worker is stopped.
#pragma once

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
  GobanNode* target = nullptr;  // node credited at flush
  std::vector<float> sums;      // per location: win credits collected
  std::vector<float> counts;    // per location: count credits collected
  std::vector<int> touched;     // locations with a credit, each once
  int pending = 0;              // back-ups since the last flush
};

} // namespace Zelk
