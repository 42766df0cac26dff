// The final choices of the research back-ups: the smallest statistic of the root's children.
#include "selection/uctselectoralpha_zk.h"

#include <cmath>

#include "foundations/assert_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// Value cell 3 of a child that has one; false otherwise.
bool cell3(const GobanNode* child, double& s)
{
  if (!child || child->nodeValue().size() < 4)
    return false;
  s = child->valueAt(3);
  return true;
}

// The discounted mean of a child whose discounted count is usable; false otherwise.
bool discountedMean(const GobanNode* child, double& s)
{
  if (!child || child->nodeValue().size() < 4 || std::fabs(child->valueAt(3)) <= 1e-50)
    return false;
  s = child->valueAt(1) / child->valueAt(3);
  return true;
}

// The move of the allowed child with the smallest statistic; the pass with the final choice's
// warning when no child is allowed and usable.
template <typename Statistic>
Location smallest(const MoveSelector& selector, const GobanNode* node, Statistic statistic)
{
  ZK_ASSERT(node);
  double best = 10000.0;
  int index = -1;
  const int n = node->childNode().size();
  for (int i = 0; i < n; i++) {
    double s;
    if (selector.isForbiddenMove(node->childMove()[i]) || !statistic(node->childNode()[i], s))
      continue;
    if (s < best) {
      best = s;
      index = i;
    }
  }
  if (index < 0) {
    UCTSelector1::printNoChildWarning();
    return PASSMOVE;
  }
  return node->childMove()[index];
}

// The statistic of node's first child for location; -1 when it has none or none usable.
template <typename Statistic>
double statisticOfLocation(const GobanNode* node, Location location, Statistic statistic)
{
  ZK_ASSERT(node);
  const GobanNode* child = node->childOfMove(location);
  double s;
  return child && statistic(child, s) ? s : -1.0;
}

} // namespace

Location UCTSelectorAlpha::selectOneMove(GobanNode* node, const Goban&, int)
{
  return smallest(*this, node, cell3);
}

double UCTSelectorAlpha::valueOfLocation(const GobanNode* node, Location location) const
{
  return statisticOfLocation(node, location, cell3);
}

Location UCTSelectorMixSmooth::selectOneMove(GobanNode* node, const Goban&, int)
{
  return smallest(*this, node, cell3);
}

double UCTSelectorMixSmooth::valueOfLocation(const GobanNode* node, Location location) const
{
  return statisticOfLocation(node, location, cell3);
}

Location UCTSelectorBeta::selectOneMove(GobanNode* node, const Goban&, int)
{
  return smallest(*this, node, discountedMean);
}

double UCTSelectorBeta::valueOfLocation(const GobanNode* node, Location location) const
{
  return statisticOfLocation(node, location, discountedMean);
}

} // namespace Zelk
