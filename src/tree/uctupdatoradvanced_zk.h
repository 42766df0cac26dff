// UCTUpdatorAdvanced: the win-rate back-up through the transposition graph: one result reaches
// the path's last node and every ancestor found through father links, each exactly once,
// whatever the number of move orders that lead to it. A runaway walk stops after 1000 visits.
// Ownership: settings only; the visited set of a back-up is the calling thread's scratch, reused.
// Threads: walks father lists, which must not grow meanwhile: back-ups run one at a time with no
// node being linked (the classic scheme's tree lock); cells change by atomic operations.
#pragma once

#include <vector>

#include "tree/treeupdator_zk.h"

namespace Zelk {

class UCTUpdatorAdvanced : public TreeUpdator
{
public:
  // The nodes one back-up has reached: an open-addressing set cleared in constant time, so that
  // a back-up allocates nothing once the set has grown to the walks it meets.
  class VisitedNodes
  {
  public:
    // Forgets every node.
    void clear();
    // 1 when node was entered since the last clear, else 0.
    int count(const GobanNode* node) const;
    // Enters node (which must not be entered yet).
    void insert(const GobanNode* node);

  private:
    struct Slot
    {
      const GobanNode* node;   // entered node; valid only when generation matches
      unsigned int generation; // clear count at which the slot was written
    };
    int slotOf(const GobanNode* node) const; // the node's slot, or the empty slot where it would go
    void grow();
    std::vector<Slot> slots;      // power-of-two table, empty until the first insert
    unsigned int generation = 1;  // slots of other generations are empty
    int entries = 0;              // nodes entered in this generation
  };

  // Stores the settings; asserts mode 0 or 1 ("mode==0 || mode==1").
  UCTUpdatorAdvanced(int mode, int meanIndex, int varianceIndex);
  UCTUpdatorAdvanced* clone() const override { return new UCTUpdatorAdvanced(*this); }

  // r by the research normalisation; sizes the last node; then, with an empty visited set and a
  // step counter of 1, meanAndVarianceUpdate(last node, r, 1, steps, map). The path's other nodes
  // are reached through father links only.
  void update(GoGameTree& tree, const NodeSequence& currentSequence, const Goban& goban, double score,
              double komi) override;
  // Three value cells (kept cells copied, larger arrays cut down).
  void nodeValueInitiation(GobanNode* node) override;
  // Requires 0 <= score <= scoreMax and node not in map ("map.count(node)==0"). Enters node, adds
  // the side-to-play value and its square, counts the simulation; raises steps (printing it with
  // "%d" at each multiple of 500); above 1000 steps prints "loop in the tree, update stopped!\n"
  // and returns; otherwise visits, in list order, each father not yet in map.
  void meanAndVarianceUpdate(GobanNode* node, double score, double scoreMax, int& steps, VisitedNodes& map);

  int meanIndex;     // value cell of the result sum
  int varianceIndex; // value cell of the square sum
  int mode;          // 0: linear result, 1: win or loss against komi
};

} // namespace Zelk
