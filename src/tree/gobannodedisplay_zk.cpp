// GobanNode displays, all through GoTools::print (the print mode decides the stream).
#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// Location 0 is the pass; any other location is split into a row and a column of the bordered
// board.
void GobanNode::showLocation(int location)
{
  if (location == 0) {
    GoTools::print("(Pass)");
    return;
  }
  const int row = location / (width + 2) - 1;
  const int column = location % (width + 2) - 1;
  // Column letters skip I, so column 8 prints J. Rows count up from the bottom, so on a 19 by 19
  // board location 22 (row 0, column 0) prints (A19).
  const char letter = char('A' + column + (column > 7 ? 1 : 0));
  GoTools::print("(%c%i)", letter, height - row);
}

void GobanNode::showFloatArray(const VectorMemoryPool<float>& a)
{
  const int n = a.size();
  for (int i = 0; i < n; i++)
    GoTools::print("%6.2f ", a[i]);
}

void GobanNode::showChildren() const
{
  const int n = childNodeList.size();
  GoTools::print("%d child(ren) in total: ", n);
  if (n == 0)
    return;
  for (int i = 0; i < n; i++) {
    // Four children per output line, each shown as its move followed by every cell of its value
    // array.
    if (i % 4 == 0)
      GoTools::print("\n");
    showLocation(childMoveList[i]);
    showFloatArray(childNodeList[i]->nodeValue());
  }
  GoTools::print("\n");
}

void GobanNode::showNodeInformation()
{
  GoTools::print("\n");
  GoTools::print("--------------------------Show Node Information--------------------------\n");
  GoTools::print("Goban at this node: ");
  {
    // The board shown is rebuilt from the position key alone.
    Goban goban(gobanKey());
    goban.textModeShowGoban(0, false, nullptr, false);
  }
  showChildren();
  nodeUrgency_.textModeShowUrgency();
  GoTools::print("---------------------------End of Information----------------------------\n");
}

void GobanNode::showGoban(int marked) const
{
  Goban goban(gobanKey());
  // The node's side-to-move flag must agree with the side to move that the key encodes.
  ZK_ASSERT(isBlackToPlay==goban.isBlacksTurn());
  goban.textModeShowGoban(marked, false, nullptr, false);
  goban.showGobanKey();
}

void GobanNode::showGobanKey() const
{
  Goban goban(gobanKey());
  goban.showGobanKey();
}

void GobanNode::showFathers() const
{
  const int n = nbFathers();
  GoTools::print("%d father nodes:", n);
  for (int i = 0; i < n; i++)
    fatherAt(i)->showGoban(0);
}

namespace {

// Shows value(l) at every point l of the node's board as an urgency table (other cells 0).
template <class Value>
void showPointValues(Value value)
{
  GobanUrgency table(GobanNode::height, GobanNode::width, 0.0);
  // Every cell, border cells included, starts at 0, so only the board points written below carry
  // values.
  for (int i = 0; i < table.size(); i++)
    table[i] = 0;
  for (int row = 0; row < GobanNode::height; row++)
    for (int column = 0; column < GobanNode::width; column++) {
      const int l = GobanUrgency::indexOnArray(row, column);
      table[l] = (float)value(l);
    }
  table.textModeShowUrgency();
}

} // namespace

void GobanNode::showStatsRow(int r)
{
  ZK_ASSERT(r >= 0 && r < stats.getNbStats());
  // Each point's cell is divided by cell 0, the row's record count: a cell of 3 over a count of 4
  // shows 0.75. The 1e-10 lets an empty row, whose cells are all 0, show 0 rather than divide by
  // zero.
  showPointValues([&](int l) { return stats.at(r, l) / (stats.at(r, 0) + 1e-10); });
}

void GobanNode::showStatsRatio(int a, int b)
{
  ZK_ASSERT(a >= 0 && a < stats.getNbStats());
  ZK_ASSERT(b >= 0 && b < stats.getNbStats());
  // Point by point, row a over row b; a point where row b is 0 does not divide by zero.
  showPointValues([&](int l) { return stats.at(a, l) / (stats.at(b, l) + 1e-10); });
}

} // namespace Zelk
