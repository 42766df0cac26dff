// The empty small pattern store.
#include <gtest/gtest.h>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "board/smallpatternsdatabase_zk.h"

namespace Zelk {
namespace {

TEST(SmallPatternsDatabase, EmptyStoreAcceptsNoMove)
{
  Goban goban(9, 9);
  GobanLocation::resize(goban);
  goban.playMoveOnGoban(goban.indexOnArray(4, 4));
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++)
      EXPECT_FALSE(smallPatternsDatabase.classify(goban, goban.indexOnArray(r, c)));
}

} // namespace
} // namespace Zelk
