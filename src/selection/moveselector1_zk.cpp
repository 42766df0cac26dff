// MoveSelector1: settings, configuration check, the choice step, the formula dispatch, the path
// update, copies and the small queries.
#include "selection/moveselector1_zk.h"

#include <cmath>

#include "board/goban_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

namespace {

// The formulas by number; each forwards the arguments its formula takes.
using Formula = void (*)(MoveSelector1&, GobanNode*, const Goban&, int);
// Entry k is formula k, so the order must follow the formula numbers. Each lambda adapts the
// shared signature: only formula 8 reads depth, and formulas 12 to 15 and 17 read the board.
const Formula formulas[MoveSelector1::nbFormulas] = {
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula0(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula1(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula2(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula3(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula4(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula5(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula6(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula7(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int depth) { s.updateUrgencyFormula8(n, depth); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula9(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula10(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula11(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban& g, int) { s.updateUrgencyFormula12(n, g); },
    [](MoveSelector1& s, GobanNode* n, const Goban& g, int) { s.updateUrgencyFormula13(n, g); },
    [](MoveSelector1& s, GobanNode* n, const Goban& g, int) { s.updateUrgencyFormula14(n, g); },
    [](MoveSelector1& s, GobanNode* n, const Goban& g, int) { s.updateUrgencyFormula15(n, g); },
    [](MoveSelector1& s, GobanNode* n, const Goban&, int) { s.updateUrgencyFormula16(n); },
    [](MoveSelector1& s, GobanNode* n, const Goban& g, int) { s.updateUrgencyFormula17(n, g); },
};

// The selection methods by number.
using Method = Location (MoveSelector1::*)(GobanNode*, const Goban&);
// Entry k is selection method k, called through a member pointer; entry 1 is kept so the indices
// stay aligned, and configurationError refuses it.
const Method methods[MoveSelector1::nbMethods] = {
    &MoveSelector1::urgencySelectorMethod0, &MoveSelector1::urgencySelectorMethod1,
    &MoveSelector1::urgencySelectorMethod2, &MoveSelector1::urgencySelectorMethod3,
    &MoveSelector1::urgencySelectorMethod4, &MoveSelector1::urgencySelectorMethod5,
};

} // namespace

// --- construction ------------------------------------------------------------------------------

MoveSelector1::MoveSelector1(int updateFormula, int urgencySelectorMode, double formulaConstant, int randomThreshold,
                             double p1, double p2, double firstPlayUrgency, double reservedCoefficient,
                             double auxiliaryParameter)
    : updateFormula(updateFormula), urgencySelectorMode(urgencySelectorMode), firstPlayUrgency(firstPlayUrgency),
      reservedCoefficient(reservedCoefficient), p1(p1), p2(p2), randomThreshold(randomThreshold),
      formulaConstant(formulaConstant), relativeDepthMax(0), auxiliaryParameter(auxiliaryParameter), logShift(0.0),
      invShift(0.0), firstPlayUrgencyByGrandFather(-1), nearMode(-1), nearMode2(0), sizeNear(0), alphaSqrt(-1.0),
      rootIsBlackToPlay_(false)
{
  // These two settings are not in this constructor's initialiser list; they are assigned here.
  openingMode = 0;
  openingMoveNumber = 10;
}

// The atomic side flag cannot be copied, so its value is loaded and stored; perThread is not
// copied and starts with no meta-bandit choice, because the other's slots point at its own nodes.
MoveSelector1::MoveSelector1(const MoveSelector1& other)
    : MoveSelector(other), updateFormula(other.updateFormula), urgencySelectorMode(other.urgencySelectorMode),
      firstPlayUrgency(other.firstPlayUrgency), reservedCoefficient(other.reservedCoefficient), p1(other.p1),
      p2(other.p2), randomThreshold(other.randomThreshold), formulaConstant(other.formulaConstant),
      relativeDepthMax(other.relativeDepthMax), auxiliaryParameter(other.auxiliaryParameter),
      logShift(other.logShift), invShift(other.invShift),
      firstPlayUrgencyByGrandFather(other.firstPlayUrgencyByGrandFather), nearMode(other.nearMode),
      nearMode2(other.nearMode2), sizeNear(other.sizeNear), alphaSqrt(other.alphaSqrt),
      rootIsBlackToPlay_(other.rootIsBlackToPlay())
{
}

MoveSelector1::~MoveSelector1() {}

const char* MoveSelector1::configurationError(int updateFormula, int urgencySelectorMode, double p1,
                                              double alphaSqrt, bool updatorKeepsResearchSlots)
{
  // Method 1 is checked before the range test so that its dedicated message is returned; every
  // message is a string literal, so the caller frees nothing.
  if (urgencySelectorMode == 1)
    return "urgencySelectorMode: 1 does not exist (selection methods 0, 2, 3, 4 and 5)";
  if (urgencySelectorMode < 0 || urgencySelectorMode >= nbMethods)
    return "urgencySelectorMode: must be 0, 2, 3, 4 or 5";
  if (p1 < 0)
    return "p1: must not be negative (the confidence terms of MoveSelector1 would go negative)";
  if (alphaSqrt < 0)
    return "alphaSqrt: must not be negative";
  if ((updateFormula == 6 || updateFormula == 7 || updateFormula == 9) && !updatorKeepsResearchSlots)
    return "numUpdateFormulaeMoveSelector: 6, 7 and 9 read statistics that only the back-ups of playerName "
           "testAlpha, testBeta and mixSmooth keep";
  return nullptr;
}

// --- MoveSelector ------------------------------------------------------------------------------

Location MoveSelector1::selectOneMove(GobanNode* node, const Goban& goban, int depth)
{
  // While the node has fewer simulations than randomThreshold, one policy move is tried; if it is
  // useless, the code falls through to the urgencies instead of retrying. With randomThreshold 0
  // this branch never runs.
  if (node->numberOfSimulation() < randomThreshold) {
    const Location move = goban.randomOutOneMove(1);
    if (goban.isNotUseless(move))
      return move;
  }
  // The meta-bandit's choice is the calling thread's: another thread may have brought the node
  // up to date, or this thread may have chosen in another node since.
  const bool metaBanditElsewhere =
      updateFormula == 17 && perThread[ThreadsManagement::getNumThread()].metaBanditNode != node;
  // Formula 17 recomputes even on an up-to-date node when this thread's stored choice belongs to
  // another node, since urgencies written by another thread do not carry this thread's choice.
  if (!node->upToDate.load(std::memory_order_relaxed) || metaBanditElsewhere)
    updateUrgency(node, goban, depth);
  // Checked at each call rather than only at build time, so the methods table is never indexed out
  // of range; -1 then reaches the caller.
  if (urgencySelectorMode < 0 || urgencySelectorMode >= nbMethods)
    return -1;
  return (this->*methods[urgencySelectorMode])(node, goban);
}

void MoveSelector1::updateUrgency(GobanNode* node, const Goban& goban, int depth)
{
  // A formula number outside 0..17 leaves the urgencies and the up-to-date flag untouched, so such
  // a node keeps being recomputed with no effect.
  if (updateFormula >= 0 && updateFormula < nbFormulas)
    formulas[updateFormula](*this, node, goban, depth);
}

void MoveSelector1::resetUrgencyOfUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgencyToZero(location);
}

void MoveSelector1::resetUrgencyOfNotUselessMove(GobanNode* node, const Location& location)
{
  node->nodeUrgency().resetUrgencyToDefault(location);
}

void MoveSelector1::updateUrgencyAlongSequence(const NodeSequence& currentSequence)
{
  // Only formula 0 refreshes the path urgencies in place after a back-up; the other formulas rely
  // on the cleared flags to recompute at the next choice.
  if (updateFormula == 0)
    refreshUrgenciesAlongSequence(currentSequence);
  else
    MoveSelector::updateUrgencyAlongSequence(currentSequence);
}

MoveSelector* MoveSelector1::clone() const { return new MoveSelector1(*this); }

double MoveSelector1::valueOfLocation(const GobanNode* node, Location location) const
{
  ZK_ASSERT(location<node->nodeUrgency().size());
  return node->nodeUrgency().load(location);
}

std::vector<int> MoveSelector1::preferedMoves(GobanNode* node, const Goban&, int number,
                                              std::vector<GobanNode*>* preferedChilds)
{
  return mostVisitedMoves(node, number, preferedChilds);
}

// --- per-thread state --------------------------------------------------------------------------

int MoveSelector1::chosenMoveByMetaBandit(const GobanNode* node) const
{
  // Indexed by the calling thread's registry slot, so the slot number must be below nbThreadSlots;
  // each slot is aligned to 64 bytes so that threads writing their own slots do not share a cache
  // line.
  const ThreadState& state = perThread[ThreadsManagement::getNumThread()];
  // A choice stored for another node is reported as -1, so a stale choice never leaks into this
  // node.
  return state.metaBanditNode == node ? state.chosenMoveByMetaBandit : -1;
}

void MoveSelector1::setChosenMoveByMetaBandit(const GobanNode* node, int location)
{
  ThreadState& state = perThread[ThreadsManagement::getNumThread()];
  // Node and choice are written together by the owning thread only, so no lock is needed; the next
  // formula-17 run by this thread overwrites both.
  state.metaBanditNode = node;
  state.chosenMoveByMetaBandit = location;
}

} // namespace Zelk
