#pragma once
// Helpers of the other players' tests: the start-up state, vertices in text, a scratch directory
// with the fake "gnugo" first on PATH, a clock the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../e2e/fakegnugo.h"
#include "../e2e/runzelk.h"
#include "../search/search_helpers.h"
#include "foundations/searchclock_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"

namespace ZelkTest {

// The point of a vertex ("C3") on goban's board.
inline Location at(const Goban& goban, const char* vertex)
{
  return GTPGoPlayer::vertexToLocation(vertex, goban.heightOfGoban, goban.widthOfGoban);
}

// Plays the vertices in turn ("pass" allowed).
inline void playAll(Goban& goban, const std::vector<const char*>& vertices)
{
  for (const char* v : vertices)
    goban.playMoveOnGoban(at(goban, v));
}

// The commands from index from on.
inline std::vector<std::string> commandsFrom(const FakeGnugo& fake, size_t from)
{
  const std::vector<std::string> all = fake.commands();
  return from < all.size() ? std::vector<std::string>(all.begin() + from, all.end()) : std::vector<std::string>();
}

inline bool contains(const std::vector<std::string>& lines, const std::string& line)
{
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Wall and CPU seconds that pass only when the test says so: a search that reads it decides
// nothing by the machine's speed or load.
class StandInClock : public SearchClock
{
public:
  std::chrono::steady_clock::time_point now() const override { return wall; }
  double cpuSeconds() const override { return cpu; }
  void pass(double wallSeconds, double cpuSeconds)
  {
    wall += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wallSeconds));
    cpu += cpuSeconds;
  }
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = 0;
};

// Start-up done on 9x9, preset settings, child answers bounded by 5 s.
class OtherPlayersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    startUp(9);
    presetSettings(1);
    GTPGoPlayer::childEngineTimeout = 5.0;
  }
};

} // namespace ZelkTest
