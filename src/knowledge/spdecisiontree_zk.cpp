// Compiling the small patterns into a four-way tree and descending it.
#include "knowledge/spdecisiontree_zk.h"

#include <array>
#include <map>
#include <string>
#include <utility>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"

namespace Zelk {

SPDecisionTreeNode::SPDecisionTreeNode(int status) : status(status), dx(0), dy(0) {}

SPDecisionTreeNode::SPDecisionTreeNode(int dx, int dy, std::vector<std::unique_ptr<SPDecisionTreeNode>> childs)
  : status(0), dx(dx), dy(dy), childs(std::move(childs))
{
}

const SPDecisionTreeNode* SPDecisionTreeNode::iterate(const Goban& goban, int x, int y) const
{
  const SPDecisionTreeNode* node = this;
  while (node->status >= 0) {
    ZK_ASSERT_MSG(node->childs.size() == 4, "childs.size()==4");
    node = node->childs[patternPointCode(goban, x + node->dx, y + node->dy)].get();
  }
  return node;
}

void SPDecisionTreeNode::print(int depth) const
{
  for (int i = 0; i < depth; i++)
    GoTools::print("|   ");
  GoTools::print("dx %i, dy %i, s %i\n", dx, dy, status);
  for (const auto& child : childs)
    child->print(depth + 1);
}

long SPDecisionTreeNode::nodeCount() const
{
  long n = 1;
  for (const auto& child : childs)
    n += child->nodeCount();
  return n;
}

int SPDecisionTree::classify(const Goban& goban, Location location) const
{
  const SPDecisionTreeNode* leaf = root->iterate(goban, goban.row(location), goban.column(location));
  ZK_ASSERT_MSG(leaf->status < 0, "leaf->status<0");
  return -1 - leaf->status;
}

void SPDecisionTree::print() const
{
  root->print(0);
}

SPDecisionTreeNode* SmallPatternsDatabase::buildTree(const std::vector<DummyPatternRepresentation>& patterns,
                                                     long& nodesLeft)
{
  if (--nodesLeft < 0)
    return nullptr;
  const int n = int(patterns.size());
  if (n == 0)
    return new SPDecisionTreeNode(-1);
  for (const DummyPatternRepresentation& p : patterns)
    if (p.toMatch.empty())
      return new SPDecisionTreeNode(-2);

  // Per offset: patterns accepting an empty, own, other, outside point there, and patterns with an
  // element there at all.
  std::map<std::pair<int, int>, std::array<int, 5>> counts;
  for (const DummyPatternRepresentation& p : patterns)
    for (size_t k = 0; k < p.toMatch.size(); k++) {
      std::array<int, 5>& c = counts.try_emplace({p.positionsDiffX[k], p.positionsDiffY[k]}).first->second;
      for (int point = 0; point < 4; point++)
        if (DummyPatternRepresentation::matchPatternElement(point, p.toMatch[k]))
          c[point]++;
      c[4]++;
    }
  int best = 1000000000;
  std::pair<int, int> locDiffs{0, 0};
  bool found = false;
  for (const auto& [offset, c] : counts) {
    const int free = n - c[4];
    int score = 0;
    for (int point = 0; point < 4; point++)
      score = std::max(score, free + c[point]);
    if (score < best) {
      best = score;
      locDiffs = offset;
      found = true;
    }
  }
  ZK_ASSERT_MSG(found, "minIndex>=0");

  std::array<std::vector<DummyPatternRepresentation>, 4> lists;
  std::vector<const DummyPatternRepresentation*> setAside;
  for (const DummyPatternRepresentation& p : patterns) {
    const int k = p.findElement(locDiffs.first, locDiffs.second);
    if (k < 0) {
      setAside.push_back(&p);
      continue;
    }
    bool oneMatches = false;
    for (int point = 0; point < 4; point++)
      if (DummyPatternRepresentation::matchPatternElement(point, p.toMatch[k])) {
        lists[point].push_back(p);
        lists[point].back().deleteElement(k);
        oneMatches = true;
      }
    ZK_ASSERT_MSG(oneMatches, "oneMatches");
  }
  std::vector<std::unique_ptr<SPDecisionTreeNode>> childs;
  for (int point = 0; point < 4; point++) {
    for (const DummyPatternRepresentation* p : setAside)
      lists[point].push_back(*p);
    childs.emplace_back(buildTree(lists[point], nodesLeft));
    if (!childs.back())
      return nullptr;
    lists[point].clear();
    lists[point].shrink_to_fit();
  }
  return new SPDecisionTreeNode(locDiffs.first, locDiffs.second, std::move(childs));
}

bool SmallPatternsDatabase::buildTreeFromPatterns(std::string* why)
{
  tree.reset();
  long nodesLeft = maxTreeNodes;
  SPDecisionTreeNode* root = buildTree(patterns, nodesLeft);
  if (root == nullptr) {
    if (why)
      *why = "the patterns make a tree of more than " + std::to_string(maxTreeNodes) + " nodes";
    return false;
  }
  tree = std::make_unique<SPDecisionTree>(root);
  return true;
}

} // namespace Zelk
