// The small pattern store's answer for a candidate move. The store is filled only by its loader
// (option useSmallDatabase), so the empty store is the one every playout meets.
#include "board/smallpatternsdatabase_zk.h"

#include "foundations/assert_zk.h"

namespace Zelk {

bool SmallPatternsDatabase::classify(const Goban&, Location) const
{
  // No pattern and no tree: nothing matches.
  ZK_ASSERT_MSG(patterns.empty() && tree == nullptr, "the small pattern store is filled only by its loader");
  return false;
}

} // namespace Zelk
