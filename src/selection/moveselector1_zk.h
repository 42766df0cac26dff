#pragma once
// MoveSelector1: the configurable tree selector of the research players. In each node one of
// eighteen bandit formulas rewrites the children's urgencies when the node is not up to date,
// then one of six selection methods picks a location; new nodes get first-play urgencies from
// the ancestor, near, opening or block schemes.
// Owned by its player (a clone); all workers of a search share it. Settings are read-only during
// a search; the meta-bandit's choice is kept per registry slot and the root's side to move in an
// atomic, so nothing one thread writes is read by another in another node. A choice in a node
// runs while the caller serialises work in that node (the tree lock of the classic scheme).

#include <array>
#include <atomic>
#include <vector>

#include "selection/moveselector_zk.h"

namespace Zelk {

class MoveSelector1 : public MoveSelector
{
public:
  static constexpr int nbThreadSlots = 9;  // slots of the thread registry
  static constexpr int nbFormulas = 18;    // urgency formulas 0..17
  static constexpr int nbMethods = 6;      // selection methods 0..5 (1 does not exist)

  // --- construction --------------------------------------------------------------------------

  // Stores the arguments (see the data section); openingMode 0, openingMoveNumber 10, the other
  // settings at their "off" values, no meta-bandit choice in any slot.
  MoveSelector1(int updateFormula, int urgencySelectorMode, double formulaConstant, int randomThreshold, double p1,
                double p2, double firstPlayUrgency, double reservedCoefficient, double auxiliaryParameter);
  // Every setting and the root's side copied; no meta-bandit choice (they name the other's nodes).
  MoveSelector1(const MoveSelector1& other);
  ~MoveSelector1() override;

  // For the player builder at start-up: why an instance with these settings cannot search, or
  // null. Refused: selection method 1 or a method outside 0..5 (no location would come back),
  // p1 or alphaSqrt below 0 (confidence terms go negative and end the process), and formulas 6, 7
  // and 9 unless updatorKeepsResearchSlots (they read value cells 3 and 4 that only the research
  // back-ups keep).
  static const char* configurationError(int updateFormula, int urgencySelectorMode, double p1, double alphaSqrt,
                                        bool updatorKeepsResearchSlots);

  // --- setters (main thread, before a search) ------------------------------------------------

  void setNearMode(int mode, int size)
  {
    nearMode = mode;
    sizeNear = size;
  }
  void setNearMode2(int mode) { nearMode2 = mode; }
  void setAlphaSqrt(double value) { alphaSqrt = value; }
  void setFirstPlayUrgencyByGrandFather(int distance) { firstPlayUrgencyByGrandFather = distance; }
  void setRelativeDepthMax(int depth) { relativeDepthMax = depth; }

  // --- MoveSelector --------------------------------------------------------------------------

  // The location to follow at node (depth: moves already chosen in this descent, 0 at the root):
  // the playout policy's move while the node has fewer than randomThreshold simulations, else
  // the node's urgencies (recomputed when not up to date) read by the selection method; -1 for a
  // method outside 0..5.
  Location selectOneMove(GobanNode* node, const Goban& goban, int depth) override;
  // Urgency of location := 0.
  void resetUrgencyOfUselessMove(GobanNode* node, const Location& location) override;
  // Urgency of location := the calling thread's default urgency (firstPlayUrgency after this
  // selector's node initialisation).
  void resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location) override;
  // First urgencies of node in goban's position by the ancestor, near or opening scheme; the pass
  // urgency; the up-to-date flag cleared. The node's urgency array is sized.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban) override;
  // The form the player calls: the opening range, the block modes or the two-argument form, then
  // pass urgency 0.3. currentSequence is the path from the root to the node's father.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& currentSequence) override;
  // Formula 0: the urgency of each path move becomes exp(-v) + 1/n of the child reached; other
  // formulas: the up-to-date flag of every path node is cleared.
  void updateUrgencyAlongSequence(const NodeSequence& currentSequence) override;
  MoveSelector* clone() const override;
  // The node's urgency of location (a location beyond the array ends the process).
  double valueOfLocation(const GobanNode* node, Location location) const override;
  // The node's child moves by decreasing visits (a later child before earlier equal ones), at
  // most number; preferedChilds (when given) receives the children in the same order.
  std::vector<int> preferedMoves(GobanNode* node, const Goban& goban, int number,
                                 std::vector<GobanNode*>* preferedChilds) override;

  // --- urgency formulas (moveselector1formulas_zk.cpp, moveselector1mixes_zk.cpp) -------------

  // Calls formula updateFormula; a number outside 0..17 changes nothing.
  void updateUrgency(GobanNode* node, const Goban& goban, int depth);
  // Each writes the urgency of every child's move from the child's statistics and sets the
  // node's up-to-date flag (formula 14 leaves it clear). A child without simulations keeps its
  // urgency, except in formulas 4, 7, 15, 16 and 17, which give it 0.
  void updateUrgencyFormula0(GobanNode* node);  // exp(-s0) + 1/n
  void updateUrgencyFormula1(GobanNode* node);  // formulaConstant + 1/n - s0
  void updateUrgencyFormula2(GobanNode* node);  // formulaConstant + p1 sqrt(ln N / n) - s0
  void updateUrgencyFormula3(GobanNode* node);  // second moment in the UCB term
  void updateUrgencyFormula4(GobanNode* node);  // UCB1-Tuned
  void updateUrgencyFormula5(GobanNode* node);  // UCB1
  void updateUrgencyFormula6(GobanNode* node);  // UCB1-Tuned on the weighted mean and variance (s3, s4)
  void updateUrgencyFormula7(GobanNode* node);  // discounted sums over the discounted count (s3)
  void updateUrgencyFormula8(GobanNode* node, int depth); // UCB1-Tuned with depth-dependent roots
  void updateUrgencyFormula9(GobanNode* node);  // UCB1-Tuned on the smoothed mean (s3)
  void updateUrgencyFormula10(GobanNode* node); // UCB1-Tuned with N^auxiliaryParameter for ln N
  void updateUrgencyFormula11(GobanNode* node); // UCB1-Tuned with the power alphaSqrt
  void updateUrgencyFormula12(GobanNode* node, const Goban& goban); // mix with the eight neighbours
  void updateUrgencyFormula13(GobanNode* node, const Goban& goban); // mix with the grandfather's child
  void updateUrgencyFormula14(GobanNode* node, const Goban& goban); // mix with the last move's proximity
  void updateUrgencyFormula15(GobanNode* node, const Goban& goban); // UCB with shifted log and count
  void updateUrgencyFormula16(GobanNode* node); // UCB-V
  void updateUrgencyFormula17(GobanNode* node, const Goban& goban); // meta-bandit choice

  // --- selection methods (moveselector1methods_zk.cpp) --------------------------------------

  // Each scans the board points in row order, skipping forbidden moves; PASSMOVE when passing wins.
  // 0: first maximum, unexplored moves tested lazily, under formula 17 the meta-bandit's choice
  // (tested the same way).
  Location urgencySelectorMethod0(GobanNode* node, const Goban& goban);
  // Does not exist: ends the process.
  Location urgencySelectorMethod1(GobanNode* node, const Goban& goban);
  // A random location among those within 1e-5 of the last strict maximum.
  Location urgencySelectorMethod2(GobanNode* node, const Goban& goban);
  // The maximum; near-ties to the point nearer the centre (3), the last move (4), farther from
  // the centre (5).
  Location urgencySelectorMethod3(GobanNode* node, const Goban& goban);
  Location urgencySelectorMethod4(GobanNode* node, const Goban& goban);
  Location urgencySelectorMethod5(GobanNode* node, const Goban& goban);

  // --- state shared with the formulas ---------------------------------------------------------

  // The calling thread's meta-bandit choice in node: -1 when formula 17 chose nothing there, or
  // when the thread's last formula-17 run was in another node.
  int chosenMoveByMetaBandit(const GobanNode* node) const;
  void setChosenMoveByMetaBandit(const GobanNode* node, int location);
  // Side to move at the last root met by the near scheme or formula 14 (true: black).
  bool rootIsBlackToPlay() const { return rootIsBlackToPlay_.load(std::memory_order_relaxed); }
  void setRootIsBlackToPlay(bool black) { rootIsBlackToPlay_.store(black, std::memory_order_relaxed); }

  // --- settings (constructor order and setters) ---------------------------------------------

  int updateFormula;              // urgency formula 0..17; other values leave urgencies alone
  int urgencySelectorMode;        // selection method 0..5
  double firstPlayUrgency;        // urgency of an unexplored move; default urgency while initialising
  double reservedCoefficient;     // stored and copied only
  double p1;                      // coefficient inside the confidence terms
  double p2;                      // coefficient of the confidence terms and of the meta-bandit
  int randomThreshold;            // below this many simulations a node answers a playout move
  double formulaConstant;         // constant of formulas 1, 2; negative: its negation is the pass's urgency
  int relativeDepthMax;           // depth limit of formula 8
  double auxiliaryParameter;      // exponent of N in formula 10, shift in formula 13
  double logShift;                // shift inside the logarithm of formula 15
  double invShift;                // shift of the child count in formula 15
  int firstPlayUrgencyByGrandFather; // ancestor distance of the ancestor scheme; 1 or less: off
  int nearMode;                   // near scheme: -1 off, 0 root only, 1 root's side, 2+ every node
  int nearMode2;                  // where formula 14's proximity term applies (0, 1, else always)
  int sizeNear;                   // radius (Chebyshev) of the near neighbourhood
  double alphaSqrt;               // exponent in formulas 11, 13 and 14

private:
  // Ancestor, near and opening-or-plain schemes of the two-argument initialisation.
  void initiateByAncestor(GobanNode* node, const Goban& goban);
  void initiateNear(GobanNode* node, const Goban& goban);
  void initiateOpeningOrPlain(GobanNode* node, const Goban& goban);
  // Method 3, 4 or 5 with its distance to break near-ties (farther wins when farther is set).
  template <typename Distance>
  Location maximumWithTieBreak(GobanNode* node, const Goban& goban, Distance distance, bool farther);

  struct alignas(64) ThreadState
  {
    const GobanNode* metaBanditNode = nullptr; // node of the thread's last formula-17 run
    int chosenMoveByMetaBandit = -1;           // its choice there, -1 none
  };
  std::array<ThreadState, nbThreadSlots> perThread; // per registry slot
  std::atomic<bool> rootIsBlackToPlay_;             // every writer of one search writes the root's side
};

} // namespace Zelk
