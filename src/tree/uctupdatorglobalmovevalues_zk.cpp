// UCTUpdatorGlobal: values read from the statistics for other parts of the search: the move
// values of the preference playout policies, the nearest ancestor with statistics (the territory
// penalty of the tree policy) and the capture value of formula 8. They write nothing shared; the
// playout's move values are read outside the tree lock while back-ups change the cells.
#include <cmath>
#include <vector>

#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/amafcells_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

using namespace AmafCells;

namespace {

constexpr float eyeRecords = 10.0f; // records both eye rows need beyond this to be read
constexpr int captureRows = 11;     // rows of formula 8's table

// Ends the process, after the sizes, unless values has one cell per location.
void checkValuesSize(const std::vector<double>& values)
{
  if ((int)values.size() != nbLocations()) {
    GoTools::print("%i %i\n", (int)values.size(), nbLocations());
    ZK_ASSERT_MSG(false, "node->nodeUrgency().size()==(GobanNode::height+2)*(GobanNode::width+2)");
  }
}

// Walks the first-father chain from node; visit(n) true stops the walk at n. Returns the node the
// walk stopped at (one without father when nothing stopped it), null on a cycle of first fathers
// (position repetitions can link the root below a node).
template <class F>
GobanNode* walkFirstFathers(GobanNode* node, F&& visit)
{
  // Brent's cycle test: the tortoise jumps to the walker after 1, 2, 4, ... steps.
  const GobanNode* tortoise = node;
  int power = 1, steps = 0;
  for (GobanNode* n = node;;) {
    if (!n->firstFather() || visit(n))
      return n;
    n = n->firstFather();
    if (n == tortoise)
      return nullptr;
    if (++steps == power) {
      tortoise = n;
      power *= 2;
      steps = 0;
    }
  }
}

} // namespace

void UCTUpdatorGlobal::initializeMoveValues(int mode, GobanNode* node, std::vector<double>& values) const
{
  ZK_ASSERT_MSG(node, "node");
  switch (mode) {
  case 0: {
    const GobanUrgency& urgency = node->nodeUrgency();
    values.resize(urgency.size(), 0.0);
    checkValuesSize(values);
    const bool counts = node->nodeValue().size() >= 3 + nbLocations();
    GobanNode::forEachPoint([&](int l) {
      const double wins = urgency.load(l);
      const double count = counts ? node->valueAt(3 + l) : 0.0;
      values[l] = wins > 0 && count > 0 ? wins / count + 1 / std::sqrt(count) : 0.5;
    });
    return;
  }
  case 1:
  case 2:
    TreeUpdator::initializeMoveValues(mode, node, values);
    return;
  case 3:
  case 4: {
    GobanNode* source = nullptr;
    GobanNode* stop = walkFirstFathers(node, [&](GobanNode* n) {
      const NodeStats& rows = n->getStats();
      if (rows.getNbStats() >= 2 && rows.load(0, 0) > eyeRecords && rows.load(1, 0) > eyeRecords)
        source = n;
      return source != nullptr;
    });
    if (!stop)
      stop = node;
    values.assign(stop->nodeUrgency().size(), 0.0);
    checkValuesSize(values);
    const int row = mode - 3;
    GobanNode::forEachPoint([&](int l) {
      if (source && source->nodeUrgency().load(l) > 0) {
        const NodeStats& rows = source->getStats();
        values[l] = rows.load(row, l) / (rows.load(row, 0) + 1e-10);
      } else {
        values[l] = 0.5;
      }
    });
    return;
  }
  default:
    ZK_ASSERT_MSG(false, "0");
  }
}

GobanNode* UCTUpdatorGlobal::firstAncestorWithStats(GobanNode* node, int row, int threshold) const
{
  GobanNode* found = nullptr;
  walkFirstFathers(node, [&](GobanNode* n) {
    const NodeStats& rows = n->getStats();
    if (rows.getNbStats() > row && rows.load(row, 0) > float(threshold))
      found = n;
    return found != nullptr;
  });
  return found;
}

double UCTUpdatorGlobal::captureEstimate(int location, const Goban&, const FastBoard* board, GobanNode* node) const
{
  if (location == 0 || node->getStats().getNbStats() < captureRows)
    return 0.5;
  // A stone of the node's side still standing there: not captured (a point retaken counts as lost).
  return board->color[location] == (node->isBlackToPlay ? FB_BLACK : FB_WHITE) ? 1.0 : 0.0;
}

} // namespace Zelk
