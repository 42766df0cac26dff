// GoGameTree cutting and re-rooting. Marking walks are iterative (explicit stack), so their depth
// is not bounded by the thread's stack.
#include <algorithm>
#include <unordered_set>

#include "foundations/gotools_zk.h"
#include "tree/gogametree_zk.h"

namespace Zelk {

namespace {

bool isMarked(const GobanNodeTable& newHash, const GobanNode* node)
{
  auto it = newHash.find(node->gobanKey());
  return it != newHash.end() && it->second == node;
}

void mark(GobanNodeTable& newHash, GobanNode* node)
{
  node->upToDate.store(false, std::memory_order_relaxed);
  ZK_ASSERT(newHash.count(node->gobanKey())==0);
  newHash.emplace(node->gobanKey(), node);
}

// Marks node and, depth first, every descendant not yet marked, the children of node from
// firstChild on; false as soon as a node to mark is one that stop refuses.
template <class Stop>
bool markSubtree(GobanNode* node, int firstChild, GobanNodeTable& newHash, Stop stop)
{
  if (stop(node))
    return false;
  mark(newHash, node);
  std::vector<std::pair<GobanNode*, int>> stack{{node, firstChild}};
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    if (next >= current->childNode().size()) {
      stack.pop_back();
      continue;
    }
    GobanNode* child = current->childNode()[next++];
    if (isMarked(newHash, child))
      continue;
    if (stop(child))
      return false;
    mark(newHash, child);
    stack.emplace_back(child, 0);
  }
  return true;
}

} // namespace

bool GoGameTree::iterateMarkNodeForCut(GobanNode* node, GobanNodeTable& newHash)
{
  return markSubtree(node, 0, newHash, [&](GobanNode* n) { return n == root; });
}

bool GoGameTree::iterateMarkNode(GobanNode* node, GobanNodeTable& newHash, bool stopAtShared, bool skipFirst,
                                 int firstChild)
{
  return markSubtree(node, skipFirst ? firstChild : 0, newHash,
                     [&](GobanNode* n) { return stopAtShared && n->nbFathers() > 1; });
}

void GoGameTree::unlinkAndFreeMarked(GobanNodeTable& newHash)
{
  for (auto& entry : newHash) {
    GobanNode* s = entry.second;
    for (int i = 0; i < s->nbFathers(); i++) {
      GobanNode* f = s->fatherAt(i);
      if (!isMarked(newHash, f))
        f->removeChild(s);
    }
    const int nbChildren = s->childNode().size();
    for (int i = 0; i < nbChildren; i++) {
      GobanNode* c = s->childNode()[i];
      if (!isMarked(newHash, c))
        c->removeFather(s);
    }
  }
  for (auto& entry : newHash) {
    GobanNode* s = entry.second;
    nbSharedChildren_.fetch_add(1 - s->nbFathers(), std::memory_order_relaxed);
    treeHash.erase(entry.first);
    NodeRetireList::releaseNode(s);
  }
  setSize((int)treeHash.size());
  newHash.clear();
}

void GoGameTree::freeUnreachable()
{
  if (!root)
    return;
  std::unordered_set<GobanNode*> reachable;
  {
    std::vector<GobanNode*> stack{root};
    reachable.insert(root);
    while (!stack.empty()) {
      GobanNode* n = stack.back();
      stack.pop_back();
      const int nbChildren = n->childNode().size();
      for (int i = 0; i < nbChildren; i++) {
        GobanNode* c = n->childNode()[i];
        if (reachable.insert(c).second)
          stack.push_back(c);
      }
    }
  }
  if (reachable.size() == treeHash.size())
    return;
  std::vector<GobanNode*> dropped;
  for (auto& entry : treeHash)
    if (!reachable.count(entry.second))
      dropped.push_back(entry.second);
  // A dropped node may still be a father of a kept one (never a child: that would make it reachable).
  for (GobanNode* u : dropped) {
    const int nbChildren = u->childNode().size();
    for (int i = 0; i < nbChildren; i++) {
      GobanNode* c = u->childNode()[i];
      if (reachable.count(c))
        c->removeFather(u);
    }
  }
  for (GobanNode* u : dropped) {
    nbSharedChildren_.fetch_add(1 - u->nbFathers(), std::memory_order_relaxed);
    treeHash.erase(u->gobanKey());
    NodeRetireList::releaseNode(u);
  }
  setSize((int)treeHash.size());
}

void GoGameTree::cutTree(int limit)
{
  const int n = size();
  if (n - 1000 <= limit)
    return;
  const int toDelete = n - limit;
  std::vector<GobanNode*> heap;
  heap.reserve(n);
  for (auto& entry : treeHash)
    heap.push_back(entry.second);
  // a ranks below b: a has no father while b has one, or a's first father is more visited.
  auto ranksBelow = [](const GobanNode* a, const GobanNode* b) {
    const GobanNode* fa = a->firstFather();
    const GobanNode* fb = b->firstFather();
    if (!fb)
      return false;
    if (!fa)
      return true;
    return fa->numberOfSimulation() > fb->numberOfSimulation();
  };
  std::make_heap(heap.begin(), heap.end(), ranksBelow);
  GobanNodeTable newHash;
  bool metRoot = false;
  for (int i = 0; (int)newHash.size() < toDelete && i < n; i++) {
    std::pop_heap(heap.begin(), heap.end(), ranksBelow);
    GobanNode* item = heap.back();
    heap.pop_back();
    GobanNode* m = item->firstFather();
    if (!m)
      continue;
    GobanNode* o = m->firstFather();
    if (o && o->nbFathers() >= 1 && !isMarked(newHash, m))
      if (!iterateMarkNodeForCut(m, newHash))
        metRoot = true;
  }
  unlinkAndFreeMarked(newHash);
  // A walk that met the root stopped early: nodes below the freed ones may have lost every father.
  if (metRoot)
    freeUnreachable();
  GoTools::print("cut tree, to delete %i, now %i\n", toDelete, size());
}

void GoGameTree::reduceTreeToNewRoot(GobanNode* node)
{
  ZK_ASSERT(node);
  showStatistics();
  root = node;
  GobanNodeTable newHash;
  iterateMarkNode(node, newHash, false, true, 0);
  for (auto& entry : newHash) {
    GobanNode* s = entry.second;
    int i = 0;
    while (i < s->nbFathers()) {
      GobanNode* f = s->fatherAt(i);
      if (!isMarked(newHash, f))
        s->removeFather(f); // the last father moved into slot i: look at it again
      else
        i++;
    }
  }
  for (auto& entry : treeHash)
    if (!isMarked(newHash, entry.second)) {
      nbSharedChildren_.fetch_add(1 - entry.second->nbFathers(), std::memory_order_relaxed);
      NodeRetireList::releaseNode(entry.second);
    }
  treeHash.clear();
  treeHash.swap(newHash);
  setSize((int)treeHash.size());
}

void GoGameTree::removeChildAndSubTree(GobanNode* node, Location location)
{
  const int nbChildren = node->childNode().size();
  int index = 0;
  while (index < nbChildren && node->childMove()[index] != location)
    index++;
  if (index == nbChildren)
    return;
  GobanNodeTable newHash;
  bool metRoot = !iterateMarkNodeForCut(node->childNode()[index], newHash);
  // A repetition can lead the sub-graph back to node itself: node stays, the caller holds it.
  auto self = newHash.find(node->gobanKey());
  if (self != newHash.end() && self->second == node) {
    newHash.erase(self);
    metRoot = true;
  }
  unlinkAndFreeMarked(newHash);
  if (metRoot)
    freeUnreachable();
}

bool GoGameTree::deleteSubTreeAtNode(GobanNode* node, int firstChild)
{
  if (firstChild >= node->childNode().size())
    return node->nbFathers() == 1;
  GobanNodeTable newHash;
  if (!iterateMarkNode(node, newHash, true, true, firstChild))
    return false;
  newHash.erase(node->gobanKey());
  for (auto& entry : newHash) {
    const GobanNode* marked = entry.second;
    ZK_ASSERT_MSG(marked->nbFathers() == 1, "node->fatherNode().size() == 1");
  }
  unlinkAndFreeMarked(newHash);
  return true;
}

} // namespace Zelk
