// GoGameTree: table, root, look-ups, node creation and linking.
#include "tree/gogametree_zk.h"

#include "foundations/lockwaits_zk.h"

namespace Zelk {

GoGameTree::GoGameTree() : root(nullptr), nbNodes(0), nbSharedChildren_(0) {}

GoGameTree::GoGameTree(const std::vector<unsigned int>& key) : GoGameTree() { setRoot(key); }

GoGameTree::GoGameTree(const Goban& goban) : GoGameTree() { setRoot(goban.getGobanKey()); }

GoGameTree::~GoGameTree() { deleteAllNodes(); }

void GoGameTree::setRoot(const std::vector<unsigned int>& key)
{
  // The key is copied before deleteAllNodes frees the nodes it may belong to.
  const std::vector<unsigned int> rootKey = key; // key may belong to a node about to be freed
  deleteAllNodes();
  // The root is created under the table mutex, as createNode requires.
  std::lock_guard<std::mutex> lock(hashMutex);
  root = createNode(rootKey);
  nbSharedChildren_.store(0, std::memory_order_relaxed);
}

void GoGameTree::setRootFromGoban(const Goban& goban) { setRoot(goban.getGobanKey()); }

void GoGameTree::deleteAllNodes()
{
  std::lock_guard<std::mutex> lock(hashMutex);
  // Each node in the table is handed to NodeRetireList, then the table is replaced by an empty
  // one.
  for (auto& entry : treeHash)
    NodeRetireList::releaseNode(entry.second);
  root = nullptr;
  treeHash = GobanNodeTable();
  setSize(0);
  nbSharedChildren_.store(0, std::memory_order_relaxed);
}

void GoGameTree::resetHash()
{
  std::lock_guard<std::mutex> lock(hashMutex);
  // The nodes stay allocated and linked, and the root is kept, but none of them can be found by
  // key any more.
  treeHash = GobanNodeTable();
  setSize(0);
}

// --- queries -----------------------------------------------------------------------------------

GobanNode* GoGameTree::lookUp(const std::vector<unsigned int>& key) const
{
  // No lock is taken here; callers hold hashMutex or run single-threaded.
  auto it = treeHash.find(key);
  return it == treeHash.end() ? nullptr : it->second;
}

bool GoGameTree::isInTheTree(const std::vector<unsigned int>& key) const { return findNodeByKey(key) != nullptr; }

GobanNode* GoGameTree::findNodeByKey(const std::vector<unsigned int>& key) const
{
  std::lock_guard<std::mutex> lock(hashMutex);
  return lookUp(key);
}

GobanNode* GoGameTree::findNode(const Goban& goban) const { return findNodeByKey(goban.getGobanKey()); }

bool GoGameTree::isChild(GobanNode* node, Location location) const { return node->hasChildMove(location); }

bool GoGameTree::isChildByKey(GobanNode* node, const std::vector<unsigned int>& key) const
{
  GobanNode* child = findNodeByKey(key);
  // The node must exist in the table and also be linked under node.
  return child && node->hasChild(child);
}

GobanNode* GoGameTree::findNodeByMoves(const std::vector<int>& moves) const
{
  GobanNode* node = root;
  for (int move : moves) {
    // A missing child ends the walk with null; an empty move list returns the root itself, which
    // may be null.
    if (!node)
      return nullptr;
    node = node->childOfMove(move);
  }
  return node;
}

std::vector<GobanNode*> GoGameTree::getSharedNodes() const
{
  std::lock_guard<std::mutex> lock(hashMutex);
  std::vector<GobanNode*> shared;
  for (auto& entry : treeHash)
    if (entry.second->nbFathers() >= 2)
      shared.push_back(entry.second);
  return shared;
}

// --- linking and creation ----------------------------------------------------------------------

GobanNode* GoGameTree::createNode(const std::vector<unsigned int>& key)
{
  GobanNode* node = QuickGobanNodeMemoryManagement::quickMalloc(key);
  insertNode(key, node);
  return node;
}

void GoGameTree::insertNode(const std::vector<unsigned int>& key, GobanNode* node)
{
  // The count is taken from the table after the insert, so it always matches the number of
  // entries.
  treeHash.emplace(key, node);
  setSize((int)treeHash.size());
}

void GoGameTree::insertEntry(GobanNodeTable::node_type&& entry)
{
  treeHash.insert(std::move(entry));
  setSize((int)treeHash.size());
}

bool GoGameTree::connectToTree(GobanNode* node, const std::vector<unsigned int>& key, Location location,
                               int childIndex, GobanNode*& out, bool lock)
{
  // With an existing child index, the key and location are not used and nothing is locked.
  if (childIndex >= 0) {
    ZK_ASSERT(childIndex<(int)node->childNode().size());
    out = node->childNode()[childIndex];
    return false;
  }
  // The new node and its table entry are made before the table is locked: other workers then
  // wait for the look-up and the link only. A node found in the table sends both back unseen.
  GobanNode* fresh = QuickGobanNodeMemoryManagement::quickMalloc(key);
  // With lock, the table entry is built in a throwaway map, so the insert under the mutex needs no
  // allocation; without lock, entry stays empty and insertNode is used.
  GobanNodeTable::node_type entry;
  if (lock) {
    GobanNodeTable one;
    one.emplace(key, fresh);
    entry = one.extract(one.begin());
  }
  std::unique_lock<std::mutex> guard(hashMutex, std::defer_lock);
  if (lock) {
    // LockWaits takes the mutex and the guard then adopts it, so it is released on every return.
    LockWaits::lock(hashMutex, LockWaits::treeTable);
    guard = std::unique_lock<std::mutex>(hashMutex, std::adopt_lock);
  }
  GobanNode* existing = lookUp(key);
  if (existing) {
    out = existing;
    // Only a new link for this move is added and counted as shared; a repeat call adds nothing.
    if (!node->hasChildMove(location)) {
      node->addChild(location, existing);
      nbSharedChildren_.fetch_add(1, std::memory_order_relaxed);
    }
    // The mutex is released before the unused node goes back to the pool.
    if (guard.owns_lock())
      guard.unlock();
    QuickGobanNodeMemoryManagement::free(fresh);
    return false;
  }
  // The guard still holds the mutex here, so the insert and the link below happen under one lock.
  if (entry)
    insertEntry(std::move(entry));
  else
    insertNode(key, fresh);
  node->addChild(location, fresh);
  out = fresh;
  return true;
}

bool GoGameTree::connectToTreeFromGoban(GobanNode* node, const Goban& goban, Location location, int childIndex,
                                        GobanNode*& out, bool lock)
{
  return connectToTree(node, goban.getGobanKey(), location, childIndex, out, lock);
}

GobanNode* GoGameTree::addChildToNode(GobanNode* node, Location location, const std::vector<unsigned int>& key)
{
  GobanNode* existing = lookUp(key);
  if (existing) {
    // No lock is taken, so the caller serialises; linking an existing node counts as a shared
    // child.
    ZK_ASSERT(!isChild(node,location));
    node->addChild(location, existing);
    nbSharedChildren_.fetch_add(1, std::memory_order_relaxed);
    return existing;
  }
  GobanNode* created = createNode(key);
  node->addChild(location, created);
  return created;
}

GobanNode* GoGameTree::addChildToNodeFromGoban(GobanNode* node, Location location, const Goban& goban)
{
  return addChildToNode(node, location, goban.getGobanKey());
}

void GoGameTree::addSharedChild(GobanNode* node, Location location, GobanNode* child)
{
  // The shared-link counter grows on every call, with no check for an existing child at location.
  node->addChild(location, child);
  nbSharedChildren_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Zelk
