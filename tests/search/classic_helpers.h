#pragma once
// Helpers of the tests of the classic simulation schemes 0 to 3: strategies whose back-ups are
// counted, tree selectors for scheme 0, and a 9x9 middle-game position.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "search_helpers.h"
#include "selection/moveselector1_zk.h"
#include "selection/moveselector_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdator_zk.h"

namespace ZelkTest {

// A back-up strategy that counts its back-ups in a counter its clones share.
template <class Base>
class CountingUpdator : public Base
{
public:
  template <class... Args>
  explicit CountingUpdator(std::atomic<int>* counter, Args... args) : Base(args...), counter(counter)
  {
  }
  using Base::update;
  void update(GoGameTree& tree, const NodeSequence& path, const Goban& goban, double score, double komi) override
  {
    counter->fetch_add(1);
    Base::update(tree, path, goban, score, komi);
  }
  Base* clone() const override { return new CountingUpdator(*this); }

  std::atomic<int>* counter;
};

// The asynchronous back-up counted too (scheme 3 backs up through it).
class CountingGlobalUpdator : public CountingUpdator<UCTUpdatorGlobal>
{
public:
  using CountingUpdator<UCTUpdatorGlobal>::CountingUpdator;
  void updateAllInOne(MoveSelectorGlobal* selector, GoGameTree& tree, const NodeSequence& path, const Goban& goban,
                      double score, double komi, const FastSmallVector<int, true>& playoutMoves,
                      std::vector<int>& stamps, std::vector<int>& descent, const std::vector<int>& treeMoves,
                      PathAmafBatches* pathBatches) override
  {
    counter->fetch_add(1);
    UCTUpdatorGlobal::updateAllInOne(selector, tree, path, goban, score, komi, playoutMoves, stamps, descent,
                                     treeMoves, pathBatches);
  }
  UCTUpdatorGlobal* clone() const override { return new CountingGlobalUpdator(*this); }
};

// Tree selector of scheme 0 for these tests: the policy-1 move of the position, skipping the
// forbidden ones (a pass when it finds none). Called under the tree mutex.
class RandomTreeSelector : public MoveSelector
{
public:
  Location selectOneMove(GobanNode*, const Goban& goban, int) override
  {
    for (int tries = 0; tries < 20; tries++) {
      const Location move = goban.randomOutOneMove(1);
      if (!isForbiddenMove(move))
        return move;
    }
    return PASSMOVE;
  }
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence&) override
  {
    MoveSelector::initiateGobanNodeUrgency(node, goban);
  }
  MoveSelector* clone() const override { return new RandomTreeSelector(*this); }
};

// The strategies of the presets' 9x9 road for schemes 1 to 3 (the global triple), or the builder's
// default triple for scheme 0 (MoveSelector1 and the win-rate back-up); back-ups counted in
// `backUps`.
struct ClassicStrategies
{
  explicit ClassicStrategies(int scheme) : presets(9)
  {
    if (scheme == 0) {
      auto selector = std::make_unique<MoveSelector1>(4, 0, 1.0, 0, 1.0, 1.0, 10000.0, 0.4, 0.25);
      selector->setNearMode(-1, 0);
      selector->setNearMode2(-1);
      selector->setAlphaSqrt(0.5);
      treeSelector = std::move(selector);
      updator = std::make_unique<CountingUpdator<UCTUpdator>>(&backUps, 1.0, 0, 1, 2, 0);
    } else {
      treeSelector = std::make_unique<MoveSelectorGlobal>(*presets.treeSelector);
      updator = std::make_unique<CountingGlobalUpdator>(&backUps, 4, 1.0, 0.0, 1, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 0.0,
                                                        0.0, 15, 0, 0, 0, 1, 0, 1000, 1000, 1, 1, 2);
    }
  }
  std::unique_ptr<InnerMCGoPlayer> player(const Goban& goban) const
  {
    return std::make_unique<InnerMCGoPlayer>(goban, treeSelector.get(), presets.playSelector.get(), updator.get(), 7.5);
  }

  PresetStrategies presets;
  std::unique_ptr<MoveSelector> treeSelector;
  std::unique_ptr<TreeUpdator> updator;
  std::atomic<int> backUps{0};
};

// The presets' settings with scheme `scheme`.
inline void classicSettings(int scheme, int nbThreads)
{
  presetSettings(nbThreads);
  SearchSettings::useNewTrainOneGame = scheme;
}

// A 9x9 middle game, black to play.
inline Goban middleGame()
{
  return boardOfDiagram({".........",
                         "...X..O..",
                         "..XO.O...",
                         "..XO..X..",
                         "...XO....",
                         "..X.O.X..",
                         "...XO.O..",
                         ".........",
                         "........."},
                        true);
}

} // namespace ZelkTest
