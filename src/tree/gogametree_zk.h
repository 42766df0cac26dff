// GoGameTree: the search graph of the tree-search player, one GobanNode per position found
// through a transposition table keyed by position keys; node creation and linking, cutting,
// re-rooting and output. Owned (embedded) by the player; owns every node of its table.
// Threads: connectToTree with lock true and the look-ups may run in workers at once (the table
// mutex guards them); everything that frees nodes runs while no worker simulates.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/goban_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

// Position key -> node.
typedef std::unordered_map<std::vector<unsigned int>, GobanNode*, hashGobanKey, equalGobanKey> GobanNodeTable;

class GoGameTree
{
public:
  // --- construction, root and reset ----------------------------------------------------------

  // Empty table, no root.
  GoGameTree();
  // One node, the root, for key.
  explicit GoGameTree(const std::vector<unsigned int>& key);
  // One node, the root, for the position's key.
  explicit GoGameTree(const Goban& goban);
  // Frees every node.
  ~GoGameTree();
  GoGameTree(const GoGameTree&) = delete;
  GoGameTree& operator=(const GoGameTree&) = delete;

  // Frees every node and starts over with a root for key; the shared-link counter is 0.
  void setRoot(const std::vector<unsigned int>& key);
  void setRootFromGoban(const Goban& goban);
  // Frees every node; no root, empty table, counter 0.
  void deleteAllNodes();
  // Empties the table without touching the nodes.
  void resetHash();

  // --- queries (table look-ups take the table mutex) -----------------------------------------

  GobanNode* rootNode() const { return root; }
  // Nodes in the table.
  int size() const { return nbNodes.load(std::memory_order_acquire); }
  // -1: the table has no limit of its own (4294967295 printed unsigned).
  int maxSize() const { return -1; }
  int nbSharedChildren() const { return nbSharedChildren_.load(std::memory_order_relaxed); }
  bool isInTheTree(const std::vector<unsigned int>& key) const;
  GobanNode* findNodeByKey(const std::vector<unsigned int>& key) const;
  GobanNode* findNode(const Goban& goban) const;
  bool isChild(GobanNode* node, Location location) const;
  bool isChildByKey(GobanNode* node, const std::vector<unsigned int>& key) const;
  // From the root, the child of each move in turn; null at a move without child; root for {}.
  GobanNode* findNodeByMoves(const std::vector<int>& moves) const;
  // Nodes with two or more fathers, in table order.
  std::vector<GobanNode*> getSharedNodes() const;

  // --- linking and creation ------------------------------------------------------------------

  // The node reached from node by location, whose position has key: with childIndex >= 0 that
  // child (no lock, false); else found or created and linked under node (under the table mutex
  // when lock); true only when a node was created.
  bool connectToTree(GobanNode* node, const std::vector<unsigned int>& key, Location location, int childIndex,
                     GobanNode*& out, bool lock);
  bool connectToTreeFromGoban(GobanNode* node, const Goban& goban, Location location, int childIndex,
                              GobanNode*& out, bool lock);
  // Links the node of key under node for location (asserts "!isChild(node,location)"), creating
  // it when absent; no lock.
  GobanNode* addChildToNode(GobanNode* node, Location location, const std::vector<unsigned int>& key);
  GobanNode* addChildToNodeFromGoban(GobanNode* node, Location location, const Goban& goban);
  // Plays location on the node's position and links the result.
  GobanNode* addChildToNodeByMove(GobanNode* node, Location location);
  // Links an existing node as a child; counts a shared link.
  void addSharedChild(GobanNode* node, Location location, GobanNode* child);

  // --- cutting and re-rooting (no worker simulating) -----------------------------------------

  // With more than limit + 1000 nodes, cuts the sub-graphs below the least visited first fathers
  // until size - limit nodes are gone or every node was examined, and prints one line.
  void cutTree(int limit);
  // node becomes the root; every node not reachable from it is freed.
  void reduceTreeToNewRoot(GobanNode* node);
  // Removes node's child for location and its whole sub-graph; nothing without such a child.
  void removeChildAndSubTree(GobanNode* node, Location location);
  // Frees the sub-trees below node's children from firstChild on when none of their nodes has
  // several fathers; false (and no change) otherwise.
  bool deleteSubTreeAtNode(GobanNode* node, int firstChild);
  // Marks node and what is below it (never the root); false once the walk met the root.
  bool iterateMarkNodeForCut(GobanNode* node, GobanNodeTable& newHash);
  // Marks node and what is below it; with stopAtShared false at a node of several fathers.
  bool iterateMarkNode(GobanNode* node, GobanNodeTable& newHash, bool stopAtShared, bool skipFirst, int firstChild);

  // --- output (through GoTools::print; no worker changing the graph) -------------------------

  void showStatistics() const;
  // The chain of best-urgency children from the position's node (asserts it exists).
  void showPreferedSequence(const Goban& goban) const;
  // Writes the graph of nodes with more than minSimulations simulations as DOT; false when the
  // file cannot be written.
  bool saveDot(const char* fileName, int minSimulations) const;
  // saveDot to "tmp"; then, only when a viewer program was set, runs it on the file (no shell).
  // false when the file could not be written.
  bool showDot(int minSimulations) const;
  // Program started by showDot with the file name as its one argument; empty: none (default).
  static void setDotViewer(const std::string& program);
  // Reads option "dotViewer" (the viewer program's name; absent: none) into the setting above.
  static void readDotViewerOption(int argc, char** argv);
  static const std::string& getDotViewer();
  // One quoted DOT label for node: board rows, value cells, simulations.
  static void writeDotLabel(std::FILE* file, GobanNode* node);
  // Adds the statistics of every move with at least minSimulations simulations (father and child)
  // to an opening book: book->addValues(position, move, wins, losses, false, true).
  template <class Book>
  void addToOpeningDatabase(Book* database, int minSimulations);
  void showTree() const;
  void showChildGobans(GobanNode* node) const;

private:
  // Table look-up without lock.
  GobanNode* lookUp(const std::vector<unsigned int>& key) const;
  // Creates a node for key and inserts it (caller serialises).
  GobanNode* createNode(const std::vector<unsigned int>& key);
  // Enters node under key in the table (caller serialises).
  void insertNode(const std::vector<unsigned int>& key, GobanNode* node);
  // Enters an entry made outside the table (caller serialises).
  void insertEntry(GobanNodeTable::node_type&& entry);
  // Unlinks the marked nodes from the unmarked ones and frees them; empties newHash.
  void unlinkAndFreeMarked(GobanNodeTable& newHash);
  // Frees every node that cannot be reached from the root.
  void freeUnreachable();
  void setSize(int n) { nbNodes.store(n, std::memory_order_release); }

  GobanNode* root;                      // node of the search's start position, null when none
  GobanNodeTable treeHash;              // every node once, under its own key
  std::atomic<int> nbNodes;             // entries of treeHash, changed under hashMutex
  std::atomic<int> nbSharedChildren_;   // links made to a node that already existed
  mutable std::mutex hashMutex;         // look-up, creation and linking of nodes
  inline static std::string dotViewer{}; // program showDot starts; empty: none
};

template <class Book>
void GoGameTree::addToOpeningDatabase(Book* database, int minSimulations)
{
  for (auto& entry : treeHash) {
    GobanNode* father = entry.second;
    const int nbChildren = father->childNode().size();
    if (father->numberOfSimulation() < minSimulations || nbChildren == 0)
      continue;
    for (int i = 0; i < nbChildren; i++) {
      GobanNode* child = father->childNode()[i];
      const int n = child->numberOfSimulation();
      if (n < minSimulations || n == 0) // an unvisited child has no mean
        continue;
      const double v = child->valueAt(1);
      const double m = v / n;
      Goban position(father->gobanKey());
      database->addValues(position, father->childMove()[i], n * (1 - m), n * m, false, true);
    }
  }
}

} // namespace Zelk
