// The classic simulation schemes on one worker: the edge cases of the synchronous simulation
// (passes and repetitions in the tree, the move limit of a playout, paths too deep), of the job
// slots, and of the per-worker reseeding of correlated playouts.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "../foundations/slot_helpers.h"
#include "classic_helpers.h"

namespace ZelkTest {

namespace {

// Scheme-0 tree selector: a pass while the node's pass urgency is above 0 (always, with
// alwaysPass), else `move`.
class PassingSelector : public RandomTreeSelector
{
public:
  PassingSelector(Location move, bool alwaysPass) : move(move), alwaysPass(alwaysPass) {}
  Location selectOneMove(GobanNode* node, const Goban&, int) override
  {
    return alwaysPass || node->nodeUrgency().load(PASSMOVE) > 0 ? PASSMOVE : move;
  }
  // The pass starts with a positive urgency, as with the research selectors.
  void initiateGobanNodeUrgency(GobanNode* node, const Goban& goban, const NodeSequence& path) override
  {
    RandomTreeSelector::initiateGobanNodeUrgency(node, goban, path);
    node->nodeUrgency().store(PASSMOVE, 1.0f);
  }
  MoveSelector* clone() const override { return new PassingSelector(*this); }
  Location move;
  bool alwaysPass;
};

// Scheme-0 tree selector: `repeating` unless it is forbidden, else `other`; notes whether the
// working board and the worker's fast board were in the same position at every choice.
class RepetitionSelector : public RandomTreeSelector
{
public:
  RepetitionSelector(Location repeating, Location other, bool* boardsAgreed)
      : repeating(repeating), other(other), boardsAgreed(boardsAgreed)
  {
  }
  Location selectOneMove(GobanNode*, const Goban& goban, int) override
  {
    if (FastBoard::getBoardForThread()->getGobanKey() != goban.getGobanKey())
      *boardsAgreed = false;
    return isForbiddenMove(repeating) ? other : repeating;
  }
  MoveSelector* clone() const override { return new RepetitionSelector(*this); }
  Location repeating, other;
  bool* boardsAgreed;
};

// Scheme-0 tree selector playing a fixed game: the move at each depth.
class ScriptedSelector : public RandomTreeSelector
{
public:
  explicit ScriptedSelector(std::vector<Location> game) : game(std::move(game)) {}
  Location selectOneMove(GobanNode*, const Goban&, int depth) override { return game.at(depth); }
  MoveSelector* clone() const override { return new ScriptedSelector(*this); }
  std::vector<Location> game;
};

// A simulation player that never passes (and plays nothing): its playouts reach the move limit.
class NeverPassingPlayer : public GoPlayer
{
public:
  Location generateOneMove(const Goban& goban, double) override { return goban.indexOnArray(0, 0); }
  Location playOneMove(Location, Goban& goban, double) override { return goban.indexOnArray(0, 0); }
  GoPlayer* clone() const override { return new NeverPassingPlayer(); }
  std::string getName() const override { return "never passes"; }
};

// A 9x9 game of `length` stone moves from the empty board, no position repeated: random legal
// moves (own eyes filled too, so large captures keep the game going).
std::vector<Location> longGame(int length)
{
  for (unsigned seed = 1;; seed++) {
    std::mt19937 random(seed);
    Goban goban(9, 9);
    std::set<std::vector<unsigned>> seen = {GoPlayer::historyKeyOf(goban)};
    std::vector<Location> game;
    while (int(game.size()) < length) {
      std::vector<Location> candidates;
      for (int r = 0; r < 9; r++)
        for (int c = 0; c < 9; c++) {
          const Location p = goban.indexOnArray(r, c);
          if (!goban.isLegal(p))
            continue;
          Goban after(goban);
          after.playMoveOnGoban(p);
          if (!seen.count(GoPlayer::historyKeyOf(after)))
            candidates.push_back(p);
        }
      if (candidates.empty())
        break;
      const Location p = candidates[random() % candidates.size()];
      goban.playMoveOnGoban(p);
      seen.insert(GoPlayer::historyKeyOf(goban));
      game.push_back(p);
    }
    if (int(game.size()) == length)
      return game;
  }
}

// A player of scheme 0 over the given tree selector, Goban playouts, one worker.
std::unique_ptr<InnerMCGoPlayer> schemeZeroPlayer(const Goban& goban, MoveSelector& selector, TreeUpdator& updator)
{
  classicSettings(0, 1);
  SearchSettings::useFastBoard = 0;
  SearchSettings::exitTreeNbSimulations = 0;
  PresetStrategies presets(9);
  return std::make_unique<InnerMCGoPlayer>(goban, &selector, presets.playSelector.get(), &updator, 7.5);
}

struct EdgeCase
{
  const char* name;
  std::function<void()> check;
};

} // namespace

TEST(ClassicSchemes, EdgeCases)
{
  startUp(9);
  std::atomic<int> backUps{0};
  CountingUpdator<UCTUpdator> updator(&backUps, 1.0, 0, 1, 2, 0);
  const Goban empty(9, 9);
  const Location corner = empty.indexOnArray(2, 2);

  const EdgeCase cases[] = {
      {"a second pass in the tree zeroes the pass urgency and chooses again",
       [&] {
         PassingSelector selector(corner, false);
         auto player = schemeZeroPlayer(empty, selector, updator);
         player->selfTrainOneGame(empty, 0); // root pass: the node after it is created
         player->selfTrainOneGame(empty, 0); // pass again there: zeroed, then the corner
         GobanNode* afterPass = player->getTree().rootNode()->childOfMove(PASSMOVE);
         ASSERT_NE(afterPass, nullptr);
         EXPECT_EQ(afterPass->nodeUrgency().load(PASSMOVE), 0.0f);
         EXPECT_TRUE(afterPass->hasChildMove(corner));
       }},
      {"a second pass where the pass urgency is already 0 scores the position without a playout",
       [&] {
         PassingSelector selector(corner, true);
         auto player = schemeZeroPlayer(empty, selector, updator);
         player->selfTrainOneGame(empty, 0);
         player->selfTrainOneGame(empty, 0);
         const long long playoutMoves = player->totalSimulationLength.load();
         const int visits = player->getTree().rootNode()->numberOfSimulation();
         player->selfTrainOneGame(empty, 0);
         EXPECT_EQ(player->totalSimulationLength.load(), playoutMoves);
         EXPECT_EQ(player->getTree().rootNode()->numberOfSimulation(), visits + 1);
         EXPECT_EQ(player->getTree().rootNode()->childOfMove(PASSMOVE)->childNode().size(), 0);
       }},
      {"a repeating tree move is forbidden and re-chosen, both boards back in the node's position",
       [&] {
         const Location repeating = empty.indexOnArray(4, 4), other = empty.indexOnArray(6, 2);
         bool boardsAgreed = true;
         RepetitionSelector selector(repeating, other, &boardsAgreed);
         auto player = schemeZeroPlayer(empty, selector, updator);
         SearchSettings::useFastBoard = 3;
         FastBoard::initiateReferenceBoard(empty);
         Goban seen(empty);
         seen.playMoveOnGoban(repeating);
         player->addHistoryGoban(seen);
         player->selfTrainOneGame(empty, 0);
         GobanNode* root = player->getTree().rootNode();
         EXPECT_FALSE(root->hasChildMove(repeating));
         EXPECT_TRUE(root->hasChildMove(other));
         EXPECT_TRUE(boardsAgreed);
         EXPECT_EQ(player->treeSelector->forbiddenMoves().size(), 0);
       }},
      {"a playout that reaches 2 x H x W moves returns exactly the effective komi",
       [&] {
         RandomTreeSelector selector;
         auto player = schemeZeroPlayer(empty, selector, updator);
         player->setSimulationPlayer(new NeverPassingPlayer());
         player->komiModifier = 0.5;
         Goban board(empty);
         const double score = player->oneSimulation(board, 0, 0, 2, false, 0, 0);
         EXPECT_EQ(score, 8.0); // a loss for black: black wins only above the komi
         EXPECT_EQ(player->totalSimulationLength.load(), 2 * 81);
       }},
      {"a path deeper than H x W + 59 moves is not backed up",
       [&] {
         ScriptedSelector selector(longGame(150));
         auto player = schemeZeroPlayer(empty, selector, updator);
         const int dropped = InnerMCGoPlayer::nbTooDeepSimulations.load();
         for (int s = 0; s < 145; s++)
           player->selfTrainOneGame(empty, 0);
         // Simulation k passes k - 1 nodes; from the 142nd on, 141 = 81 + 60 of them.
         EXPECT_EQ(player->getTree().rootNode()->numberOfSimulation(), 141);
         EXPECT_EQ(InnerMCGoPlayer::nbTooDeepSimulations.load(), dropped + 4);
       }},
      {"a node backed up before its initiation keeps its result sum",
       [&] {
         classicSettings(1, 1);
         ClassicStrategies strategies(1);
         auto player = strategies.player(empty);
         Goban next(empty);
         next.playMoveOnGoban(corner);
         GobanNode* root = player->getTree().rootNode();
         GobanNode* child = player->getTree().addChildToNodeFromGoban(root, corner, next);
         NodeSequence path;
         path.push_back(root, -1, 0);
         path.push_back(child, -1, 0);
         player->treeUpdator->update(player->getTree(), path, next, 20.0, 7.5); // black wins
         ASSERT_EQ(child->valueAt(1), 0.0f);                                  // white to play there
         player->treeUpdator->update(player->getTree(), path, next, 0.0, 7.5);
         ASSERT_EQ(child->valueAt(1), 1.0f);
         player->initiateNodeUrgency(next, child, path, true);
         EXPECT_EQ(child->numberOfSimulation(), 2);
         EXPECT_EQ(child->valueAt(1), 1.0f);
         EXPECT_EQ(child->nodeValue().size(), 3 + 11 * 11);
       }},
      {"a slave holding jobs 12 and 7 runs 7 first",
       [&] {
         ClassicStrategies strategies(3);
         classicSettings(3, 2);
         auto player = strategies.player(empty);
         player->nbWorkersOfSearch = 2;
         const NodeSequence path;
         const std::vector<int> moves;
         ASSERT_TRUE(player->postJob(12, path, moves));
         ASSERT_TRUE(player->postJob(7, path, moves));
         EXPECT_EQ(player->getIndexSlave(1), 1);
         player->removeIndexSlave(1, 1);
         EXPECT_EQ(player->getIndexSlave(1), 0);
         player->removeIndexSlave(0, 1);
       }},
      {"without free slots the master plays its jobs itself; one worker plays every job",
       [&] {
         SearchSettings::stackSizePerThread = 2;
         ClassicStrategies strategies(3);
         classicSettings(3, 2);
         auto player = strategies.player(empty);
         SearchSettings::stackSizePerThread = 50;
         const NodeSequence path;
         const std::vector<int> moves;
         player->nbWorkersOfSearch = 1;
         EXPECT_FALSE(player->postJob(1, path, moves));
         player->nbWorkersOfSearch = 2;
         EXPECT_TRUE(player->postJob(1, path, moves));
         EXPECT_TRUE(player->postJob(2, path, moves));
         EXPECT_FALSE(player->postJob(3, path, moves));
         player->removeIndexSlave(player->getIndexSlave(1), 1);
         EXPECT_TRUE(player->postJob(4, path, moves));
       }},
      {"one worker's reseed leaves another worker's draws unchanged",
       [&] {
         const auto draws = [](bool reseedTheOther) {
           GoTools::srand(33);
           ThreadsManagement::reset();
           std::vector<int> seen;
           {
             SlotWorker first, second;
             first.run([&] {
               for (int i = 0; i < 5; i++)
                 seen.push_back(GoTools::zelkRand(1000000));
             });
             if (reseedTheOther)
               second.run([] { GoTools::srandForThread(12); });
             first.run([&] {
               for (int i = 0; i < 5; i++)
                 seen.push_back(GoTools::zelkRand(1000000));
             });
             // The same seed gives the reseeded worker the same draws again.
             second.run([&] {
               GoTools::srandForThread(12);
               const int a = GoTools::zelkRand(1000000);
               GoTools::srandForThread(12);
               seen.push_back(a == GoTools::zelkRand(1000000));
             });
           }
           ThreadsManagement::reset();
           return seen;
         };
         EXPECT_EQ(draws(true), draws(false));
         EXPECT_EQ(draws(true).back(), 1);
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    backUps.store(0);
    c.check();
  }
  presetSettings(1);
}

} // namespace ZelkTest
