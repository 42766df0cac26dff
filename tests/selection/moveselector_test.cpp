// The selector interface: forbidden-move list, base behaviour, copies; the tree policy's
// per-thread state, node list and start-up configuration check.
#include <functional>
#include <string>
#include <thread>

#include "foundations/gotools_zk.h"
#include "selection_helpers.h"
#include "tree/negamaxupdator_zk.h"
#include "tree/nodesequence_zk.h"
#include "tree/uctupdatorglobal_zk.h"

using namespace Zelk;
using namespace ZelkTest;

namespace {

// Checks the base move selector and the tree policy built on it: the forbidden-move list and how
// it is kept apart per thread, the printed lines, the base class's fixed urgencies and choices,
// the per-thread history state of MoveSelectorGlobal and what clone and resetHistoryOfUpdatedNodes
// keep, the link to a UCT updator, and which option combinations configurationError refuses. Each
// test builds its own selector; tree policies come from SelectorSettings::make with the 9x9 preset
// values. Node keys draw on this class's own counter, which starts away from those of the other
// selection test files.
class MoveSelectorTest : public SelectionTest {
protected:
  // Incremented before each fullNode or addChild call, so every node built here gets a key of its
  // own.
  inline static unsigned id = 30000;
};

// Copies the forbidden moves in stored order, so tests compare order as well as content; the list
// read is the calling thread's, as the worker part of ForbiddenMoveList shows.
std::vector<int> listOf(const MoveSelector& s) { return std::vector<int>(s.forbiddenMoves().begin(), s.forbiddenMoves().end()); }

} // namespace

TEST_F(MoveSelectorTest, ForbiddenMoveList)
{
  MoveSelector s;
  // Duplicates are kept: the list holds 11, 12, 11, 13 in that order.
  for (int m : {11, 12, 11, 13})
    s.addForbiddenMove(m);
  s.removeForbiddenMove(11); // the first 11 goes, the last entry takes its place
  EXPECT_EQ(listOf(s), (std::vector<int>{13, 12, 11}));
  // A move that is not in the list leaves it unchanged.
  s.removeForbiddenMove(40);
  EXPECT_EQ(listOf(s), (std::vector<int>{13, 12, 11}));
  EXPECT_TRUE(s.isForbiddenMove(12));
  // Twenty more moves bring the list to 23 entries, past its starting storage; allocatedSize then
  // records the grown capacity.
  for (int m = 0; m < 20; m++)
    s.addForbiddenMove(100 + m);
  const int grown = s.forbiddenMoves().allocatedSize;
  EXPECT_GT(grown, 10);
  // Clearing drops the entries but keeps allocatedSize at the grown value.
  s.clearForbiddenMoves();
  EXPECT_EQ(s.forbiddenMoves().size(), 0);
  EXPECT_EQ(s.forbiddenMoves().allocatedSize, grown);
  s.removeForbiddenMove(12); // empty list: nothing happens

  s.addForbiddenMove(7);
  // The clone gets a list of its own: adding 8 to it leaves the original at {7}.
  std::unique_ptr<MoveSelector> copy(s.clone());
  copy->addForbiddenMove(8);
  EXPECT_EQ(listOf(s), (std::vector<int>{7}));
  EXPECT_EQ(listOf(*copy), (std::vector<int>{7, 8}));

  // Each registered thread has a list of its own: a worker's repetitions never reach another
  // worker's choice, nor the final choice.
  ThreadsManagement::reset();
  // Starts non-empty, so the empty check below proves the worker read a list of its own and not
  // the main thread's {7}.
  std::vector<int> seenByWorker = {-1};
  bool forbiddenForWorker = false;
  std::thread worker([&] {
    {
      // The worker registers under threadsMutex before any selector call, so its calls use its own
      // list.
      std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
      ThreadsManagement::addThread();
    }
    seenByWorker = listOf(s);
    s.addForbiddenMove(9);
    forbiddenForWorker = s.isForbiddenMove(9);
  });
  // Joining orders the worker's writes to seenByWorker and forbiddenForWorker before the checks
  // read them.
  worker.join();
  // Returns thread registration to the main thread alone for the tests that follow.
  ThreadsManagement::reset();
  EXPECT_TRUE(seenByWorker.empty());
  EXPECT_TRUE(forbiddenForWorker);
  EXPECT_EQ(listOf(s), (std::vector<int>{7}));
}

TEST_F(MoveSelectorTest, PrintedLines)
{
  MoveSelector s;
  // Print mode is global. Mode 3 enables the lines checked below, and the previous mode is
  // restored afterwards.
  const int savedMode = GoTools::getPrintMode();
  GoTools::setPrintMode(3);
  ::testing::internal::CaptureStdout();
  // Of the two calls, only the last one shows: mode 2 with move number 8 is what is printed and
  // kept.
  s.setOpeningMode(1, 12);
  s.setOpeningMode(2, 8);
  s.addForbiddenMove(23);
  s.addForbiddenMove(45);
  s.showForbiddenMoves();
  const std::string out = ::testing::internal::GetCapturedStdout();
  GoTools::setPrintMode(savedMode);
  // Mode 1 leaves no line; the forbidden moves share one line, each followed by a space.
  EXPECT_EQ(out, "mode=2\n23 45 \n");
  EXPECT_EQ(s.openingMode, 2);
  EXPECT_EQ(s.openingMoveNumber, 8);
}

TEST_F(MoveSelectorTest, BaseBehaviour)
{
  // Black to play; (2,2) is occupied.
  const Goban goban = boardOfDiagram({".X...", "X....", "..X..", ".....", "....."});
  MoveSelector s;
  // A 5x5 node whose urgency cells all start at 0.
  GobanNode* node = fullNode(++id, 5);
  // A non-zero pass urgency set beforehand, to show the base initiation leaves the pass cell
  // alone.
  node->nodeUrgency()[PASSMOVE] = 0.7f;
  // The base initiation gives the empty point (3,3) 10000 and the occupied point (2,2) 0.
  s.initiateGobanNodeUrgency(node, goban);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(3, 3, 5)], 10000.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[at(2, 2, 5)], 0.0f);
  EXPECT_FLOAT_EQ(node->nodeUrgency()[PASSMOVE], 0.7f);

  // The base selector returns PASSMOVE even with a point of urgency 10000 on the board.
  EXPECT_EQ(s.selectOneMove(node, goban, 0), PASSMOVE);
  std::vector<GobanNode*> childs;
  // Child for (3,3) with 4 visits and a result sum of 2.
  addChild(node, at(3, 3, 5), 4, 2, ++id);
  // Even with a visited child, the base preferedMoves lists only PASSMOVE, with nullptr as its
  // child, although 5 moves were asked for.
  EXPECT_EQ(s.preferedMoves(node, goban, 5, &childs), (std::vector<int>{PASSMOVE}));
  EXPECT_EQ(childs, (std::vector<GobanNode*>{nullptr}));
  // The base value and mean value of (3,3) are both -5 here, though the child's statistics give 2
  // over 4.
  EXPECT_EQ(s.valueOfLocation(node, at(3, 3, 5)), -5.0);
  EXPECT_EQ(s.meanValueOfLocation(node, at(3, 3, 5)), -5.0);

  // The path update marks every node as not up to date.
  GobanNode* child = node->childNode()[0];
  node->upToDate.store(true);
  child->upToDate.store(true);
  NodeSequence path;
  path.push_back(node, -1, 0);
  path.push_back(child, 0, 0);
  s.updateUrgencyAlongSequence(path);
  EXPECT_FALSE(node->upToDate.load());
  EXPECT_FALSE(child->upToDate.load());
}

TEST_F(MoveSelectorTest, TreePolicyStateAndCopies)
{
  const auto s = SelectorSettings{}.make();
  GobanNode* a = fullNode(++id, 9);
  GobanNode* b = fullNode(++id, 9);
  // addNodeToListIfAbsent returns whether the node was already listed: false on the first call,
  // true on the repeat.
  EXPECT_FALSE(s->addNodeToListIfAbsent(a));
  EXPECT_TRUE(s->addNodeToListIfAbsent(a));
  EXPECT_TRUE(s->isNodeInList(a));
  EXPECT_FALSE(s->isNodeInList(b));

  MoveSelectorGlobal::ThreadState& state = s->threadState();
  // Fields set away from their reset values, so the checks below can tell which fields the reset
  // clears and which ones clone carries over.
  state.historyOfUpdatedNodes[3] = a;
  state.updatedUrgencyNode = a;
  state.nextKForHistoryOfUpdatedNodes = 4;
  state.lastKForHistoryOfUpdatedNodes = 3;
  state.valuesForHistoryOfUpdatedNodes[3][5] = 0.5;
  // Cloned before the reset, so the copy shows what clone carries over from a used selector.
  std::unique_ptr<MoveSelectorGlobal> copy(static_cast<MoveSelectorGlobal*>(s->clone()));
  // The reset covers every thread slot, not only the caller's, as the loop below checks.
  s->resetHistoryOfUpdatedNodes();
  for (int slot = 0; slot < MoveSelectorGlobal::nbThreadSlots; slot++) {
    const MoveSelectorGlobal::ThreadState& t = s->threadState(slot);
    // The values container keeps its 10 entries through the reset.
    EXPECT_EQ((int)t.valuesForHistoryOfUpdatedNodes.size(), 10);
    for (GobanNode* n : t.historyOfUpdatedNodes)
      EXPECT_EQ(n, nullptr);
    EXPECT_EQ(t.updatedUrgencyNode, nullptr);
    EXPECT_EQ(t.nextKForHistoryOfUpdatedNodes, 0);
    EXPECT_EQ(t.lastKForHistoryOfUpdatedNodes, -1);
  }
  EXPECT_EQ(s->threadState(0).valuesForHistoryOfUpdatedNodes[3][5], 0.5); // values arrays kept
  // The copy kept what it was given, and the node list.
  EXPECT_EQ(copy->threadState(0).historyOfUpdatedNodes[3], a);
  EXPECT_EQ(copy->threadState(0).lastKForHistoryOfUpdatedNodes, 3);
  EXPECT_TRUE(copy->isNodeInList(a));
  // bias 0.0125, nBestSize 6 and equivalentSimulationsForInitialization 15 are the
  // SelectorSettings defaults, so the copy kept its constructor settings.
  EXPECT_EQ(copy->bias, 0.0125);
  EXPECT_EQ(copy->nBestSize, 6);
  EXPECT_EQ(copy->equivalentSimulationsForInitialization, 15);
}

TEST_F(MoveSelectorTest, UpdatorOfTheTreePolicy)
{
  const auto s = SelectorSettings{}.make();
  // make attaches no updator.
  EXPECT_EQ(s->updator(), nullptr);
  NegaMaxUpdator other;
  // A NegaMaxUpdator assigned to treeUpdator is still not returned by updator(); the
  // UCTUpdatorGlobal below is.
  s->treeUpdator = &other;
  EXPECT_EQ(s->updator(), nullptr);
  // A UCT updator with these choices must be accepted before one is built; ASSERT ends the test
  // otherwise.
  ASSERT_EQ(UCTUpdatorGlobal::configurationError(4, 0, 1, 1, 1.0, 1), nullptr);
  UCTUpdatorGlobal global(4, 0, 0, 1, 0, 1.0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 1, 0, 1000, 1000, 1, 1, 2);
  s->treeUpdator = &global;
  EXPECT_EQ(s->updator(), &global);
}

// Each case starts from the presets' choices, changes a few fields and calls configurationError.
// The result is null when the choices are accepted; otherwise it is a message naming the refused
// option.
TEST(MoveSelectorGlobalConfiguration, RefusedSettings)
{
  // The presets' choices, changed one case at a time.
  auto presets = [] {
    // Fields not set here keep the Choices defaults.
    MoveSelectorGlobal::Choices c;
    c.useNewTrainOneGame = 4;
    c.numUpdateFormulaeMoveSelector = 17;
    c.nBestSize = 6;
    c.useRLInitializor = 10;
    c.equivalentSimulationsForInitialization = 15;
    c.shishoCheckMode = 2;
    c.innerMCGoPlayerStaticV1 = 3;
    return c;
  };
  // One scenario: a name for the trace, the change applied to fresh presets, and the text the
  // refusal message must contain.
  struct Case {
    const char* name;
    std::function<void(MoveSelectorGlobal::Choices&)> change;
    const char* refusedOption; // null: accepted
  };
  using C = MoveSelectorGlobal::Choices;
  // Many cases differ by one field from an accepted one; for example, local first is accepted with
  // widening and refused without it. The classic-descent cases set useNewTrainOneGame to 0 to
  // reach a second set of rules.
  const Case cases[] = {
      {"presets", [](C&) {}, nullptr},
      {"13x13 and 19x19 presets", [](C& c) { c.useDistancesByBlock = 1; }, nullptr},
      {"descent formula 16", [](C& c) { c.numUpdateFormulaeMoveSelector = 16; }, nullptr},
      {"descent formula 15", [](C& c) { c.numUpdateFormulaeMoveSelector = 15; }, nullptr},
      {"formula 14 on the new descent", [](C& c) { c.numUpdateFormulaeMoveSelector = 14; },
       "numUpdateFormulaeMoveSelector"},
      {"urgency formula on the new descent", [](C& c) { c.numUpdateFormulaeMoveSelector = 20; },
       "numUpdateFormulaeMoveSelector"},
      {"widening", [](C& c) { c.useBitmapNeighborhood = 1; }, nullptr},
      {"widening and local first", [](C& c) { c.useBitmapNeighborhood = 1, c.localFirst = 100; }, nullptr},
      {"widening without a lock around the choice",
       [](C& c) { c.useBitmapNeighborhood = 1, c.innerMCGoPlayerStaticV1 = 0; }, "innerMCGoPlayerStaticV1"},
      {"widening under the tree lock of each choice",
       [](C& c) { c.useBitmapNeighborhood = 1, c.innerMCGoPlayerStaticV1 = 2; }, nullptr},
      {"local first without widening", [](C& c) { c.localFirst = 100; }, "localFirst"},
      {"block mode", [](C& c) { c.blockMode = 1; }, "blockMode"},
      {"territory penalty", [](C& c) { c.interestingMoveMode = 1000; }, "interestingMoveMode"},
      {"5x5 priors", [](C& c) { c.useDistancesByBlock = 2; }, nullptr},
      {"no such prior variant", [](C& c) { c.useDistancesByBlock = 3; }, "useDistancesByBlock"},
      {"empty n-best list", [](C& c) { c.nBestSize = 0; }, "nBestSize"},
      {"formula 16 has no n-best list",
       [](C& c) { c.numUpdateFormulaeMoveSelector = 16, c.nBestSize = 0; }, nullptr},
      {"no values array", [](C& c) { c.historySizeForPrecomputed = 0; }, "historySizeForPrecomputed"},
      {"reuse draw without range", [](C& c) { c.optimizeSelectMove = 5, c.maxRandomOptimizeSelectMove = 0; },
       "maxRandomOptimizeSelectMove"},
      {"reuse draw", [](C& c) { c.optimizeSelectMove = 5; }, nullptr},
      {"learning evaluator on the fast board", [](C& c) { c.useRLInitializor = 1; }, "useRLInitializor"},
      {"learning evaluator without priors",
       [](C& c) { c.useRLInitializor = 1, c.equivalentSimulationsForInitialization = 0; }, nullptr},
      {"ladder depth 3", [](C& c) { c.shishoCheckMode = 3; }, "shishoCheckMode"},
      {"ladder reading depth 3", [](C& c) { c.shishoCheckModeNew = 3; }, "shishoCheckModeNew"},
      {"opening mode 3", [](C& c) { c.openingMode = 3; }, "openingMode"},
      // The classic descent.
      {"classic descent, every urgency formula",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 10; }, nullptr},
      {"classic descent, formula 17's free-move list",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 21; }, nullptr},
      {"classic descent, bonus map of formula 21",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 25, c.updateFormula = 10; }, nullptr},
      {"classic descent, widening and local first",
       [](C& c) {
         // The classic descent accepts widening with innerMCGoPlayerStaticV1 0, which the new
         // descent refuses in the case "widening without a lock around the choice".
         c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 16, c.useBitmapNeighborhood = 1,
         c.localFirst = 100, c.innerMCGoPlayerStaticV1 = 0;
       },
       nullptr},
      {"classic descent, local first without widening",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 16, c.localFirst = 100; },
       "localFirst"},
      {"classic descent, formula 9 unknown",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 9; }, "numUpdateFormulaeMoveSelector"},
      {"classic descent, formula 26 unknown",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 26; }, "numUpdateFormulaeMoveSelector"},
      {"classic descent, another selection mode",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 16, c.urgencySelectorMode = 1; },
       "urgencySelectorMode"},
      {"classic descent, random tree moves of mode 2",
       [](C& c) {
         c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 16, c.nbSimulationsRandomInTree = 10,
         c.randomModeInTree = 2;
       },
       "randomModeInTree"},
      {"free-move list beside the rows of end territories",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 21, c.useEndTerritories = 1; },
       "numUpdateFormulaeMoveSelector: 21"},
      {"free-move list beside the rows of updateFormula 10",
       [](C& c) { c.useNewTrainOneGame = 0, c.numUpdateFormulaeMoveSelector = 21, c.updateFormula = 10; },
       "numUpdateFormulaeMoveSelector: 21"},
  };
  // Each case runs on fresh presets, so no change carries into the next; SCOPED_TRACE adds the
  // case name to any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C choices = presets();
    c.change(choices);
    const char* why = MoveSelectorGlobal::configurationError(choices);
    if (!c.refusedOption) {
      // An accepted case that is refused prints the refusal message.
      EXPECT_EQ(why, nullptr) << why;
      continue;
    }
    // A null result where a refusal is expected stops the test here, before the string search
    // below would read it.
    ASSERT_NE(why, nullptr);
    // Matches a substring, so a case can name the option alone or the option with its value, as
    // the last two cases do with ": 21".
    EXPECT_NE(std::string(why).find(c.refusedOption), std::string::npos) << why;
  }
}
