// AmafBatch (amafbatch_zk.h).
#include "tree/amafbatch_zk.h"

#include <algorithm>

#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

void AmafBatch::start(GobanNode* node)
{
  flush();
  target = node;
  const int cells = node ? node->nodeUrgency().size() : 0;
  if (cells > (int)counts.size()) {
    sums.assign(cells, 0.0f);
    counts.assign(cells, 0.0f);
    touched.assign((cells + 63) / 64, 0);
  }
}

void AmafBatch::add(int location, float value)
{
  ZK_ASSERT(location > 0 && location < (int)counts.size());
  touched[location >> 6] |= std::uint64_t(1) << (location & 63);
  sums[location] += value;
  counts[location] += 1.0f;
}

void AmafBatch::flush()
{
  if (target) {
    // In address order, one array after the other: each cache line is taken once per flush.
    // Counts before win sums: a reader between the loops finds rates too low, not too high.
    forEachTouched([&](int location) { target->addToValue(3 + location, counts[location]); });
    GobanUrgency& urgency = target->nodeUrgency();
    forEachTouched([&](int location) {
      if (sums[location] != 0.0f)
        urgency.add(location, sums[location]);
    });
  }
  forEachTouched([&](int location) {
    sums[location] = 0.0f;
    counts[location] = 0.0f;
  });
  std::fill(touched.begin(), touched.end(), 0);
  pending = 0;
}

int PathAmafBatches::numberOfSimulationOf(const GobanNode* node) { return node->numberOfSimulation(); }

void PathAmafBatches::flushDue(bool all)
{
  for (AmafBatch& batch : levels) {
    if (!batch.node() || batch.pendingSimulations() == 0)
      continue;
    const int period = std::clamp(batch.node()->numberOfSimulation() / periodDivisor, 1, 16);
    if (all || batch.pendingSimulations() >= period)
      batch.flush();
  }
}

void PathAmafBatches::stop()
{
  for (AmafBatch& batch : levels)
    batch.start(nullptr);
}

} // namespace Zelk
