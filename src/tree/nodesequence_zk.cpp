// NodeSequence: building, reading and copying a simulation path.
#include "tree/nodesequence_zk.h"

#include <algorithm>
#include <cstdint>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// A node's address as the diagnostic prints it.
int addressAsInt(const GobanNode* node) { return int(reinterpret_cast<std::intptr_t>(node)); }

} // namespace

GobanNode* NodeSequence::operator[](int i) const
{
  ZK_ASSERT(i>=0);
  ZK_ASSERT(i<(int)nodeAddress.size());
  return nodeAddress[i];
}

int NodeSequence::size() const
{
  ZK_ASSERT((nodeAddress.size() == 0) || (nodeAddress.size()==index.size()+1));
  return (int)nodeAddress.size();
}

int NodeSequence::getNextMove(int i) const
{
  ZK_ASSERT(i>=0);
  ZK_ASSERT(i<(int)nodeAddress.size()-1);
  const GobanNode* node = nodeAddress[i];
  const int childIndex = index[i];
  ZK_ASSERT(childIndex>=0 && childIndex<node->childMove().size());
  return node->childMove()[childIndex];
}

int NodeSequence::getNextMoveIndex(int i) const
{
  ZK_ASSERT(i>=0);
  ZK_ASSERT(i<(int)index.size());
  return index[i];
}

int NodeSequence::getHighestValuesSize() const
{
  ZK_ASSERT(highestValueMoves.size()==highestValues.size());
  return (int)highestValueMoves.size();
}

NodeSequence NodeSequence::subSequence(int n) const
{
  const int size = n;
  ZK_ASSERT(size > 0);
  ZK_ASSERT(size <= (int)this->size());
  NodeSequence result;
  result.nodeAddress.assign(nodeAddress.begin(), nodeAddress.begin() + size);
  result.index.assign(index.begin(), index.begin() + (size - 1));
  // Only keys that were stored are copied: a path pushed without keys gives none.
  const int nbKeys = std::min(size, (int)gobanKeys.size());
  result.gobanKeys.assign(gobanKeys.begin(), gobanKeys.begin() + nbKeys);
  return result;
}

void NodeSequence::push_back(GobanNode* node, int childIndex, int storeKey)
{
  ZK_ASSERT(node);
  if (!nodeAddress.empty()) {
    GobanNode* previous = nodeAddress.back();
    int found = childIndex;
    if (childIndex < 0) {
      const int nbChildren = previous->childNode().size();
      for (int i = 0; i < nbChildren; i++)
        if (previous->childNode()[i] == node)
          found = i;
      if (found < 0) {
        GoTools::print("node=%i %i\n", addressAsInt(previous), addressAsInt(node));
        for (int i = 0; i < nbChildren; i++)
          GoTools::print("%i ", addressAsInt(previous->childNode()[i]));
        GoTools::print("ENDnode=%i %i\n", addressAsInt(previous), addressAsInt(node));
        ZK_ASSERT(0);
      }
    }
    index.push_back(found);
  }
  nodeAddress.push_back(node);
  if (storeKey) {
    gobanKeys.push_back(node->gobanKey());
    gobanKeys.back()[0] &= 0xfff003ffu;
  }
}

void NodeSequence::pop_back()
{
  ZK_ASSERT(nodeAddress.size()>0);
  nodeAddress.pop_back();
  if (!index.empty())
    index.pop_back();
  if (!gobanKeys.empty())
    gobanKeys.pop_back();
  if (!highestValueMoves.empty())
    highestValueMoves.pop_back();
  if (!highestValues.empty())
    highestValues.pop_back();
}

void NodeSequence::pushHighestValue(int move, double value)
{
  highestValueMoves.push_back(move);
  highestValues.push_back(value);
}

void NodeSequence::clear()
{
  nodeAddress.clear();
  index.clear();
  gobanKeys.clear();
  highestValueMoves.clear();
  highestValues.clear();
}

} // namespace Zelk
