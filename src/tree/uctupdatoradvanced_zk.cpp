// UCTUpdatorAdvanced: back-up of a result to every ancestor in the graph.
#include "tree/uctupdatoradvanced_zk.h"

#include <cstdint>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

// --- VisitedNodes ------------------------------------------------------------------------------

void UCTUpdatorAdvanced::VisitedNodes::clear()
{
  // Leaves every slot in place and ends the set by moving to a new generation, so a clear takes
  // constant time however many nodes the last back-up entered.
  entries = 0;
  // When the stamp wraps to 0, slots written many generations ago could match again, so every slot
  // is reset to 0 and counting restarts at 1. Because generation never stays at 0, a slot stamped
  // 0 always reads as empty.
  if (++generation == 0) { // stamps wrapped: forget them for real
    for (Slot& slot : slots)
      slot.generation = 0;
    generation = 1;
  }
}

// Returns the node's own slot when it was entered in this generation, otherwise the first slot of
// another generation on its probe path, which is where insert puts it.
int UCTUpdatorAdvanced::VisitedNodes::slotOf(const GobanNode* node) const
{
  // The mask works only because the table size is a power of two: it starts at 1024 and grow
  // doubles it.
  const std::size_t mask = slots.size() - 1;
  // Shifts and mixes the address bits so that nodes at nearby addresses spread over the table
  // before the mask keeps the low bits.
  std::uint64_t h = std::uintptr_t(node) >> 4;
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  std::size_t i = (h ^ (h >> 29)) & mask;
  // Linear probing ends, because insert keeps the table at most half full, so a slot of another
  // generation always exists on the path.
  while (slots[i].generation == generation && slots[i].node != node)
    i = (i + 1) & mask;
  return int(i);
}

int UCTUpdatorAdvanced::VisitedNodes::count(const GobanNode* node) const
{
  // Before the first insert the table is empty and mask would be size 0 minus 1, so the lookup is
  // skipped.
  if (slots.empty())
    return 0;
  const Slot& slot = slots[slotOf(node)];
  return slot.generation == generation ? 1 : 0;
}

void UCTUpdatorAdvanced::VisitedNodes::insert(const GobanNode* node)
{
  // Grows before placing the node so the load stays at or below one half. For example, with 1024
  // slots the 512th entry fits (2 * 512 is not above 1024), but the 513th gives 1026 and doubles
  // the table to 2048.
  if (2 * (entries + 1) > int(slots.size()))
    grow();
  Slot& slot = slots[slotOf(node)];
  // Only a slot of another generation adds to entries, so entering a node twice does not raise the
  // count.
  if (slot.generation != generation)
    entries++;
  slot = {node, generation};
}

void UCTUpdatorAdvanced::VisitedNodes::grow()
{
  // Swaps the old table out so that slotOf below probes the new one.
  std::vector<Slot> old;
  old.swap(slots);
  // New slots are stamped 0, which never equals the current generation. The first growth gives
  // 1024 slots and each later one doubles the size.
  slots.assign(old.empty() ? 1024 : 2 * old.size(), Slot{nullptr, 0});
  // Only slots of the current generation are re-placed, so stale entries are dropped while
  // growing.
  for (const Slot& slot : old)
    if (slot.generation == generation)
      slots[slotOf(slot.node)] = slot;
}

// --- UCTUpdatorAdvanced ------------------------------------------------------------------------

UCTUpdatorAdvanced::UCTUpdatorAdvanced(int mode, int meanIndex, int varianceIndex)
    : meanIndex(meanIndex), varianceIndex(varianceIndex), mode(mode)
{
  ZK_ASSERT(mode==0 || mode==1);
}

void UCTUpdatorAdvanced::update(GoGameTree&, const NodeSequence& currentSequence, const Goban& goban, double score,
                                double komi)
{
  // Normalises the result to the range 0 to 1, which matches the scoreMax of 1.0 passed below.
  const double r = UCTUpdator::researchResult(mode, score, komi, goban.heightOfGoban, goban.widthOfGoban);
  // Only the last node is started from; every other node on the path is reached through the father
  // links of the walk.
  GobanNode* last = currentSequence[currentSequence.size() - 1];
  nodeValueInitiation(last);
  // The set is per thread and outlives the call, so repeated back-ups reuse its grown table
  // instead of allocating.
  thread_local VisitedNodes map;
  map.clear();
  // Node k of the walk raises steps to k + 1, so the 1000th node is still updated and then returns
  // without visiting its fathers: at most 1000 nodes gain the result.
  int steps = 1;
  meanAndVarianceUpdate(last, r, 1.0, steps, map);
}

void UCTUpdatorAdvanced::nodeValueInitiation(GobanNode* node) { sizeValueArray(node, 3); }

void UCTUpdatorAdvanced::meanAndVarianceUpdate(GobanNode* node, double score, double scoreMax, int& steps,
                                               VisitedNodes& map)
{
  UCTUpdator::checkResultRange(score, scoreMax);
  ZK_ASSERT(map.count(node)==0);
  // The node is entered before its fathers are walked, so a cycle of father links leads back to an
  // entered node and stops there.
  map.insert(node);
  node->addNumberOfSimulation(1);
  UCTUpdator::addResult(node, meanIndex, varianceIndex, UCTUpdator::sideToPlayValue(node, score, scoreMax));
  steps++;
  if (steps % 500 == 0)
    GoTools::print("%d", steps);
  if (steps > 1000) {
    GoTools::print("loop in the tree, update stopped!\n");
    return;
  }
  const int nbFathers = node->nbFathers();
  // The walk is depth-first recursion, so its depth is bounded by the 1000-step stop.
  for (int i = 0; i < nbFathers; i++) {
    GobanNode* father = node->fatherAt(i);
    // This is checked again at each father because an earlier father's walk may already have
    // reached it, and the recursive call asserts the node is new.
    if (map.count(father) == 0)
      meanAndVarianceUpdate(father, score, scoreMax, steps, map);
  }
}

} // namespace Zelk
