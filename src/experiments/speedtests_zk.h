// SpeedTests: test modes that play fast random games with the board's playout policies, to time
// them ("cfg", "forced") or to let a person watch the policies, the ko rule, the location lists
// and the tree step by step. Static operations on the main thread, each owning its boards; the
// watched tests wait for a key (ExperimentModes::waitForKey) after each shown step.
#pragma once

namespace Zelk {

class SpeedTests
{
public:
  // ================= Timed playouts =================
  // "cfg": 100,000 policy-7 games on 9x9 with the common-fate graph (cfgMode 1) and uselessness
  // rule 1 switched on for the rest of the run; games per second. true.
  static bool testCfg();
  // "forced": 100,000 games of 60 policy-4 moves, 60 stones written at random points, a rebuild
  // of the board and a policy-4 playout of at most 200 moves; games per second. true.
  static bool testForced();

  // ================= Watched games =================
  // "knowledge": 1,000 policy-7 games on the current geometry, each move shown; a game ends at its
  // first pass. true.
  static bool testKnowledge();
  // "ko": 10,000 policy-1 games on 9x9 ending at their first pass; once a ko arises every move of
  // the game is shown. true.
  static bool testKo();
  // "seed": two one-move boards played out after reseeding with 1 each, the moves printed. true.
  static bool testSeed();
  // 10,000 policy-1 games on 9x9; whenever capturing points exist, the lists of the board and of a
  // copy are shown. true.
  static bool testCopiedLists();

  // ================= Players, selectors and evaluators =================
  // "mm": the morphological territory evaluator (3 dilations, 9 erosions) on a three-stone 9x9
  // position; the value is not printed. true.
  static bool testMm();
  // 1,000 games of a policy-1 RandomGoPlayer on 5x5, each until its first pass, shown with the
  // location lists and the two scores (stones and territory; with liberties), a key press each. true.
  static bool testScores();
  // Builds and destroys the tree selector MoveSelector1 of "speed", UCTSelector1(0) and a
  // UCTUpdator. true.
  static bool testSelectorConstruction();
  // Builds and destroys the selectors and updator of "speed", a RandomGoPlayer and a tree-search
  // player on an empty 9x9 board. true.
  static bool testPlayerConstruction();

  // ================= Tree =================
  // Links the first four moves of 1,000 random 9x9 games into a tree, counts the shared children,
  // writes the tree as DOT file "tmp" and runs the viewer of option dotViewer on it when one is
  // set (no shell). true.
  static bool testTreeSharing();
  // 60 policy-1 moves on an empty 9x9 board, then a search of seconds by a MoveSelector1 player
  // backing up through the graph (UCTUpdatorAdvanced); the nodes of its graph counted by their
  // number of fathers, 0 to 19 (the last count: 19 or more). Needs the classic scheme. true.
  static bool testFatherNodes(double seconds = 40.0);
};

} // namespace Zelk
