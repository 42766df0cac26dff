// TreeUpdator base behaviour and the component strategies.
#include "tree/treeupdator_zk.h"

#include "foundations/assert_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// Asserts that cell i exists in the node's value array.
inline void checkCell(const GobanNode* node, int i)
{
  ZK_ASSERT_MSG(i >= 0 && i < node->nodeValue().size(), "value cell outside the node's array");
}

} // namespace

void TreeUpdator::nodeValueInitiation(GobanNode*) {}

void TreeUpdator::changeMode(int) { ZK_ASSERT(0); }

void TreeUpdator::initializeMoveValues(int, GobanNode* node, std::vector<double>& values) const
{
  ZK_ASSERT(node);
  const GobanUrgency& urgency = node->nodeUrgency();
  values.resize(urgency.size(), 0.0);
  // Rows are width+2 cells long and rows and columns start at 1. On a 9x9 board rowLength is 11,
  // so point (1, 1) is cell 12 and point (9, 9) is cell 108. The urgency size must therefore
  // exceed height*rowLength+width.
  const int rowLength = GobanNode::width + 2;
  for (int row = 1; row <= GobanNode::height; row++)
    for (int column = 1; column <= GobanNode::width; column++) {
      const int location = row * rowLength + column;
      values[location] = urgency.load(location) > 0 ? 1.0 : 0.0; // NaN gives 0.0
    }
}

void TreeUpdator::sizeValueArray(GobanNode* node, int n)
{
  node->growValueArray(n);
}

void NumberOfSimulationUpdator::update(GoGameTree&, const NodeSequence& currentSequence, const Goban&, double,
                                       double)
{
  const int size = currentSequence.size();
  for (int i = 0; i < size; i++)
    currentSequence[i]->addNumberOfSimulation(1);
  // All counts are raised before any reordering, so node i+1 is placed by a count that includes
  // this simulation. The i + 1 < size bound does nothing for a path of one node.
  if (reorder == 1)
    for (int i = 0; i + 1 < size; i++)
      GobanNode::reorderChildsBySimulations(currentSequence[i], currentSequence[i + 1]);
}

void MeanAndVarianceUpdator::update(GoGameTree&, const NodeSequence& currentSequence, const Goban&, double score,
                                    double)
{
  const int size = currentSequence.size();
  for (int i = 0; i < size; i++) {
    GobanNode* node = currentSequence[i];
    // Cells are checked on each node because path nodes can hold arrays of different sizes. A
    // failing node ends the process after the earlier nodes of the path were already written.
    checkCell(node, meanIndex);
    checkCell(node, varianceIndex);
    // Only the sum is signed by side to play. A score of -3 adds -3 where black is to play and +3
    // elsewhere, and adds 9 to the square cell in both cases. Both values are narrowed to float.
    node->addResultAndSquare(meanIndex, varianceIndex, float(node->isBlackToPlay ? score : -score),
                             float(score * score));
  }
}

void LastNodeUpdator::update(GoGameTree&, const NodeSequence& currentSequence, const Goban&, double score, double)
{
  ZK_ASSERT(currentSequence.size()>0);
  GobanNode* node = currentSequence[currentSequence.size() - 1];
  checkCell(node, valueIndex);
  // The cell is overwritten, not added to, so it keeps only the latest simulation that ended at
  // this node.
  node->setValueAt(valueIndex, float(node->isBlackToPlay ? score : -score));
}

} // namespace Zelk
