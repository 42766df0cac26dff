// MoveSelectorGlobal: the urgency formulas that read a node's statistics rows: 17 values only the
// node's children and its stored free moves; 18 to 21 add to formula 12's values a bonus map
// built from the rows a statistics-keeping back-up wrote (no rows, no bonus).
#include <algorithm>
#include <atomic>
#include <cmath>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/urgencyscan_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

using namespace UrgencyScan;

namespace {

constexpr int bestFreePositionCell = 2; // urgency border cell: list position of the last best free move
constexpr int childCountCell = 3;       // urgency border cell: children at the last computation

// Rows of a node's statistics as the bonus maps read them while back-ups may add to them.
class Rows
{
public:
  explicit Rows(GobanNode* node) : stats(node->getStats()) {}
  // Rows held (0 without a row length).
  int count() const { return stats.getStride() > 0 ? stats.values.size() / stats.getStride() : 0; }
  double operator()(int row, int x) const
  {
    return std::atomic_ref<float>(stats.at(row, x)).load(std::memory_order_relaxed);
  }

private:
  NodeStats& stats;
};

// A number, or 0 when it is none.
inline double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }


} // namespace

// --- formula 17: the free-move list --------------------------------------------------------------

void MoveSelectorGlobal::updateUrgencyFormula17(GobanNode* node, const Goban& goban)
{
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  values[0] = urgencyPassValue(goban, true);
  ZK_ASSERT(int(node->nodeValue().size())>=3+(GobanNode::height+1)*(GobanNode::width+1));

  GobanUrgency& urgency = node->nodeUrgency();
  NodeStats& stats = node->getStats();
  const int nbChildren = node->childNode().size();
  if (stats.getNbStats() == 0) {
    computeAndStoreFreePossibleMoves(node);
  } else {
    // Children created since the last computation no longer are free moves; usually one (the
    // move chosen then), more after a reuse draw or a re-choice at a forbidden repetition.
    const int position = int(urgency.load(bestFreePositionCell));
    for (int i = int(urgency.load(childCountCell)); i < nbChildren; i++)
      removeFreePossibleComplete(node, position, node->childMove()[i]);
  }

  const int n = node->numberOfSimulation();
  const double k = priorWeightAt(n);
  const double fourBiasSquare = 4 * bias * bias;
  BestRule best;
  auto offer = [&](double v, Location loc) { best.offer(v, loc); };
  scanChildren(
      node, values,
      [&](int, Location loc, GobanNode* child, int nc) {
        const double t = treeRate(child, nc);
        if (loc == PASSMOVE)
          return t;
        const double na = countOrOne(amafCount(node, loc));
        const double r = amafWins(node, loc) / na;
        const double q = std::max(0.0, 1 - r);
        // A move whose AMAF rate nears 1 keeps a high AMAF weight.
        const double beta = na / (fourBiasSquare * nc * na * q * q + nc + na);
        return goPriorTerm(node, goban, loc, k) + (1 - beta) * t + beta * r;
      },
      offer);

  int bestPosition = 0;
  const int m = int(stats.at(0, 0));
  for (int i = 1; i <= m; i++) {
    const Location loc = Location(stats.at(0, i));
    if (localFirst > 0 && n < localFirst &&
        !GobanBitmap::getBitValue(node->bitmap(), GobanNode::xLocation(loc), GobanNode::yLocation(loc)))
      continue;
    const double na = amafCount(node, loc);
    const double v = na < 0.5 ? 1000.0 : amafWins(node, loc) / na + goPriorTerm(node, goban, loc, k);
    values[loc] = v;
    if (best.offer(v, loc))
      bestPosition = i;
  }
  values[1] = best.choice(values[0]);
  urgency.store(bestFreePositionCell, float(bestPosition));
  urgency.store(childCountCell, float(nbChildren));
  node->upToDate.store(true, std::memory_order_relaxed);
}

// --- formulas 18 to 21: RAVE plus a bonus map ---------------------------------------------------

namespace {

// The node whose rows formulas 18 and 19 read: the node itself once visited enough, else its
// first father when that one is (the back-ups fill the rows of a path's first node).
GobanNode* statisticsNode(GobanNode* node, int threshold)
{
  if (node->numberOfSimulation() >= threshold)
    return node;
  GobanNode* father = node->firstFather();
  return father && father->numberOfSimulation() > threshold ? father : nullptr;
}

} // namespace

void MoveSelectorGlobal::bonusMap18(GobanNode* node, const Goban& goban, double* bonus)
{
  GobanNode* t = statisticsNode(node, maxRandomOptimizeSelectMove);
  if (!t || Rows(t).count() < 4)
    return;
  const Rows r(t);
  const int cells = int(goban.gobanState.size());
  GobanNode::forEachPoint([&](Location x) {
    const double p = r(1, x) / (r(1, 0) + 1e-10);
    double d = std::fabs((r(0, x) / (r(1, x) + 1e-10) - r(2, x) / (r(3, x) + 1e-10)) * std::min(p, 1 - p));
    d = std::clamp(finiteOrZero(d), 0.0, 1.0);
    // Spread over the point's 20 near points (those inside the board array).
    bonus[x] += d;
    for (int o = 0; o < 20; o++) {
      const int near = x + goban.direction(o);
      if (near >= 0 && near < cells)
        bonus[near] += d;
    }
  });
}

void MoveSelectorGlobal::bonusMap19(GobanNode* node, const Goban&, double* bonus)
{
  GobanNode* t = statisticsNode(node, maxRandomOptimizeSelectMove);
  if (!t || Rows(t).count() < 5)
    return;
  const Rows r(t);
  GobanNode::forEachPoint([&](Location x) { bonus[x] = -r(4, x); });
}

void MoveSelectorGlobal::bonusMap20(GobanNode* node, const Goban&, double* bonus)
{
  if (node->numberOfSimulation() < maxRandomOptimizeSelectMove || Rows(node).count() <= 4)
    return;
  const Rows r(node);
  // Minus the correlation between a move's result and how late in the simulation it came.
  GobanNode::forEachPoint([&](Location x) {
    const double c = 1 / (r(4, x) + 1e-10);
    const double a = c * r(0, x), m = c * r(1, x);
    const double correlation = (c * r(3, x) - a * m) / (std::sqrt((c * r(2, x) - m * m) * (a - a * a)) + 1e-5);
    bonus[x] = -finiteOrZero(correlation);
  });
}

void MoveSelectorGlobal::bonusMap21(GobanNode* node, const Goban&, double* bonus)
{
  if (node->numberOfSimulation() < maxRandomOptimizeSelectMove || Rows(node).count() < 11)
    return;
  const Rows r(node);
  // Rows 2 and 3 for black, 9 and 10 for white: sums and counts of the side to move's moves.
  const int own = node->isBlackToPlay ? 2 : 9, other = node->isBlackToPlay ? 9 : 2;
  GobanNode::forEachPoint([&](Location x) {
    const double share = r(own + 1, x) / (r(own + 1, 0) + 1e-10);
    bonus[x] = (1 - std::fabs(share - 0.5)) *
               (r(own, x) / (r(own + 1, x) + 1e-10) - r(other, x) / (r(other + 1, x) + 1e-10));
  });
}

void MoveSelectorGlobal::bonusUrgencies(GobanNode* node, const Goban& goban, BonusMap map)
{
  double* values = precomputedValuesFor(node);
  if (!values)
    return;
  // A scratch map of the thread: an urgency array would reset the thread's default urgency.
  double* bonus = threadState().bonus.data();
  std::fill_n(bonus, valuesArraySize, 0.0);
  (this->*map)(node, goban, bonus);
  const int n = node->numberOfSimulation();
  raveUrgencies(node, goban, values, bias, urgencyPassValue(goban, true), true, bonus,
                coefBonusAMAF * coefParam * std::pow(coefParam + n, -coefPow));
}

void MoveSelectorGlobal::updateUrgencyFormula18(GobanNode* node, const Goban& goban)
{
  bonusUrgencies(node, goban, &MoveSelectorGlobal::bonusMap18);
}

void MoveSelectorGlobal::updateUrgencyFormula19(GobanNode* node, const Goban& goban)
{
  bonusUrgencies(node, goban, &MoveSelectorGlobal::bonusMap19);
}

void MoveSelectorGlobal::updateUrgencyFormula20(GobanNode* node, const Goban& goban)
{
  bonusUrgencies(node, goban, &MoveSelectorGlobal::bonusMap20);
}

void MoveSelectorGlobal::updateUrgencyFormula21(GobanNode* node, const Goban& goban)
{
  bonusUrgencies(node, goban, &MoveSelectorGlobal::bonusMap21);
}

} // namespace Zelk
